/*
 * Passes the form to a page package created for the given source type, then looks up the optional
 * grid for sample rows.
 */
#include "ui/wizard/UShowDataSourceUIPackage.h"

#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

void TShowDataSourceUIPackage::SetRoleType(const std::string& type, const std::string&) {
    innerType_ = type;
    inner_ = As<TUIPackage>(SessionFactory().NewSourceUIPackage(type), "TObject");
}

void TShowDataSourceUIPackage::Init(QWidget* form) {
    if (inner_) inner_->Init(form);
    grdData = FindOptional<QTableWidget>(form, "grdData");
}

}  // namespace mt::ui
