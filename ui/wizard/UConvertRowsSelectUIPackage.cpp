/*
 * Fills each package's pointers by looking the controls up by object name on the form given to
 * Init, so a control renamed in the form must be renamed here as well.
 */
#include "ui/wizard/UConvertRowsSelectUIPackage.h"

#include <QCheckBox>

namespace mt::ui {

void TConvertRowsSelectUIPackage::Init(QWidget* form) {
    cbbConvertRows = Find<QComboBox>(form, "cbbConvertRows");
    edtConvertRows = Find<QSpinBox>(form, "edtConvertRows");
    edtSkipRows = Find<QSpinBox>(form, "edtSkipRows");
    lblSkipRows = Find<QLabel>(form, "lblSkipRows");
}

void TConvertMiscUIPackage::Init(QWidget* form) {
    edtErrorsToAllow = Find<QSpinBox>(form, "edtErrorsToAllow");
    edtLogFile = Find<TFileNameEdit>(form, "edtLogFile");
}

void TLobUnloadSimpleUIPackage::Init(QWidget* form) {
    // Both boxes go through the optional lookup, unlike the controls of the other two packages.
    chkExportBlob = FindOptional<QCheckBox>(form, "chkExportBlob");
    chkExportClob = FindOptional<QCheckBox>(form, "chkExportClob");
}

}  // namespace mt::ui
