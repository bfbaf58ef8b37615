/*
 * Looks up the query controls by object name, so renaming them in a form breaks the lookup.
 */
#include "ui/wizard/UQuerySourceUIPackage.h"

namespace mt::ui {

void TSourceQueryUIPackage::Init(QWidget* form) {
    edtSql = Find<QPlainTextEdit>(form, "edtSql");
    btnGetFields = FindOptional<QPushButton>(form, "btnGetFields");
    btnRun = FindOptional<QAbstractButton>(form, "btnRun");
}

}  // namespace mt::ui
