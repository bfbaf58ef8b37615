/*
 * Splits a BIFF stream into records and decodes their fields, from single bytes up to UTF-8 text.
 * Records and cursor pieces are views, so the stream's bytes must outlive them. A cursor's
 * integer, raw-byte and skip reads cross piece boundaries through Settle, while Chars crosses them
 * itself because it must consume a flag byte there. left_ counts the unread bytes of all pieces,
 * so Skip and Bytes can refuse a request before moving.
 */
#include "workbook/xls/UXLSStream.h"

#include <algorithm>
#include <cstring>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/xls/UBIFFRecord.h"

namespace mt {

void RecordTooShort() { throw Exception("Record too short"); }

// Builds the bits arithmetically, low half first, so the host's byte order does not matter; memcpy
// then reinterprets them without breaking aliasing rules.
double F64At(std::string_view d, std::size_t at) {
    const std::uint64_t bits = static_cast<std::uint64_t>(GetU32(d, at)) | static_cast<std::uint64_t>(GetU32(d, at + 4))
                                                                               << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TBIFFRecordView TBIFFRecordReader::Next() {
    // pos_ advances only by checked sizes and so never passes the end, which keeps this unsigned
    // subtraction from wrapping.
    if (stream_.size() - pos_ < 4) throw Exception("Bad record in file");
    TBIFFRecordView r;
    r.offset = pos_;
    r.id = GetU16(stream_, pos_);
    const std::size_t size = GetU16(stream_, pos_ + 2);
    if ((r.id & 0x8000) != 0 || size > maxData_ || size > stream_.size() - pos_ - 4)
        throw Exception("Bad record in file");
    r.data = stream_.substr(pos_ + 4, size);
    pos_ += 4 + size;
    ++count_;
    return r;
}

std::uint16_t SubstreamType(const TBIFFRecordView& bof) {
    if (bof.data.size() < 4) throw Exception("Invalid BOF size");
    const std::uint16_t type = GetU16(bof.data, 2);
    // Tested before the general check so that a workspace gets its own message.
    if (type == btWorkspace) throw Exception("BIFF4 Workbook unhandled");
    if (type != btGlobals && type != btWorksheet && type != btChart) throw Exception("Invalid sheet type in file");
    return type;
}

int TBIFFRecordReader::PeekId() const {
    if (pos_ > stream_.size() || stream_.size() - pos_ < 4) return -1;
    return GetU16(stream_, pos_);
}

void TBIFFCursor::Add(std::string_view piece) {
    pieces_.push_back(piece);
    left_ += piece.size();
}

bool TBIFFCursor::Settle() {
    // A loop, since a piece may be empty. At the very end pos_ stays put, so a piece added later
    // is still picked up.
    while (pos_ == pieces_[piece_].size()) {
        if (piece_ + 1 == pieces_.size()) return false;
        ++piece_;
        pos_ = 0;
    }
    return true;
}

std::uint8_t TBIFFCursor::U8() {
    if (!Settle()) RecordTooShort();
    --left_;
    return static_cast<std::uint8_t>(pieces_[piece_][pos_++]);
}

std::uint16_t TBIFFCursor::U16() {
    // Read in its own statement: two U8 calls in one expression could run in either order and swap
    // the bytes.
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | U8() << 8);
}

std::uint32_t TBIFFCursor::U32() {
    const std::uint32_t lo = U16();
    return lo | static_cast<std::uint32_t>(U16()) << 16;
}

double TBIFFCursor::F64() {
    std::string bytes;
    Bytes(8, bytes);
    return F64At(bytes, 0);
}

void TBIFFCursor::Skip(std::size_t n) {
    if (n > left_) RecordTooShort();
    while (n > 0) {
        // The result can be ignored: n is at most left_, so an unread byte exists.
        Settle();
        const std::size_t take = std::min(n, pieces_[piece_].size() - pos_);
        pos_ += take;
        left_ -= take;
        n -= take;
    }
}

void TBIFFCursor::Bytes(std::size_t n, std::string& out) {
    if (n > left_) RecordTooShort();
    while (n > 0) {
        Settle();
        const std::size_t take = std::min(n, pieces_[piece_].size() - pos_);
        out.append(pieces_[piece_].substr(pos_, take));
        pos_ += take;
        left_ -= take;
        n -= take;
    }
}

std::string_view TBIFFCursor::Chars(std::size_t cch, bool highByte, std::string& buffer) {
    // Most strings are one-byte characters within one piece.
    if (!highByte && pieces_[piece_].size() - pos_ >= cch) {
        const std::string_view bytes = pieces_[piece_].substr(pos_, cch);
        pos_ += cch;
        left_ -= cch;
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return bytes;
        // Each byte is its own code point here, so 0xE9 becomes the two bytes C3 A9.
        buffer.clear();
        for (unsigned char c : bytes) AppendUtf8(buffer, c);
        return buffer;
    }
    std::string utf16;
    while (cch > 0) {
        if (pos_ == pieces_[piece_].size()) {
            // The characters go on in the next piece, after its flag byte (even when none came
            // before it).
            if (piece_ + 1 == pieces_.size() || pieces_[piece_ + 1].empty()) RecordTooShort();
            ++piece_;
            highByte = (pieces_[piece_][0] & 1) != 0;
            pos_ = 1;
            --left_;
        }
        const std::size_t avail = pieces_[piece_].size() - pos_;
        // With 5 two-byte characters wanted and 7 bytes available, 3 are taken; the odd byte left
        // over makes the next pass raise.
        const std::size_t take = std::min(cch, highByte ? avail / 2 : avail);
        // A two-byte character is never split.
        if (take == 0) RecordTooShort();
        const std::string_view bytes = pieces_[piece_].substr(pos_, highByte ? take * 2 : take);
        if (highByte) {
            utf16.append(bytes);
        } else {
            // Widened to UTF-16 so that pieces of both forms join in one string, converted once at
            // the end.
            for (char c : bytes) {
                utf16 += c;
                utf16 += '\0';
            }
        }
        pos_ += bytes.size();
        left_ -= bytes.size();
        cch -= take;
    }
    buffer = Utf16ToUtf8(utf16, false);
    return buffer;
}

std::string ByteStringToUtf8(std::string_view bytes, int codePage) {
    if (codePage == 1252 || codePage == 367 || codePage == 32769) return Cp1252ToUtf8(bytes);
    std::string out;
    // A lower bound: bytes from 0x80 up take more than one byte in UTF-8.
    out.reserve(bytes.size());
    for (unsigned char c : bytes) AppendUtf8(out, c);
    return out;
}

}  // namespace mt
