#pragma once
// "Start a task - Marrowtab": new exports, saved sessions with their recent files, and the choice
// of showing the dialog at start.
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QToolButton;

namespace mt::ui {

// What the dialog's choices run (the main window's commands).
struct TStartTaskCommands {
    std::function<void(const std::string& convertType)> exportCommand;
    // The session command: the open-file dialog, then the wizard.
    std::function<void(const std::string& convertType)> sessionCommand;
    // A recent session file straight into the kind's wizard.
    std::function<void(const std::string& convertType, const std::string& fileName)> openSession;
};

class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStartTaskDlg(TStartTaskCommands commands, QWidget* parent = nullptr);

    // The session button of a convert type; its menu lists the recent files.
    QToolButton* SessionButton(const std::string& convertType) const;
    QCheckBox* NotShowCheck() const { return chkNotShowLaunch_; }

private:
    // Closes the dialog first, so that the wizard is not shown over it.
    void RunAndClose(const std::function<void()>& command);

    TStartTaskCommands commands_;
    QCheckBox* chkNotShowLaunch_;
};

}  // namespace mt::ui
