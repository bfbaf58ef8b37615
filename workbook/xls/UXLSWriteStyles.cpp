#include "workbook/xls/UXLSWriteStyles.h"

#include <algorithm>
#include <iterator>

#include "workbook/common/UByteOrder.h"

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

std::uint8_t TXLSWriteStyles::UsedAttributes(std::uint16_t font, std::uint16_t format) {
    // The cell's own number format and font, rather than its style's.
    return static_cast<std::uint8_t>((format ? 0x04 : 0) | (font ? 0x08 : 0));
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

namespace {
std::uint16_t At16(const std::string& d, std::size_t at) { return at + 2 <= d.size() ? GetU16(d, at) : 0; }

// The text of a FORMAT record (id, character count, flag byte, characters), for comparing.
std::u16string FormatText(const std::string& d) {
    std::u16string text;
    const std::size_t count = At16(d, 2);
    if (d.size() < 5) return text;
    const bool wide = (d[4] & 1) != 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 5 + (wide ? 2 * i : i);
        if (at + (wide ? 2 : 1) > d.size()) break;
        text.push_back(wide ? At16(d, at) : static_cast<unsigned char>(d[at]));
    }
    return text;
}

// Where a record of the kind goes: after the last of its kind, else after the last of the kinds
// before it.
std::vector<TBIFFRecord>::iterator PlaceFor(std::vector<TBIFFRecord>& styles,
                                            std::initializer_list<std::uint16_t> kinds) {
    for (std::uint16_t kind : kinds) {
        const auto last =
            std::find_if(styles.rbegin(), styles.rend(), [&](const TBIFFRecord& r) { return r.id == kind; });
        if (last != styles.rend()) return last.base();
    }
    return styles.begin();
}
}  // namespace

std::uint16_t TXLSWriteStyles::AddCellXF(std::vector<TBIFFRecord>& styles, const std::string& formatCode, bool bold) {
    std::uint16_t format = 0;
    if (!formatCode.empty()) {
        const std::u16string wanted(formatCode.begin(), formatCode.end());
        int found = -1, highest = 163;
        for (const TBIFFRecord& r : styles) {
            if (r.id != bidFORMAT) continue;
            highest = std::max<int>(highest, At16(r.data, 0));
            if (found < 0 && FormatText(r.data) == wanted) found = At16(r.data, 0);
        }
        if (found < 0) {
            found = highest + 1;
            styles.insert(PlaceFor(styles, {bidFORMAT, bidFONT}),
                          Format(static_cast<std::uint16_t>(found), formatCode));
        }
        format = static_cast<std::uint16_t>(found);
    }
    std::uint16_t font = 0;
    if (bold) {
        // The first font with the weight of bold; BIFF8 has no font 4, so the fifth record is font 5.
        std::string data;
        std::vector<std::string> fonts;
        for (const TBIFFRecord& r : styles)
            if (r.id == bidFONT) fonts.push_back(r.data);
        if (!fonts.empty() && fonts.front().size() >= 8) {
            data = fonts.front();
            // The weight, and the old bold bit that some readers still go by.
            data[2] = static_cast<char>(data[2] | 1);
            data[6] = static_cast<char>(700 & 0xFF);
            data[7] = static_cast<char>(700 >> 8);
        } else {
            data = Font("Arial", 200, 700).data;
            data[2] = static_cast<char>(data[2] | 1);
        }
        const auto same = std::find(fonts.begin(), fonts.end(), data);
        std::size_t n = static_cast<std::size_t>(std::distance(fonts.begin(), same));
        if (same == fonts.end()) styles.insert(PlaceFor(styles, {bidFONT}), TBIFFRecord{bidFONT, data});
        font = static_cast<std::uint16_t>(n < 4 ? n : n + 1);
    }
    // The same cell XF made earlier is taken again.
    TBIFFRecord xf = XF({font, format, false, UsedAttributes(font, format)});
    std::uint16_t index = 0;
    for (const TBIFFRecord& r : styles) {
        if (r.id != bidXF) continue;
        if (r.data == xf.data) return index;
        ++index;
    }
    styles.insert(PlaceFor(styles, {bidXF, bidFORMAT, bidFONT}), std::move(xf));
    return index;
}

void TXLSWriteStyles::Write(TBIFFRecordWriter& w, const std::vector<TBIFFRecord>& styles) {
    for (const TBIFFRecord& r : styles) w.Record(r);
}

}  // namespace mt
