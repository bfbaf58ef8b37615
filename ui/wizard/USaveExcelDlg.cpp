#include "ui/wizard/USaveExcelDlg.h"

#include "ui_USaveExcelDlg.h"

namespace mt::ui {

TSaveExcelDlg::TSaveExcelDlg(QWidget* parent)
    : TWizardDlg("SaveExcelDlg", true, parent), ui_(std::make_unique<Ui::saveExcelDlgArea>()) {
    ui_->setupUi(WorkArea());
    NameControls();
}

TSaveExcelDlg::~TSaveExcelDlg() = default;

}  // namespace mt::ui
