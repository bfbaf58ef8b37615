/*
 * Helpers for text held as bytes, normally UTF-8: trimming and comparing, cutting and joining,
 * conversion between encodings, and parsing of integers. Case is folded for ASCII letters only, so
 * the result does not depend on the locale and multi-byte characters pass unchanged. UTF-8 is
 * decoded by DecodeUtf8 and written by AppendUtf8, with code points as the common form between
 * encodings. The functions share no changing state and can be called in any order.
 */
#include "base/UStrUtils.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace mt {

// Strips control characters as well as spaces. The casts matter: where char is signed, bytes from
// 0x80 up would be negative and count as blanks, cutting off UTF-8 letters.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    // ASCII folding never changes a length, so unequal sizes settle the matter at once.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The prefix comes first and the text second; swapping them still compiles. An empty prefix fits
// any text.
bool StartsText(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty()) return s;
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Goes on behind the inserted text, so replacing "a" by "aa" does not find its own output
        // again.
        pos += to.size();
    }
    return s;
}

// Only the outer ends are trimmed: " a, b " split at the comma gives "a" and " b". Empty items are
// kept, and empty text gives one empty item, so the list is never empty. With a tab as delimiter,
// the trimming also removes empty fields at either end.
std::vector<std::string> SplitText(std::string_view text, char delimiter) {
    std::vector<std::string> list;
    std::string rest = Trim(text);
    std::size_t start = 0, pos;
    while ((pos = rest.find(delimiter, start)) != std::string::npos) {
        list.push_back(rest.substr(start, pos - start));
        start = pos + 1;
    }
    list.push_back(rest.substr(start));
    return list;
}

std::string JoinText(const std::vector<std::string>& items, std::string_view delimiter) {
    std::string r;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) r += delimiter;
        r += items[i];
    }
    return r;
}

std::string DequoteText(std::string_view text, char quote) {
    std::string r;
    if (!text.empty() && text.front() == quote) {
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] == quote) {
                // A doubled quote inside quoted text stands for one quote; a single one ends the
                // text, and what follows it is dropped.
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    r += quote;
                    ++i;
                    continue;
                }
                break;
            }
            r += text[i];
        }
        // With nothing collected the raw text is taken back for the checks below: a bare pair of
        // quotes is then cleared by the last of them, while a single quote character stays.
        if (r.empty()) r = std::string(text);
    } else {
        r = std::string(text);
    }
    // A quote at one end only is removed, so abc" gives abc.
    if (!r.empty() && r.front() == quote && r.back() != quote) r.erase(0, 1);
    else if (!r.empty() && r.back() == quote && r.front() != quote) r.pop_back();
    if (r.size() == 2 && r[0] == quote && r[1] == quote) r.clear();
    return r;
}

// Cuts at the first marker. An empty result can mean that the marker is missing or that nothing
// follows it.
std::string TextAfter(std::string_view text, std::string_view marker) {
    const auto p = text.find(marker);
    return p == std::string_view::npos ? std::string() : std::string(text.substr(p + marker.size()));
}

std::string TextBefore(std::string_view text, std::string_view marker) {
    const auto p = text.find(marker);
    return p == std::string_view::npos ? std::string() : std::string(text.substr(0, p));
}

std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
    const auto p = text.find(startMarker);
    if (p == std::string_view::npos) return {};
    const auto from = p + startMarker.size();
    // The search starts behind the start marker, so both markers may be the same: "|a|" with "|"
    // twice gives "a".
    const auto q = text.find(endMarker, from);
    if (q == std::string_view::npos) return {};
    return std::string(text.substr(from, q - from));
}

// The width counts code points, not bytes: "é" takes two bytes but counts as one, so a length of 3
// adds two fill characters. Longer text is returned uncut.
std::string LeftPad(std::string_view text, std::size_t length, char fill) {
    const std::size_t n = Utf8Length(text);
    return n >= length ? std::string(text) : std::string(length - n, fill) + std::string(text);
}

std::string LineBreaksToBlanks(std::string_view text) {
    std::string r(text);
    for (char& c : r)
        if (c == '\r' || c == '\n') c = ' ';
    return r;
}

// Drops whole code points by stepping back over continuation bytes (10xxxxxx) to the lead byte.
// For "aé", three bytes long, a count of 1 moves the end from 3 to 1 and leaves "a". A count
// beyond the text gives an empty string.
std::string DropLastChars(std::string_view text, std::size_t count) {
    std::size_t end = text.size();
    while (count > 0 && end > 0) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        --count;
    }
    return std::string(text.substr(0, end));
}

std::string DropTrailingChar(std::string_view text, char c) {
    if (!text.empty() && text.back() == c) text.remove_suffix(1);
    return std::string(text);
}

std::string BytesToHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(bytes.size() * 2);
    // The unsigned loop variable keeps both digit indexes within 0 to 15; a negative char would
    // index before the table.
    for (unsigned char b : bytes) {
        r += digits[b >> 4];
        r += digits[b & 15];
    }
    return r;
}

namespace {
// Decodes one code point at s[i]; returns its length in bytes, 0 when the bytes are not UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    // Callers must pass an i inside s, and may use cp only when the result is not 0, since a
    // failed decode can leave a partial value in it.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        // The smallest code point that needs this length; anything below it is an overlong form,
        // such as C0 80 for 0, and is refused at the end.
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}
}  // namespace

std::u32string Utf8ToCodePoints(std::string_view s) {
    std::u32string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        const std::size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) {
            r += U'\uFFFD';
            // Moves on by one byte only, so a valid character right after a bad byte is still
            // found. Each bad byte gives its own U+FFFD.
            ++i;
        } else {
            r += cp;
            i += n;
        }
    }
    return r;
}

// Writes the shortest form and checks nothing: surrogates and values above 0x10FFFF must be kept
// out by the caller. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string CodePointsToUtf8(std::u32string_view cps) {
    std::string r;
    r.reserve(cps.size());
    for (char32_t cp : cps) AppendUtf8(r, cp);
    return r;
}

// Counts the bytes that are not continuation bytes, without checking that the text is valid.
std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Runs of ASCII, most of any text, eight bytes at a time.
        std::uint64_t eight;
        // The mask tests the top bit of all eight bytes at once, which is clear in ASCII whatever
        // the byte order. memcpy is used because the address need not be aligned for a 64-bit
        // read.
        while (i + 8 <= s.size() && (std::memcpy(&eight, s.data() + i, 8), (eight & 0x8080808080808080ull) == 0))
            i += 8;
        if (i == s.size()) break;
        // Handles ASCII bytes that share a block with a non-ASCII one, or that are left in a tail
        // of fewer than eight.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

namespace {

// What the bytes 0x80-0x9F stand for in Windows-1252; U+FFFD for the five it leaves undefined.
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

std::string Cp1252ToUtf8(std::string_view s) {
    std::string r;
    r.reserve(s.size() + s.size() / 4);
    for (unsigned char c : s) {
        // Only 0x80 to 0x9F need the table; the other bytes equal their code points. Byte 0x80
        // becomes U+20AC, three bytes in UTF-8.
        if (c >= 0x80 && c < 0xA0) AppendUtf8(r, kCp1252High[c - 0x80]);
        else AppendUtf8(r, c);
    }
    return r;
}

std::string Utf8ToCp1252(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char32_t c : Utf8ToCodePoints(s)) {
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            // U+FFFD is left out because it fills the undefined table entries and would match one
            // of them; it becomes "?" like other characters without a Windows-1252 byte.
            b = static_cast<char>(c);
        } else if (c != 0xFFFD) {
            for (int i = 0; i < 32; ++i)
                if (kCp1252High[i] == c) b = static_cast<char>(0x80 + i);
        }
        r += b;
    }
    return r;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string r;
    r.reserve(s.size());
    for (char32_t c : Utf8ToCodePoints(s)) {
        if (c >= 0x10000) {
            // Splits the remaining 20 bits over two surrogates: 0x1F600 leaves 0xF600, whose upper
            // ten bits give 0xD83D and lower ten 0xDE00.
            c -= 0x10000;
            r += static_cast<char16_t>(0xD800 + (c >> 10));
            r += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            r += static_cast<char16_t>(c);
        }
    }
    return r;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string r;
    r.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // An odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t lo = unit(i + 2);
            // A high surrogate not followed by a low one becomes U+FFFD by itself; the unit after
            // it is not consumed and gets its own turn.
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                AppendUtf8(r, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(r, (u >= 0xD800 && u <= 0xDFFF) ? U'\uFFFD' : u);
    }
    return r;
}

// Takes an optional sign, then decimal digits, or hex digits after "$" or "0x": "-$1F" gives -31.
// Blanks around the number are allowed, any other stray character fails the call, and value is
// written only on success.
bool TryStrToInt(std::string_view s, std::int64_t& value) {
    std::string t = Trim(s);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size()) return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Tested before multiplying, since signed overflow is undefined. The limit applies to the
        // digits without their sign, so the lowest 64-bit number, whose magnitude is one above
        // INT64_MAX, is refused.
        if (v > (INT64_MAX - d) / base) return false;
        v = v * base + d;
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace mt
