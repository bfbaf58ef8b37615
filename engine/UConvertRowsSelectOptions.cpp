/*
 * Ties the row selection settings to keys of an ini section through a single field table, which
 * saving, loading and comparing share, so a field added there takes part in all three.
 */
#include "engine/UConvertRowsSelectOptions.h"

#include "base/UFieldTable.h"
#include "base/UStrUtils.h"

namespace mt {

const TFieldTable<TConvertRowsSelectOptions>& TConvertRowsSelectOptions::Fields() {
    using T = TConvertRowsSelectOptions;
    static const TFieldTable<T> table({
        {"LoadRowsType", &T::loadRowsType, TFieldText::ftText, std::string()},
        {"LoadRows", &T::loadRows, TFieldText::ftInteger, 0},
        {"SkipRows", &T::skipRows, TFieldText::ftInteger, 0},
    });
    return table;
}

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Fields().Load(*this, TIniFile(fileName), section);
}

bool TConvertRowsSelectOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
    // The cast yields null for another kind of options, which then count as different instead of
    // being compared field by field.
    return o && Fields().Equal(*this, *o);
}

bool TConvertRowsSelectOptions::IsPart() const { return LowerCase(loadRowsType) == "part"; }

}  // namespace mt
