#pragma once
// "Database Information": type and version of the open databases, with Copy and Close.
#include <QDialog>

class QPlainTextEdit;

namespace mt::ui {

class TDBInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDBInfoDlg(QWidget* parent = nullptr);
    QString Text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* memInfo_;
};

}  // namespace mt::ui
