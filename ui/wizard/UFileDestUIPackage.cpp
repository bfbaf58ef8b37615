#include "ui/wizard/UFileDestUIPackage.h"

#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

void TDestFileUIPackage::Init(QWidget* form) {
    edtDataFile = FindOptional<TFileNameEdit>(form, "edtDataFile");
    cbbEncoding = Find<QComboBox>(form, "cbbEncoding");
}

void TFileDestUIPackage::SetRoleType(const std::string& type, const std::string&) {
    destType_ = type;
    export_ = As<TUIPackage>(SessionFactory().NewFileExportUIPackage(type), "TObject");
}

void TFileDestUIPackage::Init(QWidget* form) {
    file.Init(form);
    if (export_) export_->Init(form);
}

}  // namespace mt::ui
