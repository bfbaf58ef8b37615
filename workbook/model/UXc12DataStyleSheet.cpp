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
    fonts.assign(1, TXc12Font{});
    fills.clear();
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

int TXc12DataStyleSheet::AddNumberFormatXF(const std::string& formatCode) {
    int id = -1;
    for (int i = 0; i < kBuiltInNumFmtCount && id < 0; ++i)
        if (formatCode == BuiltInFormat(i) && *BuiltInFormat(i)) id = i;
    for (const auto& f : numFmts)
        if (f.formatCode == formatCode) id = f.id;
    if (id < 0) {
        id = kFirstCustomNumFmtId;
        for (const auto& f : numFmts) id = std::max(id, f.id + 1);
        numFmts.push_back({id, formatCode});
    }
    for (std::size_t i = 0; i < cellXfs.size(); ++i)
        if (cellXfs[i].numFmtId == id && cellXfs[i].fontId == 0 && cellXfs[i].fillId == 0 && cellXfs[i].borderId == 0 &&
            cellXfs[i].raw.empty())
            return static_cast<int>(i);
    TXc12XF xf;
    xf.numFmtId = id;
    xf.applyNumberFormat = true;
    cellXfs.push_back(xf);
    return static_cast<int>(cellXfs.size() - 1);
}

}  // namespace mt
