#include "ui/wizard/UNewTaskWizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWizardPage>
#include <algorithm>

#include "session/UBatchOptions.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"

namespace mt::ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Weekday check boxes run Monday to Sunday on screen; their index is cron's day number.
const int kWeekOrder[] = {1, 2, 3, 4, 5, 6, 0};
const char* const kDayTexts[] = {"Sunda&y", "M&onday", "&Tuesday", "&Wednesday", "T&hursday", "Fr&iday", "Sat&urday"};

}  // namespace

std::string NextRunText(const TTaskTrigger& trigger) {
    if (trigger.kind == TTriggerKind::tkAtStartup) return "At system start-up";
    const auto next = TTaskScheduler::NextRun(trigger, TTaskScheduler::Now());
    return next ? TTaskScheduler::FormatTime(*next) : "Never";
}

TNewTaskWizard::TNewTaskWizard(std::shared_ptr<TTaskScheduler> scheduler, QWidget* parent)
    : QWizard(parent), scheduler_(std::move(scheduler)) {
    setObjectName("NewTaskWizard");
    setWindowTitle("Scheduled task wizard");
    setOption(QWizard::NoBackButtonOnStartPage);
    resize(580, 420);

    auto* programPage = new QWizardPage;
    programPage->setTitle("Program and name");
    programPage->setSubTitle("Choose the batch file the task runs, and name the task.");
    auto* grid = new QGridLayout(programPage);
    auto* programLabel = new QLabel("&Program to run:");
    program_ = new QLineEdit;
    program_->setObjectName("edtProgram");
    program_->setAccessibleName("Program to run");
    programLabel->setBuddy(program_);
    browse_ = new QPushButton("B&rowse...");
    browse_->setObjectName("btnBrowse");
    auto* nameLabel = new QLabel("Task na&me:");
    name_ = new QLineEdit;
    name_->setObjectName("edtName");
    name_->setAccessibleName("Task name");
    name_->setMaxLength(100);
    nameLabel->setBuddy(name_);
    grid->addWidget(programLabel, 0, 0);
    grid->addWidget(program_, 0, 1);
    grid->addWidget(browse_, 0, 2);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(name_, 1, 1, 1, 2);
    grid->setRowStretch(2, 1);
    connect(browse_, &QPushButton::clicked, this, &TNewTaskWizard::Browse);
    connect(program_, &QLineEdit::textChanged, this, &TNewTaskWizard::ProgramChanged);
    connect(name_, &QLineEdit::textEdited, this, [this] { nameTouched_ = true; });
    setPage(kProgramPage, programPage);

    auto* triggerPage = new QWizardPage;
    triggerPage->setTitle("Trigger");
    triggerPage->setSubTitle("When should the task run?");
    auto* triggerBox = new QVBoxLayout(triggerPage);
    kinds_ = new QButtonGroup(this);
    const std::pair<TTriggerKind, const char*> kinds[] = {{TTriggerKind::tkOnce, "&Once"},
                                                          {TTriggerKind::tkDaily, "&Daily"},
                                                          {TTriggerKind::tkWeekly, "&Weekly"},
                                                          {TTriggerKind::tkMonthly, "&Monthly"},
                                                          {TTriggerKind::tkAtStartup, "When the computer &starts"}};
    const char* const kindNames[] = {"rbOnce", "rbDaily", "rbWeekly", "rbMonthly", "rbAtStartup"};
    for (const auto& [kind, text] : kinds) {
        auto* button = new QRadioButton(text);
        button->setObjectName(kindNames[static_cast<int>(kind)]);
        kinds_->addButton(button, static_cast<int>(kind));
        triggerBox->addWidget(button);
    }
    kinds_->button(static_cast<int>(TTriggerKind::tkDaily))->setChecked(true);
    triggerBox->addStretch();
    setPage(kTriggerPage, triggerPage);

    auto* detailsPage = new QWizardPage;
    detailsPage->setTitle("Details");
    detailsPage->setSubTitle("Choose the time and the days the task runs.");
    auto* details = new QGridLayout(detailsPage);
    timeLabel_ = new QLabel("Start ti&me:");
    time_ = new QTimeEdit;
    time_->setObjectName("tmeStart");
    time_->setAccessibleName("Start time");
    time_->setDisplayFormat("HH:mm");
    timeLabel_->setBuddy(time_);
    dateLabel_ = new QLabel("Start &date:");
    date_ = new QDateEdit;
    date_->setObjectName("dteStart");
    date_->setAccessibleName("Start date");
    date_->setDisplayFormat("yyyy-MM-dd");
    date_->setCalendarPopup(true);
    dateLabel_->setBuddy(date_);
    weekBox_ = new QWidget;
    weekBox_->setAccessibleName("Days of the week");
    auto* week = new QGridLayout(weekBox_);
    week->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 7; ++i) {
        const int day = kWeekOrder[i];
        weekdays_[day] = new QCheckBox(kDayTexts[day]);
        weekdays_[day]->setObjectName(QString("chkDay%1").arg(day));
        week->addWidget(weekdays_[day], i / 4, i % 4);
    }
    dayLabel_ = new QLabel("Da&y of the month:");
    day_ = new QSpinBox;
    day_->setObjectName("spnDay");
    day_->setAccessibleName("Day of the month");
    day_->setRange(1, 31);
    dayLabel_->setBuddy(day_);
    dayNote_ = new QLabel("Months without this day are skipped.");
    dayNote_->setWordWrap(true);
    details->addWidget(timeLabel_, 0, 0);
    details->addWidget(time_, 0, 1);
    details->addWidget(dateLabel_, 1, 0);
    details->addWidget(date_, 1, 1);
    details->addWidget(weekBox_, 2, 0, 1, 3);
    details->addWidget(dayLabel_, 3, 0);
    details->addWidget(day_, 3, 1);
    details->addWidget(dayNote_, 4, 0, 1, 3);
    details->setColumnStretch(2, 1);
    details->setRowStretch(5, 1);
    setPage(kDetailsPage, detailsPage);

    auto* summaryPage = new QWizardPage;
    summaryPage->setTitle("Summary");
    summaryPage->setSubTitle("Finish creates the task.");
    auto* summaryBox = new QVBoxLayout(summaryPage);
    summary_ = new QLabel;
    summary_->setObjectName("lblSummary");
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summaryBox->addWidget(summary_);
    summaryBox->addStretch();
    setPage(kSummaryPage, summaryPage);

    // A new task starts at the next full hour, on today's weekday and day of the month.
    const auto now = TTaskScheduler::Now();
    const QDateTime start = QDateTime(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute)).addSecs(3600);
    time_->setTime(QTime(start.time().hour(), 0));
    date_->setDate(start.date());
    weekdays_[start.date().dayOfWeek() % 7]->setChecked(true);
    day_->setValue(start.date().day());
}

void TNewTaskWizard::SetPresetProgram(const std::string& program) {
    program_->setText(Q(program));
    program_->setReadOnly(true);
    browse_->hide();
}

void TNewTaskWizard::EditTask(const TScheduledTask& task) {
    replacing_ = task.name;
    nameTouched_ = true;
    program_->setText(Q(task.program));
    name_->setText(Q(task.name));
    const TTaskTrigger& t = task.trigger;
    kinds_->button(static_cast<int>(t.kind))->setChecked(true);
    time_->setTime(QTime(t.hour, t.minute));
    if (t.kind == TTriggerKind::tkOnce && QDate(t.year, t.month, t.day).isValid())
        date_->setDate(QDate(t.year, t.month, t.day));
    if (t.kind == TTriggerKind::tkWeekly)
        for (int day = 0; day < 7; ++day)
            weekdays_[day]->setChecked(std::find(t.weekdays.begin(), t.weekdays.end(), day) != t.weekdays.end());
    if (t.kind == TTriggerKind::tkMonthly) day_->setValue(t.day);
    page(kSummaryPage)->setSubTitle("Finish saves the changed task.");
}

TTriggerKind TNewTaskWizard::Kind() const { return static_cast<TTriggerKind>(kinds_->checkedId()); }

TScheduledTask TNewTaskWizard::Task() const {
    TScheduledTask task;
    task.name = name_->text().trimmed().toStdString();
    task.program = program_->text().trimmed().toStdString();
    TTaskTrigger& t = task.trigger;
    t.kind = Kind();
    if (t.kind == TTriggerKind::tkAtStartup) return task;
    t.hour = time_->time().hour();
    t.minute = time_->time().minute();
    if (t.kind == TTriggerKind::tkOnce) {
        t.year = date_->date().year();
        t.month = date_->date().month();
        t.day = date_->date().day();
    } else if (t.kind == TTriggerKind::tkWeekly) {
        for (int day = 0; day < 7; ++day)
            if (weekdays_[day]->isChecked()) t.weekdays.push_back(day);
    } else if (t.kind == TTriggerKind::tkMonthly) {
        t.day = day_->value();
    }
    return task;
}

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
        summary_->setText(Q("Task: " + task.name + "\nProgram: " + task.program + "\nSchedule: " +
                            TTaskScheduler::Describe(task.trigger) + "\nNext run: " + NextRunText(task.trigger)));
    }
}

void TNewTaskWizard::ShowDetailsFor(TTriggerKind kind) {
    const bool once = kind == TTriggerKind::tkOnce, monthly = kind == TTriggerKind::tkMonthly;
    dateLabel_->setVisible(once);
    date_->setVisible(once);
    weekBox_->setVisible(kind == TTriggerKind::tkWeekly);
    dayLabel_->setVisible(monthly);
    day_->setVisible(monthly);
    dayNote_->setVisible(monthly);
}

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
    name_->setFocus();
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
    const QString file = QFileDialog::getOpenFileName(this, "Program to run", QFileInfo(program_->text()).path(),
                                                      TFileNameEdit::ToQtFilter(kBatchFileFilter) + ";;All files (*)");
    if (!file.isEmpty()) program_->setText(file);
}

void TNewTaskWizard::ProgramChanged() {
    // The name follows the program until the user types one.
    if (!nameTouched_) name_->setText(QFileInfo(program_->text().trimmed()).completeBaseName());
}

}  // namespace mt::ui
