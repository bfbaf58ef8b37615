#pragma once
// "Scheduled task wizard": the program a task runs and its name, the kind of trigger, the details of
// that trigger and a summary. Finish saves the task through the scheduler, so a refused name or a
// crontab that cannot be written keeps the wizard open with the user's input.
#include <QWizard>
#include <memory>
#include <string>

#include "session/UTaskScheduler.h"

class QButtonGroup;
class QCheckBox;

namespace Ui {
class NewTaskWizard;
}

namespace mt::ui {

// The next run in words: a time, "Never", or the start-up note.
std::string NextRunText(const TTaskTrigger& trigger);

class TNewTaskWizard : public QWizard {
    Q_OBJECT
public:
    enum { kProgramPage, kTriggerPage, kDetailsPage, kSummaryPage };

    explicit TNewTaskWizard(std::shared_ptr<TTaskScheduler> scheduler, QWidget* parent = nullptr);
    ~TNewTaskWizard() override;

    // The batch file to run, shown read-only; the task name follows it.
    void SetPresetProgram(const std::string& program);
    // Fills the pages from a task; Finish then replaces that task.
    void EditTask(const TScheduledTask& task);
    // The task as the pages describe it (after Finish: the task saved).
    TScheduledTask Task() const;

    int nextId() const override;
    bool validateCurrentPage() override;

protected:
    void initializePage(int id) override;

private:
    void Browse();
    void ProgramChanged();
    void ShowDetailsFor(TTriggerKind kind);
    TTriggerKind Kind() const;
    bool CheckProgramPage();
    bool CheckDetailsPage();
    bool Commit();

    std::shared_ptr<TTaskScheduler> scheduler_;
    std::string replacing_;
    bool nameTouched_ = false;
    QButtonGroup* kinds_ = nullptr;
    // By cron's day number.
    QCheckBox* weekdays_[7] = {};
    std::unique_ptr<::Ui::NewTaskWizard> ui_;
};

}  // namespace mt::ui
