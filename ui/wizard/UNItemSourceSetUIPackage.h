#pragma once
// The source area of the set wizards: the choice of items, and the per-item source page when the
// source type has one (tables have none).
#include <memory>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TNItemSourceSetUIPackage : public TUIPackage, public TTypedObject {
public:
    std::string ClassName() const override { return "TNItemSourceSetUIPackage"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    // The choice controls live on the first page.
    void Init(QWidget* form) override;
    // The per-item controls live on the configuration page.
    void InitConfig(QWidget* form);
    const std::string& SourceType() const { return sourceType_; }
    const std::string& SetType() const { return setType_; }
    TUIPackage* Choice() const { return choice_.get(); }
    TUIPackage* Source() const { return source_.get(); }

private:
    std::string sourceType_;
    std::string setType_;
    std::unique_ptr<TUIPackage> choice_;
    std::unique_ptr<TUIPackage> source_;
};

// Whether a set of this element type has a page of its own per item (tables have none).
bool HasSourceConfigPage(const std::string& sourceType);

}  // namespace mt::ui
