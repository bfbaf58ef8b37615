#include "ui/main/USqlMessageForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/wizard/UAccessibility.h"

namespace mt::ui {

TSqlMessageForm::TSqlMessageForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SqlMessageForm");
    setWindowTitle("Sql Message");
    lblMessage_ = new QLabel(this);
    lblMessage_->setObjectName("lblMessage");
    lblMessage_->setAccessibleName("Message");
    lblMessage_->setWordWrap(true);
    lblMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memSql_ = new QPlainTextEdit(this);
    memSql_->setObjectName("memSql");
    memSql_->setAccessibleName("SQL");
    memSql_->setReadOnly(true);
    memSql_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSql_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btnClose_ = new QPushButton("&Close", this);
    btnClose_->setObjectName("btnClose");
    btnClose_->setAccessibleName("Close");
    btnClose_->setDefault(true);
    // Closing by the button counts as accepting, so exec() returns Accepted.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage_);
    // The stretch of 1 gives spare height to the SQL rather than to the message.
    layout->addWidget(memSql_, 1);
    layout->addLayout(buttons);
    // The SQL is read, not typed: the button takes the first focus so Enter closes.
    setTabOrder(btnClose_, memSql_);
    btnClose_->setFocus();
    resize(560, 340);
}

// Carriage returns are dropped, so "a\r\nb" is shown as two lines and Sql() returns "a\nb", not
// the exact text passed in.
void TSqlMessageForm::SetSql(const std::string& text) {
    memSql_->setPlainText(QString::fromStdString(text).remove('\r'));
}

void TSqlMessageForm::SetMessage(const std::string& text, bool isError) {
    isError_ = isError;
    // Read aloud under the label's fixed name.
    SetStatusText(lblMessage_, QString::fromStdString(text));
    QPalette palette = lblMessage_->palette();
    palette.setColor(QPalette::WindowText, isError ? Qt::red : Qt::black);
    lblMessage_->setPalette(palette);
}

std::string TSqlMessageForm::Sql() const { return memSql_->toPlainText().toStdString(); }
std::string TSqlMessageForm::Message() const { return lblMessage_->text().toStdString(); }

}  // namespace mt::ui
