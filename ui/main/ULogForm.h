#pragma once
// "Log": the in-memory log of this run, read-only.
#include <QDialog>

class QPlainTextEdit;

namespace mt::ui {

class TLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogForm(QWidget* parent = nullptr);
    QString Text() const;

private:
    QPlainTextEdit* memLog_;
};

}  // namespace mt::ui
