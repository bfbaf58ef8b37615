/*
 * Resolves the workbook page's controls by name; rgSaveType may be missing from a form, so its
 * users test the pointer first.
 */
#include "ui/wizard/UExcelExportUIPackage.h"

namespace mt::ui {

void TExcelExportUIPackage::Init(QWidget* form) {
    chkNewFile = Find<QCheckBox>(form, "chkNewFile");
    cbbSheetName = Find<QComboBox>(form, "cbbSheetName");
    btnNewSheet = Find<QPushButton>(form, "btnNewSheet");
    edtRecordsPerSheet = Find<QSpinBox>(form, "edtRecordsPerSheet");
    rgSaveType = FindOptional<TRadioGroup>(form, "rgSaveType");
}

}  // namespace mt::ui
