// The "Create Table" dialog on the offscreen platform: its layout, the grid commands, the checks
// before creating, the SQL view, creating on a real database, the view-only mode, and the tree's
// commands that open it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainFormTestUtil.h"
#include "db/DbTestUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/UTableCreator.h"
#include "db/UUniSqlExecutor.h"
#include "support/TestEnv.h"
#include "support/UMessageBoxes.h"
#include "ui/OnModal.h"
#include "ui/main/UCreateTableCommand.h"
#include "ui/main/UCreateTableDlg.h"
#include "ui/main/USqlMessageForm.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UMessages.h"

using namespace mt;
using namespace mt::ui;

namespace {

using Dlg = TCreateTableDlg;

// Tests the table design dialog through its real widgets, found by object name, against a SQLite
// file. The fixture makes a database with one table t for each test, and the dialogs borrow its
// table creator and dictionary. A hook turns message boxes into entries of two lists, which can be
// compared afterwards. Windows that do open modally block the click that opens them, so an OnModal
// watcher is set up before that click. Results are read back from the grids, the SQL view and the
// database itself.
QString Plain(QString caption) { return caption.remove('&'); }

// Needs a header item in every column of the grid, as horizontalHeaderItem returns null for one
// that was never set.
QStringList Headers(const QTableWidget* grid) {
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c) headers << grid->horizontalHeaderItem(c)->text();
    return headers;
}

// Takes out the carriage returns, so "a\r\nb" becomes "a\nb". The creator's preview goes through
// this before it is compared with the text the message window shows.
std::string NoCr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// One row to type into the column grid. The tests fill it by position, so the order of the fields
// matters: {"k", "INTEGER", true, true} is a not-null primary key without auto-increment, and
// {"a", "INTEGER"} has no marks at all.
struct Column {
    std::string name, type;
    bool notNull = false, primaryKey = false, autoIncrement = false;
    std::string defaultText;
};
// One row to type into the index grid. The columns are a single comma-separated text, just as a
// user types them in the cell, with blanks left in on purpose in some tests.
struct Index {
    std::string name, columns, type = "NON_UNIQUE";
};

class CreateTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::GuiApp();
        test::MakeDatabase(dir_.File("c.db"), "create table t(id integer, name text); insert into t values (1, 'a');");
        factory_ = std::make_unique<TDBObjectFactory>("Sqlite");
        factory_->GetConnection().database = dir_.File("c.db");
        factory_->GetConnection().Open();
        creator_ = TDBObjectFactory::CreateTableCreator("Sqlite");
        creator_->SetExecutor(&factory_->GetSqlExecutor());
        // The hook stands in for the message boxes, which would otherwise wait for a user.
        // Failures are kept apart from the rest, so a test can tell a design the dialog refused
        // from an error that came out of the database.
        support::SetMessageHook([this](const support::TMessageRequest& box) {
            if (box.kind == support::TMessageKind::mkFailure) errors_.push_back(box.text);
            else messages_.push_back(box.text);
            return support::TMessageReply{};
        });
    }
    // The hook holds a pointer to this fixture and must not outlive it.
    void TearDown() override { support::SetMessageHook({}); }

    // The dialog gets plain pointers to objects the fixture owns. Tests keep it in a local
    // variable, so it is gone before they are.
    std::unique_ptr<Dlg> NewDlg() {
        auto dlg = std::make_unique<Dlg>();
        dlg->SetCreator(creator_.get());
        dlg->SetDictionary(&factory_->GetDictionary());
        return dlg;
    }
    static QTableWidget* Columns(const Dlg& dlg) { return dlg.findChild<QTableWidget*>("grdColumns"); }
    static QTableWidget* Indexes(const Dlg& dlg) { return dlg.findChild<QTableWidget*>("grdIndexes"); }
    static QWidget* Page(const Dlg& dlg) { return dlg.findChild<QTabWidget*>("pgcTable")->currentWidget(); }
    static void Click(const Dlg& dlg, const char* name) { dlg.findChild<QAbstractButton*>(name)->click(); }

    // Adds rows through the buttons, each after the last, and types into their cells.
    static void AddColumns(const Dlg& dlg, const std::vector<Column>& columns) {
        QTableWidget* grid = Columns(dlg);
        for (const auto& c : columns) {
            // Insertion goes after the current row, so the last row is made current first. In an
            // empty grid this asks for row -1, which leaves nothing selected, and the new row
            // becomes row 0.
            grid->setCurrentCell(grid->rowCount() - 1, 0);
            Click(dlg, "btnInsertColumn");
            // Relies on the button making the new row the current one.
            const int row = grid->currentRow();
            grid->item(row, Dlg::colFieldName)->setText(QString::fromStdString(c.name));
            grid->item(row, Dlg::colDataType)->setText(QString::fromStdString(c.type));
            grid->item(row, Dlg::colDefault)->setText(QString::fromStdString(c.defaultText));
            const auto mark = [&](int column, bool on) {
                grid->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            };
            // Not Null is set first, because clearing it takes the other two marks off the row.
            // Set last, an unticked Not Null could undo a key mark just made.
            mark(Dlg::colNotNull, c.notNull);
            mark(Dlg::colPrimaryKey, c.primaryKey);
            mark(Dlg::colAutoIncrement, c.autoIncrement);
        }
    }
    static void AddIndexes(const Dlg& dlg, const std::vector<Index>& indexes) {
        // The same steps as for columns. click() does not need the button to be on the visible
        // tab, so the Indexes page is not brought to the front first.
        QTableWidget* grid = Indexes(dlg);
        for (const auto& ix : indexes) {
            grid->setCurrentCell(grid->rowCount() - 1, 0);
            Click(dlg, "btnInsertIndex");
            const int row = grid->currentRow();
            grid->item(row, Dlg::colIndexName)->setText(QString::fromStdString(ix.name));
            grid->item(row, Dlg::colIndexColumns)->setText(QString::fromStdString(ix.columns));
            grid->item(row, Dlg::colIndexType)->setText(QString::fromStdString(ix.type));
        }
    }
    // Reads one column from top to bottom; without an argument that is the name column of either
    // grid.
    static std::vector<std::string> Names(const QTableWidget* grid, int column = 0) {
        std::vector<std::string> names;
        for (int row = 0; row < grid->rowCount(); ++row) names.push_back(CellText(grid, row, column));
        return names;
    }
    std::vector<std::string> Tables() { return factory_->GetDictionary().GetTableNames(""); }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // creator goes before the factory whose executor it uses, and the factory with its open
    // connection goes before the directory that holds the file.
    test::TempDir dir_;
    std::unique_ptr<TDBObjectFactory> factory_;
    std::unique_ptr<TTableCreator> creator_;
    std::vector<std::string> messages_;
    std::vector<std::string> errors_;
};

}  // namespace

TEST_F(CreateTableTest, LayoutFollowsTheCreatorAndTheDictionary) {
    auto dlg = NewDlg();
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), "Create Table");
    EXPECT_GE(dlg->width(), 600);
    // SQLite has no schemas.
    EXPECT_TRUE(dlg->findChild<QLabel*>("lblSchema")->isHidden());
    EXPECT_TRUE(dlg->findChild<QComboBox*>("cmbSchema")->isHidden());
    EXPECT_EQ(Plain(dlg->findChild<QLabel*>("lblFieldType")->text()), "Field Type ");
    EXPECT_EQ(Headers(Columns(*dlg)),
              QStringList({"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament"}));
    for (int c = 0; c < Columns(*dlg)->columnCount(); ++c) EXPECT_FALSE(Columns(*dlg)->isColumnHidden(c)) << c;
    EXPECT_EQ(Headers(Indexes(*dlg)), QStringList({"Index Name", "Columns", "Index Type"}));
    auto* pages = dlg->findChild<QTabWidget*>("pgcTable");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(Plain(pages->tabText(0)), "Columns");
    EXPECT_EQ(Plain(pages->tabText(1)), "Indexes");
    EXPECT_TRUE(pages->isTabVisible(1));
    auto* fieldType = dlg->findChild<QComboBox*>("cmbFieldType");
    QStringList choices;
    for (int i = 0; i < fieldType->count(); ++i) choices << fieldType->itemText(i);
    // The list must hold exactly these entries in this order, with the detecting one first.
    EXPECT_EQ(choices, QStringList({"Auto Detect", "nvarchar(255)", "clob"}));

    for (const auto& [name, caption] :
         std::vector<std::pair<const char*, QString>>{{"btnInsertColumn", "Insert Column"},
                                                      {"btnDeleteColumn", "Delete Column"},
                                                      {"btnOK", "OK"},
                                                      {"btnCancel", "Cancel"},
                                                      {"btnView", "View Form"}})
        EXPECT_EQ(Plain(dlg->findChild<QAbstractButton*>(name)->text()), caption) << name;
    auto* view = dlg->findChild<QToolButton*>("btnView");
    EXPECT_EQ(view->popupMode(), QToolButton::MenuButtonPopup);
    QStringList menu;
    for (const QAction* a : view->menu()->actions()) menu << Plain(a->text());
    EXPECT_EQ(menu, QStringList({"View SQL", "View Form"}));
    EXPECT_TRUE(dlg->findChild<QPushButton*>("btnOK")->isDefault());

    // Every control a user can reach says what it is.
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        // The prefixes pick out the dialog's own controls. Helper widgets that Qt creates inside
        // them, such as viewports and scroll bars, have other names or none and are passed over.
        const QString name = w->objectName();
        const bool control = name.startsWith("btn") || name.startsWith("cmb") || name.startsWith("edt") ||
                             name.startsWith("grd") || name.startsWith("mem");
        if (!control) continue;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << name.toStdString();
    }

    // A type cell is edited through a list of the creator's types; the marks are check boxes.
    AddColumns(*dlg, {{"a", "INTEGER"}});
    QTableWidget* grid = Columns(*dlg);
    EXPECT_TRUE(grid->item(0, Dlg::colNotNull)->flags() & Qt::ItemIsUserCheckable);
    grid->setCurrentCell(0, Dlg::colDataType);
    // Opens the cell's editor at once, without a mouse or key event. The grid has no combo box of
    // its own, so the one found next is this editor.
    grid->editItem(grid->item(0, Dlg::colDataType));
    auto* editor = grid->findChild<QComboBox*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->count(), static_cast<int>(creator_->DataTypes().size()));
    // Pins the order of the creator's list as well as its length: BLOB is the thirteenth entry, at
    // index 12.
    EXPECT_EQ(editor->itemText(12), "BLOB");
    EXPECT_EQ(editor->currentText(), "INTEGER");
}

TEST_F(CreateTableTest, SchemaListShowsForDatabasesWithSchemas) {
    // A dictionary of a database with schemas.
    struct SchemaDictionary : TSqliteDBDictionary {
        std::vector<std::string> GetSchemaNames() override { return {"main", "sales"}; }
        std::string GetDefaultSchema() override { return "main"; }
    } dictionary;
    // No PostgreSQL server is involved. The connection is a SQLite one that is never opened; just
    // the provider name and the two overridden methods make the database look like one with
    // schemas.
    auto connection = TDBObjectFactory::CreateConnection("Sqlite");
    dictionary.SetConnection(connection.get());
    connection->providerName = "PostgreSQL";
    // Two cases: with no current schema the dictionary's default, "main", is selected, and with
    // "sales" current that one is.
    for (const auto& [current, selected] :
         std::vector<std::pair<std::string, std::string>>{{"", "main"}, {"sales", "sales"}}) {
        dictionary.SetCurrentSchema(current);
        Dlg dlg;
        dlg.SetCreator(creator_.get());
        dlg.SetDictionary(&dictionary);
        auto* list = dlg.findChild<QComboBox*>("cmbSchema");
        // This dialog is never shown, so isVisible() would be false for all its children.
        // isHidden() looks at whether the widget itself was hidden, which is what the test is
        // after.
        EXPECT_FALSE(list->isHidden());
        EXPECT_FALSE(dlg.findChild<QLabel*>("lblSchema")->isHidden());
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentText().toStdString(), selected);
        // The table goes to the schema chosen.
        dlg.SetTableName("T");
        AddColumns(dlg, {{"a", "INTEGER"}});
        dlg.ViewSql();
        // The first line is enough to see the schema: for the second case it reads create table
        // [sales].[T] (.
        EXPECT_EQ(dlg.findChild<QPlainTextEdit*>("memViewSql")->toPlainText().section('\n', 0, 0).toStdString(),
                  "create table [" + selected + "].[T] (");
    }
}

TEST_F(CreateTableTest, GridCommandsInsertDeleteAndKeepTheMarksConsistent) {
    auto dlg = NewDlg();
    QTableWidget* grid = Columns(*dlg);
    // Deleting from an empty grid does nothing and says nothing.
    Click(*dlg, "btnDeleteColumn");
    Click(*dlg, "btnDeleteIndex");
    EXPECT_TRUE(messages_.empty());

    // The first row, then after the selected one, and first again when no row is selected.
    Click(*dlg, "btnInsertColumn");
    grid->item(0, 0)->setText("first");
    Click(*dlg, "btnInsertColumn");
    grid->item(1, 0)->setText("second");
    // The current cell is in another column this time; its row is what decides where the new one
    // goes.
    grid->setCurrentCell(0, 2);
    Click(*dlg, "btnInsertColumn");
    grid->item(1, 0)->setText("between");
    grid->setCurrentCell(-1, -1);
    Click(*dlg, "btnInsertColumn");
    // Traced through: "first" goes to row 0 and "second" after it; with row 0 current, "between"
    // lands at row 1; with nothing selected the last insertion goes to the top and stays blank.
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"", "first", "between", "second"}));

    grid->setCurrentCell(-1, -1);
    Click(*dlg, "btnDeleteColumn");
    // Unlike the empty grid above, a grid with rows but no selection asks for one and deletes
    // nothing.
    EXPECT_EQ(messages_, std::vector<std::string>{"Please select the COLUMN you want to delete."});
    // Row 2 is "between", as the blank row at the top has moved the others down by one.
    grid->setCurrentCell(2, 0);
    Click(*dlg, "btnDeleteColumn");
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"", "first", "second"}));

    QTableWidget* indexes = Indexes(*dlg);
    Click(*dlg, "btnInsertIndex");
    EXPECT_EQ(indexes->rowCount(), 1);
    indexes->setCurrentCell(-1, -1);
    Click(*dlg, "btnDeleteIndex");
    EXPECT_EQ(messages_.back(), "Please select the INDEX you want to delete.");
    EXPECT_EQ(indexes->rowCount(), 1);

    // Clearing "Not Null" takes the key and auto-increment marks with it; the other rows keep theirs.
    AddColumns(*dlg, {{"k", "INTEGER", true, true, true}, {"m", "INTEGER", true, true, false}});
    // Three rows are left at this point, so the two just added are rows 3 and 4.
    const int k = 3;
    grid->item(k, Dlg::colNotNull)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(RowChecked(grid, k, Dlg::colPrimaryKey));
    EXPECT_FALSE(RowChecked(grid, k, Dlg::colAutoIncrement));
    EXPECT_TRUE(RowChecked(grid, k + 1, Dlg::colPrimaryKey));
    EXPECT_TRUE(RowChecked(grid, k + 1, Dlg::colNotNull));
    // Setting a mark leaves the others alone.
    grid->item(k, Dlg::colPrimaryKey)->setCheckState(Qt::Checked);
    EXPECT_TRUE(RowChecked(grid, k, Dlg::colPrimaryKey));
}

TEST_F(CreateTableTest, FieldTypeListSetsOrRestoresTheProposedTypes) {
    auto dlg = NewDlg();
    const TInitialColumns initial = {{"id", "INTEGER"}, {"Order Date", "DATE"}, {"note", ""}};
    dlg->SetTableName("my table(1)");
    dlg->SetInitialColumns(&initial);
    // The proposed name is cleaned before it is shown: the blank turns into an underscore and the
    // brackets are dropped.
    EXPECT_EQ(dlg->GetTableName(), "my_table1");
    QTableWidget* grid = Columns(*dlg);
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"id", "Order_Date", "note"}));
    // A column proposed without a type, here "note", is given NVARCHAR(255).
    EXPECT_EQ(Names(grid, Dlg::colDataType), (std::vector<std::string>{"INTEGER", "DATE", "NVARCHAR(255)"}));

    auto* list = dlg->findChild<QComboBox*>("cmbFieldType");
    // Chooses an entry as a user would. setCurrentIndex does not send activated, which Qt keeps
    // for choices made by the user, so the signal is sent by hand.
    const auto choose = [&](const QString& entry) {
        const int at = list->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        list->setCurrentIndex(at);
        emit list->activated(at);
    };
    choose("clob");
    EXPECT_EQ(Names(grid, Dlg::colDataType), (std::vector<std::string>{"clob", "clob", "clob"}));
    // A renamed column and one inserted by hand have no proposed type.
    grid->item(2, 0)->setText("remark");
    AddColumns(*dlg, {{"extra", "REAL"}});
    choose("Auto Detect");
    // Restoring goes by the column's name and overwrites what is there. "Order_Date" still gets
    // the type proposed for "Order Date", while "remark" and "extra" match nothing and end up
    // empty, so the REAL typed by hand is gone too.
    EXPECT_EQ(Names(grid, Dlg::colDataType), (std::vector<std::string>{"INTEGER", "DATE", "", ""}));
}

TEST_F(CreateTableTest, ChecksStopAtTheFirstFaultAndSelectItsCell) {
    struct Case {
        const char* what;
        std::string table;
        std::vector<Column> columns;
        std::vector<Index> indexes;
        std::string message;
        const char* page;  // nullptr: the table name field has the focus
        // The cell that must be current afterwards, counted from 0, whereas the messages count
        // rows from 1: "Row: 2" goes with row 1 here. -1 means that no cell is checked.
        int row, column;
    };
    // Each entry has one fault in an otherwise valid design. Names are compared without the blanks
    // around them, so " a " repeats "a", and index columns of " , " count as none. For a duplicate
    // the message names both rows and the later one is selected: rows 1 and 3 lead to the cell in
    // row index 2.
    const std::vector<Case> cases = {
        // A name meant to end the statement early is refused before anything runs.
        {"hostile name",
         "x\"; DROP TABLE t; --",
         {{"a", "INTEGER"}},
         {},
         "Table Name can not contain char \"   ; -  \".",
         nullptr,
         -1,
         -1},
        {"no name", "  ", {{"a", "INTEGER"}}, {}, "Please input Table Name", nullptr, -1, -1},
        {"bad name", "a;b", {{"a", "INTEGER"}}, {}, "Table Name can not contain char \" ;  \".", nullptr, -1, -1},
        {"no columns", "T", {}, {}, "No Field, Please add", "tabColumns", -1, -1},
        {"empty field name",
         "T",
         {{"a", "INTEGER"}, {" ", "INTEGER"}},
         {},
         "Please input Field Name, Row: 2",
         "tabColumns",
         1,
         Dlg::colFieldName},
        {"bad field name",
         "T",
         {{"a#b", "INTEGER"}},
         {},
         "Field Name can not contain char \" #  \". Row: 1",
         "tabColumns",
         0,
         Dlg::colFieldName},
        {"no type",
         "T",
         {{"a", "INTEGER"}, {"b", ""}},
         {},
         "Please select Data Type, Row: 2",
         "tabColumns",
         1,
         Dlg::colDataType},
        {"large-object key",
         "T",
         {{"a", "INTEGER"}, {"b", "blob", true, true}},
         {},
         "can not set primary key to data type blob",
         "tabColumns",
         1,
         Dlg::colPrimaryKey},
        {"duplicate column",
         "T",
         {{"a", "INTEGER"}, {"b", "INTEGER"}, {" a ", "TEXT"}},
         {},
         "Duplicate column name \"a\" at row 1 and row 3",
         "tabColumns",
         2,
         Dlg::colFieldName},
        {"empty index name",
         "T",
         {{"a", "INTEGER"}},
         {{"ix", "a"}, {"", "a"}},
         "Please input Index Name, Row: 2",
         "tabIndexes",
         1,
         Dlg::colIndexName},
        {"bad index name",
         "T",
         {{"a", "INTEGER"}},
         {{"ix(1)", "a"}},
         "Index Name can not contain char \" ( )  \". Row: 1",
         "tabIndexes",
         0,
         Dlg::colIndexName},
        {"no index columns",
         "T",
         {{"a", "INTEGER"}},
         {{"ix", " , "}},
         "Please input Columns, Row: 1",
         "tabIndexes",
         0,
         Dlg::colIndexColumns},
        {"duplicate index",
         "T",
         {{"a", "INTEGER"}},
         {{"ix", "a"}, {"iy", "a"}, {"ix", "a"}},
         "Duplicate index name \"ix\" at row 1 and row 3",
         "tabIndexes",
         2,
         Dlg::colIndexName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.clear();
        auto dlg = NewDlg();
        // The dialog has to be up, because the test looks at its visibility and at which child has
        // the focus.
        dlg->show();
        dlg->findChild<QLineEdit*>("edtTableName")->setText(QString::fromStdString(c.table));
        AddColumns(*dlg, c.columns);
        AddIndexes(*dlg, c.indexes);
        // The checks run from the SQL view too, and bring the grids back.
        dlg->ViewSql();
        Click(*dlg, "btnOK");
        // One message for both calls together: showing the SQL of a faulty design raises none, and
        // the check behind the OK button ends at the first fault it meets.
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_TRUE(errors_.empty());
        // Rejected is also the value of a dialog that has not been closed yet, so it is the
        // visibility checked below that shows the dialog stayed open.
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_FALSE(dlg->Created());
        EXPECT_TRUE(dlg->isVisible());
        if (!c.page) {
            // The dialog's focusWidget() gives the child that holds the focus within it, even when
            // the window is not the active one. That makes the check work on the offscreen
            // platform.
            EXPECT_EQ(dlg->focusWidget(), dlg->findChild<QLineEdit*>("edtTableName"));
            continue;
        }
        // The dialog was left in the SQL view by ViewSql, so the grids being current again shows
        // that the failed check switched back.
        EXPECT_EQ(dlg->findChild<QStackedWidget*>("stkView")->currentWidget()->objectName(), "pgcTable");
        EXPECT_EQ(Page(*dlg)->objectName(), c.page);
        if (c.row < 0) continue;
        const QTableWidget* grid = std::string(c.page) == "tabIndexes" ? Indexes(*dlg) : Columns(*dlg);
        EXPECT_EQ(grid->currentRow(), c.row);
        EXPECT_EQ(grid->currentColumn(), c.column);
        EXPECT_EQ(dlg->focusWidget(), grid);
        // The refused key mark is taken off; the row's other marks stay.
        if (std::string(c.what) == "large-object key") {
            EXPECT_FALSE(RowChecked(grid, 1, Dlg::colPrimaryKey));
            EXPECT_TRUE(RowChecked(grid, 1, Dlg::colNotNull));
        }
    }
    // Nothing reached the database.
    EXPECT_EQ(Tables(), std::vector<std::string>{"t"});
}

TEST_F(CreateTableTest, ViewSqlShowsTheStatementsWithoutCreating) {
    auto dlg = NewDlg();
    dlg->SetTableName("T");
    // The default is typed with blanks around it and without quotes; the statement expected below
    // has it as 'x'.
    AddColumns(*dlg, {{"id", "INTEGER", true, true, true}, {"name", "NVARCHAR(255)", false, false, false, " x "}});
    // Two indexes go in and one statement comes out. "by name" includes the key column id and is
    // left out, while "ix" is written as ix_T, with the table's name added to its own.
    AddIndexes(*dlg, {{"by name", " name , id", "UNIQUE"}, {"ix", "name"}});
    auto* view = dlg->findChild<QToolButton*>("btnView");
    auto* stack = dlg->findChild<QStackedWidget*>("stkView");
    // The menu's first action shows the SQL and the second the form, and the button takes over the
    // caption of the view chosen.
    view->menu()->actions().at(0)->trigger();
    EXPECT_EQ(Plain(view->text()), "View SQL");
    ASSERT_EQ(stack->currentWidget()->objectName(), "memViewSql");
    const auto* sql = dlg->findChild<QPlainTextEdit*>("memViewSql");
    EXPECT_TRUE(sql->isReadOnly());
    // Index columns are named without the blanks around them; the key column carries no index.
    EXPECT_EQ(sql->toPlainText().toStdString(),
              "create table [T] (\n"
              "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT,\n"
              "[name] NVARCHAR(255) DEFAULT 'x' \n"
              ")\n"
              "create index [ix_T] on [T] ([name])");
    // Looking at the SQL must leave the database as it was.
    EXPECT_EQ(Tables(), std::vector<std::string>{"t"});

    view->menu()->actions().at(1)->trigger();
    EXPECT_EQ(Plain(view->text()), "View Form");
    EXPECT_EQ(stack->currentWidget()->objectName(), "pgcTable");
    // The button itself goes to the other view.
    view->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), "memViewSql");
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(CreateTableTest, OkCreatesTheTableAsNamedAndReportsIt) {
    auto dlg = NewDlg();
    dlg->show();
    // Quotes and brackets are no separators: the name passes the checks and must be quoted whole.
    const std::string name = "q\"[x]";
    dlg->findChild<QLineEdit*>("edtTableName")->setText(QString::fromStdString(name));
    // The columns bring together what can go wrong in quoting and naming: two names that differ
    // only in case, a default with an apostrophe in it, and a name with a closing bracket and a
    // double quote.
    AddColumns(*dlg, {{"k", "INTEGER", true, true},
                      {"a", "TEXT", true},
                      {"A", "REAL"},
                      {"v", "NVARCHAR(255)", false, false, false, "it's"},
                      {"w]\"", "INTEGER"}});
    AddIndexes(*dlg, {{"by_v", "v, a", "UNIQUE"}});
    std::string message, sql;
    bool isError = true;
    // Set up before the click, which does not return until the message window is closed. The texts
    // are copied out here because the window may be gone once the click has returned.
    test::OnModal<TSqlMessageForm> closer([&](TSqlMessageForm* form) {
        message = form->Message();
        sql = form->Sql();
        isError = form->IsError();
        form->findChild<QPushButton*>("btnClose")->click();
    });
    Click(*dlg, "btnOK");
    EXPECT_EQ(closer.Seen(), 1);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(message, "Table created.");
    EXPECT_FALSE(isError);
    // The message window must show the same statements as the creator's preview, apart from the
    // carriage returns.
    EXPECT_EQ(sql, NoCr(creator_->GetPreview()));
    EXPECT_TRUE(dlg->Created());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // The name is one table, and t is still there.
    auto tables = Tables();
    // Sorted so that the comparison does not depend on the order in which the dictionary lists the
    // tables.
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (std::vector<std::string>{name, "t"}));
    auto info = factory_->GetDictionary().GetTableInfo("", name);
    // "A" differs from "a" only in case: the creator renames it, and "a" keeps its own settings.
    EXPECT_EQ(info->columnNames, (std::vector<std::string>{"k", "a", "A_2", "v", "w]\""}));
    EXPECT_EQ(info->columnTypes.Value("a"), "text");
    EXPECT_EQ(info->columnTypes.Value("A_2"), "nvarchar(255)");
    EXPECT_EQ(info->primaryKey.Value("k"), "1");
    // The user's own not-null mark reaches the table; the key's comes with the key.
    EXPECT_EQ(info->notNull.Value("a"), "-1");
    EXPECT_EQ(info->notNull.Value("v"), "0");
    // The apostrophe typed as it's is doubled inside the quoted default, as SQL requires.
    EXPECT_EQ(info->defaults.Value("v"), "'it''s'");
    ASSERT_EQ(info->indexColumns.Count(), 1u);
    // The index was typed as "v, a"; its columns come back in that order without the blank.
    EXPECT_EQ(info->indexColumns.Items()[0].second, "v,a");
}

TEST_F(CreateTableTest, AFailedCreateShowsTheDatabaseErrorAndStaysOpen) {
    auto dlg = NewDlg();
    dlg->show();
    // The fixture's database already has a table t, so the create statement is bound to fail.
    dlg->SetTableName("t");
    AddColumns(*dlg, {{"x", "INTEGER"}});
    AddIndexes(*dlg, {{"ix", "x"}});
    {
        // No window comes: the error box stands for it.
        test::OnModal<TSqlMessageForm> closer([](TSqlMessageForm* form) { form->reject(); });
        Click(*dlg, "btnOK");
        EXPECT_EQ(closer.Seen(), 0);
    }
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("already exists"), std::string::npos) << errors_[0];
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(dlg->Created());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    // The index must not be put on the table that was there before: t still has none, and its
    // columns are the old ones.
    EXPECT_EQ(factory_->GetDictionary().GetTableInfo("", "t")->indexColumns.Count(), 0u);
    EXPECT_EQ(factory_->GetDictionary().GetTableInfo("", "t")->columnNames, (std::vector<std::string>{"id", "name"}));

    // An executor that reports failure without an error: the window says so and the dialog stays.
    struct Refusing : TSqlExecutor {
        // Returns false without throwing, which is the difference from the failure above, and
        // notes each statement it was asked to run.
        bool Execute(const std::string& sql) override {
            run.push_back(sql);
            return false;
        }
        std::vector<std::string> run;
    } refusing;
    creator_->SetExecutor(&refusing);
    // A name that is still free, so that the refusal can come from the executor alone.
    dlg->SetTableName("u");
    std::string message, sql;
    test::OnModal<TSqlMessageForm> report([&](TSqlMessageForm* form) {
        message = form->Message();
        sql = form->Sql();
        form->reject();
    });
    Click(*dlg, "btnOK");
    EXPECT_EQ(message, "Table create failed.");
    EXPECT_EQ(sql, NoCr(creator_->GetPreview()));
    // The dialog still has the index row, but after the refused create statement nothing more is
    // run.
    EXPECT_EQ(refusing.run, std::vector<std::string>{creator_->CreateStatement()});
    EXPECT_FALSE(dlg->Created());
    EXPECT_TRUE(dlg->isVisible());
    // Still the one error from the first half: this time the failure is told in the message window
    // and not in an error box.
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(CreateTableTest, LoadedNamesAreMadeUniqueWithoutRegardToCase) {
    const std::string long255(255, 'n');
    // 251 letters and a suffix of four make 255 characters, so there is no room to add another
    // suffix.
    const std::string numbered = std::string(251, 'm') + "_005";  // cut off: "_005"
    struct Case {
        std::vector<std::string> columns;
        std::vector<std::string> shown;
    };
    // A repeated name gets "_001", and the result is checked again. In the first case "A" becomes
    // "A_001"; the third name then becomes "a_001", which differs from that only in case, and so
    // ends as "a_001_001". In the second, "x y" and "x.y" both turn into "x_y" before they are
    // compared. At 255 characters the last four give way to the number, and a number already there
    // is counted on, from "_005" to "_006" and "_007".
    const std::vector<Case> cases = {
        {{"a", "A", "a"}, {"a", "A_001", "a_001_001"}},
        {{"x y", "x.y", "X_Y"}, {"x_y", "x_y_001", "X_Y_001_001"}},
        {{long255, long255}, {long255, std::string(251, 'n') + "_001"}},
        {{numbered, numbered, numbered}, {numbered, std::string(251, 'm') + "_006", std::string(251, 'm') + "_007"}},
    };
    for (const auto& c : cases) {
        auto dlg = NewDlg();
        TTableInfo info;
        info.tableName = "T";
        info.columnNames = c.columns;
        dlg->LoadTableInfo(info);
        EXPECT_EQ(Names(Columns(*dlg)), c.shown) << c.columns[0].substr(0, 10);
    }
}

TEST_F(CreateTableTest, ViewOnlyShowsAnExistingTableAndCreatesNothing) {
    // Works on the file the fixture has already filled and has open: the new table is added beside
    // t, as the list of tables at the end shows.
    test::MakeDatabase(dir_.File("c.db"),
                       "create table counters (id INTEGER PRIMARY KEY AUTOINCREMENT, label VARCHAR(50) NOT NULL "
                       "DEFAULT 'none', note, \"it's\" TEXT);"
                       "create unique index ux_label on counters(label, note);"
                       "create index ix_note on counters(note);"
                       "insert into counters(label) values ('first');");
    auto dlg = NewDlg();
    dlg->SetViewOnly(true);
    dlg->LoadTableInfo(*factory_->GetDictionary().GetTableInfo("", "counters"));
    dlg->show();
    for (const char* name : {"btnInsertColumn", "btnDeleteColumn", "btnInsertIndex", "btnDeleteIndex"})
        EXPECT_TRUE(dlg->findChild<QPushButton*>(name)->isHidden()) << name;
    EXPECT_EQ(dlg->GetTableName(), "counters");
    QTableWidget* grid = Columns(*dlg);
    // Loaded names are cleaned like proposed ones, so the column it's is shown as "its".
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"id", "label", "note", "its"}));
    // Declared types appear in lower case, as the dictionary gives them. "note" was declared
    // without a type and shows the NVARCHAR(255) put in for a missing one.
    EXPECT_EQ(Names(grid, Dlg::colDataType),
              (std::vector<std::string>{"integer", "varchar(50)", "NVARCHAR(255)", "text"}));
    EXPECT_TRUE(RowChecked(grid, 0, Dlg::colPrimaryKey));
    EXPECT_TRUE(RowChecked(grid, 0, Dlg::colAutoIncrement));
    EXPECT_TRUE(RowChecked(grid, 1, Dlg::colNotNull));
    EXPECT_FALSE(RowChecked(grid, 1, Dlg::colPrimaryKey));
    EXPECT_FALSE(RowChecked(grid, 2, Dlg::colNotNull));
    EXPECT_EQ(dlg->findChild<QComboBox*>("cmbFieldType")->currentText(), "Auto Detect");
    QTableWidget* indexes = Indexes(*dlg);
    ASSERT_EQ(indexes->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // The row is identified by its index name, so the test does not depend on the order in
        // which the indexes are listed.
        const std::string index = CellText(indexes, row, Dlg::colIndexName);
        EXPECT_EQ(CellText(indexes, row, Dlg::colIndexColumns), index == "ux_label" ? "label,note" : "note");
        EXPECT_EQ(CellText(indexes, row, Dlg::colIndexType), index == "ux_label" ? "UNIQUE" : "NON_UNIQUE");
    }
    // "OK" only closes, even with a design that would otherwise be created.
    dlg->findChild<QLineEdit*>("edtTableName")->setText("copy");
    Click(*dlg, "btnOK");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->Created());
    EXPECT_TRUE(messages_.empty());
    auto tables = Tables();
    std::sort(tables.begin(), tables.end());
    // No table "copy" has appeared, although the name was free and the columns were filled in.
    EXPECT_EQ(tables, (std::vector<std::string>{"counters", "t"}));
}

TEST_F(CreateTableTest, ViewTableStructSaysWhatItShowsAndOffersNothingToEdit) {
    test::MakeDatabase(dir_.File("c.db"),
                       "create table orders (id INTEGER PRIMARY KEY, total REAL NOT NULL);"
                       "create index ix_total on orders(total);");
    bool seen = false;
    // ShowTableStruct opens the dialog modally and does not return until it is closed, so the
    // checks are made in here and end with the click on the button.
    test::OnModal<Dlg> look([&](Dlg* dlg) {
        seen = true;
        EXPECT_EQ(dlg->windowTitle().toStdString(), "Table Structure - orders");
        auto* ok = dlg->findChild<QPushButton*>("btnOK");
        EXPECT_EQ(Plain(ok->text()).toStdString(), "Close");
        EXPECT_EQ(ok->accessibleName().toStdString(), "Close");
        EXPECT_TRUE(ok->isVisible());
        // isVisible() can be used here, since the dialog is on the screen when this runs.
        EXPECT_FALSE(dlg->findChild<QPushButton*>("btnCancel")->isVisible());
        auto* name = dlg->findChild<QLineEdit*>("edtTableName");
        EXPECT_EQ(name->text().toStdString(), "orders");
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_FALSE(name->hasFrame());
        // The columns have the first focus, not the name (which would show selected).
        EXPECT_EQ(dlg->focusWidget(), Columns(*dlg));
        // The type list would rewrite the grid: not offered.
        EXPECT_FALSE(dlg->findChild<QComboBox*>("cmbFieldType")->isVisible());
        for (QTableWidget* grid : {Columns(*dlg), Indexes(*dlg)}) {
            ASSERT_GT(grid->rowCount(), 0) << grid->objectName().toStdString();
            // Two locks are checked. The edit triggers keep a key or a double click from opening
            // an editor, but check boxes can be toggled without them, so the flags of the single
            // cells are looked at as well.
            EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
            for (int row = 0; row < grid->rowCount(); ++row)
                for (int c = 0; c < grid->columnCount(); ++c) {
                    const Qt::ItemFlags flags = grid->item(row, c)->flags();
                    EXPECT_FALSE(flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
                        << grid->objectName().toStdString() << " " << row << "," << c;
                    EXPECT_TRUE(flags & Qt::ItemIsSelectable);
                }
        }
        // The marks still show what the table has.
        EXPECT_TRUE(RowChecked(Columns(*dlg), 0, Dlg::colPrimaryKey));
        EXPECT_TRUE(RowChecked(Columns(*dlg), 1, Dlg::colNotNull));
        ok->click();
    });
    ShowTableStruct(nullptr, *factory_, "", "orders");
    // Without this the test would also pass if no dialog had come up, because the checks above
    // would never have run.
    EXPECT_TRUE(seen);

    // The same dialog made editable again is the create dialog once more.
    auto dlg = NewDlg();
    dlg->SetViewOnly(true);
    dlg->LoadTableInfo(*factory_->GetDictionary().GetTableInfo("", "orders"));
    // The rows were loaded while the dialog was view-only, so leaving that mode has to give
    // existing cells their edit and check flags back, not just those added later.
    dlg->SetViewOnly(false);
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Create Table");
    EXPECT_EQ(Plain(dlg->findChild<QPushButton*>("btnOK")->text()).toStdString(), "OK");
    EXPECT_FALSE(dlg->findChild<QLineEdit*>("edtTableName")->isReadOnly());
    EXPECT_TRUE(Columns(*dlg)->item(0, Dlg::colFieldName)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(Columns(*dlg)->item(0, Dlg::colNotNull)->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(CreateTableTest, EveryGridColumnShowsWholeAtTheDefaultSize) {
    const QFont normal = QApplication::font();
    // A larger font widens the captions: the window grows to keep them whole.
    for (const auto& [viewOnly, points] : {std::pair{false, 0}, {true, 0}, {false, 3}}) {
        SCOPED_TRACE((viewOnly ? "view only +" : "create +") + std::to_string(points));
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() + points);
        QApplication::setFont(font);
        auto dlg = NewDlg();
        // The larger font is in force just while the dialog is built; putting it back here keeps
        // it out of the next round and the other tests.
        QApplication::setFont(normal);
        dlg->SetViewOnly(viewOnly);
        dlg->show();
        QApplication::processEvents();
        for (QTableWidget* grid : {Columns(*dlg), Indexes(*dlg)}) {
            // A page that is not current may not have been laid out yet, so each grid's page is
            // brought forward, and the events processed, before anything is measured.
            dlg->findChild<QTabWidget*>("pgcTable")->setCurrentWidget(grid->parentWidget());
            QApplication::processEvents();
            const QHeaderView* header = grid->horizontalHeader();
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (grid->isColumnHidden(c)) continue;
                const QString text = grid->horizontalHeaderItem(c)->text();
                SCOPED_TRACE(text.toStdString());
                // The right edge of the section must lie within the viewport, so the column can be
                // seen whole without scrolling sideways.
                EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), grid->viewport()->width());
                // The caption needs its own width and 8 pixels more: a text 60 pixels wide asks
                // for a section of at least 68.
                EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text) + 8);
            }
        }
    }
}

TEST_F(CreateTableTest, TheSqlMessageIsReadByAScreenReader) {
    TSqlMessageForm form;
    QLabel* label = form.findChild<QLabel*>("lblMessage");
    ASSERT_NE(label, nullptr);
    // Two messages on the same form, so the second round shows that what the screen reader gets
    // follows the change.
    for (const char* message : {"Table created.", "Table create failed."}) {
        form.SetMessage(message, false);
        const QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        // The name says what the label is and stays the same, while the description carries the
        // text now shown.
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Message");
        EXPECT_EQ(a->text(QAccessible::Description).toStdString(), message);
        EXPECT_EQ(form.Message(), message);
    }
}

TEST_F(CreateTableTest, TreeCommandsOpenTheDialogModally) {
    // "Create Table": an empty dialog; the name typed is kept whether or not a table was made.
    bool emptyAtStart = false;
    // The state is noted inside the action and checked after Execute has returned. The name is
    // typed before cancelling, to see that it reaches the caller all the same.
    test::OnModal<Dlg> cancel([&](Dlg* dlg) {
        emptyAtStart = dlg->GetTableName().empty() && Columns(*dlg)->rowCount() == 0 &&
                       Indexes(*dlg)->rowCount() == 0 && dlg->findChild<QComboBox*>("cmbSchema")->isHidden();
        dlg->findChild<QLineEdit*>("edtTableName")->setText("dropped");
        Click(*dlg, "btnCancel");
    });
    TNewTableCreator cancelled;
    EXPECT_FALSE(cancelled.Execute(nullptr, *factory_));
    EXPECT_TRUE(emptyAtStart);
    EXPECT_EQ(cancelled.TableName(), "dropped");

    std::unique_ptr<test::OnModal<TSqlMessageForm>> closer;
    std::string message;
    // The watcher above has stopped after its one window, so this dialog is left to the new one.
    test::OnModal<Dlg> create([&](Dlg* dlg) {
        dlg->SetTableName("made");
        AddColumns(*dlg, {{"id", "INTEGER"}});
        // A modal window on top of another: this action is still running when OK opens the message
        // window, so a second watcher has to be in place before the click. It is kept outside the
        // action, so it stays alive until the end of the test.
        closer = std::make_unique<test::OnModal<TSqlMessageForm>>([&](TSqlMessageForm* form) {
            message = form->Message();
            form->accept();
        });
        Click(*dlg, "btnOK");
    });
    TNewTableCreator created;
    EXPECT_TRUE(created.Execute(nullptr, *factory_));
    EXPECT_EQ(created.TableName(), "made");
    EXPECT_EQ(message, "Table created.");
    EXPECT_EQ(factory_->GetDictionary().GetTableInfo("", "made")->columnNames, std::vector<std::string>{"id"});

    // "View Table Struct": the table in view-only mode.
    std::vector<std::string> shown;
    bool viewOnly = false;
    test::OnModal<Dlg> view([&](Dlg* dlg) {
        shown = Names(Columns(*dlg));
        // Asks the dialog for its mode and also looks at a button, so that the mode is seen to
        // have taken effect.
        viewOnly = dlg->IsViewOnly() && dlg->findChild<QPushButton*>("btnInsertColumn")->isHidden();
        Click(*dlg, "btnOK");
    });
    ShowTableStruct(nullptr, *factory_, "", "t");
    EXPECT_EQ(shown, (std::vector<std::string>{"id", "name"}));
    EXPECT_TRUE(viewOnly);
    // Neither cancelling, creating nor viewing has raised an error box.
    EXPECT_TRUE(errors_.empty());
}
