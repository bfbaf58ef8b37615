// xl/worksheets/sheetN.xml, streamed from the cell store row by row into the archive.
#include <charconv>

#include "workbook/UXLSLimits.h"
#include "workbook/UXLSReadWriteII5.h"
#include "workbook/UXLSWriteXLSX.h"
#include "workbook/UXLSZipArchive.h"
#include "workbook/UXpgWriteXML.h"

namespace mt::xlsx {

namespace {

void AppendInt(std::string& out, long long v) {
    char buf[24];
    // The longest 64-bit value takes 20 characters, so the conversion always fits. to_chars writes
    // no terminator, hence the append up to r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Returns a reference so that large kept elements are not copied. A missing element gives the
// shared empty string, which callers test with empty() or pass to Raw.
const std::string& Carried(const TXLSWorksheet& sheet, const char* element) {
    static const std::string none;
    const auto it = sheet.carried.find(element);
    return it == sheet.carried.end() ? none : it->second;
}

}  // namespace

std::uint64_t WorksheetSizeBound(const TXLSWorksheet& sheet) {
    // Each entry byte stands for at most one cell; a cell takes at most ~80 bytes of XML, and rows
    // and fixed parts add a little.
    std::uint64_t bound = 64 * 1024 + sheet.Cells().EntryBytes() * 96;
    for (const auto& [k, v] : sheet.carried) bound += v.size();
    const int last = sheet.Cells().LastRow();
    if (last >= 0) bound += static_cast<std::uint64_t>(last + 1) * 128;
    return bound;
}

void WriteWorksheet(const TXLSReadWriteII5&, const TXLSWorksheet& sheet, TXLSZipArchive& zip, const std::string&) {
    std::string out;
    out.reserve(TXLSZipArchive::ChunkSize() + 64 * 1024);
    TXpgWriteXML x(out);
    x.Declaration();
    out +=
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"" +
        sheet.rootAttrs + ">\r";
    x.Raw(Carried(sheet, "sheetPr"));
    // Write the <dimension> element.
    const TXLSDimension& d = sheet.Dimension();
    if (!d.Empty()) {
        std::string ref = TXpgWriteXML::CellRef(d.firstCol, d.firstRow);
        if (d.firstRow != d.lastRow || d.firstCol != d.lastCol)
            ref += ":" + TXpgWriteXML::CellRef(d.lastCol, d.lastRow);
        x.Attr("ref", ref).Empty("dimension");
    }
    // Write the <sheetViews> element.
    if (!Carried(sheet, "sheetViews").empty()) {
        x.Raw(Carried(sheet, "sheetViews"));
    } else {
        x.Begin("sheetViews");
        x.Attr("workbookViewId", 0).Empty("sheetView");
        x.End("sheetViews");
    }
    x.Raw(Carried(sheet, "sheetFormatPr"));
    // Write the <cols> element.
    if (!sheet.columns.empty()) {
        x.Begin("cols");
        for (const auto& c : sheet.columns) {
            x.Attr("min", c.first + 1).Attr("max", c.last + 1);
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
    // Write the <sheetData> element, one <row> and its <c> elements at a time.
    out += "<sheetData>\r";
    std::vector<std::string> columnNames;
    std::string rowNumber;
    auto flush = [&] {
        if (out.size() >= TXLSZipArchive::ChunkSize()) {
            zip.Write(out);
            out.clear();
        }
    };
    bool rowOpen = false;
    sheet.Cells().ForEach(
        [&](int row, const TXLSCellMMU::Row& r) {
            if (rowOpen) {
                out += "</row>\r";
                rowOpen = false;
                flush();
            }
            rowNumber.clear();
            AppendInt(rowNumber, row + 1);
            out += "<row r=\"";
            out += rowNumber;
            out += '"';
            if (r.hasRecord) {
                const TXLSRowRecord& rec = r.record;
                if (rec.customFormat) {
                    out += " s=\"";
                    AppendInt(out, rec.formatIndex);
                    out += "\" customFormat=\"1\"";
                }
                if (rec.height) {
                    out += " ht=\"";
                    TXpgWriteXML::AppendNumber(out, rec.height / static_cast<double>(kTwipsPerPoint));
                    out += '"';
                    if (rec.customHeight) out += " customHeight=\"1\"";
                }
                if (rec.hidden) out += " hidden=\"1\"";
                if (rec.outlineLevel) {
                    out += " outlineLevel=\"";
                    AppendInt(out, rec.outlineLevel);
                    out += '"';
                }
                if (rec.collapsed) out += " collapsed=\"1\"";
            }
            if (r.count == 0) {
                out += "/>\r";
                flush();
                return false;
            }
            out += ">\r";
            rowOpen = true;
            if (static_cast<int>(columnNames.size()) < r.firstCol + r.count) {
                const int from = static_cast<int>(columnNames.size());
                for (int c = from; c < r.firstCol + r.count; ++c) columnNames.push_back(TXpgWriteXML::ColumnName(c));
            }
            return true;
        },
        [&](int col, int row, const TXLSCellValue& v) {
            (void)row;
            out += "<c r=\"";
            out += columnNames[static_cast<std::size_t>(col)];
            out += rowNumber;
            out += '"';
            if (v.formatIndex) {
                out += " s=\"";
                AppendInt(out, v.formatIndex);
                out += '"';
            }
            switch (v.type) {
                case TXLSCellType::xctBlank: out += "/>\r"; break;
                case TXLSCellType::xctFloat:
                    out += "><v>";
                    TXpgWriteXML::AppendNumber(out, v.number);
                    out += "</v></c>\r";
                    break;
                case TXLSCellType::xctString:
                    out += " t=\"s\"><v>";
                    AppendInt(out, v.sstIndex);
                    out += "</v></c>\r";
                    break;
                case TXLSCellType::xctBoolean:
                    out += v.boolean ? " t=\"b\"><v>1</v></c>\r" : " t=\"b\"><v>0</v></c>\r";
                    break;
                case TXLSCellType::xctError:
                    out += " t=\"e\"><v>";
                    out += ErrorCodeText(v.errorCode);
                    out += "</v></c>\r";
                    break;
                default: {
                    const TXLSFormula& f = sheet.Cells().Formula(v.formulaIndex);
                    if (v.type == TXLSCellType::xctStringFormula) out += " t=\"str\"";
                    else if (v.type == TXLSCellType::xctBooleanFormula) out += " t=\"b\"";
                    else if (v.type == TXLSCellType::xctErrorFormula) out += " t=\"e\"";
                    out += "><f";
                    if (!f.type.empty()) {
                        out += " t=\"";
                        TXpgWriteXML::Escape(out, f.type);
                        out += '"';
                    }
                    if (!f.sharedRef.empty()) {
                        out += " ref=\"";
                        TXpgWriteXML::Escape(out, f.sharedRef);
                        out += '"';
                    }
                    if (f.sharedIndex >= 0) {
                        out += " si=\"";
                        AppendInt(out, f.sharedIndex);
                        out += '"';
                    }
                    if (f.formula.empty()) {
                        out += "/>";
                    } else {
                        out += '>';
                        TXpgWriteXML::Escape(out, f.formula);
                        out += "</f>";
                    }
                    out += "<v>";
                    if (v.type == TXLSCellType::xctStringFormula) TXpgWriteXML::EscapeCellText(out, f.stringResult);
                    else if (v.type == TXLSCellType::xctBooleanFormula) out += v.boolean ? "1" : "0";
                    else if (v.type == TXLSCellType::xctErrorFormula) out += ErrorCodeText(v.errorCode);
                    else TXpgWriteXML::AppendNumber(out, v.number);
                    out += "</v></c>\r";
                }
            }
        });
    if (rowOpen) out += "</row>\r";
    out += "</sheetData>\r";
    for (const char* e : {"sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
                          "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
                          "dataValidations", "hyperlinks", "printOptions"})
        x.Raw(Carried(sheet, e));
    // Write the <pageMargins> and <pageSetup> elements.
    if (!Carried(sheet, "pageMargins").empty()) {
        x.Raw(Carried(sheet, "pageMargins"));
    } else {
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
    zip.Write(out);
}

}  // namespace mt::xlsx
