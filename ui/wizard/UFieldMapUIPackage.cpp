/*
 * Binds the column map controls by object name from a form; only the cbMapColumns check box may be
 * absent.
 */
#include "ui/wizard/UFieldMapUIPackage.h"

namespace mt::ui {

void TFieldMapUIPackage::Init(QWidget* form) {
    cbMapColumns = FindOptional<QCheckBox>(form, "cbMapColumns");
    grdFields = Find<QTableWidget>(form, "grdFields");
    btnSelectAll = Find<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Find<QPushButton>(form, "btnSelectNone");
}

}  // namespace mt::ui
