#pragma once
// "Text": a cell's whole value, read only; bytes as hexadecimal text.
#include <QDialog>

class QPlainTextEdit;

namespace mt::ui {

class TTextViewForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextViewForm(QWidget* parent = nullptr);
    void SetText(const QString& text);
    void SetBytes(const QByteArray& bytes);
    QString Text() const;

private:
    QPlainTextEdit* memText_;
};

}  // namespace mt::ui
