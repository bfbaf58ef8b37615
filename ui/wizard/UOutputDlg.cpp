#include "ui/wizard/UOutputDlg.h"

#include "ui_UOutputDlg.h"

namespace mt::ui {

TOutputDlg::TOutputDlg(QWidget* parent) : TConvertDlg("OutputDlg", parent), ui_(std::make_unique<Ui::outputDlgArea>()) {
    ui_->setupUi(WorkArea());
    KeepPercentRoom();
    NameControls();
}

TOutputDlg::~TOutputDlg() = default;

}  // namespace mt::ui
