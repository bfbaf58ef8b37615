#include "base/UAppConfig.h"

#include <algorithm>
#include <filesystem>

#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "base/UStrUtils.h"

namespace mt {

TAppConfig& AppConfig() {
    static TAppConfig config;
    return config;
}

TAppConfig ReadConfigIni(const std::string& fileName) {
    TAppConfig c;
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return c;
    TIniFile ini(fileName);
    c.defaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    c.readBuffer = ini.ReadInteger("DBRead", "ReadBuffer", 50);
    if (c.readBuffer == 50) c.readBuffer = ini.ReadInteger("Unload", "ReadBuffer", 50);
    c.busyTimeout = std::max(0, ini.ReadInteger("DBRead", "BusyTimeout", c.busyTimeout));
    c.passPhrase = ini.ReadString("Security", "PassPhrase", c.passPhrase);
    if (c.passPhrase.empty()) c.passPhrase = "70928";
    c.homepage = Trim(ini.ReadString("Support", "Homepage", ""));
    c.supportEmail = Trim(ini.ReadString("Support", "SupportEmail", ""));
    c.reportUrl = Trim(ini.ReadString("Support", "ReportUrl", ""));
    c.updateUrl = Trim(ini.ReadString("Support", "UpdateUrl", ""));
    return c;
}

void LoadAppConfig(bool windowMode) {
    TAppConfig& c = AppConfig();
    // Read where it is, if it is: nothing is made for it.
    c = ReadConfigIni(GetAppDataPath(kProductName) + "config.ini");
    // The start dialog's choice is the windows' alone: a command-line run does not touch the store.
    if (!windowMode) return;
    const std::string notShow = ReadUserRegString(kAppRegKey, "NotShowLaunch");
    std::int64_t v = 0;
    const bool suppressed = SameText(Trim(notShow), "true") || (TryStrToInt(notShow, v) && v != 0);
    c.showLaunch = !suppressed;
}

int EffectiveFetchSize(int readBuffer) { return readBuffer < 1 || readBuffer > 65535 ? 50 : readBuffer; }

}  // namespace mt
