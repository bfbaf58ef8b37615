// A new table's design as the create-table dialog's grids give it: the checks that stop at the
// first fault with its row and cell, and the description the table creator builds from.
#include <gtest/gtest.h>

#include "db/UTableCreator.h"
#include "db/UTableDesign.h"

using namespace mt;

namespace {
// Builds a design from its parts; the schema stays at its default, so a test that needs one sets
// it afterwards.
TTableDesign Design(std::string table, std::vector<TColumnDesign> columns, std::vector<TIndexDesign> indexes = {}) {
    TTableDesign design;
    design.tableName = std::move(table);
    design.columns = std::move(columns);
    design.indexes = std::move(indexes);
    return design;
}
}  // namespace

TEST(TableDesignTest, ChecksStopAtTheFirstFaultAndNameItsCell) {
    const TSqliteTableCreator creator;
    using P = TDesignPart;
    using F = TDesignField;
    // The row counts from 0, while the message counts from 1: row 1 goes with "Row: 2". A row of
    // -1 means that the fault belongs to no single row.
    struct Case {
        const char* what;
        TTableDesign design;
        std::string message;
        P part;
        int row;
        F field;
        bool clearsKey;
    };
    const TColumnDesign a{"a", "INTEGER"};
    // Each design breaks one rule. Forbidden characters are listed once each, however often they
    // occur: the first name has two semicolons, the message one. For duplicates the message names
    // both rows, but the fault points at the later one, so twins at rows 1 and 3 give row 2. An
    // index column list of blanks and commas counts as empty.
    const Case cases[] = {
        {"hostile name", Design("x\"; DROP TABLE t; --", {a}), "Table Name can not contain char \"   ; -  \".",
         P::dpTableName, -1, F::dfName, false},
        {"no name", Design("  ", {a}), "Please input Table Name", P::dpTableName, -1, F::dfName, false},
        {"no columns", Design("T", {}), "No Field, Please add", P::dpColumns, -1, F::dfName, false},
        {"empty field name", Design("T", {a, {"", "INTEGER"}}), "Please input Field Name, Row: 2", P::dpColumns, 1,
         F::dfName, false},
        {"bad field name", Design("T", {{"a#b", "INTEGER"}}), "Field Name can not contain char \" #  \". Row: 1",
         P::dpColumns, 0, F::dfName, false},
        {"no type", Design("T", {a, {"b", ""}}), "Please select Data Type, Row: 2", P::dpColumns, 1, F::dfType, false},
        {"large-object key", Design("T", {a, {"b", "blob", "", true, true}}),
         "can not set primary key to data type blob", P::dpColumns, 1, F::dfPrimaryKey, true},
        {"duplicate column", Design("T", {a, {"b", "INTEGER"}, {"a", "TEXT"}}),
         "Duplicate column name \"a\" at row 1 and row 3", P::dpColumns, 2, F::dfName, false},
        {"empty index name", Design("T", {a}, {{"ix", "a"}, {"", "a"}}), "Please input Index Name, Row: 2",
         P::dpIndexes, 1, F::dfName, false},
        {"bad index name", Design("T", {a}, {{"ix(1)", "a"}}), "Index Name can not contain char \" ( )  \". Row: 1",
         P::dpIndexes, 0, F::dfName, false},
        {"no index columns", Design("T", {a}, {{"ix", " , "}}), "Please input Columns, Row: 1", P::dpIndexes, 0,
         F::dfIndexColumns, false},
        {"duplicate index", Design("T", {a}, {{"ix", "a"}, {"iy", "a"}, {"ix", "a"}}),
         "Duplicate index name \"ix\" at row 1 and row 3", P::dpIndexes, 2, F::dfName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TDesignFault> fault = c.design.Check(creator);
        // An assertion, not an expectation, because the lines below read through the optional.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->message, c.message);
        EXPECT_EQ(fault->part, c.part);
        EXPECT_EQ(fault->row, c.row);
        // Without a row there is no cell, so the field is not compared.
        if (c.row >= 0) {
            EXPECT_EQ(fault->field, c.field);
        }
        // Set only for the large-object key, where the fault also asks for the key mark to be
        // taken off.
        EXPECT_EQ(fault->clearsPrimaryKey, c.clearsKey);
    }
    // Column names compare exactly: "a" and "A" are two columns to the checks.
    EXPECT_FALSE(Design("T", {a, {"A", "TEXT"}}, {{"ix", "a, A", kUniqueIndex}}).Check(creator).has_value());
}

// The description keeps every column in columnNames but has one entry per name in the other lists,
// compared without case; marks are stored as "-1" or "0".
TEST(TableDesignTest, TheDescriptionKeepsMarksOnceAndIndexColumnsWithoutBlanks) {
    // The three flags of a column are not null, primary key and auto increment, in that order.
    // NAME differs from name in type, default and both of the first two flags, so anything it
    // overwrote would show.
    TTableDesign design = Design("  T  ",
                                 {{"id", "INTEGER", "", true, true, true},
                                  {"name", "TEXT", "'none'", true, false, false},
                                  {"NAME", "INTEGER", "7", false, true, false},
                                  {"note", "", "", false, false, false}},
                                 {{"ix_name", " name ,  id ", kUniqueIndex}, {"ix_note", "note", "something"}});
    design.schema = "main";
    const TTableInfo info = design.ToTableInfo();
    EXPECT_EQ(info.schema, "main");
    // The blanks around the table name are gone.
    EXPECT_EQ(info.tableName, "T");
    EXPECT_EQ(info.columnNames, (std::vector<std::string>{"id", "name", "NAME", "note"}));
    EXPECT_EQ(info.columnTypes.Value("id"), "INTEGER");
    // The case twin "NAME" gets no entries of its own: "name" keeps its type, default and marks.
    EXPECT_EQ(info.columnTypes.Value("name"), "TEXT");
    EXPECT_EQ(info.defaults.Value("name"), "'none'");
    EXPECT_EQ(info.notNull.Value("name"), "-1");
    // NAME has the key mark; a "-1" here would mean that it had leaked into name. An unset key
    // mark reads as empty text, whereas the other two marks read "0".
    EXPECT_EQ(info.primaryKey.Value("name"), "");
    // Here the value is just a mark, not a position within the key.
    EXPECT_EQ(info.primaryKey.Value("id"), "-1");
    EXPECT_EQ(info.autoIncrement.Value("id"), "-1");
    EXPECT_EQ(info.autoIncrement.Value("name"), "0");
    EXPECT_EQ(info.columnTypes.Value("note"), "");
    EXPECT_EQ(info.notNull.Value("note"), "0");
    // Blanks around each column are dropped, but the order stays, since it matters to an index.
    EXPECT_EQ(info.indexColumns.Value("ix_name"), "name,id");
    EXPECT_EQ(info.uniqueness.Value("ix_name"), kUniqueIndex);
    // Text that is not a known kind, such as "something", falls back to a non-unique index.
    EXPECT_EQ(info.uniqueness.Value("ix_note"), kNonUniqueIndex);
    // The empty piece between two commas disappears instead of becoming a column without a name.
    EXPECT_EQ(TTableDesign::NormalizeColumnList(" a ,, b "), "a,b");
}
