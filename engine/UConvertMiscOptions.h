#pragma once
// How many failed rows an item tolerates, and the run's log file.
#include "base/UFieldTable.h"
#include "engine/UDataConvertModel.h"

namespace mt {

inline constexpr int kDefaultErrorsToAllow = 50;

class TConvertMiscOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TConvertMiscOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    static const TFieldTable<TConvertMiscOptions>& Fields();

    int errorsToAllow = kDefaultErrorsToAllow;
    std::string logFile;
};

}  // namespace mt
