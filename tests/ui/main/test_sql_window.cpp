// The database tools of the main window: the object tree with its commands, the SQL window (defined
// values, scripts, cancelling, the result grid's copy modes, posting cached edits, big results)
// and the data viewer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <functional>

#include "MainFormTestUtil.h"
#include "app/UMarrowtab.h"
#include "base/UAppConfig.h"
#include "db/DbTestUtil.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "support/TestEnv.h"
#include "support/UMessageBoxes.h"
#include "ui/main/UFormManager.h"
#include "ui/main/UMainForm.h"
#include "ui/main/UPanDBGrid.h"
#include "ui/main/UQueryResultModel.h"
#include "ui/main/USqlForm.h"
#include "ui/main/USqlHighlighter.h"
#include "ui/main/USqlRunner.h"
#include "ui/main/UViewDataForm.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UWizardServices.h"

using namespace mt;
using namespace mt::ui;

namespace {

// Reads the first column of the first row through a connection of its own, so it sees only what
// has been committed to the file. The tests rely on this to tell an edit held in the grid from one
// written to the database.
std::int64_t Count(const std::string& db, const std::string& sql) {
    TSqliteConnection c;
    c.database = db;
    c.Open();
    TSqliteQuery q(c);
    q.Open(sql);
    return q.AsInteger(0);
}

// Takes the process's resident memory from Linux's /proc. The label "VmRSS:" is 6 characters long,
// and stol skips the blanks after it and stops at the unit. Without such a line the result is -1.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A table of `rows` rows: id, a text with the id, a NULL every tenth row.
std::string MakeBigTable(test::TempDir& dir, int rows) {
    // Ids start at 1 while grid rows start at 0, so in an unsorted select row r shows "name"
    // followed by r + 1: row 9000 is id 9001. The file is separate from the fixture's shop.db.
    const std::string db = dir.File("window.db");
    test::MakeDatabase(db,
                       "create table big(id integer primary key, name text, note text);"
                       "with recursive n(x) as (select 1 union all select x + 1 from n where x < " +
                           std::to_string(rows) +
                           ") insert into big select x, 'name' || x, case when x % 10 = 0 then null "
                           "else 'n' || x end from n;");
    return db;
}

// Rows arrive in blocks after a move has been asked for, so a test must wait here before it
// compares a far row. Events are processed during the wait; after 20 seconds the result is false.
bool WaitLoaded(TQueryResultModel& rows, int row) {
    return QTest::qWaitFor([&] { return rows.IsLoaded(row); }, 20000);
}

// Gives each test a small database in a temporary folder, a log-on that uses it, and a message
// hook that records box texts and answers them from the fields below. LogOn reads db_ when it is
// called, so a test with its own database must assign db_ before logging on.
class SqlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::GuiApp();
        SetProcessArguments("/usr/bin/marrowtab", {});
        TMarrowtab::Instance();
        AppConfig().showLaunch = false;
        db_ = dir_.File("shop.db");
        // The third table's name holds a quote, a semicolon and a DROP statement; the doubled
        // quote in the script stands for a single one. A drop command that pasted this name in
        // without escaping it could reach table t, which is why t exists beside it.
        test::MakeDatabase(db_,
                           "create table customers(id integer primary key, name text not null unique);"
                           "insert into customers values (1, 'Ann'), (2, 'Bob'), (3, 'Cy');"
                           "create table t(x integer);"
                           "create table \"x\"\"; DROP TABLE t; --\"(a);"
                           "create view v_customers as select name from customers;");
        test::SetLogonDatabase({});
        // Message boxes are answered here instead of waiting for a user. The answers are read from
        // the fields at the moment of the request, so a test can change them between two commands.
        // The prefixes "error: " and "confirm: " let a test check the kind of box along with its
        // text.
        support::SetMessageHook([this](const support::TMessageRequest& box) {
            switch (box.kind) {
                case support::TMessageKind::mkFailure: messages_.push_back("error: " + box.text); break;
                case support::TMessageKind::mkOkCancel:
                    messages_.push_back("confirm: " + box.text);
                    return support::TMessageReply{confirmAnswer_, {}};
                case support::TMessageKind::mkInput:
                    messages_.push_back(box.title + ": " + box.text);
                    // An unset inputAnswer_ replies with the same false that a refused
                    // confirmation gives, while an answer that is set but empty still counts as
                    // given.
                    return support::TMessageReply{inputAnswer_.has_value(), inputAnswer_.value_or("")};
                default: messages_.push_back(box.text); break;
            }
            return support::TMessageReply{};
        });
    }
    // The hook captures this fixture, so it has to be removed before the fixture is destroyed; the
    // log-on database and the application instance are also reset so that the next test starts
    // afresh.
    void TearDown() override {
        support::SetMessageHook({});
        test::SetLogonDatabase({});
        TApp::FreeInstance();
    }
    // Showing the window may already log on, so Logon is called only when that has not happened.
    // The tree test calls this a second time after Logoff, with the window already visible.
    void LogOn(TMainForm& form) {
        test::SetLogonDatabase(db_);
        form.show();
        QCoreApplication::processEvents();
        if (!form.IsLoggedOn()) form.Logon();
        ASSERT_TRUE(form.IsLoggedOn());
    }
    // Polls while processing events, so the window's own handlers keep running during the wait. A
    // failed assertion leaves only this helper, not the calling test, and ASSERT needs a function
    // that returns void.
    static void Wait(TSqlForm& sql) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sql.IsRunning(); }, 20000));
    }
    // A data window on a table of `rows` rows (MakeBigTable), its result read as a window.
    TSqlForm* OpenBigTable(TMainForm& form, int rows) {
        // Must come before LogOn, which passes the current db_ on to the log-on; otherwise the
        // window would open shop.db, which has no table big.
        db_ = MakeBigTable(dir_, rows);
        LogOn(form);
        TSqlForm* sql = form.FormManager().OpenDataWindow("select * from big", "");
        Wait(*sql);
        EXPECT_TRUE(sql->Result().IsWindowed());
        return sql;
    }
    // Each call opens a further tab, so the results of earlier calls stay available for
    // comparison. The tests use the returned reference only before they call CloseAllForms.
    TSqlForm& RunSql(TMainForm& form, const std::string& text) {
        TSqlForm* sql = form.FormManager().OpenQueryWindow("");
        sql->SetSqlText(text);
        sql->Run();
        Wait(*sql);
        return *sql;
    }

    test::TempDir dir_;
    std::string db_;
    // Texts in the order in which the boxes were requested; tests look at back(), so the check has
    // to follow the command directly.
    std::vector<std::string> messages_;
    bool confirmAnswer_ = true;
    std::optional<std::string> inputAnswer_;
};

// Searches only the direct children of the database node. The result is null when the tree is
// empty, as after logging off, or when no group has that caption.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& caption) {
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == caption) return root->child(i);
    return nullptr;
}

// A null node gives an empty list, so a missing group shows up as a failed comparison of names
// instead of a crash.
QStringList Children(QTreeWidgetItem* node) {
    QStringList names;
    for (int i = 0; node && i < node->childCount(); ++i) names << node->child(i)->text(0);
    return names;
}

// Searches by object name because the captions can carry an & for the keyboard shortcut, which the
// caption check below has to strip.
QAction* MenuAction(const TMainForm& form, const char* name) {
    for (QAction* a : form.findChild<QMenu*>("pmObjects")->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

}  // namespace

// Runs scripts directly on a connection, without a window, and reads the outcome: the number of
// changed rows, the error text, and the query with its first rows. The three runs share one table,
// so each depends on the rows the previous one left.
TEST(SqlRunner, ScriptsCountChangedRowsAndStopAtTheFirstError) {
    test::TempDir dir;
    const std::string db = dir.File("s.db");
    test::MakeDatabase(db, "create table t(x integer primary key);");
    TSqliteConnection c;
    c.database = db;
    c.Open();
    std::string script = "begin;\n";
    for (int i = 1; i <= 2500; ++i) script += "insert into t values (" + std::to_string(i) + ");\n";
    script += "commit;";
    std::vector<std::int64_t> progress;
    TSqlRunRequest request{script, true, false};
    TSqlRunOutcome out = TSqlRunner::Run(c, request, [&](std::int64_t n) { progress.push_back(n); });
    // Progress is reported at each full thousand: 2500 inserts give 1000 and 2000, and the
    // remaining 500 cause no further call. The begin and commit around them add nothing to the
    // affected count.
    EXPECT_EQ(progress, (std::vector<std::int64_t>{1000, 2000}));
    EXPECT_EQ(out.affected, 2500);
    EXPECT_TRUE(out.error.empty()) << out.error;
    EXPECT_FALSE(out.query);

    // The failing statement ends the script; the last statement's rows are the result.
    out = TSqlRunner::Run(c, {"delete from t where x <= 10; insert into nosuch values (1); delete from t", true, false},
                          {});
    EXPECT_EQ(out.error, "no such table: nosuch");
    // Only the first delete counts, for x from 1 to 10. Had the last statement run as well, it
    // would have added the other 2490 rows, and the next run would find no row 11 to update.
    EXPECT_EQ(out.affected, 10);
    out = TSqlRunner::Run(
        c, {"update t set x = -x where x = 11;\nselect x from t order by x limit 3; -- done", true, false}, {});
    ASSERT_TRUE(out.query);
    ASSERT_EQ(out.firstRows.size(), 3u);
    // The update turned 11 into -11, which now sorts before 12 and 13. The one affected row comes
    // from that update; the select adds none, and the comment after the last semicolon is not
    // taken as a statement.
    EXPECT_EQ(out.firstRows[0][0].toLongLong(), -11);
    EXPECT_EQ(out.affected, 1);
}

TEST(SqlRunner, SeveralStatementsAreToldFromSemicolonsInsideQuotesAndComments) {
    // Each pair holds a text and whether it counts as several statements. A semicolon followed
    // only by blanks, comments or more semicolons starts no new statement. All four quoting styles
    // hide a semicolon, and a doubled quote does not end the text: 'it''s; fine' is one value.
    const std::pair<const char*, bool> cases[] = {
        {"select 1", false},
        {"select 1;", false},
        {"select 1; -- done\n ; ", false},
        {"select 1; select 2", true},
        {"select 'a;b', \"c;d\", [e;f], `g;h` from t", false},
        {"select 'it''s; fine'", false},
        {"select 1 /* ; */ -- ;\n", false},
        {"select 1 /* x */; update t set a = 1", true},
        {"select ';'; select 2", true},
    };
    for (const auto& [text, several] : cases) EXPECT_EQ(HasSeveralStatements(text), several) << text;
}

// Selects nodes in the tree and checks which menu commands that enables, then drops a table
// through the menu, first refusing the confirmation and then accepting it. The drop is checked
// twice, in the tree and in the database file.
TEST_F(SqlWindowTest, TreeListsTablesAndViewsAndDropsByTheExactName) {
    TMainForm form;
    LogOn(form);
    auto* tree = form.findChild<QTreeWidget*>("tvObjects");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), db_);
    EXPECT_EQ(Children(Node(tree, "Tables")), QStringList({"customers", "t", "x\"; DROP TABLE t; --"}));
    EXPECT_EQ(Children(Node(tree, "Views")), QStringList({"v_customers"}));
    QStringList captions;
    for (QAction* a : form.findChild<QMenu*>("pmObjects")->actions())
        if (!a->isSeparator()) captions << a->text().remove('&');
    EXPECT_EQ(captions.mid(0, 5),
              QStringList({"Refresh", "Create Table", "Drop Table", "View Table Struct", "View Table Data"}));

    // A view: no drop, no structure; a table: both.
    tree->setCurrentItem(Node(tree, "Views")->child(0));
    EXPECT_FALSE(MenuAction(form, "actDropTable")->isEnabled());
    EXPECT_FALSE(MenuAction(form, "actViewTableStruct")->isEnabled());
    // Child 2 is the table whose name contains SQL, so the drop below has to quote that name
    // correctly.
    tree->setCurrentItem(Node(tree, "Tables")->child(2));
    EXPECT_TRUE(MenuAction(form, "actDropTable")->isEnabled());

    // The refusal comes first, since it must leave all three tables for the accepted drop that
    // follows.
    confirmAnswer_ = false;
    MenuAction(form, "actDropTable")->trigger();
    EXPECT_EQ(messages_.back(), "confirm: Drop table x\"; DROP TABLE t; --?");
    EXPECT_EQ(Node(tree, "Tables")->childCount(), 3);
    confirmAnswer_ = true;
    MenuAction(form, "actDropTable")->trigger();
    EXPECT_EQ(Children(Node(tree, "Tables")), QStringList({"customers", "t"}));
    // Both ordinary tables must still be in the schema: a drop that ran the text inside the odd
    // name would have removed t and given 1.
    EXPECT_EQ(Count(db_, "select count(*) from sqlite_master where name in ('t', 'customers')"), 2);

    // The group node itself is no table, so the drop command must be off there even though tables
    // lie beneath it.
    tree->setCurrentItem(Node(tree, "Tables"));
    EXPECT_FALSE(MenuAction(form, "actDropTable")->isEnabled());

    // Logging off and on again keeps one set of the tree's commands.
    form.Logoff();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    LogOn(form);
    int refresh = 0;
    // Each comparison adds 0 or 1, so the sum is the number of refresh commands. A second log-on
    // that appended its commands to the old ones would give 2.
    for (QAction* a : form.findChild<QMenu*>("pmObjects")->actions()) refresh += a->objectName() == "actRefreshTree";
    EXPECT_EQ(refresh, 1);
}

// Covers the two ways a value gets into a statement, by a DEFINE line in the text and by asking
// the user, and then what the message page shows after a failing script.
TEST_F(SqlWindowTest, DefinedValuesAndMacrosRunAndScriptErrorsShowInTheMessages) {
    TMainForm form;
    LogOn(form);
    TSqlForm& define = RunSql(form, "DEFINE tbl = customers\nselect * from &&tbl order by id");
    EXPECT_EQ(define.Result().rowCount(), 3);
    EXPECT_EQ(define.Result().Text(1, 1).toStdString(), "Bob");

    // Nothing defines id, so running the text asks for it. The hook answers "2", the condition
    // becomes id = 2, and the only row is Bob.
    inputAnswer_ = "2";
    TSqlForm& macro = RunSql(form, "select name from customers where id = &id");
    EXPECT_EQ(messages_.back(), "Set Value: Enter value for \"id\"");
    ASSERT_EQ(macro.Result().rowCount(), 1);
    EXPECT_EQ(macro.Result().Text(0, 0).toStdString(), "Bob");
    // rfind with start position 0 can match only at the very beginning, so this is a test for a
    // prefix; the elapsed time after it varies and is left out.
    EXPECT_EQ(macro.StatusText().toStdString().rfind("1 record(s)  ", 0), 0u) << macro.StatusText().toStdString();

    TSqlForm& script =
        RunSql(form, "insert into t values (1);\ninsert into nosuch values (2);\ninsert into t values (3);");
    const QString text = script.MessageText();
    EXPECT_TRUE(text.startsWith("no such table: nosuch\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n1 Affected\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("Executing..."));
    // The insert before the failure stays and the one after it does not run. A script without its
    // own begin is therefore not undone as a whole: a rollback would give 0, and carrying on would
    // give 2.
    EXPECT_EQ(Count(db_, "select count(*) from t"), 1);

    TSqlForm& pragma = RunSql(form, "pragma table_info(customers)");
    EXPECT_EQ(pragma.Result().rowCount(), 2);
    EXPECT_FALSE(pragma.StatusText().contains("record(s)")) << pragma.StatusText().toStdString();
    form.FormManager().CloseAllForms();
}

// Starts a statement that cannot end, shows that the event loop is still turning, and then cancels
// with Escape. The last query proves that the interrupted connection can be used again.
TEST_F(SqlWindowTest, LongStatementIsCancelledWhileTheWindowResponds) {
    TMainForm form;
    LogOn(form);
    TSqlForm* sql = form.FormManager().OpenQueryWindow("");
    // The recursion has no limit and no x is below 0, so count(*) never gets to deliver its row;
    // only a cancel can end this statement.
    sql->SetSqlText(
        "with recursive c(x) as (select 1 union all select x + 1 from c) "
        "select count(*) from c where x < 0");
    sql->Run();
    ASSERT_TRUE(sql->IsRunning());
    // Events keep flowing while it runs.
    int ticks = 0;
    // The timer fires on the window's thread. At 10 ms it could tick about 20 times within the 200
    // ms wait; more than 5 is enough to show that the thread is not blocked and leaves room for a
    // slow machine.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QTest::qWait(200);
    EXPECT_GT(ticks, 5);
    EXPECT_TRUE(sql->IsRunning());
    QTest::keyClick(&sql->Editor(), Qt::Key_Escape);
    Wait(*sql);
    EXPECT_TRUE(sql->MessageText().startsWith("Execution cancelled by the user.")) << sql->MessageText().toStdString();
    EXPECT_FALSE(sql->Result().HasQuery());

    // The connection is usable afterwards.
    TSqlForm& again = RunSql(form, "select count(*) from customers");
    EXPECT_EQ(again.Result().Text(0, 0).toStdString(), "3");
    form.FormManager().CloseAllForms();
}

// Moves the grid through its selection modes, column, row, cell and all, and compares the text
// each one copies. The clicks are made by emitting the signals of the headers and the grid, so no
// mouse positions are needed.
TEST_F(SqlWindowTest, CopyFollowsTheSelectionMode) {
    TMainForm form;
    LogOn(form);
    TSqlForm& sql = RunSql(form, "select id, name from customers order by id");
    TPanDBGrid& grid = sql.Grid();
    // A column is copied with its title, and every line ends with a line break, the last one
    // included.
    grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(grid.CopyText().toStdString(), "name\r\nAnn\r\nBob\r\nCy\r\n");
    grid.setCurrentIndex(sql.Result().index(1, 0));
    // A row is copied as its values with tabs between them, with neither a title line nor a final
    // line break.
    grid.verticalHeader()->sectionClicked(1);
    EXPECT_EQ(grid.CopyText().toStdString(), "2\tBob");
    // A real click both moves the current cell and emits clicked, so the test does the two in that
    // order.
    grid.setCurrentIndex(sql.Result().index(2, 1));
    emit grid.clicked(sql.Result().index(2, 1));
    EXPECT_EQ(grid.SelectOptions().mode, TGridSelectMode::gsmCell);
    EXPECT_EQ(grid.CopyText().toStdString(), "Cy");
    // The corner twice: still everything.
    grid.selectAll();
    grid.selectAll();
    EXPECT_EQ(grid.SelectOptions().mode, TGridSelectMode::gsmAll);
    grid.Copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "id\tname\r\n1\tAnn\r\n2\tBob\r\n3\tCy\r\n");
    // Selecting everything and copying must not move the current cell, which has been on row 2
    // since the cell click.
    EXPECT_EQ(grid.currentIndex().row(), 2);

    TSqlForm& empty = RunSql(form, "select id from customers where id < 0");
    empty.Grid().selectAll();
    // With no rows even the title line is left out, so the copied text is empty.
    EXPECT_EQ(empty.Grid().CopyText().toStdString(), "");
    form.FormManager().CloseAllForms();
}

// Edits are cached in the model until Post writes them. Count reads the file through another
// connection, which shows the difference between the two. The first Post fails and the second
// succeeds on the same result.
TEST_F(SqlWindowTest, EditsReachTheDatabaseOnlyOnPostAndAFailedPostChangesNothing) {
    TMainForm form;
    LogOn(form);
    TSqlForm& sql = RunSql(form, "select id, name from customers order by id");
    TQueryResultModel& rows = sql.Result();
    ASSERT_TRUE(rows.IsEditable());
    // setData returning true means only that the model took the value; the database still has no
    // Anna.
    ASSERT_TRUE(rows.setData(rows.index(0, 1), "Anna"));
    EXPECT_EQ(Count(db_, "select count(*) from customers where name = 'Anna'"), 0);
    // The second change breaks the unique name: the whole post is undone.
    ASSERT_TRUE(rows.setData(rows.index(2, 1), "Bob"));
    sql.Post();
    EXPECT_TRUE(sql.MessageText().contains("UNIQUE constraint failed: customers.name"))
        << sql.MessageText().toStdString();
    // Row 0's change to Anna was valid by itself, yet it must be undone along with the failing
    // one, so all three original names are still present.
    EXPECT_EQ(Count(db_, "select count(*) from customers where name in ('Ann', 'Bob', 'Cy')"), 3);
    // The failed post also discards the cached edits and the grid shows Ann again, so the test has
    // to enter Anna a second time below.
    EXPECT_FALSE(rows.HasPendingUpdates());
    EXPECT_EQ(rows.Text(0, 1).toStdString(), "Ann");

    ASSERT_TRUE(rows.setData(rows.index(0, 1), "Anna"));
    rows.DeleteRow(2);
    // InsertRow returns the position of the new row, and the values are set through that index
    // instead of assuming that it comes last.
    const int added = rows.InsertRow(-1);
    rows.setData(rows.index(added, 0), "9");
    rows.setData(rows.index(added, 1), "Dee");
    sql.Post();
    EXPECT_FALSE(rows.HasPendingUpdates());
    EXPECT_EQ(Count(db_,
                    "select count(*) from customers where (id, name) in (values (1, 'Anna'), (2, 'Bob'), "
                    "(9, 'Dee'))"),
              3);
    // The check above finds the three expected rows; this total of 3 shows that there are no
    // others, so Cy was really deleted.
    EXPECT_EQ(Count(db_, "select count(*) from customers"), 3);

    // A join cannot be written back.
    TSqlForm& join = RunSql(form, "select c.name, t.x from customers c, t");
    EXPECT_FALSE(join.Result().IsEditable());
    form.FormManager().CloseAllForms();
}

// Opens a table far larger than what the model may keep and limits both the rows it caches and the
// growth in memory, while the status still gives the full count.
TEST_F(SqlWindowTest, AMillionRowTableShowsItsFirstRowsWithoutReadingTheRest) {
    const std::string big = dir_.File("big.db");
    test::MakeDatabase(big,
                       "create table big(id integer primary key, a text, b text, c real, d integer);"
                       "with recursive n(x) as (select 1 union all select x + 1 from n where x < 1000000) "
                       "insert into big select x, 'name ' || x, hex(randomblob(16)), x / 7.0, x % 97 from n;");
    db_ = big;
    TMainForm form;
    LogOn(form);
    // Measured after logging on, so that the main window's own memory does not count toward the
    // growth.
    const long before = ResidentKiB();
    TSqlForm* sql = form.FormManager().OpenDataWindow("select * from big", "");
    Wait(*sql);
    // The window is shown and its events processed before the second measurement, so that what
    // painting the grid reads is included.
    sql->show();
    QCoreApplication::processEvents();
    const long after = ResidentKiB();
    EXPECT_EQ(sql->Result().Text(0, 1).toStdString(), "name 1");
    EXPECT_LE(sql->Result().CachedRowCount(), 4u * TQueryResultModel::kBlockSize);
    EXPECT_TRUE(sql->StatusText().startsWith("1000000 record(s)  ")) << sql->StatusText().toStdString();
    // All rows as texts would take hundreds of MiB; the first blocks take well under 32.
    EXPECT_LT(after - before, 32 * 1024) << "resident growth KiB: " << after - before;
    std::cout << "[ measure ] resident growth opening 1,000,000 rows: " << (after - before) << " KiB\n";
    form.FormManager().CloseAllForms();
}

// Uses the viewer directly first, then through the function that the main window installs, which
// opens it as a modal window.
TEST_F(SqlWindowTest, DataViewerCountsAndShowsTheRows) {
    TMainForm form;
    LogOn(form);
    TViewDataForm view;
    view.SetFactory(TMarrowtab::DBInstance().SourceDBFactory());
    view.OpenData("select * from [customers]");
    EXPECT_EQ(view.RecordCountText().toStdString(), "3 Records");
    EXPECT_EQ(view.Result().rowCount(), 3);
    // A statement that cannot be run is reported to the caller as an exception, so code that opens
    // data has to expect one.
    EXPECT_THROW(view.OpenData("select * from nosuch"), std::exception);

    // The mapping page reaches the same window through the viewer the main window installs.
    SetDataViewer(&ShowDataViewer);
    QString count;
    // This has to be registered before ViewSourceData, which does not return while its modal
    // window is open. The callback reads the label and then closes the window; if the label is
    // missing, count stays empty and the check below fails.
    test::OnNextModal([&](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("lblCount")) count = label->text();
        modal->close();
    });
    ViewSourceData(&form, "select * from [customers] where id > 1");
    EXPECT_EQ(count.toStdString(), "2 Records");
    // The installed viewer is shared by the whole process, so it is removed again for the tests
    // that follow.
    SetDataViewer({});
}

// Goes to the last of 200000 rows in three ways, each in a new tab, and then makes the same
// checks: the right value, the row in view, and few rows cached.
TEST_F(SqlWindowTest, TheLastRowIsReachedAtOnceAndItsValuesShown) {
    constexpr int kRows = 200000;
    db_ = MakeBigTable(dir_, kRows);
    TMainForm form;
    LogOn(form);
    // The navigator's last-record button on a counted result; Ctrl+End on one still being
    // counted (the statements of a script are not counted before they run); the scroll bar
    // dragged to its end.
    enum class TMove { tmButton, tmKey, tmScrollBar };
    for (const TMove move : {TMove::tmButton, TMove::tmKey, TMove::tmScrollBar}) {
        // Putting "select 1;" in front turns the text into a script, whose result opens before its
        // rows are counted. The key case needs this to show that Ctrl+End works while the last row
        // is still unknown.
        TSqlForm* sql = &RunSql(form, move == TMove::tmKey ? "select 1; select * from big" : "select * from big");
        TQueryResultModel& rows = sql->Result();
        ASSERT_TRUE(rows.IsWindowed());
        EXPECT_EQ(rows.Text(0, 1).toStdString(), "name1");
        if (move == TMove::tmKey) {
            sql->Grid().setFocus();
            sql->Grid().setCurrentIndex(rows.index(0, 0));
            QTest::keyClick(&sql->Grid(), Qt::Key_End, Qt::ControlModifier);
            // The current row can change only when the count has arrived, so this polls instead of
            // checking once as the button case does.
            ASSERT_TRUE(QTest::qWaitFor([&] { return sql->Grid().currentIndex().row() == kRows - 1; }, 20000))
                << "current row " << sql->Grid().currentIndex().row();
        } else if (move == TMove::tmButton) {
            EXPECT_EQ(rows.rowCount(), kRows);
            sql->findChild<QAction*>("navLast")->trigger();
            EXPECT_EQ(sql->Grid().currentIndex().row(), kRows - 1);
        } else {
            // The range is right from the start: its end is the last row.
            QScrollBar* bar = sql->Grid().verticalScrollBar();
            bar->setValue(bar->maximum());
        }
        // Being the current row does not mean that the row has been read; its block may still be
        // on the way, so the value is compared only after this wait.
        ASSERT_TRUE(WaitLoaded(rows, kRows - 1));
        EXPECT_EQ(rows.Text(kRows - 1, 1).toStdString(), "name200000");
        EXPECT_EQ(rows.data(rows.index(kRows - 1, 1)).toString().toStdString(), "name200000");
        // Shown: the last row is in view.
        const auto [first, last] = sql->Grid().RowsInView();
        EXPECT_LE(first, kRows - 1);
        EXPECT_GE(last, kRows - 1);
        // Read around the end, not through the middle.
        EXPECT_LE(rows.CachedRowCount(), 8u * TQueryResultModel::kBlockSize);
    }
    form.FormManager().CloseAllForms();
}

// Reads the end of a sorted result before its middle, so each block has to be fetched by its
// position in the query's order and not by the table's key.
TEST_F(SqlWindowTest, BlocksKeepTheOrderOfTheQuery) {
    db_ = MakeBigTable(dir_, 5000);
    TMainForm form;
    LogOn(form);
    // Half of the 5000 ids are even, which gives 2500 rows. The names sort as text, not as
    // numbers, so name998 comes first and name10 last.
    TSqlForm& sql = RunSql(form, "select id, name from big where id % 2 = 0 order by name desc");
    TQueryResultModel& rows = sql.Result();
    ASSERT_TRUE(rows.IsWindowed());
    EXPECT_EQ(rows.rowCount(), 2500);
    EXPECT_EQ(rows.Text(0, 1).toStdString(), "name998");
    sql.Grid().GoToLast();
    ASSERT_TRUE(WaitLoaded(rows, 2499));
    EXPECT_EQ(rows.Text(2499, 1).toStdString(), "name10");
    // Row 1300 counts from 0, which matches offset 1300 in the checking query. The names are
    // unique, so the order has no ties and both reads must agree.
    sql.Grid().GoToRow(1300);
    ASSERT_TRUE(WaitLoaded(rows, 1300));
    // Names in descending text order: 998, 996, ... the 1301st of them.
    TSqliteConnection check;
    check.database = db_;
    check.Open();
    TSqliteQuery expected(check);
    expected.Open("select name from big where id % 2 = 0 order by name desc limit 1 offset 1300");
    EXPECT_EQ(rows.Text(1300, 1).toStdString(), expected.AsString(0));
    form.FormManager().CloseAllForms();
}

// Stops a count that would run on for a long time and checks what is left: the rows already read,
// an unknown total, and a connection that takes the next statement.
TEST_F(SqlWindowTest, StopEndsAReadWhileTheWindowResponds) {
    // The ten rows serve only the final query; the long result comes from the recursion and needs
    // no table.
    db_ = MakeBigTable(dir_, 10);
    TMainForm form;
    LogOn(form);
    // Counting these rows would take minutes; the script's last select is counted on the
    // reading thread.
    TSqlForm* sql =
        &RunSql(form,
                "select 1;\nwith recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
                "select x from c");
    TQueryResultModel& rows = sql->Result();
    ASSERT_TRUE(rows.IsWindowed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.IsReading(); }, 5000));
    EXPECT_EQ(rows.Text(0, 0).toStdString(), "1");
    auto* stop = sql->findChild<QAction*>("actStop");
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(sql->findChild<QWidget*>("prgRead")->isVisible());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QTest::qWait(200);
    EXPECT_GT(ticks, 5);
    EXPECT_TRUE(rows.IsReading());
    // The key goes to the grid here, not to the editor: Escape has to stop a read there as well.
    sql->Grid().setFocus();
    QTest::keyClick(&sql->Grid(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.IsReading(); }, 10000));
    // Stopping must leave the total unknown, since rowCount then gives just the rows that were
    // read.
    EXPECT_FALSE(rows.Counted());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(sql->findChild<QWidget*>("prgRead")->isVisible());
    // The rows read stay; the connection is usable afterwards.
    EXPECT_EQ(rows.rowCount(), TQueryResultModel::kBlockSize);
    // The recursion starts at 1, so row 255 holds 256.
    EXPECT_EQ(rows.Text(255, 0).toStdString(), "256");
    TSqlForm& again = RunSql(form, "select count(*) from big");
    EXPECT_EQ(again.Result().Text(0, 0).toStdString(), "10");
    form.FormManager().CloseAllForms();
}

// Jumps around a large table with a small cache and records the highest number of blocks held,
// then copies a whole column, which needs every row, without letting the cache grow.
TEST_F(SqlWindowTest, ScrollingKeepsOnlyTheBlocksAroundTheView) {
    constexpr int kRows = 100000;
    TMainForm form;
    TSqlForm* sql = OpenBigTable(form, kRows);
    TQueryResultModel& rows = sql->Result();
    // Lowers the limit to 6 blocks, so that a few distant jumps are enough to force blocks out.
    rows.SetCachedBlocks(6);
    std::size_t most = 0;
    // End, start, end twice, and places between.
    for (int pass = 0; pass < 2; ++pass) {
        for (const int at : {kRows - 20, 0, 25000, 50000, 75000, kRows - 20}) {
            sql->Grid().GoToRow(at);
            ASSERT_TRUE(WaitLoaded(rows, at)) << at;
            // The second pass returns to places whose blocks may have been dropped, so this also
            // proves that a block read again has the right rows: row 25000 is name25001.
            EXPECT_EQ(rows.Text(at, 1).toStdString(), "name" + std::to_string(at + 1));
            most = std::max(most, rows.CachedBlockCount());
        }
    }
    // Compares the largest number seen after any jump, not just the final one, which could be
    // small by chance.
    EXPECT_LE(most, 6u);
    EXPECT_LE(rows.CachedRowCount(), 6u * TQueryResultModel::kBlockSize);
    // A column copied whole: every row, the ones not at hand read once more, none kept.
    sql->Grid().horizontalHeader()->sectionClicked(1);
    const QStringList lines = sql->Grid().CopyText().split("\r\n");
    ASSERT_EQ(lines.size(), kRows + 2);  // the title, the rows, and after the last line end nothing
    EXPECT_EQ(lines[0].toStdString(), "name");
    EXPECT_EQ(lines[1].toStdString(), "name1");
    EXPECT_EQ(lines[50001].toStdString(), "name50001");
    EXPECT_EQ(lines[kRows].toStdString(), "name100000");
    EXPECT_LE(rows.CachedBlockCount(), 6u);
    form.FormManager().CloseAllForms();
}

// Changes, deletes and inserts rows, then moves far enough away for their blocks to leave the
// cache. The edits must be kept apart from the blocks, shift the row numbers correctly, and reach
// the database on Post.
TEST_F(SqlWindowTest, EditsOnAWindowOutliveTheirBlockUntilPosted) {
    constexpr int kRows = 20000;
    TMainForm form;
    TSqlForm* sql = OpenBigTable(form, kRows);
    TQueryResultModel& rows = sql->Result();
    ASSERT_TRUE(rows.IsEditable());
    rows.SetCachedBlocks(4);
    TPanDBGrid& grid = sql->Grid();
    grid.GoToRow(9000);
    ASSERT_TRUE(WaitLoaded(rows, 9000));
    // Row 9000 has the id 9001, which is the id the database check after the post asks for.
    ASSERT_TRUE(rows.setData(rows.index(9000, 1), "edited"));
    // Row 15001 goes; a new row comes after row 15000 (the view's 15000th, its 15001st after the insert).
    grid.GoToRow(15001);
    ASSERT_TRUE(WaitLoaded(rows, 15001));
    rows.DeleteRow(15001);
    // Row 15001 held id 15002. With it deleted, the next row, id 15003, moves up into its place.
    EXPECT_EQ(rows.Text(15001, 1).toStdString(), "name15003");
    const int added = rows.InsertRow(15000);
    // InsertRow puts the new row after the one given, so 15000 leads to 15001, and id 15003 is
    // pushed back to row 15002.
    EXPECT_EQ(added, 15001);
    rows.setData(rows.index(added, 0), "99999");
    rows.setData(rows.index(added, 1), "new");
    // One row deleted and one added leave the total at 20000.
    EXPECT_EQ(rows.rowCount(), kRows);
    EXPECT_EQ(rows.headerData(added, Qt::Vertical).toString().toStdString(), "*");
    EXPECT_EQ(rows.Text(15002, 1).toStdString(), "name15003");
    // Far away, so the edited rows' blocks are dropped: the edits stay.
    for (const int at : {0, 3000, 6000, kRows - 10}) {
        grid.GoToRow(at);
        ASSERT_TRUE(WaitLoaded(rows, at));
    }
    // With room for only 4 blocks, the visits above have pushed out those around rows 9000 and
    // 15001, so the two values checked next come from the stored edits.
    EXPECT_LE(rows.CachedBlockCount(), 4u);
    EXPECT_TRUE(rows.HasPendingUpdates());
    EXPECT_EQ(rows.Text(9000, 1).toStdString(), "edited");
    EXPECT_EQ(rows.Text(15001, 1).toStdString(), "new");
    EXPECT_EQ(Count(db_, "select count(*) from big where name = 'edited'"), 0);
    sql->Post();
    EXPECT_FALSE(rows.HasPendingUpdates());
    EXPECT_EQ(Count(db_, "select count(*) from big where id = 9001 and name = 'edited'"), 1);
    EXPECT_EQ(Count(db_, "select count(*) from big where id = 15002"), 0);
    EXPECT_EQ(Count(db_, "select count(*) from big where id = 99999 and name = 'new'"), 1);
    // Read again from the database: the new row is where the table keeps it, at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Counted(); }, 20000));
    // The total is compared only after the new count has finished, because the post made the model
    // read the result again.
    EXPECT_EQ(rows.rowCount(), kRows);
    grid.GoToRow(9000);
    ASSERT_TRUE(WaitLoaded(rows, 9000));
    EXPECT_EQ(rows.Text(9000, 1).toStdString(), "edited");
    grid.GoToLast();
    ASSERT_TRUE(WaitLoaded(rows, kRows - 1));
    EXPECT_EQ(rows.Text(kRows - 1, 1).toStdString(), "new");
    form.FormManager().CloseAllForms();
}

// Compares a null with an empty text in one row: they differ in what is displayed and in colour,
// but not in what is edited or copied.
TEST_F(SqlWindowTest, NullShowsApartFromAnEmptyTextAndCopiesEmpty) {
    TMainForm form;
    LogOn(form);
    TSqlForm& sql = RunSql(form, "select null as a, '' as b, 'x' as c");
    TQueryResultModel& rows = sql.Result();
    ASSERT_EQ(rows.rowCount(), 1);
    // The word NULL belongs to the display alone. It comes with a foreground colour of its own,
    // which is how a user can tell it from a cell that really contains the text NULL.
    EXPECT_EQ(rows.data(rows.index(0, 0)).toString().toStdString(), "NULL");
    EXPECT_TRUE(rows.data(rows.index(0, 0), Qt::ForegroundRole).isValid());
    EXPECT_EQ(rows.data(rows.index(0, 1)).toString().toStdString(), "");
    EXPECT_FALSE(rows.data(rows.index(0, 1), Qt::ForegroundRole).isValid());
    // The editor starts from this value, so opening a null cell must not put the word NULL into
    // it.
    EXPECT_EQ(rows.data(rows.index(0, 0), Qt::EditRole).toString().toStdString(), "");
    sql.Grid().selectAll();
    // The data line is two tabs and then x: the null and the empty text both copy as nothing, but
    // their columns keep their places.
    EXPECT_EQ(sql.Grid().CopyText().toStdString(), "a\tb\tc\r\n\t\tx\r\n");
    form.FormManager().CloseAllForms();
}

// Scrolls from short values to long ones and expects the column to widen, then sets the width of
// another column by hand and expects it to survive further scrolling.
TEST_F(SqlWindowTest, ColumnsFitTheRowsInViewUnlessTheUserSizedThem) {
    db_ = MakeBigTable(dir_, 5000);
    TMainForm form;
    LogOn(form);
    // Short values first, long ones further down.
    TSqlForm* sql =
        &RunSql(form, "select id, case when id > 4000 then name || name || name else 'x' end as v from big");
    TPanDBGrid& grid = sql->Grid();
    // Taken while only the value x is in view, so any later growth comes from the longer rows.
    const int narrow = grid.columnWidth(1);
    grid.GoToRow(4500);
    ASSERT_TRUE(WaitLoaded(sql->Result(), 4500));
    // The width can be fitted only after the long rows have been read, so the test waits for the
    // change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.columnWidth(1) > narrow; }, 5000));
    const int fitted = grid.columnWidth(1);
    // Rows near 4500 hold a name three times over, 24 characters; the measured sample has the same
    // length. The limit of 200 pixels below keeps the column from growing without bound.
    EXPECT_GE(fitted, grid.fontMetrics().horizontalAdvance("name4500name4500name4500"));
    EXPECT_LE(fitted, 200);
    // The user's width stays.
    grid.horizontalHeader()->resizeSection(0, 31);
    grid.GoToRow(0);
    grid.GoToRow(4999);
    ASSERT_TRUE(WaitLoaded(sql->Result(), 4999));
    // Lets any fitting that is still queued run first, so that the check would notice a width that
    // was changed late.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(0), 31);
    form.FormManager().CloseAllForms();
}

// Runs several statements from one text and checks which select supplies the grid, and that the
// messages number each statement and give its outcome, then does the same for a single failing
// statement.
TEST_F(SqlWindowTest, StatementsRunInTurnAndAFailureSaysSo) {
    TMainForm form;
    LogOn(form);
    // Both run: the last select's rows are the result, a line each in the messages.
    TSqlForm& two = RunSql(form, "select 1; select 2 as two");
    ASSERT_EQ(two.Result().rowCount(), 1);
    EXPECT_EQ(two.Result().headerData(0, Qt::Horizontal).toString().toStdString(), "two");
    EXPECT_EQ(two.Result().Text(0, 0).toStdString(), "2");
    // A message line has the statement's number, its text with the semicolon if it had one, and
    // after two dashes what came of it.
    EXPECT_TRUE(two.MessageText().contains("1. select 1; -- rows returned")) << two.MessageText().toStdString();
    EXPECT_TRUE(two.MessageText().contains("2. select 2 as two -- rows returned")) << two.MessageText().toStdString();

    // The last select is shown though a statement that changes rows follows it.
    TSqlForm& mixed = RunSql(form, "select name from customers order by id; insert into t values (5)");
    EXPECT_EQ(mixed.Result().rowCount(), 3);
    EXPECT_EQ(mixed.Result().Text(2, 0).toStdString(), "Cy");
    EXPECT_TRUE(mixed.MessageText().contains("2. insert into t values (5) -- 1 Affected"))
        << mixed.MessageText().toStdString();
    // The select's rows are in the grid, but the insert after it must have run and been committed
    // too.
    EXPECT_EQ(Count(db_, "select count(*) from t where x = 5"), 1);

    TSqlForm& failed = RunSql(form, "select * from nosuch");
    const QString text = failed.MessageText();
    EXPECT_TRUE(text.startsWith("no such table: nosuch\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nFailed\n")) << text.toStdString();
    // A failed statement changed nothing, so there must be no Affected line beside Failed.
    EXPECT_FALSE(text.contains("Affected")) << text.toStdString();
    EXPECT_TRUE(failed.StatusText().startsWith("Failed")) << failed.StatusText().toStdString();
    form.FormManager().CloseAllForms();
}

// In SQLite a temporary table exists only for the connection that created it and hides a main
// table of the same name. The number of rows tells which one was read: 1000 from the temporary
// table, 3 from the ordinary one.
TEST_F(SqlWindowTest, ATemporaryTableIsReadOnTheWindowsOwnConnection) {
    TMainForm form;
    LogOn(form);
    // It hides the table of the same name; a second handle would read that one.
    TSqlForm& sql = RunSql(form,
                           "create temp table customers as with recursive n(x) as (select 1 union all select x + 1 "
                           "from n where x < 1000) select x as id, 'temp ' || x as name from n;\n"
                           "select * from customers");
    TQueryResultModel& rows = sql.Result();
    ASSERT_TRUE(rows.IsWindowed());
    sql.Grid().GoToLast();
    // rowCount is asked again on each poll because it changes when the count arrives; the last row
    // is known only from then on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Counted() && rows.IsLoaded(rows.rowCount() - 1); }, 20000));
    EXPECT_EQ(rows.rowCount(), 1000);
    EXPECT_EQ(rows.Text(999, 1).toStdString(), "temp 1000");
    // The count came after the move was asked for: the view still reaches the row.
    EXPECT_GE(sql.Grid().RowsInView().second, 999);
    form.FormManager().CloseAllForms();
}

// Opens two tabs with different row counts and switches between them, so the label has to follow
// the active tab and not the latest run.
TEST_F(SqlWindowTest, TheMainStatusBarShowsTheActiveTabsRowsAndTime) {
    TMainForm form;
    LogOn(form);
    auto* status = form.findChild<QLabel*>("lblStatus");
    ASSERT_NE(status, nullptr);
    TSqlForm& first = RunSql(form, "select * from customers");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status->text() == first.StatusText() && !first.Result().IsReading(); }, 5000))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().startsWith("3 record(s)  ")) << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith(" second(s)")) << status->text().toStdString();
    TSqlForm& second = RunSql(form, "select * from customers where id = 1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith("1 record(s)"); }, 5000))
        << status->text().toStdString();
    EXPECT_EQ(status->text(), second.StatusText());
    // Tab 0 is the first query, whose status must come back without the query being run again by
    // the test.
    form.FormManager().ActivateTab(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith("3 record(s)"); }, 5000))
        << status->text().toStdString();
    form.FormManager().CloseAllForms();
    // With no tab left there is no result to describe, so the label has to be cleared.
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();
}

// Answers the save question in different ways while closing tabs and the main window, and counts
// how often it is asked. The inner block ends the form's life before the fixture's hook is put
// back.
TEST_F(SqlWindowTest, UnsavedSqlTextIsAskedAboutOnClosingTheTabOrTheProgram) {
    std::vector<QString> asked;
    std::function<QMessageBox::StandardButton(const QString&)> answer = [](const QString&) {
        return QMessageBox::Cancel;
    };
    // Replaces the fixture's hook and keeps it for later. The new one calls answer by reference,
    // so assigning another function to answer changes the replies from then on.
    const support::TMessageHook before = support::SetMessageHook([&](const support::TMessageRequest& box) {
        const QString text = QString::fromStdString(box.text);
        // Other boxes get a default reply and are not recorded, so the size of asked counts only
        // the save questions.
        if (box.kind != support::TMessageKind::mkSaveDiscardCancel) return support::TMessageReply{};  // "Saved"
        asked.push_back(text);
        return support::TMessageReply{false, {}, answer(text)};
    });
    {
        TMainForm form;
        LogOn(form);
        // A statement the program put there, or a file just loaded, is not unsaved text.
        TSqlForm* data = form.FormManager().OpenDataWindow("select * from t", "");
        Wait(*data);
        const std::string file = dir_.File("q.sql");
        test::WriteText(file, "select 1");
        TSqlForm* loaded = form.FormManager().OpenSqlFileWindow(file, "");
        TSqlForm* typed = form.FormManager().OpenQueryWindow("");
        // Typed with key events, since only text entered by a user may mark the window as
        // modified.
        QTest::keyClicks(&typed->Editor(), "select 42");
        EXPECT_TRUE(typed->IsModified());
        EXPECT_FALSE(loaded->IsModified());
        EXPECT_FALSE(data->IsModified());

        // Closing the tab: Cancel keeps it.
        form.FormManager().CloseAllForms();
        // Three tabs were open, but only the typed one asks. The other two close without a
        // question, which leaves the one tab counted below.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].contains("is not saved")) << asked[0].toStdString();
        EXPECT_EQ(form.FormManager().TabCount(), 1);
        // Closing the program: Cancel keeps it open.
        form.close();
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.FormManager().TabCount(), 1);

        // Discard for the typed text, Save for a file's: the file gets the text and the program ends.
        TSqlForm* again = form.FormManager().OpenSqlFileWindow(file, "");
        // Without this the typed text would go in at the start of the loaded statement and not
        // after "select 1".
        again->Editor().moveCursor(QTextCursor::End);
        QTest::keyClicks(&again->Editor(), " + 1");
        asked.clear();
        // The question for a tab with a file contains the file's name, which tells the two apart:
        // q.sql is saved and the typed text is discarded.
        answer = [](const QString& text) { return text.contains("q.sql") ? QMessageBox::Save : QMessageBox::Discard; };
        form.close();
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_FALSE(form.isVisible());
        std::ifstream in(file);
        std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(saved, "select 1 + 1");
        // After Save as after Discard the text no longer counts as modified, so another close
        // would have nothing to ask.
        EXPECT_FALSE(again->IsModified());
        EXPECT_FALSE(typed->IsModified());
    }
    // The local hook refers to variables of this test, so it must not stay installed after they
    // are gone.
    support::SetMessageHook(before);
}

// The viewer shows its first rows before the count is done. The first Escape stops the count and
// keeps the window; only the second, with nothing left to stop, closes it.
TEST_F(SqlWindowTest, TheDataViewerCountsOnItsReadingThreadAndEscStopsItFirst) {
    db_ = MakeBigTable(dir_, 5000);
    TMainForm form;
    LogOn(form);
    TViewDataForm view;
    view.SetFactory(TMarrowtab::DBInstance().SourceDBFactory());
    // Counting these rows would take minutes: the window opens on its first 50 rows at once.
    view.OpenData(
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) select x from c");
    // Row 49 is the 50th row and holds 50, there without any wait after OpenData.
    EXPECT_EQ(view.Result().Text(49, 0).toStdString(), "50");
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Result().IsReading(); }, 5000));
    EXPECT_TRUE(view.findChild<QWidget*>("pnlReading")->isVisible());
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Result().IsReading(); }, 10000));
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(view.findChild<QWidget*>("pnlReading")->isVisible());
    // A stopped count leaves the label empty, so a partial number is not shown as if it were the
    // total.
    EXPECT_EQ(view.RecordCountText().toStdString(), "");
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());

    // A count that comes later is shown when it comes.
    view.OpenData("select * from big");
    // The same viewer is used again after it was stopped and closed, so the earlier stop must not
    // carry over to this count of 5000 rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.RecordCountText() == "5000 Records"; }, 10000))
        << view.RecordCountText().toStdString();
}

// Asks for the kind found at single character positions; the text is built so that a keyword
// inside quotes and a comment over two lines are both covered.
TEST(SqlHighlighter, ColoursKeywordsTextsNumbersAndComments) {
    QTextDocument doc;
    TSqlHighlighter highlighter(&doc);
    doc.setPlainText("select 'it''s', 42, \"from\" -- note\n/* a\nb */ from t");
    // Called directly, so the kinds are complete before they are read and no event loop is needed.
    highlighter.rehighlight();
    const QTextBlock first = doc.firstBlock();
    EXPECT_EQ(TSqlHighlighter::KindAt(first, 0), TSqlHighlighter::skKeyword);
    // Position 10 is the first of the two quotes in 'it''s'. It must still belong to the text,
    // since a doubled quote does not end it.
    EXPECT_EQ(TSqlHighlighter::KindAt(first, 10), TSqlHighlighter::skString);
    EXPECT_EQ(TSqlHighlighter::KindAt(first, 16), TSqlHighlighter::skNumber);
    EXPECT_EQ(TSqlHighlighter::KindAt(first, 21), TSqlHighlighter::skNone);  // a quoted name
    EXPECT_EQ(TSqlHighlighter::KindAt(first, 28), TSqlHighlighter::skComment);
    // The comment opens on the second line and closes on the third, so its state has to carry over
    // from one block to the next: b at 0 is still comment, from at 5 is a keyword again.
    const QTextBlock third = first.next().next();
    EXPECT_EQ(TSqlHighlighter::KindAt(third, 0), TSqlHighlighter::skComment);
    EXPECT_EQ(TSqlHighlighter::KindAt(third, 5), TSqlHighlighter::skKeyword);
}
