/*
 * Runs whole conversions from a SQLite table into a writer that records what it receives, then
 * checks the rows, counters, log text and bad-row file. Open builds the table and a fresh writer;
 * each test then sets options, injected failures or status callbacks before Execute moves the rows
 * from reader to writer. One converter and one writer serve several Execute calls within a test,
 * so recorded state is reset by hand where a later check depends on it. ReaderTest drives a reader
 * without a converter, for its positioning errors and its row and column windows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "base/ULog.h"
#include "db/DbTestUtil.h"
#include "engine/EngineFixtures.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UGridDataConverter.h"
#include "engine/UPrefetchDataReader.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;
using test::RecordingWriter;
namespace fs = std::filesystem;

namespace {

// A table "people" of n rows: id, name, score, data; row i has name "name i".
std::string PeopleScript(int n) {
    // The first SELECT gives row 1 before i < n is tested, so n must be at least 1: n = 0 would
    // still insert one row. The CASE has no ELSE, so data is NULL except in row 2, whose two bytes
    // give the tests one binary value among empty ones.
    std::string s =
        "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB);"
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
        std::to_string(n) +
        ") INSERT INTO people SELECT i, 'name ' || i, i * 1.5, CASE WHEN i = 2 THEN x'0AFF' END FROM c;";
    return s;
}

// The rig supplies the converter and its source, destination, row-selection and misc options;
// tests change those members directly between runs.
class ConverterTest : public ::testing::Test, protected test::ConverterRig {
protected:
    // The extra SQL runs after the inserts, so it can update rows or build a view over them.
    // Setting errorsToAllow to 0 lifts the limit on failed rows, so a test that wants a limit must
    // set it after this call.
    void Open(int rows, const std::string& extra = "") {
        OpenTable(PeopleScript(rows) + extra, "people");
        misc.errorsToAllow = 0;
        dest.writer = std::make_unique<RecordingWriter>();
    }
    // Valid only after Open has put a RecordingWriter in dest.writer, because static_cast makes no
    // check. Another Open replaces the object, so fetch the reference again rather than keep it.
    RecordingWriter& Writer() { return static_cast<RecordingWriter&>(*dest.writer); }
    // Has to agree with the name the reader builds from its table: the table name in lower case
    // plus _bad.csv, in this folder under the test home.
    std::string BadFile() const { return test::TestHome() + "/Documents/Marrowtab/people_bad.csv"; }
};

}  // namespace

TEST_F(ConverterTest, CopiesEveryRowAsText) {
    Open(3);
    ASSERT_TRUE(converter.Execute());
    EXPECT_EQ(Writer().columns, (std::vector<std::string>{"id", "name", "score", "data"}));
    // Row 2 has the score 2 * 1.5 = 3.0, which arrives as 3 without a decimal part. Its blob
    // arrives as hex digits, and a NULL arrives as an empty string.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "name 1", "1.5", ""}, {"2", "name 2", "3", "0AFF"}, {"3", "name 3", "4.5", ""}};
    EXPECT_EQ(Writer().rows, expected);
    EXPECT_EQ(Writer().calls, (std::vector<std::string>{"BeforeWork", "AfterWork"}));
    EXPECT_EQ(converter.Status().totalRows, 3);
    EXPECT_EQ(converter.Status().convertedRows, 3);
    EXPECT_EQ(converter.Status().sourceDescription, "From Table: people");
    EXPECT_FALSE(fs::exists(BadFile()));
    // Each step is searched for on its own, so this shows that the lines were logged but not in
    // which order.
    const std::string log = TDebugHelper::GetLogText();
    for (const char* step :
         {"SourceOptions.PrepareConvert", "DestOptions.PrepareConvert", "TGridDataConverter.Init DataReader.Open",
          "TGridDataConverter.StartConvert DataWriter.BeforeWork", "TGridDataConverter.EndConvert Done",
          "TUniDBReader.GotoIndex, param index: 1, self index: 1, RecNo: 1"})
        EXPECT_NE(log.find(step), std::string::npos) << step;
}

TEST_F(ConverterTest, RowWindowsAndTheirLimits) {
    Open(10);
    struct Case {
        const char* type;
        int skip, load;
        std::vector<std::string> ids;
    };
    // The type is compared without regard to case. Skipping 9 of 10 rows leaves only row 10
    // although 5 are asked for, so a window running past the end is cut short. All ignores both
    // numbers, and a load count of 0 means no rows rather than no limit.
    const Case cases[] = {
        {"Part", 9, 5, {"10"}},
        {"PART", 2, 3, {"3", "4", "5"}},
        {"All", 9, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"part", 0, 0, {}},
        {"part", 2, 0, {}},
        {"Part", 8, 0, {}},
    };
    for (const auto& c : cases) {
        // Both recordings are emptied so that each case is compared with its own run alone.
        Writer().rows.clear();
        Writer().calls.clear();
        rowsSelect.loadRowsType = c.type;
        rowsSelect.skipRows = c.skip;
        rowsSelect.loadRows = c.load;
        converter.Execute();
        std::vector<std::string> ids;
        for (const auto& r : Writer().rows) ids.push_back(r[0]);
        EXPECT_EQ(ids, c.ids) << c.type << " " << c.skip << "/" << c.load;
        EXPECT_EQ(Writer().calls, (std::vector<std::string>{"BeforeWork", "AfterWork"}))
            << "the writer runs even for no rows";
    }
    // A skip count equal to the total is already an error, so 9 is the largest one accepted for 10
    // rows. This differs from a load count of 0, which converts nothing but succeeds.
    rowsSelect.loadRowsType = "pArT";
    rowsSelect.skipRows = 10;
    rowsSelect.loadRows = 5;
    EXPECT_EQ(ErrorOf([&] { converter.Execute(); }), "Error: Skip rows (10) >= Total rows (10)");
    rowsSelect.skipRows = 12;
    EXPECT_EQ(ErrorOf([&] { converter.Execute(); }), "Error: Skip rows (12) >= Total rows (10)");
}

TEST_F(ConverterTest, ColumnSubsetOutOfSourceOrder) {
    Open(2);
    // The list holds zero-based source columns and its order is the output order: 2 then 0 gives
    // score before id, so row 2 is written as 3, 2.
    source.columns = {2, 0};
    converter.Execute();
    EXPECT_EQ(Writer().columns, (std::vector<std::string>{"score", "id"}));
    EXPECT_EQ(Writer().rows, (std::vector<std::vector<std::string>>{{"1.5", "1"}, {"3", "2"}}));

    // A writer with fewer columns than the reader is refused after the reader opens.
    Writer().columns = {"only"};
    // An empty list selects all source columns, so the reader offers 4 against the writer's 1.
    source.columns = {};
    EXPECT_EQ(ErrorOf([&] { converter.Execute(); }),
              "ReadColumnCount: 4 > WriteColumnCount: 1, SourceOptions.SelectedColumnCount: 4, "
              "SourceOptions.OriginColumnCount: 4. ");
}

TEST_F(ConverterTest, FailedRowsGoToTheBadRowFile) {
    // Row 3 gets quotes and a line break in its name, the characters that need special care in a
    // CSV file.
    Open(4, "UPDATE people SET name = 'say \"hi\"' || char(13, 10) || 'bye' WHERE id = 3;");
    fs::create_directories(fs::path(BadFile()).parent_path());
    // A file left from an earlier run lets the test see that it is kept as a .bak copy instead of
    // being overwritten.
    test::WriteText(BadFile(), "older run");
    // The pair is a row number counted from 1 and a column counted from 0, so {3, 1} fails on the
    // name of row 3. failWrite holds row numbers only and fails the row as a whole, after its
    // values were set.
    Writer().failSetValue = {{3, 1}};
    Writer().failWrite = {4};
    std::vector<std::string> errors;
    converter.Status().onError = [&](TConvertStatus& s) { errors.push_back(s.errorText); };
    converter.Execute();

    EXPECT_EQ(Writer().rows.size(), 2u);
    EXPECT_EQ(converter.Status().errorCount, 2);
    EXPECT_EQ(converter.Status().convertedRows, 2);
    // Two rows fail but three error events arrive: the last one only points to the bad-row file
    // and is not counted in errorCount. Its index 5 is one past the 4 rows.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0],
              "Set Value Error, at  Row 3, Col: 1 [name], Value: say \"hi\"\r\nbye\r\nbad value say \"hi\"\r\nbye");
    EXPECT_EQ(errors[1],
              "Write Data Error, at:  Row 4\r\nCol: 0  Value: 4  Length: 1\r\nCol: 1  Value: name 4  Length: 6\r\n"
              "Col: 2  Value: 6  Length: 1\r\nCol: 3  Value:   Length: 0\r\n\r\ncannot write row 4");
    EXPECT_EQ(errors[2], "On record index 5, Please see the Bad File: " + BadFile() + ".");
    // The file starts with a UTF-8 byte order mark and has no header row. Every value is quoted,
    // inner quotes are doubled, and the line break inside the name becomes one space, so each
    // failed record stays on one line.
    EXPECT_EQ(test::ReadText(BadFile()),
              "\xEF\xBB\xBF\"3\",\"say \"\"hi\"\" bye\",\"4.5\",\"\"\r\n\"4\",\"name 4\",\"6\",\"\"\r\n");
    EXPECT_EQ(test::ReadText(BadFile() + ".bak"), "older run");

    // The next run without failures removes the file.
    Writer().failSetValue.clear();
    Writer().failWrite.clear();
    Writer().recordNo = 0;
    converter.Execute();
    EXPECT_FALSE(fs::exists(BadFile()));
}

TEST_F(ConverterTest, AllowedErrorCountStopsTheItem) {
    Open(20);
    // The limit is the number of failures tolerated, so the item stops when it is exceeded, not
    // when it is reached: rows 2, 4 and 6 are allowed, and the failure of row 8 ends the run with
    // an error count of 4.
    misc.errorsToAllow = 3;
    Writer().failWrite = {2, 4, 6, 8, 10, 12};
    std::vector<std::string> messages;
    converter.Status().onMessage = [&](TConvertStatus& s) { messages.push_back(s.messageText); };
    converter.Execute();
    EXPECT_EQ(converter.Status().errorCount, 4);
    EXPECT_EQ(Writer().recordNo, 8) << "stops before the row after the fourth failure";
    EXPECT_EQ(messages, std::vector<std::string>{"Maxinum error count (3) exceeded. "});

    misc.errorsToAllow = 0;
    // Counting starts again from zero, so that 20 can only mean that the second run reached the
    // last row.
    Writer().recordNo = 0;
    converter.Execute();
    EXPECT_EQ(Writer().recordNo, 20) << "0 allows any number";
}

TEST_F(ConverterTest, WriteFailuresAreLoggedWithinLimits) {
    Open(30);
    for (int r = 1; r <= 25; ++r) Writer().failWrite.insert(r);
    // The counts below cover the whole log text, so lines from earlier work must go first.
    TLog::MemoryLog()->Clear();
    converter.Execute();
    EXPECT_EQ(converter.Status().errorCount, 25);
    const std::string log = TDebugHelper::GetLogText();
    auto count = [&](const std::string& needle) {
        std::size_t n = 0;
        for (auto p = log.find(needle); p != std::string::npos; p = log.find(needle, p + 1)) ++n;
        return n;
    };
    // Detail lines end at 20, and one further line says that the count has passed 20 instead of
    // repeating itself for rows 21 to 25. The error counter is not affected by these log limits
    // and still reaches 25.
    EXPECT_EQ(count("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write  Row "), 20u);
    EXPECT_EQ(count("DataWriter.Write Error Count>20"), 1u);
    EXPECT_EQ(count("[error]\tcannot write row"), 5u);
}

TEST_F(ConverterTest, StopRequestEndsTheItemAfterTheCurrentRow) {
    Open(1000);
    Writer().failWrite = {10, 20};
    converter.Status().onProgress = [&](TConvertStatus&) {
        // Stop is called from inside the progress event of row 500, so that row is already
        // finished. Converted rows are then 500 less the two injected failures, 498, and AfterWork
        // still runs so that the writer can finish its output.
        if (Writer().recordNo == 500) converter.Stop();
    };
    converter.Execute();
    EXPECT_EQ(Writer().recordNo, 500);
    EXPECT_EQ(converter.Status().convertedRows, 498);
    EXPECT_EQ(converter.Status().totalRows, 1000) << "no total correction after a stop";
    EXPECT_EQ(Writer().calls.back(), "AfterWork");
}

TEST_F(ConverterTest, UnknownTotalIsReadToTheEndAndFailuresOfTheEndAreReported) {
    Open(5);
    source.table = "people";
    // Called by hand because the reader is used directly here, before Execute has prepared
    // anything.
    source.PrepareConvert();
    // A statement that cannot be counted leaves the total unknown.
    auto& reader = *source.reader;
    reader.sql = "select * from people where id > 0 order by id";
    reader.Open();
    EXPECT_EQ(reader.TotalRows(), 5);
    reader.Close();
    reader.sql = "PRAGMA table_info(people)";
    reader.Open();
    EXPECT_EQ(reader.TotalRows(), -1);
    EXPECT_NE(TDebugHelper::GetLogText().find("count query error: select count(1) from (PRAGMA table_info(people)) a"),
              std::string::npos);
    // The loop relies on HasNext alone, as it must when the total is -1. table_info returns one
    // row for each of the 4 columns of people.
    int rows = 0;
    for (; reader.HasNext(); reader.Next()) ++rows;
    EXPECT_EQ(rows, 4);

    Writer().failAfterWork = true;
    std::vector<std::string> errors;
    converter.Status().onError = [&](TConvertStatus& s) { errors.push_back(s.errorText); };
    bool ended = false;
    converter.Status().onEnd = [&](TConvertStatus&) { ended = true; };
    EXPECT_EQ(ErrorOf([&] { converter.Execute(); }), "disk full") << "a workbook that was not saved fails the item";
    EXPECT_EQ(errors, std::vector<std::string>{"On record index 6, disk full"});
    EXPECT_FALSE(ended) << "a failed AfterWork ends the item without the end event";
}

TEST(ReaderTest, GotoIndexMessagesWindowsAndSubsets) {
    // Locals are destroyed in reverse order, so the reader goes before the connection it uses, and
    // the connection before the directory object that holds its database.
    test::TempDir dir;
    test::MakeDatabase(dir.File("r.db"), PeopleScript(5));
    TDBObjectFactory db("Sqlite");
    db.GetConnection().database = dir.File("r.db");
    db.GetConnection().Open();
    auto reader = TDBConvertObjectFactory(&db.GetConnection()).NewDataReader();
    reader->sql = "select * from [people]";
    // GotoIndex tells apart a reader that was never opened, one that was closed again and one read
    // past its last row. The steps below bring the reader into these states in turn.
    EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(1); }), "Query is nil");
    reader->Open();
    reader->Next();
    reader->Close();
    EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(1); }), "Query is not active");
    reader->Open();
    while (reader->HasNext()) reader->Next();
    EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(1); }), "Query is end");

    reader->sourceType = "Table";
    // The limit is written into the reader's own sql, so the total is 2 and not 5, and the text
    // must be set again before the full rows can be read.
    reader->OpenFirst(2);
    EXPECT_EQ(reader->sql, "select * from [people] limit 2");
    EXPECT_EQ(reader->TotalRows(), 2);
    reader->sourceType = "Query";
    reader->sql = "select name from people";
    reader->OpenFirst(2);
    EXPECT_EQ(reader->sql, "select name from people") << "a query is never rewritten";
    EXPECT_EQ(reader->SourceDescription(), "From Query: select name from people");

    reader->Open();
    // The window starts at source row 3 and holds 2 rows, and its own index starts at 1, so index
    // 1 reads name 3. Wrappers borrow the reader: several share one pointer here, so it has to
    // outlive them. A start beyond the 5 rows gives an empty window, not an error.
    TPartRowDataReader window(reader.get(), 3, 2);
    EXPECT_EQ(window.TotalRows(), 2);
    window.GotoIndex(1);
    EXPECT_EQ(window.CurrentIndex(), 1);
    EXPECT_EQ(window.Value(0), "name 3");
    EXPECT_EQ(TPartRowDataReader(reader.get(), 1, 0).TotalRows(), 0);
    EXPECT_EQ(TPartRowDataReader(reader.get(), 9, 5).TotalRows(), 0);

    reader->Close();
    reader->sql = "select id, data from people where id = 2";
    reader->Open();
    // Positions in the list become the new column numbers, so column 0 reads source column 1. An
    // entry of -1 stands for no source column and yields an empty name and value, while still
    // counting as a column.
    TPartColumnDataReader subset(reader.get(), {1, -1, 0});
    EXPECT_EQ(subset.ColumnCount(), 3);
    EXPECT_EQ(subset.ColumnName(0), "data");
    EXPECT_EQ(subset.ColumnName(1), "");
    EXPECT_EQ(subset.Value(0), "0AFF");
    EXPECT_EQ(subset.Value(1), "");
    EXPECT_EQ(subset.Value(2), "2");

    // Slashes become underscores and capitals become small letters while the dots stay, so the
    // table name yields a single file name and cannot change the folder.
    reader->tableName = "../../Evil/Name";
    EXPECT_EQ(fs::path(reader->BadFileName()).filename(), ".._.._evil_name_bad.csv");
    EXPECT_EQ(fs::path(reader->BadFileName()).parent_path(), fs::path(test::TestHome()) / "Documents" / "Marrowtab");
}

TEST_F(ConverterTest, RowsReadAheadKeepTheirOrderErrorsAndStops) {
    // Rows come from a second thread in batches: failures at batch edges land on the right rows.
    const int edge = TPrefetchDataReader::kBatchRows;
    // Row edge is the last of the first batch, edge + 1 the first of the second and 2 * edge + 1
    // the first of the third. The 10 extra rows leave a short final batch. Deriving them from the
    // constant keeps them on the edges if the batch size changes.
    Open(3 * edge + 10);
    Writer().failSetValue = {{edge, 1}, {edge + 1, 2}};
    Writer().failWrite = {2 * edge + 1};
    converter.Execute();
    ASSERT_EQ(Writer().rows.size(), static_cast<std::size_t>(3 * edge + 10 - 3));
    // Index k normally holds row k + 1, so index edge - 2 holds row edge - 1. Rows edge and edge +
    // 1 failed, so the next index already holds row edge + 2.
    EXPECT_EQ(Writer().rows[static_cast<std::size_t>(edge - 2)][0], std::to_string(edge - 1));
    EXPECT_EQ(Writer().rows[static_cast<std::size_t>(edge - 1)][0], std::to_string(edge + 2));
    EXPECT_EQ(Writer().rows.back()[1], "name " + std::to_string(3 * edge + 10));
    EXPECT_EQ(converter.Status().convertedRows, 3 * edge + 10 - 3);
    // The bad-row file holds the rows that failed, read at the row that failed.
    const auto e = [](int i) { return std::to_string(i); };
    // Rebuilds the reader's number text: std::to_string gives six decimals, so 4.500000 is trimmed
    // to 4.5, and 3.000000 first to 3. and then to 3.
    const auto score = [](int i) {
        std::string s = std::to_string(i * 1.5);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    std::string expected = "\xEF\xBB\xBF";
    for (int i : {edge, edge + 1, 2 * edge + 1})
        expected += "\"" + e(i) + "\",\"name " + e(i) + "\",\"" + score(i) + "\",\"\"\r\n";
    EXPECT_EQ(test::ReadText(BadFile()), expected);

    // Stopped from a progress event: no row after the stop reaches the writer, the reading thread
    // ends, and the same converter runs the item again whole.
    Writer().failSetValue.clear();
    Writer().failWrite.clear();
    Writer().rows.clear();
    Writer().recordNo = 0;
    converter.Status().onProgress = [&](TConvertStatus& s) {
        // The stop falls three rows into the second batch, so rows already read ahead have to be
        // dropped.
        if (s.convertedRows == edge + 3) converter.Stop();
    };
    converter.Execute();
    EXPECT_EQ(Writer().rows.size(), static_cast<std::size_t>(edge + 3));
    // Without this the next run would stop at the same row again.
    converter.Status().onProgress = nullptr;
    Writer().rows.clear();
    converter.Execute();
    EXPECT_EQ(Writer().rows.size(), static_cast<std::size_t>(3 * edge + 10));
}

TEST_F(ConverterTest, AReadErrorAfterRowsReadAheadEndsTheItemAtItsRow) {
    // Stepping to row 1300 fails inside SQLite; the 1,299 rows before it are written first.
    Open(2000,
         "CREATE VIEW failing AS SELECT id, CASE WHEN id = 1300 THEN json('{bad') ELSE name END AS name"
         " FROM people;");
    // The bad JSON text is only evaluated for id 1300, so the view opens normally and fails in the
    // middle of reading.
    source.table = "failing";
    const std::string error = ErrorOf([&] { converter.Execute(); });
    EXPECT_NE(error.find("JSON"), std::string::npos) << error;
    // The reading thread can meet the error while earlier rows still wait for the writer, so the
    // error must be raised in its turn, after those rows.
    ASSERT_EQ(Writer().rows.size(), 1299u);
    EXPECT_EQ(Writer().rows.back(), (std::vector<std::string>{"1299", "name 1299"}));
}
