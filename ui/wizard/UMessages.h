#pragma once
// Message boxes of the pages: a validation message, a Yes/No question, a line of input. Tests
// put a sink in front of them to see the texts and give the answers.
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace mt::ui {

enum class TAnswer { anYes, anNo, anCancel };

struct TMessageSink {
    std::function<void(const std::string& text)> message;
    std::function<bool(const std::string& text)> question;
    std::function<std::optional<std::string>(const std::string& title, const std::string& prompt)> input;
    // Errors and OK/Cancel confirmations; when unset, a sink's message and question stand in.
    std::function<void(const std::string& text)> error;
    std::function<bool(const std::string& text)> confirm;
    // Yes/No/Cancel questions; when unset, question stands in (Yes or No).
    std::function<TAnswer(const std::string& text)> choice;
};
// Replaces the boxes while the sink is set (tests); an empty sink restores them.
void SetMessageSink(TMessageSink sink);

void ShowMessage(QWidget* parent, const std::string& text);
void ShowError(QWidget* parent, const std::string& text);
bool AskYesNo(QWidget* parent, const std::string& text);
// Yes, No or Cancel (also Esc and closing the box).
TAnswer AskYesNoCancel(QWidget* parent, const std::string& text);
// OK/Cancel; true for OK.
bool Confirm(QWidget* parent, const std::string& text);
// The text entered, or nothing when the user cancelled.
std::optional<std::string> AskInput(QWidget* parent, const std::string& title, const std::string& prompt);

}  // namespace mt::ui
