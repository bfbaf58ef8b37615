// The workbook options beyond plain cells: date cells, the styled header, fitted columns; read
// back through openpyxl and xlrd.
#include <gtest/gtest.h>

#include <filesystem>

#include "ExcelExportRig.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "engine/UDateFormatParser.h"
#include "excel/UExcelDateCells.h"
#include "excel/UExcelExportOptions.h"
#include "excel/UExcelWriter.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"

using namespace mt;
namespace fs = std::filesystem;

namespace {

struct TColumn {
    std::string name;
    TFieldType type = TFieldType::ftWideString;
    std::string dateFormat;  // empty: none
};

// Exports the rows through the options and writer as a conversion does, with the columns' date
// formats as the field map gives them.
void Export(TExcelExportOptions& options, const std::string& file, const std::vector<TColumn>& columns,
            const std::vector<std::vector<std::string>>& rows) {
    TTableStruct source;
    for (const auto& c : columns) {
        source.fieldNames.push_back(c.name);
        source.fieldTypes.emplace_back(c.name, c.type);
    }
    source.selectedFields = source.fieldNames;
    TNameValueList formats;
    for (const auto& c : columns) formats.SetValue(c.name, c.dateFormat);
    test::ExportThroughWriter(options, file, source, rows, &formats);
}

void AllOn(TExcelExportOptions& o, const std::string& sheet = "Data") {
    o.sheetName = sheet;
    o.saveType = "Replace";
    o.dateCells = o.headerStyle = o.fitColumns = true;
}

// Each cell of the first sheet (or the sheet named) below the header as openpyxl reads it: the
// value's repr and, for numbers, the number format.
const char* const kOpenpyxlCells = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
for ws in wb.worksheets:
    for row in ws.iter_rows(min_row=2):
        for c in row:
            if c.value is not None:
                print(ws.title, c.coordinate, repr(c.value), c.number_format if c.data_type == 'd' or c.is_date else '')
)";

// The same through xlrd: the kind, and dates as datetime values.
const char* const kXlrdCells = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in b.sheets():
    for r in range(1, s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_DATE:
                v = xlrd.xldate_as_datetime(cell.value, b.datemode)
                if cell.value < 1: v = v.time()
                print(s.name, xlrd.formula.cellname(r, c), repr(v), 'date')
            elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                print(s.name, xlrd.formula.cellname(r, c), repr(cell.value), '')
)";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

}  // namespace

// A value of a date column as each reader sees it: a datetime (or time) equal to the source's, in
// a number format that reads as the column's; a value that is no date of the format stays text.
TEST(ExcelCellOptionsTest, DateColumnsBecomeDateCellsInBothFormats) {
    struct Case {
        std::string format, value;
        std::string python;      // the value as the readers give it
        std::string xlsxFormat;  // openpyxl's number format
    };
    const std::vector<Case> cases = {
        {"yyyy-mm-dd", "2015-03-04", "datetime.datetime(2015, 3, 4, 0, 0)", "yyyy-mm-dd"},
        {"yyyy-mm-dd hh24:mi:ss", "2015-03-04 10:11:12", "datetime.datetime(2015, 3, 4, 10, 11, 12)",
         "yyyy-mm-dd hh:mm:ss"},
        {"dd/mm/yyyy", "4/3/2015", "datetime.datetime(2015, 3, 4, 0, 0)", "dd/mm/yyyy"},
        {"mm/dd/yyyy hh:mi:ss AM", "03/04/2015 10:11:12 PM", "datetime.datetime(2015, 3, 4, 22, 11, 12)",
         "mm/dd/yyyy hh:mm:ss AM/PM"},
        {"yyyy-mm-ddThh24:mi:ss.fffZ", "2015-03-04T10:11:12.250Z", "datetime.datetime(2015, 3, 4, 10, 11, 12, 250000)",
         "yyyy-mm-dd\\Thh:mm:ss.000"},
        {"yyyymmdd", "20150304", "datetime.datetime(2015, 3, 4, 0, 0)", "yyyymmdd"},
        {"dd mon yyyy", "04 mar 2015", "datetime.datetime(2015, 3, 4, 0, 0)", "dd mmm yyyy"},
        {"Excel Date", "42000", "datetime.datetime(2014, 12, 27, 0, 0)", "yyyy-mm-dd"},
    };
    test::TempDir dir;
    for (const std::string ext : {"xlsx", "xls"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(ext + " " + c.format);
            const std::string file = dir.File("d." + ext);
            fs::remove(file);
            TExcelExportOptions o;
            AllOn(o);
            TMemoryLogAppender log(100);
            TLog::Global().AddAppender(&log);
            Export(o, file, {{"id", TFieldType::ftInteger}, {"d", TFieldType::ftWideString, c.format}},
                   {{"1", c.value}, {"2", "no date"}, {"3", "1899-01-01x"}, {"4", ""}});
            TLog::Global().RemoveAppender(&log);
            const auto lines = Lines(test::RunPython(ext == "xlsx" ? kOpenpyxlCells : kXlrdCells, file));
            const std::string kind = ext == "xlsx" ? c.xlsxFormat : "date";
            ASSERT_GE(lines.size(), 6u) << test::RunPython(kOpenpyxlCells, file);
            EXPECT_EQ(lines[1], "Data B2 " + c.python + " " + kind);
            EXPECT_EQ(lines[3], "Data B3 'no date' ");
            EXPECT_EQ(lines[5], "Data B4 '1899-01-01x' ");
            // One warning for the column: how many stayed text, and the first.
            const std::string text = log.GetText();
            EXPECT_NE(text.find("Column \"d\" of " + file + ": 2 values are no date of the format " + c.format +
                                " and stayed text; the first is \"no date\""),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("Column \"id\""), std::string::npos);
        }
    }
}

// A time column's cells are times of the day.
TEST(ExcelCellOptionsTest, TimeColumnsAreTimesOfTheDay) {
    test::TempDir dir;
    for (const std::string ext : {"xlsx", "xls"}) {
        const std::string file = dir.File("t." + ext);
        TExcelExportOptions o;
        AllOn(o);
        Export(o, file, {{"t", TFieldType::ftWideString, "hh24:mi:ss"}}, {{"10:11:12"}, {"23:59:59"}});
        const auto lines = Lines(test::RunPython(ext == "xlsx" ? kOpenpyxlCells : kXlrdCells, file));
        ASSERT_EQ(lines.size(), 2u) << ext;
        EXPECT_EQ(lines[0], "Data A2 datetime.time(10, 11, 12) " + std::string(ext == "xlsx" ? "hh:mm:ss" : "date"));
        EXPECT_EQ(lines[1], "Data A3 datetime.time(23, 59, 59) " + std::string(ext == "xlsx" ? "hh:mm:ss" : "date"));
    }
}

// The header is bold, stays in view and carries an autofilter over the written range; columns fit
// their longest value up to the cap; every overflow sheet alike. Without the options, none of it.
TEST(ExcelCellOptionsTest, HeaderStyleAndFittedColumnsOnEverySheet) {
    const char* const check = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
for ws in wb.worksheets:
    w = [ws.column_dimensions[c].width if c in ws.column_dimensions else None for c in 'ABC']
    print(ws.title, ws['A1'].font.b, ws['C1'].font.b, ws['A2'].font.b, ws.freeze_panes, ws.auto_filter.ref,
          ws.max_row, w[0] is not None and w[0] < w[1] < w[2], w[2])
)";
    const char* const checkXls = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
filters = {n.scope: n.result.text for n in b.name_obj_list if n.name == '_FilterDatabase' and n.hidden}
for i, s in enumerate(b.sheets()):
    bold = [b.font_list[b.xf_list[s.cell_xf_index(r, 0)].font_index].bold for r in (0, 1)]
    w = [s.colinfo_map[c].width / 256 if c in s.colinfo_map else None for c in range(3)]
    print(s.name, bold[0], bold[1], s.panes_are_frozen, s.horz_split_pos, s.nrows,
          w[0] is not None and w[0] < w[1] < w[2], w[2], filters.get(i))
)";
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({std::to_string(i), "name " + std::string(i * 3, 'x'), std::string(200, 'w')});
    const std::vector<TColumn> columns = {{"id", TFieldType::ftInteger}, {"name"}, {"long text"}};
    test::TempDir dir;
    TExcelExportOptions o;
    AllOn(o);
    o.recordLimit = 4;  // the header and three rows a sheet
    Export(o, dir.File("h.xlsx"), columns, rows);
    EXPECT_EQ(test::RunPython(check, dir.File("h.xlsx")),
              "Data_2 True True False A2 A1:C3 3 True 60.0\n"
              "Data True True False A2 A1:C4 4 True 60.0\n");
    Export(o, dir.File("h.xls"), columns, rows);
    EXPECT_EQ(test::RunPython(checkXls, dir.File("h.xls")),
              "Data_2 1 0 1 1 3 True 60.0 Data_2!$A$1:$C$3\n"
              "Data 1 0 1 1 4 True 60.0 Data!$A$1:$C$4\n");
    // Widths follow the longest value: a longer name gives a wider column B.
    const char* const widthB =
        "import sys, openpyxl\nprint(openpyxl.load_workbook(open(sys.argv[1], "
        "'rb'))['Data'].column_dimensions['B'].width)\n";
    rows[0][1] = std::string(30, 'n');
    Export(o, dir.File("wide.xlsx"), columns, rows);
    EXPECT_GT(std::stod(test::RunPython(widthB, dir.File("wide.xlsx"))),
              std::stod(test::RunPython(widthB, dir.File("h.xlsx"))));

    TExcelExportOptions plain;
    plain.sheetName = "Data";
    Export(plain, dir.File("plain.xlsx"), columns, rows);
    EXPECT_EQ(test::RunPython(check, dir.File("plain.xlsx")), "Data False False False None None 6 False None\n");
    Export(plain, dir.File("plain.xls"), columns, rows);
    EXPECT_EQ(test::RunPython(checkXls, dir.File("plain.xls")), "Data 0 0 0 0 6 False None None\n");
}

// A sheet added to an existing workbook gets its header font and date format added to the
// workbook's styles; the cells already there keep theirs.
TEST(ExcelCellOptionsTest, SheetsAddedToExistingWorkbooksLeaveTheirCellsFormatsAsTheyWere) {
    const char* const make = R"(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Old'
ws['A1'] = 'italic'; ws['A1'].font = Font(italic=True, name='Arial')
ws['B1'] = 0.25; ws['B1'].number_format = '0.00%'
ws['C1'] = 'plain'
wb.save(sys.argv[1])
)";
    const char* const check = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
o, n = wb['Old'], wb['New']
print(wb.sheetnames, o['A1'].font.i, o['A1'].font.b, o['A1'].font.name, o['B1'].number_format, o['C1'].font.b)
print(n['A1'].font.b, n['A1'].font.name, repr(n['B2'].value), n['B2'].number_format, n.freeze_panes, n.auto_filter.ref)
)";
    test::TempDir dir;
    const std::string file = dir.File("old.xlsx");
    test::RunPython(make, file);
    TExcelExportOptions o;
    AllOn(o, "New");
    Export(o, file, {{"id", TFieldType::ftInteger}, {"day", TFieldType::ftWideString, "yyyy-mm-dd"}},
           {{"1", "2020-02-29"}});
    EXPECT_EQ(test::RunPython(check, file),
              "['New', 'Old'] True False Arial 0.00% False\n"
              "True Calibri datetime.datetime(2020, 2, 29, 0, 0) yyyy-mm-dd A2 A1:B2\n");

    // An .xls made by the program, then a second sheet with the options: the first sheet's cells
    // keep the default cell format, the new ones get theirs.
    const std::string xls = dir.File("old.xls");
    TExcelExportOptions plain;
    plain.sheetName = "Old";
    Export(plain, xls, {{"id", TFieldType::ftInteger}, {"day"}}, {{"1", "2020-02-29"}});
    Export(o, xls, {{"id", TFieldType::ftInteger}, {"day", TFieldType::ftWideString, "yyyy-mm-dd"}},
           {{"2", "2021-12-31"}});
    const char* const checkXls = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in b.sheets():
    xf = [b.xf_list[s.cell_xf_index(r, c)] for r, c in ((0, 0), (1, 1))]
    print(s.name, [b.font_list[x.font_index].bold for x in xf], s.cell_type(1, 1) == xlrd.XL_CELL_DATE, repr(s.cell_value(1, 1)),
          s.panes_are_frozen)
)";
    EXPECT_EQ(test::RunPython(checkXls, xls),
              "New [1, 0] True 44561.0 1\n"
              "Old [0, 0] False '2020-02-29' 0\n");
    // A third sheet with the options: the filter names written before follow their sheet to its
    // new place, and the new sheet gets its own.
    TExcelExportOptions third;
    AllOn(third, "Third");
    Export(third, xls, {{"a"}, {"b"}, {"c"}}, {{"1", "2", "3"}, {"4", "5", "6"}});
    const char* const names = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
print(b.sheet_names(), sorted((n.scope, n.result.text) for n in b.name_obj_list if n.name == '_FilterDatabase'))
)";
    EXPECT_EQ(test::RunPython(names, xls), "['New', 'Third', 'Old'] [(0, 'New!$A$1:$B$2'), (1, 'Third!$A$1:$C$3')]\n");
}

// An .xls made by another program (xlwt), with number formats of its own: its cells keep their
// XF and format; the added sheet's formats come after the existing ones.
TEST(ExcelCellOptionsTest, ASheetAddedToAnotherProgramsXlsKeepsItsFormats) {
    const char* const check = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_name('First')
print([(s.cell_xf_index(r, c), b.xf_list[s.cell_xf_index(r, c)].format_key) for r in range(s.nrows) for c in range(s.ncols)])
print(sorted(k for k in b.format_map if k > 163))
if 'New' in b.sheet_names():
    n = b.sheet_by_name('New')
    xf = b.xf_list[n.cell_xf_index(1, 1)]
    print(b.font_list[b.xf_list[n.cell_xf_index(0, 0)].font_index].bold, n.cell_type(1, 1) == xlrd.XL_CELL_DATE,
          xlrd.xldate_as_datetime(n.cell_value(1, 1), 0), b.format_map[xf.format_key].format_str)
)";
    test::TempDir dir;
    const std::string file = dir.File("xlwt.xls");
    fs::copy_file(std::string(MARROWTAB_TEST_DATA) + "/xlwt-basic.xls", file);
    const std::string before = test::RunPython(check, file);
    TExcelExportOptions o;
    AllOn(o, "New");
    Export(o, file, {{"id", TFieldType::ftInteger}, {"at", TFieldType::ftWideString, "dd.mm.yyyy hh24:mi:ss"}},
           {{"1", "31.12.2021 08:09:10"}});
    const auto lines = Lines(test::RunPython(check, file));
    const auto old = Lines(before);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], old[0]) << "the first sheet's cells keep their formats";
    EXPECT_EQ(old[1], "[164, 165]");
    EXPECT_EQ(lines[1], "[164, 165, 166]");
    EXPECT_EQ(lines[2], "1 True 2021-12-31 08:09:10 dd.mm.yyyy hh:mm:ss");
}

// The keys are written only once an option is on (then "0" over a key already there), so a
// session with them off is saved as before; the container hands its options to every table.
TEST(ExcelCellOptionsTest, SessionKeysOffLeaveTheFileAsBefore) {
    struct Case {
        bool dateCells, headerStyle, fitColumns;
        std::string keys;  // what the save adds after ReplaceExistFile
    };
    const std::vector<Case> cases = {
        {false, false, false, ""},
        {true, false, false, "DateCells=1\n"},
        {false, true, false, "HeaderStyle=1\n"},
        {false, false, true, "FitColumns=1\n"},
        {true, true, true, "DateCells=1\nHeaderStyle=1\nFitColumns=1\n"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string file = dir.File("s.uld");
        fs::remove(file);
        TExcelExportOptions o;
        o.sheetName = "Data";
        o.dateCells = c.dateCells;
        o.headerStyle = c.headerStyle;
        o.fitColumns = c.fitColumns;
        o.SaveToFile(file, "Unload");
        EXPECT_EQ(test::ReadText(file),
                  "[Unload]\nSheetName=Data\nSaveType=\nRecordLimit=65536\nReplaceExistFile=0\n" + c.keys);
        TExcelExportOptions loaded;
        loaded.LoadFromFile(file, "Unload");
        EXPECT_TRUE(loaded.Equals(o)) << c.keys;
        // Turned off again over a file that has the key: it becomes 0 where it stands.
        TExcelExportOptions off;
        off.sheetName = "Data";
        off.SaveToFile(file, "Unload");
        std::string zeros = c.keys;
        for (std::size_t at; (at = zeros.find("=1")) != std::string::npos;) zeros.replace(at, 2, "=0");
        EXPECT_EQ(test::ReadText(file),
                  "[Unload]\nSheetName=Data\nSaveType=\nRecordLimit=65536\nReplaceExistFile=0\n" + zeros);
    }

    TExcelDestSetContainOptions set;
    set.fileType = "Xlsx (Excel 2007)";
    set.dateCells = set.fitColumns = true;
    const std::string file = dir.File("s.ula");
    set.SaveToFile(file, "Unload");
    EXPECT_NE(test::ReadText(file).find("RecordLimit=0\nDateCells=1\nFitColumns=1\n"), std::string::npos)
        << test::ReadText(file);
    TExcelDestSetContainOptions loaded;
    loaded.LoadFromFile(file, "Unload");
    EXPECT_TRUE(loaded.Equals(set));
    loaded.headerStyle = true;
    EXPECT_FALSE(loaded.Equals(set));
    TExcelExportOptions item;
    std::string dest, encoding;
    set.ConfigItem(item, dest, encoding, {"orders", "orders"});
    EXPECT_TRUE(item.dateCells);
    EXPECT_FALSE(item.headerStyle);
    EXPECT_TRUE(item.fitColumns);
}

// Each format name's number format and the serial numbers its texts give; texts that name no
// date a sheet can show stay text.
TEST(ExcelCellOptionsTest, DateFormatsTheirNumberFormatsAndSerials) {
    TDateFormatParser parser;
    struct Case {
        std::string format, code;
        std::vector<std::pair<std::string, double>> values;  // text, serial (-1: stays text)
    };
    const std::vector<Case> cases = {
        {"yyyy-mm-dd",
         "yyyy-mm-dd",
         {{"2015-03-04", 42067},
          {" 2015-3-4 ", 42067},
          {"2015-02-30", -1},
          {"1899-12-31", -1},
          {"1900-03-01", 61},
          {"2015-03-04x", -1},
          {"'2015-03-04'", 42067}}},
        {"yyyy-mm-dd hh24:mi:ss",
         "yyyy-mm-dd hh:mm:ss",
         {{"2015-03-04 12:00:00", 42067.5}, {"2015-03-04 24:00:00", -1}}},
        {"hh24:mi:ss", "hh:mm:ss", {{"06:00:00", 0.25}, {"6:0:0", 0.25}, {"25:00:00", -1}}},
        {"yyyymmdd", "yyyymmdd", {{"20150304", 42067}, {"2015034", -1}}},
        {"dd.mm.yyyy", "dd.mm.yyyy", {{"4.3.2015", 42067}}},
        {"yyyy-mm-ddThh24:mi:ssZ", "yyyy-mm-dd\\Thh:mm:ss", {{"2015-03-04T12:00:00Z", 42067.5}}},
        {"hh24:mi:ss:fff", "hh:mm:ss.000", {{"00:00:00:500", 0.5 / 86400}}},
        {"hh24:mi:ss AM", "hh:mm:ss AM/PM", {{"01:00:00 PM", 13.0 / 24}, {"12:00:00 AM", 0}}},
        {"yyyy_mm_dd hh24:mi:ss", "yyyy\\_mm\\_dd hh:mm:ss", {{"2015_03_04 00:00:00", 42067}}},
        {"Excel DateTime", "yyyy-mm-dd hh:mm:ss", {{"42067.5", 42067.5}, {"abc", -1}}},
        {"Excel Time", "hh:mm:ss", {{"0.25", 0.25}, {"1.5", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const auto f = TDateCellFormat::For(parser, c.format);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->NumberFormat(), c.code);
        for (const auto& [text, serial] : c.values) {
            SCOPED_TRACE(text);
            double got = -1;
            const bool parsed = f->Parse(parser, text, got);
            EXPECT_EQ(parsed, serial >= 0);
            if (parsed) {
                EXPECT_NEAR(got, serial, 1e-9);
            }
        }
    }
    // No date format of the rules: no date cells.
    for (const std::string name : {"", "Auto Detect", "ISODate", "dd/mm/yyyyy"})
        EXPECT_FALSE(TDateCellFormat::For(parser, name).has_value()) << name;
}
