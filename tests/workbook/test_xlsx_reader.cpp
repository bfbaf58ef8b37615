/*
 * Checks how .xlsx packages are read, with openpyxl as the independent judge of what a file holds.
 * Input comes from sample workbooks, from small packages put together as raw XML text so that a
 * case can hold odd or broken markup, or from books saved by the component itself. ReadFromFile
 * turns a file into a book, whose sheets are then asked directly or written out again and listed;
 * one case feeds single parts to the reader without a package. Failures are compared by their
 * message text. Limits changed for a case are held by an Override object that lives as long as the
 * change is needed.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "excel/UExcelObject.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSZipArchive.h"
#include "workbook/xlsx/UXmlReader.h"
#include "workbook/xlsx/UXpgWriteXML.h"

using namespace mt;
using test::ErrorOf;
namespace fs = std::filesystem;

namespace {

std::string Data(const std::string& name) { return std::string(MARROWTAB_TEST_DATA) + "/" + name; }

// Keeps the lines that do not begin with the ENTRY tag, so the SHEET lines stay in along with the
// cells, in listing order. Calling rfind with position 0 tests only the start of the line, so a
// cell whose text contains the tag is not dropped.
std::vector<std::string> CellsOf(const std::string& file) {
    std::vector<std::string> cells;
    for (const auto& l : test::ReadXlsxWithOpenpyxl(file))
        if (l.rfind("ENTRY\t", 0) != 0) cells.push_back(l);
    return cells;
}

// The counterpart of CellsOf: it keeps only the ENTRY lines and cuts off the six characters of the
// tag and its tab, leaving the bare entry name.
std::vector<std::string> EntriesOf(const std::string& file) {
    std::vector<std::string> entries;
    for (const auto& l : test::ReadXlsxWithOpenpyxl(file))
        if (l.rfind("ENTRY\t", 0) == 0) entries.push_back(l.substr(6));
    return entries;
}

// A package with one sheet whose sheetData is given.
void MakePackage(const std::string& file, const std::string& sheetData, const std::string& sst = "") {
    // Both text arguments go into the XML unescaped. Callers rely on that to pass broken markup,
    // or to close sheetData early and put another element after it, so escaping them here would
    // defeat those cases.
    TXLSZipArchive zip(file);
    zip.AddEntry(
        "[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    zip.AddEntry("_rels/.rels",
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>");
    zip.AddEntry("xl/workbook.xml",
                 "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                 "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The relationships are kept open at the end because a second one may follow; the closing tag
    // is added when the entry is written.
    std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>";
    // The same condition guards the sharedStrings entry further down. The two must agree, or the
    // relationship would point to an entry that is not in the package.
    if (!sst.empty())
        rels +=
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
    zip.AddEntry("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    zip.AddEntry("xl/worksheets/sheet1.xml",
                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                     sheetData + "</sheetData></worksheet>");
    if (!sst.empty())
        zip.AddEntry("xl/sharedStrings.xml",
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sst + "</sst>");
    // The archive is finished here, since callers read the file as soon as this helper returns.
    zip.Close();
}

}  // namespace

// Reads each sample, saves it under a new name and compares what openpyxl sees in both files. No
// expected values are written down: the source file itself is the expectation, so a new sample
// only needs its name in the list.
TEST(XlsxReaderTest, RoundTripsOfWorkbooksMadeByOtherPrograms) {
    test::TempDir dir;
    for (const char* name : {"xlsxwriter-features.xlsx", "openpyxl-a-b-c.xlsx", "libreoffice-features.xlsx",
                             "calcchain-customxml-thumbnail.xlsx"}) {
        TXLSReadWriteII5 book;
        book.ReadFromFile(Data(name));
        const std::string out = dir.File(std::string("rt-") + name);
        book.WriteToFile(out);
        EXPECT_EQ(CellsOf(out), CellsOf(Data(name))) << name;
        // Covers what the cell listing is not relied on for: sheet states, merged ranges, defined
        // names, frozen panes, the font, fill and width of one place, and formulas. The
        // collections are sorted so that a different order in the saved file does not count as a
        // difference.
        const std::string check =
            "import sys, openpyxl\n"
            "wb = openpyxl.load_workbook(sys.argv[1])\n"
            "print([ws.title for ws in wb.worksheets], [ws.sheet_state for ws in wb.worksheets])\n"
            "print(sorted(str(r) for ws in wb.worksheets for r in ws.merged_cells.ranges))\n"
            "print(sorted(d.name for d in wb.defined_names.definedName))\n"
            "ws = wb.worksheets[0]\n"
            "print(ws.freeze_panes, ws['A1'].font.b, ws['A1'].fill.fgColor.rgb, ws.column_dimensions['B'].width)\n"
            "print(sorted((c.coordinate, c.value) for row in ws.iter_rows() for c in row if c.data_type == 'f'))\n";
        EXPECT_EQ(test::RunPython(check, out), test::RunPython(check, Data(name))) << name;
    }
    // Uses the output of the loop's last sample, so the name here has to match the "rt-" prefix
    // given there. These parts have to survive the round trip as entries of the new package.
    const auto entries = EntriesOf(dir.File("rt-calcchain-customxml-thumbnail.xlsx"));
    for (const char* kept : {"customXml/item1.xml", "customXml/itemProps1.xml", "docProps/thumbnail.jpeg",
                             "xl/charts/chart1.xml", "xl/media/image1.png", "xl/comments1.xml", "docProps/custom.xml"})
        EXPECT_NE(std::find(entries.begin(), entries.end(), kept), entries.end()) << kept;
    // The calculation chain is the exception: it lists the formula cells in calculation order, and
    // spreadsheet programs build it anew when it is absent.
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "xl/calcChain.xml"), entries.end());
}

TEST(XlsxReaderTest, CellTypesOfTheTable) {
    test::TempDir dir;
    const std::string file = dir.File("cells.xlsx");
    // One row with a cell for each form of the t attribute under test. E1 points to shared string
    // 1, whose runs "ri" and "ch" join to "rich" while the phonetic text "x" in rPh is left out;
    // K1 points to string 0. H1 has a style but no value, and J1 a formula with its stored result.
    MakePackage(
        file,
        "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>TRUE</v></c><c r=\"B1\" t=\"b\"><v>yes</v></c><c r=\"C1\"><v>1.5</v></c>"
        "<c r=\"D1\" t=\"d\"><v>2015-03-04</v></c><c r=\"E1\" t=\"s\"><v>1</v></c><c r=\"F1\" "
        "t=\"str\"><v>plain</v></c>"
        "<c r=\"G1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c><c r=\"H1\" s=\"0\"/>"
        "<c r=\"I1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"J1\"><f>C1*2</f><v>3</v></c><c r=\"K1\" "
        "t=\"s\"><v>0</v></c></row>",
        "<si><t>first</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh><t>x</t></rPh></si>");
    ::setenv("LC_ALL", "C", 1);
    TXLSReadWriteII5 book;
    book.ReadFromFile(file);
    const TXLSWorksheet& s = book.Sheet(0);
    EXPECT_EQ(s.Name(), "S");
    // Cells are addressed by column and then row, both counted from zero, so (4, 0) is E1 and (0,
    // 1) would be A2.
    EXPECT_EQ(s.CellType(0, 0), TXLSCellType::xctBoolean);
    TXLSCellValue v;
    s.GetCell(0, 0, v);
    // Of the two boolean texts, "TRUE" counts as true and "yes" as false; an unknown word is not
    // an error.
    EXPECT_TRUE(v.boolean);
    s.GetCell(1, 0, v);
    EXPECT_FALSE(v.boolean);
    EXPECT_EQ(s.GetNumber(2, 0), 1.5);
    EXPECT_EQ(s.CellType(3, 0), TXLSCellType::xctNone) << "date cells are skipped";
    EXPECT_EQ(s.GetString(4, 0), "rich");
    EXPECT_EQ(s.GetString(5, 0), "plain");
    EXPECT_EQ(s.GetString(6, 0), "inline");
    // A cell with only a style is kept as blank, which differs from xctNone, the answer for the
    // skipped D1.
    EXPECT_EQ(s.CellType(7, 0), TXLSCellType::xctBlank);
    EXPECT_EQ(TNativeExcelObject::CellTextOf(book, 0, 8, 0), "#DIV/0!");
    EXPECT_EQ(s.CellType(9, 0), TXLSCellType::xctFloatFormula);
    // Formulas are kept in a list of their own. J1 holds the only formula of the sheet, so it has
    // index 0.
    EXPECT_EQ(s.Cells().Formula(0).formula, "C1*2");
    EXPECT_EQ(s.GetString(10, 0), "first");

    const std::string out = dir.File("cells-out.xlsx");
    book.WriteToFile(out);
    const auto cells = CellsOf(out);
    // The runs of E1 come back as one plain text: the joined string is what gets saved.
    EXPECT_NE(std::find(cells.begin(), cells.end(), "E1\ts\t'rich'"), cells.end());
    EXPECT_NE(std::find(cells.begin(), cells.end(), "J1\tf\t'=C1*2'"), cells.end());

    // D1 above was a date without a formula and was skipped. With a formula the same type ends the
    // read with an error, so the two cases must stay apart.
    MakePackage(dir.File("date.xlsx"), "<row r=\"1\"><c r=\"A1\" t=\"d\"><f>TODAY()</f><v>2015-03-04</v></c></row>");
    EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(dir.File("date.xlsx")); }), "Date cells not supported");
    // An error cell with a formula needs a known error text as its stored result; "#WHAT" is none,
    // and the read ends.
    MakePackage(dir.File("err.xlsx"), "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v>#WHAT</v></c></row>");
    EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(dir.File("err.xlsx")); }), "Invalid error value");
}

// Parts of more than a megabyte are tokenised on a second thread: the cells, shared strings and
// errors are the same as for small parts.
TEST(XlsxReaderTest, LargeParts) {
    test::TempDir dir;
    std::string rows, sst;
    // Enough rows to pass a megabyte in both parts: a row with a five-digit number takes about 90
    // bytes and its shared string 59, which gives roughly 3.5 MB of sheet and 2.3 MB of strings.
    const int n = 40000;
    for (int r = 1; r <= n; ++r) {
        const std::string k = std::to_string(r);
        // The string indexes run against the rows, so a mix-up of row and string order shows. Row
        // 1 points to index 39999, which holds text number 40000.
        rows += "<row r=\"" + k + "\"><c r=\"A" + k + "\" t=\"s\"><v>" + std::to_string(n - r) + "</v></c><c r=\"B" +
                k + "\"><v>" + k + ".25</v></c></row>";
        sst += "<si><t>shared text number " + k + " of the large table</t></si>";
    }
    const std::string file = dir.File("large.xlsx");
    MakePackage(file, rows, sst);
    TXLSReadWriteII5 book;
    book.ReadFromFile(file);
    const TXLSWorksheet& s = book.Sheet(0);
    // Here r counts from zero: r = 20000 is row 20001, which points to index 19999 and so to text
    // number 20000. The number in column B is the row number plus a quarter, exact in a double.
    for (int r : {0, 1, 20000, n - 1}) {
        EXPECT_EQ(s.GetString(0, r), "shared text number " + std::to_string(n - r) + " of the large table") << r;
        EXPECT_EQ(s.GetNumber(1, r), r + 1.25) << r;
    }
    EXPECT_EQ(book.SST().UsedCount(), static_cast<std::uint32_t>(n));
    // A new text is found among the read ones afterwards.
    EXPECT_EQ(book.SST().AddString("shared text number 7 of the large table"), static_cast<std::uint32_t>(6));

    // The first 30000 rows stay good, so the bad cell comes only after more than two megabytes of
    // sheet. Rows count from 1, which makes "A0" no valid reference. The error must still reach
    // the caller of ReadFromFile with its usual text.
    const std::string bad = "<row r=\"30001\"><c r=\"A0\"><v>1</v></c></row>";
    MakePackage(file, rows.substr(0, rows.find("<row r=\"30001\"")) + bad, sst);
    EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(file); }), "Invalid cell reference \"A0\"");
    // Cutting three characters turns the last closing tag into "</", and the helper then appends
    // "</sst>", so the XML is broken at its very end. Only the start of the message is compared,
    // as the rest depends on the position.
    MakePackage(file, rows, sst.substr(0, sst.size() - 3));
    EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(file); }).rfind("XML error at line", 0), 0u);
}

namespace {

// The cells and row heights of a sheet as text.
std::string SheetText(const TXLSReadWriteII5& book, int index) {
    // Gives two books a common form to compare. Type, number, text and formula all go into the
    // line, so a difference in any of them shows. Rows without a record of their own are given
    // height 0.
    const TXLSWorksheet& s = book.Sheet(index);
    std::string out;
    s.Cells().ForEach(
        [&](int row, const TXLSCellMMU::Row& r) {
            out += "row " + std::to_string(row) + " height " + std::to_string(r.hasRecord ? r.record.height : 0) + "\n";
            return true;
        },
        [&](int col, int row, const TXLSCellValue& v) {
            out += std::to_string(col) + "," + std::to_string(row) + " type " +
                   std::to_string(static_cast<int>(v.type)) + " " + TXpgWriteXML::FormatNumber(v.number) + " [" +
                   s.GetString(col, row) + "]";
            // Relies on the order of the cell types: those from xctFloatFormula on are taken to
            // have a formula, and only for them is formulaIndex used.
            if (v.type >= TXLSCellType::xctFloatFormula) out += " =" + s.Cells().Formula(v.formulaIndex).formula;
            out += "\n";
        });
    return out;
}

}  // namespace

// A part read alone from its text gives what it gives in a package, whole or in pieces, on one
// thread or two; its errors are the same.
TEST(XlsxReaderTest, PartsReadAloneAsInAPackage) {
    // The packaged read sets the expectation, and the reads of single parts must match it for each
    // piece size and thread setting.
    test::TempDir dir;
    // Leaves out r on the second row and on some cells, so the reader has to work out their places
    // from what came before. The carriage returns between elements and the &amp; entities add
    // spots where a cut between pieces could do harm.
    const std::string sheetData =
        "<row r=\"1\" ht=\"20\" customHeight=\"1\">\r<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>2.5</v></c>"
        "<c t=\"inlineStr\"><is><t>in&amp;line</t></is></c></row>\r<row><c t=\"b\"><v>1</v></c>"
        "<c r=\"C2\"><f>A1&amp;B1</f><v>3</v></c><c r=\"D2\" t=\"e\"><v>#REF!</v></c><c r=\"E2\" "
        "t=\"s\"><v>0</v></c></row>";
    const std::string sst = "<si><t>first</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r></si>";
    const std::string file = dir.File("parts.xlsx");
    MakePackage(file, sheetData, sst);
    TXLSReadWriteII5 packaged;
    packaged.ReadFromFile(file);
    const std::string expected = SheetText(packaged, 0);
    // Two probes make sure that the expectation holds a joined shared string and an unescaped
    // formula; otherwise two equally empty results would pass as equal.
    EXPECT_NE(expected.find("[rich]"), std::string::npos) << expected;
    EXPECT_NE(expected.find("=A1&B1"), std::string::npos) << expected;

    const std::string ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string sheetXml = "<worksheet" + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>";
    const std::string sstXml = "<sst" + ns + ">" + sst + "</sst>";
    // Keeps the threshold found at the start, which Old() hands back for the single-thread rounds.
    test::Override<std::uint64_t> concurrentFrom(TXLSReadXLSX::ConcurrentFrom());
    for (const bool concurrently : {false, true}) {
        // SIZE_MAX gives the part whole, while 1 cuts inside each tag, entity and number. The
        // sizes 7 and 64 put the cuts at other places.
        for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
            // A threshold of 0 makes even these tiny parts large enough for the second thread; the
            // old value leaves them on one.
            TXLSReadXLSX::ConcurrentFrom() = concurrently ? 0 : concurrentFrom.Old();
            TXLSReadWriteII5 alone;
            TXLSReadXLSX reader(alone);
            // The strings go in before the sheet, whose t="s" cells refer to them by index.
            reader.ReadPart(TXLSReadXLSX::TPartKind::pkSharedStrings, sstXml, piece);
            reader.ReadPart(TXLSReadXLSX::TPartKind::pkWorksheet, sheetXml, piece);
            // A new book already has one sheet and the part read adds another, so the result is at
            // index 1.
            ASSERT_EQ(alone.SheetCount(), 2);
            EXPECT_EQ(SheetText(alone, 1), expected) << "pieces of " << piece << (concurrently ? ", concurrently" : "");
            // The second row has no number and its cell a row of 0. The same reader has just read
            // a good sheet, so the error also has to come out on a reader that was used before.
            const std::string bad =
                "<worksheet><sheetData><row r=\"1\"/><row><c r=\"A0\"/></row></sheetData></worksheet>";
            EXPECT_EQ(ErrorOf([&] { reader.ReadPart(TXLSReadXLSX::TPartKind::pkWorksheet, bad, piece); }),
                      "Invalid cell reference \"A0\"");
        }
    }

    // The workbook part: its sheets are listed and its other elements carried.
    TXLSReadWriteII5 book;
    TXLSReadXLSX(book).ReadPart(TXLSReadXLSX::TPartKind::pkWorkbook,
                                "<workbook" + ns +
                                    "><bookViews><workbookView/></bookViews><sheets><sheet name=\"S\" sheetId=\"1\"/>"
                                    "</sheets><definedNames><definedName name=\"x\">S!$A$1</definedName></definedNames>"
                                    "</workbook>");
    // The carried text is the element as it stood, without the namespace declared on the root. The
    // sheets element is not carried, since the reader turns it into sheets itself.
    EXPECT_EQ(book.WorkbookCarried().at("bookViews"), "<bookViews><workbookView/></bookViews>");
    EXPECT_EQ(book.WorkbookCarried().at("definedNames"),
              "<definedNames><definedName name=\"x\">S!$A$1</definedName></definedNames>");
    EXPECT_EQ(book.WorkbookCarried().count("sheets"), 0u);
}

TEST(XlsxReaderTest, TextsLongerThanACellEndTheRead) {
    test::TempDir dir;
    const std::string file = dir.File("long.xlsx");
    // Exactly the limit. The cases below go one character past it in different ways: in one text,
    // across two runs, or with a letter of two bytes.
    const std::string full(32767, 'a');
    std::string crs;
    for (int i = 0; i < 32767; ++i) crs += "_x000D_";  // the longest escaped form a cell's text has
    const std::string tooLongSst =
        "A text in the shared strings is longer than 32767 characters, more than a workbook cell can hold";
    const std::string tooLongSheet =
        "A text in sheet \"S\" is longer than 32767 characters, more than a workbook cell can hold";
    const auto inlineCell = [](const std::string& t) {
        return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + t + "</t></is></c></row>";
    };
    const auto sharedCell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    struct Case {
        std::string sheetData, sst, error;
    };
    // The limit counts decoded characters, not bytes of the file. The escaped carriage returns
    // take 7 times 32767, or 229369, characters in the XML and still pass. Two runs of 32767 and 1
    // fail together though each alone would fit, and so does the full text with one more accented
    // letter. The texts of 20 MiB must give the same message as those barely too long.
    const Case cases[] = {
        {sharedCell, "<si><t>" + full + "</t></si>", ""},
        {sharedCell, "<si><t>" + crs + "</t></si>", ""},
        {sharedCell, "<si><t>" + full + "a</t></si>", tooLongSst},
        {sharedCell, "<si><r><t>" + full + "</t></r><r><t>b</t></r></si>", tooLongSst},
        {sharedCell, "<si><t>" + std::string(20u << 20, 'a') + "</t></si>", tooLongSst},
        {inlineCell(full), "", ""},
        {inlineCell(full + "\xC3\xA9"), "", tooLongSheet},
        {inlineCell(std::string(20u << 20, 'a')), "", tooLongSheet},
    };
    for (const auto& c : cases) {
        MakePackage(file, c.sheetData, c.sst);
        TXLSReadWriteII5 book;
        // An empty expected text means that the read must succeed, and then the length of the cell
        // is checked too.
        EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(file); }), c.error) << c.sst.size() << " " << c.sheetData.size();
        if (c.error.empty()) {
            EXPECT_EQ(book.Sheet(0).GetString(0, 0).size(), 32767u);
        }
    }

    // An element kept unread is held in memory: one larger than the limit ends the read.
    test::Override<std::size_t> captureLimit(TXmlReader::CaptureLimit(), 1u << 20);
    // Closes the sheetData opened by the helper and opens a second one at the end, so the helper's
    // own tags still match and headerFooter stands between the two. Its 2 MiB are twice the
    // lowered limit.
    MakePackage(file, "</sheetData><headerFooter><oddHeader>" + std::string(2u << 20, 'h') +
                          "</oddHeader></headerFooter><sheetData>");
    TXLSReadWriteII5 book;
    const std::string error = ErrorOf([&] { book.ReadFromFile(file); });
    EXPECT_EQ(error, "The element <headerFooter> is larger than 1 MiB, more than a workbook element may be");
}

// One book is used for all the reads in turn, good and bad, so each must replace or clear what the
// one before left in it.
TEST(XlsxReaderTest, ChoosingTheReaderAndDamagedFiles) {
    test::TempDir dir;
    TXLSReadWriteII5 book;
    // A package under another extension is read by its content.
    fs::copy_file(Data("openpyxl-a-b-c.xlsx"), dir.File("data.bin"));
    book.ReadFromFile(dir.File("data.bin"));
    EXPECT_EQ(book.SheetCount(), 3);
    EXPECT_EQ(book.Sheet(2).Name(), "C");

    // A compound file under an .xlsx name is read as XLS (and would be saved as XLS); a package
    // under an .xls name is not an XLS file.
    fs::copy_file(Data("xlwt-basic.xls"), dir.File("report.xlsx"));
    book.ReadFromFile(dir.File("report.xlsx"));
    EXPECT_EQ(book.Version(), TExcelVersion::xvExcel97);
    fs::copy_file(Data("openpyxl-a-b-c.xlsx"), dir.File("package.xls"));
    EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(dir.File("package.xls")); }), "The file is not an Excel workbook");
    EXPECT_EQ(book.SheetCount(), 1);

    // A cut-off package (no central directory) still reads from its local headers.
    std::string bytes = test::ReadText(Data("openpyxl-a-b-c.xlsx"));
    // This is the signature of a central directory record. Keeping 10 bytes from there leaves the
    // start of one record and loses the end record, by which a ZIP reader normally finds the
    // directory.
    const auto dirStart = bytes.find("PK\x01\x02");
    ASSERT_NE(dirStart, std::string::npos);
    test::WriteText(dir.File("cut.xlsx"), bytes.substr(0, dirStart + 10));
    book.ReadFromFile(dir.File("cut.xlsx"));
    EXPECT_EQ(book.SheetCount(), 3);
    EXPECT_EQ(book.Sheet(0).Name(), "A");

    // Begins with the signature of a local header, so it looks like a package by its first bytes,
    // but no entry follows.
    test::WriteText(dir.File("junk.xlsx"), "PK\x03\x04 not really");
    // Counts the open descriptors of the process through /proc, so it needs Linux. Listing the
    // directory opens a descriptor too, but it does so in both counts and cancels out.
    const auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openFiles();
    // Repeated so that a descriptor kept open at each failure would add up to three.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(dir.File("junk.xlsx")); }), "File is not a valid ZIP file");
    EXPECT_EQ(openFiles(), before) << "a file that is no archive is closed again";
    // The cut-off package before left three sheets, so a count of one shows that the failed read
    // dropped them.
    EXPECT_EQ(book.SheetCount(), 1) << "the component stays usable";
}

TEST(ExcelObjectTest, ListsNonEmptySheets) {
    test::TempDir dir;
    TXLSReadWriteII5 book;
    // A new book has one sheet; two more go in behind it, which gives indexes 0 to 2.
    book.InsertSheets(1, 2);
    book.Sheet(0).SetName("A");
    book.Sheet(1).SetName("B");
    book.Sheet(2).SetName("C");
    book.Sheet(0).SetText(0, 0, "id");
    book.Sheet(0).SetText(1, 0, "name");
    book.Sheet(0).SetNumber(0, 1, 1);
    book.Sheet(1).SetFormat(2, 2, 0);  // only formatting
    for (int r = 0; r < 5; ++r) book.Sheet(2).SetNumber(0, r, r);
    book.WriteToFile(dir.File("abc.xlsx"));

    TNativeExcelObject view;
    view.Load(dir.File("abc.xlsx"));
    // Sheet B has formatting but no values. It is missing from the names, yet it stays in
    // RowCounts with 0, so the two must not be assumed to have the same size. The total is 2 + 0 +
    // 5 = 7.
    EXPECT_EQ(view.SheetNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(view.RowCounts().at("A"), 2);
    EXPECT_EQ(view.RowCounts().at("B"), 0);
    EXPECT_EQ(view.TotalRows(), 7);
    EXPECT_EQ(view.HeaderRows().at("A"), (std::vector<std::string>{"id", "name"}));

    // The same view is loaded again, so the new file takes the place of the old.
    view.Load(Data("openpyxl-a-b-c.xlsx"));
    EXPECT_EQ(view.SheetNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(view.RowCounts().count("B"), 1u);
    const std::string missing = dir.File("none.xlsx");
    EXPECT_EQ(
        ErrorOf([&] { view.Load(missing); }),
        "Can not read file \"" + missing + "\" as Excel file: cannot read " + missing + ": No such file or directory");
}

// Relationship ids are given out anew at each save. If an added sheet took the id of the carried
// theme, one of the two could no longer be found.
TEST(XlsxReaderTest, CarriedPartsKeepTheirIdsWhenSheetsAreAdded) {
    test::TempDir dir;
    // Read a workbook whose theme is a carried part, add sheets, save, read again, add more.
    TXLSReadWriteII5 book;
    book.Sheet(0).SetText(0, 0, "first");
    book.WriteToFile(dir.File("w.xlsx"));
    // Each round takes a fresh book and saves over the file it has read, so the theme passes
    // through three reads and the sheets grow from one to four.
    for (int round = 0; round < 3; ++round) {
        TXLSReadWriteII5 again;
        again.ReadFromFile(dir.File("w.xlsx"));
        again.InsertSheets(again.SheetCount(), 1);
        again.Sheet(again.SheetCount() - 1).SetNumber(0, 0, round);
        again.WriteToFile(dir.File("w.xlsx"));
    }
    // Prints the number of ids and the number of different ids; a repeated id would make the
    // second smaller.
    const std::string rels = test::RunPython(
        "import sys, zipfile, re; t = zipfile.ZipFile(sys.argv[1]).read('xl/_rels/workbook.xml.rels').decode();"
        "ids = re.findall(r'Id=\"(rId\\d+)\"', t); print(len(ids), len(set(ids)))",
        dir.File("w.xlsx"));
    EXPECT_EQ(rels, "7 7\n") << "styles, four sheets, shared strings and the theme, each its own id";
    const auto cells = CellsOf(dir.File("w.xlsx"));
    EXPECT_EQ(
        std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return c.rfind("SHEET\t", 0) == 0; }), 4);
}
