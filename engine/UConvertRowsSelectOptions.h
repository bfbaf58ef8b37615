#pragma once
// Which rows of each item are converted: all, or a window after skipping some.
#include "base/UFieldTable.h"
#include "engine/UDataConvertModel.h"

namespace mt {

class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TConvertRowsSelectOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    // Only "part", in any letter case, applies the numbers.
    bool IsPart() const;
    static const TFieldTable<TConvertRowsSelectOptions>& Fields();

    std::string loadRowsType;
    int loadRows = 0;
    int skipRows = 0;
};

}  // namespace mt
