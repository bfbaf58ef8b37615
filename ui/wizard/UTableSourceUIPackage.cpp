/*
 * Looks up the controls of a table source page by object name, and locks the schema and table
 * choice unless the set type is "SetType1To1".
 */
#include "ui/wizard/UTableSourceUIPackage.h"

namespace mt::ui {

void TSourceSchemaUIPackage::Init(QWidget* form) {
    lblSourceSchema = Find<QLabel>(form, "lblSourceSchema");
    cbbSourceSchema = Find<QComboBox>(form, "cbbSourceSchema");
    chkShowViews = Find<QCheckBox>(form, "chkShowViews");
}

void TSourceTableUIPackage::Init(QWidget* form) {
    lblSourceTable = Find<QLabel>(form, "lblSourceTable");
    cbbSourceTable = Find<QComboBox>(form, "cbbSourceTable");
    btnShowSourceTableData = FindOptional<QPushButton>(form, "btnShowSourceTableData");
}

void TTableSourceUIPackage::Init(QWidget* form) {
    schema.Init(form);
    table.Init(form);
    // setType_ is read only here, so SetSetType has to run before Init. Find has already thrown
    // for a missing control, so these pointers are not null.
    if (setType_ != "SetType1To1") {
        schema.cbbSourceSchema->setEnabled(false);
        table.cbbSourceTable->setEnabled(false);
        schema.chkShowViews->hide();
    }
}

}  // namespace mt::ui
