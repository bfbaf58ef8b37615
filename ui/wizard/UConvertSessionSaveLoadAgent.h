#pragma once
// Ties a session to the pages of its wizard: open a file into the pages, save the pages to a
// file, and the save question when the wizard closes.
#include <functional>
#include <string>

class QWidget;

namespace mt {
class TConvertSession;
}

namespace mt::ui {

class TConvertSessionFormMapper;

class TConvertSessionSaveLoadAgent {
public:
    TConvertSessionSaveLoadAgent(TConvertSession& session, TConvertSessionFormMapper& mapper)
        : session_(session), mapper_(mapper) {}
    // Asks for the file name; the chosen name, or "" when the user cancelled. Tests replace it.
    using TFileChooser = std::function<std::string(const std::string& current)>;
    void SetFileChooser(TFileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetParentWindow(QWidget* parent) { parent_ = parent; }
    // Told the full name of every file the session was saved to.
    void SetOnSaved(std::function<void(const std::string& fileName)> onSaved) { onSaved_ = std::move(onSaved); }

    bool CloseQuery();
    bool Save();
    void Load(const std::string& fileName);

private:
    bool SaveToChosenFile();

    TConvertSession& session_;
    TConvertSessionFormMapper& mapper_;
    TFileChooser chooseFile_;
    QWidget* parent_ = nullptr;
    std::function<void(const std::string&)> onSaved_;
};

}  // namespace mt::ui
