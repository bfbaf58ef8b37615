/*
 * Lists the scheduled tasks and lets the user create, open, run and delete them. Refresh() is the
 * centre: it reads the tasks from the scheduler, rebuilds the rows and restores the selection by
 * name, and creating, editing and deleting end in a call to it. Each row carries its task's name
 * as user data, and Selected() uses it to find the task in tasks_, so sorting the rows does not
 * break the link. While the scheduler is not available a notice replaces the list and the task
 * buttons are disabled.
 */
#include "ui/wizard/UTaskListForm.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSysInfo>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "base/UPlatform.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UNewTaskWizard.h"
#include "ui_UTaskListForm.h"

namespace mt::ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Holds one runner for the whole process, built on first use and empty until SetRunner() stores
// something in it.
TTaskListForm::TRunner& Runner() {
    static TTaskListForm::TRunner runner;
    return runner;
}

bool StartDetached(const std::string& program) {
    // A runner that is set replaces the real start, and its result decides whether the task counts
    // as started.
    if (Runner()) return Runner()(program);
    // The batch file is an executable script; it takes no arguments.
    return QProcess::startDetached(Q(program), {});
}

}  // namespace

// Passing an empty runner brings back the real process start.
void TTaskListForm::SetRunner(TRunner runner) { Runner() = std::move(runner); }

TTaskListForm::TTaskListForm(std::shared_ptr<TTaskScheduler> scheduler, QWidget* parent)
    : QDialog(parent), scheduler_(std::move(scheduler)), ui_(std::make_unique<::Ui::TaskListForm>()) {
    ui_->setupUi(this);
    ui_->lblTitle->setText(Q(" Scheduled tasks on " + QSysInfo::machineHostName().toStdString()));
    ui_->lblCronMissing->setText(TTaskScheduler::kCronMissing);

    QTreeWidget* list = ui_->lstTasks;
    list->sortByColumn(kName, Qt::AscendingOrder);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TTaskListForm::UpdateActions);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &TTaskListForm::EditTask);

    connect(ui_->btnNewTask, &QPushButton::clicked, this, &TTaskListForm::NewTask);
    connect(ui_->btnRun, &QPushButton::clicked, this, &TTaskListForm::RunTasks);
    connect(ui_->btnDelete, &QPushButton::clicked, this, &TTaskListForm::DeleteTasks);
    // The default button: Enter on the list opens the selected task.
    connect(ui_->btnProperties, &QPushButton::clicked, this, &TTaskListForm::EditTask);
    connect(ui_->btnRefresh, &QPushButton::clicked, this, &TTaskListForm::Refresh);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The key goes through the button instead of the slot, so it does nothing while
    // UpdateActions() has the button disabled.
    const auto shortcut = [this](QKeySequence key, QPushButton* button) {
        // The button is the context object of the connection, which ends with it, so the lambda
        // cannot run with a dangling pointer.
        connect(new QShortcut(key, this), &QShortcut::activated, button, [button] {
            if (button->isEnabled()) button->click();
        });
    };
    shortcut(QKeySequence(Qt::Key_Delete), ui_->btnDelete);
    shortcut(QKeySequence(Qt::Key_F5), ui_->btnRefresh);

    // The first fill also gives the buttons their initial state.
    Refresh();
    list->setFocus();
}

// Defined where the generated form class is complete, as the unique_ptr needs the full type to
// delete it.
TTaskListForm::~TTaskListForm() = default;

// Kept until NewTask() opens the wizard; an empty name presets nothing.
void TTaskListForm::SetPresetProgram(const std::string& batchFile) { presetProgram_ = batchFile; }

void TTaskListForm::Refresh() {
    // The selected names are collected before the rows and tasks_ are cleared, as Selected() needs
    // both.
    std::set<std::string> keep;
    for (const TScheduledTask& task : Selected()) keep.insert(task.name);

    available_ = scheduler_->Available();
    ui_->lstTasks->setVisible(available_);
    ui_->lblCronMissing->setVisible(!available_);
    tasks_.clear();
    if (available_) {
        // tasks_ is already empty here, so a failed read shows its message and leaves an empty
        // list instead of outdated rows.
        try {
            tasks_ = scheduler_->Tasks();
        } catch (const std::exception& e) {
            ShowError(this, e.what());
        }
    }

    const QString creator = Q(CurrentUserName());
    // With sorting on, each new row would be moved into place as it is added; switched on again
    // after the loop, the list is sorted once.
    ui_->lstTasks->setSortingEnabled(false);
    ui_->lstTasks->clear();
    for (const TScheduledTask& task : tasks_) {
        const TTaskRunInfo last = TTaskScheduler::LastRun(task);
        auto* item = new QTreeWidgetItem(
            ui_->lstTasks, {Q(task.name), Q(TTaskScheduler::Describe(task.trigger)), Q(NextRunText(task.trigger)),
                            Q(last.lastRun), Q(last.status), creator});
        item->setData(kName, Qt::UserRole, Q(task.name));
        item->setToolTip(kName, Q(task.program));
        item->setToolTip(kSchedule, item->text(kSchedule));
        // A task that has vanished meanwhile has no row and simply drops out of the selection.
        if (keep.count(task.name)) item->setSelected(true);
    }
    ui_->lstTasks->setSortingEnabled(true);
    FitColumns();
    // available_ may have changed although the selection did not, so the buttons are set here and
    // not left to the selection signal.
    UpdateActions();
}

void TTaskListForm::FitColumns() {
    // The designed widths are the least; a column grows to its caption and its longest text, and
    // the window to all columns, so nothing is cut or shortened.
    static const int kLeast[] = {170, 230, 120, 130, 80, 80};
    QTreeWidget* list = ui_->lstTasks;
    QHeaderView* header = list->header();
    int total = 0;
    // The column number is the index into kLeast, so a new column needs an entry there at the same
    // place.
    for (int c = kName; c <= kCreator; ++c) {
        // Takes the largest of three widths: with a designed 170, a caption of 90 and a longest
        // text of 260 the column gets 260; with a longest text of 120 it stays at 170.
        int width = std::max(kLeast[c], header->sectionSizeHint(c));
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            width = std::max(width, list->sizeHintForIndex(list->model()->index(row, c)).width());
        header->resizeSection(c, width);
        total += width;
    }
    const QMargins margins = layout()->contentsMargins();
    // The frame on both sides, a vertical scroll bar and the layout margins take room beside the
    // columns, so they are added to the total.
    const int wanted = total + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + margins.left() +
                       margins.right();
    int room = wanted;
    // The screen sets the limit: with 1900 wanted and 1600 available the window gets 1600.
    if (const QScreen* screen = this->screen()) room = std::min(wanted, screen->availableGeometry().width());
    // The window only grows, so a refresh does not undo the width a user has given it.
    if (width() < room) resize(room, height());
}

// Returns copies, so the result stays valid when Refresh() later empties tasks_.
std::vector<TScheduledTask> TTaskListForm::Selected() const {
    std::vector<TScheduledTask> selected;
    for (const QTreeWidgetItem* item : ui_->lstTasks->selectedItems()) {
        const std::string name = item->data(kName, Qt::UserRole).toString().toStdString();
        for (const TScheduledTask& task : tasks_)
            if (task.name == name) selected.push_back(task);
    }
    return selected;
}

void TTaskListForm::UpdateActions() {
    const bool any = available_ && !ui_->lstTasks->selectedItems().isEmpty();
    ui_->btnNewTask->setEnabled(available_);
    ui_->btnRefresh->setEnabled(available_);
    ui_->btnRun->setEnabled(any);
    ui_->btnDelete->setEnabled(any);
    ui_->btnProperties->setEnabled(any);
}

void TTaskListForm::NewTask() {
    if (!available_) return;
    TNewTaskWizard wizard(scheduler_, this);
    if (!presetProgram_.empty()) wizard.SetPresetProgram(presetProgram_);
    const bool created = wizard.exec() == QDialog::Accepted;
    // Runs after a cancelled wizard as well; only a created task moves the selection.
    Refresh();
    if (!created) return;
    // Refresh() has restored the earlier selection, which has to go so that the new task alone is
    // selected.
    ui_->lstTasks->clearSelection();
    for (QTreeWidgetItem* item : ui_->lstTasks->findItems(Q(wizard.Task().name), Qt::MatchExactly, kName))
        ui_->lstTasks->setCurrentItem(item);
}

void TTaskListForm::EditTask() {
    const std::vector<TScheduledTask> selected = Selected();
    if (selected.empty()) return;
    // The current row wins when several are selected.
    TScheduledTask task = selected.front();
    // The current row can lie outside the selection, for example after Ctrl+click has deselected
    // it. It counts only while selected; otherwise the first selected task is opened.
    if (const QTreeWidgetItem* current = ui_->lstTasks->currentItem(); current && current->isSelected())
        for (const TScheduledTask& t : selected)
            if (Q(t.name) == current->data(kName, Qt::UserRole).toString()) task = t;
    TNewTaskWizard wizard(scheduler_, this);
    wizard.EditTask(task);
    if (wizard.exec() != QDialog::Accepted) return;
    // Cleared before Refresh(), which would otherwise select the former rows again. The row is
    // then looked up by the name the wizard holds, which may differ from the old one.
    ui_->lstTasks->clearSelection();
    Refresh();
    for (QTreeWidgetItem* item : ui_->lstTasks->findItems(Q(wizard.Task().name), Qt::MatchExactly, kName))
        ui_->lstTasks->setCurrentItem(item);
}

void TTaskListForm::RunTasks() {
    std::string started, failed;
    for (const TScheduledTask& task : Selected()) {
        // The start does not wait for the program, so success means only that it began, not that
        // its work went well.
        const bool ok = StartDetached(task.program);
        // Each task adds one line to one of the two texts, with a line break only between lines.
        std::string& text = ok ? started : failed;
        if (!text.empty()) text += "\n";
        text += "Task \"" + task.name + (ok ? "\" started." : "\" could not be started.");
    }
    // Failures are shown first, and a text without lines opens no box. If one of three tasks
    // fails, an error with one line is followed by a message with two.
    if (!failed.empty()) ShowError(this, failed);
    if (!started.empty()) ShowMessage(this, started);
}

void TTaskListForm::DeleteTasks() {
    const std::vector<TScheduledTask> selected = Selected();
    // An empty selection returns before the question is asked.
    if (selected.empty() || !Confirm(this, "Are you sure you want to delete the selected task(s)?")) return;
    try {
        // The first failure ends the loop: if b fails among a, b and c, then a is already deleted
        // and c is not tried.
        for (const TScheduledTask& task : selected) scheduler_->Delete(task.name);
    } catch (const std::exception& e) {
        ShowError(this, e.what());
    }
    // Needed after a failure too, so that the list shows which tasks are really gone.
    Refresh();
}

}  // namespace mt::ui
