#pragma once
// What the part readers of UXLSReadXLSX share: XML names, part folders, root attributes and the
// texts of cells. Private to the UXLSReadXLSX sources.
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/xlsx/UXmlReader.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt::xlsxread {

// The local name of a qualified XML name ("x:c" -> "c").
inline const char* Local(const char* name) {
    const char* local = name;
    for (const char* p = name; *p; ++p)
        if (*p == ':') local = p + 1;
    return local;
}

inline std::string Folder(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// Attributes of a root element beyond the default and r namespaces, written again on save.
inline std::string ExtraRootAttrs(TXmlAttrs attrs) {
    std::string extra;
    for (int i = 0; attrs[i]; i += 2) {
        const std::string n = attrs[i];
        if (n == "xmlns" || n == "xmlns:r") continue;
        extra += " " + n + "=\"";
        TXpgWriteXML::Escape(extra, attrs[i + 1]);
        extra += '"';
    }
    return extra;
}

// Decodes the _xHHHH_ escapes of characters that XML cannot hold; other escapes stay as stored.
inline void DecodeControlEscapesInPlace(std::string& text) {
    std::size_t pos = 0;
    while ((pos = text.find("_x", pos)) != std::string::npos) {
        unsigned v = 0;
        if (pos + 7 <= text.size() && text[pos + 6] == '_') {
            const auto r = std::from_chars(text.data() + pos + 2, text.data() + pos + 6, v, 16);
            // "_x005F_" is an escaped underscore: what follows it is literal text.
            if (r.ptr == text.data() + pos + 6 && v == 0x5F) {
                text.replace(pos, 7, "_");
                pos += 1;
                continue;
            }
            if (r.ptr == text.data() + pos + 6 && ((v < 0x20 && v != 9 && v != 10) || v == 0xFFFE || v == 0xFFFF)) {
                std::string ch;
                AppendUtf8(ch, v);
                text.replace(pos, 7, ch);
                pos += ch.size();
                continue;
            }
        }
        pos += 2;
    }
}

// A longer text than a cell holds ends the read as soon as it passes that, so a small file cannot
// inflate into a text that fills the memory.
[[noreturn]] inline void TextTooLong(const std::string& where) {
    throw Exception("A text in " + where + " is longer than " + std::to_string(kMaxCellUnits) +
                    " characters, more than a workbook cell can hold");
}

// While a text is gathered: one of more bytes than the longest escaped form of a cell's text is too
// long whatever it holds.
inline void AppendCellText(std::string& to, std::string_view piece, const std::string& where) {
    to.append(piece);
    if (to.size() > kMaxEscapedCharBytes * kMaxCellUnits) TextTooLong(where);
}

// Once decoded: the exact count.
inline const std::string& CheckedCellText(const std::string& text, const std::string& where) {
    if (text.size() <= kMaxCellUnits) return text;
    std::size_t units = 0;
    for (unsigned char c : text)
        units += static_cast<std::size_t>((c & 0xC0) != 0x80) + static_cast<std::size_t>((c & 0xF8) == 0xF0);
    if (units > kMaxCellUnits) TextTooLong(where);
    return text;
}

}  // namespace mt::xlsxread
