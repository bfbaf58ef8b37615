#include "ui/main/UTabRenameDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui_UTabRenameDlg.h"

namespace mt::ui {

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<::Ui::TabRenameDlg>()) {
    ui_->setupUi(this);
    // A form cannot name a button box's standard buttons.
    QPushButton* ok = ui_->bbxButtons->button(QDialogButtonBox::Ok);
    ok->setObjectName("btnOK");
    ok->setAccessibleName("OK");
    QPushButton* cancel = ui_->bbxButtons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("btnCancel");
    cancel->setAccessibleName("Cancel");
    connect(ui_->bbxButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui_->bbxButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TTabRenameDlg::~TTabRenameDlg() = default;

void TTabRenameDlg::SetCurrentName(const QString& name) {
    ui_->edtCurrentName->setText(name);
    ui_->edtNewName->setText(name);
    ui_->edtNewName->selectAll();
    ui_->edtNewName->setFocus();
}

QString TTabRenameDlg::CurrentName() const { return ui_->edtCurrentName->text(); }
QString TTabRenameDlg::NewName() const { return ui_->edtNewName->text(); }

}  // namespace mt::ui
