#include "ui/wizard/USaveExcelDlg.h"

#include "ui/wizard/UFileNameEdit.h"
#include "ui_USaveExcelDlg.h"

namespace mt::ui {

TSaveExcelDlg::TSaveExcelDlg(QWidget* parent)
    : TWizardDlg("SaveExcelDlg", true, parent), ui_(std::make_unique<Ui::saveExcelDlgArea>()) {
    ui_->setupUi(WorkArea());
    ui_->edtDataFile->SetFilter("Excel files (*.xls,*.xlsx)|*.xls;*.xlsx");
    ui_->edtDataFile->SetDefaultExt("xls");
    ui_->edtDataFile->SetDialogTitle(tr("Excel File"));
    // The page opens ready for the file's name.
    ui_->edtDataFile->setFocus();
    NameControls();
}

TSaveExcelDlg::~TSaveExcelDlg() = default;

}  // namespace mt::ui
