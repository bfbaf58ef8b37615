// xl/styles.xml.
#include <cstdio>

#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt::xlsx {

namespace {
// Write one <xf> element.
void WriteXF(TXpgWriteXML& x, const TXc12XF& xf, bool withXfId) {
    // The XML from the file wins over the fields, so changing an id here has no effect on the
    // output while raw is filled.
    if (!xf.raw.empty()) {
        x.Raw(xf.raw);
        return;
    }
    // Attributes are given before the call that writes their element, here Empty.
    x.Attr("numFmtId", xf.numFmtId).Attr("fontId", xf.fontId).Attr("fillId", xf.fillId).Attr("borderId", xf.borderId);
    // xfId points from a cell format to its entry in cellStyleXfs, so the entries of that list go
    // without it.
    if (withXfId) x.Attr("xfId", xf.xfId);
    if (xf.applyNumberFormat) x.Attr("applyNumberFormat", 1);
    if (xf.applyFont) x.Attr("applyFont", 1);
    x.Empty("xf");
}
}  // namespace

// Builds the whole styles part as one string. The sequence of the lists is fixed by the file
// format, and the entries are written in list order because cells and xf records refer to them by
// index. Entries that hold raw XML are copied, the others built from their fields.
std::string StylesXml(const TXLSReadWriteII5& book) {
    const TXc12DataStyleSheet& s = book.Styles();
    std::string out;
    TXpgWriteXML x(out);
    x.Declaration();
    // The root is written by hand because stylesRootAttrs is finished text; it follows the
    // namespace directly and so must bring its own leading space.
    out += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"" + book.stylesRootAttrs +
           ">\r";
    // Write the <numFmts> element: the workbook's own formats only.
    if (!s.numFmts.empty()) {
        // This list is left out when empty, whereas fonts, fills, borders and the xf lists are
        // written even with a count of 0.
        x.Attr("count", static_cast<long long>(s.numFmts.size())).Begin("numFmts");
        for (const auto& f : s.numFmts) x.Attr("numFmtId", f.id).Attr("formatCode", f.formatCode).Empty("numFmt");
        x.End("numFmts");
    }
    // Write the <fonts> element.
    x.Attr("count", static_cast<long long>(s.fonts.size())).Begin("fonts");
    for (const auto& f : s.fonts) {
        // Raw XML replaces the font's fields altogether, so bold or size count only for fonts
        // without it.
        if (!f.raw.empty()) {
            x.Raw(f.raw);
            continue;
        }
        x.Begin("font");
        if (f.bold) x.Empty("b");
        if (f.italic) x.Empty("i");
        if (f.strike) x.Empty("strike");
        if (f.underline) x.Empty("u");
        x.Attr("val", TXpgWriteXML::FormatNumber(f.size)).Empty("sz");
        // A theme colour goes before an RGB one. A negative theme means none, and with neither no
        // color element is written.
        if (f.themeColor >= 0) x.Attr("theme", f.themeColor).Empty("color");
        else if (!f.rgb.empty()) x.Attr("rgb", f.rgb).Empty("color");
        x.Attr("val", f.name).Empty("name");
        x.Attr("val", f.family).Empty("family");
        if (!f.scheme.empty()) x.Attr("val", f.scheme).Empty("scheme");
        x.End("font");
    }
    x.End("fonts");
    // Write the <fills> element.
    x.Attr("count", static_cast<long long>(s.fills.size())).Begin("fills");
    for (const auto& f : s.fills) {
        if (!f.raw.empty()) {
            x.Raw(f.raw);
            continue;
        }
        x.Begin("fill");
        // A fill built from fields has only a pattern type, no colours.
        x.Attr("patternType", f.patternType).Empty("patternFill");
        x.End("fill");
    }
    x.End("fills");
    // Write the <borders> element.
    x.Attr("count", static_cast<long long>(s.borders.size())).Begin("borders");
    for (const auto& b : s.borders) {
        if (!b.raw.empty()) {
            x.Raw(b.raw);
            continue;
        }
        x.Begin("border");
        // A border without raw XML has five empty sides, which means no lines.
        x.Empty("left");
        x.Empty("right");
        x.Empty("top");
        x.Empty("bottom");
        x.Empty("diagonal");
        x.End("border");
    }
    x.End("borders");
    // Write the <cellStyleXfs> and <cellXfs> elements.
    x.Attr("count", static_cast<long long>(s.cellStyleXfs.size())).Begin("cellStyleXfs");
    for (const auto& xf : s.cellStyleXfs) WriteXF(x, xf, false);
    x.End("cellStyleXfs");
    x.Attr("count", static_cast<long long>(s.cellXfs.size())).Begin("cellXfs");
    for (const auto& xf : s.cellXfs) WriteXF(x, xf, true);
    x.End("cellXfs");
    // Write the <cellStyles> element.
    x.Attr("count", static_cast<long long>(s.cellStyles.size())).Begin("cellStyles");
    for (const auto& c : s.cellStyles) {
        if (!c.raw.empty()) {
            x.Raw(c.raw);
            continue;
        }
        // Only styles without raw XML get here, and they are written with a builtinId in each
        // case.
        x.Attr("name", c.name).Attr("xfId", c.xfId).Attr("builtinId", c.builtinId).Empty("cellStyle");
    }
    x.End("cellStyles");
    // Write the <dxfs> and <tableStyles> elements.
    if (!s.dxfsXml.empty()) x.Raw(s.dxfsXml);
    else x.Attr("count", 0).Empty("dxfs");
    // Without XML from a file, dxfs and tableStyles are still written, as elements with count 0.
    if (!s.tableStylesXml.empty()) x.Raw(s.tableStylesXml);
    else
        x.Attr("count", 0)
            .Attr("defaultTableStyle", "TableStyleMedium9")
            .Attr("defaultPivotStyle", "PivotStyleLight16")
            .Empty("tableStyles");
    // colors and extLst are optional, so without XML nothing stands in for them.
    if (!s.colorsXml.empty()) x.Raw(s.colorsXml);
    if (!s.extLstXml.empty()) x.Raw(s.extLstXml);
    x.End("styleSheet");
    return out;
}

}  // namespace mt::xlsx
