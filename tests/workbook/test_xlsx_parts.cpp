// Each part writer's whole XML for a small workbook, compared with the text expected, element
// by element; then the whole workbook, written with the clock stopped, compared byte for byte
// with a second write and with the reference file in tests/data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UOPCContainer.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXLSZipArchive.h"

using namespace mt;
namespace fs = std::filesystem;

namespace {

// The parts end every element line with a CR, the last one too.
std::string Xml(std::initializer_list<std::string_view> lines) {
    // An empty list gives an empty string. Xml({"<a>", "</a>"}) gives "<a>\r</a>\r", so a part
    // that ended its lines with LF, or left out the last CR, would fail the comparison.
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += '\r';
    }
    return text;
}

// The bytes of one entry of a ZIP file, as Python's zipfile reads them.
std::string Entry(const std::string& file, const std::string& name) {
    // The script gets the archive path as its argument, but the entry name is pasted between
    // single quotes in the Python source, so a name must hold no quote or backslash. The bytes go
    // out through sys.stdout.buffer because a text stream could recode them or change line ends,
    // and the expected texts depend on each CR.
    return test::RunPython(
        "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('" + name + "'))", file);
}

// Two sheets, the second hidden with a name that needs escaping; texts, numbers, a boolean, an
// error, two number formats, a formula, a column width and a row height.
void FillSmallWorkbook(TXLSReadWriteII5& book) {
    // The cell setters below take the column first, then the row, both counted from 0:
    // SetNumber(1, 1, 12.5) lands in B2. A new book already has one sheet, which is why sheet 0 is
    // named without being added. The expected texts in all the workbook tests are derived from the
    // values set here, so a change here must be carried into them and into the reference file.
    book.Sheet(0).SetName("Data");
    // The name holds &, < and >, which have to appear as R&amp;D &lt;1&gt; both in the sheet list
    // of the workbook part and in the titles of the application properties.
    book.AddSheet().SetName("R&D <1>");
    book.Sheet(1).state = "hidden";
    TXLSWorksheet& s = book.Sheet(0);
    // This text is set again in A2 below. Both cells must then refer to shared string 0, so four
    // text cells yield three shared strings.
    s.SetText(0, 0, "Name");
    // The spaces at both ends make the shared string writer add xml:space="preserve", without
    // which an XML consumer may drop them.
    s.SetText(1, 0, " padded ");
    // These are the five characters that XML has predefined entities for, so one cell covers every
    // such escape.
    s.SetText(2, 0, "<&>\"'");
    s.SetText(0, 1, "Name");
    s.SetNumber(1, 1, 12.5);
    // A number large enough to be written with an exponent: the sheet XML is expected to hold
    // 1E20, with a capital E and no plus sign.
    s.SetNumber(2, 1, 1e20);
    s.SetBoolean(3, 1, true);
    s.SetError(4, 1, "#N/A");
    s.SetNumber(0, 2, 0.25);
    // SetFormat takes the index of a cell format, not a number format id. Index 0 is the default
    // format, so this first added one becomes 1 and the date format below becomes 2. Those are the
    // s="1" and s="2" of A3 and B3 in the sheet XML, so swapping the two calls would change both
    // the sheet and the styles part.
    s.SetFormat(0, 2, static_cast<std::uint16_t>(book.Styles().AddNumberFormatXF("0.00%")));
    // A date is stored as a plain day number, and just the cell format makes it a date: 45000 is
    // 15 March 2023, which openpyxl reports for B3 at the end of the last test.
    s.SetNumber(1, 2, 45000);
    s.SetFormat(1, 2, static_cast<std::uint16_t>(book.Styles().AddNumberFormatXF("yyyy-mm-dd")));
    // A formula cell carries its last result beside the formula text. The value given is what B2*2
    // yields, 12.5 * 2 = 25, and is written as the <v> after the <f>.
    TXLSCellValue result;
    result.type = TXLSCellType::xctFloatFormula;
    result.number = 25;
    // The formula text is given without the leading equals sign, as the file format stores it;
    // openpyxl puts the sign back and reports '=B2*2'.
    s.SetFormula(2, 2, TXLSFormula{"B2*2", "", "", "", -1}, result);
    // One record covers a run of columns, both ends included and counted from 0. Columns 0 to 1
    // are written as min="1" max="2", which is A and B.
    TXLSColumn widths;
    widths.first = 0;
    widths.last = 1;
    widths.width = 20.5;
    widths.customWidth = true;
    s.columns.push_back(widths);
    // This sheet gets the paper size for which no pageSetup element is expected. The second sheet
    // keeps the size it was created with and is expected to write paperSize="9", so the two sheets
    // cover both cases.
    s.paperSize = 1;
    // Row index 3 holds no cells, so this record alone must produce the empty element for row 4.
    // It must not widen the dimension, which stays A1:E3.
    TXLSRowRecord& tall = s.Cells().EnsureRowRecord(3);
    // Heights are held in twentieths of a point: 300 / 20 gives the ht="15" expected in the sheet
    // XML.
    tall.height = 300;
    tall.customHeight = true;
}

// The clock stopped at 2024-03-05 06:07:08 local time, one hour ahead of UTC.
class XlsxPartsTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test starts from a freshly filled
    // book. The part tests call the writers directly, not through WriteToFile, and so the book is
    // prepared here, after the last cell is set.
    void SetUp() override {
        FillSmallWorkbook(book);
        book.PrepareForWrite();
    }
    // The part a streaming writer puts into an archive entry.
    std::string Streamed(const std::function<void(TXLSZipArchive&)>& write) {
        // The file name is the same on each call, so a test that calls this twice replaces the
        // first archive and reads the entry of the second. The callback supplies just the
        // contents; opening and ending the entry is done here.
        const std::string file = dir.File("part.zip");
        {
            // The archive is closed, and its object destroyed at the end of this block, before
            // Python opens the file. A ZIP file's directory stands at its end, so an archive still
            // being written could not be read.
            TXLSZipArchive zip(file);
            zip.BeginEntry("part.xml");
            write(zip);
            zip.EndEntry();
            zip.Close();
        }
        return Entry(file, "part.xml");
    }

    // In a POSIX zone text the sign counts westward, so "CET-1" is one hour ahead of UTC, and with
    // no summer time named the offset holds all year. Members are built in the order declared: the
    // zone is in place before the clock is given a local time, and both before the book exists.
    test::LocalTimeZone zone{"CET-1"};
    // Local 06:07:08 less the one hour is 05:07:08 UTC, the modification time expected in the core
    // properties. Without a stopped clock the times in the file would differ from run to run and
    // no byte comparison could hold.
    test::FixedClock clock{{2024, 3, 5, 6, 7, 8, 0}};
    // Declared before the book, so the directory outlives it: members are destroyed in reverse
    // order.
    test::TempDir dir;
    TXLSReadWriteII5 book;
};

}  // namespace

// Covers both sources of this part. The fixture's book has no kept XML and gets a complete new
// part with empty names; the second book carries a kept text and must get that text back with its
// times replaced.
TEST_F(XlsxPartsTest, CorePropertiesNewOrKept) {
    // The creation time is local time although it ends in "Z"; the modification time is UTC.
    EXPECT_EQ(
        xlsx::CorePropertiesXml(book),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)",
            R"(<dc:creator/>)",
            R"(<cp:lastModifiedBy/>)",
            R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-03-05T06:07:08Z</dcterms:created>)",
            R"(<dcterms:modified xsi:type="dcterms:W3CDTF">2024-03-05T05:07:08Z</dcterms:modified>)",
            R"(</cp:coreProperties>)",
        }));

    // A read file's properties are kept; only their times are renewed.
    TXLSReadWriteII5 read;
    // The text differs on purpose from what the writer produces: other namespace values, an LF
    // after the declaration, no CR between elements, and no xsi:type on the creation time. All of
    // this must come back unchanged, which shows that the kept text is patched in place and not
    // built anew.
    read.keptCoreXml =
        "<?xml version=\"1.0\"?>\n<cp:coreProperties xmlns:cp=\"cp\" xmlns:dc=\"dc\" xmlns:dcterms=\"dt\" "
        "xmlns:xsi=\"xsi\">"
        "<dc:creator>Ann</dc:creator>"
        "<dcterms:created>2001-01-01T00:00:00Z</dcterms:created><dcterms:modified "
        "xsi:type=\"dcterms:W3CDTF\">2002-02-02T00:00:00Z</dcterms:modified></cp:coreProperties>";
    // This time, not the 2001 one in the kept text, must appear in the result. It is written with
    // its local fields unshifted, 12:30:00, while the 2002 modification time gives way to the
    // stopped clock in UTC.
    read.DocProps().created = FromLocalTime({2019, 6, 1, 12, 30, 0, 0});
    read.DocProps().hasCreated = true;
    // SetUp prepared just the fixture's book, so this one needs its own call, made after its
    // properties are set.
    read.PrepareForWrite();
    EXPECT_EQ(xlsx::CorePropertiesXml(read),
              "<?xml version=\"1.0\"?>\n<cp:coreProperties xmlns:cp=\"cp\" xmlns:dc=\"dc\" xmlns:dcterms=\"dt\" "
              "xmlns:xsi=\"xsi\">"
              "<dc:creator>Ann</dc:creator>"
              "<dcterms:created>2019-06-01T12:30:00Z</dcterms:created><dcterms:modified "
              "xsi:type=\"dcterms:W3CDTF\">2024-03-05T05:07:08Z</dcterms:modified></cp:coreProperties>");
}

// The two vectors of size 2 count different things. The first holds one heading and its number, a
// pair whatever the sheets are; the second holds one title per sheet. A third sheet would change
// the i4 value and the second size, but not the first. The hidden sheet is counted and listed like
// the other.
TEST_F(XlsxPartsTest, AppProperties) {
    EXPECT_EQ(
        xlsx::AppPropertiesXml(book),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)",
            R"(<HeadingPairs>)",
            R"(<vt:vector size="2" baseType="variant">)",
            R"(<vt:variant>)",
            R"(<vt:lpstr>Worksheets</vt:lpstr>)",
            R"(</vt:variant>)",
            R"(<vt:variant>)",
            R"(<vt:i4>2</vt:i4>)",
            R"(</vt:variant>)",
            R"(</vt:vector>)",
            R"(</HeadingPairs>)",
            R"(<TitlesOfParts>)",
            R"(<vt:vector size="2" baseType="lpstr">)",
            R"(<vt:lpstr>Data</vt:lpstr>)",
            R"(<vt:lpstr>R&amp;D &lt;1&gt;</vt:lpstr>)",
            R"(</vt:vector>)",
            R"(</TitlesOfParts>)",
            R"(<Application>Microsoft Excel</Application>)",
            R"(<AppVersion>12.000</AppVersion>)",
            R"(</Properties>)",
        }));
}

// The order of the cellXfs entries is what the s attributes of the cells point into: entry 0 is
// the default, 1 the percentage, 2 the date. A built-in number format needs no numFmt element, so
// of the two formats used one is declared.
TEST_F(XlsxPartsTest, Styles) {
    // 0.00% is built in (10); yyyy-mm-dd is the workbook's own, from 164.
    EXPECT_EQ(
        xlsx::StylesXml(book),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)",
            R"(<numFmts count="1">)",
            R"(<numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>)",
            R"(</numFmts>)",
            R"(<fonts count="1">)",
            R"(<font>)",
            R"(<sz val="11"/>)",
            R"(<color theme="1"/>)",
            R"(<name val="Calibri"/>)",
            R"(<family val="2"/>)",
            R"(<scheme val="minor"/>)",
            R"(</font>)",
            R"(</fonts>)",
            R"(<fills count="2">)",
            R"(<fill>)",
            R"(<patternFill patternType="none"/>)",
            R"(</fill>)",
            R"(<fill>)",
            R"(<patternFill patternType="gray125"/>)",
            R"(</fill>)",
            R"(</fills>)",
            R"(<borders count="1">)",
            R"(<border>)",
            R"(<left/>)",
            R"(<right/>)",
            R"(<top/>)",
            R"(<bottom/>)",
            R"(<diagonal/>)",
            R"(</border>)",
            R"(</borders>)",
            R"(<cellStyleXfs count="1">)",
            R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)",
            R"(</cellStyleXfs>)",
            R"(<cellXfs count="3">)",
            R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)",
            R"(<xf numFmtId="10" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)",
            R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)",
            R"(</cellXfs>)",
            R"(<cellStyles count="1">)",
            R"(<cellStyle name="Normal" xfId="0" builtinId="0"/>)",
            R"(</cellStyles>)",
            R"(<dxfs count="0"/>)",
            R"(<tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleLight16"/>)",
            R"(</styleSheet>)",
        }));
}

// The relationship ids come from the caller, one per sheet in sheet order. Here they start at rId2
// while sheetId starts at 1, so a writer that derived one from the other would fail. The state
// attribute is expected just for the hidden sheet.
TEST_F(XlsxPartsTest, Workbook) {
    EXPECT_EQ(
        xlsx::WorkbookXml(book, {"rId2", "rId3"}),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)",
            R"(<sheets>)",
            R"(<sheet name="Data" sheetId="1" r:id="rId2"/>)",
            R"(<sheet name="R&amp;D &lt;1&gt;" sheetId="2" state="hidden" r:id="rId3"/>)",
            R"(</sheets>)",
            R"(</workbook>)",
        }));
}

// The theme is a fixed text: a reader we did not write must take it as the theme Excel expects,
// and its bytes are pinned by their digest.
TEST_F(XlsxPartsTest, ThemeIsReadByAnotherXmlParserAndPinned) {
    // The theme goes through a file so that the Python script can parse it and hash the same
    // bytes.
    const std::string file = dir.File("theme1.xml");
    test::WriteText(file, xlsx::ThemeXml());
    // The script prints one line: the theme name, the number of colours, the Latin fonts for
    // headings and body, the number of entries in each list of the format scheme, and the digest.
    // The file is opened in binary mode so that the digest covers its exact bytes, line ends
    // included.
    const std::string summary = test::RunPython(R"(
import hashlib, sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
a = {'a': 'http://schemas.openxmlformats.org/drawingml/2006/main'}
root = ET.fromstring(data)
elements = root.find('a:themeElements', a)
fonts = elements.find('a:fontScheme', a)
print(root.get('name'), len(elements.find('a:clrScheme', a)),
      fonts.find('a:majorFont/a:latin', a).get('typeface'), fonts.find('a:minorFont/a:latin', a).get('typeface'),
      [len(style) for style in elements.find('a:fmtScheme', a)], hashlib.sha256(data).hexdigest())
)",
                                                file);
    // Any changed byte of the theme alters the digest, even where the structure printed before it
    // stays the same; an intended change needs the new digest entered here. The last newline comes
    // from Python's print.
    EXPECT_EQ(summary,
              "Office Theme 12 Cambria Calibri [3, 3, 3, 3] "
              "987957a77b86c1206073f79e43ad67c7271fa7a1ef811598741f8173e827af0d\n");
}

// Text cells hold an index into the shared strings, so this test and SharedStrings must agree: A1
// and A2 both give 0, B1 gives 1 and C1 gives 2. The dimension takes its last column from E2 and
// its last row from row 3, as the taller row 4 has no cells.
TEST_F(XlsxPartsTest, Worksheets) {
    EXPECT_EQ(
        Streamed([&](TXLSZipArchive& zip) { xlsx::WriteWorksheet(book, book.Sheet(0), zip, ""); }),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)",
            R"(<dimension ref="A1:E3"/>)",
            R"(<sheetViews>)",
            R"(<sheetView workbookViewId="0"/>)",
            R"(</sheetViews>)",
            R"(<cols>)",
            R"(<col min="1" max="2" width="20.5" customWidth="1"/>)",
            R"(</cols>)",
            R"(<sheetData>)",
            R"(<row r="1">)",
            R"(<c r="A1" t="s"><v>0</v></c>)",
            R"(<c r="B1" t="s"><v>1</v></c>)",
            R"(<c r="C1" t="s"><v>2</v></c>)",
            R"(</row>)",
            R"(<row r="2">)",
            R"(<c r="A2" t="s"><v>0</v></c>)",
            R"(<c r="B2"><v>12.5</v></c>)",
            R"(<c r="C2"><v>1E20</v></c>)",
            R"(<c r="D2" t="b"><v>1</v></c>)",
            R"(<c r="E2" t="e"><v>#N/A</v></c>)",
            R"(</row>)",
            R"(<row r="3">)",
            R"(<c r="A3" s="1"><v>0.25</v></c>)",
            R"(<c r="B3" s="2"><v>45000</v></c>)",
            R"(<c r="C3"><f>B2*2</f><v>25</v></c>)",
            R"(</row>)",
            R"(<row r="4" ht="15" customHeight="1"/>)",
            R"(</sheetData>)",
            R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)",
            R"(</worksheet>)",
        }));
    // An empty sheet has no dimension; a paper size other than Letter is written.
    EXPECT_EQ(
        Streamed([&](TXLSZipArchive& zip) { xlsx::WriteWorksheet(book, book.Sheet(1), zip, ""); }),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)",
            R"(<sheetViews>)",
            R"(<sheetView workbookViewId="0"/>)",
            R"(</sheetViews>)",
            R"(<sheetData>)",
            R"(</sheetData>)",
            R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)",
            R"(<pageSetup paperSize="9"/>)",
            R"(</worksheet>)",
        }));
}

// Strings stand in the order in which the cells first use them, since their position is the index
// the sheet XML refers to. The count is 3, the number of different strings, although four cells
// hold text.
TEST_F(XlsxPartsTest, SharedStrings) {
    EXPECT_EQ(Streamed([&](TXLSZipArchive& zip) { xlsx::WriteSharedStrings(book, zip); }),
              Xml({
                  R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
                  R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3">)",
                  R"(<si><t>Name</t></si>)",
                  R"(<si><t xml:space="preserve"> padded </t></si>)",
                  R"(<si><t>&lt;&amp;&gt;&quot;&apos;</t></si>)",
                  R"(</sst>)",
              }));
}

// Uses a container of its own, independent of the fixture's book. Parts are added first, with
// given and automatic ids mixed, and then the three kinds of output are checked against that one
// state: content types, names of the relationship parts, and their contents.
TEST_F(XlsxPartsTest, ContentTypesAndRelationships) {
    TOPCContainer opc;
    // A carried part of the package root keeps rId2; the parts made here number around it.
    opc.ReserveId(-1, "rId2");
    // The source -1 stands for the package root. With rId2 reserved, this part gets rId1 and the
    // workbook, the next from the root, gets rId3; reserving after these calls would come too late
    // to keep rId2 free.
    opc.AddPart("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml", -1,
                opc::kRelCoreProperties);
    // The number returned identifies the part and is passed as the source of the parts that belong
    // to it, so a source has to be added before its dependents.
    const int workbook =
        opc.AddPart("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", -1,
                    opc::kRelOfficeDocument);
    // Ids are numbered separately for each source: this is rId1 of the workbook although the root
    // has an rId1 too.
    const int sheet = opc.AddPart("xl/worksheets/sheet1.xml",
                                  "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml", workbook,
                                  opc::kRelWorksheet);
    // A part whose extension has this content type by default gets no override.
    opc.AddPart("xl/printerSettings/printerSettings1.bin",
                "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings", sheet,
                opc::kRelPrinterSettings);
    // An external target is no part of the package, so it must be absent from the content types.
    // Its address is written whole, not made relative, with & escaped and TargetMode="External";
    // the id given is used as it stands.
    opc.AddExternal(sheet, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                    "https://example.com/a?b=1&c=2", "rId5");
    // With the source -2 the image shows up in none of the three relationship lists checked below.
    // Its type is covered by the default for png, so it gets no override either.
    opc.AddPart("xl/media/image1.png", "image/png", -2, "", "");
    // The extension has no default type, so this part needs an override. The given rId9 is kept
    // and leaves a gap after the sheet's rId1.
    opc.AddPart("xl/custom.data", "application/x-custom", workbook, "http://example.com/custom", "rId9");
    // A name made again, in other case, is the part already there.
    EXPECT_EQ(opc.AddPart("XL/Workbook.xml", "text/plain", -1, "other"), workbook);

    // The defaults are a fixed list, written even for extensions not used here, such as vml and
    // emf. The XML parts need overrides because their types differ from the application/xml
    // default. The workbook keeps its first type: the repeated call with text/plain changed
    // nothing.
    EXPECT_EQ(
        opc.ContentTypesXml(),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)",
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)",
            R"(<Default Extension="xml" ContentType="application/xml"/>)",
            R"(<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>)",
            R"(<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"/>)",
            R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)",
            R"(<Default Extension="png" ContentType="image/png"/>)",
            R"(<Default Extension="wmf" ContentType="image/x-wmf"/>)",
            R"(<Default Extension="emf" ContentType="image/x-emf"/>)",
            R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)",
            R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)",
            R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)",
            R"(<Override PartName="/xl/custom.data" ContentType="application/x-custom"/>)",
            R"(</Types>)",
        }));
    // The relationships of a part lie in a _rels folder beside it, under its file name with .rels
    // added. The root has no file name, which leaves "_rels/.rels".
    const std::pair<int, std::string> rels[] = {
        {-1, "_rels/.rels"},
        {workbook, "xl/_rels/workbook.xml.rels"},
        {sheet, "xl/worksheets/_rels/sheet1.xml.rels"},
    };
    for (const auto& [source, name] : rels) EXPECT_EQ(opc.RelsName(source), name);
    // Two entries are expected: the repeated workbook name added no relationship of type "other",
    // and the reserved rId2 is skipped but not itself listed.
    EXPECT_EQ(
        opc.RelsXml(-1),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)",
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)",
            R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)",
            R"(</Relationships>)",
        }));
    // Targets are relative to the folder of the source, so from xl/workbook.xml the part
    // xl/worksheets/sheet1.xml becomes worksheets/sheet1.xml.
    EXPECT_EQ(
        opc.RelsXml(workbook),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)",
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)",
            R"(<Relationship Id="rId9" Type="http://example.com/custom" Target="custom.data"/>)",
            R"(</Relationships>)",
        }));
    // Here the target lies outside the source's folder: from xl/worksheets the path climbs to xl
    // and goes down again, giving ../printerSettings/printerSettings1.bin.
    EXPECT_EQ(
        opc.RelsXml(sheet),
        Xml({
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)",
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings" Target="../printerSettings/printerSettings1.bin"/>)",
            R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/a?b=1&amp;c=2" TargetMode="External"/>)",
            R"(</Relationships>)",
        }));
}

// Three checks that catch different things: the second write shows that writing leaves no trace in
// the book, the reference file shows changes between builds, and openpyxl shows that the bytes
// mean the intended cells to another reader. The expected list also fixes the order of the archive
// entries, with the sheets ahead of the shared strings and the workbook part.
TEST_F(XlsxPartsTest, WholeWorkbookIsTheSameEveryTimeAndEqualsTheReference) {
    const std::string first = dir.File("first.xlsx"), second = dir.File("second.xlsx");
    book.WriteToFile(first);
    book.WriteToFile(second);
    const std::string bytes = test::ReadText(first);
    // Two empty texts would compare equal, so an empty result ends the test here, also before it
    // could be copied over the reference.
    ASSERT_FALSE(bytes.empty());
    // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print both binary files on
    // a mismatch.
    EXPECT_TRUE(test::ReadText(second) == bytes) << "two writes of one workbook differ";

    const std::string reference = std::string(MARROWTAB_TEST_DATA) + "/marrowtab-small.xlsx";
    // Just the presence of the variable counts, so a value of 0 also turns the update on. The copy
    // is made before the comparison, which then reads the new reference.
    if (std::getenv("MARROWTAB_UPDATE_REFERENCE"))
        fs::copy_file(first, reference, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(test::ReadText(reference) == bytes)
        << "the workbook written differs from " << reference
        << ". After an intended change of the writer (or on a processor family whose deflate output differs),"
           " write it again with\n"
           "  MARROWTAB_UPDATE_REFERENCE=1 build/release/tests/workbook/test_workbook "
           "--gtest_filter=XlsxPartsTest.WholeWorkbook*\n"
           "check it with /usr/bin/python3 tests/tools/read_xlsx.py "
        << reference << " and commit it.";

    // openpyxl reads the number format of B3 as a date.
    EXPECT_EQ(test::ReadXlsxWithOpenpyxl(first),
              (std::vector<std::string>{"ENTRY\tdocProps/core.xml",
                                        "ENTRY\tdocProps/app.xml",
                                        "ENTRY\txl/styles.xml",
                                        "ENTRY\txl/worksheets/sheet1.xml",
                                        "ENTRY\txl/worksheets/sheet2.xml",
                                        "ENTRY\txl/sharedStrings.xml",
                                        "ENTRY\txl/workbook.xml",
                                        "ENTRY\txl/theme/theme1.xml",
                                        "ENTRY\t[Content_Types].xml",
                                        "ENTRY\t_rels/.rels",
                                        "ENTRY\txl/_rels/workbook.xml.rels",
                                        "SHEET\tData",
                                        "A1\ts\t'Name'",
                                        "B1\ts\t' padded '",
                                        "C1\ts\t'<&>\"\\''",
                                        "A2\ts\t'Name'",
                                        "B2\tn\t12.5",
                                        "C2\tn\t1e+20",
                                        "D2\tb\tTrue",
                                        "E2\te\t'#N/A'",
                                        "A3\tn\t0.25",
                                        "B3\td\tdatetime.datetime(2023, 3, 15, 0, 0)",
                                        "C3\tf\t'=B2*2'",
                                        "SHEET\tR&D <1>"}));
}
