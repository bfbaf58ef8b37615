#include "engine/UConvertMiscOptions.h"

#include "app/base/UMyIniFile.h"

namespace mt {

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    ini.WriteInteger(section, "ErrorsToAllow", errorsToAllow);
    ini.WriteString(section, "LogFile", logFile);
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    errorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", 50);
    logFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TConvertMiscOptions*>(&other);
    return o && o->errorsToAllow == errorsToAllow && o->logFile == logFile;
}

}  // namespace mt
