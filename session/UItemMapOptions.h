#pragma once
// Item maps of the one-to-one and many-to-one sessions.
#include "engine/UConvertOptions.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt {

// One item: nothing to configure.
class T1To1ItemMapOptions : public TItemMapOptions {
public:
    std::string ClassName() const override { return "T1To1ItemMapOptions"; }
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void ConfigItem(int) override {}
};

// Many sources into one destination, which the first item starts and the last item ends.
class TNTo1ItemMapOptions : public TItemMapOptions {
public:
    std::string ClassName() const override { return "TNTo1ItemMapOptions"; }
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void ConfigItem(int index) override;
};

}  // namespace mt

namespace mt {

// Many sources, each into its own destination named after it (a workbook or a sheet each).
class TNToNItemMapOptions : public TItemMapOptions, public TTypedObject {
public:
    std::string ClassName() const override { return "TNToNItemMapOptions"; }
    void SetRoleType(const std::string&, const std::string&) override {}
    // The items come from the source choice (its SelectedItems, Tables or TableMaps keys).
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel& other) const override {
        return dynamic_cast<const TNToNItemMapOptions*>(&other);
    }
    void ConfigItem(int index) override;
    std::vector<std::string> DestinationFiles() override;
};

}  // namespace mt
