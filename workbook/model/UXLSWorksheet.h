#pragma once
// One sheet: its name, cell store, columns, used area, views and print settings. Elements that only
// a read file carries are kept as XML for the writer.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/model/UXLSCellMMU.h"

namespace mt {

class TXLSReadWriteII5;

struct TXLSColumn {
    int first = 0, last = 0;  // 0-based, inclusive
    double width = 0;
    int style = 0;
    bool hidden = false, customWidth = false, bestFit = false;
    int outlineLevel = 0;
    bool collapsed = false;
};

struct TXLSDimension {
    int firstRow = 2147483647, lastRow = -2147483646, firstCol = 2147483647, lastCol = -2147483646;
    bool Empty() const { return lastRow < firstRow; }
};

class TXLSWorksheet {
public:
    TXLSWorksheet(TXLSReadWriteII5& owner, std::string name);

    const std::string& Name() const { return name_; }
    // Renames the sheet (cut to 31 characters, unsafe characters replaced); a name another sheet
    // has already is refused with warning 3003.
    void SetName(const std::string& name);

    // Raises when the text is longer than a cell can hold (32,767 characters).
    void SetText(int col, int row, const std::string& text);
    // SetText for a text TXc12DataSST::IsPlainAscii holds true of, with its AsciiHash.
    void SetPlainAsciiText(int col, int row, std::string_view text, std::uint32_t hash);
    void SetNumber(int col, int row, double value);
    // A number cell with that cell format, whatever the cell, column or row had.
    void SetNumber(int col, int row, double value, std::uint16_t format) { cells_.SetNumber(col, row, value, format); }
    void SetBoolean(int col, int row, bool value);
    void SetError(int col, int row, const std::string& errorText);
    void SetBlank(int col, int row);
    void SetFormula(int col, int row, TXLSFormula formula, const TXLSCellValue& result);
    void SetFormat(int col, int row, std::uint16_t format);
    void Delete(int col, int row) { cells_.Delete(col, row); }

    TXLSCellType CellType(int col, int row) const;
    bool GetCell(int col, int row, TXLSCellValue& value) const { return cells_.Get(col, row, value); }
    double GetNumber(int col, int row) const;
    // The text of a string cell or a string formula result; "" otherwise.
    std::string GetString(int col, int row) const;

    // Recomputes the used area from the non-blank cells.
    void CalcDimensions();
    const TXLSDimension& Dimension() const { return dimension_; }
    bool IsEmpty() const;

    TXLSCellMMU& Cells() { return cells_; }
    const TXLSCellMMU& Cells() const { return cells_; }

    std::vector<TXLSColumn> columns;
    int paperSize = 9;
    bool hidden = false;
    std::string state;  // "hidden", "veryHidden" or ""
    // Elements of a read sheet that the model does not interpret, by element name (sheetViews,
    // sheetFormatPr, mergeCells, hyperlinks, …), written back in schema order.
    std::map<std::string, std::string> carried;
    // Attributes of the read root element beyond the default namespaces.
    std::string rootAttrs;
    // A chart sheet read from a file: its part, written back as it was.
    std::string chartsheetXml;
    // Read from an XLS file: the sheet's records (see TBIFF5); empty for a sheet the program made.
    // A chart sheet keeps its whole substream here.
    std::vector<TBIFFRecord> biffRecords;
    // The BOUNDSHEET sheet type: 0 worksheet, 2 chart.
    std::uint8_t biffSheetType = 0;
    // Rows kept in view at the top while the rest scrolls (0: none); set on sheets the program makes.
    int frozenRows = 0;
    // The range an autofilter covers (empty: none); set on sheets the program makes.
    TXLSDimension autoFilter;
    double marginLeft = 0.7, marginRight = 0.7, marginTop = 0.75, marginBottom = 0.75, marginHeader = 0.3,
           marginFooter = 0.3;

    // A sheet name as the file format allows it: "[]:*?/\" and control characters become "_", so do
    // apostrophes at either end, and the name is cut to 31 characters.
    static std::string SafeSheetName(const std::string& name);

private:
    std::uint16_t FormatFor(int col, int row) const;
    // Puts a text cell whose shared string add(sst) makes, over what the cell held.
    template <typename Add>
    void PutText(int col, int row, std::string_view text, Add add);

    TXLSReadWriteII5& owner_;
    std::string name_;
    TXLSCellMMU cells_;
    TXLSDimension dimension_;
};

}  // namespace mt
