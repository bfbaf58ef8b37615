/*
 * Opens a ZIP archive, lists its entries and hands out their bytes, copied or inflated. The
 * constructor fills the entry list from the central directory or, when no end record turns up,
 * from a walk over the local headers; it then indexes the list by lower-cased name. From then on
 * the list stays as it is, so the const methods work from fixed offsets. Callers look up an entry
 * and pass it to Read, which feeds a sink piece by piece, or to ReadAll, which gathers those
 * pieces in a string. File access after opening goes through ReadAt, which checks each range
 * against the size taken at opening.
 */
#include "workbook/xlsx/UXLSZipReader.h"

#include <isa-l/igzip_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"

namespace mt {

namespace {
constexpr const char* kNotZip = "File is not a valid ZIP file";
// Entries are read and inflated in pieces of at most this size; inflated into no less than kMinOut.
constexpr std::uint64_t kPiece = 1u << 18, kMinOut = 1u << 16;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more shifted by 24
// would not fit a signed int. Bytes 50 4B 05 06 give 0x06054b50.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t U64(const std::uint8_t* p) { return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32; }
}  // namespace

// Gives back a reference to one value shared by all readers, so assigning to the result changes
// the limit for every later check.
std::uint64_t& TXLSZipReader::MaxEntrySize() {
    static std::uint64_t limit = kDefaultMaxEntrySize;
    return limit;
}

TXLSZipReader::TXLSZipReader(const std::string& fileName) {
    file_ = std::fopen(fileName.c_str(), "rb");
    if (!file_) throw EInOutError(errno, fileName, "read");
    try {
        if (fseeko(file_, 0, SEEK_END) != 0) throw EInOutError(errno, fileName, "read");
        fileSize_ = static_cast<std::uint64_t>(ftello(file_));
        // False means that no end record was found and nothing was added yet, so the walk starts
        // with an empty list. A directory that is found but damaged raises instead and is not
        // walked.
        if (!ReadCentralDirectory()) WalkLocalHeaders();
        // The first entry of a name is the one found.
        byName_.reserve(entries_.size());
        // The index holds positions in entries_, not copies, so entries_ must not be reordered or
        // shortened once this is built.
        for (std::size_t i = 0; i < entries_.size(); ++i) byName_.emplace(LowerCase(entries_[i].name), i);
    } catch (...) {
        // No destructor runs for a constructor that raises.
        std::fclose(file_);
        throw;
    }
}

TXLSZipReader::~TXLSZipReader() {
    if (file_) std::fclose(file_);
}

// Positioned reads: entries may be read from several threads at once.
bool TXLSZipReader::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    // Subtracting keeps the test from overflowing, which offset + size could do with values taken
    // from the archive. With a file of 100 bytes, offset 90 and size 20, 20 > 10 refuses the read;
    // offset 100 with size 0 passes.
    if (offset > fileSize_ || size > fileSize_ - offset) return false;
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        // pread takes its own offset and leaves the shared file position alone. It may return
        // fewer bytes than asked for, hence the loop.
        const ssize_t n = pread(fileno(file_), out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero here means the file has become shorter since its size was taken.
        if (n <= 0) return false;
        out += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TXLSZipReader::ReadCentralDirectory() {
    // The end record takes 22 bytes without its comment, so a shorter file cannot hold one; this
    // also keeps fileSize_ - 22 below from wrapping.
    if (fileSize_ < 22) return false;
    // Search the end record backwards in growing windows.
    std::uint64_t eocd = UINT64_MAX;
    std::vector<std::uint8_t> buf;
    // The end record may be followed by a comment of up to 65535 bytes, which the last window
    // covers. Most files match in the first, small read.
    for (std::uint64_t window : {256ull, 1024ull, 65536ull + 22}) {
        const std::uint64_t last = fileSize_ - 22;
        // For a file of 1000 bytes, last is 978 and the first window starts at 722, so 278 bytes
        // are read and a whole record fits at every position tried.
        const std::uint64_t from = last > window ? last - window : 0;
        buf.resize(static_cast<std::size_t>(fileSize_ - from));
        if (!ReadAt(from, buf.data(), buf.size())) return false;
        // Testing before the decrement visits last down to from, both included, and ends properly
        // when from is 0, where an unsigned p >= from would never turn false.
        for (std::uint64_t p = last + 1; p-- > from;) {
            const std::uint8_t* q = buf.data() + (p - from);
            if (U32(q) == 0x06054b50) {
                eocd = p;
                break;
            }
        }
        if (eocd != UINT64_MAX || from == 0) break;
    }
    if (eocd == UINT64_MAX) return false;
    std::uint8_t rec[22];
    if (!ReadAt(eocd, rec, 22)) return false;
    std::uint64_t count = U16(rec + 10);
    std::uint64_t dirSize = U32(rec + 12);
    std::uint64_t dirOffset = U32(rec + 16);
    // ZIP64: the locator just before the end record points to the ZIP64 end record.
    if (eocd >= 20) {
        std::uint8_t loc[20];
        if (ReadAt(eocd - 20, loc, 20) && U32(loc) == 0x07064b50) {
            std::uint8_t z[56];
            // Once the locator is there, the 32-bit values are not fallen back on: a ZIP64 record
            // that cannot be read or has the wrong signature ends in an error.
            if (!ReadAt(U64(loc + 8), z, 56) || U32(z) != 0x06064b50) throw Exception(kNotZip);
            count = U64(z + 32);
            dirSize = U64(z + 40);
            dirOffset = U64(z + 48);
        }
    }
    // Checked before the directory is allocated, so its size never exceeds that of the file. A
    // directory header takes at least 46 bytes: 460 bytes allow a count of up to 11 here, and the
    // loop refuses the eleventh when it finds no room for it.
    if (dirOffset > fileSize_ || dirSize > fileSize_ - dirOffset || count > dirSize / 46 + 1) throw Exception(kNotZip);
    std::vector<std::uint8_t> dir(static_cast<std::size_t>(dirSize));
    if (!ReadAt(dirOffset, dir.data(), dir.size())) throw Exception(kNotZip);
    std::size_t p = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (p + 46 > dir.size() || U32(&dir[p]) != 0x02014b50) throw Exception(kNotZip);
        Entry e;
        e.flags = U16(&dir[p + 8]);
        e.method = U16(&dir[p + 10]);
        e.crc = U32(&dir[p + 16]);
        e.compressed = U32(&dir[p + 20]);
        e.uncompressed = U32(&dir[p + 24]);
        const std::size_t nameLen = U16(&dir[p + 28]), extraLen = U16(&dir[p + 30]), commentLen = U16(&dir[p + 32]);
        std::uint64_t headerOffset = U32(&dir[p + 42]);
        // The three lengths are 16-bit values, so the sum cannot overflow; it must be checked
        // before the name and the extra field are read from dir.
        if (p + 46 + nameLen + extraLen + commentLen > dir.size()) throw Exception(kNotZip);
        e.name.assign(reinterpret_cast<const char*>(&dir[p + 46]), nameLen);
        // ZIP64 extra field: the values whose 32-bit fields are all ones, in order.
        for (std::size_t x = p + 46 + nameLen; x + 4 <= p + 46 + nameLen + extraLen;) {
            const std::uint16_t id = U16(&dir[x]), len = U16(&dir[x + 2]);
            // A field that claims to run past the extra area ends the scan, and the values read so
            // far stand.
            if (x + 4 + len > p + 46 + nameLen + extraLen) break;
            if (id == 0x0001) {
                std::size_t f = x + 4;
                const std::size_t end = x + 4 + len;
                // Only marked values are present, so f moves on just for those. If the
                // uncompressed size and the header offset are marked but the compressed size is
                // not, the first 8 bytes are the size and the next 8 the offset.
                if (e.uncompressed == kZipMarker32 && f + 8 <= end) {
                    e.uncompressed = U64(&dir[f]);
                    f += 8;
                }
                if (e.compressed == kZipMarker32 && f + 8 <= end) {
                    e.compressed = U64(&dir[f]);
                    f += 8;
                }
                if (headerOffset == kZipMarker32 && f + 8 <= end) headerOffset = U64(&dir[f]);
            }
            x += 4 + len;
        }
        std::uint8_t local[30];
        if (!ReadAt(headerOffset, local, 30) || U32(local) != 0x04034b50) throw Exception(kNotZip);
        // The name and extra lengths come from the local header, as its extra field may differ in
        // length from the one in the directory. A header at 1000 with a name of 11 and an extra
        // field of 20 puts the data at 1061.
        e.dataOffset = headerOffset + 30 + U16(local + 26) + U16(local + 28);
        if (e.dataOffset > fileSize_ || e.compressed > fileSize_ - e.dataOffset) throw Exception(kNotZip);
        entries_.push_back(std::move(e));
        p += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

// Each break ends the walk but keeps the entries already listed, which is how a cut-off archive
// still gives its leading parts.
void TXLSZipReader::WalkLocalHeaders() {
    std::uint64_t offset = 0;
    std::uint8_t h[30];
    while (ReadAt(offset, h, 30) && U32(h) == 0x04034b50) {
        Entry e;
        e.flags = U16(h + 6);
        e.method = U16(h + 8);
        e.crc = U32(h + 14);
        e.compressed = U32(h + 18);
        e.uncompressed = U32(h + 22);
        const std::size_t nameLen = U16(h + 26), extraLen = U16(h + 28);
        std::string name(nameLen, '\0');
        if (!ReadAt(offset + 30, name.data(), nameLen)) break;
        e.name = std::move(name);
        e.dataOffset = offset + 30 + nameLen + extraLen;
        if (e.dataOffset > fileSize_) break;
        if (e.flags & 0x08) {
            // Sizes follow the data: inflate to find where the data ends.
            if (e.method != 8) break;
            std::uint64_t produced = 0, consumed = 0;
            inflate_state st;
            isal_inflate_init(&st);
            // Zero selects raw deflate, without a gzip or zlib wrapper, which is how ZIP stores
            // it.
            st.crc_flag = 0;
            constexpr std::size_t kBuffer = 1u << 16;
            const auto in = std::make_unique_for_overwrite<std::uint8_t[]>(kBuffer);
            const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(kBuffer);
            std::uint64_t pos = e.dataOffset;
            bool ok = false;
            while (pos < fileSize_) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBuffer, fileSize_ - pos));
                if (!ReadAt(pos, in.get(), n)) break;
                st.next_in = in.get();
                st.avail_in = static_cast<std::uint32_t>(n);
                do {
                    // The output is only counted, so the same buffer is overwritten each round. A
                    // full buffer may mean that more is waiting, hence another round before new
                    // input is read.
                    st.next_out = out.get();
                    st.avail_out = static_cast<std::uint32_t>(kBuffer);
                    if (isal_inflate(&st) < 0) break;
                    produced += kBuffer - st.avail_out;
                } while (st.avail_out == 0 && st.block_state != ISAL_BLOCK_FINISH);
                consumed += n - st.avail_in;
                pos += n;
                if (st.block_state == ISAL_BLOCK_FINISH) {
                    ok = true;
                    break;
                }
                // Leaves ok false, so an entry that inflates beyond the limit is not listed and
                // the walk ends there.
                if (produced > MaxEntrySize()) break;
            }
            if (!ok) break;
            e.compressed = consumed;
            e.uncompressed = produced;
            std::uint64_t next = e.dataOffset + consumed;
            std::uint8_t sig[4];
            // The signature before the trailing CRC and sizes is optional. With data ending at
            // 500, the next header is looked for at 516 when it is present and at 512 when it is
            // not.
            if (ReadAt(next, sig, 4) && U32(sig) == 0x08074b50) next += 4;
            next += 12;
            entries_.push_back(std::move(e));
            offset = next;
            continue;
        }
        // An entry whose data is cut off is left out, not listed with a shorter size.
        if (e.compressed > fileSize_ - e.dataOffset) break;
        offset = e.dataOffset + e.compressed;
        entries_.push_back(std::move(e));
    }
    if (entries_.empty()) throw Exception(kNotZip);
}

// The pointer leads into entries_ and is valid as long as the reader lives.
const TXLSZipReader::Entry* TXLSZipReader::Find(const std::string& name) const {
    const auto it = byName_.find(LowerCase(name));
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

void TXLSZipReader::Read(const Entry& e, const std::function<void(std::string_view)>& sink) const {
    if (e.uncompressed > MaxEntrySize()) throw Exception("Zip entry \"" + e.name + "\" is too large");
    // Buffers no larger than the entry needs, up to a piece, and not cleared: most entries are small
    // (relationships, carried parts), and every byte is written before it is read.
    const auto inSize = static_cast<std::size_t>(std::clamp<std::uint64_t>(e.compressed, 1, kPiece));
    const auto in = std::make_unique_for_overwrite<std::uint8_t[]>(inSize);
    std::uint64_t pos = e.dataOffset, left = e.compressed;
    if (e.method == 0) {
        // Stored bytes go to the sink as they are; for an entry of size 0 the sink is not called
        // at all.
        while (left > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(inSize, left));
            if (!ReadAt(pos, in.get(), n)) throw Exception(kNotZip);
            sink(std::string_view(reinterpret_cast<const char*>(in.get()), n));
            pos += n;
            left -= n;
        }
        return;
    }
    if (e.method != 8) throw Exception("Zip entry \"" + e.name + "\" uses an unsupported compression method");
    inflate_state st;
    isal_inflate_init(&st);
    // Room for the declared size and a byte more, so that an entry that fits comes in one piece.
    const auto outSize =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(e.uncompressed, kMinOut - 1, kPiece - 1) + 1);
    // A declared size of 1000 gives 65536 bytes, 100000 gives 100001, and 1000000 gives 262144.
    const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(outSize);
    std::uint64_t produced = 0;
    while (st.block_state != ISAL_BLOCK_FINISH) {
        if (st.avail_in == 0) {
            if (left == 0) throw Exception(kNotZip);
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(inSize, left));
            if (!ReadAt(pos, in.get(), n)) throw Exception(kNotZip);
            st.next_in = in.get();
            st.avail_in = static_cast<std::uint32_t>(n);
            pos += n;
            left -= n;
        }
        st.next_out = out.get();
        st.avail_out = static_cast<std::uint32_t>(outSize);
        if (isal_inflate(&st) < 0) throw Exception(kNotZip);
        const std::size_t n = outSize - st.avail_out;
        produced += n;
        // The declared size bounds what a hostile entry may produce.
        if (produced > std::max<std::uint64_t>(e.uncompressed, 1) && (e.flags & 0x08) == 0) throw Exception(kNotZip);
        // Counts what has really come out, whereas the check at the top of the method could only
        // go by the declared size.
        if (produced > MaxEntrySize()) throw Exception("Zip entry \"" + e.name + "\" is too large");
        // The view points into out, which the next round overwrites, so a sink must copy what it
        // wants to keep.
        if (n) sink(std::string_view(reinterpret_cast<const char*>(out.get()), n));
        if (n == 0 && st.avail_in == 0 && left == 0 && st.block_state != ISAL_BLOCK_FINISH) throw Exception(kNotZip);
    }
}

std::string TXLSZipReader::ReadAll(const Entry& e, std::uint64_t maxBytes) const {
    const auto tooLarge = [&] {
        return Exception("Zip entry \"" + e.name + "\" is larger than " + std::to_string(maxBytes >> 20) +
                         " MiB, more than is kept in memory");
    };
    // Turns away an entry by its declared size before anything is read; the check in the sink
    // below covers one that yields more than it declared.
    if (e.uncompressed > maxBytes) throw tooLarge();
    std::string data;
    Read(e, [&](std::string_view piece) {
        // Tested before appending, so data never grows beyond maxBytes. The exception passes
        // through Read, whose buffers free themselves.
        if (data.size() + piece.size() > maxBytes) throw tooLarge();
        data.append(piece);
    });
    return data;
}

}  // namespace mt
