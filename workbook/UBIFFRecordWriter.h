#pragma once
// Appends BIFF records to a workbook stream in memory: a record is begun with its id, its data
// appended in little-endian fields, and its length patched when it ends.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/base/UErrors.h"
#include "app/base/UStrUtils.h"
#include "workbook/UBIFFRecord.h"

namespace mt {

class TBIFFRecordWriter {
public:
    explicit TBIFFRecordWriter(std::string& out) : out_(out) {}

    std::size_t Position() const { return out_.size(); }

    void Begin(std::uint16_t id) {
        start_ = out_.size();
        U16(id);
        U16(0);
    }
    // Bytes of data since Begin.
    std::size_t DataSize() const { return out_.size() - start_ - 4; }
    std::size_t RecordStart() const { return start_; }
    void End() {
        const std::size_t size = DataSize();
        if (size > 0xFFFF) throw Exception("BIFF record too long");
        out_[start_ + 2] = static_cast<char>(size & 0xFF);
        out_[start_ + 3] = static_cast<char>(size >> 8);
    }
    void Record(std::uint16_t id, std::string_view data) {
        Begin(id);
        Bytes(data);
        End();
    }
    void Record(const TBIFFRecord& r) { Record(r.id, r.data); }

    void U8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void U16(std::uint16_t v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        out_.append(b, 2);
    }
    void U32(std::uint32_t v) {
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
        out_.append(b, 4);
    }
    void F64(double v) {
        char b[8];
        std::memcpy(b, &v, 8);  // little-endian hosts only, as the rest of the workbook layer
        out_.append(b, 8);
    }
    void Bytes(std::string_view data) { out_.append(data); }
    void Fill(std::size_t count, char byte) { out_.append(count, byte); }
    // A text as UTF-16LE, cut to maxUnits units (never inside a surrogate pair).
    static std::string Utf16LE(std::string_view utf8, std::size_t maxUnits) {
        std::string out;
        for (char32_t c : Utf8ToCodePoints(utf8)) {
            const std::size_t units = c > 0xFFFF ? 2 : 1;
            if (out.size() / 2 + units > maxUnits) break;
            if (units == 2) {
                c -= 0x10000;
                Unit(out, static_cast<char16_t>(0xD800 + (c >> 10)));
                Unit(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
            } else {
                Unit(out, static_cast<char16_t>(c));
            }
        }
        return out;
    }
    // A text in code page 1252, as Excel 5 and older files hold it; characters it lacks become "?".
    static std::string Windows1252(std::string_view utf8) {
        static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        std::string out;
        for (char32_t c : Utf8ToCodePoints(utf8)) {
            char b = '?';
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) b = static_cast<char>(c);
            else
                for (int i = 0; i < 32; ++i)
                    if (high[i] && high[i] == c) b = static_cast<char>(0x80 + i);
            out += b;
        }
        return out;
    }
    // Character count (8 bits), flag byte 1, UTF-16LE characters.
    void ShortString(std::string_view utf8) {
        const std::string chars = Utf16LE(utf8, 255);
        U8(static_cast<std::uint8_t>(chars.size() / 2));
        U8(1);
        Bytes(chars);
    }
    // Character count (16 bits), flag byte 1, UTF-16LE characters.
    void LongString(std::string_view utf8) {
        const std::string chars = Utf16LE(utf8, 0xFFFF);
        U16(static_cast<std::uint16_t>(chars.size() / 2));
        U8(1);
        Bytes(chars);
    }
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

private:
    static void Unit(std::string& out, char16_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }

    std::string& out_;
    std::size_t start_ = 0;
};

}  // namespace mt
