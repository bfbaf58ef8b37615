#include "session/USessionManager.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/UStrUtils.h"
#include "engine/UConvertOptions.h"
#include "engine/UConvertSession.h"

namespace mt {

namespace fs = std::filesystem;

std::string TSessionManager::CheckSessionFileName(const std::string& typed, const std::string& defaultExt) {
    std::string name = Trim(typed);
    if (name.empty()) throw Exception("Please choose/enter Sessoin file.");
    fs::path path(name);
    // Only a bare name is moved and has its blanks replaced: "my job" becomes "my_job" in the
    // product folder, while a name with a folder part is kept as typed.
    if (!path.has_parent_path()) {
        const fs::path folder = fs::path(GetMyDocumentsDir()) / kProductName;
        // A failure here does not raise; it shows up below when the file cannot be created.
        std::error_code ec;
        fs::create_directories(folder, ec);
        path = folder / ReplaceAll(name, " ", "_");
    }
    if (!path.has_extension()) path += "." + defaultExt;
    const std::string result = path.string();
    std::error_code ec;
    // An existing file must return here, because opening it for output below would empty it.
    if (fs::exists(path, ec)) return result;
    std::ofstream create(result);
    if (!create)
        throw Exception("Can not create Session file \"" + result + "\": " + std::strerror(errno) +
                        ", please select another file.");
    return result;
}

bool TSessionManager::HasUnsavedChanges(const TTaskSession& session) {
    return !session.IsBlank() && session.IsChanged();
}

std::string TSessionManager::SaveQuestion(const TTaskSession& session) {
    return "Save changed session now?\r\n" + session.Caption();
}

bool TSessionManager::AskSave(const TTaskSession& session, const std::function<bool(const std::string&)>& confirm) {
    if (!HasUnsavedChanges(session)) return false;
    return confirm && confirm(SaveQuestion(session));
}

std::string TSessionManager::ProposedFileName(const TConvertSession& session) {
    std::string source;
    if (session.TypeOptions().sourceType == "Query") source = "query";
    else if (TSourceOptions* options = session.SourceSet().CurrentSourceOptions()) source = options->ItemName();
    std::string stem;
    for (char c : Trim(source)) {
        if (c == '"') continue;
        const bool odd =
            c == '*' || c == '\\' || c == '/' || c == '|' || c == ':' || c == '?' || c == '<' || c == '>' || c == ' ';
        stem += odd ? '_' : c;
    }
    stem = stem.empty() ? std::string("session") : LowerCase(stem);
    const fs::path folder = fs::path(GetMyDocumentsDir()) / kProductName;
    const std::string ext = "." + session.FileSetting().defaultExt;
    fs::path name = folder / (stem + ext);
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int k = 2; fs::exists(name, ec); ++k) name = folder / (stem + "_" + std::to_string(k) + ext);
    return name.string();
}

std::string TSessionManager::SaveDescription(const TTaskSession& session) {
    return "Save Session (" + ReplaceAll(session.Caption(), "\r\n", "  ") + ")";
}

}  // namespace mt
