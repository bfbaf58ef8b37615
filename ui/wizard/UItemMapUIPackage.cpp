/*
 * Binds the table grid and its two selection buttons by object name in the form.
 */
#include "ui/wizard/UItemMapUIPackage.h"

namespace mt::ui {

void TItemMapUIPackage::Init(QWidget* form) {
    grdTables = Find<QTableWidget>(form, "grdTables");
    btnSelectAll = Find<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Find<QPushButton>(form, "btnSelectNone");
}

}  // namespace mt::ui
