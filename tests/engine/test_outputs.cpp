/*
 * Checks the rule functions, output displays, text writer and table structures on their own,
 * without running a whole conversion. In-memory fakes take the place of window controls, and a
 * test then reads back what an outputer put into them. Outputers are driven through a status
 * object: they are bound to it first, the test fills in its counters and calls Start, Progress or
 * End, and the texts follow. Time comes from a hand-moved tick counter and a fixed clock, both set
 * through free functions, so a test has to hand them back when it finishes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>

#include "base/UClock.h"
#include "db/DbTestUtil.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "engine/UConvertOutputer.h"
#include "engine/UDataWriter.h"
#include "engine/UTableStruct.h"
#include "engine/UValueRules.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;

namespace {

struct FakeBar : TProgressBarIntf {
    int max = 0, position = 0;
    void SetMax(int m) override { max = m; }
    int Max() const override { return max; }
    void SetPosition(int p) override { position = p; }
    int Position() const override { return position; }
};

// The colour starts as the plain window text colour, so a colour set by an outputer's constructor
// shows up as a change.
struct FakeLabel : TLabelIntf {
    std::string text, hint;
    TColor color = TColor::clWindowText;
    void SetText(const std::string& t) override { text = t; }
    std::string Text() const override { return text; }
    void SetHint(const std::string& h) override { hint = h; }
    void SetColor(TColor c) override { color = c; }
};

struct FakeList : TTextListIntf {
    std::vector<std::string> lines;
    void Add(const std::string& l) override { lines.push_back(l); }
    void Clear() override { lines.clear(); }
};

// Cells and colours are keyed by column first, then row. The row count stays at 3 whatever is
// written, so filling a cell never adds a row.
struct FakeGrid : TItemGridIntf {
    std::map<std::pair<int, int>, std::string> cells;
    std::map<std::pair<int, int>, TColor> colors;
    std::vector<std::string> choices;
    int rows = 3;
    TGridColumnKind destKind = TGridColumnKind::gckList;
    int RowCount() const override { return rows; }
    // An unset cell reads as empty text. Looking it up with find keeps this const and adds no
    // entry to the map.
    std::string Cell(int c, int r) const override {
        const auto it = cells.find({c, r});
        return it == cells.end() ? "" : it->second;
    }
    void SetCell(int c, int r, const std::string& t) override { cells[{c, r}] = t; }
    void SetCellColor(int c, int r, TColor color) override { colors[{c, r}] = color; }
    TGridColumnKind ColumnKind(int) const override { return destKind; }
    bool HasChoice(int, const std::string& c) const override {
        return std::find(choices.begin(), choices.end(), c) != choices.end();
    }
    // Duplicates are stored as they come, so a repeated choice would show in the list unless the
    // caller asks HasChoice first.
    void AddChoice(int, const std::string& c) override { choices.push_back(c); }
};

// A tick counter the test moves by hand.
struct ManualTicks {
    double now = 1000;
    // The tick source keeps a pointer to this object, so the object has to stay where it was built
    // until its destructor replaces the source. Ticks are milliseconds: adding 10000 moves time on
    // by ten seconds.
    ManualTicks() {
        SetTickSource([this] { return now; });
    }
    ~ManualTicks() { SetTickSource({}); }
};

}  // namespace

TEST(ValueRulesTest, TimesPlaceholdersAndNoValueTexts) {
    EXPECT_EQ(FormatElapsed(3725000), "01:02:05");
    // Hours don't wrap into days: 90061 seconds are 25 hours, 1 minute and 1 second.
    EXPECT_EQ(FormatElapsed(90061000), "25:01:01");
    // Seconds are rounded after the minutes are taken off, with no carry: 59.6 seconds show as 60,
    // while 2.5 seconds show as 2.
    EXPECT_EQ(FormatElapsed(59600), "00:00:60");
    EXPECT_EQ(FormatElapsed(2500), "00:00:02");
    // 25 rows took 10000 ms, so the 75 still to come take three times that. With no row done there
    // is no rate to go by, and the estimate is 0.
    EXPECT_DOUBLE_EQ(EstimateRemaining(25, 100, 10000), 30000);
    EXPECT_DOUBLE_EQ(EstimateRemaining(0, 100, 10000), 0);

    // Single-digit parts that all differ show both the zero padding and which part each
    // placeholder takes: #mm# gives the month 03, #Mi# the minute 08. Upper and lower case names
    // both work.
    const auto t = FromLocalTime({2015, 3, 5, 7, 8, 9, 0});
    SetClock([t] { return t; });
    EXPECT_EQ(ExpandDatePlaceholders("out_#YYYY#-#mm#.xlsx"), "out_2015-03.xlsx");
    EXPECT_EQ(ExpandDatePlaceholders("x_#dd##HH##Mi##ss#"), "x_05070809");
    EXPECT_EQ(ExpandDatePlaceholders("plain.xlsx"), "plain.xlsx");
    TFileWriter writer;
    writer.SetFileName("/out/out_#yyyy##mm##dd#.xlsx");
    // Placeholders are filled in when the actual name is asked for; the name that was set keeps
    // them.
    EXPECT_EQ(writer.ActualFileName(), "/out/out_20150305.xlsx");
    EXPECT_EQ(writer.FileName(), "/out/out_#yyyy##mm##dd#.xlsx");
    SetClock({});

    // The null texts are matched with their case: "null" counts as no value, but "NULL" is an
    // ordinary text.
    EXPECT_TRUE(IsNotNullText("NULL"));
    EXPECT_FALSE(IsNotNullText("(null)"));
    EXPECT_FALSE(IsNotNullText("null"));
    EXPECT_TRUE(IsNotMissingText("--"));
    EXPECT_FALSE(IsNotMissingText("n/a"));
    EXPECT_TRUE(IsNotMissingText("x"));
}

TEST(ValueRulesTest, NumberTexts) {
    // The argument is the decimal separator, and it decides how a single comma in a number is
    // read.
    const TNumberFormatParser dot("."), comma(",");
    struct Case {
        const char* text;
        TNumberTextKind kind;
        const char* normalized;
    };
    // The trailing minus of "12-" moves to the front, and 1F is read as hex, 1 * 16 + 15 = 31. Two
    // commas can't both be decimal, so those of "1,234,567" are dropped as grouping.
    const Case cases[] = {
        {"1,5", TNumberTextKind::ntkCommaDecimal, "1.5"},
        {"12-", TNumberTextKind::ntkCommaDecimal, "-12"},
        {"Yes", TNumberTextKind::ntkBoolean, "1"},
        {"否", TNumberTextKind::ntkBoolean, "0"},
        {"1F", TNumberTextKind::ntkHex, "31"},
        {"US$12", TNumberTextKind::ntkCurrency, "12"},
        {"NumberLong(42)", TNumberTextKind::ntkNumberLong, "42"},
        {"1,234,567", TNumberTextKind::ntkOther, "1234567"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dot.Classify(c.text), c.kind) << c.text;
        // The kind comes from the table and not from the call before, so a wrong classification
        // doesn't also upset this check.
        EXPECT_EQ(dot.Normalize(c.text, c.kind, "File"), c.normalized) << c.text;
    }
    // Three digits after one comma look like a thousands group when the separator is a dot. With a
    // comma as separator the same text is a decimal.
    EXPECT_EQ(dot.Classify("1,234"), TNumberTextKind::ntkOther);
    EXPECT_EQ(comma.Classify("1,234"), TNumberTextKind::ntkCommaDecimal);
    // The result uses the parser's own separator, so a comma parser leaves 1,5 alone and turns 2.5
    // into 2,5.
    EXPECT_EQ(comma.Normalize("1,5", TNumberTextKind::ntkCommaDecimal, "DB"), "1,5");
    EXPECT_EQ(comma.Normalize("2.5", TNumberTextKind::ntkOther, "DB"), "2,5");
}

TEST(OutputerTest, LogOutputerLines) {
    test::TempDir dir;
    ManualTicks ticks;
    TLogConvertOutputer out;
    out.logFileName = dir.File("run.log");
    TConvertStatus status;
    // Binding comes before Start and the raised messages, since the outputer hears of them through
    // the status.
    out.BindStatus(status);
    status.sourceDescription = "From Table: a";
    status.destDescription = "To File: /x.xlsx";
    status.Start();
    status.convertedRows = 95;
    status.errorCount = 5;
    status.RaiseError("Set Value Error");
    status.RaiseMessage("Maxinum error count (3) exceeded. ");
    ticks.now += 3725000;
    status.End();
    std::string text = test::ReadText(out.logFileName);
    std::vector<std::string> lines;
    // Cuts the 26-character time stamp off each line. The length is unsigned, so this relies on
    // every line being at least that long; text after the last line break is ignored.
    for (std::size_t p = 0, e; (e = text.find("\r\n", p)) != std::string::npos; p = e + 2)
        lines.push_back(text.substr(p + 26, e - p - 26));
    // The two raised texts come first although the descriptions were set earlier: errors are
    // logged as they happen, the descriptions together with the closing summary.
    EXPECT_EQ(lines, (std::vector<std::string>{"Set Value Error", "Maxinum error count (3) exceeded. ", "From Table: a",
                                               "To File: /x.xlsx",
                                               "95 records    Elapsed: 01:02:05.  5 rows can not convert."}));
}

TEST(OutputerTest, ProgressMonitorAndRunPageOutputer) {
    // The step is about one percent of the total, held between 1 and 100: 20000 rows would give
    // 200 but get 100, and 50 rows still get 1.
    EXPECT_EQ(TProgressConvertOutputer::RefreshStepOf(250), 3);
    EXPECT_EQ(TProgressConvertOutputer::RefreshStepOf(20000), 100);
    EXPECT_EQ(TProgressConvertOutputer::RefreshStepOf(50), 1);
    EXPECT_EQ(TProgressConvertOutputer::RefreshStepOf(10000), 100);

    ManualTicks ticks;
    FakeBar bar;
    FakeLabel message, percent, notification;
    FakeList output;
    TProgressConvertOutputer out(bar, message, percent, notification, output);
    EXPECT_EQ(notification.color, TColor::clBlue);
    TConvertStatus status;
    out.BindStatus(status);
    // The total has to be known before Start, which takes the bar's maximum from it.
    status.totalRows = 250;
    status.Start();
    EXPECT_EQ(bar.max, 250);
    ticks.now += 10000;
    status.convertedRows = 62;
    status.Progress();
    EXPECT_EQ(bar.position, 0) << "62 is not a multiple of the refresh step 3";
    status.convertedRows = 63;
    status.Progress();
    EXPECT_EQ(bar.position, 63);
    // 63 of 250 is 25.2 percent, shown as 25. The 187 rows left at 63 rows per 10 seconds need
    // about 29.7 seconds, shown as 30.
    EXPECT_EQ(percent.text, "25 %");
    EXPECT_EQ(message.text, "63 records / 250 records    Elapsed: 00:00:10    Remaining: 00:00:30");

    status.errorText = "x";
    status.messageText = "Maxinum error count (3) exceeded. ";
    status.convertedRows = 240;
    status.errorCount = 10;
    // End refreshes the display by itself, with no Progress call before it. The percentage counts
    // converted rows alone: 240 of 250 is 96, although the 10 failed rows complete the total.
    status.End();
    EXPECT_EQ(output.lines.back(), "240 records,    Elapsed: 00:00:10.    10 rows can not convert.");
    // The error text "x" isn't shown; its presence brings up the general hint, and the message
    // text follows.
    EXPECT_EQ(notification.text, "Error, please see log.    Maxinum error count (3) exceeded. ");
    EXPECT_EQ(percent.text, "96 %");

    // An unknown total grows the bar as rows come.
    status.totalRows = -1;
    status.errorText.clear();
    status.messageText.clear();
    status.Start();
    status.convertedRows = 7;
    status.Progress();
    // The maximum stays one above the rows done, so the bar doesn't look full while more may come.
    EXPECT_EQ(bar.max, 8);
    EXPECT_EQ(message.text.substr(0, 24), "7 records / > 7 records ");
}

TEST(OutputerTest, BatchOutputers) {
    FakeGrid grid;
    // Rows 1 and 2 differ in case alone, which tells an exact match from one that ignores case.
    grid.SetCell(0, 0, "Alpha");
    grid.SetCell(0, 1, "beta");
    grid.SetCell(0, 2, "BETA");
    // The numbers are the columns for item, status, records and destination, in that order.
    TGridBatchOutputer out(grid, 0, 1, 2, 3);
    out.SetItem("BETA");
    EXPECT_EQ(out.CurrentRow(), 2) << "exact match first";
    out.SetItem("Beta");
    EXPECT_EQ(out.CurrentRow(), 1) << "then ignoring case";
    out.SetItem("gamma");
    // Later values therefore go to row 1, the last row that was found.
    EXPECT_EQ(out.CurrentRow(), 1) << "no match keeps the row";
    out.SetStatus("Partly");
    out.SetRecords(95);
    out.SetDest("Sheet1");
    EXPECT_EQ(grid.Cell(1, 1), "Partly");
    EXPECT_EQ(grid.colors[std::make_pair(1, 1)], TColor::clPurple);
    EXPECT_EQ(grid.Cell(2, 1), "95");
    EXPECT_EQ(grid.Cell(3, 1), "Sheet1");
    // The destination column is a list and doesn't offer "Sheet1" yet, so writing the cell also
    // adds the choice.
    EXPECT_EQ(grid.choices, std::vector<std::string>{"Sheet1"});
    EXPECT_EQ(TGridBatchOutputer::StatusColor("Failed"), TColor::clRed);
    EXPECT_EQ(TGridBatchOutputer::StatusColor("Success"), TColor::clGreen);
    EXPECT_EQ(TGridBatchOutputer::StatusColor("Running"), TColor::clOlive);
    out.Clear();
    EXPECT_EQ(grid.Cell(1, 1), "");

    ManualTicks ticks;
    FakeBar bar;
    FakeLabel message, percent, notification;
    TProgressBatchOutputer batch(bar, message, percent, notification, "tables");
    batch.Clear();
    batch.SetTotal(4);
    batch.SetItem("a");
    batch.SetStatus("Success");
    EXPECT_EQ(bar.position, 0) << "nothing shown before the destination is known";
    // The destination is the last thing reported for an item, and it triggers the display; item
    // and status are just remembered until then.
    batch.SetDest("a.xlsx");
    EXPECT_EQ(bar.position, 1);
    batch.SetItem("b");
    batch.SetStatus("Failed");
    batch.SetDest("b.xlsx");
    // A failed item doesn't move the bar, so the position counts successes: 1 after two items.
    EXPECT_EQ(bar.position, 1);
    EXPECT_EQ(message.text.substr(0, 20), "1 tables / 4 tables ");
    batch.SetTotalRecords(130);
    EXPECT_EQ(message.text.substr(message.text.size() - 18), "Total Records: 130");
}

TEST(TxtWriterTest, EncodingsQuotingAndBackups) {
    test::TempDir dir;
    TTableStruct s;
    s.fieldNames = {"n", "t"};
    // The selected fields decide the columns, and the types decide the quoting: with quoteAll off
    // the integer stays bare and the text is quoted.
    s.selectedFields = s.fieldNames;
    s.fieldTypes = {{"n", TFieldType::ftInteger}, {"t", TFieldType::ftWideString}};
    struct Case {
        const char* encoding;
        std::string start;
    };
    const Case cases[] = {{"UTF-8 + BOM", "\xEF\xBB\xBF"},
                          {"Unicode", "\xFF\xFE"},
                          {"Unicode Big Endian", "\xFE\xFF"},
                          {"UTF-8", ""},
                          {"ANSI", ""}};
    // All rounds write the same path. From the second round on a file is already there, which
    // gives the backup checked after the loop; the missing folders are made in the first.
    for (const auto& c : cases) {
        TTxtWriter w;
        w.SetEncoding(c.encoding);
        w.SetFileName(dir.File("sub/dir/out.csv"));
        w.InitBySourceTableStruct(s);
        w.header = true;
        w.quoteAll = false;
        w.BeforeWork();
        w.NewRecord();
        w.SetValue(0, "12");
        w.SetValue(1, "é\"x");
        w.Write();
        w.AfterWork();
        const std::string bytes = test::ReadText(dir.File("sub/dir/out.csv"));
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << c.encoding;
        // Header names are quoted even with quoteAll off, and the quote inside the value is
        // doubled.
        const std::string text = "\"n\",\"t\"\r\n12,\"é\"\"x\"\r\n";
        if (c.start.size() == 2) {
            const bool be = c.start == "\xFE\xFF";
            // The first character is a quote, 0x22, so its zero byte comes first in big endian and
            // second in little endian. The explicit length 2 keeps the zero byte from ending the
            // string.
            EXPECT_EQ(bytes.substr(2, 2), be ? std::string("\0\"", 2) : std::string("\"\0", 2)) << c.encoding;
            // Two bytes of mark plus two per character: the 20 characters make 42 bytes, with é
            // counted once although it takes two bytes in UTF-8.
            EXPECT_EQ(bytes.size(), 2 + 2 * Utf8Length(text));
        } else {
            EXPECT_EQ(bytes.substr(c.start.size()), text) << c.encoding;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("sub/dir/out.csv.bak")));
}

TEST(TableStructTest, StructureFromTablesAndQueriesAndSampling) {
    test::TempDir dir;
    test::MakeDatabase(
        dir.File("t.db"),
        "CREATE TABLE t (id INTEGER, name TEXT, price DECIMAL(10,2), born DATE, pic BLOB, flag BOOLEAN, x);"
        "INSERT INTO t VALUES (1, 'a', 2.5, '2015-03-04', x'00', 1, 3.25);");
    TDBObjectFactory db("Sqlite");
    db.GetConnection().database = dir.File("t.db");
    db.GetConnection().Open();
    TDBTableStruct s;
    s.SetFactory(&db);
    EXPECT_EQ(s.DateParser().ClassName(), "TSqliteDateFormatParser");
    s.table = "t";
    s.FillStruct();
    EXPECT_EQ(s.fieldNames, (std::vector<std::string>{"id", "name", "price", "born", "pic", "flag", "x"}));
    // Declared types are kept in lower case, with their precision.
    EXPECT_EQ(s.dbTypes.Value("price"), "decimal(10,2)");
    EXPECT_EQ(s.dbTypes.Value("id"), "integer");
    const auto names = s.GetFieldTypeNames();
    EXPECT_EQ(names.Value("id"), "ftLargeint");
    EXPECT_EQ(names.Value("name"), "ftWideString");
    EXPECT_EQ(names.Value("price"), "ftFloat");
    EXPECT_EQ(names.Value("born"), "ftDate");
    EXPECT_EQ(names.Value("pic"), "ftBlob");
    EXPECT_EQ(names.Value("flag"), "ftBoolean");
    EXPECT_EQ(names.Value("x"), "ftWideString") << "no declared type and no row: text";
    EXPECT_TRUE(IsNumericFieldType(s.FieldType("id")));
    EXPECT_TRUE(IsNumericFieldType(s.FieldType("price")));

    s.FillStructFromSQL("select id + 1 as n, x, name || '' as s, pic from t");
    EXPECT_EQ(s.GetFieldTypeNames().Value("n"), "ftLargeint");
    // Reading the table's structure gave text for x, while the query looks at the row's value,
    // 3.25.
    EXPECT_EQ(s.GetFieldTypeNames().Value("x"), "ftFloat") << "no declared type: the first row's value decides";
    EXPECT_EQ(s.GetFieldTypeNames().Value("s"), "ftWideString");
    EXPECT_EQ(ErrorOf([&] { s.FillStructFromSQL("select nope from t"); }), "no such column: nope");
    // A failing query leaves no fields behind, so the structure of the query before can't be
    // mistaken for its result.
    EXPECT_TRUE(s.fieldNames.empty());

    // Column 0 holds integers apart from "N/A" and an empty text, which are skipped as missing.
    // Column 1 has 2.5 and "x", so it is no integer column. Column 2 has a text of 256 characters,
    // one more than a plain text column takes.
    const TSampleRows rows = {
        {"1", "2.5", std::string(255, 'x')}, {"N/A", "", std::string(256, 'y')}, {"", "3", ""}, {"3", "x", ""}};
    EXPECT_TRUE(TTableStruct::IsIntegerColumn(rows, 0));
    EXPECT_FALSE(TTableStruct::IsIntegerColumn(rows, 1));
    EXPECT_TRUE(TTableStruct::IsFloatColumn({{"1"}, {"2.5"}}, 0));
    EXPECT_FALSE(TTableStruct::IsMemoColumn({{std::string(255, 'x')}}, 0));
    EXPECT_TRUE(TTableStruct::IsMemoColumn(rows, 2));
    // Without rows there is nothing to prove a type, so the answer is no.
    EXPECT_FALSE(TTableStruct::IsIntegerColumn({}, 0));

    TTableStruct sampled;
    sampled.selectedFields = {"a", "b", "c", "d"};
    sampled.ReadSourceSampleForFieldTypes({{"1", "2015-03-04 10:11:12.123", "x", "2.5"}});
    EXPECT_EQ(sampled.GetFieldTypeNames().Value("a"), "ftInteger");
    EXPECT_EQ(sampled.GetFieldTypeNames().Value("b"), "ftTimeStamp");
    EXPECT_EQ(sampled.GetFieldTypeNames().Value("c"), "ftString");
    EXPECT_EQ(sampled.GetFieldTypeNames().Value("d"), "ftFloat");
    // Selected fields are matched to sample columns by position. The fifth field has index 4,
    // beyond the last index 4 - 1 = 3 of a four-column row.
    sampled.selectedFields.push_back("e");
    EXPECT_EQ(ErrorOf([&] {
                  sampled.ReadSourceSampleForFieldTypes({{"1", "2", "3", "4"}});
              }),
              "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: e FieldIndex: 4 >  Source Column Count: 4 - 1");
}
