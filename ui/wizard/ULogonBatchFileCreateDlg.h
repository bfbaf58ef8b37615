#pragma once
// "Create Batch File": a shell script that runs a saved session from the command line, with the
// logged-on database's settings written into the session file; optionally scheduled at once.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class LogonBatchFileCreateDlg;
}

namespace mt {
class TLogonOption;
class TLogonBatchOptions;
class TTaskScheduler;
}  // namespace mt

namespace mt::ui {

class TLogonBatchFileCreateDlg : public QDialog {
    Q_OBJECT
public:
    // The options are not owned; the target is empty in this program.
    TLogonBatchFileCreateDlg(TLogonOption* source, TLogonOption* target, QWidget* parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    // Fills the session file and the names derived from it.
    void SetSessionFile(const std::string& sessionFile);
    // OK and "Create && Schedule Task"; true when the file was made.
    bool CreateFile();
    bool CreateAndSchedule();
    bool Succeeded() const { return succeeded_; }
    const TLogonBatchOptions& Options() const { return *options_; }

    // Opening the made script in the user's editor; tests put a stand-in here.
    static void SetFileOpener(std::function<void(const std::string& file)> opener);
    // The scheduler the schedule button uses; tests point it at a stand-in crontab.
    static void SetSchedulerFactory(std::function<std::shared_ptr<TTaskScheduler>()> factory);

private:
    bool CopyAndCreate();

    std::unique_ptr<TLogonBatchOptions> options_;
    // The password file is off by default: the password then goes into the session file in its
    // saved form.
    std::unique_ptr<::Ui::LogonBatchFileCreateDlg> ui_;
    bool succeeded_ = false;
};

// Opens the dialog; with a session file, the names are filled in first. True when a file was made.
bool ShowBatchFileDialog(QWidget* parent, const std::string& sessionFile = {});
// The scheduled task list of the user's crontab.
void ShowScheduledTasks(QWidget* parent);

}  // namespace mt::ui
