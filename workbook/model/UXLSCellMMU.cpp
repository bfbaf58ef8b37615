/*
 * Stores the cells of a sheet as packed variable-length entries, one byte string for a row, with
 * the rows grouped in blocks that are allocated when first written. The setters choose the
 * smallest fitting code, build the entry in a local buffer and pass it to Put, which appends it or
 * rebuilds the row around it. Reading walks the row from its first column, using EntrySize to step
 * over entries, and Decode turns the one found into a TXLSCellValue. String cells hold an index
 * into the shared string table, and formula cells hold an index into formulas_, so both must stay
 * valid while the entries exist.
 */
#include "workbook/model/UXLSCellMMU.h"

#include <cmath>
#include <cstring>

#include "base/UErrors.h"
#include "workbook/common/UXLSLimits.h"

namespace mt {

// Codes count from 1, hence the shift by one into the table. A code outside 1 to 7 gives "#N/A",
// the same text as code 7.
const char* ErrorCodeText(int code) {
    static const char* texts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    return code >= 1 && code <= kErrorCodeCount ? texts[code - 1] : "#N/A";
}

// The match is exact, including case. 0 means the text is no error, which is free for that because
// codes start at 1.
int ErrorCodeOf(const std::string& text) {
    for (int c = 1; c <= kErrorCodeCount; ++c)
        if (text == ErrorCodeText(c)) return c;
    return 0;
}

TXLSCellMMU::TXLSCellMMU(TXc12DataSST& sst) : sst_(sst) {}

// Destroying the store does not release its strings in the table; Clear does that.
TXLSCellMMU::~TXLSCellMMU() = default;

// The strings are released first, since their indexes are found in the entries that are dropped
// next.
void TXLSCellMMU::Clear() {
    ForEach([](int, const Row&) { return true; },
            [this](int, int, const TXLSCellValue& v) {
                if (v.type == TXLSCellType::xctString) sst_.Release(v.sstIndex);
            });
    blocks_.clear();
    formulas_.clear();
    entryBytes_ = 0;
}

// An entry is a head byte, an optional two-byte format, then the payload. The low five bits of the
// head are the code and 0x40 says that a format follows. A formatted xcFormulaNumber takes 1 + 2 +
// 4 + 8 = 15 bytes. The sizes must agree with what the setters write and Decode reads, or walking
// a row loses its place.
std::size_t TXLSCellMMU::EntrySize(const std::uint8_t* p) {
    std::size_t size = 1 + ((p[0] & 0x40) ? 2 : 0);
    switch (p[0] & 0x1F) {
        case xcNone:
        case xcBlank: return size;
        case xcInt8:
        case xcBoolean:
        case xcError: return size + 1;
        case xcInt16:
        case xcString16: return size + 2;
        case xcInt32:
        case xcCents:
        case xcTenThousandths:
        case xcFloat32:
        case xcString32: return size + 4;
        case xcDouble: return size + 8;
        case xcFormulaNumber: return size + 4 + 8;
        case xcFormulaString: return size + 4;
        case xcFormulaBoolean:
        case xcFormulaError: return size + 4 + 1;
        // Without a size the next entry cannot be found, so an unknown code ends the walk.
        default: throw Exception("Invalid XLate code");
    }
}

namespace {
// Entries are packed without padding, so a payload may lie at an unaligned address; memcpy reads
// it where a pointer cast could not.
template <typename T>
T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
}  // namespace

// Sets the type, the format and the fields that belong to the type, leaving the others as they
// were. Callers therefore pass a fresh or reset value.
void TXLSCellMMU::Decode(const std::uint8_t* p, TXLSCellValue& v) {
    const std::uint8_t code = p[0] & 0x1F;
    v.formatIndex = (p[0] & 0x40) ? Load<std::uint16_t>(p + 1) : 0;
    const std::uint8_t* d = p + 1 + ((p[0] & 0x40) ? 2 : 0);
    switch (code) {
        case xcBlank: v.type = TXLSCellType::xctBlank; break;
        case xcInt8:
            v.type = TXLSCellType::xctFloat;
            v.number = static_cast<std::int8_t>(d[0]);
            break;
        case xcInt16:
            v.type = TXLSCellType::xctFloat;
            v.number = Load<std::int16_t>(d);
            break;
        case xcInt32:
            v.type = TXLSCellType::xctFloat;
            v.number = Load<std::int32_t>(d);
            break;
        // Scaled integers come back by the same division that NumberCode tested, so the double is
        // identical to the one stored.
        case xcCents:
            v.type = TXLSCellType::xctFloat;
            v.number = Load<std::int32_t>(d) / 100.0;
            break;
        case xcTenThousandths:
            v.type = TXLSCellType::xctFloat;
            v.number = Load<std::int32_t>(d) / 10000.0;
            break;
        case xcFloat32:
            v.type = TXLSCellType::xctFloat;
            v.number = Load<float>(d);
            break;
        case xcDouble:
            v.type = TXLSCellType::xctFloat;
            v.number = Load<double>(d);
            break;
        case xcString16:
            v.type = TXLSCellType::xctString;
            v.sstIndex = Load<std::uint16_t>(d);
            break;
        case xcString32:
            v.type = TXLSCellType::xctString;
            v.sstIndex = Load<std::uint32_t>(d);
            break;
        case xcBoolean:
            v.type = TXLSCellType::xctBoolean;
            v.boolean = d[0] != 0;
            break;
        case xcError:
            v.type = TXLSCellType::xctError;
            v.errorCode = d[0];
            break;
        case xcFormulaNumber:
            v.type = TXLSCellType::xctFloatFormula;
            v.formulaIndex = Load<std::uint32_t>(d);
            v.number = Load<double>(d + 4);
            break;
        // The entry has no room for the result's text; a reader gets the formula index alone.
        case xcFormulaString:
            v.type = TXLSCellType::xctStringFormula;
            v.formulaIndex = Load<std::uint32_t>(d);
            break;
        case xcFormulaBoolean:
            v.type = TXLSCellType::xctBooleanFormula;
            v.formulaIndex = Load<std::uint32_t>(d);
            v.boolean = d[4] != 0;
            break;
        case xcFormulaError:
            v.type = TXLSCellType::xctErrorFormula;
            v.formulaIndex = Load<std::uint32_t>(d);
            v.errorCode = d[4];
            break;
        default: v.type = TXLSCellType::xctNone;
    }
}

// Picks the shortest code that gives back exactly the same double, and sets payload for the
// integer codes. For xcDouble the payload is left alone and the caller stores the value itself.
std::uint8_t TXLSCellMMU::NumberCode(double value, std::int64_t& payload) {
    double intPart;
    const double frac = std::modf(value, &intPart);
    // Zero and values between -1 and 0 leave here as doubles, because their fraction is not above
    // the threshold. Negative zero thus keeps its sign.
    if (intPart == 0 && frac < 1e-8) return xcDouble;
    if (!std::isfinite(value)) return xcDouble;
    // Whole values only: rounding a value to 12 decimals first would change it.
    if (frac == 0) {
        if (value >= -128 && value <= 127) {
            payload = static_cast<std::int64_t>(value);
            return xcInt8;
        }
        if (value >= -32768 && value <= 32767) {
            payload = static_cast<std::int64_t>(value);
            return xcInt16;
        }
        if (value >= -2147483646.0 && value <= 2147483647.0) {
            payload = static_cast<std::int64_t>(value);
            return xcInt32;
        }
        return xcDouble;
    }
    // 12.34 scales to 123400, which is 1234 whole cents, so it becomes xcCents with 1234. 1.2345
    // scales to 12345, which is 123.45 cents, so it becomes xcTenThousandths with 12345.
    const double c = value * 10000.0;
    const double nearest = std::nearbyint(c);
    if (std::fabs(c - nearest) < 1e-8 && value >= -2147483646.0 && value <= 2147483647.0) {
        const double cents = nearest / 100.0;
        // The tolerance above merely selects candidates; the comparison after dividing back
        // decides. Cents are tried first and also reach further: 300000.5 fits as 30000050 cents,
        // while 3000005000 ten-thousandths would overflow 32 bits.
        if (cents == std::trunc(cents) && std::fabs(cents) <= 2147483647.0 && cents / 100.0 == value) {
            payload = static_cast<std::int64_t>(cents);
            return xcCents;
        }
        if (std::fabs(nearest) <= 2147483647.0 && nearest / 10000.0 == value) {
            payload = static_cast<std::int64_t>(nearest);
            return xcTenThousandths;
        }
    }
    return xcDouble;
}

// Writes head, format and payload, and returns the length. Format 0 is left out and read back as
// 0, saving two bytes. The payload's type sets its width, so it must be the one EntrySize expects
// for the code. Formula codes also get 0x80, which relies on their being numbered from
// xcFormulaNumber up.
template <typename T>
std::size_t TXLSCellMMU::Encode(std::uint8_t* out, std::uint8_t code, std::uint16_t format, T payload) {
    std::size_t n = 0;
    out[n++] = static_cast<std::uint8_t>(code | (format ? 0x40 : 0) | (code >= xcFormulaNumber ? 0x80 : 0));
    if (format) {
        std::memcpy(out + n, &format, 2);
        n += 2;
    }
    std::memcpy(out + n, &payload, sizeof payload);
    return n + sizeof payload;
}

// Null means that the row's block was never created. The negative check comes before the index is
// used, as the cast has already turned such a row into a huge number.
TXLSCellMMU::Row* TXLSCellMMU::FindRow(int row) {
    const std::size_t b = static_cast<std::size_t>(row) / kBlockRows;
    if (row < 0 || b >= blocks_.size() || !blocks_[b]) return nullptr;
    return &(*blocks_[b])[static_cast<std::size_t>(row) % kBlockRows];
}

const TXLSCellMMU::Row* TXLSCellMMU::RowAt(int row) const { return const_cast<TXLSCellMMU*>(this)->FindRow(row); }

// Growing blocks_ moves the pointers but not the blocks, so references to rows stay valid until
// Clear.
TXLSCellMMU::Row& TXLSCellMMU::EnsureRow(int row) {
    if (row < 0) throw Exception("Index out of range");
    const std::size_t b = static_cast<std::size_t>(row) / kBlockRows;
    if (b >= blocks_.size()) blocks_.resize(b + 1);
    if (!blocks_[b]) blocks_[b] = std::make_unique<Block>();
    return (*blocks_[b])[static_cast<std::size_t>(row) % kBlockRows];
}

void TXLSCellMMU::ReleaseEntry(const std::uint8_t* p) {
    const std::uint8_t code = p[0] & 0x1F;
    if (code == xcString16 || code == xcString32) {
        TXLSCellValue v;
        Decode(p, v);
        sst_.Release(v.sstIndex);
    }
}

// A row covers the columns from firstCol to firstCol + count - 1 without holes, with a one-byte
// xcNone for an empty cell. That is what lets a column be found by counting entries.
void TXLSCellMMU::Put(int col, int row, const std::uint8_t* entry, std::size_t size, bool releaseOld) {
    if (col < 0) throw Exception("Index out of range");
    Row& r = EnsureRow(row);
    if (r.count == 0) {
        r.data.clear();
        // A new row reserves the largest size that appending has reached so far, which avoids
        // repeated growth when rows are alike.
        if (r.data.capacity() == 0 && lastRowBytes_) r.data.reserve(lastRowBytes_);
        r.firstCol = col;
    }
    const int end = r.firstCol + r.count;
    if (col >= end) {
        // Appending in place, gaps filled with empty entries.
        const std::size_t before = r.data.size();
        // With columns 2 to 4 present, writing column 7 adds two empty entries for 5 and 6, and
        // count goes from 3 to 6.
        r.data.insert(r.data.end(), static_cast<std::size_t>(col - end), std::uint8_t{xcNone});
        r.data.insert(r.data.end(), entry, entry + size);
        r.count += col - end + 1;
        entryBytes_ += r.data.size() - before;
        if (r.data.size() > lastRowBytes_) lastRowBytes_ = r.data.size();
        return;
    }
    std::vector<std::uint8_t> rebuilt;
    rebuilt.reserve(r.data.size() + size + 8);
    if (col < r.firstCol) {
        rebuilt.insert(rebuilt.end(), entry, entry + size);
        // With firstCol 2, writing column 0 puts one empty entry between, for column 1, and count
        // grows by 2.
        rebuilt.insert(rebuilt.end(), static_cast<std::size_t>(r.firstCol - col - 1), std::uint8_t{xcNone});
        rebuilt.insert(rebuilt.end(), r.data.begin(), r.data.end());
        r.count += r.firstCol - col;
        r.firstCol = col;
    } else {
        const std::uint8_t* p = r.data.data();
        for (int c = r.firstCol; c < col; ++c) p += EntrySize(p);
        const std::size_t offset = static_cast<std::size_t>(p - r.data.data());
        const std::size_t oldSize = EntrySize(p);
        // The old entry must be released while r.data still holds it. A caller passing releaseOld
        // as false keeps the old string's reference.
        if (releaseOld) ReleaseEntry(p);
        rebuilt.insert(rebuilt.end(), r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(offset));
        rebuilt.insert(rebuilt.end(), entry, entry + size);
        rebuilt.insert(rebuilt.end(), r.data.begin() + static_cast<std::ptrdiff_t>(offset + oldSize), r.data.end());
    }
    // When the new entry is shorter the unsigned difference wraps around, and the addition wraps
    // it back to the right total.
    entryBytes_ += rebuilt.size() - r.data.size();
    r.data = std::move(rebuilt);
}

// A blank is a cell that exists without a value, unlike xcNone: Get returns true for it and its
// format is kept.
void TXLSCellMMU::SetBlank(int col, int row, std::uint16_t format) {
    std::uint8_t e[4];
    e[0] = static_cast<std::uint8_t>(xcBlank | (format ? 0x40 : 0));
    std::size_t n = 1;
    if (format) {
        std::memcpy(e + 1, &format, 2);
        n = 3;
    }
    Put(col, row, e, n);
}

void TXLSCellMMU::SetNumber(int col, int row, double value, std::uint16_t format) {
    std::uint8_t e[16];
    std::int64_t payload = 0;
    std::size_t n;
    switch (NumberCode(value, payload)) {
        case xcInt8: n = Encode(e, xcInt8, format, static_cast<std::int8_t>(payload)); break;
        case xcInt16: n = Encode(e, xcInt16, format, static_cast<std::int16_t>(payload)); break;
        case xcInt32: n = Encode(e, xcInt32, format, static_cast<std::int32_t>(payload)); break;
        case xcCents: n = Encode(e, xcCents, format, static_cast<std::int32_t>(payload)); break;
        case xcTenThousandths: n = Encode(e, xcTenThousandths, format, static_cast<std::int32_t>(payload)); break;
        default: n = Encode(e, xcDouble, format, value);
    }
    Put(col, row, e, n);
}

// Indexes up to 65535 take two bytes, larger ones four. No reference is added here, though Clear
// and ReleaseEntry give one up, so the caller must already have counted one for this cell.
void TXLSCellMMU::SetStringIndex(int col, int row, std::uint32_t sstIndex, std::uint16_t format, bool releaseOld) {
    std::uint8_t e[16];
    const std::size_t n = sstIndex <= 0xFFFF ? Encode(e, xcString16, format, static_cast<std::uint16_t>(sstIndex))
                                             : Encode(e, xcString32, format, sstIndex);
    Put(col, row, e, n, releaseOld);
}

void TXLSCellMMU::SetBoolean(int col, int row, bool value, std::uint16_t format) {
    std::uint8_t e[8];
    Put(col, row, e, Encode(e, xcBoolean, format, static_cast<std::uint8_t>(value ? 1 : 0)));
}

void TXLSCellMMU::SetError(int col, int row, std::uint8_t code, std::uint16_t format) {
    std::uint8_t e[8];
    Put(col, row, e, Encode(e, xcError, format, code));
}

// Formulas are appended and not removed before Clear, so overwriting a formula cell leaves the
// indexes in other entries valid.
void TXLSCellMMU::SetFormula(int col, int row, TXLSFormula formula, const TXLSCellValue& result, std::uint16_t format) {
    const auto index = static_cast<std::uint32_t>(formulas_.size());
    formulas_.push_back(std::move(formula));
    std::uint8_t e[24];
    std::size_t n;
    switch (result.type) {
        case TXLSCellType::xctStringFormula:
        case TXLSCellType::xctString: n = Encode(e, xcFormulaString, format, index); break;
        case TXLSCellType::xctBooleanFormula:
        case TXLSCellType::xctBoolean:
            // Encode writes the formula index as the payload; the cached result goes right behind
            // it, where Decode looks at offset 4.
            n = Encode(e, xcFormulaBoolean, format, index);
            e[n++] = result.boolean ? 1 : 0;
            break;
        case TXLSCellType::xctErrorFormula:
        case TXLSCellType::xctError:
            n = Encode(e, xcFormulaError, format, index);
            e[n++] = result.errorCode;
            break;
        // Results of other types, an empty one included, are stored as a number.
        default:
            n = Encode(e, xcFormulaNumber, format, index);
            std::memcpy(e + n, &result.number, 8);
            n += 8;
    }
    Put(col, row, e, n);
}

void TXLSCellMMU::Delete(int col, int row) {
    Row* r = FindRow(row);
    // Without this check Put would create the row or widen it just to hold an empty entry.
    if (!r || col < r->firstCol || col >= r->firstCol + r->count) return;
    const std::uint8_t none = xcNone;
    // The entry is replaced by an empty one and the row's range stays as it was, so the row still
    // counts in LastRow.
    Put(col, row, &none, 1);
}

// The walk starts at the row's first column, so the cost grows with the distance to col. False
// covers both a column outside the row's range and an empty entry within it, and value is reset in
// either case.
bool TXLSCellMMU::Get(int col, int row, TXLSCellValue& value) const {
    const Row* r = RowAt(row);
    value = {};
    if (!r || col < r->firstCol || col >= r->firstCol + r->count) return false;
    const std::uint8_t* p = r->data.data();
    for (int c = r->firstCol; c < col; ++c) p += EntrySize(p);
    Decode(p, value);
    return value.type != TXLSCellType::xctNone;
}

// -1 means no cell, while 0 is a cell stored without a format.
int TXLSCellMMU::FormatOf(int col, int row) const {
    TXLSCellValue v;
    return Get(col, row, v) ? v.formatIndex : -1;
}

TXLSRowRecord* TXLSCellMMU::RowRecord(int row) {
    Row* r = FindRow(row);
    return r && r->hasRecord ? &r->record : nullptr;
}

const TXLSRowRecord* TXLSCellMMU::RowRecord(int row) const { return const_cast<TXLSCellMMU*>(this)->RowRecord(row); }

// Marks the record as present, so that RowRecord finds it and LastRow counts the row even without
// cells.
TXLSRowRecord& TXLSCellMMU::EnsureRowRecord(int row) {
    Row& r = EnsureRow(row);
    r.hasRecord = true;
    return r.record;
}

// Searches backwards from the last block and returns a zero-based row, or -1 when no row has
// entries or a record.
int TXLSCellMMU::LastRow() const {
    for (std::size_t b = blocks_.size(); b-- > 0;) {
        if (!blocks_[b]) continue;
        for (std::size_t r = kBlockRows; r-- > 0;)
            if ((*blocks_[b])[r].count > 0 || (*blocks_[b])[r].hasRecord) return static_cast<int>(b * kBlockRows + r);
    }
    return -1;
}

// Counts reserved capacity rather than bytes in use, and leaves out the formulas and the shared
// strings.
std::size_t TXLSCellMMU::MemoryBytes() const {
    std::size_t bytes = blocks_.capacity() * sizeof(void*);
    for (const auto& b : blocks_) {
        if (!b) continue;
        bytes += sizeof(Block);
        for (const Row& r : *b) bytes += r.data.capacity();
    }
    return bytes;
}

}  // namespace mt
