#include "ui/wizard/UOpenTableDlg.h"

#include "ui_UOpenTableDlg.h"

namespace mt::ui {

TOpenTableDlg::TOpenTableDlg(QWidget* parent)
    : TWizardDlg("OpenTableDlg", true, parent), ui_(std::make_unique<Ui::openTableDlgArea>()) {
    ui_->setupUi(WorkArea());
    // The page opens ready for the table's name.
    ui_->cbbSourceTable->setFocus();
    NameControls();
}

TOpenTableDlg::~TOpenTableDlg() = default;

}  // namespace mt::ui
