#include "ui/wizard/USelectSourceDBSchemaDlg.h"

#include "ui_USelectSourceDBSchemaDlg.h"

namespace mt::ui {

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget* parent)
    : TWizardDlg("SelectSourceDBSchemaDlg", true, parent), ui_(std::make_unique<Ui::selectSourceDBSchemaDlgArea>()) {
    ui_->setupUi(WorkArea());
    // The first page of the set wizards: there is nothing to go back to.
    BackButton()->hide();
    NameControls();
}

TSelectSourceDBSchemaDlg::~TSelectSourceDBSchemaDlg() = default;

}  // namespace mt::ui
