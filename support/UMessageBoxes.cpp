/*
 * Turns a kind of message into a request with icon, buttons and default button, and then either
 * shows it as a modal box or hands it to a hook. MessageRequest makes that request for both
 * routes, so a hook sees the same kind, text and buttons a real box would get. ShowMessageBox,
 * AskButton and AskLine look at the hook first and build no widget when one is set. The hook is
 * the one piece of shared state and is not locked.
 */
#include "support/UMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QInputDialog>

namespace mt::support {

namespace {
// Kept in a function, so it is constructed on first use, whatever the start-up order of other
// files.
TMessageHook& Hook() {
    static TMessageHook hook;
    return hook;
}
// Boxes belong to the whole top-level window, not to the page or control that asked; without a
// parent the active window is taken, which may be null.
QWidget* Owner(QWidget* parent) { return parent ? parent->window() : QApplication::activeWindow(); }
}  // namespace

// The old hook is handed back so that a caller can put it in place again afterwards.
TMessageHook SetMessageHook(TMessageHook hook) {
    TMessageHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

// Kinds that set no buttons or default button here keep the OK of TMessageRequest's initialisers.
TMessageRequest MessageRequest(TMessageKind kind, const std::string& text, const std::string& title) {
    TMessageRequest request;
    request.kind = kind;
    request.text = text;
    request.title = title.empty() ? QApplication::applicationDisplayName().toStdString() : title;
    switch (kind) {
        case TMessageKind::mkNotice: request.icon = QMessageBox::Information; break;
        case TMessageKind::mkRefusal: request.icon = QMessageBox::Warning; break;
        case TMessageKind::mkFailure: request.icon = QMessageBox::Critical; break;
        case TMessageKind::mkYesNo:
            request.icon = QMessageBox::Question;
            request.buttons = QMessageBox::Yes | QMessageBox::No;
            request.defaultButton = QMessageBox::Yes;
            break;
        case TMessageKind::mkOkCancel:
            request.icon = QMessageBox::Question;
            request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case TMessageKind::mkYesNoCancel:
            request.icon = QMessageBox::Question;
            request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            request.defaultButton = QMessageBox::Yes;
            break;
        case TMessageKind::mkSaveDiscardCancel:
            request.icon = QMessageBox::Warning;
            request.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
            request.defaultButton = QMessageBox::Save;
            break;
        case TMessageKind::mkInput: request.buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    return request;
}

std::unique_ptr<QMessageBox> NewMessageBox(QWidget* parent, const TMessageRequest& request) {
    auto box = std::make_unique<QMessageBox>(request.icon, QString::fromStdString(request.title),
                                             QString::fromStdString(request.text), request.buttons, Owner(parent));
    box->setDefaultButton(request.defaultButton);
    // Some styles put pictures on the standard buttons; the words say enough.
    for (QAbstractButton* button : box->buttons()) button->setIcon(QIcon());
    return box;
}

bool ShowMessageBox(QWidget* parent, TMessageKind kind, const std::string& text, const std::string& title) {
    const TMessageRequest request = MessageRequest(kind, text, title);
    if (Hook()) return Hook()(request).accepted;
    const auto box = NewMessageBox(parent, request);
    const int answer = box->exec();
    return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
}

// A hook may name the button outright. If it leaves it unset, accepted = false means Discard for
// mkSaveDiscardCancel and No otherwise, so a hook that wants Cancel must set the button.
QMessageBox::StandardButton AskButton(QWidget* parent, TMessageKind kind, const std::string& text,
                                      const std::string& title) {
    const TMessageRequest request = MessageRequest(kind, text, title);
    const bool save = kind == TMessageKind::mkSaveDiscardCancel;
    if (Hook()) {
        const TMessageReply reply = Hook()(request);
        if (reply.button != QMessageBox::NoButton) return reply.button;
        if (save) return reply.accepted ? QMessageBox::Save : QMessageBox::Discard;
        return reply.accepted ? QMessageBox::Yes : QMessageBox::No;
    }
    const auto box = NewMessageBox(parent, request);
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = box->exec();
    if (answer == QMessageBox::Yes || answer == QMessageBox::No || answer == QMessageBox::Save ||
        answer == QMessageBox::Discard)
        return static_cast<QMessageBox::StandardButton>(answer);
    return QMessageBox::Cancel;
}

std::optional<std::string> AskLine(QWidget* parent, const std::string& title, const std::string& prompt) {
    // The prompt travels as the request's text.
    if (Hook()) {
        const TMessageReply reply = Hook()(MessageRequest(TMessageKind::mkInput, prompt, title));
        if (!reply.accepted) return std::nullopt;
        return reply.input;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(Owner(parent), QString::fromStdString(title),
                                               QString::fromStdString(prompt), QLineEdit::Normal, {}, &ok);
    // Only cancelling gives nullopt; OK on an empty line returns an empty string, so callers must
    // tell the two apart.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

}  // namespace mt::support
