#include "workbook/xls/UXLSWriteStyles.h"

namespace mt {

namespace {

// Record data built through the record writer, without the record header.
template <typename Fill>
TBIFFRecord Build(std::uint16_t id, Fill fill) {
    std::string out;
    TBIFFRecordWriter w(out);
    fill(w);
    return {id, std::move(out)};
}

}  // namespace

TBIFFRecord TXLSWriteStyles::Font(std::string_view name, std::uint16_t height, std::uint16_t weight) {
    return Build(bidFONT, [&](TBIFFRecordWriter& w) {
        w.U16(height);
        w.U16(0);       // not italic, not struck out
        w.U16(0x7FFF);  // the window text colour
        w.U16(weight);
        w.U16(0);  // no super- or subscript
        w.U8(0);   // no underline
        w.U8(0);   // family
        w.U8(0);   // character set
        w.U8(0);
        w.ShortString(name);
    });
}

TBIFFRecord TXLSWriteStyles::Format(std::uint16_t id, std::string_view code) {
    return Build(bidFORMAT, [&](TBIFFRecordWriter& w) {
        w.U16(id);
        w.LongString(code);
    });
}

TBIFFRecord TXLSWriteStyles::XF(const TXLSXFFields& xf) {
    return Build(bidXF, [&](TBIFFRecordWriter& w) {
        w.U16(xf.font);
        w.U16(xf.format);
        // Locked; a style XF has no parent, a cell XF has the Normal style (XF 0).
        w.U16(xf.style ? 0xFFF5 : 0x0001);
        w.U8(0x20);  // aligned at the bottom, general horizontal alignment
        w.U8(0);     // no rotation
        w.U8(0);     // no indent, context reading order
        w.U8(xf.usedAttributes);
        w.U32(0);  // no borders
        w.U32(0);
        w.U16(0x20C0);  // no pattern: foreground colour 64, background 65
    });
}

TBIFFRecord TXLSWriteStyles::BuiltInStyle(std::uint16_t xf, std::uint8_t builtInId) {
    return Build(bidSTYLE, [&](TBIFFRecordWriter& w) {
        w.U16(static_cast<std::uint16_t>(0x8000 | xf));
        w.U8(builtInId);
        w.U8(0xFF);  // no outline level
    });
}

void TXLSWriteStyles::Write(TBIFFRecordWriter& w, const std::vector<TBIFFRecord>& styles) {
    for (const TBIFFRecord& r : styles) w.Record(r);
}

}  // namespace mt
