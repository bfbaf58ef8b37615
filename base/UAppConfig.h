#pragma once
// Settings read once at start-up from "config.ini" in the product folder and from the store.
#include <string>

namespace mt {

struct TAppConfig {
    // [DBImport] DefaultFieldType: default column type of table creation when not empty.
    std::string defaultFieldType;
    // [DBRead] ReadBuffer, or [Unload] ReadBuffer when the first is 50: rows per fetch.
    int readBuffer = 50;
    // [DBRead] BusyTimeout: milliseconds a statement waits for a database another program holds
    // locked before it fails; 0 fails at once.
    int busyTimeout = 5000;
    // [Security] PassPhrase: the pass phrase of the saved-password cipher.
    std::string passPhrase = "70928";
    // [Support] Homepage and SupportEmail: where the Help menu leads; empty when not configured.
    std::string homepage;
    std::string supportEmail;
    // [Support] ReportUrl and UpdateUrl: base addresses of the error-report and version services
    // (their paths are appended); nothing is sent anywhere while they are empty.
    std::string reportUrl;
    std::string updateUrl;
    // Whether the start dialog shows (the inverse of the stored "NotShowLaunch").
    bool showLaunch = true;
};

TAppConfig& AppConfig();
// Reads config.ini (when it exists) and, for the window mode, the start-dialog flag into
// AppConfig().
void LoadAppConfig(bool windowMode = true);
// Reads only the values of config.ini; missing file or keys keep the defaults.
TAppConfig ReadConfigIni(const std::string& fileName);
// The fetch size a row source uses: readBuffer, or 50 when it is below 1 or above 65535.
int EffectiveFetchSize(int readBuffer);

inline constexpr const char* kAppRegKey = "Software\\Nimbrel\\Marrowtab";

}  // namespace mt
