#pragma once
// The destination area of a many-to-many export: the container controls of the destination type.
#include <memory>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TNItemDestSetUIPackage : public TUIPackage, public TTypedObject {
public:
    std::string ClassName() const override { return "TNItemDestSetUIPackage"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void Init(QWidget* form) override {
        if (contain_) contain_->Init(form);
    }
    const std::string& DestType() const { return destType_; }
    TUIPackage* Contain() const { return contain_.get(); }

private:
    std::string destType_;
    std::unique_ptr<TUIPackage> contain_;
};

}  // namespace mt::ui
