/*
 * Writes one worksheet's BIFF records through the shared record writer, either by replaying the
 * records kept from a read sheet or by walking a default list of record ids. Both paths hand
 * placeholder ids to one dispatcher, which fills in column, row and cell data from the model.
 * Cells arrive row by row, and neighbouring RK numbers or blanks gather in a pending run that
 * becomes one record when something breaks it. That run is the state shared by the cell methods,
 * so it must be flushed before another cell record is opened and once more after the last cell.
 */
#include "workbook/xls/UXLSWriteSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "workbook/common/UXLSLimits.h"
#include "workbook/xls/UBIFF5.h"

namespace mt {

namespace {

// BIFF8 error values of the model's error codes 1 ("#NULL!") to 7 ("#N/A").
constexpr std::uint8_t kErrorValues[kErrorCodeCount] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
// Runs of RK numbers or blanks: at most a row of cells.
constexpr std::size_t kMaxRun = kXlsMaxCols;
// The base flags of a created sheet's WINDOW2. The selected and frozen bits are added to it: a
// selected sheet gets 0x06B6, and one with frozen rows as well gets 0x07BE.
constexpr std::uint16_t kNewSheetWindowFlags = 0x04B6;
// Lies in the second byte of the little-endian flags word, which is why patching a kept WINDOW2
// shifts it right by 8 and changes data[1].
constexpr std::uint16_t kSelectedSheetFlag = 0x0200;
constexpr std::uint16_t kFrozenPaneFlags = 0x0108;  // frozen, and not split when unfrozen
// In twentieths of a point, so 300 is 15 points. Used when a row has no record or its record holds
// a height of 0.
constexpr std::uint16_t kCreatedRowHeight = 300;
constexpr std::uint16_t kRowAlwaysSet = 0x0100;

}  // namespace

// Keeps references to the writer and the sheet, so both must outlive this object. The version is
// turned into two switches: biff8_ selects the record layouts, and multiple_ allows several cells
// in one record.
TXLSWriteSheet::TXLSWriteSheet(TBIFFRecordWriter& w, const TXLSWorksheet& sheet, bool selected, TBIFFVersion version)
    : w_(w),
      sheet_(sheet),
      version_(version),
      selected_(selected),
      biff8_(version == TBIFFVersion::bv80),
      multiple_(version >= TBIFFVersion::bv50) {}

// Tries the number itself, then the number times 100, each first as a shortened double and then as
// a 30-bit integer. The lowest two bits of the result say which form was used: bit 0 for times
// 100, bit 1 for integer. On false rk is left untouched and the caller must store the full double.
// A NaN ends there too, because it never compares equal to its rebuilt value.
bool TXLSWriteSheet::EncodeRK(double value, std::uint32_t& rk) {
    for (std::uint32_t scaled = 0; scaled < 2; ++scaled) {
        const double d = scaled ? value * 100 : value;
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // The value as the reader rebuilds it must be the number itself.
        if ((bits & 0x3FFFFFFFFull) == 0) {
            // An RK keeps only the upper 30 bits of the double, so the lower 34 must be zero,
            // which leaves the two flag bits free. For 1.5 the upper half is 0x3FF80000 and is
            // taken as it is; 0.01 fails unscaled, but times 100 it is 1.0 and gives 0x3FF00001.
            const std::uint32_t candidate = static_cast<std::uint32_t>(bits >> 32) | scaled;
            const std::uint64_t back = static_cast<std::uint64_t>(candidate & ~3u) << 32;
            double rebuilt;
            std::memcpy(&rebuilt, &back, 8);
            // Multiplying by 100 can round, so the division a reader will do is repeated here and
            // must return exactly the original number.
            if ((scaled ? rebuilt / 100 : rebuilt) == value) {
                rk = candidate;
                return true;
            }
        }
        // The bounds are those of a signed 30-bit integer, -2^29 to 2^29 - 1. They are tested
        // before the cast, which would be undefined for a double outside the int range.
        if (d == std::floor(d) && d >= -536870912.0 && d <= 536870911.0) {
            const auto n = static_cast<std::int32_t>(d);
            if ((scaled ? n / 100.0 : static_cast<double>(n)) == value) {
                // Shifting as unsigned avoids a left shift of a negative value. For example
                // 1234567 has too many significant bits for the short double form, and becomes
                // 1234567 * 4 + 2 = 4938270.
                rk = static_cast<std::uint32_t>(n) << 2 | 2u | scaled;
                return true;
            }
        }
    }
    return false;
}

// The order of the records in the stream is the order of the kept list or of the default ids.
// Nothing is sorted later, so a record moved in either list moves in the file.
void TXLSWriteSheet::Write() {
    if (!sheet_.biffRecords.empty()) {
        // A read sheet: its records as kept, the cells and the used area from the model.
        for (const TBIFFRecord& r : sheet_.biffRecords) {
            // Recomputed for sheet type 0 only, since its cells come from the model and the kept
            // area may no longer match them. Other types fall through to the later branches.
            if (r.id == bidDIMENSIONS && sheet_.biffSheetType == 0) {
                Dimensions();
            } else if (r.id == bidWINDOW2 && r.data.size() >= 2) {
                // Only the active sheet is selected: two selected tabs open as a group of sheets,
                // where typing into one changes all of them.
                std::string data = r.data;
                // Clears the selected bit first and then sets it for the active sheet, so a tab
                // that was selected when read does not stay so. The remaining flags are preserved.
                data[1] = static_cast<char>((data[1] & ~(kSelectedSheetFlag >> 8)) |
                                            (selected_ ? kSelectedSheetFlag >> 8 : 0));
                w_.Record(bidWINDOW2, data);
            } else if (IsPlaceholder(r.id)) {
                // A placeholder marks where generated records belong; it is replaced by them and
                // is not itself written.
                Entry(r.id);
            } else {
                w_.Record(r);
            }
        }
        return;
    }
    for (std::uint16_t id : TBIFF5::DefaultSheetIds()) Entry(id);
}

// Begins a cell record and leaves it open: the caller adds the value and must call End. The
// arguments are column then row, but the record stores the row first.
void TXLSWriteSheet::CellHeader(std::uint16_t id, int col, int row, std::uint16_t xf) {
    w_.Begin(id);
    w_.U16(static_cast<std::uint16_t>(row));
    w_.U16(static_cast<std::uint16_t>(col));
    w_.U16(xf);
}

// Writes whatever belongs at the place of this id: one record, several for some placeholders, or
// nothing. Ids without a case are passed over silently.
void TXLSWriteSheet::Entry(std::uint16_t id) {
    const auto u16 = [&](std::uint16_t v) {
        w_.Begin(id);
        w_.U16(v);
        w_.End();
    };
    // Takes its own record id, unlike u16, because the margins placeholder writes up to four
    // different records.
    const auto f64 = [&](std::uint16_t rid, double v) {
        w_.Begin(rid);
        w_.F64(v);
        w_.End();
    };
    switch (id) {
        case bidBOF:
            // BIFF8 worksheet, build 6319, year 1997, history flags 0x80C9, lowest version 0x0106;
            // an Excel 5 one has no history or lowest version.
            w_.Begin(bidBOF);
            w_.U16(biff8_ ? 0x0600 : 0x0500);
            w_.U16(btWorksheet);
            w_.U16(6319);
            w_.U16(biff8_ ? 1997 : 1993);
            if (biff8_) {
                w_.U32(0x80C9);
                w_.U32(0x0106);
            }
            w_.End();
            break;
        case bidCALCMODE: u16(1); break;  // automatic
        case bidCALCCOUNT: u16(100); break;
        case bidREFMODE: u16(1); break;  // A1 references
        case bidITERATION: u16(0); break;
        case bidDELTA: f64(bidDELTA, 0.001); break;
        case bidSAVERECALC: u16(1); break;
        case bidPRINTHEADERS: u16(0); break;
        case bidPRINTGRIDLINES: u16(0); break;
        case bidGRIDSET: u16(1); break;
        case bidGUTS:
            w_.Begin(bidGUTS);
            w_.Fill(8, 0);
            w_.End();
            break;
        case bidDEFAULTROWHEIGHT:
            w_.Begin(bidDEFAULTROWHEIGHT);
            w_.U16(0);
            w_.U16(255);
            w_.End();
            break;
        case bidWSBOOL: u16(0x04C1); break;
        case bidPhPageBreaks: break;  // the model holds no page breaks
        case bidPhHeaderFooter:
            w_.Record(bidHEADER, {});
            w_.Record(bidFOOTER, {});
            break;
        case bidPhMargins: {
            const std::pair<std::uint16_t, double> margins[] = {{bidLEFTMARGIN, sheet_.marginLeft},
                                                                {bidTOPMARGIN, sheet_.marginTop},
                                                                {bidRIGHTMARGIN, sheet_.marginRight},
                                                                {bidBOTTOMMARGIN, sheet_.marginBottom}};
            // A margin of zero or less gets no record at all.
            for (const auto& [rid, value] : margins)
                if (value > 0) f64(rid, value);
            break;
        }
        case bidHCENTER: u16(0); break;
        case bidVCENTER: u16(0); break;
        case bidSETUP:
            w_.Begin(bidSETUP);
            w_.U16(static_cast<std::uint16_t>(sheet_.paperSize));
            w_.U16(100);     // scale
            w_.U16(1);       // first page number
            w_.U16(1);       // fit to one page wide
            w_.U16(1);       // and one page high
            w_.U16(0x0002);  // portrait, the paper settings valid
            w_.U16(600);
            w_.U16(600);
            w_.F64(sheet_.marginHeader);
            w_.F64(sheet_.marginFooter);
            w_.U16(1);  // copies
            w_.End();
            break;
        case bidPROTECT: break;  // written only for a protected sheet, which the model does not make
        case bidDEFCOLWIDTH: u16(8); break;
        case bidDIMENSIONS:
            // The column count goes out just before DIMENSIONS. Both ends of the range are
            // inclusive, hence the + 1: columns 1 to 4 give 4.
            if (writeAutoFilter_ && biff8_ && !sheet_.autoFilter.Empty()) {
                // A drop-down on each column of the range.
                w_.Begin(bidAUTOFILTERINFO);
                w_.U16(static_cast<std::uint16_t>(sheet_.autoFilter.lastCol - sheet_.autoFilter.firstCol + 1));
                w_.End();
            }
            Dimensions();
            break;
        case bidPhColInfo: ColumnInfo(); break;
        case bidPhCells: RowsAndCells(); break;
        case bidWINDOW2:
            w_.Begin(bidWINDOW2);
            w_.U16(static_cast<std::uint16_t>(kNewSheetWindowFlags | (selected_ ? kSelectedSheetFlag : 0) |
                                              (sheet_.frozenRows > 0 ? kFrozenPaneFlags : 0)));
            w_.U16(0);   // top row
            w_.U16(0);   // left column
            w_.U32(64);  // grid colour index (Excel 5: the colour itself, unused with the default)
            if (biff8_) {
                w_.U16(0);  // zoom of the page break preview and of the normal view: default
                w_.U16(0);
                w_.U32(0);
            }
            w_.End();
            break;
        case bidPhExtras:
            if (sheet_.frozenRows > 0) {
                // Rows frozen at the top: the lower pane (2) is the active one, scrolling from the
                // first row below them.
                const auto rows = static_cast<std::uint16_t>(std::min(sheet_.frozenRows, kXlsMaxRows - 1));
                w_.Begin(bidPANE);
                w_.U16(0);
                // The split position and the first row shown below it are the same number, as rows
                // count from 0: with 2 frozen rows both are 2, the third row. The clamp above
                // leaves at least one row under the split and keeps the value within 16 bits.
                w_.U16(rows);
                w_.U16(rows);
                w_.U16(0);
                w_.U16(2);
                w_.End();
                // Each pane has its own selection: the upper left one (3) at the top row, the
                // lower one at its first scrolling row.
                Selection(3, 0);
                Selection(2, rows);
            } else {
                // One selection of cell A1 in the upper left pane.
                Selection(3, 0);
            }
            if (!biff8_) break;
            // The enhanced protection header: objects and scenarios editable.
            w_.Begin(bidFEATHEADR);
            w_.U16(bidFEATHEADR);
            w_.Fill(10, 0);
            w_.U16(2);  // protection
            w_.U8(1);
            w_.U32(0xFFFFFFFF);
            w_.U32(0x00004400);
            w_.End();
            break;
        case bidEOF: w_.Record(bidEOF, {}); break;
        default: break;
    }
}

// The row appears three times: as the active cell, and as first and last row of the single range
// that must contain it.
void TXLSWriteSheet::Selection(std::uint8_t pane, std::uint16_t row) {
    w_.Begin(bidSELECTION);
    w_.U8(pane);
    w_.U16(row);  // active cell
    w_.U16(0);
    w_.U16(0);  // its index in the ranges
    w_.U16(1);  // one range: the active cell
    w_.U16(row);
    w_.U16(row);
    // The range's columns are single bytes, unlike its 16-bit rows.
    w_.U8(0);
    w_.U8(0);
    w_.End();
}

// The area is stored with exclusive ends: rows 0 to 9 and columns 0 to 2 become 0, 10, 0, 3.
void TXLSWriteSheet::Dimensions() {
    // Rows are 32 bits in BIFF8, 16 before.
    const TXLSDimension& d = sheet_.Dimension();
    const auto row = [&](std::uint32_t v) {
        // Before BIFF8 the end is capped, because 65536 would wrap to 0 in 16 bits and the area
        // would look empty.
        if (biff8_) w_.U32(v);
        else w_.U16(static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xFFFF)));
    };
    w_.Begin(bidDIMENSIONS);
    if (d.Empty() || d.firstRow >= kXlsMaxRows || d.firstCol >= kXlsMaxCols) {
        // With no cells, or none inside the format's grid, the body is all zero but keeps its full
        // length: 14 bytes with 32-bit rows, 10 with 16-bit ones.
        w_.Fill(biff8_ ? 14 : 10, 0);
    } else {
        row(static_cast<std::uint32_t>(d.firstRow));
        row(static_cast<std::uint32_t>(std::min(d.lastRow, kXlsMaxRows - 1) + 1));
        w_.U16(static_cast<std::uint16_t>(d.firstCol));
        w_.U16(static_cast<std::uint16_t>(std::min(d.lastCol, kXlsMaxCols - 1) + 1));
        w_.U16(0);
    }
    w_.End();
}

void TXLSWriteSheet::ColumnInfo() {
    for (const TXLSColumn& c : sheet_.columns) {
        if (c.width <= 0 && c.style == 0) continue;
        // Ranges wholly outside the grid are dropped; those that only reach over an edge are cut
        // to it below.
        if (c.first >= kXlsMaxCols || c.last < 0) continue;
        w_.Begin(bidCOLINFO);
        w_.U16(static_cast<std::uint16_t>(std::max(c.first, 0)));
        w_.U16(static_cast<std::uint16_t>(std::min(c.last, kXlsMaxCols - 1)));
        // Widths are stored in 1/256 of a character, so 10.5 becomes 2688. The clamp comes before
        // the narrowing, which would otherwise wrap a very large width to a small one.
        w_.U16(static_cast<std::uint16_t>(std::clamp(std::lround(c.width * 256), 0L, 65535L)));
        w_.U16(XFOf(static_cast<std::uint16_t>(c.style)));
        // Hidden is bit 0, the outline level takes bits 8 to 10 and collapsed is bit 12. A hidden
        // column at level 2 gives 0x0201; a level above 7 would spill into the neighbouring bits.
        w_.U16(static_cast<std::uint16_t>((c.hidden ? 1 : 0) | (std::clamp(c.outlineLevel, 0, 7) << 8) |
                                          (c.collapsed ? 0x1000 : 0)));
        w_.U16(0);
        w_.End();
    }
}

// Goes through the store twice. The row callback's result decides whether that row's cells are
// visited, so the first pass returns false throughout and the second admits only rows inside the
// grid.
void TXLSWriteSheet::RowsAndCells() {
    const TXLSCellMMU& cells = sheet_.Cells();
    const TXLSDimension& d = sheet_.Dimension();
    const int lastCol = d.Empty() ? 0 : std::min(d.lastCol, kXlsMaxCols - 1) + 1;
    // Every ROW record first, then the cells; the cell pass sees only rows a ROW was written for.
    cells.ForEach(
        [&](int row, const TXLSCellMMU::Row& r) {
            if (row >= kXlsMaxRows) return false;
            const TXLSRowRecord& rec = r.record;
            const bool formatted = r.hasRecord && rec.customFormat;
            w_.Begin(bidROW);
            w_.U16(static_cast<std::uint16_t>(row));
            w_.U16(0);
            // An exclusive end taken from the whole sheet's used area, so it is the same in each
            // ROW rather than fitted to the row's own cells.
            w_.U16(static_cast<std::uint16_t>(lastCol));
            w_.U16(r.hasRecord && rec.height ? rec.height : kCreatedRowHeight);
            w_.U16(0);
            w_.U16(0);
            std::uint16_t flags = kRowAlwaysSet;
            if (r.hasRecord)
                flags |= static_cast<std::uint16_t>((rec.outlineLevel & 7) | (rec.collapsed ? 0x10 : 0) |
                                                    (rec.hidden ? 0x20 : 0) | (rec.customHeight ? 0x40 : 0) |
                                                    (formatted ? 0x80 : 0));
            // Starts from a bit set for every row; the others need a row record. A hidden row with
            // its own height gives 0x0160.
            w_.U16(flags);
            // The row's format counts only when flagged as custom, together with bit 0x80;
            // otherwise the default cell XF 15 is written.
            w_.U16(formatted ? XFOf(rec.formatIndex) : 15);
            w_.End();
            return false;
        },
        [](int, int, const TXLSCellValue&) {});
    cells.ForEach([&](int row, const TXLSCellMMU::Row&) { return row < kXlsMaxRows; },
                  [&](int col, int row, const TXLSCellValue& value) {
                      if (col < kXlsMaxCols) Cell(col, row, value);
                  });
    // The last run has no following cell to end it, so without this call the sheet's final numbers
    // or blanks would be lost.
    Flush();
}

// The next free column is the first plus the count: a run of 3 from column 2 accepts only column
// 5. The row is not tested, because Cell has already flushed a run from another row. Without
// multiple-cell records nothing joins, so runs stay at one cell.
bool TXLSWriteSheet::Joins(TRunKind kind, int col) const {
    return multiple_ && runKind_ == kind && col == runFirst_ + static_cast<int>(runXF_.size()) &&
           runXF_.size() < kMaxRun;
}

// Writes the pending run and empties it. Without a run it does nothing, so callers need not check
// first. It opens a record of its own and so must not be called between CellHeader and End.
void TXLSWriteSheet::Flush() {
    if (runKind_ == TRunKind::rkNone) return;
    const std::size_t n = runXF_.size();
    const bool number = runKind_ == TRunKind::rkNumber;
    // A single cell uses the plain RK or BLANK record; the multiple forms start at two cells.
    if (n == 1) {
        CellHeader(number ? bidRK : bidBLANK, runFirst_, runRow_, runXF_[0]);
        if (number) w_.U32(runRK_[0]);
    } else {
        w_.Begin(number ? bidMULRK : bidMULBLANK);
        w_.U16(static_cast<std::uint16_t>(runRow_));
        w_.U16(static_cast<std::uint16_t>(runFirst_));
        for (std::size_t i = 0; i < n; ++i) {
            w_.U16(runXF_[i]);
            if (number) w_.U32(runRK_[i]);
        }
        // The closing word is the last column, inclusive: 3 cells from column 2 end with 4.
        w_.U16(static_cast<std::uint16_t>(runFirst_ + n - 1));
    }
    w_.End();
    runKind_ = TRunKind::rkNone;
    runXF_.clear();
    runRK_.clear();
}

// Cells must come in row order, and by ascending column within a row, for runs to form. Each path
// either extends the run or flushes it before writing, so the records keep the order of the cells.
void TXLSWriteSheet::Cell(int col, int row, const TXLSCellValue& value) {
    if (runKind_ != TRunKind::rkNone && row != runRow_) Flush();
    const std::uint16_t xf = XFOf(value.formatIndex);
    switch (value.type) {
        case TXLSCellType::xctFloat:
        case TXLSCellType::xctBlank: {
            const bool number = value.type == TXLSCellType::xctFloat;
            const TRunKind kind = number ? TRunKind::rkNumber : TRunKind::rkBlank;
            std::uint32_t rk = 0;
            // No RK form reproduces this number exactly, so it takes the full 8 bytes and ends the
            // run.
            if (number && !EncodeRK(value.number, rk)) {
                Flush();
                CellHeader(bidNUMBER, col, row, xf);
                w_.F64(value.number);
                w_.End();
                return;
            }
            if (Joins(kind, col)) {
                runXF_.push_back(xf);
                if (number) runRK_.push_back(rk);
                return;
            }
            // A number that does not follow its run's last cell ends the run and stands alone.
            const bool standsAlone = multiple_ && runKind_ == kind;
            Flush();
            // With numbers in columns 0, 1, 3 and 4, the first two share a MULRK, column 3 is
            // written as NUMBER, and column 4 starts a new run because none is pending. A blank
            // after a gap starts its new run at once.
            if (standsAlone && number) {
                CellHeader(bidNUMBER, col, row, xf);
                w_.F64(value.number);
                w_.End();
                return;
            }
            runKind_ = kind;
            runRow_ = row;
            runFirst_ = col;
            runXF_.push_back(xf);
            if (number) runRK_.push_back(rk);
            return;
        }
        case TXLSCellType::xctString:
            Flush();
            if (biff8_) {
                CellHeader(bidLABELSST, col, row, xf);
                w_.U32(value.sstIndex);
            } else {
                // Older files have no shared strings: the text in the cell, in the code page.
                const std::string text = Utf8ToCp1252(sheet_.GetString(col, row));
                CellHeader(bidLABEL, col, row, xf);
                // The length counts code page bytes and must match the cut text that follows, so
                // both stop at 255.
                w_.U16(static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 255)));
                w_.Bytes(std::string_view(text).substr(0, 255));
            }
            w_.End();
            return;
        case TXLSCellType::xctBoolean:
        case TXLSCellType::xctError:
            Flush();
            // Checked before the table lookup, which uses the code minus 1, and before the record
            // is opened, so an exception leaves no half-written record.
            if (value.type == TXLSCellType::xctError && (value.errorCode < 1 || value.errorCode > kErrorCodeCount)) {
                char message[64];
                std::snprintf(message, sizeof message, "Invalid error value in cell %d:%d", col, row);
                throw Exception(message);
            }
            CellHeader(bidBOOLERR, col, row, xf);
            if (value.type == TXLSCellType::xctBoolean) {
                w_.U8(value.boolean ? 1 : 0);
                w_.U8(0);
            } else {
                w_.U8(kErrorValues[value.errorCode - 1]);
                // The second byte tells the kinds apart: 1 for an error, 0 for a boolean. Error
                // code 2 is thus stored as 0x07, 1.
                w_.U8(1);
            }
            w_.End();
            return;
        default:
            Flush();
            Formula(col, row, value);
            return;
    }
}

void TXLSWriteSheet::Formula(int col, int row, const TXLSCellValue& value) {
    const TXLSFormula& f = sheet_.Cells().Formula(value.formulaIndex);
    // The first six bytes of a kept FORMULA are its row, column and XF, so a shorter record cannot
    // be reused; substr(6) would throw on it.
    if (f.biff.empty() || f.biff[0].id != bidFORMULA || f.biff[0].data.size() < 6) {
        // Only formulas read from an XLS file carry their records; any other keeps its result.
        if (value.type == TXLSCellType::xctFloatFormula) {
            CellHeader(bidNUMBER, col, row, XFOf(value.formatIndex));
            w_.F64(value.number);
            w_.End();
        }
        return;
    }
    for (std::size_t i = 0; i < f.biff.size(); ++i) {
        const TBIFFRecord& r = f.biff[i];
        if (i == 0) {
            CellHeader(bidFORMULA, col, row, XFOf(value.formatIndex));
            // The header comes from the cell's current place and format, and the rest, with the
            // stored result and the expression, from the kept record.
            w_.Bytes(std::string_view(r.data).substr(6));
            w_.End();
        } else {
            // Records kept behind the FORMULA follow it directly and unchanged.
            w_.Record(r);
        }
    }
}

}  // namespace mt
