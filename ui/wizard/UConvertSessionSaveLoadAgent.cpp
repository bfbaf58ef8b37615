/*
 * Moves a session between its file and the wizard's pages, with the form mapper as the link to the
 * pages. Saving runs from the pages to the options and then to the file, loading the other way
 * round. Save and CloseQuery share the last step, which gets a file name, writes the file and
 * reports it.
 */
#include "ui/wizard/UConvertSessionSaveLoadAgent.h"

#include <filesystem>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "engine/UConvertSession.h"
#include "session/USessionManager.h"
#include "ui/wizard/UConvertSessionFormMapper.h"
#include "ui/wizard/ULogonBatchFileCreateDlg.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/USessionSaveDlg.h"

namespace mt::ui {

bool TConvertSessionSaveLoadAgent::CloseQuery() {
    TAnswer answer;
    try {
        // The pages go into the session first; otherwise edits still sitting in the controls would
        // not count as changes.
        mapper_.SaveToOptions();
        if (!TSessionManager::HasUnsavedChanges(session_)) return true;
        answer = AskYesNoCancel(parent_, TSessionManager::SaveQuestion(session_));
    } catch (const std::exception&) {
        // A session that cannot even be compared must not keep the wizard from closing.
        return true;
    }
    // No lets the wizard close without saving, Cancel keeps it open; only Yes goes on to validate
    // and save.
    if (answer != TAnswer::anYes) return answer == TAnswer::anNo;
    if (!mapper_.Validate()) return false;
    try {
        return SaveToChosenFile();
    } catch (const std::exception& e) {
        // The changes are not saved: the user hears why and can try again, or close with No.
        ShowError(parent_, e.what());
        return false;
    }
}

bool TConvertSessionSaveLoadAgent::Save() {
    if (!mapper_.Validate()) return false;
    mapper_.SaveToOptions();
    return SaveToChosenFile();
}

void TConvertSessionSaveLoadAgent::Load(const std::string& fileName) {
    std::string failure;
    try {
        session_.LoadFromFile(fileName);
    } catch (const std::exception& e) {
        // The error is held back until the pages are refreshed, then logged and replaced by a
        // general message for the caller.
        failure = e.what();
    }
    // The pages show what the file holds, so the source page can name what is gone.
    mapper_.LoadFromOptions();
    if (failure.empty()) return;
    TLog::Global().Error("Class: TConvertSessionSaveLoadAgent.Load, " + failure);
    throw Exception("Can not load session");
}

bool TConvertSessionSaveLoadAgent::SaveToChosenFile() {
    std::string chosen;
    bool makeBatchFile = false;
    if (chooseFile_) {
        // A session that already has a file offers that name, a new one a proposed name.
        chosen = chooseFile_(session_.FileName().empty() ? TSessionManager::ProposedFileName(session_)
                                                         : session_.FileName());
        if (chosen.empty()) return false;
        try {
            chosen = TSessionManager::CheckSessionFileName(chosen, session_.FileSetting().defaultExt);
        } catch (const std::exception& e) {
            ShowRefusal(parent_, e.what());
            return false;
        }
    } else {
        TSessionSaveDlg dialog(session_, parent_);
        if (dialog.exec() != QDialog::Accepted) return false;
        chosen = dialog.FileName();
        makeBatchFile = dialog.MakeBatchFile();
    }
    session_.SaveToFile(chosen);
    // Success is judged by the file being there, and only then are the listener and the batch file
    // dialog called.
    const bool saved = std::filesystem::exists(chosen);
    if (saved && onSaved_) onSaved_(std::filesystem::absolute(chosen).string());
    if (saved && makeBatchFile) ShowBatchFileDialog(parent_, chosen);
    return saved;
}

}  // namespace mt::ui
