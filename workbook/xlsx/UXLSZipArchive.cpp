/*
 * Writes a ZIP file front to back while deflating large entries on several threads. BeginEntry
 * puts down a header with placeholders, Write gathers bytes in pending_, Submit turns full chunks
 * into jobs, and Drain writes their results in the order they were queued. EndEntry adds the
 * closing chunk, and FinishEntry seeks back to fill in the header. Worker threads touch only their
 * own job, while the file and the entry list belong to the calling thread. Entries must be begun
 * and ended one at a time, and Close must come last, because the directory is built from the
 * finished entries.
 */
#include "workbook/xlsx/UXLSZipArchive.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/UClock.h"
#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"

namespace mt {

// One value shared by all archives and changeable through the reference. Headers and the directory
// are both decided by it, so it must not change while an archive is being written.
std::uint64_t& TXLSZipArchive::Limit32() {
    static std::uint64_t limit = kZipMarker32;
    return limit;
}

// Starts at 1 MiB and is shared by all archives, and also by the worksheet writer, so that a
// flushed buffer is large enough to become a chunk at once.
std::size_t& TXLSZipArchive::ChunkSize() {
    static std::size_t size = 1u << 20;
    return size;
}

// Takes the CRC so far and returns it extended by data, so pieces fed in order give the same
// result as the whole. A new entry starts from 0.
std::uint32_t Crc32(std::uint32_t crc, std::string_view data) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// Each call starts a new deflate state that knows nothing of earlier chunks. That is what lets
// chunks be compressed at the same time, at the cost of matches across their borders.
std::size_t DeflateChunkInto(std::string_view data, bool last, std::string& out,
                             std::unique_ptr<std::uint8_t[]>& levelBuf) {
    isal_zstream stream;
    isal_deflate_init(&stream);
    if (!levelBuf) levelBuf.reset(new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    stream.level = 1;
    stream.level_buf = levelBuf.get();
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.gzip_flag = IGZIP_DEFLATE;
    // A full flush ends the output on a byte border without a final block, so the next chunk's
    // bytes can follow directly. Only the last chunk marks the end of the stream; a mark any
    // earlier would make readers stop there.
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    stream.end_of_stream = last ? 1 : 0;
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<std::uint32_t>(data.size());
    // Only grown: a buffer used again is not cleared again.
    const std::size_t room = data.size() + data.size() / 8 + 1024;
    // The first guess leaves room for data that does not shrink: 1 MiB of input gets 1,180,672
    // bytes.
    if (out.size() < room) out.resize(room);
    std::size_t produced = 0;
    // Output room left over after a call means every byte was taken and flushed.
    for (;;) {
        stream.next_out = reinterpret_cast<std::uint8_t*>(&out[produced]);
        stream.avail_out = static_cast<std::uint32_t>(out.size() - produced);
        if (isal_deflate(&stream) != COMP_OK) throw Exception("Compression failed");
        produced = out.size() - stream.avail_out;
        // A full output buffer does not tell whether more is waiting, so the buffer is doubled and
        // the call repeated. Resizing keeps the bytes made so far, and the next ones go in after
        // them.
        if (stream.avail_out != 0) break;
        out.resize(out.size() * 2);
    }
    return produced;
}

std::string DeflateChunk(std::string_view data, bool last) {
    std::string out;
    std::unique_ptr<std::uint8_t[]> levelBuf;
    // The buffer is larger than the result, so it is cut to the bytes produced.
    out.resize(DeflateChunkInto(data, last, out, levelBuf));
    return out;
}

TXLSZipArchive::TXLSZipArchive(const std::string& fileName)
    : TXLSZipArchive(std::fopen(fileName.c_str(), "wb"), fileName) {}

TXLSZipArchive::TXLSZipArchive(std::FILE* file, std::string fileName) : file_(file), fileName_(std::move(fileName)) {
    // Both ways of opening a file end here, so a failed fopen is reported at this one place.
    if (!file_) throw EInOutError(errno, fileName_);
    const TLocalTime t = ToLocalTime(Now());
    // DOS time has five bits for the hour, six for the minute and five for the second in steps of
    // two: 13:45:30 is stored as 28079. Every entry of the archive gets this same stamp.
    dosTime_ = static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    // The year is stored as an offset from 1980, so an earlier clock is raised to that year to
    // keep the field from going negative.
    dosDate_ = static_cast<std::uint16_t>(((std::max(t.year, 1980) - 1980) << 9) | (t.month << 5) | t.day);
}

std::unique_ptr<TXLSZipArchive> TXLSZipArchive::TemporaryBeside(const std::string& fileName) {
    std::FILE* file = OpenTempFileBeside(fileName);
    if (!file) return nullptr;
    return std::unique_ptr<TXLSZipArchive>(new TXLSZipArchive(file, fileName));
}

// The source must have ended its entry, since its sizes, CRC and data offset are taken over as
// they are. Nothing is deflated again.
void TXLSZipArchive::AddPrepared(const std::string& name, TXLSZipArchive& from) {
    if (from.inEntry_ || from.entries_.empty()) throw Exception("OPC Item is not closed.");
    const Entry& source = from.entries_.back();
    BeginEntry(name, source.reserved64);
    // Both files may still have bytes in their stdio buffers, which must reach the files before
    // they are copied at explicit offsets.
    if (std::fflush(from.file_) != 0 || std::fflush(file_) != 0) throw EInOutError(errno, fileName_);
    const std::uint64_t at = Tell();
    const std::uint64_t copied = CopyFileData(from.file_, source.dataOffset, file_, at, source.compressed);
    // CopyFileData may copy less than asked, down to nothing. The loop below carries on from that
    // point with ordinary reads and writes, so both positions are set first.
    std::uint64_t left = source.compressed - copied;
    Seek(at + copied);
    from.Seek(source.dataOffset + copied);
    std::vector<char> block(std::size_t{1} << 20);
    while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        if (std::fread(block.data(), 1, n, from.file_) != n)
            throw EInOutError(std::ferror(from.file_) ? errno : EIO, fileName_);
        WriteRaw(block.data(), n);
        left -= n;
    }
    Entry& e = entries_.back();
    e.crc = source.crc;
    e.compressed = source.compressed;
    e.uncompressed = source.uncompressed;
    e.method = source.method;
    // EndEntry is not used here: it would append another final block to data that already has one.
    inEntry_ = false;
    FinishEntry();
}

TXLSZipArchive::~TXLSZipArchive() {
    // Workers hold plain pointers to the jobs, so these must not be freed before the threads
    // finish. wait, unlike get, does not rethrow a worker's exception, which a destructor must not
    // let out.
    for (auto& [job, f] : compressing_)
        if (f.valid()) f.wait();
    if (file_) std::fclose(file_);
}

void TXLSZipArchive::WriteRaw(const void* data, std::size_t size) {
    if (size && std::fwrite(data, 1, size, file_) != size) throw EInOutError(errno, fileName_);
}

std::uint64_t TXLSZipArchive::Tell() {
    const auto pos = ftello(file_);
    if (pos < 0) throw EInOutError(errno, fileName_);
    return static_cast<std::uint64_t>(pos);
}

namespace {
// An extra-field id no reader gives a meaning to (the one Android's zipalign pads with).
constexpr std::uint16_t kPaddingExtraId = 0xD935;

// ZIP fields are little-endian. Taking the bytes out by shifts gives that order on any machine:
// 0x0201 is written as 01 02.
void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

void TXLSZipArchive::BeginEntry(const std::string& name, bool mayExceed32Bits) {
    if (inEntry_) throw Exception("There is an active zip");
    // Names are compared in lower case, so two that differ only in case are refused as duplicates.
    if (!names_.insert(LowerCase(name)).second) throw Exception("Duplicate file \"" + name + "\" in Zip");
    Entry e;
    e.name = name;
    e.headerOffset = Tell();
    e.zip64Local = e.reserved64 = mayExceed32Bits;
    std::string h;
    Put32(h, 0x04034b50);
    Put16(h, e.zip64Local ? 45 : 20);
    Put16(h, 0);
    Put16(h, 8);
    Put16(h, dosTime_);
    Put16(h, dosDate_);
    // CRC and both sizes are not known yet and stay zero until FinishEntry returns to them.
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put16(h, static_cast<std::uint16_t>(name.size()));
    // The reserved extra field is 20 bytes: two for its id, two for its length and two 8-byte
    // sizes.
    Put16(h, e.zip64Local ? 20 : 0);
    h += name;
    if (e.zip64Local) {
        Put16(h, 0x0001);
        Put16(h, 16);
        Put64(h, 0);
        Put64(h, 0);
    }
    WriteRaw(h.data(), h.size());
    // A header is 30 bytes plus the name plus any extra field: a 10-character name with ZIP64 room
    // puts the data 60 bytes after the header's start.
    e.dataOffset = e.headerOffset + h.size();
    entries_.push_back(std::move(e));
    inEntry_ = true;
    pending_.clear();
}

void TXLSZipArchive::Write(std::string_view data) {
    if (!inEntry_) throw Exception("OPC Item is not opened for writing.");
    Entry& e = entries_.back();
    e.uncompressed += data.size();
    // Size and CRC describe the data before compression and are updated here, on the calling
    // thread, so the workers need not share them.
    e.crc = Crc32(e.crc, data);
    pending_.append(data);
    if (pending_.size() >= ChunkSize()) Submit(false);
}

void TXLSZipArchive::Submit(bool last) {
    std::unique_ptr<Job> job;
    if (idle_.empty()) {
        job = std::make_unique<Job>();
    } else {
        job = std::move(idle_.back());
        idle_.pop_back();
    }
    // The swap gives the job the gathered bytes and gives pending_ the job's old input buffer,
    // whose memory is then used again.
    job->in.swap(pending_);
    pending_.clear();
    pending_.reserve(ChunkSize() + kChunkRoom);
    if (!last) {
        // The job is about to move into the queue, but only its owning pointer moves. The object
        // stays where it is, so the worker's pointer remains valid.
        Job* j = job.get();
        auto done =
            std::async(std::launch::async, [j] { j->produced = DeflateChunkInto(j->in, false, j->out, j->levelBuf); });
        compressing_.emplace_back(std::move(job), std::move(done));
        // At most three chunks stay queued. When compression falls behind, the caller waits here,
        // which bounds the memory a long entry can take.
        Drain(3);
    } else {
        // All earlier chunks must be in the file before the last one is written, as together they
        // form one stream. The last is deflated on this thread and may be empty, which still
        // yields the needed final block.
        Drain(0);
        job->produced = DeflateChunkInto(job->in, true, job->out, job->levelBuf);
        entries_.back().compressed += job->produced;
        WriteRaw(job->out.data(), job->produced);
        idle_.push_back(std::move(job));
    }
}

void TXLSZipArchive::Drain(std::size_t keep) {
    while (compressing_.size() > keep) {
        // The oldest chunk is taken first even if a later one is ready, since file order must
        // match input order.
        auto [job, done] = std::move(compressing_.front());
        compressing_.pop_front();
        // Waits for the worker and rethrows its exception, so a failed compression surfaces before
        // its output is written.
        done.get();
        entries_.back().compressed += job->produced;
        WriteRaw(job->out.data(), job->produced);
        idle_.push_back(std::move(job));
    }
}

void TXLSZipArchive::EndEntry() {
    if (!inEntry_) throw Exception("Close on not open OPC Item.");
    Entry& e = entries_.back();
    // An entry without data is marked as stored, with no bytes at all, because even an empty
    // deflate stream would take some.
    if (e.uncompressed == 0) {
        Drain(0);
        e.method = 0;
    } else {
        Submit(true);
    }
    inEntry_ = false;
    FinishEntry();
}

void TXLSZipArchive::FinishEntry() {
    Entry& e = entries_.back();
    const std::uint64_t end = Tell();
    const bool big = e.compressed >= Limit32() || e.uncompressed >= Limit32();
    // The data follows the header directly, so room for 64-bit sizes cannot be added afterwards.
    // The caller has to ask for it in BeginEntry.
    if (big && !e.zip64Local) throw Exception("Zip entry \"" + e.name + "\" is larger than its header allows");
    // Room was kept for ZIP64 sizes; an entry that turned out small gets a plain header, its
    // reserved extra field relabelled as padding that readers skip (several readers refuse ZIP64).
    if (e.zip64Local && !big) e.zip64Local = false;
    std::string head;
    Put16(head, e.zip64Local ? 45 : 20);
    Put16(head, 0);
    Put16(head, e.method);
    Put16(head, dosTime_);
    Put16(head, dosDate_);
    Put32(head, e.crc);
    Put32(head, e.zip64Local ? kZipMarker32 : static_cast<std::uint32_t>(e.compressed));
    Put32(head, e.zip64Local ? kZipMarker32 : static_cast<std::uint32_t>(e.uncompressed));
    // The 22 bytes start after the 4-byte signature and end just before the name length, so the
    // lengths and the name stay as written.
    Seek(e.headerOffset + 4);
    WriteRaw(head.data(), head.size());
    if (e.reserved64) {
        std::string extra;
        Put16(extra, e.zip64Local ? 0x0001 : kPaddingExtraId);
        Put16(extra, 16);
        // The extra field has the uncompressed size first, the reverse of the order in the header.
        Put64(extra, e.zip64Local ? e.uncompressed : 0);
        Put64(extra, e.zip64Local ? e.compressed : 0);
        Seek(e.headerOffset + 30 + e.name.size());
        WriteRaw(extra.data(), extra.size());
    }
    // The next entry or the directory is written at the current position, so it must be back at
    // the end of the data.
    Seek(end);
}

void TXLSZipArchive::Seek(std::uint64_t offset) {
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) throw EInOutError(errno, fileName_);
}

void TXLSZipArchive::AddEntry(const std::string& name, std::string_view data) {
    // The whole size is known here, so ZIP64 room is reserved only when the data reaches the
    // limit.
    BeginEntry(name, data.size() >= Limit32());
    Write(data);
    EndEntry();
}

void TXLSZipArchive::Close() {
    // A second call does nothing, since the first one clears file_.
    if (!file_) return;
    const std::uint64_t dirOffset = Tell();
    std::string dir;
    for (const auto& e : entries_) {
        const bool sizes64 = e.compressed >= Limit32() || e.uncompressed >= Limit32();
        const bool offset64 = e.headerOffset >= Limit32();
        std::string extra;
        // Only the values that do not fit go into the extra field, in this fixed order, and each
        // has a marker in its normal place. The body is therefore 8, 16 or 24 bytes long.
        if (sizes64 || offset64) {
            std::string body;
            if (sizes64) {
                Put64(body, e.uncompressed);
                Put64(body, e.compressed);
            }
            if (offset64) Put64(body, e.headerOffset);
            Put16(extra, 0x0001);
            Put16(extra, static_cast<std::uint16_t>(body.size()));
            extra += body;
        }
        const std::uint16_t version = extra.empty() ? 20 : 45;
        Put32(dir, 0x02014b50);
        Put16(dir, version);
        Put16(dir, version);
        Put16(dir, 0);
        Put16(dir, e.method);
        Put16(dir, dosTime_);
        Put16(dir, dosDate_);
        Put32(dir, e.crc);
        Put32(dir, sizes64 ? kZipMarker32 : static_cast<std::uint32_t>(e.compressed));
        Put32(dir, sizes64 ? kZipMarker32 : static_cast<std::uint32_t>(e.uncompressed));
        Put16(dir, static_cast<std::uint16_t>(e.name.size()));
        Put16(dir, static_cast<std::uint16_t>(extra.size()));
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put32(dir, 0x20);
        Put32(dir, offset64 ? kZipMarker32 : static_cast<std::uint32_t>(e.headerOffset));
        dir += e.name;
        dir += extra;
    }
    WriteRaw(dir.data(), dir.size());
    const std::uint64_t dirEnd = Tell();
    // The ZIP64 end records are also written when a single entry needs 64-bit values, even if the
    // directory itself is small.
    const bool zip64 = entries_.size() >= kZipMarker16 || dirOffset >= Limit32() || dir.size() >= Limit32() || [&] {
        for (const auto& e : entries_)
            if (e.compressed >= Limit32() || e.uncompressed >= Limit32() || e.headerOffset >= Limit32()) return true;
        return false;
    }();
    std::string tail;
    if (zip64) {
        Put32(tail, 0x06064b50);
        // The record's length leaves out its own first 12 bytes: 56 in all gives 44.
        Put64(tail, 44);
        Put16(tail, 45);
        Put16(tail, 45);
        Put32(tail, 0);
        Put32(tail, 0);
        Put64(tail, entries_.size());
        Put64(tail, entries_.size());
        Put64(tail, dir.size());
        Put64(tail, dirOffset);
        Put32(tail, 0x07064b50);
        Put32(tail, 0);
        // The locator points to the ZIP64 record, which starts where the directory ends because
        // tail is written right after it.
        Put64(tail, dirEnd);
        Put32(tail, 1);
    }
    const bool many = entries_.size() >= kZipMarker16;
    Put32(tail, 0x06054b50);
    Put16(tail, 0);
    Put16(tail, 0);
    // The plain end record is written in both cases. A value too large for it is replaced by a
    // marker that sends readers to the ZIP64 record.
    Put16(tail, many ? kZipMarker16 : static_cast<std::uint16_t>(entries_.size()));
    Put16(tail, many ? kZipMarker16 : static_cast<std::uint16_t>(entries_.size()));
    Put32(tail, dir.size() >= Limit32() ? kZipMarker32 : static_cast<std::uint32_t>(dir.size()));
    Put32(tail, dirOffset >= Limit32() ? kZipMarker32 : static_cast<std::uint32_t>(dirOffset));
    Put16(tail, 0);
    WriteRaw(tail.data(), tail.size());
    // fclose writes out what is still buffered, so a full disk may show only here. file_ is
    // cleared before the throw so that the destructor does not close it again.
    const int rc = std::fclose(file_);
    file_ = nullptr;
    if (rc != 0) throw EInOutError(errno, fileName_);
}

}  // namespace mt
