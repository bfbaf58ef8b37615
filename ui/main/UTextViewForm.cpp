/*
 * Shows a value in one read-only text box, either as plain text or as a hexadecimal dump. Each
 * setter replaces the whole content and picks its own font.
 */
#include "ui/main/UTextViewForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mt::ui {

TTextViewForm::TTextViewForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TextViewForm");
    setWindowTitle("Text");
    memText_ = new QPlainTextEdit(this);
    memText_->setObjectName("memText");
    memText_->setAccessibleName("Text");
    memText_->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memText_, 1);
    layout->addWidget(buttons);
    resize(560, 400);
}

void TTextViewForm::SetText(const QString& text) {
    // Set each time, since an earlier SetBytes call may have left the fixed-width font in the box.
    memText_->setFont(font());
    memText_->setPlainText(text);
}

void TTextViewForm::SetBytes(const QByteArray& bytes) {
    memText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Sixteen bytes a line, as a hex viewer shows them.
    QString text;
    // Twenty bytes give a line of 16 and a line of 4, as mid() stops at the end of the data; the
    // bytes 10 and 255 read "0A FF". Empty input gives empty text.
    for (qsizetype i = 0; i < bytes.size(); i += 16)
        text += QString::fromLatin1(bytes.mid(i, 16).toHex(' ').toUpper()) + '\n';
    memText_->setPlainText(text);
}

QString TTextViewForm::Text() const { return memText_->toPlainText(); }

}  // namespace mt::ui
