/*
 * Edits the cells of one sheet on top of the packed cell store. Format and value share one entry,
 * so a setter finds the format to keep before it writes the value. Texts live in the workbook's
 * shared string table, and its reference counts must match the cells that use them. The name is
 * cleaned here, while the owning workbook checks it for duplicates and indexes it. Edits do not
 * touch the used area; CalcDimensions has to run before it is relied on.
 */
#include "workbook/model/UXLSWorksheet.h"

#include <utility>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"

namespace mt {

// The cell store is bound to the owner's string table, so a sheet must not outlive its workbook.
TXLSWorksheet::TXLSWorksheet(TXLSReadWriteII5& owner, std::string name)
    : owner_(owner), name_(std::move(name)), cells_(owner.SST()) {
    paperSize = owner.NewSheetPaperSize();
}

std::string TXLSWorksheet::SafeSheetName(const std::string& name) {
    std::u32string cps = Utf8ToCodePoints(name);
    // Cut before the apostrophe checks, so that an apostrophe which becomes the last character
    // through the cut is replaced too. A name such as 'Q1/Q2' with its quotes becomes _Q1_Q2_; an
    // empty name stays empty.
    if (cps.size() > kMaxSheetNameLength) cps.resize(kMaxSheetNameLength);
    for (char32_t& c : cps)
        if (c < 0x20 || c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\') c = '_';
    if (!cps.empty() && cps.front() == '\'') cps.front() = '_';
    if (!cps.empty() && cps.back() == '\'') cps.back() = '_';
    return CodePointsToUtf8(cps);
}

void TXLSWorksheet::SetName(const std::string& name) {
    const std::string cut = SafeSheetName(name);
    // On a clash the sheet keeps its old name and the caller sees only the warning.
    if (owner_.SheetNameTaken(cut, this)) {
        owner_.Errors().Warning(XLSWARN_DUPLICATE_SHEET_NAME, cut);
        return;
    }
    // The index still files the sheet under the old name, so that name is needed to find the
    // entry.
    const std::string old = std::exchange(name_, cut);
    owner_.SheetRenamed(*this, old);
}

// The cell's own format comes first, even when it is 0, then the first column range with a style
// other than 0, then the row's custom format, then 0.
std::uint16_t TXLSWorksheet::FormatFor(int col, int row) const {
    const int existing = cells_.FormatOf(col, row);
    if (existing >= 0) return static_cast<std::uint16_t>(existing);
    for (const auto& c : columns)
        if (col >= c.first && col <= c.last && c.style != 0) return static_cast<std::uint16_t>(c.style);
    if (const TXLSRowRecord* r = cells_.RowRecord(row); r && r->customFormat) return r->formatIndex;
    return 0;
}

namespace {
void RequireCellLength(std::size_t units) {
    if (units > kMaxCellUnits)
        throw Exception("Text of " + std::to_string(units) + " characters is longer than a cell can hold (" +
                        std::to_string(kMaxCellUnits) + ")");
}
}  // namespace

template <typename Add>
void TXLSWorksheet::PutText(int col, int row, std::string_view text, Add add) {
    const std::uint16_t format = FormatFor(col, row);
    TXLSCellValue current;
    if (cells_.Get(col, row, current) && current.type == TXLSCellType::xctStringFormula) {
        // The formula stays and only its cached result changes; add is not called, so nothing
        // enters the shared table.
        TXLSFormula& f = cells_.Formula(current.formulaIndex);
        f.stringResult = text;
        return;
    }
    // The old text is released first, so its slot can take the new one.
    const bool hadString = current.type == TXLSCellType::xctString;
    if (hadString) owner_.SST().Release(current.sstIndex);
    cells_.SetStringIndex(col, row, add(owner_.SST()), format, !hadString);
}

void TXLSWorksheet::SetText(int col, int row, const std::string& text) {
    std::size_t units = 0;
    // Counts UTF-16 units straight from the UTF-8 bytes: each byte that is not a continuation byte
    // starts a character, and a four-byte lead counts once more. An "a", an "é" and one emoji are
    // 7 bytes but 1 + 1 + 2 = 4 units.
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;
        if ((c & 0xF8) == 0xF0) ++units;  // characters beyond the basic plane take two units
    }
    RequireCellLength(units);
    // The "_x????_" escape exists only in XLSX files.
    const bool escapeX = owner_.Version() == TExcelVersion::xvExcel2007;
    PutText(col, row, text, [&](TXc12DataSST& sst) { return sst.AddString(text, escapeX); });
}

// The text must be pure ASCII, since its byte count is taken as its length in units; the hash
// comes from the caller and is passed on unchecked.
void TXLSWorksheet::SetPlainAsciiText(int col, int row, std::string_view text, std::uint32_t hash) {
    RequireCellLength(text.size());
    PutText(col, row, text, [&](TXc12DataSST& sst) { return sst.AddAsciiString(text, hash); });
}

void TXLSWorksheet::SetNumber(int col, int row, double value) {
    TXLSCellValue current;
    // Only a formula with a numeric result survives and takes the value as its new cached result;
    // a formula of another result type is replaced by the plain number.
    if (cells_.Get(col, row, current) && current.type == TXLSCellType::xctFloatFormula) {
        TXLSFormula f = cells_.Formula(current.formulaIndex);
        TXLSCellValue result;
        result.type = TXLSCellType::xctFloatFormula;
        result.number = value;
        cells_.SetFormula(col, row, std::move(f), result, current.formatIndex);
        return;
    }
    cells_.SetNumber(col, row, value, FormatFor(col, row));
}

void TXLSWorksheet::SetBoolean(int col, int row, bool value) {
    cells_.SetBoolean(col, row, value, FormatFor(col, row));
}

void TXLSWorksheet::SetError(int col, int row, const std::string& errorText) {
    cells_.SetError(col, row, static_cast<std::uint8_t>(ErrorCodeOf(errorText)), FormatFor(col, row));
}

void TXLSWorksheet::SetBlank(int col, int row) { cells_.SetBlank(col, row, FormatFor(col, row)); }

void TXLSWorksheet::SetFormula(int col, int row, TXLSFormula formula, const TXLSCellValue& result) {
    cells_.SetFormula(col, row, std::move(formula), result, FormatFor(col, row));
}

void TXLSWorksheet::SetFormat(int col, int row, std::uint16_t format) {
    TXLSCellValue v;
    if (!cells_.Get(col, row, v)) {
        // A format needs an entry to live in, so a missing cell becomes a blank one.
        cells_.SetBlank(col, row, format);
        return;
    }
    switch (v.type) {
        case TXLSCellType::xctBlank: cells_.SetBlank(col, row, format); break;
        case TXLSCellType::xctFloat: cells_.SetNumber(col, row, v.number, format); break;
        case TXLSCellType::xctString:
            // The entry keeps its reference.
            cells_.SetStringIndex(col, row, v.sstIndex, format, false);
            break;
        case TXLSCellType::xctBoolean: cells_.SetBoolean(col, row, v.boolean, format); break;
        case TXLSCellType::xctError: cells_.SetError(col, row, v.errorCode, format); break;
        // Only the formula types are left here. The decoded value goes back in as the cached
        // result, so nothing but the format changes.
        default: cells_.SetFormula(col, row, cells_.Formula(v.formulaIndex), v, format);
    }
}

TXLSCellType TXLSWorksheet::CellType(int col, int row) const {
    TXLSCellValue v;
    cells_.Get(col, row, v);
    return v.type;
}

double TXLSWorksheet::GetNumber(int col, int row) const {
    TXLSCellValue v;
    cells_.Get(col, row, v);
    return v.number;
}

// Gives text only: numbers, booleans and errors return an empty string and are not formatted.
std::string TXLSWorksheet::GetString(int col, int row) const {
    TXLSCellValue v;
    if (!cells_.Get(col, row, v)) return {};
    if (v.type == TXLSCellType::xctString) return owner_.SST().Text(v.sstIndex);
    if (v.type == TXLSCellType::xctStringFormula) return cells_.Formula(v.formulaIndex).stringResult;
    return {};
}

void TXLSWorksheet::CalcDimensions() {
    // Starts from a fresh range, so the used area can also shrink after deletions.
    TXLSDimension d;
    cells_.ForEach([](int, const TXLSCellMMU::Row& r) { return r.count > 0; },
                   [&](int col, int row, const TXLSCellValue& v) {
                       // Cells that carry only a format do not widen the used area.
                       if (v.type == TXLSCellType::xctBlank) return;
                       d.firstRow = std::min(d.firstRow, row);
                       d.lastRow = std::max(d.lastRow, row);
                       d.firstCol = std::min(d.firstCol, col);
                       d.lastCol = std::max(d.lastCol, col);
                   });
    dimension_ = d;
}

// Row records count as content here, so a sheet with just a row height set is not empty, though
// CalcDimensions finds no used cell in it.
bool TXLSWorksheet::IsEmpty() const { return cells_.LastRow() < 0; }

}  // namespace mt
