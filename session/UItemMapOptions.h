#pragma once
// Item maps of the one-to-one and many-to-one sessions.
#include "engine/UConvertOptions.h"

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
