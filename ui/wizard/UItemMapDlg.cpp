/*
 * Puts the generated item map form into the wizard dialog's work area, then calls NameControls.
 */
#include "ui/wizard/UItemMapDlg.h"

#include "ui_UItemMapDlg.h"

namespace mt::ui {

TItemMapDlg::TItemMapDlg(QWidget* parent)
    : TWizardDlg("ItemMapDlg", true, parent), ui_(std::make_unique<Ui::itemMapDlgArea>()) {
    ui_->setupUi(WorkArea());
    NameControls();
}

TItemMapDlg::~TItemMapDlg() = default;

}  // namespace mt::ui
