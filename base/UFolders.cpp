#include "base/UFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

std::string GetAppDataDir(const std::string& name) {
    const std::string base = ConfigBaseDir();
    const fs::path dir = fs::path(base.empty() ? "." : base) / name;
    std::error_code ec;
    // The configuration folder itself is the platform's; only our own level counts as ours.
    if (!base.empty()) fs::create_directories(base, ec);
    if (!fs::is_directory(dir, ec)) {
        ec.clear();
        if (!fs::create_directory(dir, ec) && !fs::is_directory(dir))
            throw Exception("Cannot create \"" + dir.string() + "\"");
    }
    return dir.string() + "/";
}

std::string GetExceptionLogFile(const std::string& name) { return GetAppDataDir(name) + "exception.log"; }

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
