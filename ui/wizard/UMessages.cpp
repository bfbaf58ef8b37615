#include "ui/wizard/UMessages.h"

#include "support/UMessageBoxes.h"

namespace mt::ui {

using support::TMessageKind;

void ShowMessage(QWidget* parent, const std::string& text) {
    support::ShowMessageBox(parent, TMessageKind::mkNotice, text);
}

void ShowRefusal(QWidget* parent, const std::string& text) {
    support::ShowMessageBox(parent, TMessageKind::mkRefusal, text);
}

void ShowError(QWidget* parent, const std::string& text) {
    support::ShowMessageBox(parent, TMessageKind::mkFailure, text);
}

bool Confirm(QWidget* parent, const std::string& text) {
    return support::ShowMessageBox(parent, TMessageKind::mkOkCancel, text);
}

bool AskYesNo(QWidget* parent, const std::string& text) {
    return support::ShowMessageBox(parent, TMessageKind::mkYesNo, text);
}

TAnswer AskYesNoCancel(QWidget* parent, const std::string& text) {
    switch (support::AskButton(parent, TMessageKind::mkYesNoCancel, text)) {
        case QMessageBox::Yes: return TAnswer::anYes;
        case QMessageBox::No: return TAnswer::anNo;
        default: return TAnswer::anCancel;
    }
}

std::optional<std::string> AskInput(QWidget* parent, const std::string& title, const std::string& prompt) {
    return support::AskLine(parent, title, prompt);
}

}  // namespace mt::ui
