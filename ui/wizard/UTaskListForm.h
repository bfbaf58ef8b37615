#pragma once
// "Task Scheduler": this program's tasks in the user's crontab, with their next and last runs, and
// the commands to create, run, delete and change them. Without cron the window says how to get it.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/UTaskScheduler.h"

namespace Ui {
class TaskListForm;
}

namespace mt::ui {

class TTaskListForm : public QDialog {
    Q_OBJECT
public:
    enum TColumn { kName, kSchedule, kNextRun, kLastRun, kStatus, kCreator };

    explicit TTaskListForm(std::shared_ptr<TTaskScheduler> scheduler = std::make_shared<TTaskScheduler>(),
                           QWidget* parent = nullptr);
    ~TTaskListForm() override;

    // The program the next NewTask starts with (a batch file just written).
    void SetPresetProgram(const std::string& batchFile);
    // The wizard for a new task; the list shows it when the user finishes.
    void NewTask();
    void RunTasks();
    void DeleteTasks();
    void EditTask();
    void Refresh();

    // Starts a program in the background and says whether it started; tests replace it so no
    // process starts (an empty function restores the real one).
    using TRunner = std::function<bool(const std::string& program)>;
    static void SetRunner(TRunner runner);

private:
    std::vector<TScheduledTask> Selected() const;
    void UpdateActions();
    void FitColumns();

    std::shared_ptr<TTaskScheduler> scheduler_;
    std::vector<TScheduledTask> tasks_;
    std::string presetProgram_;
    bool available_ = false;
    std::unique_ptr<::Ui::TaskListForm> ui_;
};

}  // namespace mt::ui
