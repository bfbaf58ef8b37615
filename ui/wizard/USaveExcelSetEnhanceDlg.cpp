/*
 * Builds the Excel set page, where the user picks a folder rather than a file.
 */
#include "ui/wizard/USaveExcelSetEnhanceDlg.h"

#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/URadioGroup.h"
#include "ui_USaveExcelSetEnhanceDlg.h"

namespace mt::ui {

TSaveExcelSetEnhanceDlg::TSaveExcelSetEnhanceDlg(QWidget* parent)
    : TWizardDlg("SaveExcelSetEnhanceDlg", true, parent), ui_(std::make_unique<Ui::saveExcelSetEnhanceDlgArea>()) {
    ui_->setupUi(WorkArea());
    // The order fixes the indexes: 0 is a file per table, 1 a sheet per table. setupUi has to come
    // first.
    ui_->rgStoreType->SetItems({"1 Table 1 File", "1 Table 1 Sheet"});
    ui_->rgFileType->SetItems({"Xls (Excel)", "Xlsx (Excel 2007)"});
    ui_->edtDataFolder->SetMode(TFileNameEdit::TMode::fmFolder);
    NameControls();
}

TSaveExcelSetEnhanceDlg::~TSaveExcelSetEnhanceDlg() = default;

}  // namespace mt::ui
