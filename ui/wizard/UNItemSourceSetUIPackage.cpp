#include "ui/wizard/UNItemSourceSetUIPackage.h"

#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

bool HasSourceConfigPage(const std::string& sourceType) { return sourceType != "Table" && sourceType != "Query"; }

void TNItemSourceSetUIPackage::SetRoleType(const std::string& type, const std::string& setKind) {
    sourceType_ = type;
    setType_ = setKind;
    choice_ = As<TUIPackage>(SessionFactory().NewSourceSetChoiceUIPackage(type), "TObject");
    if (HasSourceConfigPage(type)) source_ = As<TUIPackage>(SessionFactory().NewSourceUIPackage(type), "TObject");
}

void TNItemSourceSetUIPackage::Init(QWidget* form) {
    if (choice_) choice_->Init(form);
}

// Does nothing when SetRoleType made no per-item package, as for "Table".
void TNItemSourceSetUIPackage::InitConfig(QWidget* form) {
    if (source_) source_->Init(form);
}

}  // namespace mt::ui
