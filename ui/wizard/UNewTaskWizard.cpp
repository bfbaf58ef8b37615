#include "ui/wizard/UNewTaskWizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <algorithm>

#include "session/UBatchOptions.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"
#include "ui_UNewTaskWizard.h"

namespace mt::ui {

namespace {

// Reads the text as UTF-8, the encoding toStdString() uses on the way back in Task().
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Start-up is answered first because such a trigger has no clock time to compute from; an empty
// result from NextRun becomes "Never".
std::string NextRunText(const TTaskTrigger& trigger) {
    if (trigger.kind == TTriggerKind::tkAtStartup) return "At system start-up";
    const auto next = TTaskScheduler::NextRun(trigger, TTaskScheduler::Now());
    return next ? TTaskScheduler::FormatTime(*next) : "Never";
}

TNewTaskWizard::TNewTaskWizard(std::shared_ptr<TTaskScheduler> scheduler, QWidget* parent)
    : QWizard(parent), scheduler_(std::move(scheduler)), ui_(std::make_unique<::Ui::NewTaskWizard>()) {
    ui_->setupUi(this);
    setOption(QWizard::NoBackButtonOnStartPage);
    connect(ui_->btnBrowse, &QPushButton::clicked, this, &TNewTaskWizard::Browse);
    connect(ui_->edtProgram, &QLineEdit::textChanged, this, &TNewTaskWizard::ProgramChanged);
    connect(ui_->edtName, &QLineEdit::textEdited, this, [this] { nameTouched_ = true; });

    // A trigger kind's button has the kind's number.
    kinds_ = new QButtonGroup(this);
    kinds_->addButton(ui_->rbOnce, static_cast<int>(TTriggerKind::tkOnce));
    kinds_->addButton(ui_->rbDaily, static_cast<int>(TTriggerKind::tkDaily));
    kinds_->addButton(ui_->rbWeekly, static_cast<int>(TTriggerKind::tkWeekly));
    kinds_->addButton(ui_->rbMonthly, static_cast<int>(TTriggerKind::tkMonthly));
    kinds_->addButton(ui_->rbAtStartup, static_cast<int>(TTriggerKind::tkAtStartup));

    // Indexed by cron's day number (0 is Sunday); the form shows them Monday to Sunday.
    QCheckBox* const days[] = {ui_->chkDay0, ui_->chkDay1, ui_->chkDay2, ui_->chkDay3,
                               ui_->chkDay4, ui_->chkDay5, ui_->chkDay6};
    std::copy(std::begin(days), std::end(days), weekdays_);

    // A new task starts at the next full hour, on today's weekday and day of the month.
    const auto now = TTaskScheduler::Now();
    const QDateTime start = QDateTime(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute)).addSecs(3600);
    ui_->tmeStart->setTime(QTime(start.time().hour(), 0));
    ui_->dteStart->setDate(start.date());
    weekdays_[start.date().dayOfWeek() % 7]->setChecked(true);
    ui_->spnDay->setValue(start.date().day());
}

TNewTaskWizard::~TNewTaskWizard() = default;

void TNewTaskWizard::SetPresetProgram(const std::string& program) {
    ui_->edtProgram->setText(Q(program));
    ui_->edtProgram->setReadOnly(true);
    ui_->btnBrowse->hide();
}

void TNewTaskWizard::EditTask(const TScheduledTask& task) {
    replacing_ = task.name;
    nameTouched_ = true;
    ui_->edtProgram->setText(Q(task.program));
    ui_->edtName->setText(Q(task.name));
    const TTaskTrigger& t = task.trigger;
    kinds_->button(static_cast<int>(t.kind))->setChecked(true);
    ui_->tmeStart->setTime(QTime(t.hour, t.minute));
    if (t.kind == TTriggerKind::tkOnce && QDate(t.year, t.month, t.day).isValid())
        ui_->dteStart->setDate(QDate(t.year, t.month, t.day));
    if (t.kind == TTriggerKind::tkWeekly)
        for (int day = 0; day < 7; ++day)
            weekdays_[day]->setChecked(std::find(t.weekdays.begin(), t.weekdays.end(), day) != t.weekdays.end());
    if (t.kind == TTriggerKind::tkMonthly) ui_->spnDay->setValue(t.day);
    page(kSummaryPage)->setSubTitle("Finish saves the changed task.");
}

TTriggerKind TNewTaskWizard::Kind() const { return static_cast<TTriggerKind>(kinds_->checkedId()); }

TScheduledTask TNewTaskWizard::Task() const {
    TScheduledTask task;
    task.name = ui_->edtName->text().trimmed().toStdString();
    task.program = ui_->edtProgram->text().trimmed().toStdString();
    TTaskTrigger& t = task.trigger;
    t.kind = Kind();
    if (t.kind == TTriggerKind::tkAtStartup) return task;
    t.hour = ui_->tmeStart->time().hour();
    t.minute = ui_->tmeStart->time().minute();
    if (t.kind == TTriggerKind::tkOnce) {
        t.year = ui_->dteStart->date().year();
        t.month = ui_->dteStart->date().month();
        t.day = ui_->dteStart->date().day();
    } else if (t.kind == TTriggerKind::tkWeekly) {
        for (int day = 0; day < 7; ++day)
            if (weekdays_[day]->isChecked()) t.weekdays.push_back(day);
    } else if (t.kind == TTriggerKind::tkMonthly) {
        t.day = ui_->spnDay->value();
    }
    return task;
}

// A start-up trigger has no details to ask for and goes straight to the summary. The -1 tells
// QWizard that the summary is the last page, which puts Finish there.
int TNewTaskWizard::nextId() const {
    switch (currentId()) {
        case kProgramPage: return kTriggerPage;
        case kTriggerPage: return Kind() == TTriggerKind::tkAtStartup ? kSummaryPage : kDetailsPage;
        case kDetailsPage: return kSummaryPage;
        default: return -1;
    }
}

void TNewTaskWizard::initializePage(int id) {
    QWizard::initializePage(id);
    if (id == kDetailsPage) ShowDetailsFor(Kind());
    if (id == kSummaryPage) {
        const TScheduledTask task = Task();
        ui_->lblSummary->setText(Q("Task: " + task.name + "\nProgram: " + task.program +
                                   "\nSchedule: " + TTaskScheduler::Describe(task.trigger) +
                                   "\nNext run: " + NextRunText(task.trigger)));
    }
}

void TNewTaskWizard::ShowDetailsFor(TTriggerKind kind) {
    const bool once = kind == TTriggerKind::tkOnce, monthly = kind == TTriggerKind::tkMonthly;
    ui_->lblStartDate->setVisible(once);
    ui_->dteStart->setVisible(once);
    ui_->pnlWeekdays->setVisible(kind == TTriggerKind::tkWeekly);
    ui_->lblDay->setVisible(monthly);
    ui_->spnDay->setVisible(monthly);
    ui_->lblDayNote->setVisible(monthly);
}

// QWizard calls this for Next and for Finish, and false keeps the user on the page. The task is
// therefore saved as part of validating the summary, while the wizard can still stay open.
bool TNewTaskWizard::validateCurrentPage() {
    switch (currentId()) {
        case kProgramPage: return CheckProgramPage();
        case kDetailsPage: return CheckDetailsPage();
        case kSummaryPage: return Commit();
        default: return QWizard::validateCurrentPage();
    }
}

bool TNewTaskWizard::CheckProgramPage() {
    const TScheduledTask task = Task();
    if (task.program.empty()) {
        ShowRefusal(this, "Please choose the program to run.");
        return false;
    }
    if (!QFileInfo(Q(task.program)).isFile()) {
        ShowRefusal(this, "The program to run \"" + task.program + "\" does not exist.");
        return false;
    }
    try {
        const std::string problem = scheduler_->CheckName(task.name, replacing_);
        if (problem.empty()) return true;
        ShowRefusal(this, problem);
    } catch (const std::exception& e) {
        ShowError(this, e.what());
    }
    ui_->edtName->setFocus();
    return false;
}

bool TNewTaskWizard::CheckDetailsPage() {
    const TTaskTrigger trigger = Task().trigger;
    if (trigger.kind == TTriggerKind::tkWeekly && trigger.weekdays.empty()) {
        ShowRefusal(this, "Please select at least one day of the week.");
        return false;
    }
    if (trigger.kind == TTriggerKind::tkOnce && !TTaskScheduler::NextRun(trigger, TTaskScheduler::Now())) {
        ShowRefusal(this, "That time has passed. Please choose a later date or time.");
        return false;
    }
    return true;
}

// An exception from Save becomes a message and false, so the wizard stays open and the user can go
// back or try again.
bool TNewTaskWizard::Commit() {
    try {
        scheduler_->Save(Task(), replacing_);
        return true;
    } catch (const std::exception& e) {
        ShowError(this, e.what());
        return false;
    }
}

void TNewTaskWizard::Browse() {
    // Our batch files are the platform's kind (shell scripts here).
    const QString file = QFileDialog::getOpenFileName(this, "Program to run", QFileInfo(ui_->edtProgram->text()).path(),
                                                      TFileNameEdit::ToQtFilter(kBatchFileFilter) + ";;All files (*)");
    if (!file.isEmpty()) ui_->edtProgram->setText(file);
}

void TNewTaskWizard::ProgramChanged() {
    // The name follows the program until the user types one.
    if (!nameTouched_) ui_->edtName->setText(QFileInfo(ui_->edtProgram->text().trimmed()).completeBaseName());
}

}  // namespace mt::ui
