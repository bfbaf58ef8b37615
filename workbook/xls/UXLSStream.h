#pragma once
// Reading a BIFF record stream: the records one after another, each checked against the stream's
// end and the version's longest record, and a cursor over a record's data that runs on into the
// CONTINUE records after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/common/UByteOrder.h"

namespace mt {

struct TBIFFRecordView {
    std::uint16_t id = 0;
    std::string_view data;
    std::size_t offset = 0;  // of the record's header in the stream
};

class TBIFFRecordReader {
public:
    TBIFFRecordReader(std::string_view stream, std::size_t maxData) : stream_(stream), maxData_(maxData) {}

    bool AtEnd() const { return pos_ >= stream_.size(); }
    // Raises "Bad record in file" when the header is cut, the data passes the stream's end or the
    // longest record, or the id has the top bit set (those are the lists' placeholders).
    TBIFFRecordView Next();
    // The id of the next record, or -1 when no whole header follows.
    int PeekId() const;
    std::size_t Offset() const { return pos_; }
    // Records read so far.
    std::size_t Count() const { return count_; }

private:
    std::string_view stream_;
    std::size_t maxData_;
    std::size_t pos_ = 0, count_ = 0;
};

// Little-endian fields of a record's data, then of each piece added (the CONTINUE records that
// follow it). Integers and raw bytes run from one piece into the next; the characters of a BIFF8
// string do too, but each piece they go on in starts with a flag byte that says whether its
// characters take one byte or two. Reading past the last piece raises "Record too short".
class TBIFFCursor {
public:
    explicit TBIFFCursor(std::string_view data) { Add(data); }
    void Add(std::string_view piece);

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    double F64();
    void Skip(std::size_t n);
    // n raw bytes, appended to out (checked before anything is taken).
    void Bytes(std::size_t n, std::string& out);
    // cch characters of a BIFF8 string, as UTF-8.
    std::string Chars(std::size_t cch, bool highByte) {
        std::string buffer;
        return std::string(Chars(cch, highByte, buffer));
    }
    // The same as a view: of the record itself for ASCII text within one record (most texts),
    // else of buffer, which holds the decoded text.
    std::string_view Chars(std::size_t cch, bool highByte, std::string& buffer);
    std::size_t Left() const { return left_; }

private:
    // Moves to the next piece when the current one is used up; false at the end.
    bool Settle();

    std::vector<std::string_view> pieces_;
    std::size_t piece_ = 0, pos_ = 0;
    std::size_t left_ = 0;
};

// The BOF ids of BIFF2, 3, 4 and 5-8.
inline bool IsBOFId(std::uint16_t id) { return id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809; }
// The type of a BOF that starts a substream this reader takes (globals, worksheet, chart); raises
// for a short BOF and for the types it does not take (VB module, macro sheet, workspace, …).
std::uint16_t SubstreamType(const TBIFFRecordView& bof);

// A byte string of an Excel 5 or older file in UTF-8: Windows-1252 for the code pages 1252, 367
// (ASCII) and 32769; every other code page is read as Latin-1.
std::string ByteStringToUtf8(std::string_view bytes, int codePage);

// Fixed fields of one record's data, read after Need has checked its size.
[[noreturn]] void RecordTooShort();
inline void Need(std::string_view data, std::size_t size) {
    if (data.size() < size) RecordTooShort();
}
double F64At(std::string_view d, std::size_t at);

}  // namespace mt
