/*
 * Checks the reader of binary Excel files in two ways: real files are compared line by line with
 * what Python's xlrd and olefile report, and hand-built record streams pin down single cases. The
 * helpers at the top turn numbers and texts into record bytes, and Describe and ModelLines turn
 * the model back into text. A test joins records into a stream, gives it to TXLSReadII or wraps it
 * in a file for ReadFromFile, and compares cells, kept records and error messages. Tests that call
 * RunPython need the Python modules their scripts import.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/UStrUtils.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UCompoundFile.h"
#include "workbook/xls/UXLSReadII.h"

using namespace mt;
using test::ErrorOf;
namespace fs = std::filesystem;

namespace {

std::string Data(const std::string& name) { return std::string(MARROWTAB_TEST_DATA) + "/" + name; }

// Binary mode keeps line-end bytes as they are, and the unnamed stream is closed at the end of the
// statement, so the file is complete when the caller reads it.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Building BIFF records.
std::string U16(std::initializer_list<unsigned> values) {
    // Low byte first, as BIFF stores numbers: 0x0809 becomes the bytes 09 08. Bits above the
    // sixteenth are dropped, so a larger value must go through U32.
    std::string out;
    for (unsigned v : values) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    }
    return out;
}
std::string U32(std::uint32_t v) { return U16({v & 0xFFFF, v >> 16}); }
std::string F64(double v) {
    std::string out(8, '\0');
    // Copies the double as it lies in memory, which matches the file's byte order only on a
    // little-endian machine.
    std::memcpy(out.data(), &v, 8);
    return out;
}
std::string Rec(std::uint16_t id, const std::string& data) {
    // The length has 16 bits and counts the data without these four header bytes. Cases that need
    // a broken header write it with U16 instead of calling this.
    return U16({id, static_cast<unsigned>(data.size())}) + data;
}
std::string Bof(std::uint16_t type, std::size_t size = 16, std::uint16_t version = 0x0600) {
    std::string d = U16({version, type, 0x0DBB, 0x07CC});
    // Cuts or pads to the wanted size: 8 gives the short form used with version 0x0500, 257 one
    // byte more than the reader accepts. With the default of 16 the whole record has 20 bytes, so
    // the next one starts at offset 20.
    d.resize(size, '\0');
    return Rec(0x0809, d);
}
std::string Eof() { return Rec(0x000A, ""); }
// Row, column and XF of a cell record.
std::string At(unsigned row, unsigned col, unsigned xf = 15) { return U16({row, col, xf}); }
// A BIFF8 string of one-byte characters: 16-bit count, flag byte, characters.
std::string Str(const std::string& latin1) { return U16({static_cast<unsigned>(latin1.size())}) + '\0' + latin1; }
// UTF-16LE of a UTF-8 text.
std::string Wide(const std::string& utf8) {
    // Each code point becomes one 16-bit unit without surrogates, so texts passed here must stay
    // within U+FFFF.
    std::string out;
    for (char32_t c : Utf8ToCodePoints(utf8)) out += U16({static_cast<unsigned>(c)});
    return out;
}
std::string BoundSheet(const std::string& name, unsigned visibility, unsigned type) {
    // The first field, the position of the sheet's substream, is left 0, as these tests rely on
    // the substreams following in the order of the sheet list. Then come visibility, type, an
    // 8-bit name length and a zero flag byte for one-byte characters.
    return Rec(0x0085, U32(0) + static_cast<char>(visibility) + static_cast<char>(type) +
                           static_cast<char>(name.size()) + '\0' + name);
}
// A stream of one worksheet without globals: its sheet is "Sheet1".
std::string SheetStream(const std::string& records) { return Bof(0x0010) + records + Eof(); }

std::string Num(double v) {
    char b[40];
    // 17 significant digits tell any two doubles apart, and the Python dump uses the same format;
    // 0.1 therefore prints as 0.10000000000000001 on both sides.
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Texts as xlrd's reader prints them.
std::string Esc(std::string s) {
    // Backslashes go first; otherwise those added for line breaks and tabs would be doubled.
    s = ReplaceAll(s, "\\", "\\\\");
    s = ReplaceAll(s, "\n", "\\n");
    s = ReplaceAll(s, "\r", "\\r");
    return ReplaceAll(s, "\t", "\\t");
}

// A cell as "kind:value|xf" ("none" when there is none).
std::string Describe(const TXLSReadWriteII5& book, int sheet, int col, int row) {
    const TXLSWorksheet& s = book.Sheet(sheet);
    TXLSCellValue v;
    if (!s.GetCell(col, row, v)) return "none";
    std::string d;
    const auto formula = [&]() -> const TXLSFormula& { return s.Cells().Formula(v.formulaIndex); };
    switch (v.type) {
        case TXLSCellType::xctBlank: d = "blank"; break;
        case TXLSCellType::xctFloat: d = "n:" + Num(v.number); break;
        case TXLSCellType::xctString: d = "s:" + book.SST().Text(v.sstIndex); break;
        case TXLSCellType::xctBoolean: d = std::string("b:") + (v.boolean ? "1" : "0"); break;
        case TXLSCellType::xctError: d = std::string("e:") + ErrorCodeText(v.errorCode); break;
        // Results of formulas get an f before the kind, so "fn:1" and "n:1" stay apart; ModelLines
        // takes it off again.
        case TXLSCellType::xctFloatFormula: d = "fn:" + Num(v.number); break;
        case TXLSCellType::xctStringFormula: d = "fs:" + formula().stringResult; break;
        case TXLSCellType::xctBooleanFormula: d = std::string("fb:") + (v.boolean ? "1" : "0"); break;
        case TXLSCellType::xctErrorFormula: d = std::string("fe:") + ErrorCodeText(v.errorCode); break;
        default: d = "?";
    }
    // The model's format index is one above the XF number in the file, so a cell read with XF 15
    // has formatIndex 16 and prints as "|15".
    return d + "|" + std::to_string(static_cast<int>(v.formatIndex) - 1);
}

// The runs of a rich entry's BIFF form as "position:font …".
std::string Runs(const std::string& raw) {
    // The form is a 16-bit count, a 32-bit size of the phonetic data, then four bytes for each
    // run: character position and font. Run k thus starts at 6 + 4k, and the runs (0, 1) and (3,
    // 2) print as "0:1 3:2".
    std::string out;
    // The casts matter where char is signed: a byte such as 0x80 would otherwise turn negative and
    // spoil the combined value.
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned char>(raw[at]) | static_cast<unsigned char>(raw[at + 1]) << 8;
    };
    const unsigned count = u16(0);
    for (unsigned k = 0; k < count; ++k)
        out += (k ? " " : "") + std::to_string(u16(6 + 4 * k)) + ":" + std::to_string(u16(8 + 4 * k));
    return out;
}

// What the model holds, in the lines of kXlrdDump.
std::vector<std::string> ModelLines(const TXLSReadWriteII5& book) {
    // The lines must come in the dump's order: for each sheet its S line, the R lines, the cells
    // by row and column, then the T lines.
    std::vector<std::string> lines;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TXLSWorksheet& s = book.Sheet(i);
        if (s.biffSheetType == 2) continue;  // xlrd lists worksheets only
        const int visibility = s.state == "hidden" ? 1 : s.state == "veryHidden" ? 2 : 0;
        lines.push_back("S\t" + Esc(s.Name()) + "\t" + std::to_string(visibility));
        // The row callback's result decides whether the row's cells are visited. This pass returns
        // false throughout, since the dump lists all rows before the first cell.
        s.Cells().ForEach(
            [&](int row, const TXLSCellMMU::Row& r) {
                if (!r.hasRecord) return false;
                const TXLSRowRecord& x = r.record;
                // Without a format of its own a row is given as -1, the value xlrd has there.
                lines.push_back("R\t" + std::to_string(row) + "\t" + std::to_string(x.height) + "\t" +
                                std::to_string(x.outlineLevel) + "\t" + std::to_string(x.collapsed) + "\t" +
                                std::to_string(x.hidden) + "\t" + std::to_string(x.customHeight) + "\t" +
                                std::to_string(x.customFormat) + "\t" +
                                std::to_string(x.customFormat ? x.formatIndex - 1 : -1));
                return false;
            },
            [](int, int, const TXLSCellValue&) {});
        std::vector<std::string> rich;
        s.Cells().ForEach(
            [](int, const TXLSCellMMU::Row&) { return true; },
            [&](int col, int row, const TXLSCellValue& v) {
                std::string d = Describe(book, i, col, row);
                // The last bar is the one before the XF number; the text itself may contain
                // others. For the kind it is the first colon that counts, for the same reason.
                const std::size_t bar = d.rfind('|');
                const std::string xf = d.substr(bar + 1);
                d.resize(bar);
                const std::size_t colon = d.find(':');
                std::string kind = d.substr(0, colon), value = colon == std::string::npos ? "" : d.substr(colon + 1);
                // xlrd reports a formula's result like any other cell, so "fn" has to become "n";
                // no other kind is two letters long.
                if (kind.size() == 2) kind = kind.substr(1);  // formula results as their values
                lines.push_back(std::to_string(row) + "\t" + std::to_string(col) + "\t" + kind + "\t" + Esc(value) +
                                "\t" + xf);
                if (v.type == TXLSCellType::xctString)
                    if (const std::string* raw = book.SST().RichXml(v.sstIndex))
                        rich.push_back("T\t" + std::to_string(row) + "\t" + std::to_string(col) + "\t" + Runs(*raw));
            });
        lines.insert(lines.end(), rich.begin(), rich.end());
    }
    return lines;
}

// Prints the same fields in the same order as ModelLines, so the two must be changed together.
// formatting_info makes xlrd keep XF numbers, row attributes and blank cells. Types 2 and 3 are
// numbers and dates; both print as numbers, because the model has one kind for them.
const char* kXlrdDump = R"(import sys, xlrd
def esc(s): return s.replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('\t', '\\t')
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in b.sheets():
    print('S', esc(s.name), s.visibility, sep='\t')
    for r in sorted(s.rowinfo_map):
        i = s.rowinfo_map[r]
        print('R', r, i.height, i.outline_level, i.outline_group_starts_ends, i.hidden, i.height_mismatch,
              i.has_default_xf_index, i.xf_index, sep='\t')
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            t = cell.ctype
            if t == 0: continue
            if t in (2, 3): v = 'n\t%.17g' % cell.value
            elif t == 1: v = 's\t' + esc(cell.value)
            elif t == 4: v = 'b\t%d' % cell.value
            elif t == 5: v = 'e\t' + xlrd.error_text_from_code[cell.value]
            else: v = 'blank\t'
            print(r, c, v, s.cell_xf_index(r, c), sep='\t')
    for (r, c), runs in sorted(s.rich_text_runlist_map.items()):
        print('T', r, c, ' '.join('%d:%d' % x for x in runs), sep='\t')
)";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Both lists equal, or the first line where they part.
void ExpectSameLines(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                     const std::string& what) {
    // Not fatal, so that the first line that differs is shown as well; a size alone would not tell
    // where to look.
    EXPECT_EQ(ours.size(), theirs.size()) << what;
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        if (ours[i] != theirs[i]) {
            // Cut at 200 characters, as cells of the made workbook hold texts of 20,000. It stops
            // at the first difference because one missing line shifts all that follow.
            ADD_FAILURE() << what << ": line " << i << "\n ours:   " << ours[i].substr(0, 200)
                          << "\n theirs: " << theirs[i].substr(0, 200);
            return;
        }
}

// A workbook xlwt makes: every cell kind, texts beyond Latin-1, strings that span CONTINUE
// records, 30,000 distinct strings, a hidden sheet, row attributes.
const char* kXlwtBook = R"(import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Mixed')
pct = xlwt.easyxf(num_format_str='0.00%')
bold = xlwt.easyxf('font: bold on')
texts = ['plain', 'Grüße', 'Ελληνικά', '日本語', 'emoji 😀', 'line\nbreak', '', '  spaces  ', 'x_x0041_y']
for i, t in enumerate(texts):
    ws.write(i, 0, t, bold if i % 2 else xlwt.Style.default_style)
numbers = [0, 1, -1, 123456, 0.5, 1.25, 3.14159, 1e-300, -2.5e10, 536870911, 536870912, 12.34, -0.01, 1e100]
for i, n in enumerate(numbers):
    ws.write(i, 1, n, pct if i % 3 == 0 else xlwt.Style.default_style)
ws.write(0, 2, True)
ws.write(1, 2, False)
for i, e in enumerate([0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A]):
    ws.row(2 + i).set_cell_error(3, e)
ws.write(0, 4, None, pct)
ws.row(1).set_cell_mulblanks(4, 7, bold)
ws.write(0, 5, xlwt.Formula('B2*2'))
ws.write_rich_text(12, 0, [('ab', bold.font), ('cd', pct.font), 'ef'])
for c in range(3): ws.write(20, c, 'same')
ws.row(3).height = 700
ws.row(3).height_mismatch = True
ws.row(4).level = 2
ws.row(5).hidden = True
ws.row(6).set_style(pct)
ws2 = wb.add_sheet('Long')
ws2.write(0, 0, ''.join(chr(0x41 + i % 26) for i in range(20000)))
ws2.write(1, 0, ''.join(chr(0x3B1 + i % 20) for i in range(20000)))
ws3 = wb.add_sheet('Hidden')
ws3.visibility = 1
ws3.write(0, 0, 'in hidden')
ws4 = wb.add_sheet('Many')
for i in range(30000):
    ws4.write(i % 6000, i // 6000, 'text %05d%s' % (i, '\u00e4' if i % 7 == 0 else ('\u0436' if i % 11 == 0 else '')))
wb.save(sys.argv[1])
)";

}  // namespace

TEST(XlsReaderTest, EveryCellAsXlrdReadsIt) {
    test::TempDir dir;
    const std::string made = dir.File("xlwt-made.xls");
    test::RunPython(kXlwtBook, made);
    for (const std::string& file : {Data("xlwt-basic.xls"), Data("libreoffice-features.xls"), made}) {
        TXLSReadWriteII5 book;
        book.ReadFromFile(file);
        EXPECT_EQ(book.Version(), TExcelVersion::xvExcel97) << file;
        ExpectSameLines(ModelLines(book), Lines(test::RunPython(kXlrdDump, file)), file);
    }
}

TEST(XlsReaderTest, NumberFormatsAndStyleRecordsAsRead) {
    TXLSReadWriteII5 book;
    book.ReadFromFile(Data("libreoffice-features.xls"));
    std::string ours;
    for (const TXc12NumFmt& f : book.Styles().numFmts) ours += std::to_string(f.id) + "=" + f.formatCode + "\n";
    EXPECT_EQ(ours, test::RunPython("import sys, xlrd\n"
                                    "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                                    "for f in b.format_list: print('%d=%s' % (f.format_key, f.format_str))\n",
                                    Data("libreoffice-features.xls")));
    // The style records in file order, counted as the file holds them.
    std::string ids;
    // The script walks the raw stream by itself, four header bytes plus the length at each step,
    // and stops at the first BOUNDSHEET (0x85). The style records must be kept in that same order,
    // with repeats.
    for (const TBIFFRecord& r : book.BIFF()->styles) ids += std::to_string(r.id) + " ";
    EXPECT_EQ(ids, test::RunPython("import sys, struct, olefile\n"
                                   "s = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()\n"
                                   "p, out = 0, ''\n"
                                   "while True:\n"
                                   "    i, n = struct.unpack_from('<HH', s, p)\n"
                                   "    if i == 0x85: break\n"
                                   "    if i in (0x31, 0x41E, 0xE0, 0x293, 0x92): out += '%d ' % i\n"
                                   "    p += 4 + n\n"
                                   "print(out, end='')\n",
                                   Data("libreoffice-features.xls")));
}

TEST(XlsReaderTest, RecordListsOfASmallFile) {
    TXLSReadWriteII5 book;
    book.ReadFromFile(Data("xlwt-basic.xls"));
    const TBIFF5& biff = *book.BIFF();
    EXPECT_EQ(biff.version, TBIFFVersion::bv80);
    EXPECT_TRUE(biff.compound);
    // The file's records where the defaults have them, the others where they came, placeholders
    // called in by the records they stand for, the defaults the file lacks in their places. xlwt
    // writes WINDOW1 after HIDEOBJ: it takes the place of the default moved in before, once.
    const std::vector<std::uint16_t> globals = {
        bidBOF,      0x00E1,       0x00C1,          0x00E2,           bidWRITEACCESS,    bidCODEPAGE,
        bidDSF,      bidTABID,     bidFNGROUPCOUNT, bidWINDOWPROTECT, bidPROTECT,        0x0063,
        bidPASSWORD, bidPROT4REV,  0x01BC,          bidWINDOW1,       bidBACKUP,         bidHIDEOBJ,
        bidDATEMODE, bidPRECISION, bidREFRESHALL,   bidBOOKBOOL,      bidPhStyles,       0x0160,
        bidPhSheets, bidCOUNTRY,   bidRECALCID,     bidPhNames,       bidPhDrawingGroup, bidPhSST,
        bidEOF};
    std::vector<std::uint16_t> ids;
    for (const TBIFFRecord& r : biff.globals) ids.push_back(r.id);
    EXPECT_EQ(ids, globals);
    // Position 15 in the list above is WINDOW1, position 10 the same record among the defaults;
    // equal data would mean the default was not replaced.
    EXPECT_NE(biff.globals[15].data, TBIFF5::DefaultGlobals()[10].data) << "WINDOW1 holds the file's values";
    ASSERT_GE(biff.globals[0].data.size(), 6u);
    // These two bytes, low byte first, are the ones not kept from the file: 6319 is 0x18AF, so AF
    // then 18.
    EXPECT_EQ(static_cast<unsigned char>(biff.globals[0].data[4]) | static_cast<unsigned char>(biff.globals[0].data[5])
                                                                        << 8,
              6319);
    EXPECT_EQ(biff.globals[0].data.substr(0, 4), U16({0x0600, 0x0005})) << "the rest of the BOF as read";
    ASSERT_EQ(book.SheetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& list = book.Sheet(i).biffRecords;
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front().id, bidBOF);
        EXPECT_EQ(list.back().id, bidEOF);
        int cells = 0, dims = 0;
        for (const auto& r : list) {
            cells += r.id == bidPhCells;
            dims += r.id == bidDIMENSIONS;
            // Rows and cells live in the cell store, and INDEX and DBCELL hold file positions that
            // stop being true once anything changes, so none of them may stay in the list; one
            // placeholder marks where they were.
            EXPECT_TRUE(r.id != bidINDEX && r.id != bidDBCELL && r.id != bidROW && r.id != bidLABELSST &&
                        r.id != bidNUMBER && r.id != bidRK && r.id != bidMULRK && r.id != bidFORMULA)
                << std::hex << r.id;
        }
        EXPECT_EQ(cells, 1);
        EXPECT_EQ(dims, 1);
        // Where the first ROW was: after the last record before it (OBJPROTECT … PASSWORD here).
        const auto ph = std::find_if(list.begin(), list.end(), [](const TBIFFRecord& r) { return r.id == bidPhCells; });
        EXPECT_EQ(std::prev(ph)->id, bidPASSWORD);
        EXPECT_EQ(std::next(ph)->id, bidWINDOW2);
    }
}

TEST(XlsReaderTest, SheetListsAndSubstreams) {
    // A chart inside a sheet, itself holding a BOF and EOF pair: the reader has to count the
    // depth, or the first EOF would be taken for the end of the chart.
    const std::string embedded = Bof(0x0020) + Rec(0x1001, "u") + Bof(0x0020) + Eof() + Rec(0x1002, "v") + Eof();
    const std::string stream =
        Bof(0x0005) + BoundSheet("Cells", 0, 0) + BoundSheet("Chart", 2, 2) + BoundSheet("Empty", 1, 0) +
        BoundSheet("Bare", 0, 0) + Eof() +
        // Rows and cells, index records, an embedded chart after the window.
        Bof(0x0010) + Rec(bidINDEX, std::string(16, '\0')) + Rec(bidDIMENSIONS, std::string(14, '\0')) +
        Rec(bidROW, U16({0, 0, 1, 300, 0, 0, 0x0100, 15})) + Rec(bidNUMBER, At(0, 0) + F64(1)) +
        Rec(bidDBCELL, std::string(6, '\0')) + Rec(bidWINDOW2, std::string(18, '\0')) + Rec(0x00EC, "drawing") +
        embedded + Eof() +
        // A chart sheet: its substream whole, nested pairs counted.
        Bof(0x0020) + Rec(0x1001, "a") + Bof(0x0020) + Rec(0x1002, "b") + Eof() + Rec(0x1003, "c") + Eof() +
        // No cells: the placeholder before the window, or before the EOF.
        Bof(0x0010) + Rec(bidDIMENSIONS, std::string(14, '\0')) + Rec(bidWINDOW2, std::string(18, '\0')) + Eof() +
        Bof(0x0010) + Rec(bidDIMENSIONS, std::string(14, '\0')) + Eof() +
        // Past the last sheet announced nothing is read, not even a broken record.
        U16({0x8001, 0xFFFF});
    TXLSReadWriteII5 book;
    TXLSReadII(book).ReadStream(stream, TBIFFVersion::bv80);
    const auto ids = [&](int sheet) {
        std::vector<std::uint16_t> out;
        for (const auto& r : book.Sheet(sheet).biffRecords) out.push_back(r.id);
        return out;
    };
    ASSERT_EQ(book.SheetCount(), 4);
    // INDEX, ROW, NUMBER and DBCELL are gone and one placeholder stands where the first of the
    // rows and cells was, behind DIMENSIONS. The records of the embedded chart stay, so the list
    // ends in two EOFs, the chart's and the sheet's.
    EXPECT_EQ(ids(0), (std::vector<std::uint16_t>{bidBOF, bidDIMENSIONS, bidPhCells, bidWINDOW2, 0x00EC, bidBOF, 0x1001,
                                                  bidBOF, bidEOF, 0x1002, bidEOF, bidEOF}));
    EXPECT_EQ(ids(1), (std::vector<std::uint16_t>{bidBOF, 0x1001, bidBOF, 0x1002, bidEOF, 0x1003, bidEOF}));
    EXPECT_EQ(ids(2), (std::vector<std::uint16_t>{bidBOF, bidDIMENSIONS, bidPhCells, bidWINDOW2, bidEOF}));
    EXPECT_EQ(ids(3), (std::vector<std::uint16_t>{bidBOF, bidDIMENSIONS, bidPhCells, bidEOF}));
    EXPECT_EQ(book.Sheet(1).biffRecords[3].data, "b");
    EXPECT_EQ(book.Sheet(0).Name() + book.Sheet(1).Name() + book.Sheet(2).Name() + book.Sheet(3).Name(),
              "CellsChartEmptyBare");
    EXPECT_EQ(book.Sheet(0).biffSheetType, 0);
    EXPECT_EQ(book.Sheet(1).biffSheetType, 2);
    EXPECT_EQ(book.Sheet(2).state, "hidden");
    EXPECT_EQ(Describe(book, 0, 0, 0), "n:1|15");
    const TXLSRowRecord* row = book.Sheet(0).Cells().RowRecord(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height, 300);
    // A stream that ends inside a sheet, inside its embedded chart even: both are closed.
    TXLSReadII(book).ReadStream(Bof(0x0010) + Rec(bidNUMBER, At(0, 0) + F64(1)) + Bof(0x0020) + Rec(0x1001, "u"),
                                TBIFFVersion::bv80);
    ASSERT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(ids(0), (std::vector<std::uint16_t>{bidBOF, bidPhCells, bidBOF, 0x1001, bidEOF, bidEOF}));
    EXPECT_EQ(Describe(book, 0, 0, 0), "n:1|15");
}

TEST(XlsReaderTest, SharedStringsAcrossContinueRecords) {
    // Each case: the SST's data and its CONTINUE records, the texts of the entries, and the BIFF
    // form of the one entry with runs or phonetic data (hex), if any.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> texts;
        std::string rich;
    };
    const std::string header = U32(3) + U32(2);
    // Two runs of four bytes: font 1 from character 0, font 2 from character 3.
    const std::string runs = U16({0, 1, 3, 2});
    const std::string phonetic = "\x01\x02\x03\x04\x05\x06";
    // A CONTINUE that splits the characters of a text starts with a new flag byte, which may
    // change their width: "abc" in one-byte form goes on as "δε" in two-byte form, and the count
    // of 5 covers both parts. One that starts with a new entry, or inside runs or phonetic data,
    // has no such byte. In the last case the flag 0x0C announces both extras; 8 bytes of runs are
    // cut after 3, and 6 of phonetic data after 4.
    const Case cases[] = {
        {"one-byte characters going on as two-byte ones",
         {header + U16({5}) + '\0' + "abc", '\x01' + Wide("δε") + Str("next")},
         {"abcδε", "next"}},
        {"two-byte characters going on as one-byte ones",
         {header + U16({4}) + '\x01' + Wide("ж"), '\0' + std::string("xyz") + Str("z")},
         {"жxyz", "z"}},
        {"the characters all in the CONTINUE, after its flag byte",
         {header + U16({2}) + '\0', '\x01' + Wide("日本") + Str("")},
         {"日本", ""}},
        {"an entry starting a CONTINUE has no flag byte before it",
         {header + Str("first"), Str("second")},
         {"first", "second"}},
        {"runs and phonetic data cut anywhere",
         {header + Str("p") + U16({4}) + '\x0C' + U16({2}) + U32(6) + "abcd" + runs.substr(0, 3),
          runs.substr(3) + phonetic.substr(0, 4), phonetic.substr(4)},
         {"p", "abcd"},
         BytesToHex(U16({2}) + U32(6) + runs + phonetic)},
    };
    for (const Case& c : cases) {
        std::string stream = Bof(0x0005) + BoundSheet("S", 0, 0) + Rec(bidSST, c.pieces[0]);
        for (std::size_t k = 1; k < c.pieces.size(); ++k) stream += Rec(bidCONTINUE, c.pieces[k]);
        stream += Eof() + Bof(0x0010);
        for (unsigned i = 0; i < c.texts.size(); ++i) stream += Rec(bidLABELSST, At(i, 0) + U32(i));
        stream += Eof();
        TXLSReadWriteII5 book;
        TXLSReadII(book).ReadStream(stream, TBIFFVersion::bv80);
        std::string rich;
        for (unsigned i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(book.Sheet(0).GetString(0, static_cast<int>(i)), c.texts[i]) << c.name;
            TXLSCellValue v;
            book.Sheet(0).GetCell(0, static_cast<int>(i), v);
            // Joins the raw forms of all entries; as a case expects one at most, a plain entry
            // wrongly given runs shows up too.
            if (const std::string* raw = book.SST().RichXml(v.sstIndex)) rich += BytesToHex(*raw);
        }
        EXPECT_EQ(rich, c.rich) << c.name;
    }
}

TEST(XlsReaderTest, CellRecordForms) {
    struct Case {
        const char* name;
        std::string records;
        std::string cell;  // of A1
        std::string runs = {};
    };
    // In an RK value bit 1 marks an integer in the upper 30 bits and bit 0 a division by 100: 1234
    // shifted by 2 with both bits set is 12.34. Without bit 1 the value is the upper half of a
    // double, so 0x40590000 is 100 and with bit 0 set gives 1. BOOLERR has the value first and
    // then a byte telling error from boolean. An index beyond the shared strings gives an empty
    // text, not an error.
    const Case cases[] = {
        {"RK integer", Rec(bidRK, At(0, 0, 20) + U32(static_cast<std::uint32_t>(-7 << 2) | 2)), "n:-7|20"},
        {"RK integer / 100", Rec(bidRK, At(0, 0) + U32((1234u << 2) | 3)), "n:12.34|15"},
        {"RK float", Rec(bidRK, At(0, 0) + U32(0x3FF80000)), "n:1.5|15"},
        {"RK float / 100", Rec(bidRK, At(0, 0) + U32(0x40590000 | 1)), "n:1|15"},
        {"NUMBER", Rec(bidNUMBER, At(0, 0, 0) + F64(0.1)), "n:0.10000000000000001|0"},
        {"MULRK", Rec(bidMULRK, U16({0, 0, 16}) + U32(0x3FF00000) + U16({17}) + U32(10) + U16({1})), "n:1|16"},
        {"MULBLANK", Rec(bidMULBLANK, U16({0, 0, 21, 22, 1})), "blank|21"},
        {"BLANK", Rec(bidBLANK, At(0, 0, 30)), "blank|30"},
        {"BOOLERR true", Rec(bidBOOLERR, At(0, 0) + "\x01" + '\0'), "b:1|15"},
        {"BOOLERR #N/A", Rec(bidBOOLERR, At(0, 0) + "\x2A\x01"), "e:#N/A|15"},
        {"LABEL", Rec(bidLABEL, At(0, 0) + U16({2}) + '\x01' + Wide("Ωé")), "s:Ωé|15"},
        {"RSTRING", Rec(bidRSTRING, At(0, 0) + Str("bold") + U16({2, 0, 5, 2, 6})), "s:bold|15", "0:5 2:6"},
        {"LABELSST to no entry", Rec(bidLABELSST, At(0, 0) + U32(99)), "s:|15"},
    };
    for (const Case& c : cases) {
        TXLSReadWriteII5 book;
        TXLSReadII(book).ReadStream(SheetStream(c.records), TBIFFVersion::bv80);
        EXPECT_EQ(Describe(book, 0, 0, 0), c.cell) << c.name;
        TXLSCellValue v;
        book.Sheet(0).GetCell(0, 0, v);
        const std::string* raw = v.type == TXLSCellType::xctString ? book.SST().RichXml(v.sstIndex) : nullptr;
        EXPECT_EQ(raw ? Runs(*raw) : "", c.runs) << c.name;
    }
    // The other columns of the MUL records.
    TXLSReadWriteII5 book;
    // Row 3 with columns 4 and 5 from MULRK and 6 and 7 from MULBLANK: the first column stands
    // after the row, the last one at the end, and each cell between has its own XF. The RK value
    // 10 is 2 shifted by 2 with the integer bit.
    TXLSReadII(book).ReadStream(
        SheetStream(Rec(bidMULRK, U16({3, 4, 16}) + U32(0x3FF00000) + U16({17}) + U32(10) + U16({5})) +
                    Rec(bidMULBLANK, U16({3, 6, 21, 22, 7}))),
        TBIFFVersion::bv80);
    EXPECT_EQ(Describe(book, 0, 4, 3) + " " + Describe(book, 0, 5, 3) + " " + Describe(book, 0, 6, 3) + " " +
                  Describe(book, 0, 7, 3),
              "n:1|16 n:2|17 blank|21 blank|22");
    // Texts of an XLS file are literal: "_x0041_" is seven characters, as the program sets them.
    TXLSReadII(book).ReadStream(SheetStream(Rec(bidLABEL, At(0, 0) + Str("a_x0041_"))), TBIFFVersion::bv80);
    EXPECT_EQ(book.Sheet(0).GetString(0, 0), "a_x0041_");
    TXLSReadWriteII5 set;
    // Has to come before SetText: in a workbook of the newer version the underscore would be
    // stored as an escape.
    set.SetVersion(TExcelVersion::xvExcel97);
    set.Sheet(0).SetText(0, 0, "a_x0041_");
    EXPECT_EQ(set.Sheet(0).GetString(0, 0), "a_x0041_");
}

TEST(XlsReaderTest, FormulasWithTheirResultsAndRecords) {
    const auto formula = [](const std::string& result) {
        // The cell is A1 with XF 18, followed by the eight bytes of its result. The three token
        // bytes at the end contain a zero, so their length is given to the string; taken from the
        // bare literal, they would stop after two.
        return Rec(bidFORMULA, At(0, 0, 18) + result + U16({0}) + U32(0) + U16({3}) + std::string("\x1E\x01\x00", 3));
    };
    // A result that is no number has 0xFFFF in its last two bytes. The first byte then tells the
    // kind, 0 for text in a STRING record, 1 boolean, 2 error, 3 empty text, and the third byte
    // holds the boolean or error code.
    const auto tagged = [](unsigned type, unsigned value) { return U16({type, value, 0, 0xFFFF}); };
    struct Case {
        const char* name;
        std::string records;
        std::string cell;
        std::vector<std::uint16_t> biff;
    };
    // Other records of the formula may stand between it and its STRING, as SHRFMLA does, and the
    // STRING may run over into a CONTINUE. A text result without a STRING is empty, not an error.
    const Case cases[] = {
        {"number", formula(F64(2.5)), "fn:2.5|18", {bidFORMULA}},
        {"text in the STRING record",
         formula(tagged(0, 0)) + Rec(bidSTRING, Str("hi")),
         "fs:hi|18",
         {bidFORMULA, bidSTRING}},
        {"text going on in a CONTINUE",
         formula(tagged(0, 0)) + Rec(bidSTRING, U16({4}) + '\0' + "ab") + Rec(bidCONTINUE, '\x01' + Wide("γδ")),
         "fs:abγδ|18",
         {bidFORMULA, bidSTRING, bidCONTINUE}},
        {"shared",
         formula(tagged(0, 0)) + Rec(bidSHRFMLA, std::string(10, 'x')) + Rec(bidSTRING, Str("s")),
         "fs:s|18",
         {bidFORMULA, bidSHRFMLA, bidSTRING}},
        {"array", formula(F64(1)) + Rec(bidARRAY, std::string(12, 'y')), "fn:1|18", {bidFORMULA, bidARRAY}},
        {"boolean", formula(tagged(1, 1)), "fb:1|18", {bidFORMULA}},
        {"error", formula(tagged(2, 0x17)), "fe:#REF!|18", {bidFORMULA}},
        {"empty text", formula(tagged(3, 0)), "fs:|18", {bidFORMULA}},
        {"text without its STRING", formula(tagged(0, 0)), "fs:|18", {bidFORMULA}},
    };
    for (const Case& c : cases) {
        TXLSReadWriteII5 book;
        // A cell after the formula's records is a cell again.
        TXLSReadII(book).ReadStream(SheetStream(c.records + Rec(bidNUMBER, At(1, 0) + F64(3))), TBIFFVersion::bv80);
        EXPECT_EQ(Describe(book, 0, 0, 0), c.cell) << c.name;
        EXPECT_EQ(Describe(book, 0, 0, 1), "n:3|15") << c.name;
        TXLSCellValue v;
        ASSERT_TRUE(book.Sheet(0).GetCell(0, 0, v)) << c.name;
        const TXLSFormula& f = book.Sheet(0).Cells().Formula(v.formulaIndex);
        std::vector<std::uint16_t> ids;
        for (const auto& r : f.biff) ids.push_back(r.id);
        EXPECT_EQ(ids, c.biff) << c.name;
        EXPECT_EQ(f.biff[0].data, c.records.substr(4, f.biff[0].data.size())) << c.name;
    }
}

TEST(XlsReaderTest, DamagedFilesEndInTheirMessageAndTheModelReadsOn) {
    // The message for an error within a record: the record's number counted from 0 over the whole
    // stream, its id in hex and the offset of its header, then a carriage return and the cause.
    const auto wrapped = [](int index, unsigned id, std::size_t offset, const std::string& message) {
        char head[64];
        std::snprintf(head, sizeof head, "Error on reading record # %d, %.4X Offs: %.8X\r", index, id,
                      static_cast<unsigned>(offset));
        return head + message;
    };
    const std::string bof = Bof(0x0010);
    const std::string number = Rec(bidNUMBER, At(0, 0) + F64(1));
    // Three records stand before the module's BOF, which is why it is expected as record 3 at the
    // offset of this text's size.
    const std::string vbBefore = Bof(0x0005) + BoundSheet("M", 0, 6) + Eof();
    struct Case {
        const char* name;
        std::string stream;
        std::string message;
    };
    // A stream that cannot be cut into records gives the bare "Bad record in file"; a fault within
    // a record is wrapped with its place. NUMBER has 18 bytes with its header, so 9 cut it in the
    // data and 3 in the header. 8225 is one byte above the longest record, and its data is all
    // there, so the length alone is refused. The SST stands behind a BOF of 20 bytes, hence record
    // 1 at offset 20.
    const Case cases[] = {
        {"stream cut inside a record", bof + number.substr(0, 9), "Bad record in file"},
        {"stream cut inside a header", bof + number.substr(0, 3), "Bad record in file"},
        {"record longer than the longest", bof + U16({bidNUMBER, 8225}) + std::string(8225, '\0'),
         "Bad record in file"},
        {"id with the top bit set", bof + U16({0x8105, 0}), "Bad record in file"},
        {"globals BOF over 256 bytes", Bof(0x0005, 257) + Eof(),
         "Error on reading record # 0, 0809 Offs: 00000000\rInvalid BOF size"},
        {"VB module", vbBefore + Bof(0x0006) + Eof(),
         wrapped(3, 0x0809, vbBefore.size(), "Invalid sheet type in file")},
        {"macro sheet", Bof(0x0040) + Eof(), wrapped(0, 0x0809, 0, "Invalid sheet type in file")},
        {"workspace", Bof(0x0100) + Eof(), wrapped(0, 0x0809, 0, "BIFF4 Workbook unhandled")},
        {"bad error value", bof + Rec(bidBOOLERR, At(0, 0) + "\x05\x01") + Eof(),
         wrapped(1, bidBOOLERR, bof.size(), "Invalid error value")},
        {"bad formula error", bof + Rec(bidFORMULA, At(0, 0) + U16({2, 0x33, 0, 0xFFFF}) + std::string(8, '\0')),
         wrapped(1, bidFORMULA, bof.size(), "Invalid error value")},
        {"SST count far beyond its data", Bof(0x0005) + Rec(bidSST, U32(1) + U32(200000000) + Str("only")) + Eof(),
         wrapped(1, bidSST, 20, "Record too short")},
        {"SST entry longer than its data", Bof(0x0005) + Rec(bidSST, U32(1) + U32(1) + U16({60000}) + '\x01' + "ab"),
         wrapped(1, bidSST, 20, "Record too short")},
        {"MULRK columns against its size", bof + Rec(bidMULRK, U16({0, 0, 15, 0, 0, 40000})),
         wrapped(1, bidMULRK, bof.size(), "Invalid MULRK record")},
        {"cell right of the last column", bof + Rec(bidNUMBER, At(0, 256) + F64(1)),
         wrapped(1, bidNUMBER, bof.size(), "Cell outside the sheet")},
        {"short cell record", bof + Rec(bidLABELSST, At(0, 0)),
         wrapped(1, bidLABELSST, bof.size(), "Record too short")},
        {"no BOF first", number, wrapped(0, bidNUMBER, 0, "The file is not an Excel workbook")},
        {"globals BOF and zeros", Bof(0x0005) + std::string(4096, '\0'), "The file is not an Excel workbook"},
        {"globals cut after the sheet list", Bof(0x0005) + BoundSheet("S", 0, 0), "The file is not an Excel workbook"},
        {"empty stream", "", "The file is not an Excel workbook"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        TCompoundFile file;
        // Wrapped in a compound file, so the damage lies in the stream and the container itself is
        // in order.
        file.SetStream("Workbook", c.stream);
        const std::string path = dir.File("damaged.xls");
        WriteBytes(path, file.ToBytes());
        TXLSReadWriteII5 book;
        EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(path); }), c.message) << c.name;
        EXPECT_GE(book.SheetCount(), 1) << c.name;
        // The same object reads a whole file next, so nothing of the broken read, such as a
        // half-filled sheet, may remain in the way.
        book.ReadFromFile(Data("xlwt-basic.xls"));
        EXPECT_EQ(book.Sheet(0).Name() + " " + book.Sheet(0).GetString(0, 0), "First label") << c.name;
    }
}

TEST(XlsReaderTest, ContainersAndFileNames) {
    test::TempDir dir;
    // A compound file under an .xlsx name is read by its content.
    const std::string renamed = dir.File("really-xls.xlsx");
    fs::copy_file(Data("libreoffice-features.xls"), renamed);
    TXLSReadWriteII5 book;
    book.ReadFromFile(renamed);
    EXPECT_EQ(book.Version(), TExcelVersion::xvExcel97);
    ASSERT_NE(book.BIFF(), nullptr);
    std::vector<std::string> carried;
    // carried holds the container's entries apart from the workbook stream. The names are sorted
    // so that the test does not depend on the directory's order.
    for (const TCFBEntry& e : book.BIFF()->carried.Root().children) carried.push_back(e.name);
    std::sort(carried.begin(), carried.end());
    // A hex escape takes in each hex digit after it, so 01 followed directly by the C of CompObj
    // would be the one character 1C; hence the split literals.
    EXPECT_EQ(carried, (std::vector<std::string>{"\x01"
                                                 "CompObj",
                                                 "\x01"
                                                 "Ole",
                                                 "\x05"
                                                 "DocumentSummaryInformation",
                                                 "\x05"
                                                 "SummaryInformation"}));
    // A ZIP under an .xls name is no workbook of that kind.
    const std::string zip = dir.File("really-xlsx.xls");
    fs::copy_file(Data("marrowtab-small.xlsx"), zip);
    EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(zip); }), "The file is not an Excel workbook");
    // Of the two streams a workbook may hold, the BIFF8 one is read and neither is carried.
    TCompoundFile both;
    // The two streams hold different numbers, 5 and 8, so the cell shows which was read.
    both.SetStream("Book", Bof(0x0010, 8, 0x0500) + Rec(bidNUMBER, At(0, 0) + F64(5)) + Eof());
    both.SetStream("Workbook", SheetStream(Rec(bidNUMBER, At(0, 0) + F64(8))));
    // A stream inside a storage, to show that nested entries are carried with their path.
    both.SetStream("Other/Inner", "kept");
    TXLSReadII(book).ReadCompound(both.ToBytes());
    EXPECT_EQ(Describe(book, 0, 0, 0), "n:8|15");
    EXPECT_EQ(book.BIFF()->version, TBIFFVersion::bv80);
    EXPECT_EQ(book.BIFF()->carried.Stream("Book"), nullptr);
    EXPECT_EQ(book.BIFF()->carried.Stream("Workbook"), nullptr);
    ASSERT_NE(book.BIFF()->carried.Stream("Other/Inner"), nullptr);
    EXPECT_EQ(*book.BIFF()->carried.Stream("Other/Inner"), "kept");
    TCompoundFile neither;
    neither.SetStream("Something", "x");
    EXPECT_EQ(ErrorOf([&] { TXLSReadII(book).ReadCompound(neither.ToBytes()); }), "The file is not an Excel workbook");
}

TEST(XlsReaderTest, OlderForms) {
    // Excel 5: byte strings in the workbook's code page, BIFF5 sheet and format records.
    const auto book5 = [](unsigned codePage) {
        // Split, as the e would otherwise be read into the escape before it. Byte 0x80 is the euro
        // sign in code page 1252 and a control character in Latin-1, so it shows which of the two
        // was used; the other bytes mean the same in both.
        const std::string name =
            "Gr\xF6\xDF"
            "e\x80";
        // In BIFF5 strings have no flag byte: a length, then bytes in the code page. The runs of
        // RSTRING take a byte each for count, position and font, where BIFF8 uses two.
        return Bof(0x0005, 8, 0x0500) + Rec(bidCODEPAGE, U16({codePage})) +
               Rec(bidFORMAT, U16({164}) + '\x05' + "0.0\x80x") +
               Rec(bidBOUNDSHEET, U32(0) + '\0' + '\0' + static_cast<char>(name.size()) + name) + Eof() +
               Bof(0x0010, 8, 0x0500) + Rec(bidLABEL, At(0, 0) + U16({3}) + "\x80\xE9!") +
               Rec(bidRSTRING, At(1, 0) + U16({2}) + "ab" + '\x02' + std::string("\x00\x05\x01\x06", 4)) +
               Rec(bidFORMULA, At(2, 0) + U16({0, 0, 0, 0xFFFF}) + U16({0}) + U32(0) + U16({0})) +
               Rec(bidSTRING, U16({2}) + "\xE4\x80") + Eof();
    };
    struct Case {
        unsigned codePage;
        std::string sheet, format, a1, a3;
    };
    const Case cases[] = {
        {1252, "Größe€", "0.0€x", "s:€é!|15", "fs:ä€|15"},
        // Others are read as Latin-1.
        {1251, "Größe\u0080", "0.0\u0080x", "s:\u0080é!|15", "fs:ä\u0080|15"},
    };
    for (const Case& c : cases) {
        TCompoundFile file;
        file.SetStream("Book", book5(c.codePage));
        TXLSReadWriteII5 book;
        TXLSReadII(book).ReadCompound(file.ToBytes());
        EXPECT_EQ(book.BIFF()->version, TBIFFVersion::bv50);
        ASSERT_EQ(book.SheetCount(), 1);
        EXPECT_EQ(book.Sheet(0).Name(), c.sheet);
        ASSERT_FALSE(book.Styles().numFmts.empty());
        EXPECT_EQ(book.Styles().numFmts.back().formatCode, c.format);
        EXPECT_EQ(Describe(book, 0, 0, 0), c.a1);
        EXPECT_EQ(Describe(book, 0, 0, 2), c.a3);
        TXLSCellValue v;
        book.Sheet(0).GetCell(0, 1, v);
        ASSERT_NE(book.SST().RichXml(v.sstIndex), nullptr);
        EXPECT_EQ(Runs(*book.SST().RichXml(v.sstIndex)), "0:5 1:6");
    }

    // Plain BIFF2 to 4 files: one sheet, their own cell records, everything else kept.
    struct Plain {
        const char* name;
        std::string bytes;
        TBIFFVersion version;
        std::vector<std::string> column;  // A1, A2, …
    };
    const auto attr = [](unsigned row, unsigned xf) {
        // The cell header of BIFF2: row, column 0 and three attribute bytes, the first of which
        // has the XF number.
        return U16({row, 0}) + static_cast<char>(xf) + std::string(2, '\0');
    };
    // The XF number in the first attribute byte has six bits, so 63 means that the real one is in
    // the IXFE record (0x0044) before the cell: the BLANK in row 4 gets 70 from there. BIFF2 also
    // has an integer record, used for 513, and 8-bit text lengths; the BIFF3 and BIFF4 texts here
    // have 16-bit ones. The BOF id differs by version: 0x0009, 0x0209, 0x0409.
    const Plain plain[] = {
        {"BIFF2",
         Rec(0x0009, U16({0x0002, 0x0010})) + Rec(0x0031, "font") + Rec(0x0002, attr(0, 1) + U16({513})) +
             Rec(0x0003, attr(1, 2) + F64(-0.25)) +
             Rec(0x0004, attr(2, 0) + "\x03"
                                      "d\xE9j") +
             Rec(0x0005, attr(3, 0) + "\x07\x01") + Rec(0x0044, U16({70})) + Rec(0x0001, attr(4, 63)) +
             Rec(0x0006, attr(5, 0) + U16({0, 0, 0, 0xFFFF}) + std::string(2, '\0')) + Rec(0x0007, "\x02ok") + Eof(),
         TBIFFVersion::bv21,
         {"n:513|1", "n:-0.25|2", "s:déj|0", "e:#DIV/0!|0", "blank|70", "fs:ok|0"}},
        {"BIFF3",
         Rec(0x0209, U16({0x0300, 0x0010, 0, 0})) + Rec(bidROW, U16({0, 0, 1, 400, 0, 0, 0x40, 15})) +
             Rec(0x0201, At(0, 0, 4)) + Rec(0x0203, At(1, 0) + F64(2)) + Rec(0x0204, At(2, 0) + U16({1}) + "z") +
             Rec(0x0205, At(3, 0) + std::string("\x01\x00", 2)) + Rec(0x027E, At(4, 0) + U32((5u << 2) | 2)) +
             Rec(0x0206, At(5, 0) + F64(9) + U16({0, 0})) + Eof(),
         TBIFFVersion::bv30,
         {"blank|4", "n:2|15", "s:z|15", "b:1|15", "n:5|15", "fn:9|15"}},
        {"BIFF4",
         Rec(0x0409, U16({0x0400, 0x0010, 0, 0})) + Rec(0x0406, At(0, 0) + U16({1, 1, 0, 0xFFFF}) + U16({0, 0})) +
             Rec(0x0406, At(1, 0) + U16({0, 0, 0, 0xFFFF}) + U16({0, 0})) + Rec(0x0207, U16({3}) + "r\xFCn") + Eof(),
         TBIFFVersion::bv40,
         {"fb:1|15", "fs:rün|15"}},
    };
    test::TempDir dir;
    for (const Plain& p : plain) {
        const std::string path = dir.File("plain.xls");
        WriteBytes(path, p.bytes);
        TXLSReadWriteII5 book;
        book.ReadFromFile(path);
        EXPECT_EQ(book.BIFF()->version, p.version) << p.name;
        EXPECT_FALSE(book.BIFF()->compound) << p.name;
        ASSERT_EQ(book.SheetCount(), 1) << p.name;
        // These files have no sheet list, so the sheet gets the default name.
        EXPECT_EQ(book.Sheet(0).Name(), "Sheet1") << p.name;
        for (std::size_t row = 0; row < p.column.size(); ++row)
            EXPECT_EQ(Describe(book, 0, 0, static_cast<int>(row)), p.column[row]) << p.name << " row " << row;
        // The BOF is kept, the records that are not cells too, the IXFE is folded into its cell.
        const auto& list = book.Sheet(0).biffRecords;
        EXPECT_EQ(list.front().data, p.bytes.substr(4, list.front().data.size())) << p.name;
        EXPECT_EQ(list.back().id, bidEOF) << p.name;
        for (const auto& r : list) EXPECT_NE(r.id, 0x0044) << p.name;
    }
    {
        TXLSReadWriteII5 book;
        // The BIFF3 file again, for its ROW record: height 400, with 0x40 in the flags, which
        // gives customHeight.
        WriteBytes(dir.File("b3.xls"), plain[1].bytes);
        book.ReadFromFile(dir.File("b3.xls"));
        const TXLSRowRecord* row = book.Sheet(0).Cells().RowRecord(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->height, 400);
        EXPECT_TRUE(row->customHeight);
    }
    // Neither a BIFF4 workbook nor a macro sheet is read.
    const std::pair<std::string, std::string> refused[] = {
        {Rec(0x0409, U16({0x0400, 0x0100, 0, 0})) + Eof(), "BIFF4 Workbook unhandled"},
        {Rec(0x0409, U16({0x0400, 0x0040, 0, 0})) + Eof(), "Invalid sheet type in file"},
    };
    for (const auto& [bytes, message] : refused) {
        WriteBytes(dir.File("refused.xls"), bytes);
        TXLSReadWriteII5 book;
        // The BOF itself is refused, so the place is record 0 at offset 0, with 0409 as the id of
        // a BIFF4 BOF.
        EXPECT_EQ(ErrorOf([&] { book.ReadFromFile(dir.File("refused.xls")); }),
                  "Error on reading record # 0, 0409 Offs: 00000000\r" + message);
    }
}
