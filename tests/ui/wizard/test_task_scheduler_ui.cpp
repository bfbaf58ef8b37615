// The task list window and the new-task wizard against a stand-in crontab program that keeps the
// crontab in a file and already holds lines of other programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSysInfo>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/UPlatform.h"
#include "session/UTaskScheduler.h"
#include "support/TestEnv.h"
#include "support/UMessageBoxes.h"
#include "ui/Accessibility.h"
#include "ui/OnModal.h"
#include "ui/wizard/UAccessibility.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UNewTaskWizard.h"
#include "ui/wizard/UTaskListForm.h"

namespace mt::ui {
namespace {

// A comment and a job that belong to another program. The tests compare the whole stored crontab
// with this text in front, so a change to a single character of these lines fails them.
const std::string kForeign = "# m h dom mon dow command\n15 3 * * * /usr/bin/backup --all\n";

// Uses EXPECT because ASSERT returns without a value and would not compile in a function that
// returns one. A missing child is reported by its name, and the null pointer goes back to the
// caller.
template <class T>
T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Works for the header item as well as for a task, so captions and values can both be compared as
// one list.
QStringList Row(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->columnCount(); ++i) texts << item->text(i);
    return texts;
}

// Runs the task windows against a crontab that is an ordinary file. The scheduler calls the
// program at crontab, which reads and writes store, so a test can prepare the file directly and
// afterwards compare exactly what was written. Message boxes and started programs are recorded
// instead of being shown or run.
class TaskSchedulerUi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_ui_tasks";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        InstallAccessibleInterfaces();
    }

    void SetUp() override {
        dir = temp.Path();
        store = dir + "/crontab.txt";
        crontab = dir + "/crontab";
        WriteCrontabProgram("");
        test::WriteText(store, kForeign);

        // A daily task at 02:00; the minute keeps its default.
        nightly = {"Nightly", dir + "/nightly.bat", {}};
        nightly.trigger.kind = TTriggerKind::tkDaily;
        nightly.trigger.hour = 2;
        // The batch file names its log, where the last run is read from.
        test::WriteText(nightly.program,
                        "'/usr/bin/marrowtab'  session='" + dir + "/nightly.uld' logfile='" + dir + "/nightly.log'\n");
        // A finished run. The list takes the last run time from the first line, 10:00:00 and not
        // 10:00:04, and "End Convert" makes its status "Completed".
        test::WriteText(dir + "/nightly.log", "[2024-05-01 10:00:00:000] [info]\t" + dir +
                                                  "/nightly.uld\n"
                                                  "[2024-05-01 10:00:04:000] [info]\tEnd Convert\n");
        // This batch file names no log, so the list has no run to report and shows "Never" with an
        // empty status.
        boot = {"Boot", dir + "/boot.bat", {}};
        boot.trigger.kind = TTriggerKind::tkAtStartup;
        test::WriteText(boot.program, "true\n");

        scheduler = std::make_shared<TTaskScheduler>(crontab);
        // Failures are kept apart from other messages, so a test can require that no error was
        // shown. Questions are recorded and answered with the value answerOk has at that moment.
        support::SetMessageHook([this](const support::TMessageRequest& box) {
            switch (box.kind) {
                case support::TMessageKind::mkFailure: errors.push_back(box.text); break;
                case support::TMessageKind::mkOkCancel:
                case support::TMessageKind::mkYesNo:
                    questions.push_back(box.text);
                    return support::TMessageReply{answerOk, {}};
                default: messages.push_back(box.text); break;
            }
            return support::TMessageReply{};
        });
        // Takes the place of starting the program: the path is recorded and runnerStarts decides
        // whether the start counts as successful.
        TTaskListForm::SetRunner([this](const std::string& program) {
            started.push_back(program);
            return runnerStarts;
        });
    }

    // Both hooks are static and capture this fixture, so they are removed before it is destroyed.
    void TearDown() override {
        support::SetMessageHook({});
        TTaskListForm::SetRunner({});
    }

    void WriteCrontabProgram(const std::string& failure) { test::WriteCrontabStandIn(crontab, store, failure); }

    // Writes the file directly and not through the scheduler, so what the list reads does not
    // depend on how the scheduler saves. The whole content is replaced: installing only boot also
    // removes nightly.
    void Install(const std::vector<TScheduledTask>& tasks) {
        std::string text = kForeign;
        for (const TScheduledTask& task : tasks) text += TTaskScheduler::CronLine(task) + "\n";
        test::WriteText(store, text);
    }

    // Finds a task by its exact name in the name column, or gives null. The tests ask again after
    // each change and keep no pointer, since a refresh may replace the items.
    static QTreeWidgetItem* Item(TTaskListForm& form, const std::string& name) {
        const auto items = Child<QTreeWidget>(&form, "lstTasks")
                               ->findItems(QString::fromStdString(name), Qt::MatchExactly, TTaskListForm::kName);
        return items.isEmpty() ? nullptr : items.front();
    }

    // A failed ASSERT here ends only this helper, not the test that called it.
    static void Select(TTaskListForm& form, const std::string& name) {
        QTreeWidgetItem* item = Item(form, name);
        ASSERT_NE(item, nullptr) << name;
        item->treeWidget()->setCurrentItem(item);
    }

    // Keys that work as shortcuts reach a window only while it is active, so tests that press keys
    // call this first.
    static void ShowActive(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Clicks the button as a user would. The page may refuse to be left, so a test that expects a
    // refusal checks currentId() afterwards.
    static void Next(QWizard* wizard) { wizard->button(QWizard::NextButton)->click(); }

    // A Wednesday morning.
    test::FixedClock clock{{2024, 6, 5, 10, 15, 0, 0}};
    test::TempDir temp;
    std::string dir, store, crontab;
    TScheduledTask nightly, boot;
    std::shared_ptr<TTaskScheduler> scheduler;
    std::vector<std::string> messages, errors, questions, started;
    // Cancel is the default answer, so a test in which something is deleted has to set this to
    // true first.
    bool answerOk = false;
    bool runnerStarts = true;
};

TEST_F(TaskSchedulerUi, ListShowsOnlyOurTasksWithTheirColumns) {
    Install({nightly, boot});
    TTaskListForm form(scheduler);
    EXPECT_EQ(form.windowTitle(), "Task Scheduler");
    EXPECT_EQ(Child<QLabel>(&form, "lblTitle")->text(), " Scheduled tasks on " + QSysInfo::machineHostName());
    auto* list = Child<QTreeWidget>(&form, "lstTasks");
    const QTreeWidgetItem* header = list->headerItem();
    EXPECT_EQ(Row(header), QStringList({"Name", "Schedule", "Next Run Time", "Last Run Time", "Status", "Creator"}));
    ASSERT_EQ(list->topLevelItemCount(), 2);

    // Sorted by name; at 10:15 the 02:00 run is tomorrow's.
    const QString user = QString::fromStdString(CurrentUserName());
    // Without this check an empty user name would match an empty Creator column and prove nothing.
    ASSERT_FALSE(user.isEmpty());
    // A start-up task has no clock time, so its next run repeats the schedule text.
    EXPECT_EQ(Row(list->topLevelItem(0)),
              QStringList({"Boot", "At system start-up", "At system start-up", "Never", "", user}));
    EXPECT_EQ(Row(list->topLevelItem(1)), QStringList({"Nightly", "At 02:00 every day", "2024-06-06 02:00",
                                                       "2024-05-01 10:00:00", "Completed", user}));
    EXPECT_TRUE(errors.empty());

    // Commands on a task wait for a selection.
    const auto enabled = [&] {
        std::vector<bool> states;
        for (const char* name : {"btnNewTask", "btnRun", "btnDelete", "btnProperties", "btnRefresh", "btnClose"})
            states.push_back(Child<QPushButton>(&form, name)->isEnabled());
        return states;
    };
    // The states follow the order of the names above: New Task, Refresh and Close work at once,
    // while Run, Delete and Properties need a selected task.
    EXPECT_EQ(enabled(), std::vector<bool>({true, false, false, false, true, true}));
    Select(form, "Boot");
    EXPECT_EQ(enabled(), std::vector<bool>({true, true, true, true, true, true}));

    // Refresh (F5) picks up a change made elsewhere and keeps the selection.
    Install({boot});
    ShowActive(form);
    QTest::keyClick(list, Qt::Key_F5);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // Boot was selected before the refresh. It was row 0 of two and is now the only row, so the
    // selection has to survive the reload.
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
}

// Run on a desktop's screen at 100 % and 150 % (tests of their own in CTest); the offscreen
// platform's own screen is narrower than the columns.
TEST_F(TaskSchedulerUi, EveryColumnAndTheWholeScheduleShowAtTheWindowsFirstSize) {
    if (QApplication::primaryScreen()->availableGeometry().width() < 1024) GTEST_SKIP() << "needs a desktop's screen";
    // Four weekdays make a long schedule text. Days count from Sunday as 0, so 1, 3, 4 and 5 are
    // Monday, Wednesday, Thursday and Friday.
    TScheduledTask weekly{"Customers weekly", dir + "/customers.bat", {}};
    weekly.trigger.kind = TTriggerKind::tkWeekly;
    weekly.trigger.hour = 7;
    weekly.trigger.minute = 30;
    weekly.trigger.weekdays = {1, 3, 4, 5};
    Install({nightly, boot, weekly});
    TTaskListForm form(scheduler);
    form.show();
    QApplication::processEvents();
    auto* list = Child<QTreeWidget>(&form, "lstTasks");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // No column beyond the right edge.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    const QHeaderView* header = list->header();
    // The position is relative to the viewport, so position plus width is the right edge of the
    // last column, which has to lie inside.
    EXPECT_LE(header->sectionViewportPosition(TTaskListForm::kCreator) + header->sectionSize(TTaskListForm::kCreator),
              list->viewport()->width());
    // Every caption and every text whole, none shortened with "...".
    for (int c = TTaskListForm::kName; c <= TTaskListForm::kCreator; ++c) {
        SCOPED_TRACE(c);
        // The header's hint covers the caption and the view's hint covers each cell; a column has
        // to be wide enough for both.
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            EXPECT_GE(header->sectionSize(c), list->sizeHintForIndex(list->model()->index(row, c)).width())
                << list->topLevelItem(row)->text(c).toStdString();
    }
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        // The tooltip repeats the schedule, so the full text can still be read after a user
        // narrows the column.
        EXPECT_EQ(item->toolTip(TTaskListForm::kSchedule), item->text(TTaskListForm::kSchedule));
    }
}

TEST_F(TaskSchedulerUi, DeleteAsksAndRemovesOnlyOurTaskOnOk) {
    // Cancel must leave the task's line in place. OK must remove it by either route, and in all
    // three cases the other program's lines stay as they were.
    const struct {
        bool ok, byKey;
        std::string stored;
    } cases[] = {
        {false, false, kForeign + TTaskScheduler::CronLine(nightly) + "\n"},
        {true, false, kForeign},
        {true, true, kForeign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ok ? "OK" : "Cancel") + (c.byKey ? " by the Delete key" : " by the button"));
        // Written again for each case, because a case answered with OK removes the task.
        Install({nightly});
        questions.clear();
        answerOk = c.ok;
        TTaskListForm form(scheduler);
        Select(form, "Nightly");
        if (c.byKey) {
            ShowActive(form);
            QTest::keyClick(Child<QTreeWidget>(&form, "lstTasks"), Qt::Key_Delete);
        } else {
            Child<QPushButton>(&form, "btnDelete")->click();
        }
        EXPECT_EQ(questions, std::vector<std::string>({"Are you sure you want to delete the selected task(s)?"}));
        EXPECT_EQ(test::ReadText(store), c.stored);
        // The list has to agree with the file: the item is gone exactly when the answer was OK.
        EXPECT_EQ(Item(form, "Nightly") != nullptr, !c.ok);
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(TaskSchedulerUi, WizardWithPresetProgramCreatesWeeklyTask) {
    Install({nightly});
    const std::string program = dir + "/report.bat";
    test::WriteText(program, "true\n");
    TTaskListForm form(scheduler);
    form.SetPresetProgram(program);
    std::string summary;
    // Prepared before NewTask(), which does not return until the wizard closes. The checks inside
    // run only if the wizard appears, so Seen() is tested afterwards.
    test::OnModal<TNewTaskWizard> fill([&](TNewTaskWizard* wizard) {
        EXPECT_EQ(wizard->windowTitle(), "Scheduled task wizard");
        auto* edit = Child<QLineEdit>(wizard, "edtProgram");
        EXPECT_EQ(edit->text().toStdString(), program);
        // A preset program is fixed: the field is read-only and Browse is hidden. The task name is
        // suggested from the file name, so report.bat gives "report".
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(Child<QPushButton>(wizard, "btnBrowse")->isVisibleTo(wizard));
        EXPECT_EQ(Child<QLineEdit>(wizard, "edtName")->text(), "report");
        Next(wizard);
        Child<QRadioButton>(wizard, "rbWeekly")->click();
        Next(wizard);
        // A new task starts at the next full hour on today's weekday.
        EXPECT_EQ(Child<QTimeEdit>(wizard, "tmeStart")->time(), QTime(11, 0));
        // The fixed clock stands at 10:15 on a Wednesday, so the time offered is 11:00 and the day
        // checked is number 3.
        EXPECT_TRUE(Child<QCheckBox>(wizard, "chkDay3")->isChecked());
        Child<QTimeEdit>(wizard, "tmeStart")->setTime(QTime(7, 30));
        // Sets all seven boxes, not just the wanted two, so the result does not depend on which
        // day the wizard checked beforehand.
        for (int day = 0; day < 7; ++day)
            Child<QCheckBox>(wizard, qPrintable(QString("chkDay%1").arg(day)))->setChecked(day == 1 || day == 3);
        // A weekly task repeats by weekday and needs no start date, so that field is hidden.
        EXPECT_FALSE(Child<QDateEdit>(wizard, "dteStart")->isVisibleTo(wizard));
        Next(wizard);
        summary = Child<QLabel>(wizard, "lblSummary")->text().toStdString();
        wizard->button(QWizard::FinishButton)->click();
    });
    form.NewTask();
    ASSERT_EQ(fill.Seen(), 1);
    EXPECT_NE(summary.find("Schedule: At 07:30 every Mon, Wed of every week"), std::string::npos) << summary;

    // The same task built by hand. Its cron line has to stand after the existing ones, which shows
    // that a new task is appended and that nothing else is rewritten.
    TScheduledTask report{"report", program, {}};
    report.trigger.kind = TTriggerKind::tkWeekly;
    report.trigger.hour = 7;
    report.trigger.minute = 30;
    report.trigger.weekdays = {1, 3};
    EXPECT_EQ(test::ReadText(store),
              kForeign + TTaskScheduler::CronLine(nightly) + "\n" + TTaskScheduler::CronLine(report) + "\n");
    // Reading the tasks back shows that the written line can also be parsed into the same
    // weekdays.
    const auto tasks = scheduler->Tasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1].trigger.weekdays, std::vector<int>({1, 3}));
    QTreeWidgetItem* item = Item(form, "report");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->text(TTaskListForm::kSchedule), "At 07:30 every Mon, Wed of every week");
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TaskSchedulerUi, WizardRefusesBadInputAndStaysOnThePage) {
    Install({nightly});
    const std::string program = dir + "/report.bat";
    test::WriteText(program, "true\n");
    // page is where the wizard has to stop. kind and details matter only once the first page has
    // been passed, so the cases refused there name a kind that is not clicked. An empty details
    // function leaves the third page as it is offered.
    const struct {
        std::string program, name;
        const char* kind;
        std::function<void(TNewTaskWizard*)> details;
        int page;
        std::string message;
    } cases[] = {
        {"", "x", "rbDaily", {}, TNewTaskWizard::kProgramPage, "Please choose the program to run."},
        {dir + "/gone.bat",
         "x",
         "rbDaily",
         {},
         TNewTaskWizard::kProgramPage,
         "The program to run \"" + dir + "/gone.bat\" does not exist."},
        {program, "", "rbDaily", {}, TNewTaskWizard::kProgramPage, "Please enter the task name."},
        {program, "Nightly", "rbDaily", {}, TNewTaskWizard::kProgramPage, "A task named \"Nightly\" exists already."},
        {program, "x", "rbWeekly",
         [](TNewTaskWizard* w) {
             // Clears all days, including the one the wizard checks for today, so that none is
             // left.
             for (int day = 0; day < 7; ++day)
                 Child<QCheckBox>(w, qPrintable(QString("chkDay%1").arg(day)))->setChecked(false);
         },
         TNewTaskWizard::kDetailsPage, "Please select at least one day of the week."},
        {program, "x", "rbOnce", [](TNewTaskWizard* w) { Child<QDateEdit>(w, "dteStart")->setDate(QDate(2001, 2, 3)); },
         TNewTaskWizard::kDetailsPage, "That time has passed. Please choose a later date or time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        messages.clear();
        TNewTaskWizard wizard(scheduler);
        wizard.show();
        Child<QLineEdit>(&wizard, "edtProgram")->setText(QString::fromStdString(c.program));
        Child<QLineEdit>(&wizard, "edtName")->setText(QString::fromStdString(c.name));
        Next(&wizard);
        // A case refused on the first page is still there and skips this block; its message has
        // already been recorded by the click above.
        if (wizard.currentId() == TNewTaskWizard::kTriggerPage) {
            Child<QRadioButton>(&wizard, c.kind)->click();
            Next(&wizard);
            if (c.details) c.details(&wizard);
            Next(&wizard);
        }
        EXPECT_EQ(wizard.currentId(), c.page);
        // Exactly one message, so a page that reports the same fault twice also fails.
        EXPECT_EQ(messages, std::vector<std::string>({c.message}));
    }
    // Seven wizards were opened, counting none as finished, and the crontab still holds just what
    // was installed.
    EXPECT_EQ(test::ReadText(store), kForeign + TTaskScheduler::CronLine(nightly) + "\n");
}

TEST_F(TaskSchedulerUi, BrowseOffersTheShellScriptsThatBatchFilesAre) {
    const std::string script = dir + "/report.sh";
    test::WriteText(script, "#!/bin/sh\ntrue\n");
    TNewTaskWizard wizard(scheduler);
    wizard.show();
    // Starts with a different script in the field, so the final check shows that the chosen file
    // replaced it.
    Child<QLineEdit>(&wizard, "edtProgram")->setText(QString::fromStdString(dir + "/other.sh"));
    QStringList filters;
    test::OnModal<QFileDialog> choose([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->selectFile(QString::fromStdString(script));
        // accept() is protected in QFileDialog but is a slot, so it can be called by name through
        // the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Child<QPushButton>(&wizard, "btnBrowse")->click();
    ASSERT_EQ(choose.Seen(), 1);
    EXPECT_EQ(filters.join(";;").toStdString(), "Shell scripts (*.sh);;All files (*)");
    EXPECT_EQ(Child<QLineEdit>(&wizard, "edtProgram")->text().toStdString(), script);
}

TEST_F(TaskSchedulerUi, EveryInputOfTheListAndTheWizardIsNamedForAScreenReader) {
    Install({nightly, boot});
    TTaskListForm form(scheduler);
    form.show();
    EXPECT_EQ(test::AccessibilityFaults(&form), std::vector<std::string>{}) << "task list";
    TNewTaskWizard wizard(scheduler);
    wizard.show();
    // An existing program and an unused name, so that the first page lets the wizard go on.
    Child<QLineEdit>(&wizard, "edtProgram")->setText(QString::fromStdString(nightly.program));
    Child<QLineEdit>(&wizard, "edtName")->setText("x");
    // The page number counts the steps, starting at 0. On step 1 weekly is chosen, so the next
    // page to be checked is the one with the weekday boxes.
    for (int page = 0; page < 4 && wizard.currentPage(); ++page) {
        EXPECT_EQ(test::AccessibilityFaults(&wizard), std::vector<std::string>{}) << "wizard page " << page;
        if (page == 1) Child<QRadioButton>(&wizard, "rbWeekly")->click();
        Next(&wizard);
    }
}

TEST_F(TaskSchedulerUi, PropertiesChangesTheTaskInPlace) {
    Install({nightly, boot});
    TTaskListForm form(scheduler);
    Select(form, "Nightly");
    test::OnModal<TNewTaskWizard> edit([&](TNewTaskWizard* wizard) {
        EXPECT_EQ(Child<QLineEdit>(wizard, "edtName")->text(), "Nightly");
        EXPECT_EQ(Child<QLineEdit>(wizard, "edtProgram")->text().toStdString(), nightly.program);
        EXPECT_TRUE(Child<QRadioButton>(wizard, "rbDaily")->isChecked());
        EXPECT_EQ(Child<QTimeEdit>(wizard, "tmeStart")->time(), QTime(2, 0));
        Child<QLineEdit>(wizard, "edtName")->setText("Month end");
        Next(wizard);
        Child<QRadioButton>(wizard, "rbMonthly")->click();
        Next(wizard);
        // Day 31 is accepted although some months are shorter, and the schedule text names it
        // unchanged.
        Child<QSpinBox>(wizard, "spnDay")->setValue(31);
        Next(wizard);
        wizard->button(QWizard::FinishButton)->click();
    });
    // Enter on the selected row opens the task.
    ShowActive(form);
    QTest::keyClick(Child<QTreeWidget>(&form, "lstTasks"), Qt::Key_Return);
    ASSERT_EQ(edit.Seen(), 1);

    // Built from nightly because the time was left alone: still 02:00, now on day 31. The line
    // keeps its place before boot, so the task is edited where it stands and not removed and
    // appended.
    TScheduledTask changed = nightly;
    changed.name = "Month end";
    changed.trigger.kind = TTriggerKind::tkMonthly;
    changed.trigger.day = 31;
    EXPECT_EQ(test::ReadText(store),
              kForeign + TTaskScheduler::CronLine(changed) + "\n" + TTaskScheduler::CronLine(boot) + "\n");
    EXPECT_EQ(Item(form, "Nightly"), nullptr);
    ASSERT_NE(Item(form, "Month end"), nullptr);
    EXPECT_EQ(Item(form, "Month end")->text(TTaskListForm::kSchedule), "At 02:00 on day 31 of every month");
    EXPECT_TRUE(errors.empty());
}

TEST_F(TaskSchedulerUi, WithoutCronTheWindowSaysSoAndOffersOnlyClose) {
    TTaskListForm form(std::make_shared<TTaskScheduler>(dir + "/no-such-crontab"));
    auto* missing = Child<QLabel>(&form, "lblCronMissing");
    // The form is not shown in this test, so isVisible() would be false throughout. isVisibleTo()
    // tells what would be seen once the form is open.
    EXPECT_TRUE(missing->isVisibleTo(&form));
    EXPECT_EQ(missing->text().toStdString(), TTaskScheduler::kCronMissing);
    EXPECT_FALSE(Child<QTreeWidget>(&form, "lstTasks")->isVisibleTo(&form));
    for (const char* name : {"btnNewTask", "btnRun", "btnDelete", "btnProperties", "btnRefresh"})
        EXPECT_FALSE(Child<QPushButton>(&form, name)->isEnabled()) << name;
    EXPECT_TRUE(Child<QPushButton>(&form, "btnClose")->isEnabled());
    form.SetPresetProgram(nightly.program);
    // Should a wizard open after all, it is closed at once, so the test fails on the count instead
    // of waiting for input.
    test::OnModal<TNewTaskWizard> never([](TNewTaskWizard* wizard) { wizard->reject(); });
    // Called directly because the button is disabled. Even with a program preset it has to return
    // without opening the wizard.
    form.NewTask();
    // Gives a wizard that opens late, from the event loop, time to be noticed before the count is
    // checked.
    QTest::qWait(30);
    EXPECT_EQ(never.Seen(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TaskSchedulerUi, ACrontabThatFailsIsReportedAndTheListStaysEmpty) {
    // Only the listing call, -l, fails: it writes to standard error and exits with 2. That text
    // has to reach the user behind the window's own words.
    WriteCrontabProgram("[ \"$1\" = -l ] && { echo 'crontab: permission denied' >&2; exit 2; }\n");
    TTaskListForm form(scheduler);
    // The crontab is read while the form is being constructed, so the error is already there, and
    // only once.
    EXPECT_EQ(errors, std::vector<std::string>({"Cannot read the crontab: crontab: permission denied"}));
    // Unlike a missing cron, a failing one leaves the list visible, just without rows.
    EXPECT_TRUE(Child<QTreeWidget>(&form, "lstTasks")->isVisibleTo(&form));
    EXPECT_EQ(Child<QTreeWidget>(&form, "lstTasks")->topLevelItemCount(), 0);
}

TEST_F(TaskSchedulerUi, RunStartsTheBatchFileAndSaysSo) {
    const struct {
        bool starts;
        std::vector<std::string> messages, errors;
    } cases[] = {
        {true, {"Task \"Nightly\" started."}, {}},
        {false, {}, {"Task \"Nightly\" could not be started."}},
    };
    Install({nightly, boot});
    for (const auto& c : cases) {
        // The program is handed to the runner in both cases. Its result decides whether a message
        // or an error is shown, and the other vector has to stay empty.
        SCOPED_TRACE(c.starts);
        runnerStarts = c.starts;
        started.clear();
        messages.clear();
        errors.clear();
        TTaskListForm form(scheduler);
        Select(form, "Nightly");
        Child<QPushButton>(&form, "btnRun")->click();
        EXPECT_EQ(started, std::vector<std::string>({nightly.program}));
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(errors, c.errors);
    }
}

}  // namespace
}  // namespace mt::ui
