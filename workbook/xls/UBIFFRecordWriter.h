#pragma once
// Appends BIFF records to a workbook stream in memory: a record is begun with its id, its data
// appended in little-endian fields, and its length patched when it ends.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UByteOrder.h"
#include "workbook/xls/UBIFFRecord.h"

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
        PutU16(out_.data() + start_ + 2, static_cast<std::uint16_t>(size));
    }
    void Record(std::uint16_t id, std::string_view data) {
        Begin(id);
        Bytes(data);
        End();
    }
    void Record(const TBIFFRecord& r) { Record(r.id, r.data); }

    void U8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void U16(std::uint16_t v) { AppendU16(out_, v); }
    void U32(std::uint32_t v) { AppendU32(out_, v); }
    void F64(double v) {
        char b[8];
        std::memcpy(b, &v, 8);  // little-endian hosts only, as the rest of the workbook layer
        out_.append(b, 8);
    }
    void Bytes(std::string_view data) { out_.append(data); }
    void Fill(std::size_t count, char byte) { out_.append(count, byte); }
    // A text as UTF-16LE, cut to maxUnits units (never inside a surrogate pair).
    static std::string Utf16LE(std::string_view utf8, std::size_t maxUnits) {
        std::u16string units = Utf8ToUtf16(utf8);
        if (units.size() > maxUnits) {
            const bool splitsPair = units[maxUnits] >= 0xDC00 && units[maxUnits] <= 0xDFFF;
            units.resize(splitsPair ? maxUnits - 1 : maxUnits);
        }
        std::string out;
        out.reserve(units.size() * 2);
        for (char16_t u : units) AppendU16(out, u);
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
    void PatchU32(std::size_t at, std::uint32_t v) { PutU32(out_.data() + at, v); }

private:
    std::string& out_;
    std::size_t start_ = 0;
};

}  // namespace mt
