#include "ui/wizard/UMessages.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace mt::ui {

namespace {
TMessageSink& Sink() {
    static TMessageSink sink;
    return sink;
}
QWidget* Owner(QWidget* parent) { return parent ? parent->window() : QApplication::activeWindow(); }
}  // namespace

void SetMessageSink(TMessageSink sink) { Sink() = std::move(sink); }

void ShowMessage(QWidget* parent, const std::string& text) {
    if (Sink().message) return Sink().message(text);
    QMessageBox::information(Owner(parent), QApplication::applicationDisplayName(), QString::fromStdString(text));
}

void ShowError(QWidget* parent, const std::string& text) {
    if (Sink().error) return Sink().error(text);
    if (Sink().message) return Sink().message(text);
    QMessageBox::critical(Owner(parent), QApplication::applicationDisplayName(), QString::fromStdString(text));
}

bool Confirm(QWidget* parent, const std::string& text) {
    if (Sink().confirm) return Sink().confirm(text);
    if (Sink().question) return Sink().question(text);
    return QMessageBox::question(Owner(parent), QApplication::applicationDisplayName(), QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool AskYesNo(QWidget* parent, const std::string& text) {
    if (Sink().question) return Sink().question(text);
    return QMessageBox::question(Owner(parent), QApplication::applicationDisplayName(), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

TAnswer AskYesNoCancel(QWidget* parent, const std::string& text) {
    if (Sink().choice) return Sink().choice(text);
    if (Sink().question) return Sink().question(text) ? TAnswer::anYes : TAnswer::anNo;
    const auto button =
        QMessageBox::question(Owner(parent), QApplication::applicationDisplayName(), QString::fromStdString(text),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (button == QMessageBox::Yes) return TAnswer::anYes;
    return button == QMessageBox::No ? TAnswer::anNo : TAnswer::anCancel;
}

std::optional<std::string> AskInput(QWidget* parent, const std::string& title, const std::string& prompt) {
    if (Sink().input) return Sink().input(title, prompt);
    bool ok = false;
    const QString text = QInputDialog::getText(Owner(parent), QString::fromStdString(title),
                                               QString::fromStdString(prompt), QLineEdit::Normal, {}, &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

}  // namespace mt::ui
