/*
 * Builds a small form with the present name in a read-only field and an editable field for the new
 * one. The caller fills it with SetCurrentName, runs the dialog and reads NewName if it was
 * accepted. The dialog itself renames nothing.
 */
#include "ui/main/UTabRenameDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mt::ui {

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TabRenameDlg");
    setWindowTitle("Rename Tab Name");
    edtCurrentName_ = new QLineEdit(this);
    edtCurrentName_->setObjectName("edtCurrentName");
    edtCurrentName_->setReadOnly(true);
    edtCurrentName_->setAccessibleName("Current Tab name");
    edtNewName_ = new QLineEdit(this);
    edtNewName_->setObjectName("edtNewName");
    edtNewName_->setAccessibleName("New Tab name");

    auto* lblCurrent = new QLabel("&Current Tab name: ", this);
    // The buddy makes the label's mnemonic work: Alt+N moves the focus to the edit field, and
    // Alt+C does the same for the read-only one.
    lblCurrent->setObjectName("lblCurrentName");
    lblCurrent->setBuddy(edtCurrentName_);
    auto* lblNew = new QLabel("&New Tab name: ", this);
    lblNew->setObjectName("lblNewName");
    lblNew->setBuddy(edtNewName_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(lblCurrent, edtCurrentName_);
    form->addRow(lblNew, edtNewName_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    setTabOrder(edtNewName_, buttons);
    setTabOrder(buttons, edtCurrentName_);
}

// The new name starts as a selected copy of the old one, so typing replaces it at once and a small
// correction needs no retyping.
void TTabRenameDlg::SetCurrentName(const QString& name) {
    edtCurrentName_->setText(name);
    edtNewName_->setText(name);
    edtNewName_->selectAll();
    edtNewName_->setFocus();
}

QString TTabRenameDlg::CurrentName() const { return edtCurrentName_->text(); }
// Returned just as typed, with no trimming or check, so the caller must expect an empty or
// unchanged name.
QString TTabRenameDlg::NewName() const { return edtNewName_->text(); }

}  // namespace mt::ui
