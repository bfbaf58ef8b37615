/*
 * Resets a workbook's style tables to their defaults and finds or adds cell formats in them. A
 * format request first turns its code into a number format id, then, when bold is wanted, picks a
 * font index, and last looks for a cell format that joins the two. The tables refer to each other
 * by index, so new entries go at the end and the returned index stays good until Clear.
 */
#include "workbook/model/UXc12DataStyleSheet.h"

#include <algorithm>

#include "workbook/common/UXLSLimits.h"

namespace mt {

const char* TXc12DataStyleSheet::BuiltInFormat(int id) {
    switch (id) {
        case 0: return "General";
        case 1: return "0";
        case 2: return "0.00";
        case 3: return "#,##0";
        case 4: return "#,##0.00";
        case 9: return "0%";
        case 10: return "0.00%";
        case 11: return "0.00E+00";
        case 12: return "# ?/?";
        case 13:
            return "# ?"
                   "?/?"
                   "?";
        case 14: return "m/d/yy";
        case 15: return "d-mmm-y";
        case 16: return "d-mmm";
        case 17: return "mmmm-yy";
        case 18: return "h:mm AM/PM";
        case 19: return "h:mm:ss AM/PM";
        case 20: return "h:mm";
        case 21: return "h:mm:SS";
        case 22: return "m/d/yy h:mm";
        case 37: return "_(#,##0_);(#,##0)";
        case 38: return "_(#,##0_);[Red](#,##0)";
        case 39: return "_(#,##0.00_);(#,##0.00)";
        case 40: return "_(#,##0.00_);[Red](#,##0.00)";
        case 45: return "mm:ss";
        case 46: return "[h]:mm:ss";
        case 47: return "mm:ss.0";
        case 48: return "# #0.0E+0";
        case 49: return "@";
        default: return "";
    }
}

void TXc12DataStyleSheet::Clear() {
    numFmts.clear();
    // One default entry is kept in each of these tables because a default TXc12XF refers to font,
    // fill, border and style format 0.
    fonts.assign(1, TXc12Font{});
    fills.clear();
    // Spreadsheet files reserve the first two fills for none and gray125, in this order.
    fills.push_back({"none", ""});
    fills.push_back({"gray125", ""});
    borders.assign(1, TXc12Border{});
    cellStyleXfs.assign(1, TXc12XF{});
    cellXfs.assign(1, TXc12XF{});
    cellStyles.assign(1, TXc12CellStyle{});
    dxfsXml.clear();
    tableStylesXml.clear();
    colorsXml.clear();
    extLstXml.clear();
}

int TXc12DataStyleSheet::AddNumberFormatXF(const std::string& formatCode) { return AddCellXF(formatCode, false); }

int TXc12DataStyleSheet::AddCellXF(const std::string& formatCode, bool bold) {
    int id = formatCode.empty() ? 0 : -1;
    for (int i = 0; i < kBuiltInNumFmtCount && id < 0; ++i)
        if (formatCode == BuiltInFormat(i) && *BuiltInFormat(i)) id = i;
    // The workbook's own formats are searched even after a built-in match and override it; among
    // duplicates the last one wins.
    for (const auto& f : numFmts)
        if (!formatCode.empty() && f.formatCode == formatCode) id = f.id;
    if (id < 0) {
        id = kFirstCustomNumFmtId;
        // One past the highest id in use, so with own ids 170 and 180 the new one is 181.
        for (const auto& f : numFmts) id = std::max(id, f.id + 1);
        numFmts.push_back({id, formatCode});
    }
    int fontId = 0;
    if (bold) {
        // The default font made bold: a read font is kept as its XML, which gets the <b/> element.
        TXc12Font font = fonts.empty() ? TXc12Font{} : fonts.front();
        font.bold = true;
        if (!font.raw.empty() && font.raw.find("<b/>") == std::string::npos) {
            const std::size_t close = font.raw.find('>');
            // A self-closing element has no inside to take the <b/>, so its XML is dropped and the
            // fields describe the font instead.
            if (close != std::string::npos && font.raw[close - 1] != '/') font.raw.insert(close + 1, "<b/>");
            else font.raw.clear();
        }
        const auto same = [&](const TXc12Font& f) {
            return f.raw == font.raw && f.bold == font.bold && f.name == font.name && f.size == font.size &&
                   f.family == font.family && f.scheme == font.scheme && f.themeColor == font.themeColor &&
                   f.rgb == font.rgb && f.italic == font.italic && f.underline == font.underline &&
                   f.strike == font.strike;
        };
        fontId = -1;
        // When the default font is already bold this finds index 0, and no font is added.
        for (std::size_t i = 0; i < fonts.size() && fontId < 0; ++i)
            if (same(fonts[i])) fontId = static_cast<int>(i);
        if (fontId < 0) {
            fonts.push_back(font);
            fontId = static_cast<int>(fonts.size() - 1);
        }
    }
    // A format with kept XML is never reused, since that XML may hold settings the fields don't
    // show. On a new sheet "0.00" becomes entry 1, and asking again returns 1.
    for (std::size_t i = 0; i < cellXfs.size(); ++i)
        if (cellXfs[i].numFmtId == id && cellXfs[i].fontId == fontId && cellXfs[i].fillId == 0 &&
            cellXfs[i].borderId == 0 && cellXfs[i].raw.empty())
            return static_cast<int>(i);
    TXc12XF xf;
    xf.numFmtId = id;
    xf.fontId = fontId;
    xf.applyNumberFormat = !formatCode.empty();
    xf.applyFont = fontId != 0;
    cellXfs.push_back(xf);
    return static_cast<int>(cellXfs.size() - 1);
}

}  // namespace mt
