#pragma once
// Saving and opening sessions: the save dialog's name rules, the save question, and the "recent."
// copy of the last run. The dialogs themselves belong to the windows; their checks live here.
#include <functional>
#include <string>

namespace mt {

class TTaskSession;
class TConvertSession;

class TSessionManager {
public:
    // The name the save dialog settles on: a bare name goes to the documents folder's "Marrowtab"
    // folder with blanks turned into "_", and gets the default extension when it has none; a
    // missing file is created empty. Raises with the dialog's message when the name is refused.
    static std::string CheckSessionFileName(const std::string& typed, const std::string& defaultExt);
    // True when the session is not blank, changed, and the user confirms "Save changed session now?".
    static bool AskSave(const TTaskSession& session, const std::function<bool(const std::string&)>& confirm);
    // Whether closing would lose changes: the session is not blank and differs from its file (or has none).
    static bool HasUnsavedChanges(const TTaskSession& session);
    // The question when it would: "Save changed session now?" and the session's caption.
    static std::string SaveQuestion(const TTaskSession& session);
    // The name the save dialog proposes for a session never saved: the source's name, as the data
    // file page makes it, in the documents folder's "Marrowtab" folder (created when missing), not
    // yet taken there.
    static std::string ProposedFileName(const TConvertSession& session);
    // The save dialog's description: "Save Session (" + caption with line breaks as two blanks + ")".
    static std::string SaveDescription(const TTaskSession& session);
};

}  // namespace mt
