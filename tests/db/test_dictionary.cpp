/*
 * Checks what the data dictionary reports about a SQLite file: table and view names, key
 * positions, types, defaults, indexes, and the SQL text it builds. The fixture's tests share one
 * schema, which is written into a temporary file before the factory opens it; the metadata is then
 * read through the factory's dictionary. Marks come back as text, "-1" for set and "0" for not
 * set, while primaryKey holds a column's position in the key. The last two tests stand apart: one
 * makes a database without any AUTOINCREMENT table, the other only turns declared types into
 * display text.
 */
#include <gtest/gtest.h>

#include "base/ULog.h"
#include "db/DbTestUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "support/TestEnv.h"

using namespace mt;

namespace {

// Only counters gets a row: fresh has AUTOINCREMENT but stays empty, and plainkey has no
// AUTOINCREMENT at all. The key of pair is declared as (b, a), against the column order, so that
// the two orders can be told apart.
const char* kSchema = R"SQL(
CREATE TABLE counters (id INTEGER PRIMARY KEY AUTOINCREMENT, label VARCHAR(50) NOT NULL DEFAULT 'none');
CREATE TABLE fresh (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);
CREATE TABLE plainkey (id INTEGER PRIMARY KEY, v TEXT);
CREATE TABLE pair (a INTEGER, b TEXT, amount DECIMAL(10,2) DEFAULT 0, note, PRIMARY KEY (b, a));
CREATE TABLE "order details" ("line no" INTEGER NOT NULL, "it's" NVARCHAR(20), "x[1]" CHAR(3), code TEXT UNIQUE);
CREATE UNIQUE INDEX ux_pair ON pair(amount, a);
CREATE INDEX ix_lines ON "order details"("it's", "line no");
CREATE VIEW v_pairs AS SELECT a, b FROM pair;
CREATE VIEW "a view" AS SELECT 1 AS one;
INSERT INTO counters (label) VALUES ('first');
)SQL";

// Members are destroyed in reverse order, so the factory goes before dir, the directory its open
// file lies in.
class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeDatabase(dir.File("d.db"), kSchema);
        factory = std::make_unique<TDBObjectFactory>("Sqlite");
        factory->GetConnection().database = dir.File("d.db");
        factory->GetConnection().Open();
    }
    TDBDictionary& Dict() { return factory->GetDictionary(); }

    test::TempDir dir;
    std::unique_ptr<TDBObjectFactory> factory;
};

}  // namespace

TEST_F(DictionaryTest, TablesAndViews) {
    // Compared whole: sorted by name, without the views and without sqlite_sequence, the table
    // SQLite itself adds for AUTOINCREMENT.
    EXPECT_EQ(Dict().GetTableNames(""),
              (std::vector<std::string>{"counters", "fresh", "order details", "pair", "plainkey"}));
    EXPECT_EQ(Dict().GetViewNames(""), (std::vector<std::string>{"a view", "v_pairs"}));
    EXPECT_TRUE(Dict().GetSchemaNames().empty());
    EXPECT_FALSE(Dict().SupportsSchemas());
    EXPECT_EQ(Dict().GetSelectAllSQL("", "order details"), "select * from [order details]");
    EXPECT_EQ(Dict().GetDropTableSQL("", "T"), "drop table [T]");
    EXPECT_EQ(Dict().GetDatabaseFile(), dir.File("d.db"));
}

// SQLite records an AUTOINCREMENT table in sqlite_sequence at its first insert, and the mark
// depends on that row. So counters has "-1", while the empty fresh looks the same as plainkey.
TEST_F(DictionaryTest, AutoIncrementOnlyAfterTheFirstInsert) {
    auto counters = Dict().GetTableInfo("", "counters");
    EXPECT_EQ(counters->primaryKey.Value("id"), "1");
    EXPECT_EQ(counters->autoIncrement.Value("id"), "-1");
    EXPECT_EQ(counters->columnTypes.Value("label"), "varchar(50)");
    EXPECT_EQ(counters->notNull.Value("label"), "-1");
    EXPECT_EQ(counters->notNull.Value("id"), "0");
    EXPECT_EQ(counters->defaults.Value("label"), "'none'");
    // A column without a default has no entry at all, which differs from an entry with empty text.
    EXPECT_FALSE(counters->defaults.Contains("id"));

    for (const char* table : {"fresh", "plainkey"}) {
        auto info = Dict().GetTableInfo("", table);
        EXPECT_EQ(info->primaryKey.Value("id"), "1") << table;
        EXPECT_FALSE(info->autoIncrement.Contains("id")) << table;
    }
}

TEST_F(DictionaryTest, CompositeKeyTypesAndIndexes) {
    auto pair = Dict().GetTableInfo("", "pair");
    EXPECT_EQ(pair->columnNames, (std::vector<std::string>{"a", "b", "amount", "note"}));
    // The value is the place in PRIMARY KEY (b, a), not in the table: b is 1 and a is 2.
    EXPECT_EQ(pair->primaryKey.Value("a"), "2");
    EXPECT_EQ(pair->primaryKey.Value("b"), "1");
    EXPECT_EQ(pair->columnTypes.Value("amount"), "decimal(10,2)");
    EXPECT_EQ(pair->columnTypes.Value("note"), "");
    EXPECT_EQ(pair->columnTypes.Value("a"), "integer");
    EXPECT_EQ(pair->defaults.Value("amount"), "0");
    // This map is keyed by column names and index names alike. Column b is only part of the key,
    // so it is not unique by itself.
    EXPECT_EQ(pair->uniqueness.Value("b"), "No");
    EXPECT_EQ(pair->uniqueness.Value("ux_pair"), "UNIQUE");
    EXPECT_EQ(pair->indexColumns.Value("ux_pair"), "amount,a");
    // SQLite makes this index itself for the composite key; its columns keep the key's order.
    EXPECT_EQ(pair->indexColumns.Value("sqlite_autoindex_pair_1"), "b,a");
    // The primary key's columns are returned, not those of ux_pair, and a comes first although the
    // key declares b first.
    EXPECT_EQ(Dict().GetUniqueIndexFields("", "pair"), (std::vector<std::string>{"a", "b"}));

    EXPECT_EQ(Dict().GetFieldTypes("", "pair"),
              (std::vector<std::string>{"a=integer", "b=text", "amount=decimal(10,2)", "note="}));
}

TEST_F(DictionaryTest, AwkwardNamesAreHandledAsNames) {
    auto info = Dict().GetTableInfo("", "order details");
    EXPECT_EQ(info->columnNames, (std::vector<std::string>{"line no", "it's", "x[1]", "code"}));
    EXPECT_EQ(info->columnTypes.Value("it's"), "nvarchar(20)");
    EXPECT_EQ(info->columnTypes.Value("x[1]"), "char(3)");
    EXPECT_EQ(info->notNull.Value("line no"), "-1");
    EXPECT_EQ(info->uniqueness.Value("ix_lines"), "NON_UNIQUE");
    EXPECT_EQ(info->indexColumns.Value("ix_lines"), "it's,line no");
    // The UNIQUE on code makes SQLite add an index named after the table, blank included.
    EXPECT_EQ(info->uniqueness.Value("sqlite_autoindex_order details_1"), "UNIQUE");
    EXPECT_TRUE(info->primaryKey.Items().empty());

    // A name built to change a statement is only ever a name.
    EXPECT_TRUE(Dict().GetTableInfo("", "x') UNION SELECT 1,2,3,4,5,6 --")->columnNames.empty());
    // Pasted into a quoted literal, this name would end the string early and find the real pair
    // table; an empty answer shows that it was looked up whole.
    EXPECT_TRUE(Dict().GetUniqueIndexFields("", "pair' --").empty());
}

TEST(DictionaryNoSequenceTest, DatabaseWithoutAutoIncrementTables) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("n.db"),
                       "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'x');");
    TDBObjectFactory factory("Sqlite");
    factory.GetConnection().database = dir.File("n.db");
    factory.GetConnection().Open();
    EXPECT_EQ(factory.GetDictionary().GetTableNames(""), std::vector<std::string>{"t"});
    auto info = factory.GetDictionary().GetTableInfo("", "t");
    EXPECT_EQ(info->primaryKey.Value("id"), "1");
    EXPECT_FALSE(info->autoIncrement.Contains("id"));
    // Reading the missing sqlite_sequence fails, yet the table info above is complete: the failure
    // ends up as an info line in the log. The search has to follow GetTableInfo, which causes that
    // line.
    EXPECT_NE(
        TDebugHelper::GetLogText().find("[info]\tTSqliteDBDictionary.GetConstraints: no such table: sqlite_sequence"),
        std::string::npos);
}

// A length of -1 reads as MAX, a numeric precision alone gets scale 0, and text loses its length.
// FieldTypeText differs in keeping the -1 as declared.
TEST(TypeTextTest, Rules) {
    const std::pair<const char*, const char*> cases[] = {
        {"VARCHAR(50)", "varchar(50)"},
        {"varchar(-1)", "varchar(MAX)"},
        {"DECIMAL(10,2)", "decimal(10,2)"},
        {"NUMERIC(8)", "numeric(8,0)"},
        {"CHAR(3)", "char(3)"},
        {"INTEGER", "integer"},
        {"", ""},
        {"UNSIGNED BIG INT", "unsigned big int"},
        {"TEXT(10)", "text"},
    };
    for (const auto& [declared, text] : cases)
        EXPECT_EQ(TDBDictionary::TypeText(TDBDictionary::ParseDeclaredType(declared)), text) << declared;
    EXPECT_EQ(TDBDictionary::FieldTypeText(TDBDictionary::ParseDeclaredType("varchar(-1)")), "varchar(-1)");
}
