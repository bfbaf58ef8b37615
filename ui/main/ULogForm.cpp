/*
 * Shows the log of this run in a dialog. The constructor copies the whole text once into a
 * read-only box, so lines logged while the dialog is open appear only in a new one.
 */
#include "ui/main/ULogForm.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/ULog.h"

namespace mt::ui {

TLogForm::TLogForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LogForm");
    setWindowTitle("Log");
    memLog_ = new QPlainTextEdit(this);
    memLog_->setObjectName("memLog");
    memLog_->setAccessibleName("Log");
    memLog_->setReadOnly(true);
    // Without wrapping, one log line stays one line on screen, and long ones scroll sideways.
    memLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog_->setPlainText(QString::fromStdString(TDebugHelper::GetLogText()));
    // The newest lines are what the user came for.
    memLog_->verticalScrollBar()->setValue(memLog_->verticalScrollBar()->maximum());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("btnClose");
    close->setAccessibleName("Close");
    close->setDefault(true);
    // Close has the reject role in a button box, so its click arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memLog_);
    layout->addWidget(buttons);
    resize(720, 480);
}

QString TLogForm::Text() const { return memLog_->toPlainText(); }

}  // namespace mt::ui
