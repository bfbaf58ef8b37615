#pragma once
// The style records of an XLS workbook: FONT, FORMAT, XF and STYLE as the program makes them for
// a new workbook, and the writing of the kept style records at their place in the globals.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xls/UBIFFRecord.h"
#include "workbook/xls/UBIFFRecordWriter.h"

namespace mt {

struct TXLSXFFields {
    std::uint16_t font = 0, format = 0;
    bool style = false;               // a style XF (parent 0xFFF) rather than a cell XF
    std::uint8_t usedAttributes = 0;  // bits 2-7 of the attribute flags
};

class TXLSWriteStyles {
public:
    // Height in twentieths of a point; weight 400 normal, 700 bold.
    static TBIFFRecord Font(std::string_view name, std::uint16_t height, std::uint16_t weight);
    static TBIFFRecord Format(std::uint16_t id, std::string_view code);
    static TBIFFRecord XF(const TXLSXFFields& xf);
    static std::uint8_t UsedAttributes(std::uint16_t font, std::uint16_t format);
    static TBIFFRecord BuiltInStyle(std::uint16_t xf, std::uint8_t builtInId);
    // The index of a cell XF with the number format ("" the general one) and, when bold, a bold
    // copy of the first font: found among the kept records or added after those of its kind, so
    // the indexes the existing cells use stay as they are. BIFF8 records only.
    static std::uint16_t AddCellXF(std::vector<TBIFFRecord>& styles, const std::string& formatCode, bool bold);
    // The kept FONT, FORMAT, XF, STYLE and PALETTE records, in their order.
    static void Write(TBIFFRecordWriter& w, const std::vector<TBIFFRecord>& styles);
};

}  // namespace mt
