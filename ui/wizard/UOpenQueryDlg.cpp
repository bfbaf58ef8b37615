#include "ui/wizard/UOpenQueryDlg.h"

#include "ui_UOpenQueryDlg.h"

namespace mt::ui {

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent)
    : TWizardDlg("OpenQueryDlg", true, parent), ui_(std::make_unique<Ui::openQueryDlgArea>()) {
    ui_->setupUi(WorkArea());
    NameControls();
}

TOpenQueryDlg::~TOpenQueryDlg() = default;

}  // namespace mt::ui
