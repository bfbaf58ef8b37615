/*
 * Builds workbooks through TXLSReadWriteII5, saves them in the binary formats and checks the
 * result from two sides: the raw records of the stream, and what independent Python readers make
 * of the saved file. Most record checks run StreamOf, then Records, then Substream, and pick
 * records by id or by fixed index, so a change in record order shifts the indexes too. The helpers
 * at the top decode little-endian data by hand and share no code with the writer, while Le16 and
 * Record near the end build older files from bytes. Tests that touch the disk work in a temporary
 * directory of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UBIFF5.h"
#include "workbook/xls/UXLSWriteII.h"
#include "workbook/xls/UXLSWriteSST.h"
#include "workbook/xls/UXLSWriteSheet.h"

using namespace mt;
namespace fs = std::filesystem;

namespace {

// One record cut out of a stream: data is the payload without its four-byte header, and pos is the
// offset of that header in the stream. BOUNDSHEET and EXTSST hold stream offsets, so the tests
// compare them with pos.
struct Rec {
    std::uint16_t id;
    std::string data;
    std::size_t pos;
};

// The casts to unsigned char keep a byte such as 0xFF from being sign-extended and filling the
// upper bits. There is no bounds check: the caller must know that at + 1 is inside the string.
std::uint16_t U16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
// The high half is widened to 32 bits before the shift, because a 16-bit value would be promoted
// to int and could shift into its sign bit.
std::uint32_t U32(const std::string& s, std::size_t at) { return U16(s, at) | std::uint32_t{U16(s, at + 2)} << 16; }

// Walks the headers, two bytes of id and two of size, and steps 4 + size each time. A payload that
// runs past the end is clipped by substr and the walk then ends, so a truncated stream gives a
// short last record and no error.
std::vector<Rec> Records(const std::string& stream) {
    std::vector<Rec> out;
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const std::uint16_t id = U16(stream, at), size = U16(stream, at + 2);
        // Without this stop, zero padding would be read as a long row of empty records with id 0.
        if (id == 0 && size == 0) break;  // padding after the last record
        out.push_back({id, stream.substr(at + 4, size), at});
        at += 4 + size;
    }
    return out;
}

std::vector<std::uint16_t> Ids(const std::vector<Rec>& records, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    std::vector<std::uint16_t> ids;
    for (std::size_t i = from; i < std::min(to, records.size()); ++i) ids.push_back(records[i].id);
    return ids;
}

// The records of the n-th substream (0 the globals), BOF to EOF.
std::vector<Rec> Substream(const std::vector<Rec>& all, int n) {
    // Substreams are counted by their BOF records, so index is -1 until the first one and anything
    // before it belongs to no substream. The copy ends at the first EOF. If n is past the last
    // substream the result is empty, and tests that index into it rely on that not happening.
    std::vector<Rec> out;
    int index = -1;
    for (const Rec& r : all) {
        if (r.id == bidBOF) ++index;
        if (index == n) out.push_back(r);
        if (index == n && r.id == bidEOF) break;
    }
    return out;
}

// PrepareForWrite has to run before the writer is made. It works on the caller's book, which is
// why the parameter is not const.
std::string StreamOf(TXLSReadWriteII5& book) {
    book.PrepareForWrite();
    return TXLSWriteII(book).WorkbookStream();
}

double DecodeRK(std::uint32_t rk) {
    // The two low bits of an RK value choose its form: bit 1 means a 30-bit integer, otherwise the
    // upper 30 bits of a double, and bit 0 means divide by 100. 0x7FFFFFFE ends in binary 10 and
    // gives 0x1FFFFFFF, that is 536870911. 0x40934801 ends in 01, so 0x40934800 is the top of the
    // double 1234 and the result is 12.34.
    double v;
    if (rk & 2) {
        // The cast to a signed type comes before the shift so that the sign is carried down and
        // negative integers survive.
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & ~3u) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return rk & 1 ? v / 100 : v;
}

}  // namespace

TEST(XlsWriterTest, TheTemplateGivesOneSheetItsStylesAndTheGlobalsInOrder) {
    TXLSReadWriteII5 book;
    book.SetVersion(TExcelVersion::xvExcel97);
    EXPECT_EQ(book.Errors().warnings, 0);
    ASSERT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.Sheet(0).Name(), "Sheet1");
    ASSERT_NE(book.BIFF(), nullptr);
    // The bidPh entries in this list mark places and are not records of the file. On writing, the
    // style records go in at bidPhStyles, BOUNDSHEET at bidPhSheets and SST with EXTSST at
    // bidPhSST, as the next test shows for the finished stream.
    std::vector<std::uint16_t> ids;
    for (const auto& r : book.BIFF()->globals) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{
                       bidBOF,       bidINTERFACEHDR, bidMMS,          bidINTERFACEEND,   bidWRITEACCESS, bidCODEPAGE,
                       bidDSF,       bidTABID,        bidFNGROUPCOUNT, bidWINDOWPROTECT,  bidPROTECT,     bidPASSWORD,
                       bidPROT4REV,  bidPROT4REVPASS, bidWINDOW1,      bidBACKUP,         bidHIDEOBJ,     bidDATEMODE,
                       bidPRECISION, bidREFRESHALL,   bidBOOKBOOL,     bidPhStyles,       bidUSESELFS,    bidPhSheets,
                       bidCOUNTRY,   bidRECALCID,     bidPhNames,      bidPhDrawingGroup, bidPhSST,       bidEOF}));
    std::map<std::uint16_t, int> styles;
    for (const auto& r : book.BIFF()->styles) ++styles[r.id];
    EXPECT_EQ(styles, (std::map<std::uint16_t, int>{{bidFONT, 4}, {bidFORMAT, 8}, {bidXF, 21}, {bidSTYLE, 6}}));

    // Switching a workbook that holds data warns and starts again from the template.
    TXLSReadWriteII5 full;
    full.Sheet(0).SetText(0, 0, "x");
    full.SetVersion(TExcelVersion::xvExcel97);
    EXPECT_EQ(full.Errors().warnings, 1);
    EXPECT_TRUE(full.Sheet(0).IsEmpty());
    // Going to the 2007 version drops the record store altogether, so code that uses BIFF() must
    // allow for null.
    full.SetVersion(TExcelVersion::xvExcel2007);
    EXPECT_EQ(full.BIFF(), nullptr);
}

TEST(XlsWriterTest, RecordOrderOfASmallSheetAndOfTheGlobals) {
    TXLSReadWriteII5 book;
    book.SetVersion(TExcelVersion::xvExcel97);
    // Cell setters take the column first and then the row, both counted from zero. SetText(2, 0,
    // ...) is therefore C1, and the six calls fill two rows of three columns.
    TXLSWorksheet& s = book.Sheet(0);
    s.SetText(0, 0, "Name");
    s.SetText(1, 0, "Count");
    s.SetText(2, 0, "Size");
    s.SetText(0, 1, "Widget");
    s.SetNumber(1, 1, 3);
    s.SetNumber(2, 1, 40);
    const auto all = Records(StreamOf(book));

    // The ROW records of both rows come before any cell. The cells then follow row by row: three
    // labels for the first row, one label and a joined MULRK for the second.
    EXPECT_EQ(
        Ids(Substream(all, 1)),
        (std::vector<std::uint16_t>{
            bidBOF,          bidCALCMODE,     bidCALCCOUNT,      bidREFMODE,    bidITERATION,   bidDELTA,
            bidSAVERECALC,   bidPRINTHEADERS, bidPRINTGRIDLINES, bidGRIDSET,    bidGUTS,        bidDEFAULTROWHEIGHT,
            bidWSBOOL,       bidHEADER,       bidFOOTER,         bidLEFTMARGIN, bidTOPMARGIN,   bidRIGHTMARGIN,
            bidBOTTOMMARGIN, bidHCENTER,      bidVCENTER,        bidSETUP,      bidDEFCOLWIDTH, bidDIMENSIONS,
            bidROW,          bidROW,          bidLABELSST,       bidLABELSST,   bidLABELSST,    bidLABELSST,
            bidMULRK,        bidWINDOW2,      bidSELECTION,      bidFEATHEADR,  bidEOF}));
    // Repeats are folded just for the four style records, whose number depends on the template.
    // Any other record written twice in a row stays in the list and fails the comparison.
    std::vector<std::uint16_t> globals;
    for (std::uint16_t id : Ids(Substream(all, 0)))
        if (globals.empty() || globals.back() != id ||
            (id != bidFONT && id != bidFORMAT && id != bidXF && id != bidSTYLE))
            globals.push_back(id);
    // Compared with the template list, RECALCID is gone, and the places for names and the drawing
    // group leave nothing behind because this workbook has neither.
    EXPECT_EQ(globals,
              (std::vector<std::uint16_t>{bidBOF,      bidINTERFACEHDR, bidMMS,      bidINTERFACEEND, bidWRITEACCESS,
                                          bidCODEPAGE, bidDSF,          bidTABID,    bidFNGROUPCOUNT, bidWINDOWPROTECT,
                                          bidPROTECT,  bidPASSWORD,     bidPROT4REV, bidPROT4REVPASS, bidWINDOW1,
                                          bidBACKUP,   bidHIDEOBJ,      bidDATEMODE, bidPRECISION,    bidREFRESHALL,
                                          bidBOOKBOOL, bidFONT,         bidFORMAT,   bidXF,           bidSTYLE,
                                          bidUSESELFS, bidBOUNDSHEET,   bidCOUNTRY,  bidSST,          bidEXTSST,
                                          bidEOF}));

    const auto sheet = Substream(all, 1);
    // The fixed indexes below count from the sheet's BOF in the list checked above: 23 is
    // DIMENSIONS, 24 the first ROW, 30 the MULRK and 31 WINDOW2. A record added earlier in the
    // sheet moves them all.
    const Rec& dims = sheet[23];
    // DIMENSIONS holds the first row and the last row plus one in four bytes each, then the same
    // for columns in two bytes each, then two spare bytes. Two rows and three columns give 0, 2,
    // 0, 3.
    EXPECT_EQ(dims.data, std::string("\0\0\0\0\2\0\0\0\0\0\3\0\0\0", 14));
    const Rec& row = sheet[24];
    EXPECT_EQ(U16(row.data, 4), 3);        // last column + 1
    EXPECT_EQ(U16(row.data, 6), 300);      // height
    EXPECT_EQ(U16(row.data, 12), 0x0100);  // flags
    EXPECT_EQ(U16(row.data, 14), 15);      // XF
    // MULRK: row 1, columns 1 and 2, XF 15 each, the integers 3 and 40.
    const Rec& mulrk = sheet[30];
    // Row and first column take four bytes, each cell six (XF, then RK) and the last column two,
    // so two cells make 18 bytes. That puts the RK values at 6 and 12 and the last column at 16.
    ASSERT_EQ(mulrk.data.size(), 6u + 2 * 6);
    EXPECT_EQ(U16(mulrk.data, 0), 1);
    EXPECT_EQ(U16(mulrk.data, 2), 1);
    EXPECT_EQ(U16(mulrk.data, 4), 15);
    EXPECT_EQ(DecodeRK(U32(mulrk.data, 6)), 3);
    EXPECT_EQ(DecodeRK(U32(mulrk.data, 12)), 40);
    EXPECT_EQ(U16(mulrk.data, 16), 2);
    // WRITEACCESS is 112 bytes; the new sheet's window flags mark it selected.
    EXPECT_EQ(Substream(all, 0)[4].data.size(), 112u);
    EXPECT_EQ(U16(sheet[31].data, 0), 0x04B6 | 0x0200);
}

TEST(XlsWriterTest, NumbersBecomeRKWhenTheyReadBackExactly) {
    // The expected RK words show which form is preferred. 1 and -536870912 fit the upper bits of a
    // double and use that form, 536870911 needs the integer form, and 12.34 and 0.1 are kept as
    // 1234 and 10 with the divide-by-100 bit. 536870912.5 fits none of these and stays a full
    // NUMBER.
    struct Case {
        double value;
        std::uint16_t record;
        std::uint32_t rk;
    } cases[] = {
        {1, bidRK, 0x3FF00000},         {0.5, bidRK, 0x3FE00000},    {12.34, bidRK, 0x40934801},
        {536870911, bidRK, 0x7FFFFFFE}, {-0.25, bidRK, 0xBFD00000},  {-536870912, bidRK, 0xC1C00000},
        {1E300, bidNUMBER, 0},          {536870912.5, bidNUMBER, 0}, {0.1, bidRK, 0x40240001},
    };
    TXLSReadWriteII5 book;
    book.SetVersion(TExcelVersion::xvExcel97);
    // Each value gets a row of its own. Side by side in one row they could be joined into a MULRK,
    // and the one-record-per-case count below would fail.
    for (std::size_t i = 0; i < std::size(cases); ++i) book.Sheet(0).SetNumber(0, static_cast<int>(i), cases[i].value);
    const auto sheet = Substream(Records(StreamOf(book)), 1);
    std::vector<Rec> cells;
    for (const Rec& r : sheet)
        if (r.id == bidRK || r.id == bidNUMBER || r.id == bidMULRK) cells.push_back(r);
    ASSERT_EQ(cells.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(cells[i].id, cases[i].record);
        if (cases[i].record == bidRK) {
            // Row, column and XF take two bytes each, so the value starts at offset 6 in both RK
            // and NUMBER.
            EXPECT_EQ(U32(cells[i].data, 6), cases[i].rk);
        } else {
            // Comparing the bytes demands the exact double, with no tolerance for rounding.
            EXPECT_EQ(std::memcmp(cells[i].data.data() + 6, &cases[i].value, 8), 0);
        }
    }
    // Whatever takes the RK form reads back as the same number, neighbours of cents included.
    for (int k = -100000; k <= 100000; k += 7)
        for (double v : {k / 100.0, std::nextafter(k / 100.0, 1e9), std::nextafter(k / 100.0, -1e9)}) {
            std::uint32_t rk;
            if (TXLSWriteSheet::EncodeRK(v, rk)) {
                ASSERT_EQ(DecodeRK(rk), v) << v;
            }
        }
}

TEST(XlsWriterTest, RunsOfNumbersAndBlanks) {
    TXLSReadWriteII5 book;
    book.SetVersion(TExcelVersion::xvExcel97);
    TXLSWorksheet& s = book.Sheet(0);
    s.SetNumber(0, 0, 1);  // alone in its row: RK
    s.SetNumber(0, 1, 1);  // a run of two, then a text, then a run of one
    s.SetNumber(1, 1, 2);
    s.SetText(2, 1, "t");
    s.SetNumber(3, 1, 1E300);
    s.SetBlank(0, 2);  // blanks: a run of three, then a gap
    s.SetBlank(1, 2);
    s.SetBlank(2, 2);
    s.SetNumber(4, 2, 5);
    s.SetNumber(6, 2, 6);  // does not follow the run: stands alone as NUMBER
    s.SetBoolean(0, 3, true);
    s.SetError(1, 3, "#N/A");
    const auto sheet = Substream(Records(StreamOf(book)), 1);
    std::vector<std::uint16_t> cells;
    // ROW and the sheet settings are left out, so the list shows just how neighbouring cells were
    // grouped. A run ends at a cell of another kind, at a number that has no RK form, at a gap and
    // at the end of the row.
    for (const Rec& r : sheet)
        if (r.id != bidROW && r.id > 0 &&
            (r.id == bidRK || r.id == bidMULRK || r.id == bidNUMBER || r.id == bidBLANK || r.id == bidMULBLANK ||
             r.id == bidLABELSST || r.id == bidBOOLERR))
            cells.push_back(r.id);
    EXPECT_EQ(cells, (std::vector<std::uint16_t>{bidRK, bidMULRK, bidLABELSST, bidNUMBER, bidMULBLANK, bidRK, bidNUMBER,
                                                 bidBOOLERR, bidBOOLERR}));
    for (const Rec& r : sheet)
        if (r.id == bidBOOLERR && U16(r.data, 2) == 1) {
            // After the six bytes of row, column and XF come the value and a flag that says what
            // it is: 0x2A is the code of #N/A, and 1 marks an error where 0 would mark a boolean.
            EXPECT_EQ(r.data.substr(6), std::string("\x2A\x01", 2));
        }
}

TEST(XlsWriterTest, SheetsPositionsAndWhatXlrdReads) {
    test::TempDir dir;
    TXLSReadWriteII5 book;
    book.SetVersion(TExcelVersion::xvExcel97);
    book.Sheet(0).SetName("Data");
    book.AddSheet().SetName("Ünïcode 名前");
    book.Sheet(1).state = "hidden";
    TXLSWorksheet& s = book.Sheet(0);
    // The texts cover characters of one and two bytes per unit, and the emoji lies outside the
    // basic plane, so it takes a surrogate pair and its length in the file is two units.
    const std::vector<std::string> texts = {"plain", "Ärger größer", "日本語のテキスト", "emoji 😀", ""};
    for (std::size_t i = 0; i < texts.size(); ++i) s.SetText(0, static_cast<int>(i), texts[i]);
    const double numbers[] = {0, -0.25, 3, 12.34, 1E300, -1e-10, 2147483648.0, 536870912, 0.1};
    for (std::size_t i = 0; i < std::size(numbers); ++i) s.SetNumber(1, static_cast<int>(i), numbers[i]);
    s.SetBoolean(2, 0, true);
    s.SetBoolean(2, 1, false);
    s.SetError(2, 2, "#DIV/0!");
    s.SetBlank(2, 3);
    book.Sheet(1).SetNumber(255, 65535, 7);  // the last cell of a sheet
    const std::string file = dir.File("out.xls");
    book.WriteToFile(file);

    // xlrd's kinds and Python's repr of the values.
    const char* numberReprs[] = {"0.0",    "-0.25",        "3.0",         "12.34", "1e+300",
                                 "-1e-10", "2147483648.0", "536870912.0", "0.1"};
    // Lines have the form that ReadXlsWithXlrd returns: a SHEET line with name and visibility, 0
    // visible and 1 hidden, then one line per cell with address, kind and value.
    std::vector<std::string> expected = {"SHEET\tData\t0"};
    for (std::size_t i = 0; i < std::size(numbers) || i < texts.size(); ++i) {
        const std::string row = std::to_string(i + 1);
        if (i < texts.size()) expected.push_back("A" + row + "\ttext\t'" + texts[i] + "'");
        if (i < std::size(numbers)) expected.push_back("B" + row + "\tnumber\t" + numberReprs[i]);
    }
    expected.insert(expected.end(), {"C1\tbool\tTrue", "C2\tbool\tFalse", "C3\terror\t#DIV/0!",
                                     "SHEET\tÜnïcode 名前\t1", "IV65536\tnumber\t7.0"});
    auto lines = test::ReadXlsWithXlrd(file);
    // The expected lines were built in pairs of columns and the reader has its own order, so both
    // lists are sorted. The first line and the last two stay put, because they are the first
    // sheet's heading, the second sheet's heading and its single cell; sorting them too would lose
    // which cell belongs to which sheet.
    std::sort(expected.begin() + 1, expected.end() - 2);
    std::sort(lines.begin() + 1, lines.begin() + (lines.size() - 2));
    EXPECT_EQ(lines, expected);

    // TABID names both sheets; each BOUNDSHEET points at its sheet's BOF.
    const std::string stream = StreamOf(book);
    // The stream is built a second time from a book that was already saved, so these checks also
    // need the first save to leave the book fit for writing.
    const auto all = Records(stream);
    const auto globals = Substream(all, 0);
    std::vector<std::uint32_t> positions;
    for (const Rec& r : globals) {
        if (r.id == bidTABID) {
            EXPECT_EQ(r.data, std::string("\1\0\2\0", 4));
        }
        // The first four bytes of BOUNDSHEET are the offset of the sheet's BOF from the start of
        // the stream. The writer can know it only once the sizes of the globals and of the earlier
        // sheets are settled.
        if (r.id == bidBOUNDSHEET) positions.push_back(U32(r.data, 0));
    }
    ASSERT_EQ(positions.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(U16(stream, positions[i]), bidBOF);
        EXPECT_EQ(positions[i], Substream(all, i + 1).front().pos);
    }

    // The file holds the property sets and the workbook stream, which is not in the mini stream.
    EXPECT_EQ(test::RunPython("import sys, olefile\n"
                              "o = olefile.OleFileIO(sys.argv[1])\n"
                              "print(sorted('/'.join(e) for e in o.listdir()))\n"
                              "print(o.get_size('Workbook') >= 4096, o.getproperties('\\x05SummaryInformation')[18])\n",
                              file),
              "['\\x05DocumentSummaryInformation', '\\x05SummaryInformation', 'Workbook']\nTrue b'Microsoft Excel'\n");
}

TEST(XlsWriterTest, AWorkbookOfThousandsOfSheetsReadsBack) {
    // Past 4,112 sheets the sheet-order list (TABID) outgrows one record and goes on in CONTINUE
    // records; read again and saved again, it stays one list.
    constexpr int kSheets = 4200;
    test::TempDir dir;
    TXLSReadWriteII5 book;
    book.SetVersion(TExcelVersion::xvExcel97);
    book.Sheet(0).SetName("S1");
    for (int i = 2; i <= kSheets; ++i) book.AddSheet().SetName("S" + std::to_string(i));
    book.Sheet(kSheets - 1).SetNumber(0, 0, kSheets);
    const std::string file = dir.File("many.xls"), again = dir.File("again.xls");
    book.WriteToFile(file);
    // The order matters: the second file does not exist until the first pass has read the first
    // one and saved it again. The second pass then checks what a read and save made of the split
    // list.
    for (const std::string& f : {file, again}) {
        SCOPED_TRACE(f);
        TXLSReadWriteII5 read;
        read.ReadFromFile(f);
        ASSERT_EQ(read.SheetCount(), kSheets);
        EXPECT_EQ(read.Sheet(kSheets - 1).Name(), "S" + std::to_string(kSheets));
        EXPECT_EQ(read.Sheet(kSheets - 1).GetNumber(0, 0), kSheets);
        // The TABID record and the CONTINUE records right after it.
        std::string list;
        bool inList = false;
        for (const Rec& r : Substream(Records(StreamOf(read)), 0)) {
            // A CONTINUE belongs to whatever record precedes it, so it counts here only while the
            // chain from TABID is unbroken. Any other record ends the list.
            inList = r.id == bidTABID || (inList && r.id == bidCONTINUE);
            if (inList) list += r.data;
        }
        ASSERT_EQ(list.size(), 2u * kSheets);
        for (int i = 0; i < kSheets; ++i) ASSERT_EQ(U16(list, 2u * static_cast<unsigned>(i)), i + 1) << i;
        if (f == file) read.WriteToFile(again);
    }
    const auto lines = test::ReadXlsWithXlrd(again);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SHEET\t", 0) == 0; }),
        kSheets);
    EXPECT_EQ(lines.back(), "A1\tnumber\t4200.0");
}

TEST(XlsWriterTest, SharedStringsSplitAcrossContinueRecordsAndTheirIndex) {
    test::TempDir dir;
    TXLSReadWriteII5 book;
    book.SetVersion(TExcelVersion::xvExcel97);
    TXLSWorksheet& s = book.Sheet(0);
    // These sizes force splits inside a string. The Latin text takes one byte a character and the
    // text with the euro sign two, so it needs 12000 bytes.
    const std::string longLatin(20000, 'x');
    std::string longWide;
    for (int i = 0; i < 6000; ++i) longWide += i % 2 ? "é" : "€";
    s.SetText(0, 0, longLatin);
    s.SetText(0, 1, longWide);
    for (int i = 0; i < 30000; ++i) s.SetText(1, i, "text number " + std::to_string(i));
    const std::string stream = StreamOf(book);
    const auto globals = Substream(Records(stream), 0);

    // SST and its CONTINUE records; the first string takes three records, each continuation of a
    // string's characters starting with the flag of its form.
    std::vector<const Rec*> sst;
    const Rec* extsst = nullptr;
    for (const Rec& r : globals) {
        if (r.id == bidSST || (r.id == bidCONTINUE && !sst.empty())) sst.push_back(&r);
        if (r.id == bidEXTSST) extsst = &r;
    }
    ASSERT_GE(sst.size(), 4u);
    EXPECT_EQ(U32(sst[0]->data, 4), 30002u);
    // The first record is full: 8 bytes of counts, 3 bytes of string header and 8213 characters.
    // The next spends one byte on the flag and holds 8223, which leaves 20000 - 8213 - 8223 = 3564
    // characters for the third.
    EXPECT_EQ(sst[0]->data.size(), 8224u);
    EXPECT_EQ(sst[1]->data[0], '\0');
    EXPECT_EQ(sst[1]->data.size(), 8224u);
    EXPECT_EQ(sst[2]->data[0], '\0');
    EXPECT_EQ(sst[2]->data.substr(1, 20000 - 8213 - 8223), std::string(20000 - 8213 - 8223, 'x'));
    for (const Rec* r : sst) EXPECT_LE(r->data.size(), 8224u);

    // EXTSST: 30 strings a bucket; each bucket points at its string's header.
    ASSERT_NE(extsst, nullptr);
    EXPECT_EQ(TXLSWriteSST::StringsPerBucket(30000), 30);
    EXPECT_EQ(TXLSWriteSST::StringsPerBucket(7188), 8);
    EXPECT_EQ(TXLSWriteSST::StringsPerBucket(7189), 8);
    EXPECT_EQ(TXLSWriteSST::StringsPerBucket(8216), 9);
    EXPECT_EQ(U16(extsst->data, 0), 30);
    // EXTSST starts with the two-byte bucket size, then has eight bytes a bucket: the stream
    // position, the offset inside the record and two spare bytes. 30002 strings at 30 a bucket
    // round up to 1001 buckets.
    const std::size_t buckets = (extsst->data.size() - 2) / 8;
    EXPECT_EQ(buckets, (30002u + 29) / 30);
    for (std::size_t b = 2; b < buckets; b += 97) {
        const std::uint32_t pos = U32(extsst->data, 2 + 8 * b);
        // Strings are numbered in the order they were set, not in cell order. Bucket 2 starts at
        // string 60, and with the two long ones ahead that is "text number 58".
        const std::size_t index = b * 30 - 2;  // the two long strings come first
        const std::string expected = "text number " + std::to_string(index);
        EXPECT_EQ(U16(stream, pos), expected.size());
        EXPECT_EQ(stream.substr(pos + 3, expected.size()), expected);
        // Searching backwards finds the nearest record that starts before the string, which is the
        // SST or CONTINUE that holds it. The stored offset is counted from that record's header,
        // not from its data.
        const auto rec = std::find_if(globals.rbegin(), globals.rend(), [&](const Rec& r) { return r.pos < pos; });
        EXPECT_EQ(U16(extsst->data, 2 + 8 * b + 4), pos - rec->pos);
    }

    const std::string file = dir.File("strings.xls");
    book.WriteToFile(file);
    EXPECT_EQ(test::RunPython("import sys, xlrd\n"
                              "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                              "print(s.cell_value(0, 0) == 'x' * 20000, s.cell_value(1, 0) == '€é' * 3000,\n"
                              "      s.cell_value(29999, 1), s.nrows)\n",
                              file),
              "True True text number 29999 30000\n");
}

namespace {

std::string Fixture(const std::string& name) { return std::string(MARROWTAB_TEST_DATA) + "/" + name; }

// Every stream of a compound file but the workbook stream, with its bytes, as olefile sees them.
std::string OtherStreams(const std::string& file) {
    // Content is compared by hash, so the property sets and any other stream have to come through
    // a save byte for byte. The workbook stream is skipped under both of its names because saving
    // rewrites it.
    return test::RunPython(
        "import sys, olefile, hashlib\n"
        "o = olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted(o.listdir(streams=True, storages=False)):\n"
        "    if e != ['Workbook'] and e != ['Book']:\n"
        "        print('/'.join(e), hashlib.sha1(o.openstream(e).read()).hexdigest())\n",
        file);
}

// Each cell's XF and number format, fonts and formats as xlrd reads them with formatting.
std::string Formats(const std::string& file) {
    // The XF index of each cell is printed as well as its format, so a save that renumbered the
    // XFs would fail even if the cells looked the same.
    return test::RunPython(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "print([(f.name, f.height, f.weight) for f in b.font_list])\n"
        "print(sorted((k, v.format_str) for k, v in b.format_map.items()))\n"
        "for s in b.sheets():\n"
        "    for r in range(s.nrows):\n"
        "        for c in range(s.ncols):\n"
        "            x = s.cell_xf_index(r, c)\n"
        "            print(s.name, r, c, s.cell_type(r, c), x, b.xf_list[x].format_key)\n",
        file);
}

}  // namespace

TEST(XlsWriterTest, ReadThenSaveKeepsCellsRecordsAndStreams) {
    test::TempDir dir;
    for (const char* name : {"xlwt-basic.xls", "libreoffice-features.xls"}) {
        SCOPED_TRACE(name);
        TXLSReadWriteII5 book;
        book.ReadFromFile(Fixture(name));
        // Copied before the save, so that the later comparison is with the list as it was read,
        // whatever writing may do to the book.
        const std::vector<TBIFFRecord> globals = book.BIFF()->globals;
        const std::string copy = dir.File(std::string("copy-") + name);
        book.WriteToFile(copy);
        EXPECT_EQ(test::ReadXlsWithXlrd(copy), test::ReadXlsWithXlrd(Fixture(name)));
        EXPECT_EQ(OtherStreams(copy), OtherStreams(Fixture(name)));
        EXPECT_EQ(Formats(copy), Formats(Fixture(name)));

        // Read again: the same record lists, so nothing was lost or reordered by the save.
        TXLSReadWriteII5 again;
        again.ReadFromFile(copy);
        ASSERT_EQ(again.SheetCount(), book.SheetCount());
        // RECALCID is never written; a read places its default where the file lets it.
        const auto ids = [](const std::vector<TBIFFRecord>& list) {
            // Just the ids are compared, since positions and string indexes inside the records may
            // change. The cell values were checked through xlrd above.
            std::vector<std::uint16_t> out;
            for (const auto& r : list)
                if (r.id != bidRECALCID) out.push_back(r.id);
            return out;
        };
        EXPECT_EQ(ids(again.BIFF()->globals), ids(globals));
        EXPECT_EQ(again.BIFF()->styles.size(), book.BIFF()->styles.size());
        for (int s = 0; s < book.SheetCount(); ++s) {
            EXPECT_EQ(again.Sheet(s).Name(), book.Sheet(s).Name());
            EXPECT_EQ(ids(again.Sheet(s).biffRecords), ids(book.Sheet(s).biffRecords)) << s;
        }
    }
}

TEST(XlsWriterTest, AddingASheetToAReadWorkbookKeepsItsOtherStorages) {
    test::TempDir dir;
    // A workbook with a storage of its own (as a macro project is), made from our own output.
    TXLSReadWriteII5 made;
    made.SetVersion(TExcelVersion::xvExcel97);
    made.Sheet(0).SetText(0, 0, "kept");
    const std::string plain = dir.File("plain.xls");
    made.WriteToFile(plain);
    TCompoundFile file = TCompoundFile::FromFile(plain);
    // At 10000 bytes this stream is stored in ordinary sectors, while the short PROJECT text below
    // falls under the 4096-byte limit and goes into the mini stream, so both kinds of storage are
    // covered.
    std::string project(10000, '\0');
    for (std::size_t i = 0; i < project.size(); ++i) project[i] = static_cast<char>(i * 7);
    TCompoundFile withMacros;
    withMacros.SetStream("_VBA_PROJECT_CUR/VBA/dir", project);
    withMacros.SetStream("_VBA_PROJECT_CUR/PROJECT", "ID=\"{00000000}\"");
    for (const TCFBEntry& e : file.Root().children) withMacros.SetStream(e.name, e.data);
    const std::string macros = dir.File("macros.xls");
    withMacros.SaveToFile(macros);

    TXLSReadWriteII5 book;
    book.ReadFromFile(macros);
    TXLSWorksheet& added = book.AddSheet();
    added.SetName("Added");
    added.SetText(0, 0, "new");
    added.SetNumber(1, 0, 2.5);
    // Saving over the file that was read means the foreign storages must be held in memory by
    // then, as their source is being replaced.
    book.WriteToFile(macros);

    EXPECT_EQ(test::ReadXlsWithXlrd(macros),
              (std::vector<std::string>{"SHEET\tSheet1\t0", "A1\ttext\t'kept'", "SHEET\tAdded\t0", "A1\ttext\t'new'",
                                        "B1\tnumber\t2.5"}));
    // A sheet put in front becomes the active one; the sheet that was selected is no longer, so
    // the workbook does not open with its sheets grouped.
    TXLSReadWriteII5 front;
    front.ReadFromFile(macros);
    front.InsertSheets(0, 1);
    front.WriteToFile(macros);
    EXPECT_EQ(test::RunPython("import sys, xlrd\n"
                              "b = xlrd.open_workbook(sys.argv[1])\n"
                              "print([s.sheet_selected for s in b.sheets()])\n",
                              macros),
              "[1, 0, 0]\n");
    const TCompoundFile saved = TCompoundFile::FromFile(macros);
    // By now the file has been read and saved twice, with a sheet added at the end and one put in
    // front, and the storages must still be unchanged.
    ASSERT_NE(saved.Stream("_VBA_PROJECT_CUR/VBA/dir"), nullptr);
    EXPECT_EQ(*saved.Stream("_VBA_PROJECT_CUR/VBA/dir"), project);
    EXPECT_EQ(*saved.Stream("_VBA_PROJECT_CUR/PROJECT"), "ID=\"{00000000}\"");
}

namespace {

// Each value is cut to its low 16 bits and written low byte first. With Record, which puts id and
// length in front of the data, it builds input files without using the writer under test.
std::string Le16(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out += {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    return out;
}

std::string Record(std::uint16_t id, const std::string& data) {
    return Le16({id, static_cast<unsigned>(data.size())}) + data;
}

}  // namespace

TEST(XlsWriterTest, OlderFilesAreSavedInTheirOwnForms) {
    test::TempDir dir;
    // An Excel 5 workbook (stream "Book"): byte strings, a BIFF5 BOUNDSHEET, no shared strings.
    const std::string sheetName =
        "Gr\xF6\xDF"
        "e";
    // One font and the sixteen XFs every workbook has (fifteen style XFs, then the default cell XF).
    std::string styles = Record(bidFONT, Le16({200, 0, 0x7FFF, 400, 0, 0, 0}) +
                                             "\x05"
                                             "Arial");
    for (unsigned i = 0; i < 16; ++i)
        styles += Record(bidXF, Le16({0, 0, i < 15 ? 0xFFF5u : 0x0001u, 0x20, 0, 0, 0, 0}));
    const std::string globals =
        Record(bidBOF, Le16({0x0500, 0x0005, 0, 0})) + Record(bidCODEPAGE, Le16({1252})) + styles +
        Record(bidBOUNDSHEET, std::string(6, '\0') + static_cast<char>(sheetName.size()) + sheetName) +
        Record(bidEOF, "");
    const std::string sheet = Record(bidBOF, Le16({0x0500, 0x0010, 0, 0})) +
                              Record(bidLABEL, Le16({0, 0, 15, 3}) + "\x80\xE9!") + Record(bidEOF, "");
    TCompoundFile five;
    five.SetStream("Book", globals + sheet);
    const std::string fiveFile = dir.File("five.xls");
    five.SaveToFile(fiveFile);
    {
        TXLSReadWriteII5 book;
        book.ReadFromFile(fiveFile);
        // The new text has to be turned into code page 1252 byte strings, since this format has no
        // shared string table. The euro sign is byte 0x80 there, as in the label above.
        book.Sheet(0).SetText(1, 0, "Zürich €");
        book.Sheet(0).SetNumber(0, 1, 2.5);
        book.Sheet(0).SetNumber(1, 1, 7);
        book.AddSheet().SetName("More");
        book.WriteToFile(fiveFile);
    }
    const TCompoundFile saved = TCompoundFile::FromFile(fiveFile);
    EXPECT_NE(saved.Stream("Book"), nullptr);
    EXPECT_EQ(saved.Stream("Workbook"), nullptr);
    EXPECT_EQ(test::ReadXlsWithXlrd(fiveFile),
              (std::vector<std::string>{"SHEET\tGröße\t0", "A1\ttext\t'€é!'", "B1\ttext\t'Zürich €'", "A2\tnumber\t2.5",
                                        "B2\tnumber\t7.0", "SHEET\tMore\t0"}));

    // A plain BIFF4 worksheet file stays a plain record file (xlrd names its one sheet "Sheet 1");
    // BIFF2 and 3 files are not written.
    std::string biff4Styles = Record(bidCODEPAGE, Le16({1252})) + Record(0x0231, Le16({200, 0, 0x7FFF}) +
                                                                                     "\x05"
                                                                                     "Arial");
    for (unsigned i = 0; i < 16; ++i)
        biff4Styles += Record(0x0443, Le16({0, i < 15 ? 0xFFF4u : 0x0000u, 0x20, 0, 0, 0}));
    const std::string biff4 = Record(0x0409, Le16({0x0400, 0x0010, 0, 0})) + biff4Styles +
                              Record(0x0204, Le16({0, 0, 15, 2}) + "ok") + Record(bidEOF, "");
    const std::string plainFile = dir.File("plain.xls");
    test::WriteText(plainFile, biff4);
    {
        TXLSReadWriteII5 book;
        book.ReadFromFile(plainFile);
        book.Sheet(0).SetNumber(0, 1, 0.5);
        book.Sheet(0).SetNumber(1, 1, 3);
        book.WriteToFile(plainFile);
    }
    // A compound file would begin with its own signature. Here the first bytes must still be the
    // BIFF4 BOF: its id, a length of 8, the version and the worksheet type.
    EXPECT_EQ(test::ReadText(plainFile).substr(0, 8), Le16({0x0409, 8, 0x0400, 0x0010}));
    EXPECT_EQ(test::ReadXlsWithXlrd(plainFile),
              (std::vector<std::string>{"SHEET\tSheet 1\t0", "A1\ttext\t'ok'", "A2\tnumber\t0.5", "B2\tnumber\t3.0"}));

    const std::string biff3 = Record(0x0209, Le16({0x0300, 0x0010, 0, 0})) + Record(bidEOF, "");
    const std::string oldFile = dir.File("old.xls");
    test::WriteText(oldFile, biff3);
    TXLSReadWriteII5 book;
    book.ReadFromFile(oldFile);
    // The refusal has to come before the target is opened for writing, because the target is also
    // the source; the next check demands that its bytes are untouched.
    EXPECT_EQ(test::ErrorOf([&] { book.WriteToFile(oldFile); }), "Can not write Excel 2.1/3.0 files");
    EXPECT_EQ(test::ReadText(oldFile), biff3);
}
