// xl/worksheets/sheetN.xml: the cells, rows and columns into the sheet, the other elements carried.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSXReadHelpers.h"
#include "workbook/xlsx/UXmlReader.h"

namespace mt {

using namespace xlsxread;

namespace {

// Turns a worksheet part into cells, row records and columns of a sheet, and keeps most other
// elements as XML. ReadWorksheet connects the parser's events to a TWorksheetReader, which gathers
// one cell at a time in a single reused TCellRead. The start of a cell resets that record, text
// events fill it, and the end of the cell stores it as formula, value, inline text or blank.
// Positions are zero-based inside and one-based in the file. Positions outside the sheet limits
// end the load with an exception.
bool Is(const char* name, char c) { return name[0] == c && !name[1]; }

// "AB12" -> column 27, row 11; false when it is no cell reference within the sheet limits.
bool ParseRef(const char* ref, int& col, int& row) {
    col = 0;
    row = 0;
    const char* p = ref;
    int letters = 0;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        // Letters count as digits of base 26 from A = 1: "AB" gives 1 * 26 + 2 = 28, and the
        // decrement at the end makes it 27.
        col = col * 26 + (*p - 'A' + 1);
        // Tested inside the loop, so that a long run of letters is refused before the number grows
        // further; the digits below are handled alike.
        if (++letters > kMaxColLetters) return false;
    }
    if (letters == 0) return false;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        row = row * 10 + (*p - '0');
        if (++digits > kMaxRowDigits) return false;
    }
    // Anything left after the digits fails, as in "A1B". Lower-case letters and dollar signs fail
    // earlier, at the letter count. The outputs are already changed when false is returned.
    if (*p || digits == 0 || row < 1 || row > kXlsxMaxRows || col > kXlsxMaxCols) return false;
    --col;
    --row;
    return true;
}

// Works on its own copy, so the cell's gathered text stays as read.
std::string DecodeControlEscapes(std::string text) {
    DecodeControlEscapesInPlace(text);
    return text;
}

// The type attribute of a cell, converted once at the start of the cell.
enum class TCellKind { ckNumber, ckShared, ckInline, ckString, ckBoolean, ckError, ckDate, ckOther };

// A missing or empty type means a number. The one-letter types are settled first, without string
// comparisons.
TCellKind CellKindOf(const char* t) {
    if (!t || !*t) return TCellKind::ckNumber;
    if (t[1] == 0) {
        switch (t[0]) {
            case 'n': return TCellKind::ckNumber;
            case 's': return TCellKind::ckShared;
            case 'b': return TCellKind::ckBoolean;
            case 'e': return TCellKind::ckError;
            case 'd': return TCellKind::ckDate;
            default: return TCellKind::ckOther;
        }
    }
    if (std::strcmp(t, "str") == 0) return TCellKind::ckString;
    if (std::strcmp(t, "inlineStr") == 0) return TCellKind::ckInline;
    return TCellKind::ckOther;
}

// The caller must pass lower-case text; whatever is not listed, the empty text included, counts as
// false.
bool IsTrueText(const std::string& lower) { return lower == "true" || lower == "1" || lower == "t"; }

// The cell being read: its place, type and the texts of its value, formula and inline string.
struct TCellRead {
    // With row at -1, a first row without a number becomes row 0. nextCol is the column for a cell
    // that has no reference.
    int col = 0, row = -1, nextCol = 0;
    std::uint16_t format = 0;
    TCellKind kind = TCellKind::ckNumber;
    std::string value, inlineText, formulaText;
    bool hasValue = false, hasFormula = false, inV = false, inF = false, inIsT = false;
    TXLSFormula formula;
};

// Reads the events of a worksheet part into its sheet: cells and row attributes from <sheetData>,
// columns from <cols>, the other elements carried as XML.
class TWorksheetReader {
public:
    // Holds references only, so sheet, string table and parser must outlive the reader.
    TWorksheetReader(TXLSWorksheet& sheet, TXc12DataSST& sst, TXmlReader& x)
        : sheet_(sheet), cells_(sheet.Cells()), sst_(sst), x_(x), where_("sheet \"" + sheet.Name() + "\"") {}

    void OnStart(const char* name, TXmlAttrs a);
    void OnText(std::string_view t);
    void OnEnd(const char* name);

private:
    void StartSheetElement(const char* name, TXmlAttrs a);
    void EndSheetElement();
    void ReadColumn(TXmlAttrs a);
    void StartRow(TXmlAttrs a);
    void StartCell(TXmlAttrs a);
    void StartFormula(TXmlAttrs a);
    void StoreCell();
    void StoreFormulaCell();
    void StoreValueCell();

    TXLSWorksheet& sheet_;
    TXLSCellMMU& cells_;
    TXc12DataSST& sst_;
    TXmlReader& x_;
    const std::string where_;  // for messages
    TCellRead cell_;
    // The depth-2 element being read, and whether it is carried.
    std::string element_;
    bool carrying_ = false, inSheetData_ = false, inCols_ = false;
};

void TWorksheetReader::OnStart(const char* name, TXmlAttrs a) {
    const char* n = Local(name);
    const int depth = x_.Depth();
    // Inside sheetData a row is at depth 3, a cell at 4, its v, f or is at 5, and the t of an
    // inline string at 6, or at 7 within a run.
    if (inSheetData_ && depth >= 4) {
        // Cells first: they are nearly all a sheet holds.
        if (depth == 4 && Is(n, 'c')) {
            StartCell(a);
        } else if (depth == 5 && Is(n, 'v')) {
            cell_.inV = true;
            cell_.hasValue = true;
        } else if (depth == 5 && Is(n, 'f')) {
            StartFormula(a);
        } else if (depth >= 6 && Is(n, 't')) {
            cell_.inIsT = true;
        }
        return;
    }
    if (depth == 1) {
        sheet_.rootAttrs = ExtraRootAttrs(a);
        return;
    }
    if (depth == 2) return StartSheetElement(name, a);
    if (inCols_ && depth == 3 && std::strcmp(n, "col") == 0) return ReadColumn(a);
    if (inSheetData_ && depth == 3 && std::strcmp(n, "row") == 0) return StartRow(a);
}

void TWorksheetReader::OnText(std::string_view t) {
    // Text outside these elements, such as the line breaks between rows, finds no flag set and is
    // dropped.
    if (cell_.inV) AppendCellText(cell_.value, t, where_);
    else if (cell_.inF) AppendCellText(cell_.formulaText, t, where_);
    else if (cell_.inIsT) AppendCellText(cell_.inlineText, t, where_);
}

void TWorksheetReader::OnEnd(const char* name) {
    const char* n = Local(name);
    const int depth = x_.Depth();  // depth after leaving the element
    if (depth == 1) return EndSheetElement();
    // No depth test is needed: outside sheetData these flags are false already.
    if (Is(n, 'v')) cell_.inV = false;
    else if (Is(n, 'f')) cell_.inF = false;
    else if (Is(n, 't')) cell_.inIsT = false;
    // Stored at the end of the cell, because only then are the texts of its value and formula
    // complete.
    if (depth == 3 && Is(n, 'c') && inSheetData_) StoreCell();
}

// <sheetData> and <cols> are read, <dimension> is made anew on write, the rest is carried.
void TWorksheetReader::StartSheetElement(const char* name, TXmlAttrs a) {
    const char* n = Local(name);
    // Both flags are set anew at each child of the root, and keep their value after its end until
    // the next child starts.
    inSheetData_ = std::strcmp(n, "sheetData") == 0;
    inCols_ = std::strcmp(n, "cols") == 0;
    carrying_ = !inSheetData_ && !inCols_ && std::strcmp(n, "dimension") != 0;
    if (!carrying_) return;
    // Kept as the key for EndSheetElement, which is not given the name.
    element_ = n;
    x_.BeginCapture(name, a);
}

void TWorksheetReader::EndSheetElement() {
    // An element that may occur several times, such as conditionalFormatting, is joined under one
    // key in file order.
    if (carrying_) sheet_.carried[element_] += x_.Captured();
}

void TWorksheetReader::ReadColumn(TXmlAttrs a) {
    TXLSColumn c;
    // min="1" max="3" becomes the columns 0 to 2.
    if (const char* v = XmlAttr(a, "min")) c.first = std::atoi(v) - 1;
    if (const char* v = XmlAttr(a, "max")) c.last = std::atoi(v) - 1;
    if (c.first < 0 || c.last < c.first || c.last >= kXlsxMaxCols) throw Exception("Invalid column range");
    // from_chars reads a decimal point whatever the locale, and leaves the default width when the
    // text is no number.
    if (const char* v = XmlAttr(a, "width")) std::from_chars(v, v + std::strlen(v), c.width);
    if (const char* v = XmlAttr(a, "style")) c.style = std::atoi(v);
    c.hidden = XmlAttr(a, "hidden") && std::atoi(XmlAttr(a, "hidden"));
    c.customWidth = XmlAttr(a, "customWidth") && std::atoi(XmlAttr(a, "customWidth"));
    c.bestFit = XmlAttr(a, "bestFit") && std::atoi(XmlAttr(a, "bestFit"));
    if (const char* v = XmlAttr(a, "outlineLevel")) c.outlineLevel = std::atoi(v);
    c.collapsed = XmlAttr(a, "collapsed") && std::atoi(XmlAttr(a, "collapsed"));
    sheet_.columns.push_back(c);
}

// The row's number (the next one when it has none) and its attributes, kept only when set.
void TWorksheetReader::StartRow(TXmlAttrs a) {
    const char* r = XmlAttr(a, "r");
    // A reference into cell_, because the number must outlast this call: cells without a reference
    // use it, and the next unnumbered row counts on from it. A cell's own reference overwrites it
    // as well.
    int& row = cell_.row;
    row = r ? std::atoi(r) - 1 : row + 1;
    if (row < 0 || row >= kXlsxMaxRows) throw Exception("Invalid row number");
    cell_.nextCol = 0;
    const char* ht = XmlAttr(a, "ht");
    const char* s = XmlAttr(a, "s");
    const bool hidden = XmlAttr(a, "hidden") && std::atoi(XmlAttr(a, "hidden"));
    const char* level = XmlAttr(a, "outlineLevel");
    const bool collapsed = XmlAttr(a, "collapsed") && std::atoi(XmlAttr(a, "collapsed"));
    const bool customFormat = XmlAttr(a, "customFormat") && std::atoi(XmlAttr(a, "customFormat"));
    // A plain row gets no record. A style index counts only together with customFormat, and
    // customHeight only beside ht.
    if (!ht && !(s && customFormat) && !hidden && !level && !collapsed) return;
    TXLSRowRecord& rec = cells_.EnsureRowRecord(row);
    if (ht) {
        double h = 0;
        std::from_chars(ht, ht + std::strlen(ht), h);
        // A height of 15 points becomes 300 twips. The cap is applied before the value is narrowed
        // to 16 bits.
        rec.height = static_cast<std::uint16_t>(std::min(h * kTwipsPerPoint, kMaxRowHeightTwips));
        rec.customHeight = XmlAttr(a, "customHeight") && std::atoi(XmlAttr(a, "customHeight"));
    }
    if (s && customFormat) {
        rec.formatIndex = static_cast<std::uint16_t>(std::atoi(s));
        rec.customFormat = true;
    }
    rec.hidden = hidden;
    rec.outlineLevel = static_cast<std::uint8_t>(level ? std::atoi(level) : 0);
    rec.collapsed = collapsed;
}

void TWorksheetReader::StartCell(TXmlAttrs a) {
    TCellRead& c = cell_;
    const char *r = nullptr, *s = nullptr, *t = nullptr;
    // One pass over the name and value pairs, up to the null name, finds all three attributes;
    // only one-letter names can match.
    for (int i = 0; a[i]; i += 2) {
        if (a[i][0] && !a[i][1]) {
            if (a[i][0] == 'r') r = a[i + 1];
            else if (a[i][0] == 's') s = a[i + 1];
            else if (a[i][0] == 't') t = a[i + 1];
        }
    }
    // A reference sets column and row; without one, the row stays and the column follows the
    // previous cell.
    if (r) {
        if (!ParseRef(r, c.col, c.row)) throw Exception(std::string("Invalid cell reference \"") + r + "\"");
    } else {
        c.col = c.nextCol;
    }
    // Catches a cell without reference after the last column, where nextCol equals the limit.
    if (c.col >= kXlsxMaxCols || c.row < 0) throw Exception("Invalid cell position");
    c.nextCol = c.col + 1;
    c.format = static_cast<std::uint16_t>(s ? std::atoi(s) : 0);
    c.kind = CellKindOf(t);
    c.value.clear();
    c.inlineText.clear();
    c.formulaText.clear();
    // The old formula is reset only when the previous cell had one, so this must come before
    // hasFormula is cleared.
    if (c.hasFormula) c.formula = {};
    c.hasValue = c.hasFormula = false;
}

void TWorksheetReader::StartFormula(TXmlAttrs a) {
    cell_.inF = true;
    // Set even when the element has no text, since a later cell of a shared formula may carry only
    // its index.
    cell_.hasFormula = true;
    if (const char* t = XmlAttr(a, "t")) cell_.formula.type = t;
    if (const char* ref = XmlAttr(a, "ref")) cell_.formula.sharedRef = ref;
    if (const char* si = XmlAttr(a, "si")) cell_.formula.sharedIndex = std::atoi(si);
}

// The formula is tested first, because the value beside it is merely its last result. A cell with
// neither is an inline string or a blank, which still keeps its format.
void TWorksheetReader::StoreCell() {
    if (cell_.hasFormula) return StoreFormulaCell();
    if (cell_.hasValue) return StoreValueCell();
    TCellRead& c = cell_;
    if (c.kind == TCellKind::ckInline)
        cells_.SetStringIndex(
            c.col, c.row, sst_.AddString(CheckedCellText(DecodeControlEscapes(c.inlineText), where_), false), c.format);
    else cells_.SetBlank(c.col, c.row, c.format);
}

void TWorksheetReader::StoreFormulaCell() {
    TCellRead& c = cell_;
    c.formula.formula = c.formulaText;
    TXLSCellValue result;
    switch (c.kind) {
        case TCellKind::ckString:
            result.type = TXLSCellType::xctStringFormula;
            // The text result travels in the formula record, while the other results go into the
            // cell value.
            c.formula.stringResult = CheckedCellText(DecodeControlEscapes(c.value), where_);
            break;
        case TCellKind::ckBoolean:
            result.type = TXLSCellType::xctBooleanFormula;
            result.boolean = IsTrueText(LowerCase(c.value));
            break;
        case TCellKind::ckError:
            result.type = TXLSCellType::xctErrorFormula;
            result.errorCode = static_cast<std::uint8_t>(ErrorCodeOf(c.value));
            // Code 0 is accepted only when the cell has no value element; a value that gives no
            // code ends the load.
            if (!result.errorCode && c.hasValue) throw Exception("Invalid error value");
            break;
        case TCellKind::ckDate: throw Exception("Date cells not supported");
        case TCellKind::ckNumber:
            result.type = TXLSCellType::xctFloatFormula;
            std::from_chars(c.value.data(), c.value.data() + c.value.size(), result.number);
            break;
        default:
            throw Exception("Unsupported type of formula cell: " + std::to_string(c.kind == TCellKind::ckShared   ? 4
                                                                                  : c.kind == TCellKind::ckInline ? 5
                                                                                                                  : 9));
    }
    // The formula is moved out here. hasFormula stays true, so the next StartCell gives the record
    // a fresh one.
    cells_.SetFormula(c.col, c.row, std::move(c.formula), result, c.format);
}

void TWorksheetReader::StoreValueCell() {
    TCellRead& c = cell_;
    switch (c.kind) {
        case TCellKind::ckNumber: {
            // Stays 0 when the text is no number.
            double d = 0;
            std::from_chars(c.value.data(), c.value.data() + c.value.size(), d);
            cells_.SetNumber(c.col, c.row, d, c.format);
            break;
        }
        case TCellKind::ckBoolean:
            cells_.SetBoolean(c.col, c.row, IsTrueText(LowerCase(Trim(c.value))), c.format);
            break;
        case TCellKind::ckError:
            cells_.SetError(c.col, c.row, static_cast<std::uint8_t>(ErrorCodeOf(c.value)), c.format);
            break;
        case TCellKind::ckShared: {
            long long idx = 0;
            const std::string t = Trim(c.value);
            std::from_chars(t.data(), t.data() + t.size(), idx);
            // The range is tested before RefCount, which then gets only an index inside the table.
            // idx is signed, so "-1" is seen as negative.
            if (idx < 0 || idx >= static_cast<long long>(sst_.Count()) ||
                sst_.RefCount(static_cast<std::uint32_t>(idx)) == 0) {
                // A reference to no entry reads as an empty text.
                cells_.SetStringIndex(c.col, c.row, sst_.AddString("", false), c.format);
            } else {
                // The reference is counted once more for this cell; the table's own count from
                // reading goes when the load is complete.
                cells_.SetStringIndex(c.col, c.row, sst_.AddRef(static_cast<std::uint32_t>(idx)), c.format);
            }
            break;
        }
        case TCellKind::ckString:
            cells_.SetStringIndex(
                c.col, c.row, sst_.AddString(CheckedCellText(DecodeControlEscapes(c.value), where_), false), c.format);
            break;
        default: break;  // "d" and unknown types: nothing is stored
    }
}

}  // namespace

// The shared strings must be in the table before this runs, as shared indexes are resolved while
// the cells are read; with an empty table each would give an empty text.
void TXLSReadXLSX::ReadWorksheet(const std::string& part, int sheetIndex) {
    TXLSWorksheet& sheet = book_.Sheet(sheetIndex);
    TXmlReader x;
    TWorksheetReader reader(sheet, book_.SST(), x);
    x.onStart = [&reader](const char* name, TXmlAttrs a) { reader.OnStart(name, a); };
    x.onText = [&reader](std::string_view t) { reader.OnText(t); };
    x.onEnd = [&reader](const char* name) { reader.OnEnd(name); };
    read_[LowerCase(part)] = true;
    x.ReadChildrenQuickly("sheetData", "row");
    Parse(x, part);
}

}  // namespace mt
