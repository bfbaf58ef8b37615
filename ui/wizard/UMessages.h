#pragma once
// Message boxes of the windows, by what they say: a notice, a refusal of the user's input, a
// failure, a Yes/No or OK/Cancel question, a line of input. All of them go through the one seam
// of support/UMessageBoxes.h, where tests read them.
#include <optional>
#include <string>

class QWidget;

namespace mt::ui {

enum class TAnswer { anYes, anNo, anCancel };

void ShowMessage(QWidget* parent, const std::string& text);
// Input a page or dialog will not take: the warning box.
void ShowRefusal(QWidget* parent, const std::string& text);
void ShowError(QWidget* parent, const std::string& text);
bool AskYesNo(QWidget* parent, const std::string& text);
// Yes, No or Cancel (also Esc and closing the box).
TAnswer AskYesNoCancel(QWidget* parent, const std::string& text);
// OK/Cancel; true for OK.
bool Confirm(QWidget* parent, const std::string& text);
// The text entered, or nothing when the user cancelled.
std::optional<std::string> AskInput(QWidget* parent, const std::string& title, const std::string& prompt);

}  // namespace mt::ui
