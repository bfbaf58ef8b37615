// xl/styles.xml.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/UStrUtils.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSXReadHelpers.h"
#include "workbook/xlsx/UXmlReader.h"

namespace mt {

using namespace xlsxread;

namespace {

// The lists of the styles part, by the name of their element.
enum class TStyleList {
    // Also the state before the first list; entries under it are ignored.
    slOther,
    slNumFmts,
    slFonts,
    slFills,
    slBorders,
    slCellStyleXfs,
    slCellXfs,
    slCellStyles,
    slDxfs,
    slTableStyles,
    slColors,
    slExtLst
};

// Expects the local name, without prefix and in exact case. An unknown name gives slOther.
TStyleList StyleListOf(const char* name) {
    static const struct {
        const char* name;
        TStyleList list;
    } lists[] = {{"numFmts", TStyleList::slNumFmts},
                 {"fonts", TStyleList::slFonts},
                 {"fills", TStyleList::slFills},
                 {"borders", TStyleList::slBorders},
                 {"cellStyleXfs", TStyleList::slCellStyleXfs},
                 {"cellXfs", TStyleList::slCellXfs},
                 {"cellStyles", TStyleList::slCellStyles},
                 {"dxfs", TStyleList::slDxfs},
                 {"tableStyles", TStyleList::slTableStyles},
                 {"colors", TStyleList::slColors},
                 {"extLst", TStyleList::slExtLst}};
    for (const auto& l : lists)
        if (std::strcmp(name, l.name) == 0) return l.list;
    return TStyleList::slOther;
}

}  // namespace

// Keeps most of the styles part as raw XML, entry by entry for the indexed lists and as one block
// for dxfs, tableStyles, colors and extLst. The start events choose what is captured and the end
// events store it. Number formats need no capture, as their two attributes say everything.
void TXLSReadXLSX::ReadStyles(const std::string& part) {
    read_[LowerCase(part)] = true;
    TXc12DataStyleSheet& s = book_.Styles();
    // These lists are filled aside and reach the style sheet only after Parse has returned, so its
    // defaults stay in place while the file is read.
    std::vector<TXc12Font> fonts;
    std::vector<TXc12Fill> fills;
    std::vector<TXc12Border> borders;
    std::vector<TXc12XF> styleXfs, cellXfs;
    std::vector<TXc12CellStyle> cellStyles;
    TStyleList list = TStyleList::slOther;  // the list element being read
    TXmlReader x;
    x.onStart = [&](const char* name, TXmlAttrs a) {
        if (x.Depth() == 1) {
            book_.stylesRootAttrs = ExtraRootAttrs(a);
            return;
        }
        // Depth 1 is the root, 2 a list, 3 an entry of that list.
        if (x.Depth() == 2) {
            list = StyleListOf(Local(name));
            // These four are captured from the list element on, so their entries need no handling
            // at depth 3.
            if (list == TStyleList::slDxfs || list == TStyleList::slTableStyles || list == TStyleList::slColors ||
                list == TStyleList::slExtLst)
                x.BeginCapture(name, a);
            return;
        }
        if (x.Depth() != 3) return;
        switch (list) {
            case TStyleList::slNumFmts:
                if (std::strcmp(Local(name), "numFmt") == 0) {
                    const char* id = XmlAttr(a, "numFmtId");
                    const char* code = XmlAttr(a, "formatCode");
                    // A format lacking its id or its code is skipped.
                    if (id && code) s.numFmts.push_back({std::atoi(id), code});
                }
                break;
            case TStyleList::slCellStyleXfs:
            case TStyleList::slCellXfs: {
                x.BeginCapture(name, a);
                // The record is added at the start event, with its ids, and gets its XML at the
                // end event through back(). A missing attribute leaves the record's default.
                TXc12XF xf;
                if (const char* v = XmlAttr(a, "numFmtId")) xf.numFmtId = std::atoi(v);
                if (const char* v = XmlAttr(a, "fontId")) xf.fontId = std::atoi(v);
                if (const char* v = XmlAttr(a, "fillId")) xf.fillId = std::atoi(v);
                if (const char* v = XmlAttr(a, "borderId")) xf.borderId = std::atoi(v);
                (list == TStyleList::slCellXfs ? cellXfs : styleXfs).push_back(xf);
                break;
            }
            case TStyleList::slFonts:
            case TStyleList::slFills:
            case TStyleList::slBorders:
            case TStyleList::slCellStyles: x.BeginCapture(name, a); break;
            default: break;
        }
    };
    x.onEnd = [&](const char*) {
        // Depth 1: the end of the list element itself, which set list.
        if (x.Depth() == 1) {
            switch (list) {
                case TStyleList::slDxfs: s.dxfsXml = x.Captured(); break;
                case TStyleList::slTableStyles: s.tableStylesXml = x.Captured(); break;
                case TStyleList::slColors: s.colorsXml = x.Captured(); break;
                case TStyleList::slExtLst: s.extLstXml = x.Captured(); break;
                default: break;
            }
            return;
        }
        // An entry opened at depth 3 leaves depth 2 behind. Ends further down belong to its
        // content and stay in the running capture.
        if (x.Depth() != 2) return;
        const std::string& raw = x.Captured();
        switch (list) {
            // Only the XML of a font is filled in. Its other fields, such as bold or size, keep
            // their defaults and say nothing about the file's font.
            case TStyleList::slFonts: fonts.push_back({.raw = raw}); break;
            case TStyleList::slFills: fills.push_back({"", raw}); break;
            case TStyleList::slBorders: borders.push_back({raw}); break;
            case TStyleList::slCellStyleXfs: styleXfs.back().raw = raw; break;
            case TStyleList::slCellXfs: cellXfs.back().raw = raw; break;
            case TStyleList::slCellStyles: cellStyles.push_back({.raw = raw}); break;
            default: break;
        }
    };
    Parse(x, part);
    // The defaults are overwritten in order by the file's first entries, the rest appended.
    auto merge = [](auto& target, auto& read) {
        // With two defaults and three entries read, the first two are replaced and the third is
        // appended; with one read, the second default stays. Entry i of the file is always entry i
        // of the target, as fontId, fillId and borderId require.
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (i < target.size()) target[i] = read[i];
            else target.push_back(read[i]);
        }
    };
    merge(s.fonts, fonts);
    merge(s.fills, fills);
    merge(s.borders, borders);
    // The xf and cell style lists are replaced whole, not merged; an empty list leaves the present
    // one.
    if (!styleXfs.empty()) s.cellStyleXfs = styleXfs;
    if (!cellXfs.empty()) s.cellXfs = cellXfs;
    if (!cellStyles.empty()) s.cellStyles = cellStyles;
}

}  // namespace mt
