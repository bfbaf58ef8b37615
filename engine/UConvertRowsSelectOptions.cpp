#include "engine/UConvertRowsSelectOptions.h"

#include "app/base/UMyIniFile.h"
#include "app/base/UStrUtils.h"

namespace mt {

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    ini.WriteString(section, "LoadRowsType", loadRowsType);
    ini.WriteInteger(section, "LoadRows", loadRows);
    ini.WriteInteger(section, "SkipRows", skipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    loadRowsType = ini.ReadString(section, "LoadRowsType", "");
    loadRows = ini.ReadInteger(section, "LoadRows", 0);
    skipRows = ini.ReadInteger(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
    return o && o->loadRowsType == loadRowsType && o->loadRows == loadRows && o->skipRows == skipRows;
}

bool TConvertRowsSelectOptions::IsPart() const { return LowerCase(loadRowsType) == "part"; }

}  // namespace mt
