// The statement API the layers above the database use instead of SQLite's own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;

namespace {

// A fresh database file with an open connection for each test. The connection is declared after
// the directory, so it is destroyed first, while its file's directory object still exists.
class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn_.database = dir_.File("query.db");
        // The file does not exist yet, and opening a missing file fails unless creation is asked
        // for.
        conn_.SetOption("ForceCreateDatabase", "True");
        conn_.Open();
    }

    std::string One(const std::string& sql) {
        TSqliteQuery q(conn_);
        q.Open(sql);
        return q.Eof() ? "<none>" : q.AsString(0);
    }

    test::TempDir dir_;
    TSqliteConnection conn_;
};

}  // namespace

TEST_F(StatementTest, ValueTextToRendersEveryStorageClassAsTheExportReadsIt) {
    using namespace std::string_literals;
    struct Case {
        const char* expression;
        std::string text;
    };
    // Covers both ends of the 64-bit range, a whole real that loses its fraction (2.0 gives "2"),
    // and reals too large for a double, which become Inf. Text keeps an embedded zero byte. Blobs
    // become upper-case hex, two digits a byte, so zeroblob(2) gives "0000". NULL, empty text and
    // an empty blob all give "", so the text alone cannot tell them apart.
    const Case cases[] = {
        {"0", "0"},
        {"-9223372036854775807 - 1", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"0.1", "0.1"},
        {"2.0", "2"},
        {"-1.5e-7", "-1.5e-07"},
        {"1e300", "1e+300"},
        {"1e999", "Inf"},
        {"-1e999", "-Inf"},
        {"'één'", "één"},
        {"'a' || char(0) || 'b'", "a\0b"s},
        {"''", ""},
        {"x'00ff10'", "00FF10"},
        {"zeroblob(2)", "0000"},
        {"x''", ""},
        {"NULL", ""},
    };
    for (const Case& c : cases) {
        TSqliteQuery q(conn_);
        q.Open("select " + std::string(c.expression));
        // Filled beforehand to show that the call replaces the old content, for NULL as well; a
        // caller can reuse one string for many values.
        std::string out = "left from the value before";
        q.ValueTextTo(0, out);
        EXPECT_EQ(out, c.text) << c.expression;
        q.Next();
        ASSERT_TRUE(q.Eof());
        // Past the last row the string must be emptied too, or a caller would take the previous
        // value for a current one.
        q.ValueTextTo(0, out);
        EXPECT_EQ(out, "") << "no current row: " << c.expression;
    }
}

TEST_F(StatementTest, PrepareTakesAScriptOneStatementAtATime) {
    using namespace std::string_literals;
    struct Step {
        std::string text;  // the statement's text, trimmed
        bool active;       // blanks and comments alone compile to nothing
        std::string last;  // its last row's first value
    };
    struct Case {
        std::string script;
        std::vector<Step> steps;
    };
    // A comment before a statement belongs to that statement's piece, while one after the last
    // semicolon forms a piece of its own that compiles to nothing.
    const Case cases[] = {
        {"create table t(a);\n -- a note\n insert into t values (1), (2);  select count(*) from t; /* end */ ",
         {{"create table t(a);", true, ""},
          {"-- a note\n insert into t values (1), (2);", true, ""},
          {"select count(*) from t;", true, "2"},
          {"/* end */", false, ""}}},
        {"select 1", {{"select 1", true, "1"}}},
        {"  ", {{"", false, ""}}},
        // SQL text ends at a zero byte: the statement before it takes the rest, which never runs.
        {"create table u(a); select 7;\0 drop table u;"s,
         {{"create table u(a);", true, ""}, {"select 7;\0 drop table u;"s, true, "7"}}},
    };
    for (const Case& c : cases) {
        // All scripts run on one connection, so tables made by an earlier case have to go before
        // the next one creates them.
        SqliteExecute(conn_, "drop table if exists t; drop table if exists u");
        std::vector<Step> steps;
        TSqliteQuery q(conn_);
        const char* end = c.script.data() + c.script.size();
        // Each round starts where the last Prepare stopped. The end pointer, not a zero byte,
        // bounds the script, and the limit of ten keeps a wrong split from running on.
        for (const char* p = c.script.data(); p < end && steps.size() < 10;) {
            const char* next = q.Prepare(p, end);
            ASSERT_GT(next, p) << c.script;
            // For "create table t(a);\n -- a note..." the first piece ends at the semicolon and
            // the second starts with the line break, hence the trim. Activity is read before
            // stepping; on an inactive piece Step returns false at once and last stays empty.
            Step step{Trim(std::string(p, next)), q.Active(), ""};
            while (q.Step()) step.last = q.AsString(0);
            steps.push_back(step);
            p = next;
        }
        ASSERT_EQ(steps.size(), c.steps.size()) << c.script;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].text, c.steps[i].text) << c.script;
            EXPECT_EQ(steps[i].active, c.steps[i].active) << c.steps[i].text;
            EXPECT_EQ(steps[i].last, c.steps[i].last) << c.steps[i].text;
        }
    }
    // The last case created u, and the drop behind its zero byte did not run, so the table is
    // still there.
    EXPECT_EQ(One("select count(*) from sqlite_schema where name = 'u'"), "1");
}

// SQLite's own step call resets a finished statement and runs it again. The query has to remember
// that it is done, or the further Step and Next here would insert more rows.
TEST_F(StatementTest, ADoneStatementIsNotRunAgain) {
    SqliteExecute(conn_, "create table t(a)");
    TSqliteQuery q(conn_);
    q.Prepare("insert into t values (1)");
    // Preparing runs nothing, so the end is not known until the first Step.
    EXPECT_FALSE(q.Eof());
    EXPECT_FALSE(q.Step());
    EXPECT_TRUE(q.Eof());
    EXPECT_FALSE(q.Step());
    q.Next();
    EXPECT_EQ(One("select count(*) from t"), "1");
}

TEST_F(StatementTest, PrepareRaisesTheEngineMessage) {
    TSqliteQuery q(conn_);
    EXPECT_EQ(ErrorOf([&] { q.Prepare("select * from nosuch"); }), "no such table: nosuch");
    // A failed Prepare leaves the query without a statement; the same object can still be used for
    // another try.
    EXPECT_FALSE(q.Active());
    conn_.Close();
    EXPECT_EQ(ErrorOf([&] { q.Prepare("select 1"); }), "Connection is not opened");
}

TEST_F(StatementTest, BoundValuesKeepTheirTypeAndChangedRowsAreCounted) {
    SqliteExecute(conn_, "create table t(k integer primary key, v)");
    struct Case {
        const char* type;
        std::string text;
        void (*bind)(TSqliteQuery&, int);
    };
    const Case cases[] = {
        {"null", "", [](TSqliteQuery& q, int n) { q.BindNull(n); }},
        {"integer", "-9223372036854775808", [](TSqliteQuery& q, int n) { q.BindInteger(n, INT64_MIN); }},
        {"real", "0.25", [](TSqliteQuery& q, int n) { q.BindFloat(n, 0.25); }},
        {"text", std::string("a\0b", 3),
         [](TSqliteQuery& q, int n) {
             const std::string gone("a\0b", 3);  // copied: it is gone before the statement runs
             q.BindText(n, gone);
         }},
        {"blob", "00AB",
         [](TSqliteQuery& q, int n) {
             const unsigned char bytes[] = {0x00, 0xAB};
             q.BindBlob(n, bytes, sizeof bytes);
         }},
    };
    // The total runs on for as long as the connection is open, so only the difference from here
    // counts.
    const std::int64_t before = SqliteTotalChanges(conn_);
    TSqliteQuery insert(conn_);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        insert.Prepare("insert into t values (?1, ?2)");
        // The case's index becomes the key, which lets "order by k" return the rows in the order
        // of the cases.
        insert.BindInteger(1, static_cast<std::int64_t>(i));
        cases[i].bind(insert, 2);
        // An insert yields no row: false here means that it has run to its end.
        EXPECT_FALSE(insert.Step());
        EXPECT_EQ(SqliteChanges(conn_), 1) << cases[i].type;
    }
    EXPECT_EQ(SqliteTotalChanges(conn_) - before, static_cast<std::int64_t>(std::size(cases)));
    // Rows that match are counted even if their values stay the same. Key 0 is left out, so five
    // rows give 4.
    SqliteExecute(conn_, "update t set k = k where k > 0");
    EXPECT_EQ(SqliteChanges(conn_), static_cast<std::int64_t>(std::size(cases)) - 1);

    TSqliteQuery q(conn_);
    std::size_t i = 0;
    std::string text;
    for (q.Open("select typeof(v), v from t order by k"); !q.Eof(); q.Next(), ++i) {
        // Stops before indexing past the cases if there are too many rows; the check after the
        // loop catches too few.
        ASSERT_LT(i, std::size(cases));
        EXPECT_EQ(q.AsString(0), cases[i].type);
        q.ValueTextTo(1, text);
        EXPECT_EQ(text, cases[i].text) << cases[i].type;
    }
    EXPECT_EQ(i, std::size(cases));
}

TEST_F(StatementTest, ExecuteRaisesTheEngineMessageAndAClosedConnectionCountsNothing) {
    EXPECT_EQ(ErrorOf([&] { SqliteExecute(conn_, "insert into nosuch values (1)"); }), "no such table: nosuch");
    SqliteExecute(conn_, "create table t(a); insert into t values (1); insert into t values (2)");
    // Two inserts ran, but this counts only the last statement: 1, against a total of 2.
    EXPECT_EQ(SqliteChanges(conn_), 1);
    EXPECT_EQ(SqliteTotalChanges(conn_), 2);
    conn_.Close();
    EXPECT_EQ(SqliteChanges(conn_), 0);
    EXPECT_EQ(SqliteTotalChanges(conn_), 0);
    // On a closed connection these three calls must pass without raising, unlike SqliteExecute
    // below.
    SqliteInterrupt(conn_);
    SqliteLock(conn_, true);
    SqliteLock(conn_, false);
    EXPECT_EQ(ErrorOf([&] { SqliteExecute(conn_, "select 1"); }), "Connection is not opened");
}

// The error text is written by the runner and read only after join, so the flag is the only thing
// both threads use at the same time.
TEST_F(StatementTest, InterruptFromAnotherThreadStopsTheRunningStatement) {
    std::atomic<bool> done{false};
    std::string error;
    std::thread runner([&] {
        // Would count for hours.
        error = ErrorOf([&] {
            TSqliteQuery q(conn_);
            // The count needs all rows of an endless recursion before it has its first row, so
            // Open itself does not return until interrupted.
            q.Open("with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) from n");
        });
        done = true;
    });
    // An interrupt that comes before the statement starts is dropped by SQLite: repeat until it stops.
    while (!done) {
        SqliteInterrupt(conn_);
        std::this_thread::yield();
    }
    runner.join();
    EXPECT_EQ(error, "interrupted");
}

TEST_F(StatementTest, TheConnectionLockIsRecursiveAndOtherThreadsWaitForItsRelease) {
    SqliteExecute(conn_, "create table t(a)");
    // Taken twice by one thread, so it needs two releases. With one missing, the insert below
    // would still work but the other thread would not get in.
    SqliteLock(conn_, true);
    SqliteLock(conn_, true);
    SqliteExecute(conn_, "insert into t values (1)");  // the holding thread itself is not held up
    SqliteLock(conn_, false);
    SqliteLock(conn_, false);
    std::string seen;
    std::thread other([&] { seen = One("select count(*) from t"); });
    other.join();  // would wait for ever if a lock were left taken
    // The other thread sees the row that was inserted while the lock was held.
    EXPECT_EQ(seen, "1");
}
