#include "ui/wizard/UTaskListForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "base/UPlatform.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UNewTaskWizard.h"

namespace mt::ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

TTaskListForm::TRunner& Runner() {
    static TTaskListForm::TRunner runner;
    return runner;
}

bool StartDetached(const std::string& program) {
    if (Runner()) return Runner()(program);
    // The batch file is an executable script; it takes no arguments.
    return QProcess::startDetached(Q(program), {});
}

}  // namespace

void TTaskListForm::SetRunner(TRunner runner) { Runner() = std::move(runner); }

TTaskListForm::TTaskListForm(std::shared_ptr<TTaskScheduler> scheduler, QWidget* parent)
    : QDialog(parent), scheduler_(std::move(scheduler)) {
    setObjectName("TaskListForm");
    setWindowTitle("Task Scheduler");
    resize(820, 400);

    title_ = new QLabel(Q(" Scheduled tasks on " + QSysInfo::machineHostName().toStdString()));
    title_->setObjectName("lblTitle");

    list_ = new QTreeWidget;
    list_->setObjectName("lstTasks");
    list_->setAccessibleName("Scheduled tasks");
    list_->setHeaderLabels({"Name", "Schedule", "Next Run Time", "Last Run Time", "Status", "Creator"});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSortingEnabled(true);
    list_->sortByColumn(kName, Qt::AscendingOrder);
    list_->header()->resizeSection(kName, 170);
    list_->header()->resizeSection(kSchedule, 230);
    list_->header()->resizeSection(kNextRun, 120);
    list_->header()->resizeSection(kLastRun, 130);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TTaskListForm::UpdateActions);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TTaskListForm::EditTask);

    missing_ = new QLabel(TTaskScheduler::kCronMissing);
    missing_->setObjectName("lblCronMissing");
    missing_->setWordWrap(true);
    missing_->setAlignment(Qt::AlignCenter);
    missing_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* buttons = new QHBoxLayout;
    const auto add = [&](QPushButton*& button, const char* text, const char* name, void (TTaskListForm::*slot)()) {
        button = new QPushButton(text);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    add(new_, "&New Task", "btnNewTask", &TTaskListForm::NewTask);
    add(run_, "&Run", "btnRun", &TTaskListForm::RunTasks);
    add(delete_, "&Delete", "btnDelete", &TTaskListForm::DeleteTasks);
    add(properties_, "&Properties", "btnProperties", &TTaskListForm::EditTask);
    add(refresh_, "Re&fresh", "btnRefresh", &TTaskListForm::Refresh);
    buttons->addStretch();
    close_ = new QPushButton("&Close");
    close_->setObjectName("btnClose");
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close_);
    // Enter on the list opens the selected task.
    properties_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(list_, 1);
    layout->addWidget(missing_, 1);
    layout->addLayout(buttons);

    const auto shortcut = [this](QKeySequence key, QPushButton* button) {
        connect(new QShortcut(key, this), &QShortcut::activated, button, [button] {
            if (button->isEnabled()) button->click();
        });
    };
    shortcut(QKeySequence(Qt::Key_Delete), delete_);
    shortcut(QKeySequence(Qt::Key_F5), refresh_);

    Refresh();
    list_->setFocus();
}

void TTaskListForm::SetPresetProgram(const std::string& batchFile) { presetProgram_ = batchFile; }

void TTaskListForm::Refresh() {
    std::set<std::string> keep;
    for (const TScheduledTask& task : Selected()) keep.insert(task.name);

    available_ = scheduler_->Available();
    list_->setVisible(available_);
    missing_->setVisible(!available_);
    tasks_.clear();
    if (available_) {
        try {
            tasks_ = scheduler_->Tasks();
        } catch (const std::exception& e) {
            ShowError(this, e.what());
        }
    }

    const QString creator = Q(CurrentUserName());
    list_->setSortingEnabled(false);
    list_->clear();
    for (const TScheduledTask& task : tasks_) {
        const TTaskRunInfo last = TTaskScheduler::LastRun(task);
        auto* item =
            new QTreeWidgetItem(list_, {Q(task.name), Q(TTaskScheduler::Describe(task.trigger)),
                                        Q(NextRunText(task.trigger)), Q(last.lastRun), Q(last.status), creator});
        item->setData(kName, Qt::UserRole, Q(task.name));
        item->setToolTip(kName, Q(task.program));
        if (keep.count(task.name)) item->setSelected(true);
    }
    list_->setSortingEnabled(true);
    UpdateActions();
}

std::vector<TScheduledTask> TTaskListForm::Selected() const {
    std::vector<TScheduledTask> selected;
    for (const QTreeWidgetItem* item : list_->selectedItems()) {
        const std::string name = item->data(kName, Qt::UserRole).toString().toStdString();
        for (const TScheduledTask& task : tasks_)
            if (task.name == name) selected.push_back(task);
    }
    return selected;
}

void TTaskListForm::UpdateActions() {
    const bool any = available_ && !list_->selectedItems().isEmpty();
    new_->setEnabled(available_);
    refresh_->setEnabled(available_);
    run_->setEnabled(any);
    delete_->setEnabled(any);
    properties_->setEnabled(any);
}

void TTaskListForm::NewTask() {
    if (!available_) return;
    TNewTaskWizard wizard(scheduler_, this);
    if (!presetProgram_.empty()) wizard.SetPresetProgram(presetProgram_);
    const bool created = wizard.exec() == QDialog::Accepted;
    Refresh();
    if (!created) return;
    list_->clearSelection();
    for (QTreeWidgetItem* item : list_->findItems(Q(wizard.Task().name), Qt::MatchExactly, kName))
        list_->setCurrentItem(item);
}

void TTaskListForm::EditTask() {
    const std::vector<TScheduledTask> selected = Selected();
    if (selected.empty()) return;
    // The current row wins when several are selected.
    TScheduledTask task = selected.front();
    if (const QTreeWidgetItem* current = list_->currentItem(); current && current->isSelected())
        for (const TScheduledTask& t : selected)
            if (Q(t.name) == current->data(kName, Qt::UserRole).toString()) task = t;
    TNewTaskWizard wizard(scheduler_, this);
    wizard.EditTask(task);
    if (wizard.exec() != QDialog::Accepted) return;
    list_->clearSelection();
    Refresh();
    for (QTreeWidgetItem* item : list_->findItems(Q(wizard.Task().name), Qt::MatchExactly, kName))
        list_->setCurrentItem(item);
}

void TTaskListForm::RunTasks() {
    std::string started, failed;
    for (const TScheduledTask& task : Selected()) {
        const bool ok = StartDetached(task.program);
        std::string& text = ok ? started : failed;
        if (!text.empty()) text += "\n";
        text += "Task \"" + task.name + (ok ? "\" started." : "\" could not be started.");
    }
    if (!failed.empty()) ShowError(this, failed);
    if (!started.empty()) ShowMessage(this, started);
}

void TTaskListForm::DeleteTasks() {
    const std::vector<TScheduledTask> selected = Selected();
    if (selected.empty() || !Confirm(this, "Are you sure you want to delete the selected task(s)?")) return;
    try {
        for (const TScheduledTask& task : selected) scheduler_->Delete(task.name);
    } catch (const std::exception& e) {
        ShowError(this, e.what());
    }
    Refresh();
}

}  // namespace mt::ui
