// Posting the cached edits of a query result: where rows go back to, the statements for deleted,
// changed and inserted rows in one savepoint, and a post that fails writing nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/UErrors.h"
#include "db/DbTestUtil.h"
#include "db/UCachedUpdates.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "support/TestEnv.h"

using namespace mt;

namespace {

// Holds one database file in a temporary folder and one connection to it. Members are destroyed in
// reverse order, so db_ closes before dir_ goes; keep them declared this way round.
class CachedUpdatesTest : public ::testing::Test {
protected:
    // The script runs on a handle of MakeDatabase's own, which is closed again before db_ opens
    // the file. Call this once, before Find, Rows or Post.
    void Open(const std::string& script) {
        const std::string file = dir_.File("p.db");
        test::MakeDatabase(file, script);
        db_.database = file;
        db_.Open();
    }
    // The table's rows, "a|b" each, in rowid order.
    std::vector<std::string> Rows(const std::string& table) {
        std::vector<std::string> rows;
        TSqliteQuery q(db_);
        for (q.Open("select * from " + table + " order by rowid"); !q.Eof(); q.Next()) {
            std::string row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row += (i ? "|" : "") + (q.IsNull(i) ? std::string("NULL") : q.AsString(i));
            rows.push_back(row);
        }
        return rows;
    }
    // The query ends when this returns, while the tests go on using the result, so TCachedUpdates
    // must not depend on q afterwards.
    TCachedUpdates Find(const std::string& select) {
        TSqliteQuery q(db_);
        q.Open(select);
        TCachedUpdates updates;
        updates.FindUpdateTable(q);
        return updates;
    }

    test::TempDir dir_;
    TSqliteConnection db_;
};

const TCellValue kNull{};

}  // namespace

TEST_F(CachedUpdatesTest, OnlyAResultFromOneTableCanBeWrittenBack) {
    Open(
        "create table a(id integer primary key, name text, n integer); create table b(id integer, v);"
        "create table \"x\"\"y\"(k);");
    // The expression takes index 2, which moves the plain column n to index 3.
    TCachedUpdates one = Find("select id, name, n * 2, n from a");
    EXPECT_EQ(one.Table(), "\"main\".\"a\"");
    EXPECT_TRUE(one.IsTableColumn(0));
    EXPECT_FALSE(one.IsTableColumn(2));  // an expression
    EXPECT_TRUE(one.KeepsText(1));
    EXPECT_FALSE(one.KeepsText(3));
    EXPECT_FALSE(Find("select a.id, b.v from a join b on a.id = b.id").IsEditable());
    EXPECT_FALSE(Find("select 1, 'x'").IsEditable());
    // A table name is quoted with its schema, and a quote inside the name is doubled: x"y is
    // reported as "x""y".
    EXPECT_EQ(Find("select * from \"x\"\"y\"").Table(), "\"main\".\"x\"\"y\"");
}

// Covers the four kinds of row in one post: a deleted one, a changed one, an untouched one and
// inserted ones.
TEST_F(CachedUpdatesTest, DeletedChangedAndInsertedRowsArePostedTogether) {
    Open(
        "create table a(id integer primary key, name text, n integer default 5);"
        "insert into a values (1, 'Ann', 1), (2, 'Bob', 2), (3, 'Cy', 3);");
    const TCachedUpdates updates = Find("select id, name, n from a");
    const std::vector<TCellRow> deleted = {{TCellValue::Integer(2), TCellValue::Text("Bob"), TCellValue::Integer(2)}};
    const TCellRow annRead = {TCellValue::Integer(1), TCellValue::Text("Ann"), TCellValue::Integer(1)};
    const TCellRow annNow = {TCellValue::Integer(1), TCellValue::Text("Anna"), kNull};
    const TCellRow cy = {TCellValue::Integer(3), TCellValue::Text("Cy"), TCellValue::Integer(3)};
    const TCellRow added = {kNull, TCellValue::Text("Dee"), TCellValue::Text("7")};
    const TCellRow empty = {kNull, kNull, kNull};
    // Each posted row gives its present values, the values it was read with (nullptr when there
    // are none) and whether it is to be inserted. Cy has no read values and is not an insert, so
    // it stays as it is.
    updates.Post(db_, deleted,
                 {{&annNow, &annRead, false}, {&cy, nullptr, false}, {&added, nullptr, true}, {&empty, nullptr, true}});
    // Ann's cleared n is written as NULL, but the nulls of inserted rows let the table decide: the
    // empty row gets the default 5 for n. Ids follow the highest one left, 3, giving 4 and 5, and
    // the text "7" is stored as a number by the integer column.
    EXPECT_EQ(Rows("a"), (std::vector<std::string>{"1|Anna|NULL", "3|Cy|3", "4|Dee|7", "5|NULL|5"}));
}

// The table has no key, so a row can be found again only by the values it was read with: xRead
// fits two rows and gone fits none.
TEST_F(CachedUpdatesTest, APostThatMeetsNoRowOrSeveralWritesNothing) {
    Open("create table t(name text, n integer); insert into t values ('x', 1), ('x', 1), ('y', 2);");
    const TCachedUpdates updates = Find("select name, n from t");
    // This delete would succeed by itself. Posting it along with each bad row shows that work
    // already done is taken back.
    const std::vector<TCellRow> deleteY = {{TCellValue::Text("y"), TCellValue::Integer(2)}};
    const TCellRow xRead = {TCellValue::Text("x"), TCellValue::Integer(1)};
    const TCellRow xNow = {TCellValue::Text("x"), TCellValue::Integer(9)};
    const TCellRow gone = {TCellValue::Text("z"), TCellValue::Integer(3)};
    const TCellRow goneNow = {TCellValue::Text("z"), TCellValue::Integer(4)};
    struct Case {
        const char* what;
        TPostedRow row;
        std::string message;
    };
    const Case cases[] = {
        {"two rows look the same",
         {&xNow, &xRead, false},
         "The row to update is not unique; add the table's key to the query."},
        {"the row is gone",
         {&goneNow, &gone, false},
         "The row to update was not found; it may have been changed or deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            updates.Post(db_, deleteY, {c.row});
            // Reached only when Post returns without raising, which would otherwise let the case
            // pass unnoticed.
            ADD_FAILURE() << "posted";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The delete before it is undone too.
        EXPECT_EQ(Rows("t"), (std::vector<std::string>{"x|1", "x|1", "y|2"}));
    }
    // A database error is raised as the database words it, and nothing stays either.
    const TCellRow bad = {TCellValue::Text("w"), TCellValue::Integer(1)};
    // In SQLite, raise(abort) undoes just the statement that fired the trigger. The earlier delete
    // of y therefore comes back only if Post rolls back its own savepoint.
    SqliteExecute(db_,
                  "create trigger no_w before insert on t when new.name = 'w' begin select raise(abort, 'no w'); end");
    try {
        updates.Post(db_, deleteY, {{&bad, nullptr, true}});
        ADD_FAILURE() << "posted";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("no w"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Rows("t"), (std::vector<std::string>{"x|1", "x|1", "y|2"}));
}
