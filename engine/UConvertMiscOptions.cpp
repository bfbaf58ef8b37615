/*
 * Saves, loads and compares the options through a single field table that ties each stored key to
 * its member and default. A new option needs a member and a row in that table, and all three
 * operations then cover it.
 */
#include "engine/UConvertMiscOptions.h"

#include "base/UFieldTable.h"

namespace mt {

const TFieldTable<TConvertMiscOptions>& TConvertMiscOptions::Fields() {
    using T = TConvertMiscOptions;
    static const TFieldTable<T> table({
        {"ErrorsToAllow", &T::errorsToAllow, TFieldText::ftInteger, kDefaultErrorsToAllow},
        {"LogFile", &T::logFile, TFieldText::ftPath, std::string()},
    });
    return table;
}

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Fields().Load(*this, TMyIniFile(fileName), section);
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    // Another kind of model gives null here and counts as different.
    const auto* o = dynamic_cast<const TConvertMiscOptions*>(&other);
    return o && Fields().Equal(*this, *o);
}

}  // namespace mt
