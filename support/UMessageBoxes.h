#pragma once
// The one way a window shows a message box or asks for a line of text. Each kind of box has its
// icon and plain standard buttons: a notice informs, a refusal (input a page will not take) warns,
// a failure is an error; questions ask Yes/No or OK/Cancel, or Yes/No/Cancel and Save/Discard/
// Cancel where closing would lose changes. Tests set the hook to read the boxes and give the
// answers without a modal loop.
#include <QMessageBox>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace mt::support {

enum class TMessageKind {
    mkNotice,
    mkRefusal,
    mkFailure,
    mkYesNo,
    mkOkCancel,
    mkYesNoCancel,
    mkSaveDiscardCancel,
    mkInput
};

// One box as the window asks for it, with the icon and buttons its kind gets. For mkInput the
// text is the prompt.
struct TMessageRequest {
    TMessageKind kind = TMessageKind::mkNotice;
    std::string title;
    std::string text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};

// Yes or OK for a question; for mkInput, whether the user entered text and the text. For the
// three-way kinds the button pressed; a hook that leaves it unset answers the first button when
// accepted and the second otherwise.
struct TMessageReply {
    bool accepted = false;
    std::string input;
    QMessageBox::StandardButton button = QMessageBox::NoButton;
};

using TMessageHook = std::function<TMessageReply(const TMessageRequest& request)>;
// Returns the hook it replaces; an empty hook restores the real boxes.
TMessageHook SetMessageHook(TMessageHook hook);

// The request for a kind; the title defaults to the program's name.
TMessageRequest MessageRequest(TMessageKind kind, const std::string& text, const std::string& title = {});
// The box as it is shown for a request (not yet executed): the kind's icon, plain buttons.
std::unique_ptr<QMessageBox> NewMessageBox(QWidget* parent, const TMessageRequest& request);

// Shows the box (or hands it to the hook); true for Yes or OK.
bool ShowMessageBox(QWidget* parent, TMessageKind kind, const std::string& text, const std::string& title = {});
// The button of a box of several answers (mkYesNoCancel, mkSaveDiscardCancel); Escape and closing
// the box are Cancel.
QMessageBox::StandardButton AskButton(QWidget* parent, TMessageKind kind, const std::string& text,
                                      const std::string& title = {});
// A line of input; nothing when the user cancelled.
std::optional<std::string> AskLine(QWidget* parent, const std::string& title, const std::string& prompt);

}  // namespace mt::support
