#include "workbook/xls/UXLSWriteSST.h"

#include <algorithm>
#include <vector>

#include "workbook/common/UByteOrder.h"

namespace mt {

namespace {

// A string starts a new record when fewer bytes than this are left in the current one, so its
// header (at most 9 bytes) is never split.
constexpr std::size_t kMinRoomForString = 16;
// EXTSST holds at most this many buckets.
constexpr std::uint32_t kMaxBuckets = 1027;

struct TBucket {
    std::uint32_t position;
    std::uint16_t offset;
};

class TSSTStream {
public:
    explicit TSSTStream(TBIFFRecordWriter& w) : w_(w) {}
    std::size_t Room() const { return kBIFF8MaxRecordData - w_.DataSize(); }
    void Continue() {
        w_.End();
        w_.Begin(bidCONTINUE);
    }
    // Characters: split where the record ends, each continuation starting with the form's flag.
    void Chars(std::string_view bytes, bool oneByte) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            std::size_t take = std::min(Room(), bytes.size() - at);
            if (!oneByte) take &= ~std::size_t{1};
            if (take == 0) {
                Continue();
                w_.U8(oneByte ? 0 : 1);
                continue;
            }
            w_.Bytes(bytes.substr(at, take));
            at += take;
        }
    }
    // Runs and phonetic data: split where the record ends, with no flag.
    void Plain(std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (Room() == 0) Continue();
            const std::size_t take = std::min(Room(), bytes.size() - at);
            w_.Bytes(bytes.substr(at, take));
            at += take;
        }
    }

private:
    TBIFFRecordWriter& w_;
};

}  // namespace

std::uint16_t TXLSWriteSST::StringsPerBucket(std::uint32_t count) {
    const std::uint32_t quotient = count / kMaxBuckets;
    return static_cast<std::uint16_t>(quotient < 7 ? 8 : quotient + 1);
}

void TXLSWriteSST::Write(TBIFFRecordWriter& w, const TXc12DataSST& sst) {
    const std::uint32_t count = sst.Count();
    const std::uint16_t perBucket = StringsPerBucket(count);
    std::vector<TBucket> buckets;
    buckets.reserve(count / perBucket + 1);
    TSSTStream out(w);
    w.Begin(bidSST);
    w.U32(count);
    w.U32(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (out.Room() < kMinRoomForString) out.Continue();
        if (i % perBucket == 0)
            buckets.push_back(
                {static_cast<std::uint32_t>(w.Position()), static_cast<std::uint16_t>(w.Position() - w.RecordStart())});
        const std::string_view bytes = sst.Bytes(i);
        const bool oneByte = bytes.empty() || sst.IsOneByteForm(i);
        // An entry read with runs or phonetic data keeps them: run count, phonetic size, runs,
        // phonetic bytes.
        const std::string* rich = sst.RichXml(i);
        std::uint16_t runs = 0;
        std::uint32_t phonetic = 0;
        std::string_view extra;
        if (rich && rich->size() >= 6) {
            runs = GetU16(*rich, 0);
            phonetic = GetU32(*rich, 2);
            extra = std::string_view(*rich).substr(6);
        }
        w.U16(static_cast<std::uint16_t>(oneByte ? bytes.size() : bytes.size() / 2));
        w.U8(static_cast<std::uint8_t>((oneByte ? 0 : 1) | (runs ? 0x08 : 0) | (phonetic ? 0x04 : 0)));
        if (runs) w.U16(runs);
        if (phonetic) w.U32(phonetic);
        out.Chars(bytes, oneByte);
        out.Plain(extra);
    }
    w.End();

    w.Begin(bidEXTSST);
    w.U16(perBucket);
    for (const TBucket& b : buckets) {
        w.U32(b.position);
        w.U16(b.offset);
        w.U16(0);
    }
    w.End();
}

}  // namespace mt
