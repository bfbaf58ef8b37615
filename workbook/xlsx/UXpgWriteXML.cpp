/*
 * Builds XML text by appending to a string the caller owns. Attr calls collect escaped attributes
 * in attrs_, and the next Begin, Empty or Leaf writes them into its tag and clears them, so
 * attributes must be added before their tag. No stack of open elements is kept: the caller has to
 * pair each Begin with an End of the same name. The static helpers keep no state and turn texts,
 * numbers and cell positions into the form the parts need.
 */
#include "workbook/xlsx/UXpgWriteXML.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/UErrors.h"
#include "workbook/common/UXLSLimits.h"

namespace mt {

// Has to come before any tag, since XML allows a declaration only at the very start.
void TXpgWriteXML::Declaration() { out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r"; }

TXpgWriteXML& TXpgWriteXML::Attr(std::string_view name, std::string_view value) {
    attrs_ += ' ';
    attrs_ += name;
    attrs_ += "=\"";
    Escape(attrs_, value);
    attrs_ += '"';
    // The limit covers all attributes waiting for one tag together, counted after escaping. The
    // text that went over it is still in attrs_ when this raises.
    if (attrs_.size() > kMaxWrittenAttrBytes) throw Exception("Write XML buffer owerflow");
    return *this;
}

TXpgWriteXML& TXpgWriteXML::Attr(std::string_view name, long long value) { return Attr(name, std::to_string(value)); }

void TXpgWriteXML::Begin(std::string_view tag) {
    out_ += '<';
    out_ += tag;
    out_ += attrs_;
    out_ += ">\r";
    attrs_.clear();
}

void TXpgWriteXML::Empty(std::string_view tag) {
    out_ += '<';
    out_ += tag;
    out_ += attrs_;
    out_ += "/>\r";
    attrs_.clear();
}

// Leaves attrs_ alone: attributes still waiting here would go to the next opening tag.
void TXpgWriteXML::End(std::string_view tag) {
    out_ += "</";
    out_ += tag;
    out_ += ">\r";
}

void TXpgWriteXML::Leaf(std::string_view tag, std::string_view text) {
    out_ += '<';
    out_ += tag;
    out_ += attrs_;
    // Cleared before the test for empty text, so that both ways out leave nothing for the next
    // tag.
    attrs_.clear();
    if (text.empty()) {
        out_ += "/>\r";
        return;
    }
    out_ += '>';
    Escape(out_, text);
    out_ += "</";
    out_ += tag;
    out_ += ">\r";
}

void TXpgWriteXML::Escape(std::string& out, std::string_view text) {
    // Everything before start is already in out; unchanged runs are copied in one piece when a
    // replacement or the end is reached.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* rep;
        switch (text[i]) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '"': rep = "&quot;"; break;
            case '\'': rep = "&apos;"; break;
            default: continue;
        }
        out.append(text.data() + start, i - start);
        out += rep;
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

namespace {
// The bytes EscapeCellText may have to replace.
constexpr std::array<bool, 256> kMayEscape = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
    for (unsigned char c : {'&', '<', '>', '"', '\''}) t[c] = true;
    // First byte of U+FFFE and U+FFFF in UTF-8, but of many ordinary characters too, so the loop
    // has to look at the bytes after it.
    t[0xEF] = true;
    return t;
}();
}  // namespace

void TXpgWriteXML::EscapeCellText(std::string& out, std::string_view text) {
    // Most texts need nothing: one quick scan, then a single copy.
    std::size_t first = 0;
    while (first < text.size() && !kMayEscape[static_cast<unsigned char>(text[first])]) ++first;
    if (first == text.size()) {
        out += text;
        return;
    }
    std::size_t start = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Must pick out the same bytes as kMayEscape: one missing from the table could be skipped
        // by the quick scan.
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'' && c != 0xEF) continue;
        // A raw CR would read back as LF (XML normalises line ends), so it is escaped like the others.
        if (c == '\t' || c == '\n') continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case 0xEF:
                // U+FFFE and U+FFFF are not XML characters either.
                if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                    (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
                    // The two are EF BF BE and EF BF BF; the mask above ignores the last bit,
                    // which decides here.
                    out += static_cast<unsigned char>(text[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
                    i += 2;
                    start = i + 1;
                } else {
                    // Another character, such as EF BC 81: its first byte is written here, the
                    // rest goes with the next run.
                    out += static_cast<char>(c);
                }
                break;
            default: {
                // Exactly enough: "_x001F_" is seven characters and the terminating null.
                char buf[8];
                std::snprintf(buf, sizeof buf, "_x%04X_", c);
                out += buf;
            }
        }
    }
    out.append(text.data() + start, text.size() - start);
}

void TXpgWriteXML::AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        // XML schema numbers aside, infinities and NaN have no digits to write, so they become
        // zero.
        out += "0";
        return;
    }
    char buf[40];
    // The shortest text that reads back as the same double: 15 digits alone would change values
    // such as 1/3 on every save.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    const auto e = s.find('e');
    if (e == std::string_view::npos) {
        out += s;
        return;
    }
    // Rewrites the exponent: "1e+20" becomes "1E20" and "1.5e-07" becomes "1.5E-7". The loop
    // dropping zeros always leaves one digit.
    out.append(s.data(), e);
    out += 'E';
    std::size_t i = e + 1;
    if (s[i] == '-') {
        out += '-';
        ++i;
    } else if (s[i] == '+') {
        ++i;
    }
    while (i + 1 < s.size() && s[i] == '0') ++i;
    out.append(s.data() + i, s.size() - i);
}

std::string TXpgWriteXML::FormatNumber(double value) {
    std::string s;
    AppendNumber(s, value);
    return s;
}

std::string TXpgWriteXML::ColumnName(int col) {
    std::string name;
    // Letters come out last first, in base 26 without a zero digit, hence the c - 1. For col 27, c
    // is 28 and gives 'B', then 1 and gives 'A': "AB".
    for (int c = col + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

// Both indexes count from zero: column 27, row 0 is "AB1".
std::string TXpgWriteXML::CellRef(int col, int row) { return ColumnName(col) + std::to_string(row + 1); }

}  // namespace mt
