#pragma once
// The workbook's style sheet: number formats, fonts, fills, borders, cell formats and styles.
// Parts that only a read file carries (differential formats, table styles, colours) are kept as
// their XML so that they are written back.
#include <cstdint>
#include <string>
#include <vector>

namespace mt {

struct TXc12NumFmt {
    int id = 0;
    std::string formatCode;
};

struct TXc12Font {
    double size = 11;
    std::string name = "Calibri";
    int family = 2;
    std::string scheme = "minor";
    int themeColor = 1;  // -1 when an rgb colour is used
    std::string rgb;     // "FF000000"
    bool bold = false, italic = false, underline = false, strike = false;
    std::string raw;  // the element as read, written back as it was when set
};

struct TXc12Fill {
    std::string patternType = "none";
    std::string raw;
};

struct TXc12Border {
    std::string raw;  // empty: an empty border
};

struct TXc12XF {
    int numFmtId = 0, fontId = 0, fillId = 0, borderId = 0, xfId = 0;
    bool applyNumberFormat = false;
    bool applyFont = false;
    std::string raw;
};

struct TXc12CellStyle {
    std::string name = "Normal";
    int xfId = 0, builtinId = 0;
    std::string raw;
};

class TXc12DataStyleSheet {
public:
    TXc12DataStyleSheet() { Clear(); }
    // The default style sheet of a new workbook.
    void Clear();
    // The built-in format code of an id below 50 ("" when the id has none).
    static const char* BuiltInFormat(int id);
    // A cell format with the given number format; found or added.
    int AddNumberFormatXF(const std::string& formatCode);
    // A cell format with the number format ("" the general one) and, when bold, a bold copy of
    // the default font; found or added after the existing entries, which keep their indexes.
    int AddCellXF(const std::string& formatCode, bool bold);

    std::vector<TXc12NumFmt> numFmts;  // the workbook's own, id > 49
    std::vector<TXc12Font> fonts;
    std::vector<TXc12Fill> fills;
    std::vector<TXc12Border> borders;
    std::vector<TXc12XF> cellStyleXfs;
    std::vector<TXc12XF> cellXfs;
    std::vector<TXc12CellStyle> cellStyles;
    std::string dxfsXml;         // <dxfs>…</dxfs> as read
    std::string tableStylesXml;  // <tableStyles …/> as read
    std::string colorsXml;
    std::string extLstXml;
};

}  // namespace mt
