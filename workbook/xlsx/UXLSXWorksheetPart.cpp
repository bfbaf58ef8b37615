// xl/worksheets/sheetN.xml, streamed from the cell store row by row into the archive.
#include <charconv>
#include <string_view>

#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXLSZipArchive.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt::xlsx {

namespace {

// The longest value, the lowest 64-bit number with its sign, takes 20 characters, so the
// conversion cannot run out of room. to_chars writes no terminator, hence the append up to r.ptr.
void AppendInt(std::string& out, long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Returns a reference, to a shared empty string when the element is absent, so callers can test
// and write the text without copying it.
const std::string& Carried(const TXLSWorksheet& sheet, const char* element) {
    static const std::string none;
    const auto it = sheet.carried.find(element);
    return it == sheet.carried.end() ? none : it->second;
}

// The root element and what comes before <cols>: sheetPr, dimension, views, format defaults.
void WriteSheetHead(TXpgWriteXML& x, std::string& out, const TXLSWorksheet& sheet) {
    // x and out are the same buffer seen two ways, so the calls on x and the direct appends must
    // stay in document order.
    x.Declaration();
    out +=
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"" +
        sheet.rootAttrs + ">\r";
    x.Raw(Carried(sheet, "sheetPr"));
    const TXLSDimension& d = sheet.Dimension();
    if (!d.Empty()) {
        std::string ref = TXpgWriteXML::CellRef(d.firstCol, d.firstRow);
        // A single used cell is written as B2, a larger range as B2:D9.
        if (d.firstRow != d.lastRow || d.firstCol != d.lastCol)
            ref += ":" + TXpgWriteXML::CellRef(d.lastCol, d.lastRow);
        x.Attr("ref", ref).Empty("dimension");
    }
    // Carried views win as a whole: frozenRows has an effect only when the sheet carries no
    // sheetViews.
    if (!Carried(sheet, "sheetViews").empty()) {
        x.Raw(Carried(sheet, "sheetViews"));
    } else {
        x.Begin("sheetViews");
        if (sheet.frozenRows > 0) {
            // The rows above stay in view; the sheet scrolls below them.
            const std::string topLeft = TXpgWriteXML::CellRef(0, sheet.frozenRows);
            // Attributes are given before the element that takes them, so workbookViewId has to
            // come ahead of Begin.
            x.Attr("workbookViewId", 0).Begin("sheetView");
            // ySplit is a count of rows, while topLeft is the first cell below them. With two
            // frozen rows, ySplit is 2 and the lower pane starts at A3, which also becomes the
            // active cell.
            x.Attr("ySplit", sheet.frozenRows)
                .Attr("topLeftCell", topLeft)
                .Attr("activePane", "bottomLeft")
                .Attr("state", "frozen")
                .Empty("pane");
            x.Attr("pane", "bottomLeft").Attr("activeCell", topLeft).Attr("sqref", topLeft).Empty("selection");
            x.End("sheetView");
        } else {
            x.Attr("workbookViewId", 0).Empty("sheetView");
        }
        x.End("sheetViews");
    }
    x.Raw(Carried(sheet, "sheetFormatPr"));
}

void WriteColumns(TXpgWriteXML& x, const TXLSWorksheet& sheet) {
    // The schema wants at least one <col> inside <cols>, so without columns the element is left
    // out entirely.
    if (sheet.columns.empty()) return;
    x.Begin("cols");
    for (const auto& c : sheet.columns) {
        // The model's ranges count from 0 and include both ends: columns 0 to 2 become min 1 and
        // max 3.
        x.Attr("min", c.first + 1).Attr("max", c.last + 1);
        // From here on an attribute is written only when its value differs from zero or false,
        // which is what a reader takes when it is absent.
        if (c.width > 0) x.Attr("width", TXpgWriteXML::FormatNumber(c.width));
        if (c.style) x.Attr("style", c.style);
        if (c.hidden) x.Attr("hidden", 1);
        if (c.bestFit) x.Attr("bestFit", 1);
        if (c.customWidth) x.Attr("customWidth", 1);
        if (c.outlineLevel) x.Attr("outlineLevel", c.outlineLevel);
        if (c.collapsed) x.Attr("collapsed", 1);
        x.Empty("col");
    }
    x.End("cols");
}

// The <sheetData> element, one <row> and its <c> elements at a time, passed to the archive
// whenever a chunk is full. Column names and the row number are made once and reused. The buffer
// is held here while the rows are written (a member the compiler need not reach through a
// reference on every append) and given back with what is not yet passed on.
class TSheetDataWriter {
public:
    TSheetDataWriter(std::string&& out, TXLSZipArchive& zip, const TXLSCellMMU& cells)
        : out_(std::move(out)), zip_(zip), cells_(cells) {}
    std::string Write();

private:
    // False for a row without cells, which is closed at once.
    bool BeginRow(int row, const TXLSCellMMU::Row& r);
    void RowAttrs(const TXLSRowRecord& rec);
    void EndRow();
    // Kept inside the loop over the cells: a call per cell costs as much as writing a small one.
    [[gnu::always_inline]] inline void Cell(int col, const TXLSCellValue& v);
    void FormulaCell(const TXLSCellValue& v);
    void FlushIfFull();

    // Text not yet passed to the archive. It is taken over from the caller and handed back by
    // Write, so a writer serves for one sheet only.
    std::string out_;
    TXLSZipArchive& zip_;
    const TXLSCellMMU& cells_;
    // Indexed by the column number from 0. It only grows, so a name is made once for the sheet and
    // not once per row.
    std::vector<std::string> columnNames_;
    // The current row's number as text, counted from 1. BeginRow sets it and each cell of the row
    // appends it to its reference.
    std::string rowNumber_;
    // True between a row's opening tag and its closing tag, which is written when the next row
    // begins or at the end of Write.
    bool rowOpen_ = false;
};

std::string TSheetDataWriter::Write() {
    out_ += "<sheetData>\r";
    // Cell relies on the row number and column names that BeginRow prepares, so a row's callback
    // must come before those of its cells.
    cells_.ForEach([this](int row, const TXLSCellMMU::Row& r) { return BeginRow(row, r); },
                   [this](int col, int, const TXLSCellValue& v) { Cell(col, v); });
    // The last row with cells has no following BeginRow to close it.
    if (rowOpen_) out_ += "</row>\r";
    out_ += "</sheetData>\r";
    // What is left since the last flush goes back to the caller, who adds the tail of the sheet to
    // it.
    return std::move(out_);
}

// Called only between rows, so the buffer can pass the chunk size by as much as one row. The
// archive copies the bytes it is given, which is why the buffer can be cleared straight after, and
// clearing it lets the next rows use the same memory.
void TSheetDataWriter::FlushIfFull() {
    if (out_.size() >= TXLSZipArchive::ChunkSize()) {
        zip_.Write(out_);
        out_.clear();
    }
}

void TSheetDataWriter::EndRow() {
    out_ += "</row>\r";
    rowOpen_ = false;
    FlushIfFull();
}

bool TSheetDataWriter::BeginRow(int row, const TXLSCellMMU::Row& r) {
    // The previous row's closing tag may trigger a flush, so this comes before anything of the new
    // row is written.
    if (rowOpen_) EndRow();
    rowNumber_.clear();
    // Rows count from 0 in the store and from 1 in the file.
    AppendInt(rowNumber_, row + 1);
    out_ += "<row r=\"";
    out_ += rowNumber_;
    out_ += '"';
    if (r.hasRecord) RowAttrs(r.record);
    // A row can have a record, such as a height or a hidden flag, but no cells. It is closed in
    // its own tag and rowOpen_ stays false, so no second closing tag follows.
    if (r.count == 0) {
        out_ += "/>\r";
        FlushIfFull();
        return false;
    }
    out_ += ">\r";
    rowOpen_ = true;
    // Cell looks up names without a bounds check, so all names below firstCol + count must exist
    // before the row's cells come. With firstCol 2 and count 3 the list is filled up to E.
    if (static_cast<int>(columnNames_.size()) < r.firstCol + r.count) {
        const int from = static_cast<int>(columnNames_.size());
        for (int c = from; c < r.firstCol + r.count; ++c) columnNames_.push_back(TXpgWriteXML::ColumnName(c));
    }
    return true;
}

// Runs while the <row> tag is still open, so each piece starts with a space and none may close the
// tag.
void TSheetDataWriter::RowAttrs(const TXLSRowRecord& rec) {
    if (rec.customFormat) {
        out_ += " s=\"";
        AppendInt(out_, rec.formatIndex);
        out_ += "\" customFormat=\"1\"";
    }
    // Heights are held in twips and written in points: 300 becomes 15. A zero height writes
    // neither ht nor customHeight.
    if (rec.height) {
        out_ += " ht=\"";
        TXpgWriteXML::AppendNumber(out_, rec.height / static_cast<double>(kTwipsPerPoint));
        out_ += '"';
        if (rec.customHeight) out_ += " customHeight=\"1\"";
    }
    if (rec.hidden) out_ += " hidden=\"1\"";
    if (rec.outlineLevel) {
        out_ += " outlineLevel=\"";
        AppendInt(out_, rec.outlineLevel);
        out_ += '"';
    }
    if (rec.collapsed) out_ += " collapsed=\"1\"";
}

// The reference is joined from the two prepared texts: column 2 in the row with number 7 gives C7.
// The start tag stays open after the style, because the type decides whether a t attribute follows
// and how the cell closes.
void TSheetDataWriter::Cell(int col, const TXLSCellValue& v) {
    out_ += "<c r=\"";
    out_ += columnNames_[static_cast<std::size_t>(col)];
    out_ += rowNumber_;
    out_ += '"';
    // Format 0 is the default style and needs no attribute.
    if (v.formatIndex) {
        out_ += " s=\"";
        AppendInt(out_, v.formatIndex);
        out_ += '"';
    }
    switch (v.type) {
        case TXLSCellType::xctBlank: out_ += "/>\r"; break;
        case TXLSCellType::xctFloat:
            out_ += "><v>";
            TXpgWriteXML::AppendNumber(out_, v.number);
            out_ += "</v></c>\r";
            break;
        case TXLSCellType::xctString:
            // The value is an index into the shared strings table, not the text itself.
            out_ += " t=\"s\"><v>";
            AppendInt(out_, v.sstIndex);
            out_ += "</v></c>\r";
            break;
        case TXLSCellType::xctBoolean: out_ += v.boolean ? " t=\"b\"><v>1</v></c>\r" : " t=\"b\"><v>0</v></c>\r"; break;
        case TXLSCellType::xctError:
            out_ += " t=\"e\"><v>";
            out_ += ErrorCodeText(v.errorCode);
            out_ += "</v></c>\r";
            break;
        // Every type not listed above is taken for a formula and its formulaIndex is used, so a
        // new plain cell type needs a case of its own.
        default: FormulaCell(v);
    }
}

// The formula with its shared or array attributes, then its cached result.
void TSheetDataWriter::FormulaCell(const TXLSCellValue& v) {
    const TXLSFormula& f = cells_.Formula(v.formulaIndex);
    // t describes the cached result, not the formula. A numeric result has no t, since a number is
    // the default.
    if (v.type == TXLSCellType::xctStringFormula) out_ += " t=\"str\"";
    else if (v.type == TXLSCellType::xctBooleanFormula) out_ += " t=\"b\"";
    else if (v.type == TXLSCellType::xctErrorFormula) out_ += " t=\"e\"";
    out_ += "><f";
    if (!f.type.empty()) {
        out_ += " t=\"";
        TXpgWriteXML::Escape(out_, f.type);
        out_ += '"';
    }
    if (!f.sharedRef.empty()) {
        out_ += " ref=\"";
        TXpgWriteXML::Escape(out_, f.sharedRef);
        out_ += '"';
    }
    // Zero is a valid group index, so only a negative one means that the formula is not shared.
    if (f.sharedIndex >= 0) {
        out_ += " si=\"";
        AppendInt(out_, f.sharedIndex);
        out_ += '"';
    }
    // A cell that only refers to a shared group has no text of its own and is written as, for
    // example, <f t="shared" si="0"/>.
    if (f.formula.empty()) {
        out_ += "/>";
    } else {
        out_ += '>';
        TXpgWriteXML::Escape(out_, f.formula);
        out_ += "</f>";
    }
    out_ += "<v>";
    // The branches must match the t attribute chosen at the top, or a reader would take the value
    // for another type.
    if (v.type == TXLSCellType::xctStringFormula) TXpgWriteXML::EscapeCellText(out_, f.stringResult);
    else if (v.type == TXLSCellType::xctBooleanFormula) out_ += v.boolean ? "1" : "0";
    else if (v.type == TXLSCellType::xctErrorFormula) out_ += ErrorCodeText(v.errorCode);
    else TXpgWriteXML::AppendNumber(out_, v.number);
    out_ += "</v></c>\r";
}

// What follows <sheetData>, in schema order: carried elements, margins and page setup (the
// sheet's own unless carried), then the remaining carried elements.
void WriteSheetTail(TXpgWriteXML& x, const TXLSWorksheet& sheet) {
    for (const char* e : {"sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
                          "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
                          "dataValidations", "hyperlinks", "printOptions"}) {
        const TXLSDimension& f = sheet.autoFilter;
        // The sheet's own range is written only when no autoFilter is carried, so the element
        // cannot appear twice. It is made inside the loop because its place among the other
        // elements is fixed by the schema.
        if (std::string_view(e) == "autoFilter" && Carried(sheet, e).empty() && !f.Empty())
            x.Attr("ref",
                   TXpgWriteXML::CellRef(f.firstCol, f.firstRow) + ":" + TXpgWriteXML::CellRef(f.lastCol, f.lastRow))
                .Empty("autoFilter");
        x.Raw(Carried(sheet, e));
    }
    if (!Carried(sheet, "pageMargins").empty()) {
        x.Raw(Carried(sheet, "pageMargins"));
    } else {
        // The schema requires all six margins once the element is there, so none is left out even
        // when it is zero.
        x.Attr("left", TXpgWriteXML::FormatNumber(sheet.marginLeft))
            .Attr("right", TXpgWriteXML::FormatNumber(sheet.marginRight))
            .Attr("top", TXpgWriteXML::FormatNumber(sheet.marginTop))
            .Attr("bottom", TXpgWriteXML::FormatNumber(sheet.marginBottom))
            .Attr("header", TXpgWriteXML::FormatNumber(sheet.marginHeader))
            .Attr("footer", TXpgWriteXML::FormatNumber(sheet.marginFooter))
            .Empty("pageMargins");
    }
    if (!Carried(sheet, "pageSetup").empty()) x.Raw(Carried(sheet, "pageSetup"));
    else if (sheet.paperSize != 1) x.Attr("paperSize", sheet.paperSize).Empty("pageSetup");
    for (const char* e : {"headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
                          "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects",
                          "controls", "webPublishItems", "tableParts", "extLst"})
        x.Raw(Carried(sheet, e));
    x.End("worksheet");
}

}  // namespace

// An estimate made before any XML exists, from the size of the cell store, the carried text and
// the number of rows, so it costs no pass over the cells.
std::uint64_t WorksheetSizeBound(const TXLSWorksheet& sheet) {
    // Each entry byte stands for at most one cell; a cell takes at most ~80 bytes of XML, and rows
    // and fixed parts add a little.
    constexpr std::uint64_t kFixedBytes = 64 * 1024, kBytesPerEntryByte = 96, kBytesPerRow = 128;
    std::uint64_t bound = kFixedBytes + sheet.Cells().EntryBytes() * kBytesPerEntryByte;
    for (const auto& [k, v] : sheet.carried) bound += v.size();
    const int last = sheet.Cells().LastRow();
    // LastRow is an index from 0, so rows up to index 9 add 10 times 128 bytes. A negative index
    // adds nothing.
    if (last >= 0) bound += static_cast<std::uint64_t>(last + 1) * kBytesPerRow;
    return bound;
}

// Writes into the entry that the caller has already opened in zip and leaves it open; the archive
// throws when there is none.
void WriteWorksheet(const TXLSReadWriteII5&, const TXLSWorksheet& sheet, TXLSZipArchive& zip, const std::string&) {
    std::string out;
    // Rows are flushed after they pass the chunk size, so the extra room lets the last one fit
    // without moving the buffer in the usual case.
    out.reserve(TXLSZipArchive::ChunkSize() + TXLSZipArchive::kChunkRoom);
    TXpgWriteXML x(out);
    WriteSheetHead(x, out, sheet);
    WriteColumns(x, sheet);
    // The text so far moves into the row writer and its remainder comes back into the same
    // variable. x refers to that variable, so it can go on with the tail, but it must not be used
    // while the rows are being written.
    out = TSheetDataWriter(std::move(out), zip, sheet.Cells()).Write();
    WriteSheetTail(x, sheet);
    zip.Write(out);
}

}  // namespace mt::xlsx
