/*
 * Looks up the workbook page's controls by object name. The three cell option boxes and the save
 * type group use the optional lookup, so their pointers may be null and users must test them
 * first.
 */
#include "ui/wizard/UExcelExportUIPackage.h"

namespace mt::ui {

void TCellOptionBoxes::Find(QWidget* form) {
    chkDateCells = TUIPackage::FindOptional<QCheckBox>(form, "chkDateCells");
    chkHeaderStyle = TUIPackage::FindOptional<QCheckBox>(form, "chkHeaderStyle");
    chkFitColumns = TUIPackage::FindOptional<QCheckBox>(form, "chkFitColumns");
}

void TExcelExportUIPackage::Init(QWidget* form) {
    chkNewFile = Find<QCheckBox>(form, "chkNewFile");
    cbbSheetName = Find<QComboBox>(form, "cbbSheetName");
    btnNewSheet = Find<QPushButton>(form, "btnNewSheet");
    edtRecordsPerSheet = Find<QSpinBox>(form, "edtRecordsPerSheet");
    rgSaveType = FindOptional<TRadioGroup>(form, "rgSaveType");
    cellOptions.Find(form);
}

}  // namespace mt::ui
