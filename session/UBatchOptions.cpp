#include "session/UBatchOptions.h"

#include <filesystem>
#include <utility>

#include "base/UErrors.h"
#include "base/UMyIniFile.h"
#include "base/UPlatform.h"
#include "db/ULogonOption.h"

namespace mt {

namespace fs = std::filesystem;

namespace {

// Sets exactly perms: the replace option drops bits the file had before, such as reading by the
// group. A failure raises, so the caller does not carry on with a file others may open.
void MakePrivate(const std::string& file, fs::perms perms) {
    std::error_code ec;
    fs::permissions(file, perms, fs::perm_options::replace, ec);
    if (ec) throw Exception("Cannot set the permissions of " + file + ": " + ec.message());
}

}  // namespace

// Stops at the first empty name, in the order session, log, batch, so message names one problem at
// a time. On success message keeps its earlier text; go by the result.
bool TBatchOptions::Check() {
    if (sessionFileName.empty()) message = "Please enter sessoin file name.";
    else if (logFileName.empty()) message = "Please enter log file name.";
    else if (batchFileName.empty()) message = "Please enter batch file name.";
    else return true;
    return false;
}

// If the current folder cannot be determined the name comes back as given. Otherwise "." and ".."
// are resolved by text alone, so the file need not exist: "/a/../b/s" gives "/b/s".
std::string TBatchOptions::AbsoluteName(const std::string& name) {
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(name), ec);
    return ec ? name : p.lexically_normal().string();
}

void TBatchOptions::DeriveNames(const std::string& sessionFile, std::string& logFile, std::string& batchFile) {
    // The file name's own extension only: a folder named "my.uld files" keeps its name.
    auto replaced = [&](const std::string& by) { return fs::path(sessionFile).replace_extension(by).string(); };
    logFile = replaced(".log");
    batchFile = replaced(std::string(".") + kBatchFileExt);
}

std::string TBatchOptions::BatchFileText(const std::string& program, const std::string& modeKey,
                                         const std::string& sessionFile, const std::string& logFile,
                                         const std::string& passwordFile) {
    return "#!/bin/sh\n" + ShellQuote(program) + "  " + modeKey + "=" + ShellQuote(sessionFile) +
           " logfile=" + ShellQuote(logFile) +
           (passwordFile.empty() ? std::string() : " password_file=" + ShellQuote(passwordFile)) + "\n";
}

std::string TBatchOptions::DerivePasswordFileName(const std::string& sessionFile) {
    return fs::path(sessionFile).replace_extension(".password").string();
}

// A null logon option is skipped. The source is validated before the target, and the file names
// come last.
bool TLogonBatchOptions::Check() {
    if (sourceOption && !sourceOption->Validate()) {
        message = sourceOption->errorText;
        return false;
    }
    if (targetOption && !targetOption->Validate()) {
        message = targetOption->errorText;
        return false;
    }
    return TBatchOptions::Check();
}

void TLogonBatchOptions::CreateBatchFile() {
    // The script's command line, cron's table and the task list's reading of the script are all
    // line by line: a name with a line break would not come through whole.
    const std::pair<const char*, const std::string*> names[] = {{"session file", &sessionFileName},
                                                                {"log file", &logFileName},
                                                                {"batch file", &batchFileName},
                                                                {"password file", &passwordFileName}};
    for (const auto& [what, name] : names)
        if (name->find_first_of("\r\n") != std::string::npos)
            throw Exception(std::string("The ") + what +
                            " name holds a line break (CR or LF), which a batch file cannot pass on. Please choose "
                            "a name without one.");
    const std::string session = AbsoluteName(sessionFileName);
    const std::string passwordFile = passwordFileName.empty() ? std::string() : AbsoluteName(passwordFileName);
    if (sourceOption || targetOption) {
        // All the logon keys or none: a value the session file cannot hold leaves it as it was.
        TIniFileBatch batch(session);
        if (sourceOption) {
            if (passwordFile.empty()) {
                sourceOption->SaveToIni(session, "SourceDB");
            } else {
                // The password stays out of the session file, even in its saved form.
                std::string password;
                password.swap(sourceOption->password);
                struct Restore {
                    TLogonOption& option;
                    std::string& password;
                    ~Restore() { option.password.swap(password); }
                } restore{*sourceOption, password};
                sourceOption->SaveToIni(session, "SourceDB");
            }
        }
        if (targetOption) targetOption->SaveToIni(session, "TargetDB");
        batch.Commit();
        MakePrivate(session, fs::perms::owner_read | fs::perms::owner_write);
    }
    if (!passwordFile.empty()) {
        // Private from the start: a save keeps an existing file's mode, so that is narrowed first.
        std::error_code ec;
        if (fs::exists(passwordFile, ec)) MakePrivate(passwordFile, fs::perms::owner_read | fs::perms::owner_write);
        WriteFileAtomic(passwordFile, (sourceOption ? sourceOption->password : std::string()) + "\n", true);
    }
    const std::string batch = AbsoluteName(batchFileName);
    WriteFileAtomic(batch,
                    BatchFileText(program.empty() ? GetExecutablePath() : program, modeKey, session,
                                  AbsoluteName(logFileName), passwordFile),
                    true);
    MakePrivate(batch, fs::perms::owner_all);
}

// A single-quoted shell string cannot contain a quote, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives '', still one
// argument.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string MaskPasswordOption(const std::string& optionString) {
    const std::string marker = "password=\"";
    std::string out = optionString;
    // For password="abc" the value starts at 10 and ends at 13; the search resumes at 16, behind
    // the asterisks. A value with no closing quote is hidden to the end of the text.
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
        const std::size_t start = at + marker.size();
        const std::size_t end = out.find('"', start);
        out.replace(start, (end == std::string::npos ? out.size() : end) - start, "******");
        at = start + 6;
    }
    return out;
}

}  // namespace mt
