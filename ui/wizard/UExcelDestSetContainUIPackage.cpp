/*
 * Looks up the page's controls on the form by object name and keeps the pointers, leaving the cell
 * option boxes to the lookup both Excel pages share.
 */
#include "ui/wizard/UExcelDestSetContainUIPackage.h"

namespace mt::ui {

void TExcelDestSetContainUIPackage::Init(QWidget* form) {
    edtDataFolder = Find<TFileNameEdit>(form, "edtDataFolder");
    edtDataFile = Find<TFileNameEdit>(form, "edtDataFile");
    cbbEncoding = Find<QComboBox>(form, "cbbEncoding");
    rgFileType = Find<TRadioGroup>(form, "rgFileType");
    rgStoreType = Find<TRadioGroup>(form, "rgStoreType");
    edtRecordsPerSheet = Find<QSpinBox>(form, "edtRecordsPerSheet");
    cellOptions.Find(form);
}

}  // namespace mt::ui
