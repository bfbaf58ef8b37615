// A whole conversion, from a SQLite table through the converter loop into the Excel writer, pinned
// to the exact bytes it wrote before the export was made faster: a changed byte anywhere (a shared
// string index, an escape, a number, a sheet split, a ZIP header) changes the file's hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/UClock.h"
#include "db/DbTestUtil.h"
#include "engine/EngineFixtures.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UGridDataConverter.h"
#include "excel/UExcelWriter.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/model/UXc12DataSST.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXLSZipArchive.h"

using namespace mt;
namespace fs = std::filesystem;

namespace {

// 200 rows of every kind of value: numbers of each storage size, long integers, NULLs, repeated
// and unique texts, texts that need escaping (markup characters, control characters, "_x0041_",
// U+FFFE, spaces at the ends), Latin-1, other planes, blobs and empty texts.
const char* kMixScript =
    "CREATE TABLE mix (id INTEGER PRIMARY KEY, qty INTEGER, price REAL, name TEXT, descr TEXT, day DATE,"
    " note TEXT, big INTEGER, x REAL, data BLOB);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
    " INSERT INTO mix SELECT i, (i * 7919) % 100003 - 5000, round(i * 1.37, 2),"
    " CASE i % 5 WHEN 0 THEN 'red' WHEN 1 THEN 'Gr' || char(252) || 'n' WHEN 2 THEN char(20013, 25991)"
    "   WHEN 3 THEN ' spaced ' ELSE 'name ' || (i % 11) END,"
    " CASE i % 9 WHEN 0 THEN 'a & b < c > d \"q\" ''s''' WHEN 1 THEN 'tab' || char(9) || 'cr' || char(13) || 'lf'"
    "   || char(10) WHEN 2 THEN 'ctl' || char(1) || char(31) WHEN 3 THEN '_x0041_ and _x00' WHEN 4 THEN"
    "   'smile ' || char(128512) WHEN 5 THEN 'bad ' || char(65534) WHEN 6 THEN '' ELSE"
    "   'unique description number ' || (i * 104729) END,"
    " date('2020-01-01', '+' || (i * 13) || ' days'),"
    " CASE WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (i % 4) END,"
    " CASE i % 4 WHEN 0 THEN 12345678901234567 + i WHEN 1 THEN -i WHEN 2 THEN 3000000000 + i ELSE NULL END,"
    " CASE i % 6 WHEN 0 THEN 1e300 WHEN 1 THEN i / 3.0 WHEN 2 THEN 0.1 * i WHEN 3 THEN -1.5e-7 WHEN 4 THEN 12.3456"
    "   ELSE i * 1.25 END,"
    " CASE WHEN i % 10 = 0 THEN x'00FF10' ELSE NULL END FROM n;";

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportBytesTest : public ::testing::Test, protected test::ConverterRig {
protected:
    void SetUp() override {
        // The paper size comes from the locale.
        const char* lcAll = std::getenv("LC_ALL");
        savedLcAll_ = lcAll ? std::make_unique<std::string>(lcAll) : nullptr;
        setenv("LC_ALL", "C.UTF-8", 1);
        OpenTable(kMixScript, "mix");
    }
    void TearDown() override {
        if (savedLcAll_) setenv("LC_ALL", savedLcAll_->c_str(), 1);
        else unsetenv("LC_ALL");
    }
    // Exports the table to file, sheets of at most recordsPerSheet rows (the header included).
    void Export(const std::string& file, int recordsPerSheet) {
        auto writer = std::make_unique<TDirectExcelWriter>();
        writer->SetFileName(file);
        writer->SetSheetName("Mix");
        writer->SetRecordsPerSheet(recordsPerSheet);
        writer->BackupExistingFile(true);
        dest.writer = std::move(writer);
        ASSERT_TRUE(converter.Execute());
    }

private:
    std::unique_ptr<std::string> savedLcAll_;
};

}  // namespace

TEST_F(ExportBytesTest, ConvertedWorkbookKeepsItsBytes) {
    test::FixedClock clock{{2024, 3, 5, 6, 7, 8, 0}};
    const std::string file = dir.File("mix.xlsx");
    // Three sheets: "Mix" with the header and 69 rows, "Mix_2" and "Mix_3".
    Export(file, 70);
    EXPECT_EQ(converter.Status().convertedRows, 200);
    const std::string bytes = ReadFile(file);
    // Recorded from the single-threaded export, before the export was made faster.
    EXPECT_EQ(bytes.size(), 19084u);
    EXPECT_EQ(Fnv1a(bytes), 12861853602232327341ull);

    // And openpyxl reads it: overflow sheets first, every cell where it belongs.
    std::vector<std::string> sheets;
    std::map<std::string, std::set<std::string>> lines;
    int cellCount = 0;
    for (const auto& l : test::ReadXlsxWithOpenpyxl(file)) {
        if (l.rfind("SHEET\t", 0) == 0) {
            sheets.push_back(l.substr(6));
        } else if (l.rfind("ENTRY\t", 0) != 0 && !sheets.empty()) {
            lines[sheets.back()].insert(l);
            ++cellCount;
        }
    }
    EXPECT_EQ(sheets, (std::vector<std::string>{"Mix_2", "Mix_3", "Mix"}));
    // Every non-numeric value is a cell, an empty text for NULL; a NULL number is no cell.
    EXPECT_EQ(cellCount, 3 * 10 + 200 * 10 - 50);
    EXPECT_TRUE(lines["Mix"].count("A70\tn\t69"));
    EXPECT_TRUE(lines["Mix"].count("E10\ts\t'a & b < c > d \"q\" \\'s\\''"));
    EXPECT_TRUE(lines["Mix_2"].count("A2\tn\t70"));
    EXPECT_TRUE(lines["Mix_2"].count("H4\ts\t'12345678901234639'"));
    EXPECT_TRUE(lines["Mix_2"].count("E8\ts\t'smile \U0001F600'"));
    EXPECT_TRUE(lines["Mix_3"].count("J63\ts\t'00FF10'"));

    // The same with the shared-string index batched from its first slots, as a large table's is.
    const std::string batchedFile = dir.File("mix-batched.xlsx");
    {
        test::Override<std::size_t> batched(TXc12DataSST::BatchedIndexSlots(), 1024);
        Export(batchedFile, 70);
    }
    EXPECT_TRUE(ReadFile(batchedFile) == bytes);
}

TEST_F(ExportBytesTest, ARowCountHintRightOrWrongLeavesTheBytes) {
    // The hint sizes the shared-string index after the first 32,768 rows: the same rows told as
    // far more, as unknown and as too few make the same file; so does an index batched from its
    // first slots (the last run), as a large table's is.
    test::FixedClock clock{{2024, 3, 5, 6, 7, 8, 0}};
    std::vector<std::string> files;
    test::Override<std::size_t> batched(TXc12DataSST::BatchedIndexSlots());
    for (int hint : {-1, 33000, 600000, 32800, 600000}) {
        if (files.size() == 4) TXc12DataSST::BatchedIndexSlots() = 1024;
        files.push_back(dir.File("hint" + std::to_string(files.size()) + ".xlsx"));
        TDirectExcelWriter w;
        w.SetFileName(files.back());
        w.SetSheetName("Hint");
        w.SetColumns({"id", "text", "repeat"});
        w.BackupExistingFile(true);
        w.BeforeWork();
        w.SetExpectedRows(hint);
        for (int i = 0; i < 33000; ++i) {
            w.NewRecord();
            w.SetValue(0, std::to_string(i));
            w.SetValue(1, "distinct text " + std::to_string(i * 31));
            w.SetValue(2, "repeat " + std::to_string(i % 13));
            w.Write();
        }
        w.AfterWork();
    }
    const std::string first = ReadFile(files[0]);
    for (std::size_t k = 1; k < files.size(); ++k) EXPECT_TRUE(ReadFile(files[k]) == first) << k;
    const auto cells = test::ReadXlsxWithOpenpyxl(files[2]);
    EXPECT_NE(std::find(cells.begin(), cells.end(), "B33001\ts\t'distinct text 1022969'"), cells.end());
    EXPECT_NE(std::find(cells.begin(), cells.end(), "C16386\ts\t'repeat 4'"), cells.end());
}

TEST_F(ExportBytesTest, SharedStringsMadeBesideTheSheetsKeepTheBytes) {
    // The shared strings written on a thread of their own and copied in from a temporary file make
    // the same file as when written in place: in one chunk, in many, and with ZIP64 room reserved.
    test::FixedClock clock{{2024, 3, 5, 6, 7, 8, 0}};
    struct Case {
        std::size_t chunk;
        std::uint64_t limit32;
    };
    const std::uint64_t oldLimit = TXLSZipArchive::Limit32();
    const std::size_t oldChunk = TXLSZipArchive::ChunkSize();
    for (const Case c : {Case{oldChunk, oldLimit}, Case{512, oldLimit}, Case{512, 3000}}) {
        SCOPED_TRACE(std::to_string(c.chunk) + " " + std::to_string(c.limit32));
        const std::string inPlace = dir.File("in-place.xlsx"), beside = dir.File("beside.xlsx");
        {
            test::Override<std::size_t> chunk(TXLSZipArchive::ChunkSize(), c.chunk);
            test::Override<std::uint64_t> limit(TXLSZipArchive::Limit32(), c.limit32);
            test::Override<std::uint64_t> concurrent(TXLSWriteXLSX::ConcurrentStringBytes(), UINT64_MAX);
            Export(inPlace, 70);
            TXLSWriteXLSX::ConcurrentStringBytes() = 0;
            Export(beside, 70);
        }
        const std::string bytes = ReadFile(beside);
        EXPECT_TRUE(bytes == ReadFile(inPlace));
        if (c.chunk == oldChunk && c.limit32 == oldLimit) {
            EXPECT_EQ(Fnv1a(bytes), 12861853602232327341ull);
        }
        int cells = 0;
        for (const auto& l : test::ReadXlsxWithOpenpyxl(beside))
            cells += l.rfind("SHEET\t", 0) != 0 && l.rfind("ENTRY\t", 0) != 0;
        EXPECT_EQ(cells, 3 * 10 + 200 * 10 - 50);
        // No temporary file is left beside the workbook.
        for (const auto& f : fs::directory_iterator(dir.Path())) {
            const std::string ext = f.path().extension().string();
            EXPECT_TRUE(ext == ".db" || ext == ".xlsx" || ext == ".bak") << f.path();
        }
    }
}
