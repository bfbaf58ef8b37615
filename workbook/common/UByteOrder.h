#pragma once
// Little-endian fields of the binary formats (compound files, BIFF records): read at an offset of
// a byte string, written at a position, appended to a buffer. Callers check sizes first.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace mt {

inline std::uint16_t GetU16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
inline std::uint32_t GetU32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(GetU16(b, at)) | static_cast<std::uint32_t>(GetU16(b, at + 2)) << 16;
}
inline std::uint64_t GetU64(std::string_view b, std::size_t at) {
    return static_cast<std::uint64_t>(GetU32(b, at)) | static_cast<std::uint64_t>(GetU32(b, at + 4)) << 32;
}

inline void PutU16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
inline void PutU32(char* p, std::uint32_t v) {
    PutU16(p, static_cast<std::uint16_t>(v & 0xFFFF));
    PutU16(p + 2, static_cast<std::uint16_t>(v >> 16));
}
inline void PutU64(char* p, std::uint64_t v) {
    PutU32(p, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
    PutU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline void AppendU16(std::string& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.append(b, 2);
}
inline void AppendU32(std::string& out, std::uint32_t v) {
    AppendU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    AppendU16(out, static_cast<std::uint16_t>(v >> 16));
}
// 16-bit fields one after another, as the data of a small record.
inline std::string U16Fields(std::initializer_list<std::uint16_t> values) {
    std::string out;
    for (std::uint16_t v : values) AppendU16(out, v);
    return out;
}

}  // namespace mt
