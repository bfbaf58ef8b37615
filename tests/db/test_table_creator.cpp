// Table creation: names cleaned and checked, the statements built from a table description, and
// their run on a real database.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/DbTestUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "db/UTableCreator.h"
#include "db/UUniSqlExecutor.h"
#include "support/TestEnv.h"

using namespace mt;

namespace {

// Sets only the name and columns. Everything else stays empty, so a test states just the types,
// keys and indexes it is about.
TTableInfo Table(const std::string& name, const std::vector<std::string>& columns) {
    TTableInfo info;
    info.tableName = name;
    info.columnNames = columns;
    return info;
}

}  // namespace

TEST(TableCreatorTest, NamesAreCleanedAndChecked) {
    TSqliteTableCreator creator;
    // Plain brackets vanish while full-width ones become underscores, and a whole <br> counts as
    // one separator. A dot does not always cut the prefix: "Customers.Customer" keeps its last
    // part, but "x.y" becomes "x_y".
    const std::pair<const char*, const char*> fields[] = {
        {"Order Date", "Order_Date"},
        {"a(b)", "ab"},
        {"x.y", "x_y"},
        {"Customers.Customer", "Customer"},
        {"dbo.Customers.Customer", "Customer"},
        {"  [\"Price\"] ", "Price"},
        {"Ship-Date.Date", "Ship_Date"},
        {"a+b<br>c", "a_b_c"},
        {"名前（全角）", "名前_全角_"},
    };
    for (const auto& [text, expected] : fields) EXPECT_EQ(creator.CleanFieldName(text), expected) << text;
    // The same text as a field name gives "Customer"; a table name keeps both parts.
    EXPECT_EQ(creator.CleanTableName("Customers.Customer"), "Customers_Customer");

    // The checks return the error text, and an empty string means the name is accepted. They
    // change nothing, unlike the Clean methods.
    EXPECT_EQ(creator.CheckTableName("fine_name"), "");
    EXPECT_EQ(creator.CheckFieldName(std::string(256, 'a')), "Field Name length can not > 255.");
    EXPECT_EQ(creator.CheckFieldName(std::string(255, 'a')), "");
    EXPECT_EQ(creator.CheckTableName("a(b) c"), "Table Name can not contain char \" ( )    \".");
    EXPECT_EQ(creator.CheckIndexName("ix#1"), "Index Name can not contain char \" #  \".");
    // Names are cut to the limit in characters, never inside one.
    EXPECT_EQ(creator.CleanTableName(std::string(300, 'b')), std::string(255, 'b'));
    // Each é takes two bytes in UTF-8. The cut keeps 255 characters, which is 510 bytes; cutting
    // at 255 bytes would split the 128th character.
    std::string accented, cut;
    for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";  // é
    for (int i = 0; i < 255; ++i) cut += "\xC3\xA9";
    EXPECT_EQ(creator.CleanFieldName(accented), cut);
}

TEST(TableCreatorTest, StatementsFollowTheDescription) {
    TSqliteTableCreator creator;
    // Auto increment carries the key: no constraint clause.
    TTableInfo t = Table("T", {"id", "name"});
    t.columnTypes.SetValue("id", "INTEGER");
    // The value is the column's position within the key, while yes/no settings such as
    // autoIncrement use "-1". A column without a type, like name, becomes NVARCHAR(255).
    t.primaryKey.SetValue("id", "1");
    // SQLite takes AUTOINCREMENT only right behind PRIMARY KEY on an INTEGER column, so the key
    // must be written in the column itself.
    t.autoIncrement.SetValue("id", "-1");
    t.defaults.SetValue("name", "x");
    creator.SetTableInfo(&t);
    creator.Build();
    EXPECT_EQ(creator.CreateStatement(),
              "create table [T] (\r\n"
              "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT,\r\n"
              "[name] NVARCHAR(255) DEFAULT 'x' \r\n"
              ")");

    // Two key columns, duplicate names, a unique index on a key column and two indexes named alike.
    TTableInfo p = Table("T", {"a", "b", "ID", "id", "note"});
    p.primaryKey.SetValue("a", "1");
    p.primaryKey.SetValue("b", "2");
    // Column names in SQLite ignore case, so "id" clashes with "ID" and becomes "id_2". The type
    // belongs to "ID" alone, and the renamed column gets the default type.
    p.columnTypes.SetValue("ID", "INTEGER");
    p.notNull.SetValue("note", "-1");
    // The quote has to be doubled inside the SQL literal, giving 'it''s'.
    p.defaults.SetValue("note", "it's");
    // The primary key already covers column a, so this index yields no statement: three are
    // described and two are built.
    p.indexColumns.SetValue("ux_a", "a");
    p.uniqueness.SetValue("ux_a", "UNIQUE");
    p.indexColumns.SetValue("ix", "note");
    p.indexColumns.SetValue("ix_t", "ID,note");
    p.uniqueness.SetValue("ix_t", "UNIQUE");
    creator.SetTableInfo(&p);
    creator.Build();
    EXPECT_EQ(creator.ColumnNames(), (std::vector<std::string>{"a", "b", "ID", "id_2", "note"}));
    EXPECT_EQ(creator.CreateStatement(),
              "create table [T] (\r\n"
              "[a] NVARCHAR(255) not null ,\r\n"
              "[b] NVARCHAR(255) not null ,\r\n"
              "[ID] INTEGER,\r\n"
              "[id_2] NVARCHAR(255),\r\n"
              "[note] NVARCHAR(255) DEFAULT 'it''s'  not null ,\r\n"
              "CONSTRAINT [pk_T] PRIMARY KEY([a],[b])\r\n"
              ")");
    ASSERT_EQ(creator.IndexStatements().size(), 2u);
    EXPECT_EQ(creator.IndexStatements()[0], "create index [ix_T] on [T] ([note])");
    // "ix_t" already ends with the table's name; as "ix_T" was taken, its last three characters
    // become "_" and a number below 100.
    const std::string second = creator.IndexStatements()[1];
    // Only the shape is checked, not the number. "ix_t" without its last three characters leaves
    // "i", and "_" with the number follows.
    EXPECT_EQ(second.rfind("create unique index [i_", 0), 0u) << second;
    EXPECT_NE(second.find("] on [T] ([ID],[note])"), std::string::npos) << second;
    // Index names ignore case as well, so neither spelling may be used again after "ix_T".
    EXPECT_EQ(second.find("[ix_T]"), std::string::npos) << second;
    EXPECT_EQ(second.find("[ix_t]"), std::string::npos) << second;
    EXPECT_EQ(creator.GetPreview(),
              creator.CreateStatement() + "\r\n" + creator.IndexStatements()[0] + "\r\n" + second);
}

TEST(TableCreatorTest, ExecuteCreatesTheTableAndIndexesAsThemselves) {
    test::TempDir dir;
    TDBObjectFactory factory("Sqlite");
    factory.GetConnection().database = dir.File("c.db");
    factory.GetConnection().SetOption("ForceCreateDatabase", "True");
    factory.GetConnection().Open();
    auto creator = TDBObjectFactory::CreateTableCreator("Sqlite");
    // Building statements needs no database, but Execute runs them through this executor, so it
    // has to be set first.
    creator->SetExecutor(&factory.GetSqlExecutor());
    // A hostile name is created as itself, and nothing else runs.
    const std::string name = "x\"; DROP TABLE t; --";
    TTableInfo info = Table(name, {"k", "v"});
    info.primaryKey.SetValue("k", "1");
    info.indexColumns.SetValue("by v", "v");
    creator->SetTableInfo(&info);
    EXPECT_TRUE(creator->Execute());
    auto& dictionary = factory.GetDictionary();
    EXPECT_EQ(dictionary.GetTableNames(""), std::vector<std::string>{name});
    auto table = dictionary.GetTableInfo("", name);
    EXPECT_EQ(table->columnNames, (std::vector<std::string>{"k", "v"}));
    EXPECT_EQ(table->primaryKey.Value("k"), "1");
    // Blanks leave index names, the table's too.
    std::string indexName = "byv_" + name;
    indexName.erase(std::remove(indexName.begin(), indexName.end(), ' '), indexName.end());
    EXPECT_TRUE(table->indexColumns.Contains(indexName)) << creator->GetPreview();

    // A statement that fails raises the database's message; the indexes do not run.
    const std::size_t indexes = dictionary.GetTableInfo("", name)->indexColumns.Items().size();
    TTableInfo again = Table(name, {"k"});
    // Column k exists in the table already there, so this index could be created if Execute went
    // on after the failed create. The unchanged index count shows that it stops.
    again.indexColumns.SetValue("other", "k");
    creator->SetTableInfo(&again);
    EXPECT_NE(test::ErrorOf([&] { creator->Execute(); }).find("already exists"), std::string::npos);
    EXPECT_EQ(dictionary.GetTableInfo("", name)->indexColumns.Items().size(), indexes);
}
