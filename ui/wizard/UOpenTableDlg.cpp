/*
 * Builds the table page from its generated form; NameControls comes after setupUi, which creates
 * the controls.
 */
#include "ui/wizard/UOpenTableDlg.h"

#include "ui_UOpenTableDlg.h"

namespace mt::ui {

TOpenTableDlg::TOpenTableDlg(QWidget* parent)
    : TWizardDlg("OpenTableDlg", true, parent), ui_(std::make_unique<Ui::openTableDlgArea>()) {
    ui_->setupUi(WorkArea());
    NameControls();
}

TOpenTableDlg::~TOpenTableDlg() = default;

}  // namespace mt::ui
