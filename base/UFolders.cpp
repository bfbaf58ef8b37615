#include "base/UFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"

#ifndef MARROWTAB_VERSION
#define MARROWTAB_VERSION "0.0.0.0"
#endif

namespace mt {

namespace fs = std::filesystem;

namespace {

std::string HomeDir() {
    const char* h = std::getenv("HOME");
    return h ? std::string(h) : std::string();
}

}  // namespace

std::string ExpandHomePath(const std::string& name) {
    if (name != "~" && name.rfind("~/", 0) != 0) return name;
    const std::string home = HomeDir();
    if (home.empty()) return name;
    return home + name.substr(1);
}

namespace {

std::string ConfigBaseDir() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return x;
    const std::string home = HomeDir();
    return home.empty() ? std::string() : home + "/.config";
}

std::string StateBaseDir() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return x;
    const std::string home = HomeDir();
    return home.empty() ? std::string() : home + "/.local/state";
}

fs::path FolderOf(const std::string& base, const std::string& name) {
    return fs::path(base.empty() ? "." : base) / LowerCase(name);
}

std::string MadeFolder(const std::string& base, const std::string& name) {
    const fs::path dir = FolderOf(base, name);
    std::error_code ec;
    // The base folder itself is the platform's; only our own level counts as ours.
    if (!base.empty()) fs::create_directories(base, ec);
    if (!fs::is_directory(dir, ec)) {
        ec.clear();
        if (!fs::create_directory(dir, ec) && !fs::is_directory(dir))
            throw Exception("Cannot create \"" + dir.string() + "\"");
    }
    return dir.string() + "/";
}

// Moves a regular file unless its new place is taken; true when it moved.
bool MoveFileOver(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec))) return false;
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Another file system: copy, keeping the mode, then remove.
    ec.clear();
    fs::copy_file(from, to, ec);
    if (ec) return false;
    fs::permissions(to, fs::status(from, ec).permissions(), ec);
    fs::remove(from, ec);
    return true;
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs, with "$HOME" expanded.
std::string XdgDocumentsDir() {
    const std::string home = HomeDir();
    std::string value;
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) {
        value = d;
    } else if (const auto text = ReadFileBytes(ConfigBaseDir() + "/user-dirs.dirs")) {
        for (const auto& raw : SplitText(*text, '\n')) {
            const std::string line = Trim(raw);
            if (line.rfind("XDG_DOCUMENTS_DIR=", 0) == 0) value = DequoteText(line.substr(18), '"');
        }
    }
    value = ReplaceAll(value, "$HOME", home);
    if (value.empty() || value.front() != '/') value = home.empty() ? std::string() : home + "/Documents";
    return value;
}

std::vector<int> VersionParts(const std::string& version) {
    std::vector<int> parts;
    for (const auto& p : SplitText(version, '.')) parts.push_back(std::atoi(p.c_str()));
    parts.resize(4, 0);
    return parts;
}

bool IsThisProgram(const std::string& fileName) {
    std::error_code ec;
    const std::string self = GetExecutablePath();
    return !self.empty() && fs::equivalent(fileName, self, ec);
}

}  // namespace

std::string ProgramVersion() { return MARROWTAB_VERSION; }

std::string GetAppDataDir(const std::string& name) { return MadeFolder(ConfigBaseDir(), name); }

std::string GetAppDataPath(const std::string& name) { return FolderOf(ConfigBaseDir(), name).string() + "/"; }

std::string GetAppStateDir(const std::string& name) { return MadeFolder(StateBaseDir(), name); }

std::string GetExceptionLogFile(const std::string& name) { return GetAppStateDir(name) + "exception.log"; }

void MoveOldSettingsFolders() {
    const std::string base = ConfigBaseDir();
    if (base.empty()) return;
    const fs::path config = FolderOf(base, kProductName);
    const fs::path state = FolderOf(StateBaseDir(), kProductName);
    std::error_code ec;
    const fs::path nimbrel = fs::path(base) / "Nimbrel";
    if (fs::is_directory(nimbrel, ec)) {
        MoveFileOver(nimbrel / "registry.ini", config / "registry.ini");
        fs::remove(nimbrel / "registry.ini.lock", ec);
        fs::remove(nimbrel, ec);  // only when empty
    }
    // The product folder, unless the file system takes it for the new one (names without case).
    const fs::path product = fs::path(base) / kProductName;
    if (fs::is_directory(product, ec) && !fs::equivalent(product, config, ec)) {
        std::vector<fs::path> files;
        for (fs::directory_iterator it(product, ec), end; !ec && it != end; it.increment(ec))
            files.push_back(it->path());
        for (const auto& f : files) MoveFileOver(f, (f.extension() == ".log" ? state : config) / f.filename());
        fs::remove(product, ec);
    }
    MoveFileOver(config / "exception.log", state / "exception.log");
}

std::string GetMyDocumentsDir() { return XdgDocumentsDir(); }

std::string GetFileVersionText(const std::string& fileName) {
    std::error_code ec;
    if (!fs::exists(fileName, ec)) {
        return "GetFileVersionInfo failed: (" + std::to_string(ENOENT) + ") " + std::strerror(ENOENT);
    }
    if (!IsThisProgram(fileName)) {
        return "GetFileVersionInfo failed: (" + std::to_string(ENODATA) + ") " + std::strerror(ENODATA);
    }
    const auto v = VersionParts(ProgramVersion());
    char buf[64];
    std::snprintf(buf, sizeof buf, "v%d.%d.%d build %d", v[0], v[1], v[2], v[3]);
    return buf;
}

std::string GetFileVersionString(const std::string& fileName) {
    return IsThisProgram(fileName) ? ProgramVersion() : "x.x.x.x";
}

std::string GetFileMajorVersion(const std::string& fileName) {
    const auto parts = SplitText(GetFileVersionString(fileName), '.');
    return parts[0].empty() ? "x" : parts[0];
}

std::string GetFileMajorMinorVersion(const std::string& fileName) {
    const auto parts = SplitText(GetFileVersionString(fileName), '.');
    const std::string major = parts[0].empty() ? "x" : parts[0];
    const std::string minor = parts.size() < 2 || parts[1].empty() ? "x" : parts[1];
    return major + "." + minor;
}

}  // namespace mt
