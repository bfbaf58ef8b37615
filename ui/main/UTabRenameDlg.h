#pragma once
// "Rename Tab Name": shows the current caption and asks for a new one.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace mt::ui {

class TTabRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);

    // Fills both fields with the caption before the dialog is shown.
    void SetCurrentName(const QString& name);
    QString CurrentName() const;
    QString NewName() const;

private:
    QLineEdit* edtCurrentName_;
    QLineEdit* edtNewName_;
};

}  // namespace mt::ui
