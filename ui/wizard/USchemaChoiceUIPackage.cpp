/*
 * Finds the item grid and the selection buttons of a set page.
 */
#include "ui/wizard/USchemaChoiceUIPackage.h"

namespace mt::ui {

void TSourceItemsUIPackage::Init(QWidget* form) {
    grdItems = FindOptional<QTableWidget>(form, "grdTableList");
    // Forms name the grid differently; grdItems stays null if neither name exists.
    if (!grdItems) grdItems = FindOptional<QTableWidget>(form, "grdCollectionList");
    btnSelectAll = Find<QPushButton>(form, "btnSelectAll");
    btnSelectNone = Find<QPushButton>(form, "btnSelectNone");
}

}  // namespace mt::ui
