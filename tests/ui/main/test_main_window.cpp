// The main window: command enabling, titles, menus, the tab strip over the child windows, the SQL
// window's rows, and the commands that open files and addresses.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <map>
#include <set>

#include "MainFormTestUtil.h"
#include "app/UDBConvertApp.h"
#include "app/UMarrowtab.h"
#include "base/UAppConfig.h"
#include "base/UFolders.h"
#include "db/DbTestUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/ULogonOption.h"
#include "db/UTableCreator.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "support/UMessageBoxes.h"
#include "ui/Accessibility.h"
#include "ui/OnModal.h"
#include "ui/main/UCreateTableDlg.h"
#include "ui/main/UDBInfoDlg.h"
#include "ui/main/UDialogFactory.h"
#include "ui/main/UExportKinds.h"
#include "ui/main/UFormManager.h"
#include "ui/main/ULogForm.h"
#include "ui/main/UMainForm.h"
#include "ui/main/UQueryResultModel.h"
#include "ui/main/USqlForm.h"
#include "ui/main/USqlMessageForm.h"
#include "ui/main/UStartTaskDlg.h"
#include "ui/main/UTabRenameDlg.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"

using namespace mt;
using namespace mt::ui;

namespace {

// Drives real main windows, dialogs and models against a small SQLite database made afresh for
// each fixture test, and compares what the user would see with literal expectations. The fixture
// decides beforehand how the logon ends: a database path makes it succeed, an empty one stands for
// a cancelled dialog. Modal windows block the call that opens them, so a handler is set first,
// runs while the window is up, and leaves its findings in local variables that are checked
// afterwards. Queries run in the background, so tests poll for their end with a time limit.
// Configuration, URL handlers and message hooks outlive a single window, which is why tests that
// change them put them back.
QString Plain(QString caption) { return caption.remove('&'); }

// gtest makes a new fixture object for each test, so the folder and database are never shared
// between tests. The members are destroyed after TearDown has run, so the database file is still
// there while the application object is being freed.
class MainWindowTest : public ::testing::Test {
protected:
    // The process arguments are set before the first TMarrowtab::Instance call, and the logon
    // starts out as cancelled, so a test that wants a connection must ask for it through LogOn.
    void SetUp() override {
        test::GuiApp();
        SetProcessArguments("/usr/bin/marrowtab", {});
        TMarrowtab::Instance();
        AppConfig().showLaunch = false;
        db_ = dir_.File("shop.db");
        // The recursive query counts x from 1 and stops adding once x reaches 1000, so t holds
        // exactly 1000 rows, from (1, 'row 1') to (1000, 'row 1000'). Later tests rely on that
        // number and on those texts.
        test::MakeDatabase(db_,
                           "create table t(id integer, name text);"
                           "with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) "
                           "insert into t select x, 'row ' || x from c;");
        test::SetLogonDatabase({});
    }
    // Clears the chosen database and frees the application object, so neither a logon choice nor
    // an open connection is handed to the next test.
    void TearDown() override {
        test::SetLogonDatabase({});
        TApp::FreeInstance();
    }
    // Shows the form and lets its first-show logon (cancelled) pass.
    static void Show(TMainForm& form) {
        // The logon of the first show only runs once events are processed. Passing it here, still
        // cancelled, keeps it from arriving later in the middle of a test that has meanwhile
        // logged on. The helper must stay void, because ASSERT macros return without a value.
        form.show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(form.IsLoggedOn());
    }
    // The database has to be chosen before Logon is called, since Logon takes its answer from that
    // choice. The choice stays in force afterwards, so a further Logon in the same test would
    // succeed too.
    void LogOn(TMainForm& form) {
        test::SetLogonDatabase(db_);
        form.Logon();
        ASSERT_TRUE(form.IsLoggedOn());
    }
    // Looks an action up by its object name. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value; a misspelt name is reported here by name, before the
    // caller uses the pointer.
    static QAction* Act(const TMainForm& form, const char* name) {
        QAction* a = form.findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Returns the entries in menu order without separators and without the ampersands that mark
    // shortcut letters. A submenu counts as one entry under its own title; its contents are not
    // listed.
    static QStringList MenuTexts(const QMenu* menu) {
        QStringList texts;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) texts << Plain(a->text());
        return texts;
    }

    test::TempDir dir_;
    std::string db_;
};

// Commands that follow the logon state (enabled only when logged on), and those always enabled.
const char* kLoggedOnCommands[] = {"actLogoff",           "actExportTable",         "actExportQuery",
                                   "actExportTables",     "actExportSimilarTables", "actOpenTableSession",
                                   "actOpenQuerySession", "actOpenTablesSession",   "actOpenSimilarTablesSession",
                                   "actSqlQuery",         "actOpenSqlFile",         "actCreateBatchFile",
                                   "actSelectTask",       "actOpenSession"};
// These must stay enabled in all the states the test below goes through, so a command that needs a
// connection does not belong here.
const char* kAlwaysEnabled[] = {"actDBInfo",      "actExit",     "actScheduledTasks",    "actContent",
                                "actShowLog",     "actHomepage", "actOpenExceptionFile", "actSupportEmail",
                                "actCheckUpdate", "actAbout"};

}  // namespace

TEST_F(MainWindowTest, CommandsAndTitleFollowTheLogonState) {
    TMainForm form;
    // A hidden command is never enabled: install the later modules' commands.
    form.SetCreateBatchFileHandler([] {});
    form.SetScheduledTasksHandler([] {});
    // Checks the whole command set for one state. Logon is the mirror image of the others: it is
    // enabled exactly when they are disabled. The state text goes into each message, because the
    // same lines run four times.
    const auto check = [&](bool on, const std::string& state) {
        EXPECT_EQ(Act(form, "actLogon")->isEnabled(), !on) << state;
        for (const char* name : kLoggedOnCommands) EXPECT_EQ(Act(form, name)->isEnabled(), on) << name << " " << state;
        for (const char* name : kAlwaysEnabled) EXPECT_TRUE(Act(form, name)->isEnabled()) << name << " " << state;
        for (const char* name : {"btnExport", "btnOpenSession"})
            EXPECT_EQ(form.findChild<QToolButton*>(name)->isEnabled(), on) << name << " " << state;
    };
    check(false, "at start");
    EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab");

    // SetUp left the database empty, so this logon ends without a connection. The title must stay
    // the bare product name; the words "Not Logged On" appear only after a real logoff, as checked
    // at the end.
    form.Logon();  // cancelled
    check(false, "after a cancelled logon");
    EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab");

    LogOn(form);
    check(true, "logged on");
    EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab -- " + db_);

    form.Logoff();
    check(false, "logged off");
    EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab -- Not Logged On");
}

TEST_F(MainWindowTest, MenusAndToolBarHoldTheCommandsInOrder) {
    TMainForm form;
    QStringList titles;
    for (const QAction* a : form.menuBar()->actions()) titles << Plain(a->text());
    EXPECT_EQ(titles, QStringList({"File", "Database", "Tools", "Window", "Help"}));
    // Keyed by the menu's object name, with the visible texts as the value. The lists are compared
    // whole, so a command that is added, removed or moved has to be changed here as well.
    const std::map<std::string, QStringList> menus = {
        {"mnuFile",
         {"Export Table To Excel", "Export Query To Excel", "Export Tables To Excel",
          "Export Similar Tables To 1 Sheet", "Sql Query", "Open Sql File", "Open Session", "Exit"}},
        {"mnuOpenSession",
         {"Export Table To Excel Session", "Export Tables To Excel Session", "Export Query To Excel Session",
          "Export Similar Tables To 1 Sheet Session"}},
        {"mnuDatabase", {"Logon", "Logoff", "Database Information"}},
        {"mnuTools", {"Create Batch File", "Scheduled Tasks"}},
        {"mnuWindow", {"Arrange", "Cascade", "Close", "Minimize All", "Tile Horizontally", "Tile Vertically"}},
        {"mnuHelp",
         {"Content", "Show Log", "Open Exception File", "Homepage", "Support Email", "Check Update",
          "About Marrowtab"}},
    };
    for (const auto& [name, items] : menus) {
        const QMenu* menu = form.findChild<QMenu*>(QString::fromStdString(name));
        // Fatal, because MenuTexts would follow the null pointer on the next line.
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(MenuTexts(menu), items) << name;
    }
    // Tool bar: Logon, Logoff, Export, Open Session, Sql Query, Select Task.
    QStringList bar;
    const QToolBar* tb = form.findChild<QToolBar*>("tbMain");
    for (QAction* a : tb->actions()) {
        QWidget* w = tb->widgetForAction(a);
        const auto* button = qobject_cast<QToolButton*>(w);
        // Export and Open Session are buttons with a menu, placed in the bar as widgets, so their
        // name is read from the button's own tooltip. For a plain command the tooltip of the
        // action is used.
        bar << (button && button->menu() ? button->toolTip() : Plain(a->toolTip()));
    }
    EXPECT_EQ(bar, QStringList({"Logon", "Logoff", "Export", "Open Session", "Sql Query", "Select Task"}));
    // The Export button offers the same four commands that open the File menu: mid(0, 4) takes
    // entries 0 to 3 and leaves out Sql Query and what follows.
    EXPECT_EQ(MenuTexts(form.findChild<QToolButton*>("btnExport")->menu()), menus.at("mnuFile").mid(0, 4));
    EXPECT_EQ(form.findChild<QWidget*>("pnlLeft")->width() > 0, true);
    EXPECT_NE(form.findChild<QLabel*>("lblSchema"), nullptr);
}

TEST_F(MainWindowTest, ClosingATabActivatesThePreviousOneOrTheLast) {
    TMainForm form;
    Show(form);
    LogOn(form);
    TDBConvertFormManager& fm = form.FormManager();
    TMDIPager& pager = fm.Pager();
    auto* area = form.findChild<QMdiArea*>("mdiArea");
    struct Case {
        int close;
        int activeAfter;  // index among the three as opened
    };
    // With windows 0, 1 and 2 open, closing 1 activates 0 and closing 2 activates 1. Closing 0 has
    // no previous window, so the last one, 2, becomes active.
    for (const Case c : {Case{0, 2}, Case{1, 0}, Case{2, 1}}) {
        std::vector<QWidget*> children;
        // The pointers are kept in opening order, so activeAfter still names the right window
        // after the tab numbers have shifted: with 0 closed, window 2 sits at tab 1. The pointer
        // of the closed window is never used again.
        for (int i = 0; i < 3; ++i) children.push_back(fm.OpenQueryWindow("w" + std::to_string(i)));
        ASSERT_EQ(fm.TabCount(), 3);
        EXPECT_EQ(pager.TabCaption(0).toStdString(), "w0 Query");
        pager.SetClickedTab(c.close);
        pager.CloseClickedTab();
        // Closing is finished in the event loop, so events are processed before the tabs are
        // counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(fm.TabCount(), 2) << "closing " << c.close;
        EXPECT_EQ(fm.ActiveForm(), children[c.activeAfter]) << "closing " << c.close;
        // The form manager and the MDI area each have their own idea of the active window. Both
        // are checked, as the tab strip could otherwise mark one window while another is in front.
        ASSERT_NE(area->activeSubWindow(), nullptr);
        EXPECT_EQ(area->activeSubWindow()->widget(), children[c.activeAfter]) << "closing " << c.close;
        // Empties the strip, so the next case again starts at tab 0 and its indexes stay valid.
        fm.CloseAllForms();
        QCoreApplication::processEvents();
        EXPECT_EQ(fm.TabCount(), 0);
    }
    EXPECT_TRUE(form.findChild<QTabBar*>("tabWindows")->isHidden());
}

TEST_F(MainWindowTest, RenamingATabChangesTabAndWindowOnlyForANonBlankName) {
    TMainForm form;
    Show(form);
    LogOn(form);
    TMDIPager& pager = form.FormManager().Pager();
    // The caption is the given name, a space and "Query". With an empty name the leading space
    // remains, which is why " Query" is expected here and "w0 Query" in the test above.
    QWidget* child = form.FormManager().OpenQueryWindow("");
    EXPECT_EQ(pager.TabCaption(0).toStdString(), " Query");
    struct Case {
        QString typed;
        bool ok;
        QString expected;
    };
    // The cases build on each other, as the tab is not reset in between. Blanks alone and a
    // cancelled "new" leave " Query"; " x " is accepted with its spaces kept; the final empty name
    // then leaves " x " and does not bring " Query" back.
    for (const Case& c :
         {Case{"   ", true, " Query"}, Case{"new", false, " Query"}, Case{" x ", true, " x "}, Case{"", true, " x "}}) {
        QString shownCurrent;
        // Must be set before RenameClickedTab, which returns only after the dialog has been closed
        // by the click at the end of this handler.
        test::OnNextModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<TTabRenameDlg*>(modal);
            ASSERT_NE(dlg, nullptr);
            shownCurrent = dlg->findChild<QLineEdit*>("edtCurrentName")->text();
            EXPECT_EQ(dlg->windowTitle().toStdString(), "Rename Tab Name");
            EXPECT_EQ(dlg->NewName(), shownCurrent);  // prefilled
            dlg->findChild<QLineEdit*>("edtNewName")->setText(c.typed);
            dlg->findChild<QPushButton*>(c.ok ? "btnOK" : "btnCancel")->click();
        });
        // Read before the rename, as the dialog has to show the caption that was valid when it
        // opened, not the new one.
        const QString before = pager.TabCaption(0);
        pager.SetClickedTab(0);
        pager.RenameClickedTab();
        EXPECT_EQ(shownCurrent, before);
        EXPECT_EQ(pager.TabCaption(0), c.expected) << "typed '" << c.typed.toStdString() << "'";
        // The tab and the child window's title are compared separately, so a rename that reaches
        // only one of them fails.
        EXPECT_EQ(child->windowTitle(), c.expected) << "typed '" << c.typed.toStdString() << "'";
    }
    form.FormManager().CloseAllForms();
}

TEST_F(MainWindowTest, LogoffClosesAllChildWindowsAndHidesTheStrip) {
    TMainForm form;
    Show(form);
    LogOn(form);
    form.SqlQuery();
    form.SqlQuery();
    // The strip is looked up once and used again after the logoff, so it must be hidden and shown,
    // not deleted and made anew.
    auto* strip = form.findChild<QTabBar*>("tabWindows");
    EXPECT_EQ(form.FormManager().TabCount(), 2);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(Act(form, "actWindowCascade")->isEnabled());
    form.Logoff();
    // The child windows go away through the event loop, so the counts below are only right after
    // this.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.FormManager().TabCount(), 0);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_TRUE(form.findChild<QMdiArea*>("mdiArea")->subWindowList().isEmpty());
    EXPECT_FALSE(Act(form, "actExportTable")->isEnabled());
    // The window commands depend on there being child windows, not directly on the logon: Cascade
    // was enabled with two windows open and is disabled again with none.
    EXPECT_FALSE(Act(form, "actWindowCascade")->isEnabled());
}

TEST_F(MainWindowTest, AFailingChildWindowShowsSystemError) {
    TMainForm form;
    Show(form);
    QString title, text;
    test::OnNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        text = qobject_cast<QMessageBox*>(modal)->text();
        modal->close();
    });
    // OpenForm gets a function that makes the window, so an exception from the making is caught
    // inside it. The caller sees the message box, then a null result, and no tab is left behind
    // for the failed window.
    QWidget* child = form.FormManager().OpenForm(
        []() -> std::unique_ptr<QWidget> { throw std::runtime_error("out of handles"); }, "broken");
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(title.toStdString(), "System Error");
    EXPECT_TRUE(text.contains("out of handles")) << text.toStdString();
    EXPECT_EQ(form.FormManager().TabCount(), 0);
}

TEST_F(MainWindowTest, SqlWindowsReadRowsInBlocksAndShowErrors) {
    TMainForm form;
    Show(form);
    LogOn(form);
    TSqlForm* data = form.FormManager().OpenDataWindow("select * from t order by id", "");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(form.FormManager().Pager().TabCaption(0).toStdString(), " select * from t order by id");
    // The query runs in the background and its results arrive through the event loop. qWaitFor
    // keeps that loop going for up to ten seconds; a plain sleep would hold up the very events it
    // waits for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data->IsRunning(); }, 10000));
    TQueryResultModel& rows = data->Result();
    EXPECT_EQ(rows.columnCount(), 2);
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal).toString().toStdString(), "name");
    // Counted at once, read a block at a time: the last rows come when the view asks for them.
    EXPECT_EQ(rows.rowCount(), 1000);
    // Windowed means the model knows the full count but holds only some of the rows. That is why
    // the count of 1000 above and the number of cached rows below are checked separately.
    EXPECT_TRUE(rows.IsWindowed());
    // The first block, and at most the one the view reads ahead of it.
    EXPECT_GE(rows.CachedRowCount(), static_cast<std::size_t>(TQueryResultModel::kBlockSize));
    EXPECT_LE(rows.CachedRowCount(), 2u * TQueryResultModel::kBlockSize);
    // Row numbers start at 0, so 999 is the last of the 1000 rows. It must not be loaded yet,
    // otherwise the wait below would prove nothing.
    EXPECT_FALSE(rows.IsLoaded(999));
    // Stands for scrolling to the end: it tells the model that rows 990 to 999 are in view. The
    // block is read in the background, hence the second wait.
    rows.SetViewport(990, 999);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.IsLoaded(999); }, 10000));
    // Row 999, column 1 is the name of the record with id 1000, so a block stored at the wrong
    // offset shows up here as another number.
    EXPECT_EQ(rows.data(rows.index(999, 1)).toString().toStdString(), "row 1000");

    const std::string sqlFile = dir_.File("count.sql");
    test::WriteText(sqlFile, "select count(*) from t");
    TSqlForm* file = form.FormManager().OpenSqlFileWindow(sqlFile, "");
    // The tab takes the file's name without its folder. The space in front comes from the empty
    // name, as with the other windows.
    EXPECT_EQ(form.FormManager().Pager().TabCaption(1).toStdString(), " count.sql");
    EXPECT_EQ(file->SqlText(), "select count(*) from t");

    TSqlForm* query = form.FormManager().OpenQueryWindow("");
    query->SetSqlText("select * from missing");
    query->Run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !query->IsRunning(); }, 10000));
    // The error text of SQLite has to reach the window's message, and the result stays empty. The
    // wait ends for a failed query as well, because IsRunning turns false either way.
    EXPECT_TRUE(query->MessageText().contains("no such table")) << query->MessageText().toStdString();
    EXPECT_EQ(query->Result().rowCount(), 0);
    form.FormManager().CloseAllForms();
}

TEST_F(MainWindowTest, ExportAndSessionCommandsStartTheKindsWizard) {
    TMainForm form;
    LogOn(form);
    std::vector<std::pair<std::string, std::string>> started;
    // Replaces the start of the wizard by a record of its type and session file. No wizard window
    // opens, so the triggers below return at once.
    form.FormManager().SetWizardStarter(
        [&](const std::string& type, const std::string& file) { started.emplace_back(type, file); });
    std::vector<QStringList> asked;
    // Stands in for the file dialog. An empty string means cancelled, which happens for "ula"
    // only; for "uld" the answer is "/s/x.uld". That file need not exist, since the recorder never
    // opens it.
    form.SetFileChooser([&](const QString& title, const QString& filter, const QString& ext) {
        asked.push_back({title, filter, ext});
        return ext == "ula" ? QString() : "/s/x." + ext;  // the user cancels the .ula dialog
    });
    struct Case {
        const char* exportAction;
        const char* sessionAction;
        std::string type;
        QString filter;
        QString ext;
    };
    const Case cases[] = {
        {"actExportTable", "actOpenTableSession", "TableToExcel", "Export Table Session File (*.uld)", "uld"},
        {"actExportQuery", "actOpenQuerySession", "QueryToExcel", "Export Qeury Session File (*.ulq)", "ulq"},
        {"actExportTables", "actOpenTablesSession", "TableSetToExcelSet", "Export All Tables Session File (*.ula)",
         "ula"},
        {"actExportSimilarTables", "actOpenSimilarTablesSession", "TableSetToExcel",
         "Export Similar Tables Session File (*.uls)", "uls"},
    };
    // An export command starts its wizard with an empty file name, so started holds one entry. The
    // session command asks for a file first and adds a second entry with the same type; for "ula"
    // the count stays at 1.
    for (const Case& c : cases) {
        started.clear();
        asked.clear();
        Act(form, c.exportAction)->trigger();
        ASSERT_EQ(started.size(), 1u) << c.type;
        EXPECT_EQ(started[0], std::make_pair(c.type, std::string())) << c.type;
        Act(form, c.sessionAction)->trigger();
        ASSERT_EQ(asked.size(), 1u) << c.type;
        EXPECT_EQ(asked[0][1], c.filter);
        EXPECT_EQ(asked[0][2], c.ext);
        if (c.ext == "ula") {
            EXPECT_EQ(started.size(), 1u) << "a cancelled file dialog starts nothing";
        } else {
            ASSERT_EQ(started.size(), 2u) << c.type;
            EXPECT_EQ(started[1], std::make_pair(c.type, "/s/x." + c.ext.toStdString()));
        }
    }
}

// The input alternates between a text and its patterns, separated by bars. A text that already
// ends with its pattern in brackets is kept as it is; otherwise the patterns are added, with
// spaces for the semicolons: "Books|*.xls;*.xlsx" gives "Books (*.xls *.xlsx)". Two pairs are
// joined by ";;", as Qt expects.
TEST(ExportKindsTest, FiltersBecomeQtNameFilters) {
    const std::pair<std::string, QString> cases[] = {
        {"Sql File (*.sql)|*.sql", "Sql File (*.sql)"},
        {"Export Qeury Session File (*.ulq)|*.ulq", "Export Qeury Session File (*.ulq)"},
        {"Books|*.xls;*.xlsx|All (*.*)|*.*", "Books (*.xls *.xlsx);;All (*.*)"},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(TFileNameEdit::ToQtFilter(filter), expected) << filter;
}

TEST_F(MainWindowTest, TheWizardStartsWithWhatTheTreeHasSelected) {
    // Adds to the database from SetUp, where t already exists. Afterwards there are three tables,
    // t, u and w, and one view, v.
    test::MakeDatabase(db_, "create table u(a integer); create table w(b integer); create view v as select * from t;");
    TMainForm form;
    LogOn(form);
    auto* tree = form.findChild<QTreeWidget*>("tvObjects");
    // The tree has one root item with the tables as its first group and the views as its second;
    // the indexes 0 and 1 depend on that order.
    QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0);
    QTreeWidgetItem* views = tree->topLevelItem(0)->child(1);
    // Searches both groups by the visible name. If the name is missing, the failure is recorded
    // and the group item is returned, so the caller still has a valid pointer.
    const auto item = [&](const char* name) {
        for (QTreeWidgetItem* group : {tables, views})
            for (int i = 0; i < group->childCount(); ++i)
                if (group->child(i)->text(0) == name) return group->child(i);
        ADD_FAILURE() << name;
        return tables;
    };
    struct Case {
        const char* action;
        std::vector<const char*> selected;  // the first is the current item
        std::string table;                  // the one-table page's box
        std::vector<std::string> checked;   // the set page's checked rows
    };
    // One selected object is proposed in the one-table wizard, whether it is a table or a view.
    // Two or more are ticked in a set wizard. With only u selected, the set wizard ticks t, u and
    // w but not the view v.
    const Case cases[] = {
        {"actExportTable", {"u"}, "u", {}},
        {"actExportTable", {"v"}, "v", {}},
        {"actExportTables", {"t", "w"}, "", {"t", "w"}},
        {"actExportSimilarTables", {"t", "v"}, "", {"t", "v"}},
        // One table for a set: every table, as without a selection.
        {"actExportTables", {"u"}, "", {"t", "u", "w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.selected.front());
        tree->clearSelection();
        // The current item is set first, because setting it changes the selection as well. The
        // loop after it then adds the other names.
        tree->setCurrentItem(item(c.selected.front()));
        for (const char* name : c.selected) item(name)->setSelected(true);
        std::string shown;
        std::vector<std::string> checked;
        bool seen = false;
        // One handler serves both kinds of page: whichever control is not there leaves its
        // variable empty, and the case expects just that. In the grid, column 0 carries the tick
        // and column 1 the name.
        test::OnNextModal([&](QWidget* page) {
            seen = true;
            if (auto* table = page->findChild<QComboBox*>("cbbSourceTable")) shown = table->currentText().toStdString();
            if (auto* grid = page->findChild<QTableWidget*>("grdTableList"))
                for (int row = 0; row < grid->rowCount(); ++row)
                    if (grid->item(row, 0)->checkState() == Qt::Checked)
                        checked.push_back(grid->item(row, 1)->text().toStdString());
            page->close();
        });
        Act(form, c.action)->trigger();
        // Tells a page that never opened apart from one that opened with nothing filled in.
        EXPECT_TRUE(seen);
        EXPECT_EQ(shown, c.table);
        EXPECT_EQ(checked, c.checked);
    }
}

TEST_F(MainWindowTest, EveryWindowNamesTheProductOnceInOneForm) {
    TMainForm form;
    form.show();
    LogOn(form);
    // Reads the title from the platform window, which is what the desktop shows, not the widget's
    // windowTitle, because Qt can add to the text on its way there. A widget without a platform
    // window gives an empty string.
    const auto shown = [](QWidget* w) { return w->windowHandle() ? w->windowHandle()->title().toStdString() : ""; };
    EXPECT_EQ(shown(&form), "Marrowtab -- " + db_);
    // The platform would append a display name to every title not ending with it.
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty());
    // A maximised child window adds nothing to the main title; the tab names it.
    form.FormManager().OpenDataWindow("select * from t", "");
    // Checked at both levels: the widget's own title, and the title handed to the platform while
    // the child window is open.
    EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab -- " + db_);
    EXPECT_EQ(shown(&form), "Marrowtab -- " + db_);
    form.FormManager().CloseAllForms();
    // Dialogs: their own title, then the product's name; a title naming it already stays.
    struct Case {
        std::function<void()> open;
        std::string title;
    };
    const Case cases[] = {
        {[&] { Act(form, "actDBInfo")->trigger(); }, "Database Information - Marrowtab"},
        {[&] { form.DialogFactory().ShowStartTask(); }, "Start a task - Marrowtab"},
        {[&] { ShowMessage(&form, "hello"); }, "Marrowtab"},
        {[&] { Act(form, "actExportTable")->trigger(); }, "Source - Export Table To Excel - Marrowtab"},
    };
    for (const Case& c : cases) {
        std::string title;
        // Reads the title while the dialog is up and closes it at once, so c.open() returns. A
        // dialog that never comes leaves the title empty, and the comparison below fails.
        test::OnNextModal([&](QWidget* modal) {
            title = shown(modal);
            modal->close();
        });
        c.open();
        EXPECT_EQ(title, c.title);
    }
}

TEST_F(MainWindowTest, ATableExportsWithTheKeyboardAlone) {
    const std::string out = dir_.File("by keys.xlsx");
    TMainForm form;
    // Showing the window logs on.
    test::SetLogonDatabase(db_);
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.IsLoggedOn(); }, 5000));
    // Key events are sent to the focus widget, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // Each step waits for its window to be active, then types into whatever has the focus.
    const auto focused = [] { return QApplication::focusWidget(); };
    // Each step returns true when it is done and false to be tried again on the next tick. Waiting
    // steps and typing steps alternate, so nothing is typed before the right window has the focus.
    std::vector<std::function<bool()>> steps;
    std::vector<std::string> seen;
    std::size_t step = 0;
    QTimer driver;
    // A step that never comes ends the wizard instead of the test hanging.
    QElapsedTimer clock;
    clock.start();
    // The timer keeps firing inside the event loops of the modal dialogs, which is how the steps
    // go on although the key press that opens the wizard has not returned. At most one step is
    // done per tick. After 20 seconds each tick closes the modal window then in front.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (step < steps.size() && steps[step]()) ++step;
        if (clock.elapsed() > 20000)
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    // Makes a step that succeeds once the active window is of the given class and some widget has
    // the focus, and then records the class. className is captured by copy, because the step runs
    // long after this call has returned.
    const auto waitFor = [&](const char* className) {
        return [&, className] {
            QWidget* active = QApplication::activeWindow();
            // The comparison goes by Qt's class name with its namespaces, so renaming or moving a
            // dialog class means changing the strings here.
            if (!active || !active->inherits(className) || !QApplication::focusWidget()) return false;
            seen.push_back(className);
            return true;
        };
    };
    // Keys go in after the driver's tick: one may open a modal window, whose loop must not run
    // inside the tick.
    const auto keys = [&](std::function<void()> press) {
        return [press] {
            QTimer::singleShot(0, press);
            return true;
        };
    };
    steps = {
        // The table page: the table box has the focus; the name, then Tab and Enter for Next.
        waitFor("mt::ui::TOpenTableDlg"),
        keys([&] {
            QTest::keyClicks(focused(), "t");
            QTest::keyClick(focused(), Qt::Key_Tab);
            QTest::keyClick(focused(), Qt::Key_Return);
        }),
        // The target page: the file name has the focus; a new name, then Enter.
        waitFor("mt::ui::TSaveExcelDlg"),
        keys([&] {
            // Selects the proposed file name first, so the typed path replaces it and is not added
            // to it.
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), QString::fromStdString(out));
            QTest::keyClick(focused(), Qt::Key_Return);
        }),
        // The summary: Enter starts the run.
        waitFor("mt::ui::TSimpleSummaryDlg"),
        keys([&] { QTest::keyClick(focused(), Qt::Key_Return); }),
        // The run page once the run is over: Escape closes; the session was never saved, so the
        // question comes, and N answers No.
        waitFor("mt::ui::TOutputDlg"),
        keys([&] { QTest::keyClick(focused(), Qt::Key_Escape); }),
        waitFor("QMessageBox"),
        keys([&] { QTest::keyClick(focused(), Qt::Key_N); }),
    };
    // Started before the key press, since Ctrl+E returns only when the last dialog has been
    // closed. Started after it, the driver would never type anything.
    driver.start(10);
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    driver.stop();
    EXPECT_EQ(seen, (std::vector<std::string>{"mt::ui::TOpenTableDlg", "mt::ui::TSaveExcelDlg",
                                              "mt::ui::TSimpleSummaryDlg", "mt::ui::TOutputDlg", "QMessageBox"}));
    // The list of windows alone would not show that the last key press was queued; this confirms
    // that the final step was done too.
    EXPECT_EQ(step, steps.size());
    std::vector<std::string> cells;
    // Drops the lines starting with ENTRY and keeps the sheet and cell lines, so the positions and
    // the count below refer to these alone.
    for (const std::string& line : test::ReadXlsxWithOpenpyxl(out))
        if (line.rfind("ENTRY", 0) != 0) cells.push_back(line);
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells[0], "SHEET\tt");
    EXPECT_EQ(cells[1], "A1\ts\t'id'");
    // One line for the sheet, then two columns times 1001 rows, the heading and the 1000 records:
    // 2003 lines in all. A lost or doubled row changes the number.
    EXPECT_EQ(cells.size(), 1u + 2u * 1001u);
}

TEST_F(MainWindowTest, ViewTableDataWithoutASelectionAsksForOne) {
    TMainForm form;
    Show(form);
    LogOn(form);
    QString text;
    // Nothing has been selected in the tree since the logon, so the command has to ask instead of
    // opening a data window. The tab count at the end confirms that none was opened.
    test::OnNextModal([&](QWidget* modal) {
        text = qobject_cast<QMessageBox*>(modal)->text();
        modal->close();
    });
    form.ViewTableData();
    EXPECT_EQ(text.toStdString(), "Please select a table or view.");
    EXPECT_EQ(form.FormManager().TabCount(), 0);
}

TEST_F(MainWindowTest, ToolsMenuOffersBatchFilesAndScheduledTasks) {
    TMainForm form;
    LogOn(form);
    QAction* batch = Act(form, "actCreateBatchFile");
    QAction* tasks = Act(form, "actScheduledTasks");
    EXPECT_TRUE(form.findChild<QMenu*>("mnuTools")->menuAction()->isVisible());
    EXPECT_TRUE(batch->isVisible());
    EXPECT_TRUE(tasks->isVisible());
    EXPECT_EQ(Plain(batch->text()).toStdString(), "Create Batch File");
    EXPECT_EQ(Plain(tasks->text()).toStdString(), "Scheduled Tasks");
    // The commands run what is installed (here stand-ins for the two dialogs).
    int ran = 0;
    // The two handlers add different amounts, so the sum tells them apart: 11 means each ran once,
    // 2 or 20 would mean that both commands run the same handler.
    form.SetCreateBatchFileHandler([&] { ran += 1; });
    form.SetScheduledTasksHandler([&] { ran += 10; });
    batch->trigger();
    tasks->trigger();
    EXPECT_EQ(ran, 11);
}

// Qt calls a URL handler by the name of its method, so this must be a QObject with Open as a slot
// taking one QUrl. Q_OBJECT in a source file also needs the .moc include further down.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(MainWindowTest, HelpCommandsOpenTheExceptionFileAndConfiguredAddresses) {
    TMainForm form;
    UrlCatcher catcher;
    // While these are set, addresses of the three kinds end up in the catcher, and no browser,
    // mail program or file viewer is started.
    for (const char* scheme : {"file", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
    form.OpenExceptionFile();
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), GetExceptionLogFile("Marrowtab"));

    // With no address configured, the command must show a message and open nothing. The later
    // count of three URLs confirms it: one file, one homepage, one mail address.
    AppConfig().homepage.clear();
    QString text;
    test::OnNextModal([&](QWidget* modal) {
        text = qobject_cast<QMessageBox*>(modal)->text();
        modal->close();
    });
    form.OpenHomepage();
    EXPECT_TRUE(text.startsWith("No homepage address is configured.")) << text.toStdString();

    AppConfig().homepage = "https://marrowtab.example/";
    AppConfig().supportEmail = "help@marrowtab.example";
    form.OpenHomepage();
    form.WriteSupportEmail();
    ASSERT_EQ(catcher.urls.size(), 3u);
    EXPECT_EQ(catcher.urls[1].toString().toStdString(), "https://marrowtab.example/");
    EXPECT_EQ(catcher.urls[2].toString().toStdString(), "mailto:help@marrowtab.example");
    // The configuration is shared by the whole program, so the addresses are cleared again for the
    // tests that follow.
    AppConfig().homepage.clear();
    AppConfig().supportEmail.clear();
    // The catcher is a local object, so the handlers are removed before it goes out of scope; Qt
    // must not keep a pointer to it.
    for (const char* scheme : {"file", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
}

// The homepage line has blanks around the equals sign and one after the address, and none of them
// may end up in the value. A file that does not exist gives empty settings and no error.
TEST(AppConfigTest, SupportAddressesComeFromConfigIni) {
    test::TempDir dir;
    test::WriteText(dir.File("config.ini"),
                    "[Support]\nHomepage = https://marrowtab.example/ \nSupportEmail=help@marrowtab.example\n");
    const TAppConfig config = ReadConfigIni(dir.File("config.ini"));
    EXPECT_EQ(config.homepage, "https://marrowtab.example/");
    EXPECT_EQ(config.supportEmail, "help@marrowtab.example");
    EXPECT_EQ(ReadConfigIni(dir.File("none.ini")).homepage, "");
}

#include "test_main_window.moc"
TEST_F(MainWindowTest, EveryToolBarButtonShowsItsIconAtTheBarsOneSize) {
    TMainForm form;
    Show(form);
    auto* bar = form.findChild<QToolBar*>("tbMain");
    ASSERT_NE(bar, nullptr);
    const QSize size = bar->iconSize();
    int seen = 0;
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        // Leaves out buttons that are not on show, such as the tool bar's own extension button
        // while everything fits, and buttons without a picture.
        if (!button->isVisible() || button->icon().isNull()) continue;
        ++seen;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->iconSize(), size);
        // The disabled picture is checked too, since half of the bar is disabled before the logon.
        // actualSize may return less than was asked for, so a picture that is too small for the
        // bar fails here.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            EXPECT_EQ(button->icon().actualSize(size, mode), size);
    }
    // Matches the six entries of the tool bar, and keeps the loop from passing when it has skipped
    // everything.
    EXPECT_EQ(seen, 6);
}

TEST_F(MainWindowTest, TheDatabaseInformationOffersCloseAndCopyAsPushButtons) {
    TDBInfoDlg dlg;
    // Shown without a loop of its own, so the test goes on at once and can click the buttons
    // itself.
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.findChildren<QToolButton*>().isEmpty());
    auto* close = dlg.findChild<QPushButton*>("btnClose");
    auto* copy = dlg.findChild<QPushButton*>("btnCopy");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(copy, nullptr);
    for (QPushButton* button : {close, copy}) {
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
        EXPECT_FALSE(button->isFlat()) << button->objectName().toStdString();
        // A button narrower than its size hint would cut off its label.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
    }
    // The ampersands are part of the check: the two buttons need different shortcut letters, C for
    // Close and O for Copy.
    EXPECT_EQ(close->text().toStdString(), "&Close");
    EXPECT_EQ(copy->text().toStdString(), "C&opy");
    // Emptied first, so the text compared below can only come from the click.
    QGuiApplication::clipboard()->clear();
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dlg.Text());
    close->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(MainWindowTest, EveryInputOfEveryWindowIsNamedForAScreenReader) {
    TMainForm form;
    Show(form);
    LogOn(form);
    auto creator = TDBObjectFactory::CreateTableCreator("Sqlite");
    // The dictionary belongs to the open connection, so this works only after LogOn.
    TDBDictionary& dictionary = TDBConvertApp::DBInstance().SourceDBFactory()->GetDictionary();
    auto info = dictionary.GetTableInfo("", "t");
    // Makes the same dialog in its two forms, for entering a new table and for viewing an existing
    // one. The dialogs get plain pointers to creator and dictionary, so both must live longer than
    // any window made here. Only the viewing form is filled, with the structure of t.
    const auto createTable = [&](bool viewOnly) {
        auto dlg = std::make_unique<TCreateTableDlg>();
        dlg->SetViewOnly(viewOnly);
        dlg->SetCreator(creator.get());
        dlg->SetDictionary(&dictionary);
        if (viewOnly) dlg->LoadTableInfo(*info);
        return dlg;
    };
    // Holds functions instead of finished windows, so each window is made on its turn in the loop
    // and destroyed before the next one comes.
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"start dialog", [] { return std::make_unique<TStartTaskDlg>(TStartTaskCommands{}); }},
        {"create table", [&] { return createTable(false); }},
        {"table structure", [&] { return createTable(true); }},
        {"sql message",
         [] {
             auto form = std::make_unique<TSqlMessageForm>();
             form->SetMessage("Table created.", false);
             form->SetSql("create table a(x)");
             return form;
         }},
        {"sql window", [] { return std::make_unique<TSqlForm>(); }},
        {"database information", [] { return std::make_unique<TDBInfoDlg>(); }},
        {"rename tab", [] { return std::make_unique<TTabRenameDlg>(); }},
        {"log", [] { return std::make_unique<TLogForm>(); }},
    };
    // The faults are compared with an empty list instead of being counted, so a failure prints
    // which controls they concern.
    EXPECT_EQ(test::AccessibilityFaults(&form), std::vector<std::string>{}) << "main window";
    for (const auto& [what, make] : windows) {
        std::unique_ptr<QWidget> window = make();
        window->show();
        EXPECT_EQ(test::AccessibilityFaults(window.get()), std::vector<std::string>{}) << what;
    }
}

TEST_F(MainWindowTest, TheTreesMenuCommandsAreReachableThroughTheAccessibilityInterface) {
    TMainForm form;
    Show(form);
    LogOn(form);
    // A screen reader's walk from the application down: the tree's commands are in a menu there too.
    std::map<QString, QAccessibleInterface*> items;
    // Goes depth first and collects the menu items by name. If a name occurs twice, emplace keeps
    // the first. The depth limit of 30 ends the walk even if a node leads back to one above it.
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || depth > 30) return;
        if (node->role() == QAccessible::MenuItem) items.emplace(node->text(QAccessible::Name), node);
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(qApp), 0);
    // Enabled as in the tree: the table commands only with a table selected.
    const std::pair<const char*, bool> commands[] = {{"Refresh", true},
                                                     {"Create Table", true},
                                                     {"Drop Table", false},
                                                     {"View Table Struct", false},
                                                     {"View Table Data", true}};
    for (const auto& [name, enabled] : commands) {
        // Has to come before items[name], which would add a null entry for a missing name and then
        // be followed.
        ASSERT_TRUE(items.count(name)) << name;
        EXPECT_EQ(!items[name]->state().disabled, enabled) << name;
    }
    // Chosen there, a command runs as from the tree: with nothing selected it asks for a table.
    std::vector<std::string> messages;
    // A message may come through this hook or as a real message box, which is handled below. Both
    // write to the same list, so the comparison with a single entry also shows that the question
    // was asked only once.
    const support::TMessageHook before = support::SetMessageHook([&](const support::TMessageRequest& box) {
        messages.push_back(box.text);
        return support::TMessageReply{};
    });
    {
        // Lives only in this block, so it is gone before the former hook is put back.
        test::OnModal<QMessageBox> answer([&](QMessageBox* box) {
            messages.push_back(box->text().toStdString());
            box->close();
        });
        ASSERT_NE(items["View Table Data"]->actionInterface(), nullptr);
        // Does what a screen reader does to choose the item: it asks the accessible object for its
        // press action, with no mouse or key event involved.
        items["View Table Data"]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    support::SetMessageHook(before);
    EXPECT_EQ(messages, std::vector<std::string>{"Please select a table or view."});
    auto* tree = form.findChild<QTreeWidget*>("tvObjects");
    // Matches whole names at all levels of the tree, so "t" finds the table but not the group
    // above it.
    const auto found = tree->findItems("t", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found.front());
    // Uses the interfaces collected before the selection: their state is read live, so the two
    // commands that were disabled above now count as enabled.
    for (const char* name : {"Drop Table", "View Table Struct"}) EXPECT_FALSE(items[name]->state().disabled) << name;
}

TEST_F(MainWindowTest, AFileOpenedFromTheDesktopOpensItsWizardOrTheLogonDialog) {
    const std::string withLogon = dir_.File("orders.uld");
    // The extension is in capitals here and in small letters in the other file, so the kind of
    // file has to be recognised without regard to case.
    const std::string withoutLogon = dir_.File("report.ULQ");
    test::WriteText(withLogon, "[Unload]\nConvertType=TableToExcel\n");
    test::WriteText(withoutLogon, "[Unload]\nConvertType=QueryToExcel\n");
    TSqliteDBLogonOption saved;
    saved.database = db_;
    // Comes after WriteText, so the logon section is added to the finished session file. This
    // section is the only thing that sets the two kinds of session file apart in the cases below.
    saved.SaveToIni(withLogon, "SourceDB");
    struct Case {
        const char* name;
        std::string file;
        std::string dialogOpens;  // the database the logon dialog connects to; empty: cancelled
        bool loggedOn;
        std::vector<std::pair<std::string, std::string>> wizards;
        std::string proposed;  // the database the dialog was filled with
        std::vector<std::string> messages;
    };
    // In the first case the dialog would be cancelled, so being logged on proves that the file's
    // own section was used. In the third the same cancelled dialog leaves no connection and no
    // wizard. The missing file still leads to the logon dialog after its message, but with nothing
    // proposed.
    const Case cases[] = {
        {"a session logs on from its SourceDB section, no dialog",
         withLogon,
         "",
         true,
         {{"TableToExcel", withLogon}},
         "",
         {}},
        {"a session without one asks for the database",
         withoutLogon,
         db_,
         true,
         {{"QueryToExcel", withoutLogon}},
         "",
         {}},
        {"a session whose database is not chosen opens nothing", withoutLogon, "", false, {}, "", {}},
        {"a database fills the logon dialog", db_, db_, true, {}, db_, {}},
        {"a missing file says so",
         dir_.File("gone.db"),
         db_,
         true,
         {},
         "",
         {"The file \"" + dir_.File("gone.db") + "\" does not exist or is not a file."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm form;
        std::vector<std::pair<std::string, std::string>> wizards;
        form.FormManager().SetWizardStarter(
            [&](const std::string& type, const std::string& file) { wizards.emplace_back(type, file); });
        std::vector<std::string> messages;
        // Catches message texts, which keeps a box from blocking OpenFile. The former hook is put
        // back right after the call, before anything is checked.
        const support::TMessageHook before = support::SetMessageHook([&](const support::TMessageRequest& box) {
            messages.push_back(box.text);
            return support::TMessageReply{};
        });
        test::SetLogonDatabase(c.dialogOpens);
        // The proposal is kept outside the form, so without this the database case would leave its
        // path behind for the missing-file case, which expects none.
        test::ProposedDatabase().clear();
        form.OpenFile(c.file);
        support::SetMessageHook(before);
        EXPECT_EQ(form.IsLoggedOn(), c.loggedOn);
        EXPECT_EQ(wizards, c.wizards);
        EXPECT_EQ(test::ProposedDatabase(), c.proposed);
        EXPECT_EQ(messages, c.messages);
        if (c.loggedOn) {
            EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab -- " + db_);
        }
        // Ends the connection before the next case makes its own form, so that loggedOn reflects
        // that case alone.
        form.Logoff();
    }
}

TEST_F(MainWindowTest, TheWindowsShowTheProgramsIconInEverySizeItShips) {
    TMainForm form;
    const QIcon icon = form.windowIcon();
    ASSERT_FALSE(icon.isNull());
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes()) sizes << size.width();
    // The list is compared in order and whole, so a size that is missing, added or loaded out of
    // turn fails.
    EXPECT_EQ(sizes, QList<int>({16, 22, 24, 32, 48, 64, 128, 256}));
    // 48 is one of the sizes listed above, so the picture can be used as it is, without scaling.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    ASSERT_EQ(image.size(), QSize(48, 48));
    // Drawn, not blank: the middle of the picture is not transparent.
    EXPECT_GT(qAlpha(image.pixel(24, 24)), 0);
    // Desktops use this name to find the program's desktop entry, and with it the icon for the
    // task bar.
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "marrowtab");
}
