// Takes PNG pictures of the program's windows for a person to look at: the main window, the
// logon and start dialogs and every page of the four export wizards, filled as a user would, and
// a data window at the end of a large table.
// Usage: marrowtab_screenshots OUTPUT_DIR DATABASE [LARGE_DATABASE]
// LARGE_DATABASE holds a table "big" of many rows.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/UApp.h"
#include "app/UAppStartup.h"
#include "app/UDBConvertApp.h"
#include "app/UMarrowtab.h"
#include "base/UAppServices.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "session/UTaskScheduler.h"
#include "support/UExceptionDlg.h"
#include "support/UMessageBoxes.h"
#include "support/UNotifyUpdateDlg.h"
#include "ui/main/UCreateTableCommand.h"
#include "ui/main/UDBLogonForm.h"
#include "ui/main/UFormManager.h"
#include "ui/main/UMainForm.h"
#include "ui/main/UPanDBGrid.h"
#include "ui/main/UQueryResultModel.h"
#include "ui/main/USqlForm.h"
#include "ui/main/UStartTaskDlg.h"
#include "ui/main/UViewDataForm.h"
#include "ui/main/UWindowClasses.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/ULogonBatchFileCreateDlg.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UNewTaskWizard.h"
#include "ui/wizard/UWizardDlg.h"

using namespace mt;
using namespace mt::ui;

namespace {

// Drives the program's windows through the real event loop and writes each as a PNG into this one
// directory, which main sets before the first picture. The main window comes first, because that
// walk also logs on to the database the four wizards then read; the optional large table comes
// last, because it logs off from it. A modal window blocks the call that opens it, so the code
// that fills and closes it hangs on a QTimer started before that call. Trouble is reported on
// stderr and the walk goes on where it can.
QString outDir;

// Handling one event can post others, such as a layout followed by a paint, so a single pass may
// not be enough. The fixed number of rounds also ends when a timer keeps producing new events.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The window is laid out and painted before the grab, which is why Settle comes between. grab()
// renders the widget itself, so windows lying over it do not show in the picture. Since this runs
// the event loop, timers of the callers can fire inside it.
void Save(QWidget* window, const std::string& name) {
    window->show();
    window->raise();
    Settle();
    const QString file = outDir + "/" + QString::fromStdString(name) + ".png";
    if (!window->grab().save(file)) std::fprintf(stderr, "cannot save %s\n", file.toLocal8Bit().constData());
    std::printf("%s\n", file.toLocal8Bit().constData());
}

// Searches the whole tree below the page and returns null when there is no such child of type T;
// ShootWizard uses that to find out what a page offers.
template <typename T>
T* Control(QWidget* page, const char* name) {
    return page->findChild<T*>(name);
}

// Walks one wizard from its first page to the end of its run, a picture per page.
void ShootWizard(const std::string& convertType, const std::string& outFile) {
    auto wizard = NewConvertWizard(convertType);
    const auto& pages = wizard->Pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        TWizardDlg* page = pages[i];
        page->show();
        Settle();
        // The same loop serves all four wizards, so a page is recognised by the controls it has
        // and a missing one is skipped.
        if (auto* table = Control<QComboBox>(page, "cbbSourceTable")) table->setCurrentText("orders");
        if (auto* sql = Control<QPlainTextEdit>(page, "edtSql")) {
            sql->setPlainText(
                "select c.name, o.order_no, o.ordered_at, o.note\nfrom orders o join customers c on c.id = "
                "o.customer_id");
            Control<QPushButton>(page, "btnGetFields")->click();
        }
        // Asked by class and not by control, because the TSaveExcelSetEnhanceDlg page has an
        // edtDataFile too, filled below together with its folder.
        if (page->ClassName() == "TSaveExcelDlg") Control<TFileNameEdit>(page, "edtDataFile")->SetFileName(outFile);
        // The workbook options, shown taken.
        for (const char* option : {"chkDateCells", "chkHeaderStyle", "chkFitColumns"})
            if (auto* box = Control<QCheckBox>(page, option)) box->setChecked(true);
        if (page->ClassName() == "TSaveExcelSetEnhanceDlg") {
            Control<TFileNameEdit>(page, "edtDataFolder")->SetFileName(outDir.toStdString());
            Control<TFileNameEdit>(page, "edtDataFile")->SetFileName(outFile);
        }
        // Pages are numbered from 1 and the class name loses its first letter: TSaveExcelDlg at
        // index 2 of TableToExcel gives wizard-TableToExcel-3-SaveExcelDlg.
        Save(page, "wizard-" + convertType + "-" + std::to_string(i + 1) + "-" + page->ClassName().substr(1));
        if (i + 1 < pages.size()) {
            // The run page while it runs: one picture once its bar is half way.
            const std::string running = "wizard-" + convertType + "-" + std::to_string(i + 2) + "-" +
                                        pages[i + 1]->ClassName().substr(1) + "-running";
            // Starts as already taken unless the next page is the last one. With five pages only
            // the step from index 3 leaves it false, so the hook stays idle on the earlier steps.
            bool shot = i + 2 != pages.size();
            TAppHooks hooks;
            // Called back while the click below is still at work. It captures locals of this round
            // by reference, so the hooks must be cleared before the round ends.
            hooks.processMessages = [&] {
                auto* bar = pages.back()->findChild<QProgressBar*>("pbConvert");
                // With a maximum of 100 the picture waits for a value of 50. A maximum of 0 would
                // pass the half-way test at once, as 0 < 0 is false, hence its own check.
                if (shot || !bar || bar->maximum() <= 0 || bar->value() * 2 < bar->maximum()) return;
                // Set before Save, which runs the event loop and could bring the hook back in for
                // a second picture.
                shot = true;
                Save(pages.back(), running);
            };
            SetAppHooks(hooks);
            page->NextButton()->click();
            SetAppHooks({});
            Settle();
            // The next page being visible is the sign that this one accepted its input. Without it
            // the walk ends here, since the later pages build on this step.
            if (!pages[i + 1]->isVisible()) {
                std::fprintf(stderr, "%s: page %zu did not move on\n", convertType.c_str(), i + 1);
                break;
            }
        }
    }
    pages.back()->close();
}

// Saves the modal window that act opens, then closes it.
void ShootModal(const std::string& name, const std::function<void()>& act) {
    // act normally blocks in the modal window's own event loop, and the ticks arrive there. If act
    // opens no window, it returns with no picture taken.
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Stopped before Save, whose event loop would otherwise let another tick handle the same
        // window again.
        timer.stop();
        Save(modal, name);
        modal->close();
    });
    timer.start();
    act();
    timer.stop();
}

// The main window's first start: the logon dialog, the start dialog, then the window logged on,
// with a query window open.
void ShootMainWindow(TMainForm& form, const std::string& database) {
    // 0 waits for the logon dialog, 1 for the start dialog, 2 means both were seen. The timer
    // keeps running between them, so each stage is advanced before Save: a tick during the picture
    // then finds the dialog already dealt with.
    int stage = 0;
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* logon = qobject_cast<ui::TDBLogonForm*>(modal); logon && stage == 0) {
            stage = 1;
            logon->findChild<QLineEdit*>("edtSqliteFile")->setText(QString::fromStdString(database));
            Save(logon, "logon");
            logon->findChild<QAbstractButton*>("btnConnect")->click();
        } else if (auto* start = qobject_cast<TStartTaskDlg*>(modal); start && stage == 1) {
            stage = 2;
            Save(start, "start-task");
            start->close();
        }
    });
    timer.start();
    form.resize(1000, 700);
    form.show();
    QElapsedTimer waited;
    waited.start();
    while (stage < 2 && waited.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    timer.stop();
    if (stage < 2) std::fprintf(stderr, "the logon and start dialogs did not both appear (stage %d)\n", stage);
    // The tree with a table selected.
    auto* tree = form.findChild<QTreeWidget*>("tvObjects");
    if (QTreeWidgetItem* root = tree->topLevelItem(0)) {
        root->child(0)->setExpanded(true);
        root->child(1)->setExpanded(true);
        if (root->child(0)->childCount() > 0) tree->setCurrentItem(root->child(0)->child(0));
    }
    Save(&form, "main-window");
    form.SqlQuery();
    if (auto* sql = form.findChild<TSqlForm*>()) {
        sql->SetSqlText(
            "-- Customers of one city\nselect id, name, city, email\nfrom customers\nwhere city = 'Lisboa'\norder by "
            "name;");
        sql->Run();
        QElapsedTimer running;
        running.start();
        while (sql->IsRunning() && running.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Save(&form, "main-window-query");
    ShootModal("create-table-orders",
               [&] { ShowTableStruct(&form, *TDBConvertApp::DBInstance().SourceDBFactory(), "", "orders"); });
    ShootModal("create-table-new", [&] {
        TNewTableCreator creator;
        creator.Execute(&form, *TDBConvertApp::DBInstance().SourceDBFactory());
    });
    ShootModal("database-information", [&] { form.findChild<QAction*>("actDBInfo")->trigger(); });
    ShootModal("view-data", [&] { ShowDataViewer(&form, "select * from orders"); });

    // Batch files and scheduled tasks, over a crontab of the pictures' own (never the user's).
    const std::string store = outDir.toStdString() + "/crontab.txt";
    const std::string crontab = outDir.toStdString() + "/crontab";
    {
        std::ofstream script(crontab);
        script << "#!/bin/sh\nif [ \"$1\" = -l ]; then cat '" << store << "' 2>/dev/null; exit 0; fi\ncp \"$1\" '"
               << store << "'\n";
    }
    std::filesystem::permissions(crontab, std::filesystem::perms::owner_all);
    auto scheduler = std::make_shared<TTaskScheduler>(crontab);
    const std::string batch = outDir.toStdString() + "/orders.sh";
    std::ofstream(batch) << "#!/bin/sh\n";
    TTaskTrigger nightly;
    nightly.hour = 2;
    scheduler->Save({"Orders nightly", batch, nightly});
    TTaskTrigger weekly;
    weekly.kind = TTriggerKind::tkWeekly;
    weekly.hour = 7;
    weekly.minute = 30;
    weekly.weekdays = {1, 4};
    scheduler->Save({"Customers weekly", outDir.toStdString() + "/customers.sh", weekly});
    // Both dialogs below get this scheduler, so they list the two tasks just saved. The empty
    // factory set after the wizard takes it away again.
    TLogonBatchFileCreateDlg::SetSchedulerFactory([scheduler] { return scheduler; });
    ShootModal("batch-file", [&] { ShowBatchFileDialog(&form, outDir.toStdString() + "/orders.uld"); });
    ShootModal("scheduled-tasks", [&] { ShowScheduledTasks(&form); });
    {
        // This wizard is not run modally: Save shows it and next() turns its pages, so no timer is
        // needed.
        TNewTaskWizard wizard(scheduler, &form);
        wizard.SetPresetProgram(batch);
        Save(&wizard, "new-task-1");
        wizard.next();
        Save(&wizard, "new-task-2");
        wizard.next();
        Save(&wizard, "new-task-3");
        wizard.next();
        Save(&wizard, "new-task-4");
    }
    TLogonBatchFileCreateDlg::SetSchedulerFactory({});

    // The error report, with the picture of the main window.
    {
        support::TExceptionDlg report(&form);
        report.SetMessage("Cannot open /home/me/Documents/shop.accdb: file is not a database",
                          TApp::Current()->GetSystemInfo());
        // The file was written by the earlier "main-window" picture, so that one must come first.
        report.SetScreenshot((outDir + "/main-window.png").toStdString());
        Save(&report, "error-message");
    }
    {
        support::TNotifyUpdateDlg notice(support::TUpdateCheckMode::Automatic, &form);
        notice.SetUpdateAvailable("2.5", "https://updates.example.com/marrowtab/");
        Save(&notice, "upgrade-notify");
    }
}

// Logs on to the large database as a user would, opens its table in a data window and goes to
// the last row with Ctrl+End: the picture once that row is read and shown.
void ShootLargeTable(TMainForm& form, const std::string& database) {
    form.Logoff();
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* logon = qobject_cast<ui::TDBLogonForm*>(QApplication::activeModalWidget())) {
            // Stopped before the click, so that no later tick fills in the dialog a second time.
            timer.stop();
            logon->findChild<QLineEdit*>("edtSqliteFile")->setText(QString::fromStdString(database));
            logon->findChild<QAbstractButton*>("btnConnect")->click();
        }
    });
    timer.start();
    form.Logon();
    timer.stop();
    if (!form.IsLoggedOn()) {
        std::fprintf(stderr, "could not log on to %s\n", database.c_str());
        return;
    }
    TSqlForm* sql = form.FormManager().OpenDataWindow("select * from big", "");
    // Asks done once more after the time is up, so a condition met during the last slice of events
    // still counts.
    const auto waitFor = [](const std::function<bool()>& done, int ms) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    };
    waitFor([sql] { return !sql->IsRunning(); }, 20000);
    TPanDBGrid& grid = sql->Grid();
    TQueryResultModel& rows = sql->Result();
    grid.setFocus();
    // Gives the grid a current cell in the first row, so the jump to the end starts from a known
    // place.
    grid.setCurrentIndex(rows.index(0, 0));
    // sendEvent delivers the keys straight to the grid, so this works without the window being
    // active on the desktop.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &press);
    QApplication::sendEvent(&grid, &release);
    const bool reached = waitFor(
        [&] {
            // Worked out anew on each round, because the row count may change until the rows are
            // counted. An empty table gives -1 and waits out the full minute. The picture is taken
            // even when the row is not reached.
            const int last = rows.rowCount() - 1;
            return rows.Counted() && last >= 0 && grid.currentIndex().row() == last && rows.IsLoaded(last) &&
                   !rows.IsReading();
        },
        60000);
    if (!reached)
        std::fprintf(stderr, "the last row was not reached: row %d of %d\n", grid.currentIndex().row(),
                     rows.rowCount());
    Settle();
    Save(&form, "sql-window-large-table-end");
    form.FormManager().CloseAllForms();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR DATABASE [LARGE_DATABASE]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Marrowtab");
    // Made absolute so that the paths built from it do not depend on the working directory later
    // on.
    outDir = QDir(argv[1]).absolutePath();
    QDir().mkpath(outDir);
    SetProcessArguments(argv[0], {});
    InitializeUnits();
    RegisterWindowClasses();
    TMarrowtab::Instance();
    TMainForm form;
    ShootMainWindow(form, argv[2]);
    // When the dialogs did not lead to a connection, the same file is opened through the command
    // line form of the logon, so the wizards have a source to read.
    if (!TDBConvertApp::DBInstance().SourceDBFactory()->GetConnection().Connected())
        TDBConvertApp::DBInstance().SourceDBFactory()->GetLogon().LogonFromCmdLine(
            {std::string("sqlite_database=") + argv[2]});
    // Messages would stop the walk; they go to the terminal instead.
    support::SetMessageHook([](const support::TMessageRequest& box) {
        // rfind with position 0 tests whether the text starts with the phrase; any other message
        // gets false as its reply.
        std::fprintf(stderr, "message: %s\n", box.text.c_str());
        // The sample's tables differ: the similar-tables walk goes on all the same.
        return support::TMessageReply{box.text.rfind("These tables do not have the columns of ", 0) == 0, {}};
    });
    const std::string out = outDir.toStdString();
    ShootWizard("TableToExcel", out + "/table.xlsx");
    ShootWizard("QueryToExcel", out + "/query.xlsx");
    ShootWizard("TableSetToExcelSet", out + "/all.xlsx");
    ShootWizard("TableSetToExcel", out + "/similar.xlsx");
    if (argc == 4) ShootLargeTable(form, argv[3]);
    form.close();
    TApp::FreeInstance();
    FinalizeUnits();
    return 0;
}
