// The sheet substreams: a worksheet's records kept in order with its rows and cells taken into the
// cell store, a chart sheet or an embedded chart kept whole.
#include <cstring>

#include "base/UErrors.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UXLSReadII.h"
#include "workbook/xls/UXLSStream.h"

namespace mt {

namespace {

// Bit 1 picks the form of the upper 30 bits, a signed integer when set or the top of a double when
// clear, and bit 0 divides the result by 100. So 0xC0E7 has both bits set: 49383 >> 2 is 12345,
// which gives 123.45.
double RKValue(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        // The cast to a signed type comes before the shift so that negative numbers keep their
        // sign: 0xFFFFFFFE gives -1.
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // The two flag bits are masked off and the low 34 bits of the double are zero, so
        // 0x3FF00000 becomes 1.0.
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// A format index in the model is one above the file's XF index: XF 0 is format 1. OldCellRecord
// adds the same one.
std::uint16_t FormatOf(std::uint16_t xf) { return static_cast<std::uint16_t>(xf + 1); }

}  // namespace

// Any value outside these seven raises, which ends the whole read; ReadRecords adds the record's
// number and offset to the message.
std::uint8_t TXLSReadII::ErrorCode(std::uint8_t value) {
    switch (value) {
        case 0x00: return 1;
        case 0x07: return 2;
        case 0x0F: return 3;
        case 0x17: return 4;
        case 0x1D: return 5;
        case 0x24: return 6;
        case 0x2A: return 7;
        default: throw Exception("Invalid error value");
    }
}

// Uses the code page of the last CODEPAGE record met, in the globals or in a sheet, and 1252
// before any, so the order of records matters to the text.
std::string TXLSReadII::ByteString(std::string_view bytes) const { return ByteStringToUtf8(bytes, codePage_); }

// Opens the next sheet. Substreams are paired with the BOUNDSHEET entries by order alone: the
// third substream takes the third name and visibility. EndSheet must have run for the sheet
// before, since it advances sheetsRead_.
void TXLSReadII::SubstreamBOF(const TBIFFRecordView& bof) {
    const std::uint16_t type = SubstreamType(bof);
    if (type == btGlobals) throw Exception("Invalid sheet type in file");
    TXLSWorksheet& sheet = book_.AddSheet();
    // Without globals there are no entries, and the sheet keeps the name AddSheet gave it.
    if (sheetsRead_ < sheetRefs_.size()) {
        const TSheetRef& ref = sheetRefs_[sheetsRead_];
        if (!ref.name.empty()) sheet.SetName(ref.name);
        if (ref.visibility == 1) sheet.state = "hidden";
        else if (ref.visibility == 2) sheet.state = "veryHidden";
    }
    sheet_ = &sheet;
    list_ = &sheet.biffRecords;
    list_->push_back({bof.id, std::string(bof.data)});
    cellsPlaced_ = false;
    chartSheet_ = type == btChart;
    // A chart sheet's own BOF counts as the first open pair, so SheetRecord passes everything up
    // to its matching EOF to RawRecord. A worksheet starts at 0 and has its records sorted.
    rawDepth_ = chartSheet_ ? 1 : 0;
    if (chartSheet_) sheet.biffSheetType = 2;
    state_ = TState::tsSheet;
}

void TXLSReadII::EndSheet(bool cut) {
    // A substream the stream cut short is closed, so that the lists stay whole.
    if (cut) {
        // One EOF for each open pair. The count includes a chart sheet's own BOF but not a
        // worksheet's, which is why a worksheet gets one more below. Cut inside an embedded chart,
        // it gets two: the chart's, then its own.
        for (; rawDepth_ > 0; --rawDepth_) list_->push_back({bidEOF, {}});
        if (!chartSheet_) {
            PlaceCells();
            list_->push_back({bidEOF, {}});
        }
    }
    sheet_ = nullptr;
    list_ = nullptr;
    ++sheetsRead_;
    // Once the announced number is reached the record loop stops, and whatever follows in the
    // stream is not read.
    state_ = sheetsRead_ >= sheetsExpected_ ? TState::tsDone : TState::tsBetween;
}

void TXLSReadII::RawRecord(const TBIFFRecordView& r) {
    list_->push_back({r.id, std::string(r.data)});
    if (IsBOFId(r.id)) {
        ++rawDepth_;
    } else if (r.id == bidEOF && --rawDepth_ == 0 && chartSheet_) {
        EndSheet(false);
    }
}

// The first caller fixes the position and later calls do nothing. Row and cell records are not put
// in the list themselves, so this entry alone marks where they stood among the others.
void TXLSReadII::PlaceCells() {
    if (cellsPlaced_) return;
    list_->push_back({bidPhCells, {}});
    cellsPlaced_ = true;
}

void TXLSReadII::SheetRecord(const TBIFFRecordView& r) {
    // This test comes first: inside a chart, records with the ids of cells or WINDOW2 belong to
    // the chart and must not reach the cell store.
    if (rawDepth_ > 0) return RawRecord(r);
    if (IsBOFId(r.id)) {
        // Only a chart is embedded in a worksheet.
        if (SubstreamType(r) != btChart) throw Exception("Invalid sheet type in file");
        // From here RawRecord takes the records, until the chart's EOF brings the depth back to 0.
        rawDepth_ = 1;
        list_->push_back({r.id, std::string(r.data)});
        return;
    }
    const bool biff2 = version_ == TBIFFVersion::bv21;
    if (r.id == bidEOF) {
        PlaceCells();
        list_->push_back({r.id, std::string(r.data)});
        return EndSheet(false);
    }
    // A sheet without rows or cells still needs the placeholder, ahead of its window record, or at
    // the latest before its EOF.
    if (r.id == (biff2 ? 0x003E : bidWINDOW2)) PlaceCells();
    // Written anew by no one: the writer writes neither.
    if (r.id == (biff2 ? 0x000B : bidINDEX) || (r.id == bidDBCELL && !biff2)) return;
    // There is no return here: the record also stays in the list.
    if (r.id == bidCODEPAGE && r.data.size() >= 2) codePage_ = GetU16(r.data, 0);
    // True means the record went into the cell store; anything else is kept as read, in file
    // order.
    if (version_ <= TBIFFVersion::bv40 ? OldCellRecord(r) : CellRecord(r)) return;
    list_->push_back({r.id, std::string(r.data)});
}

void TXLSReadII::CheckCell(int col, int row) {
    // Only the upper limits are tested, because callers take both numbers from unsigned 16-bit
    // fields. It must run before the cell is stored.
    if (col >= kXlsMaxCols || row >= kXlsMaxRows) throw Exception("Cell outside the sheet");
    PlaceCells();
}

void TXLSReadII::SetText(int col, int row, std::uint16_t format, std::string utf8, std::string rich) {
    TXc12DataSST& sst = book_.SST();
    std::string text = std::move(utf8);
    // A non-empty rich holds the run count and phonetic size from RichForm, followed by the runs;
    // plain text passes it empty.
    const std::uint32_t index = rich.empty() ? sst.AddString(text, false) : sst.AddRichString(text, std::move(rich));
    sheet_->Cells().SetStringIndex(col, row, index, format);
}

void TXLSReadII::Row(std::string_view d) {
    Need(d, 16);
    const int row = GetU16(d, 0);
    PlaceCells();
    // Flags of 0x0142, for example, give outline level 2 and a custom height, with the row neither
    // collapsed nor hidden.
    const std::uint16_t flags = GetU16(d, 12);
    TXLSRowRecord& rec = sheet_->Cells().EnsureRowRecord(row);
    rec.height = GetU16(d, 6) & 0x7FFF;
    rec.outlineLevel = flags & 0x07;
    rec.collapsed = (flags & 0x10) != 0;
    rec.hidden = (flags & 0x20) != 0;
    rec.customHeight = (flags & 0x40) != 0;
    rec.customFormat = (flags & 0x80) != 0;
    // Only the low 12 bits are the XF index.
    rec.formatIndex = FormatOf(GetU16(d, 14) & 0x0FFF);
}

// The cell records of Excel 5 and BIFF8.
bool TXLSReadII::CellRecord(const TBIFFRecordView& r) {
    const std::string_view d = r.data;
    const bool biff8 = version_ == TBIFFVersion::bv80;
    switch (r.id) {
        case bidROW: Row(d); return true;
        case bidNUMBER:
        case bidRK:
        case bidBLANK:
        case bidBOOLERR:
        case bidLABEL:
        case bidRSTRING:
        case bidFORMULA: break;
        case bidLABELSST:
            // In an Excel 5 file this id is no cell record and stays in the sheet's list.
            if (!biff8) return false;
            break;
        case bidMULRK:
        case bidMULBLANK: {
            // Row, first column, one entry per column, last column; the columns must agree.
            const std::size_t entry = r.id == bidMULRK ? 6 : 2;
            // At least one entry is required, which also keeps the size subtractions below from
            // wrapping around.
            Need(d, 6 + entry);
            const int row = GetU16(d, 0), first = GetU16(d, 2), last = GetU16(d, d.size() - 2);
            // Columns 2 to 4 of a MULRK need three entries of 6 bytes and 6 bytes around them, 24
            // in all.
            if ((d.size() - 6) % entry != 0 || last < first ||
                static_cast<std::size_t>(last - first + 1) != (d.size() - 6) / entry)
                throw Exception(r.id == bidMULRK ? "Invalid MULRK record" : "Invalid MULBLANK record");
            // Checking the last column covers the others, as first is not above it.
            CheckCell(last, row);
            TXLSCellMMU& cells = sheet_->Cells();
            for (int col = first; col <= last; ++col) {
                // Each entry starts with its XF index. With first 2 and 6-byte entries, column 4
                // has its XF at 16 and its RK value at 18.
                const std::size_t at = 4 + static_cast<std::size_t>(col - first) * entry;
                const std::uint16_t format = FormatOf(GetU16(d, at));
                if (r.id == bidMULRK) cells.SetNumber(col, row, RKValue(GetU32(d, at + 2)), format);
                else cells.SetBlank(col, row, format);
            }
            return true;
        }
        default: return false;
    }
    Need(d, 6);
    const int row = GetU16(d, 0), col = GetU16(d, 2);
    const std::uint16_t format = FormatOf(GetU16(d, 4));
    CheckCell(col, row);
    TXLSCellMMU& cells = sheet_->Cells();
    switch (r.id) {
        case bidNUMBER:
            Need(d, 14);
            cells.SetNumber(col, row, F64At(d, 6), format);
            break;
        case bidRK:
            Need(d, 10);
            cells.SetNumber(col, row, RKValue(GetU32(d, 6)), format);
            break;
        case bidBLANK: cells.SetBlank(col, row, format); break;
        case bidBOOLERR:
            Need(d, 8);
            // Byte 7 tells an error from a boolean, and byte 6 holds the value of either.
            if (d[7]) cells.SetError(col, row, ErrorCode(static_cast<std::uint8_t>(d[6])), format);
            else cells.SetBoolean(col, row, d[6] != 0, format);
            break;
        case bidLABELSST: {
            Need(d, 10);
            TXc12DataSST& sst = book_.SST();
            // The cell takes a reference of its own here, before ReadRecords releases those the
            // table read took.
            const std::uint32_t index = GetU32(d, 6);
            // An index to no entry reads as an empty text.
            cells.SetStringIndex(
                col, row, index < sst.Count() && sst.RefCount(index) > 0 ? sst.AddRef(index) : sst.AddString("", false),
                format);
            break;
        }
        case bidLABEL:
        case bidRSTRING: {
            std::string text, rich;
            if (biff8) {
                TBIFFCursor c(d.substr(6));
                const std::uint16_t cch = c.U16();
                const bool highByte = (c.U8() & 1) != 0;
                text = c.Chars(cch, highByte);
                if (r.id == bidRSTRING) {
                    const std::uint16_t runs = c.U16();
                    if (runs > 0) {
                        rich = RichForm(runs, 0);
                        c.Bytes(4u * runs, rich);
                    }
                }
            } else {
                Need(d, 8);
                const std::uint16_t cch = GetU16(d, 6);
                Need(d, 8u + cch);
                text = ByteString(d.substr(8, cch));
                if (r.id == bidRSTRING) {
                    // Excel 5 runs take a byte for the position and one for the font.
                    Need(d, 9u + cch);
                    const std::uint8_t runs = static_cast<std::uint8_t>(d[8 + cch]);
                    Need(d, 9u + cch + 2u * runs);
                    if (runs > 0) {
                        rich = RichForm(runs, 0);
                        // Each byte is widened to 16 bits, low byte first, to give the four-byte
                        // runs of BIFF8: 03 06 becomes 03 00 06 00.
                        for (std::size_t k = 0; k < runs; ++k) {
                            rich += d[9 + cch + 2 * k];
                            rich += '\0';
                            rich += d[10 + cch + 2 * k];
                            rich += '\0';
                        }
                    }
                }
            }
            SetText(col, row, format, std::move(text), std::move(rich));
            break;
        }
        case bidFORMULA: Formula(r, col, row, format, 6); break;
        default: break;
    }
    return true;
}

// A FORMULA record with the records that belong to it, the STRING of a text result among them.
void TXLSReadII::Formula(const TBIFFRecordView& r, int col, int row, std::uint16_t format, std::size_t resultAt) {
    // The caller must have passed the cell through CheckCell. resultAt is where the 8-byte result
    // starts: 7 in BIFF2, after its attribute bytes, otherwise 6.
    Need(r.data, resultAt + 8);
    const bool biff2 = version_ == TBIFFVersion::bv21;
    const std::uint16_t stringId = biff2 ? 0x0007 : bidSTRING;
    TXLSFormula f;
    f.biff.push_back({r.id, std::string(r.data)});
    std::unique_ptr<TBIFFCursor> string;
    for (;;) {
        // Peeking leaves the first record that does not belong for the main loop.
        const int next = in_->PeekId();
        const bool belongs = biff2
                                 ? (next == 0x0007 || next == 0x0021 || next == 0x0036 || next == 0x0037)
                                 : (next == bidSHRFMLA || next == bidARRAY || next == bidTABLEOP || next == bidSTRING);
        // A long text goes on in CONTINUE records after its STRING.
        const bool continued = next == bidCONTINUE && version_ == TBIFFVersion::bv80 &&
                               (f.biff.back().id == bidSTRING || f.biff.back().id == bidCONTINUE);
        if (!belongs && !continued) break;
        const TBIFFRecordView part = in_->Next();
        f.biff.push_back({part.id, std::string(part.data)});
        if (part.id == stringId) string = std::make_unique<TBIFFCursor>(part.data);
        else if (continued) string->Add(part.data);
    }
    const std::string_view result = r.data.substr(resultAt, 8);
    TXLSCellValue v;
    // 0xFFFF in the last two bytes marks a result that is not a number; byte 0 then gives its kind
    // and byte 2 its value. 01 00 01 00 00 00 FF FF is TRUE.
    if (GetU16(result, 6) != 0xFFFF) {
        v.type = TXLSCellType::xctFloatFormula;
        v.number = F64At(result, 0);
    } else {
        switch (result[0]) {
            case 0:  // text, in the STRING record
                v.type = TXLSCellType::xctStringFormula;
                // With no STRING record the text result stays empty.
                if (string) f.stringResult = FormulaString(*string);
                break;
            case 1:
                v.type = TXLSCellType::xctBooleanFormula;
                v.boolean = result[2] != 0;
                break;
            case 2:
                v.type = TXLSCellType::xctErrorFormula;
                v.errorCode = ErrorCode(static_cast<std::uint8_t>(result[2]));
                break;
            case 3: v.type = TXLSCellType::xctStringFormula; break;  // an empty text
            default: throw Exception("Invalid formula result");
        }
    }
    sheet_->Cells().SetFormula(col, row, std::move(f), v, format);
}

std::string TXLSReadII::FormulaString(TBIFFCursor& c) const {
    if (version_ == TBIFFVersion::bv80) {
        const std::uint16_t cch = c.U16();
        const bool highByte = (c.U8() & 1) != 0;
        return c.Chars(cch, highByte);
    }
    // BIFF2 has a one-byte length, BIFF3 to Excel 5 a two-byte one; neither has the flag byte of
    // BIFF8.
    const std::size_t cch = version_ == TBIFFVersion::bv21 ? c.U8() : c.U16();
    std::string bytes;
    c.Bytes(cch, bytes);
    return ByteString(bytes);
}

}  // namespace mt
