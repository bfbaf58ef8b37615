/*
 * Opens a workbook and gives its sheet names, row counts, header rows and cell texts. Load fixes
 * the order of the steps: open, list, count, read headers, then drop the empty sheets; the native
 * class supplies them from a book it keeps in memory. Rows and columns count from zero except in
 * the arguments of CellText, which count from one.
 */
#include "excel/UExcelObject.h"

#include "base/UErrors.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt {

void TExcelObject::Load(const std::string& fileName) {
    rowCounts_.clear();
    headerRows_.clear();
    sheetNames_.clear();
    totalRows_ = 0;
    fileName_ = fileName;
    Open();
    ListSheets();
    AfterListSheets();
    // Counts and headers are taken while a place in the list still matches the sheet's index in
    // the book.
    for (int i = 0; i < static_cast<int>(sheetNames_.size()); ++i)
        rowCounts_[sheetNames_[static_cast<std::size_t>(i)]] = RowCount(i);
    for (int i = 0; i < static_cast<int>(sheetNames_.size()); ++i)
        headerRows_[sheetNames_[static_cast<std::size_t>(i)]] = HeaderRow(i);
    // Empty sheets leave the list (the maps keep them), in one pass however many there are.
    std::size_t kept = 0;
    // Here i stays the index in the book and kept is the next free place: with A, an empty B and
    // C, C moves from 2 to 1 and the list shrinks to two.
    for (std::size_t i = 0; i < sheetNames_.size(); ++i) {
        if (IsEmptySheet(static_cast<int>(i))) continue;
        if (kept != i) sheetNames_[kept] = std::move(sheetNames_[i]);
        ++kept;
    }
    sheetNames_.resize(kept);
    for (const auto& name : sheetNames_) totalRows_ += rowCounts_[name];
}

TNativeExcelObject::TNativeExcelObject() : book_(std::make_unique<TXLSReadWriteII5>()) {}
TNativeExcelObject::~TNativeExcelObject() = default;

void TNativeExcelObject::Open() {
    try {
        book_->SetFileName(fileName_);
        book_->Read();
    } catch (const std::exception& e) {
        throw Exception("Can not read file \"" + fileName_ + "\" as Excel file: " + e.what());
    }
}

bool TNativeExcelObject::IsEmptySheet(int i) { return RowCount(i) == 0; }

void TNativeExcelObject::ListSheets() {
    for (int i = 0; i < book_->SheetCount(); ++i) sheetNames_.push_back(book_->Sheet(i).Name());
}

int TNativeExcelObject::RowCount(int i) {
    TXLSWorksheet& sheet = book_->Sheet(i);
    sheet.CalcDimensions();
    // The last row counts from zero: 9 gives 10 rows, and -1 gives 0, an empty sheet.
    const int rows = sheet.Dimension().lastRow + 1;
    return rows < 0 ? 0 : rows;
}

std::vector<std::string> TNativeExcelObject::HeaderRow(int i) {
    TXLSWorksheet& sheet = book_->Sheet(i);
    sheet.CalcDimensions();
    std::vector<std::string> header;
    for (int c = 0; c <= sheet.Dimension().lastCol; ++c) header.push_back(CellTextOf(*book_, i, c, 0));
    return header;
}

std::string TNativeExcelObject::CellText(int row, int col) {
    // The arguments change places and each loses one: row 1, column 3 reads column 2, row 0.
    return CellTextOf(*book_, currentSheet_, col - 1, row - 1);
}

std::string TNativeExcelObject::CellTextOf(const TXLSReadWriteII5& book, int sheetIndex, int col, int row) {
    const TXLSWorksheet& sheet = book.Sheet(sheetIndex);
    TXLSCellValue v;
    if (!sheet.GetCell(col, row, v)) return {};
    switch (v.type) {
        case TXLSCellType::xctString:
        case TXLSCellType::xctStringFormula: return sheet.GetString(col, row);
        case TXLSCellType::xctFloat:
        // Only the number is passed, not the cell's format, so a date comes out as its serial
        // number. Formula cells give their result, as plain cells do.
        case TXLSCellType::xctFloatFormula: return TXpgWriteXML::FormatNumber(v.number);
        case TXLSCellType::xctBoolean:
        case TXLSCellType::xctBooleanFormula: return v.boolean ? "TRUE" : "FALSE";
        case TXLSCellType::xctError:
        case TXLSCellType::xctErrorFormula: return ErrorCodeText(v.errorCode);
        default: return {};
    }
}

}  // namespace mt
