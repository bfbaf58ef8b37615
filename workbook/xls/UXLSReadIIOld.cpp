// The row and cell records of plain BIFF2, 3 and 4 files. BIFF2 cells carry three attribute bytes
// in place of an XF index: the XF is their low six bits, or the IXFE record before the cell when
// those are 63.
#include "base/UErrors.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UXLSReadII.h"
#include "workbook/xls/UXLSStream.h"

namespace mt {

namespace {

enum : std::uint16_t {
    // BIFF2
    bid2BLANK = 0x0001,
    bid2INTEGER = 0x0002,
    bid2NUMBER = 0x0003,
    bid2LABEL = 0x0004,
    bid2BOOLERR = 0x0005,
    bid2FORMULA = 0x0006,
    bid2ROW = 0x0008,
    bid2IXFE = 0x0044,
    // BIFF3 and 4
    bid3FORMULA = 0x0206,
    bid4FORMULA = 0x0406,
};

}  // namespace

bool TXLSReadII::OldCellRecord(const TBIFFRecordView& r) {
    const std::string_view d = r.data;
    if (version_ != TBIFFVersion::bv21) {
        switch (r.id) {
            case bidROW: Row(d); return true;
            case bid3FORMULA:
            case bid4FORMULA: {
                Need(d, 6);
                const int row = GetU16(d, 0), col = GetU16(d, 2);
                CheckCell(col, row);
                Formula(r, col, row, static_cast<std::uint16_t>(GetU16(d, 4) + 1), 6);
                return true;
            }
            // The others have the layout they kept in Excel 5.
            case bidLABEL:
            case bidNUMBER:
            case bidRK:
            case bidBLANK:
            case bidBOOLERR: return CellRecord(r);
            default: return false;
        }
    }
    switch (r.id) {
        case bid2IXFE:
            Need(d, 2);
            ixfe_ = GetU16(d, 0);
            return true;
        case bid2ROW: {
            Need(d, 13);
            const int row = GetU16(d, 0);
            PlaceCells();
            TXLSRowRecord& rec = sheet_->Cells().EnsureRowRecord(row);
            const std::uint16_t height = GetU16(d, 6);
            // Bit 15 marks the default height.
            rec.height = height & 0x7FFF;
            rec.customHeight = (height & 0x8000) == 0;
            // With attributes of its own the row has a format.
            if (d[10] && d.size() >= 16) {
                const std::uint8_t xf = static_cast<std::uint8_t>(d[13]) & 0x3F;
                rec.customFormat = true;
                rec.formatIndex = static_cast<std::uint16_t>((xf == 63 ? ixfe_ : xf) + 1);
            }
            return true;
        }
        case bid2BLANK:
        case bid2INTEGER:
        case bid2NUMBER:
        case bid2LABEL:
        case bid2BOOLERR:
        case bid2FORMULA: break;
        default: return false;
    }
    Need(d, 7);
    const int row = GetU16(d, 0), col = GetU16(d, 2);
    const std::uint8_t xf = static_cast<std::uint8_t>(d[4]) & 0x3F;
    const auto format = static_cast<std::uint16_t>((xf == 63 ? ixfe_ : xf) + 1);
    CheckCell(col, row);
    TXLSCellMMU& cells = sheet_->Cells();
    switch (r.id) {
        case bid2BLANK: cells.SetBlank(col, row, format); break;
        case bid2INTEGER:
            Need(d, 9);
            cells.SetNumber(col, row, GetU16(d, 7), format);
            break;
        case bid2NUMBER:
            Need(d, 15);
            cells.SetNumber(col, row, F64At(d, 7), format);
            break;
        case bid2LABEL: {
            Need(d, 8);
            const std::uint8_t cch = static_cast<std::uint8_t>(d[7]);
            Need(d, 8u + cch);
            SetText(col, row, format, ByteString(d.substr(8, cch)));
            break;
        }
        case bid2BOOLERR:
            Need(d, 9);
            if (d[8]) cells.SetError(col, row, ErrorCode(static_cast<std::uint8_t>(d[7])), format);
            else cells.SetBoolean(col, row, d[7] != 0, format);
            break;
        case bid2FORMULA: Formula(r, col, row, format, 7); break;
        default: break;
    }
    return true;
}

}  // namespace mt
