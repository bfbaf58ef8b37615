/*
 * Runs Excel exports end to end and checks what third-party readers get back. Rows go through an
 * options object and its writer into a file in a temporary folder, then openpyxl or xlrd dumps
 * that file as tab-separated text lines for comparison. Sheet splitting, value typing, .xls and
 * .xlsx limits, and the rules for changing or replacing an existing file are covered this way.
 * Failing saves are provoked with bad input, a process-wide file size limit and paths that are not
 * regular files, and must leave what was there untouched. The last test covers how options are
 * stored, loaded and turned into settings for one table.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ExcelExportRig.h"
#include "base/UMyIniFile.h"
#include "excel/UExcelExportOptions.h"
#include "excel/UExcelWriter.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UCompoundFile.h"

using namespace mt;
using test::ErrorOf;
namespace fs = std::filesystem;

namespace {

// Exports rows of (id, name) through the options and writer as a conversion would.
void Export(TExcelExportOptions& options, const std::string& file, const std::vector<std::vector<std::string>>& rows,
            std::vector<std::pair<std::string, TFieldType>> types = {{"id", TFieldType::ftLargeint},
                                                                     {"name", TFieldType::ftWideString}}) {
    TTableStruct source;
    for (const auto& [n, t] : types) source.fieldNames.push_back(n);
    // Every field is selected, so each row must supply its values in the same order as types.
    source.selectedFields = source.fieldNames;
    source.fieldTypes = types;
    test::ExportThroughWriter(options, file, source, rows);
}

// Dumps a workbook in sheet order without its ENTRY lines, so the first element is the first
// sheet's SHEET line and that sheet's cells follow it up to the next SHEET line. Tests that index
// cells[0] depend on this.
std::vector<std::string> Read(const std::string& file) {
    std::vector<std::string> cells;
    for (const auto& l : test::ReadXlsxWithOpenpyxl(file))
        if (l.rfind("ENTRY\t", 0) != 0) cells.push_back(l);
    return cells;
}

// Ids start at 1, so with a header in row 1, id i is expected in row i + 1. Zero gives no rows.
std::vector<std::vector<std::string>> Rows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({std::to_string(i), "name " + std::to_string(i)});
    return rows;
}

}  // namespace

TEST(ExcelWriterTest, OverflowSheetsComeBeforeTheFirst) {
    test::TempDir dir;
    TExcelExportOptions options;
    options.sheetName = "Data";
    // The limit counts the header row too, so a sheet takes 10 - 1 = 9 data rows and 20 rows need
    // three sheets.
    options.recordLimit = 10;
    Export(options, dir.File("out.xlsx"), Rows(20));
    const auto cells = Read(dir.File("out.xlsx"));
    std::vector<std::string> sheets;
    for (const auto& c : cells)
        if (c.rfind("SHEET\t", 0) == 0) sheets.push_back(c.substr(6));
    // Each new sheet goes in front of the last one: Data, then Data_2 before it, then Data_3
    // between Data_2 and Data. Comparing the whole list fixes both the order and the number of
    // sheets.
    EXPECT_EQ(sheets, (std::vector<std::string>{"Data_2", "Data_3", "Data"}));
    // "Data": header and rows 1-9; "Data_2": header and rows 10-18; "Data_3": header and rows 19-20.
    const auto at = [&](const std::string& sheet, const std::string& line) {
        // The search is confined to one sheet, from its SHEET line to the next one or the end of
        // the dump. Cells such as A1 occur in every sheet, so a search over everything could match
        // the wrong one.
        auto s = std::find(cells.begin(), cells.end(), "SHEET\t" + sheet);
        auto e = std::find_if(s + 1, cells.end(), [](const std::string& c) { return c.rfind("SHEET\t", 0) == 0; });
        return std::find(s, e, line) != e;
    };
    EXPECT_TRUE(at("Data", "A1\ts\t'id'"));
    EXPECT_TRUE(at("Data", "A10\tn\t9"));
    // Row 11 would exist if the limit counted data rows alone.
    EXPECT_FALSE(at("Data", "A11\tn\t10"));
    EXPECT_TRUE(at("Data_2", "A1\ts\t'id'"));
    EXPECT_TRUE(at("Data_2", "A2\tn\t10"));
    EXPECT_TRUE(at("Data_3", "B3\ts\t'name 20'"));

    // A last row that fills a sheet leaves no empty sheet behind.
    Export(options, dir.File("exact.xlsx"), Rows(9));
    // Nine rows and the header fill the limit of 10 exactly, the boundary where a sheet could be
    // opened too early.
    const auto exact = Read(dir.File("exact.xlsx"));
    EXPECT_EQ(
        std::count_if(exact.begin(), exact.end(), [](const std::string& c) { return c.rfind("SHEET\t", 0) == 0; }), 1);
}

TEST(ExcelWriterTest, LimitsNamesAndValueTyping) {
    test::TempDir dir;
    TExcelExportOptions options;
    options.sheetName = std::string(40, 'n');
    // Zero means no limit of its own: the writer falls back to the full height of the sheet
    // format, 1048576 rows for .xlsx.
    options.recordLimit = 0;
    Export(options, dir.File("t.xlsx"),
           {{"12", "a"}, {"abc", "b"}, {"", ""}, {"12345678901234567", "c"}, {"-0.5", "d"}, {"1e3", "e"}},
           {{"id", TFieldType::ftLargeint}, {"name", TFieldType::ftWideString}});
    EXPECT_EQ(options.ExcelWriter()->RecordsPerSheet(), 1048576);
    const auto cells = Read(dir.File("t.xlsx"));
    // The 40-character name is expected to be cut to 28 characters.
    EXPECT_EQ(cells[0], "SHEET\t" + std::string(28, 'n'));
    // The list is exact, so a cell absent from it must be absent from the sheet. In the numeric
    // column "abc" and the empty value leave no cell (no A3 or A4), while an empty text still
    // gives B4. The 17-digit id stays text, since a spreadsheet number holds about 15 significant
    // digits and would change it. "1e3" is parsed as a number and reads back as 1000.
    const std::vector<std::string> expected = {"A1\ts\t'id'",
                                               "B1\ts\t'name'",
                                               "A2\tn\t12",
                                               "B2\ts\t'a'",
                                               "B3\ts\t'b'",
                                               "B4\ts\t''",
                                               "A5\ts\t'12345678901234567'",
                                               "B5\ts\t'c'",
                                               "A6\tn\t-0.5",
                                               "B6\ts\t'd'",
                                               "A7\tn\t1000",
                                               "B7\ts\t'e'"};
    EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.end()), expected);

    // The extension decides the kind with its case ignored: "out.XLSX" is a package.
    TExcelExportOptions upper;
    upper.sheetName = "S";
    upper.recordLimit = 0;
    Export(upper, dir.File("out.XLSX"), Rows(1));
    EXPECT_EQ(upper.ExcelWriter()->RecordsPerSheet(), 1048576);
    // A .xlsx package is a ZIP archive, which starts with the letters PK, so this checks the bytes
    // written as well as the row limit chosen.
    EXPECT_EQ(test::ReadText(dir.File("out.XLSX")).substr(0, 2), "PK");
}

TEST(ExcelWriterTest, XlsWorkbooksTheirLimitAndAddingASheet) {
    test::TempDir dir;
    TExcelExportOptions options;
    options.sheetName = "First";
    options.recordLimit = 100000;  // more than a sheet holds: clamped
    Export(options, dir.File("out.xls"), Rows(3), {{"id", TFieldType::ftLargeint}, {"name", TFieldType::ftWideString}});
    // The requested 100000 comes down to 65536, the height of a .xls sheet.
    EXPECT_EQ(options.ExcelWriter()->RecordsPerSheet(), 65536);
    std::vector<std::string> expected = {"SHEET\tFirst\t0", "A1\ttext\t'id'", "B1\ttext\t'name'"};
    // Record i sits in row i + 1 below the header. xlrd returns every number as a float, hence 1
    // reads as "1.0".
    for (int i = 1; i <= 3; ++i)
        expected.insert(expected.end(), {"A" + std::to_string(i + 1) + "\tnumber\t" + std::to_string(i) + ".0",
                                         "B" + std::to_string(i + 1) + "\ttext\t'name " + std::to_string(i) + "'"});
    EXPECT_EQ(test::ReadXlsWithXlrd(dir.File("out.xls")), expected);

    // A second export adds its sheet to the existing workbook, in front as for .xlsx, and keeps
    // the first.
    TExcelExportOptions second;
    // replaceExistFile keeps its default here, which changes an existing workbook instead of
    // starting a new one.
    second.sheetName = "Second";
    Export(second, dir.File("out.xls"), Rows(1));
    std::vector<std::string> both = {"SHEET\tSecond\t0", "A1\ttext\t'id'", "B1\ttext\t'name'", "A2\tnumber\t1.0",
                                     "B2\ttext\t'name 1'"};
    both.insert(both.end(), expected.begin(), expected.end());
    EXPECT_EQ(test::ReadXlsWithXlrd(dir.File("out.xls")), both);

    // More columns than a .xls sheet holds are refused, whatever the name's extension, before
    // anything is written; a package takes them.
    std::vector<std::pair<std::string, TFieldType>> wide;
    // 256 columns is one more than the 255 the error message allows, so this tests the boundary
    // itself.
    for (int i = 0; i < 256; ++i) wide.emplace_back("c" + std::to_string(i), TFieldType::ftWideString);
    for (const char* name : {"wide.xls", "wide.csv", "wide.xlsx"}) {
        TExcelExportOptions options;
        options.sheetName = "W";
        // No rows are passed, so the refusal must come from the field list alone. The empty string
        // expected for wide.xlsx stands for an export that raised no error.
        const std::string error = ErrorOf([&] { Export(options, dir.File(name), {}, wide); });
        const bool xls = std::string(name) != "wide.xlsx";
        EXPECT_EQ(error, xls ? "Field count is more then Xls file max column count 255, please try Xlsx (Excel 2007) "
                               "format."
                             : "")
            << name;
        // The file's absence shows the check ran before the file was created. For .xlsx, a header
        // without rows is still enough to produce a file.
        EXPECT_EQ(fs::exists(dir.File(name)), !xls) << name;
    }
}

TEST(ExcelWriterTest, AnExistingFileThatIsNoWorkbookIsReportedAndLeftAsItWas) {
    test::TempDir dir;
    // A workbook stream of a start-of-file record and nothing after it but zeros: no end of the
    // workbook globals, no formats, no sheet.
    std::string bof = {'\x09', '\x08', '\x10', '\x00', '\x00', '\x06', '\x05', '\x00'};
    // Pads the record to 20 bytes: a 4-byte record header and a 16-byte body.
    bof.resize(4 + 16, '\0');
    TCompoundFile bofOnly;
    bofOnly.SetStream("Workbook", bof + std::string(8192, '\0'));
    // bytes is a std::string because the contents include zero bytes, which a C string would end
    // at. A null message means that some error is required but its wording is not fixed.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"notes.xls", "these are my notes, not a workbook\n", "The file is not an Excel workbook"},
        {"cut.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0'), nullptr},
        {"zip.xlsx", "PK\x03\x04 not really", "File is not a valid ZIP file"},
        {"bof-only.xls", bofOnly.ToBytes(), "The file is not an Excel workbook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        test::WriteText(file, c.bytes);
        // A backup an earlier run made stays: only a save that succeeds replaces it.
        test::WriteText(file + ".bak", "an earlier backup");
        TExcelExportOptions options;
        options.sheetName = "S";
        const std::string error = ErrorOf([&] { Export(options, file, Rows(2)); });
        if (c.message) EXPECT_NE(error.find(c.message), std::string::npos) << error;
        else EXPECT_FALSE(error.empty());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the output when the check
        // fails.
        EXPECT_TRUE(test::ReadText(file) == c.bytes);
        EXPECT_TRUE(test::ReadText(file + ".bak") == "an earlier backup");
    }
}

namespace {
// Files this process writes cannot grow past the limit while the object lives: a write past it
// fails (EFBIG) part of the way through, as on a full disc.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ must come before lowering the limit: its default action ends the process,
    // and only when it is ignored does the write return EFBIG. Just the soft limit is lowered, so
    // the destructor can raise it again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse, so the signal stays ignored until the old limit is back.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    // A copy would restore the limit and the signal handler a second time, possibly while another
    // object still relies on them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Limit and handler found at construction. Both belong to the whole process, so they must be
    // put back for later tests.
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

// Rows whose texts do not compress much: tens of kilobytes in either format.
std::vector<std::vector<std::string>> BulkyRows(int n) {
    std::vector<std::vector<std::string>> rows;
    // A fixed non-zero seed for a xorshift generator makes the rows identical on each run. Zero
    // would stay zero through every shift and xor, giving text that compresses to almost nothing.
    std::uint64_t x = 88172645463325252ull;
    for (int i = 1; i <= n; ++i) {
        std::string text;
        // Six numbers of at most 20 digits each give a text of up to 120 characters per row.
        for (int k = 0; k < 6; ++k) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            text += std::to_string(x);
        }
        rows.push_back({std::to_string(i), text});
    }
    return rows;
}

// Returns bare names, sorted because directory_iterator promises no order and callers compare the
// whole list.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(ExcelWriterTest, ASaveThatFailsLeavesTheWorkbookAndItsBackupAsTheyWere) {
    // Both formats run with replacing and with changing, since a failed save must spare the old
    // file either way.
    struct Case {
        const char* name;
        bool replaceExistFile;
    } cases[] = {{"old.xlsx", true}, {"old.xlsx", false}, {"old.xls", true}, {"old.xls", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.replaceExistFile ? " replaced" : " changed"));
        test::TempDir dir;
        const std::string file = dir.File(c.name);
        TExcelExportOptions first;
        first.sheetName = "Old";
        Export(first, file, Rows(3));
        fs::remove(file + ".bak");
        const std::string before = test::ReadText(file);
        test::WriteText(file + ".bak", "an earlier backup");
        TExcelExportOptions options;
        options.sheetName = "New";
        options.replaceExistFile = c.replaceExistFile;
        // Declared outside the block so the message outlives the limit, which ends at the closing
        // brace. The checks and the second export below need to write without it.
        std::string error;
        {
            // The new workbook is far larger than the old one and the limit.
            FileSizeLimit limit(before.size() + 16384);
            // The limit is 16384 bytes above the old workbook's size, so a file as large as the
            // old one still fits and it is the new, bulky content that hits the limit.
            error = ErrorOf([&] { Export(options, file, BulkyRows(4000)); });
        }
        // This is the system's text for EFBIG, which shows that the size limit, not some other
        // error, stopped the save.
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
        EXPECT_TRUE(test::ReadText(file) == before);
        EXPECT_TRUE(test::ReadText(file + ".bak") == "an earlier backup");
        // Nothing half-written is left beside them.
        EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{c.name, std::string(c.name) + ".bak"}));
        // The workbook still reads, and the next save that succeeds replaces the backup.
        Export(options, file, Rows(1));
        // The backup must be a byte-for-byte copy of the workbook as it stood before this save,
        // which is still the first one because the failed save changed nothing.
        EXPECT_TRUE(test::ReadText(file + ".bak") == before);
        const std::vector<std::string> sheets = [&] {
            std::vector<std::string> names;
            const bool xls = fs::path(file).extension() == ".xls";
            // Sheet lines from xlrd carry another field after the name, those from openpyxl do
            // not. In "SHEET\tOld\t0" the next tab is at 9, so 9 - 6 = 3 characters give "Old";
            // with no further tab the length is huge and substr takes the rest.
            for (const auto& l : xls ? test::ReadXlsWithXlrd(file) : test::ReadXlsxWithOpenpyxl(file))
                if (l.rfind("SHEET\t", 0) == 0) names.push_back(l.substr(6, l.find('\t', 6) - 6));
            return names;
        }();
        // When the workbook is changed, the added sheet goes before the last existing one, so New
        // precedes Old.
        const std::vector<std::string> expected =
            c.replaceExistFile ? std::vector<std::string>{"New"} : std::vector<std::string>{"New", "Old"};
        EXPECT_EQ(sheets, expected);
    }
}

TEST(ExcelWriterTest, OnlyARegularFileIsReplaced) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;  // false: cannot be made here
        const char* reason;
    } cases[] = {
        {"folder.xlsx", [](const std::string& p) { return fs::create_directory(p); }, "Is a directory"},
        {"pipe.xlsx", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         "destination is not a regular file"},
        {"device.xls",
         // A device like /dev/null (making one needs the right to; without it the case is skipped).
         [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; },
         "destination is not a regular file"},
        {"socket.xlsx",
         [](const std::string& p) {
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // sun_path must also hold the terminating zero, so a path as long as the array is
             // already too long and the case is skipped.
             if (p.size() >= sizeof addr.sun_path) return false;
             std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // bind creates the socket's node in the file system, and the node remains after the
             // descriptor is closed.
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
             ::close(fd);
             return bound;
         },
         "destination is not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string node = dir.File(c.name);
        if (!c.make(node)) {
            std::printf("%s could not be made here; not tried\n", c.name);
            continue;
        }
        // symlink_status reads the type without following links or opening the node; opening a
        // pipe could block until its other end is opened.
        const auto type = fs::symlink_status(node).type();
        // Both modes use the same node, so the first refusal must leave it in place for the
        // second.
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (replace ? " replaced" : " changed"));
            TExcelExportOptions options;
            options.sheetName = "S";
            options.replaceExistFile = replace;
            EXPECT_EQ(ErrorOf([&] { Export(options, node, Rows(1)); }), "cannot write " + node + ": " + c.reason);
            EXPECT_EQ(fs::symlink_status(node).type(), type);
            // A missing path gives a not-found status here, not an exception, and a dangling link
            // would still count as existing.
            EXPECT_FALSE(fs::exists(fs::symlink_status(node + ".bak")));
        }
    }
}

TEST(ExcelWriterTest, ExistingFilesReplacedOrChanged) {
    test::TempDir dir;
    const std::string file = dir.File("abc.xlsx");
    fs::copy_file(std::string(MARROWTAB_TEST_DATA) + "/openpyxl-a-b-c.xlsx", file);
    const auto original = Read(file);

    TExcelExportOptions change;
    // Lower-case "b" is meant to match the workbook's sheet "B". With saveType Replace that one
    // sheet is swapped, while replaceExistFile = false keeps the others.
    change.sheetName = "b";
    change.saveType = "Replace";
    change.replaceExistFile = false;
    Export(change, file, Rows(2));
    const auto changed = Read(file);
    std::vector<std::string> sheets;
    for (const auto& c : changed)
        if (c.rfind("SHEET\t", 0) == 0) sheets.push_back(c.substr(6));
    // Removing B leaves A and C, and the new sheet goes before C. It takes the new spelling of the
    // name.
    EXPECT_EQ(sheets, (std::vector<std::string>{"A", "b", "C"})) << "inserted before the last remaining sheet";
    for (const auto& c : original) {
        // Only the lines ahead of sheet B, those of sheet A, have to survive unchanged.
        if (c.rfind("SHEET\tB", 0) == 0) break;
        EXPECT_NE(std::find(changed.begin(), changed.end(), c), changed.end()) << "sheet A kept: " << c;
    }
    EXPECT_EQ(Read(file + ".bak"), original);

    // Appending continues after the last row.
    TExcelExportOptions append;
    append.sheetName = "b";
    append.saveType = "Append";
    Export(append, file, {{"7", "seven"}});
    const auto appended = Read(file);
    // Sheet b already holds a header and two rows, so the record lands in row 4 and no second
    // header comes between.
    EXPECT_NE(std::find(appended.begin(), appended.end(), "A4\tn\t7"), appended.end());

    TExcelExportOptions replace;
    replace.sheetName = "New";
    replace.replaceExistFile = true;
    Export(replace, file, Rows(1));
    const auto fresh = Read(file);
    EXPECT_EQ(fresh[0], "SHEET\tNew");
    EXPECT_EQ(
        std::count_if(fresh.begin(), fresh.end(), [](const std::string& c) { return c.rfind("SHEET\t", 0) == 0; }), 1);
    // One backup is kept: it now holds the state just before this save, and the original workbook
    // it held earlier is gone.
    EXPECT_EQ(Read(file + ".bak"), appended);
}

TEST(ExcelExportOptionsTest, SessionKeysAndContainer) {
    test::TempDir dir;
    const std::string file = dir.File("s.ula");
    TExcelExportOptions o;
    o.sheetName = "Data";
    o.saveType = "Replace";
    o.recordLimit = 1000;
    o.replaceExistFile = true;
    o.SaveToFile(file, "Unload");
    // The exact text fixes key names, their order and the form of a true boolean, -1, which must
    // load back as true for Equals to hold below.
    EXPECT_EQ(test::ReadText(file),
              "[Unload]\nSheetName=Data\nSaveType=Replace\nRecordLimit=1000\nReplaceExistFile=-1\n");
    TExcelExportOptions loaded;
    loaded.LoadFromFile(file, "Unload");
    EXPECT_TRUE(loaded.Equals(o));
    EXPECT_EQ(loaded.Describe(), "Sheet: Data");
    // A session with no RecordLimit or ReplaceExistFile key and with UseUnicode in place of a
    // named encoding, which is expected to load as "Unicode".
    test::WriteText(dir.File("old.ula"), "[Unload]\nDataFolder=/exports\nDataFile=/x/all.xlsx\nUseUnicode=1\n");
    TExcelDestSetContainOptions c;
    c.LoadFromFile(dir.File("old.ula"), "Unload");
    EXPECT_EQ(c.destFolder, "/exports");
    EXPECT_EQ(c.destFile, "/x/all.xlsx");
    EXPECT_EQ(c.encoding, "Unicode");
    EXPECT_EQ(c.recordLimit, 65536);
    // loaded still holds 1000 and true from the first file, so this shows that a missing key
    // resets its field to the default and does not keep the old value.
    loaded.LoadFromFile(dir.File("old.ula"), "Unload");
    EXPECT_EQ(loaded.recordLimit, 65536);
    EXPECT_FALSE(loaded.replaceExistFile);

    c.storeType = "1 Table 1 File";
    c.fileType = "Xlsx (Excel 2007)";
    TExcelExportOptions item;
    std::string dest, encoding;
    // With one file per table, the path is built from destFolder, the first name with its slash
    // turned into an underscore, and the extension for fileType. The second name becomes the sheet
    // name. Since no other table shares the file, it may be replaced.
    c.ConfigItem(item, dest, encoding, {"main/orders", "orders"});
    EXPECT_EQ(dest, "/exports/main_orders.xlsx");
    EXPECT_EQ(item.sheetName, "orders");
    EXPECT_TRUE(item.replaceExistFile);
    EXPECT_EQ(item.saveType, "Replace");
    EXPECT_EQ(encoding, "Unicode");
    c.storeType = "1 Table 1 Sheet";
    // With one sheet per table, all go to destFile, so replaceExistFile must turn false or each
    // table would wipe out the sheets before it. item is reused on purpose: its earlier true has
    // to be overwritten.
    c.ConfigItem(item, dest, encoding, {"main/orders", "orders"});
    EXPECT_EQ(dest, "/x/all.xlsx");
    EXPECT_FALSE(item.replaceExistFile);
    EXPECT_EQ(c.Describe(), "/x/all.xlsx");
}
