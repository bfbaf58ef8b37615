/*
 * Checks what is written to an .xlsx file, from the text of single XML parts down to the ZIP
 * headers. A book is filled in memory and saved with WriteToFile; openpyxl then lists the cells
 * and entries, and short Python scripts fetch the raw text of a part or the fields of its headers.
 * The two views complement each other: the listing shows that another program understands the
 * file, the raw text fixes its exact form. Cases on large files lower the shared ZIP limits within
 * a block, so that a small book takes the paths meant for huge ones.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXLSZipArchive.h"
#include "workbook/xlsx/UXpgWriteXML.h"

using namespace mt;
using test::ErrorOf;
namespace fs = std::filesystem;

namespace {

// Works on a listing already fetched, so one run of openpyxl can serve both this and Cells. The
// six characters cut off are the ENTRY tag and its tab.
std::vector<std::string> Entries(const std::vector<std::string>& lines) {
    std::vector<std::string> e;
    for (const auto& l : lines)
        if (l.rfind("ENTRY\t", 0) == 0) e.push_back(l.substr(6));
    return e;
}

// Everything but the ENTRY lines, so the first line is the SHEET line of the first sheet and not a
// cell.
std::vector<std::string> Cells(const std::vector<std::string>& lines) {
    std::vector<std::string> c;
    for (const auto& l : lines)
        if (l.rfind("ENTRY\t", 0) != 0) c.push_back(l);
    return c;
}

// The text of one entry of the package.
std::string Part(const std::string& file, const std::string& name) {
    // The entry name is pasted into a Python literal in single quotes, so it must hold no quote or
    // backslash. The file goes in as an argument and has no such limit. Writing without print adds
    // no line break to the text.
    return test::RunPython(
        "import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('" + name + "').decode())", file);
}

}  // namespace

TEST(XlsxWriterTest, PartsTheirOrderAndTheCellsOpenpyxlReads) {
    test::TempDir dir;
    TXLSReadWriteII5 book;
    TXLSWorksheet& s = book.Sheet(0);
    s.SetName("Data");
    s.SetText(0, 0, "Name");
    s.SetText(1, 0, "Amount");
    s.SetText(0, 1, "Widget");
    s.SetNumber(1, 1, 12.5);
    const std::string file = dir.File("out.xlsx");
    book.WriteToFile(file);

    const auto lines = test::ReadXlsxWithOpenpyxl(file);
    // The list is compared as a whole and in order: an added, lost or moved part fails here.
    EXPECT_EQ(Entries(lines), (std::vector<std::string>{"docProps/core.xml", "docProps/app.xml", "xl/styles.xml",
                                                        "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                                        "xl/workbook.xml", "xl/theme/theme1.xml", "[Content_Types].xml",
                                                        "_rels/.rels", "xl/_rels/workbook.xml.rels"}));
    EXPECT_EQ(Cells(lines), (std::vector<std::string>{"SHEET\tData", "A1\ts\t'Name'", "B1\ts\t'Amount'",
                                                      "A2\ts\t'Widget'", "B2\tn\t12.5"}));
    const std::string sheet = Part(file, "xl/worksheets/sheet1.xml");
    // The writer ends its elements with a carriage return, and the expected texts here contain it;
    // a change of line ending breaks these searches though the XML would mean the same.
    EXPECT_NE(
        sheet.find("<dimension ref=\"A1:B2\"/>\r<sheetViews>\r<sheetView workbookViewId=\"0\"/>\r</sheetViews>\r"),
        std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("<c r=\"B2\"><v>12.5</v></c>\r"), std::string::npos);
    EXPECT_NE(
        sheet.find(
            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"),
        std::string::npos);
    const std::string rels = Part(file, "_rels/.rels");
    const auto core = rels.find(
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\"");
    EXPECT_NE(core, std::string::npos) << rels;
    EXPECT_NE(
        rels.find(
            "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"xl/workbook.xml\""),
        std::string::npos);
    const std::string app = Part(file, "docProps/app.xml");
    EXPECT_NE(app.find("<vt:lpstr>Worksheets</vt:lpstr>\r</vt:variant>\r<vt:variant>\r<vt:i4>1</vt:i4>"),
              std::string::npos)
        << app;
    EXPECT_NE(app.find("<AppVersion>12.000</AppVersion>"), std::string::npos);
    const std::string theme = Part(file, "xl/theme/theme1.xml");
    EXPECT_NE(theme.find("name=\"Office Theme\""), std::string::npos);
    const std::string types = Part(file, "[Content_Types].xml");
    EXPECT_NE(
        types.find(
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\r"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"),
        std::string::npos);
    EXPECT_NE(types.find("<Override PartName=\"/xl/worksheets/sheet1.xml\""), std::string::npos);
    const std::string core2 = Part(file, "docProps/core.xml");
    EXPECT_NE(core2.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">"), std::string::npos) << core2;
}

// Puts numbers on the second sheet only, which also shows what is left out: no shared strings
// part, no relationship to one, and no dimension on the empty first sheet.
TEST(XlsxWriterTest, NumbersOnlyHaveNoSharedStringsAndNumbersKeepTheirForms) {
    test::TempDir dir;
    TXLSReadWriteII5 book;
    book.InsertSheets(1, 1);
    const double values[] = {1e20, 1.5e-7, 0.1, -3.25, 123456789012345.0, 1.0 / 3, 0.0625, 42};
    for (int i = 0; i < 8; ++i) book.Sheet(1).SetNumber(0, i, values[i]);
    // The decimal separator of the user's locale must not reach the file.
    const std::string locales = dir.File("locales");
    fs::create_directories(locales);
    // Builds the German locale in the temporary directory, so the case does not depend on the
    // locales installed. By POSIX, localedef ends with 1 when it gave warnings but still created
    // the locale, which is why both 0 and 1 are accepted.
    const auto made = test::RunProcess("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"});
    ASSERT_TRUE(made.exitCode == 0 || made.exitCode == 1) << made.output;
    ::setenv("LOCPATH", locales.c_str(), 1);
    // LOCPATH has to be set before this call, as the C library looks there for the locale by name.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Proves that the decimal comma is in force. Without this check the case could pass with a
    // locale that changes nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");
    const std::string file = dir.File("numbers.xlsx");
    book.WriteToFile(file);
    // The locale was needed only during the save, so it is put back before the results are looked
    // at.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");

    const auto lines = test::ReadXlsxWithOpenpyxl(file);
    const auto entries = Entries(lines);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "xl/sharedStrings.xml"), 0);
    // These are the numbers as Python prints them, hence 1e+20 and 1.5e-07; the forms in the file
    // itself, 1E20 and 1.5E-7, are checked on the raw sheet below.
    EXPECT_EQ(Cells(lines),
              (std::vector<std::string>{"SHEET\tSheet1", "SHEET\tSheet2", "A1\tn\t1e+20", "A2\tn\t1.5e-07",
                                        "A3\tn\t0.1", "A4\tn\t-3.25", "A5\tn\t123456789012345",
                                        "A6\tn\t0.3333333333333333", "A7\tn\t0.0625", "A8\tn\t42"}));
    const std::string sheet = Part(file, "xl/worksheets/sheet2.xml");
    EXPECT_NE(sheet.find("<v>1E20</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>1.5E-7</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>0.1</v>"), std::string::npos);
    const std::string rels = Part(file, "xl/_rels/workbook.xml.rels");
    // The theme follows the styles and the two sheets, so it gets the fourth id. Shared strings
    // that are not written take no number either.
    EXPECT_NE(
        rels.find("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\""),
        std::string::npos)
        << rels;
    EXPECT_EQ(rels.find("sharedStrings"), std::string::npos);
    EXPECT_EQ(Part(file, "xl/worksheets/sheet1.xml").find("<dimension"), std::string::npos)
        << "an empty sheet has no dimension";
}

// Sends each text through the writer and looks at it three times: as openpyxl reads it, as raw XML
// for some of them, and as our own reader gives it back.
TEST(XlsxWriterTest, TextsNamesAndEscapes) {
    test::TempDir dir;
    TXLSReadWriteII5 book;
    TXLSWorksheet& s = book.Sheet(0);
    s.SetName("R&D <1>");
    // openpyxl leaves the _xHHHH_ escape of control characters as it is; other readers decode it.
    const std::pair<const char*, const char*> texts[] = {
        {" leading", "' leading'"},
        {"trailing ", "'trailing '"},
        {"in side", "'in side'"},
        {"<&>\"'", "'<&>\"\\''"},
        {"a\x01z\x1f", "'a_x0001_z_x001F_'"},
        {"tab\tline\nbreak", "'tab\\tline\\nbreak'"},
        {"a_x0041_b", "'a_x0041_b'"},
        {"日本語 ü", "'日本語 ü'"},
        {"a\rb\r\n", "'a_x000D_b_x000D_\\n'"},
        {"_x0001_ literal", "'_x0001_ literal'"},
    };
    // Counts from zero for SetText, while the search below starts at 1, because cell references
    // count rows from one.
    int row = 0;
    for (const auto& [text, expected] : texts) s.SetText(0, row++, text);
    s.SetBoolean(1, 0, true);
    s.SetError(1, 1, "#N/A");
    const std::string file = dir.File("texts.xlsx");
    book.WriteToFile(file);

    const auto cells = Cells(test::ReadXlsxWithOpenpyxl(file));
    ASSERT_GE(cells.size(), 1u);
    EXPECT_EQ(cells[0], "SHEET\tR&D <1>");
    row = 1;
    for (const auto& [text, expected] : texts) {
        // The tab after the reference belongs to the prefix. Without it the search for A1 could
        // also match A10, and with ten texts both exist.
        const std::string prefix = "A" + std::to_string(row) + "\ts\t";
        const auto it =
            std::find_if(cells.begin(), cells.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
        ASSERT_NE(it, cells.end()) << text;
        EXPECT_EQ(it->substr(prefix.size()), expected) << text;
        ++row;
    }
    EXPECT_NE(std::find(cells.begin(), cells.end(), "B1\tb\tTrue"), cells.end());
    EXPECT_NE(std::find(cells.begin(), cells.end(), "B2\te\t'#N/A'"), cells.end());
    const std::string sst = Part(file, "xl/sharedStrings.xml");
    // Space at the edge of a text needs xml:space="preserve", or a reader may drop it. Space
    // inside does not, so "in side" goes without the attribute.
    EXPECT_NE(sst.find("<si><t xml:space=\"preserve\"> leading</t></si>"), std::string::npos) << sst;
    EXPECT_NE(sst.find("<si><t>in side</t></si>"), std::string::npos);
    EXPECT_NE(sst.find("<t>&lt;&amp;&gt;&quot;&apos;</t>"), std::string::npos);
    EXPECT_NE(sst.find("<t>a_x0001_z_x001F_</t>"), std::string::npos);
    // A bare carriage return would not survive, as XML parsers turn it into a line feed; it is
    // therefore written as _x000D_. The line feed stays as it is, but at the end of the text it is
    // edge space and calls for the attribute.
    EXPECT_NE(sst.find("<t xml:space=\"preserve\">a_x000D_b_x000D_\n</t>"), std::string::npos) << sst;
    // The ten texts are all different, so each has its own place in the table. The boolean and the
    // error cell do not count.
    EXPECT_NE(sst.find("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"10\">"),
              std::string::npos);
    EXPECT_NE(Part(file, "xl/workbook.xml").find("<sheet name=\"R&amp;D &lt;1&gt;\" sheetId=\"1\" r:id=\"rId2\"/>"),
              std::string::npos);
    EXPECT_NE(Part(file, "docProps/app.xml").find("<vt:lpstr>R&amp;D &lt;1&gt;</vt:lpstr>"), std::string::npos);

    // Read back by our own reader, every text is the one written, carriage returns included.
    TXLSReadWriteII5 back;
    // The strictest check: the original text is expected here, with control characters decoded
    // again, and not the form that openpyxl shows.
    back.ReadFromFile(file);
    row = 0;
    for (const auto& [text, expected] : texts) EXPECT_EQ(back.Sheet(0).GetString(0, row++), text) << expected;
}

TEST(XlsxWriterTest, LargeEntriesGetZip64AndChunkedDeflateJoinsUp) {
    test::TempDir dir;
    const std::string file = dir.File("big.xlsx");
    {
        test::Override<std::uint64_t> limit(TXLSZipArchive::Limit32(), 20000);  // stands for 4 GiB
        // Small chunks make the sheet go through compression in many pieces. Python can only
        // unpack the entry if these join up to one valid stream.
        test::Override<std::size_t> chunk(TXLSZipArchive::ChunkSize(), 4096);
        TXLSReadWriteII5 book;
        // Only 700 different texts occur, so the strings repeat. The last row has r = 2999, and
        // 2999 % 700 = 199, the number expected in B3000.
        for (int r = 0; r < 3000; ++r) {
            book.Sheet(0).SetNumber(0, r, r * 1.5);
            book.Sheet(0).SetText(1, r, "text number " + std::to_string(r % 700));
        }
        book.WriteToFile(file);
    }

    const auto lines = test::ReadXlsxWithOpenpyxl(file);
    const auto cells = Cells(lines);
    // One SHEET line and two cells for each of the 3000 rows.
    EXPECT_EQ(cells.size(), 1u + 6000u);
    EXPECT_EQ(cells.back(), "B3000\ts\t'text number 199'");
    const std::string info = test::RunPython(
        "import sys, zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.extract_version, i.compress_type, "
        "len(i.extra))",
        file);
    // 45 is the version a ZIP reader needs for ZIP64, and 8 stands for deflate. The length of the
    // extra field comes after the last space and is left open here.
    EXPECT_NE(info.find("xl/worksheets/sheet1.xml 45 8 "), std::string::npos) << info;
    // A part below the limit stays an ordinary entry: version 20 and no extra field, even though
    // the same package holds a ZIP64 entry.
    EXPECT_NE(info.find("docProps/core.xml 20 8 0"), std::string::npos) << info;
}

// The room for ZIP64 has to be decided from an upper bound before the sheet is written. This case
// lies in between: the bound reaches the limit, while the real size stays below it.
TEST(XlsxWriterTest, RoomKeptForZip64IsGivenBackWhenTheEntryStaysSmall) {
    test::TempDir dir;
    const std::string file = dir.File("small.xlsx");
    bool boundPasses;
    {
        test::Override<std::uint64_t> limit(TXLSZipArchive::Limit32(), 1u << 20);  // stands for 4 GiB
        TXLSReadWriteII5 book;
        for (int r = 0; r < 3000; ++r) {
            book.Sheet(0).SetNumber(0, r, r * 1.5);
            book.Sheet(0).SetText(1, r, "text number " + std::to_string(r % 700));
        }
        // The dimensions are brought up to date first, because the bound is asked for here outside
        // a save.
        book.Sheet(0).CalcDimensions();
        // Taken inside the block, as it must be compared with the lowered limit that the save will
        // use. The assertion afterwards keeps the case from passing without reaching the path it
        // is meant for.
        boundPasses = xlsx::WorksheetSizeBound(book.Sheet(0)) >= TXLSZipArchive::Limit32();
        book.WriteToFile(file);
    }
    ASSERT_TRUE(boundPasses) << "the sheet's bound must pass the limit for this case";

    // Every entry is plain: version 20, no extra field in the directory, no ZIP64 end records;
    // the sheet's local header keeps its reserved room as a padding field readers skip.
    const std::string info = test::RunPython(
        "import struct, sys, zipfile\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "print('zip64 end', data.find(b'PK\\x06\\x06') >= 0 or data.find(b'PK\\x06\\x07') >= 0)\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    h = struct.unpack('<IHHHHHIIIHH', data[i.header_offset:i.header_offset + 30])\n"
        "    extra = data[i.header_offset + 30 + h[9]:i.header_offset + 30 + h[9] + h[10]]\n"
        "    print(i.filename, i.extract_version, len(i.extra), h[1], extra[:2].hex())\n",
        file);
    // The script looks for the signatures of the ZIP64 end record and of its locator; either one
    // would mean that the archive was closed in the large form.
    EXPECT_NE(info.find("zip64 end False\n"), std::string::npos) << info;
    // The fields are the name, the version and extra length from the directory, then the version
    // and the first two extra bytes from the local header. Those bytes are the id of the padding
    // field in little-endian order, so 35d9 is 0xD935. The directory has no extra field, the local
    // header does.
    EXPECT_NE(info.find("xl/worksheets/sheet1.xml 20 0 20 35d9\n"), std::string::npos) << info;
    // No room was kept for this small part, so there are no extra bytes to print and the line ends
    // with a space.
    EXPECT_NE(info.find("docProps/core.xml 20 0 20 \n"), std::string::npos) << info;
    EXPECT_EQ(info.find(" 45 "), std::string::npos) << info;
    const auto cells = Cells(test::ReadXlsxWithOpenpyxl(file));
    EXPECT_EQ(cells.size(), 1u + 6000u);
    EXPECT_EQ(cells.back(), "B3000\ts\t'text number 199'");
}

// A save that fails must not touch the file already there. The old content is plain text, so any
// write to it would show.
TEST(XlsxWriterTest, FailedSaveLeavesTheOldFileAndNoLeftovers) {
    test::TempDir dir;
    const std::string file = dir.File("keep.xlsx");
    test::WriteText(file, "previous content");
    TXLSReadWriteII5 book;
    book.Sheet(0).SetNumber(0, 0, 1);
    // A number format of 40000 characters is more than the writer's buffer takes, which makes the
    // save fail at the styles. Other parts come before them in the package, so by then the save is
    // under way.
    book.Styles().numFmts.push_back({200, std::string(40000, '0')});
    EXPECT_EQ(ErrorOf([&] { book.WriteToFile(file); }), "Write XML buffer owerflow");
    EXPECT_EQ(test::ReadText(file), "previous content");
    // Counts the regular files in the directory. Only keep.xlsx may be left, so a temporary file
    // from the broken save would make it two.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(XlsxWriterTest, NumberTexts) {
    // Pins down where the plain form gives way to the exponent: 0.001 is plain and 0.0001 is 1E-4;
    // 123456789012345 is plain and 1e15 is 1E15. The last two values need 16 and 17 digits to read
    // back as the same double, so rounding to 15 would fail here.
    const std::pair<double, const char*> cases[] = {{0.1, "0.1"},
                                                    {1e20, "1E20"},
                                                    {1.5e-7, "1.5E-7"},
                                                    {100, "100"},
                                                    {-0.5, "-0.5"},
                                                    {1e15, "1E15"},
                                                    {123456789012345, "123456789012345"},
                                                    {0.0001, "1E-4"},
                                                    {0.001, "0.001"},
                                                    {1e-5, "1E-5"},
                                                    {2.0 / 3, "0.6666666666666666"},
                                                    {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(TXpgWriteXML::FormatNumber(v), text) << v;
    // Column names count from zero and have no digit for zero, so AA follows Z. There are 26 names
    // of one letter and 676 of two, 702 in all, which makes 701 the last with two letters and 702
    // the first with three.
    EXPECT_EQ(TXpgWriteXML::ColumnName(0), "A");
    EXPECT_EQ(TXpgWriteXML::ColumnName(25), "Z");
    EXPECT_EQ(TXpgWriteXML::ColumnName(26), "AA");
    EXPECT_EQ(TXpgWriteXML::ColumnName(701), "ZZ");
    EXPECT_EQ(TXpgWriteXML::ColumnName(702), "AAA");
    // The last cell of an .xlsx sheet, with 16384 columns and 1048576 rows; both arguments count
    // from zero, column first.
    EXPECT_EQ(TXpgWriteXML::CellRef(16383, 1048575), "XFD1048576");
}
