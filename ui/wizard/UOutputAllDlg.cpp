#include "ui/wizard/UOutputAllDlg.h"

#include "ui_UOutputAllDlg.h"

namespace mt::ui {

TOutputAllDlg::TOutputAllDlg(QWidget* parent)
    : TConvertDlg("OutputAllDlg", parent), ui_(std::make_unique<Ui::outputAllDlgArea>()) {
    ui_->setupUi(WorkArea());
    KeepPercentRoom();
    NameControls();
}

TOutputAllDlg::~TOutputAllDlg() = default;

}  // namespace mt::ui
