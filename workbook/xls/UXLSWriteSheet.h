#pragma once
// One sheet substream of an XLS workbook: the default record list of a sheet the program made, or
// the kept records of a read sheet, with the rows and cells written from the cell store.
#include <cstdint>
#include <string>
#include <vector>

#include "workbook/model/UXLSWorksheet.h"
#include "workbook/xls/UBIFF5.h"
#include "workbook/xls/UBIFFRecordWriter.h"

namespace mt {

class TXLSWriteSheet {
public:
    // selected: the sheet is the active one of the workbook window. A workbook read from an
    // older file is written in its version's record forms.
    TXLSWriteSheet(TBIFFRecordWriter& w, const TXLSWorksheet& sheet, bool selected,
                   TBIFFVersion version = TBIFFVersion::bv80);
    void Write();
    // Writes the sheet's autofilter (AUTOFILTERINFO), which the workbook's _FilterDatabase name
    // goes with.
    void SetWriteAutoFilter(bool on) { writeAutoFilter_ = on; }

    // The XF of a model cell format: 0 is the default cell XF, k > 0 is XF k - 1.
    static std::uint16_t XFOf(std::uint16_t format) {
        return format == 0 ? 15 : static_cast<std::uint16_t>(format - 1);
    }
    // The RK form of a number, when it has one that reads back as the same number.
    static bool EncodeRK(double value, std::uint32_t& rk);

private:
    enum class TRunKind { rkNone, rkNumber, rkBlank };

    void Entry(std::uint16_t id);
    void Dimensions();
    // A SELECTION of one cell in column A of the pane.
    void Selection(std::uint8_t pane, std::uint16_t row);
    void ColumnInfo();
    void RowsAndCells();
    void Cell(int col, int row, const TXLSCellValue& value);
    void Formula(int col, int row, const TXLSCellValue& value);
    // Adds a number or blank to the current run when it follows the run's last cell.
    bool Joins(TRunKind kind, int col) const;
    void Flush();
    void CellHeader(std::uint16_t id, int col, int row, std::uint16_t xf);

    TBIFFRecordWriter& w_;
    const TXLSWorksheet& sheet_;
    TBIFFVersion version_;
    bool selected_;
    bool biff8_;
    bool multiple_;  // MULRK and MULBLANK exist (Excel 5 and later)
    bool writeAutoFilter_ = false;
    TRunKind runKind_ = TRunKind::rkNone;
    int runRow_ = 0, runFirst_ = 0;
    std::vector<std::uint16_t> runXF_;
    std::vector<std::uint32_t> runRK_;
};

}  // namespace mt
