#pragma once
// The ZIP writer of XLSX packages: raw deflate at level 1 (ISA-L), local headers rewritten with
// the sizes once an entry's data is written (no data descriptors), ZIP64 records only for entries
// and directories whose real sizes or offsets need them.
//
// Large entries are deflated in independent full-flushed chunks on worker threads and joined in
// order into one deflate stream; the CRC is computed on the writing thread as chunks are queued.
// The chunks' buffers are kept and used again, so a long entry does not keep taking fresh memory.
//
// An entry can also be made on another thread while the ones before it are written: it is written
// to an archive in an unnamed temporary file (TemporaryBeside) and its deflated data copied in at
// its turn (AddPrepared), the same bytes as if it had been written in place.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace mt {

class TXLSZipArchive {
public:
    explicit TXLSZipArchive(const std::string& fileName);
    ~TXLSZipArchive();
    TXLSZipArchive(const TXLSZipArchive&) = delete;
    TXLSZipArchive& operator=(const TXLSZipArchive&) = delete;

    // mayExceed32Bits: the entry could pass 4 GiB, so its local header reserves ZIP64 room.
    void BeginEntry(const std::string& name, bool mayExceed32Bits = false);
    void Write(std::string_view data);
    void EndEntry();
    void AddEntry(const std::string& name, std::string_view data);
    // Writes the central directory and closes the file.
    void Close();
    // An archive in an unnamed temporary file beside fileName, for one entry made elsewhere; its
    // errors name fileName. Null when no temporary file can be made.
    static std::unique_ptr<TXLSZipArchive> TemporaryBeside(const std::string& fileName);
    // Adds the last entry of from (ended), its deflated data copied as it is, under name.
    void AddPrepared(const std::string& name, TXLSZipArchive& from);

    // Sizes at or above this need ZIP64 fields (tests lower it).
    static std::uint64_t& Limit32();
    static std::size_t& ChunkSize();
    // A buffer written once it holds ChunkSize() bytes is reserved this much larger, for the piece
    // that takes it past.
    static constexpr std::size_t kChunkRoom = 64 * 1024;

private:
    struct Entry {
        std::string name;
        std::uint64_t headerOffset = 0;
        std::uint64_t dataOffset = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0, uncompressed = 0;
        std::uint16_t method = 8;
        bool reserved64 = false;  // the local header has room for ZIP64 sizes
        bool zip64Local = false;  // and uses it
    };
    // A chunk and its deflated form, with the deflater's working memory.
    struct Job {
        std::string in, out;
        std::size_t produced = 0;
        std::unique_ptr<std::uint8_t[]> levelBuf;
    };
    TXLSZipArchive(std::FILE* file, std::string fileName);
    // Puts the sizes and CRC of the entry just written into its local header.
    void FinishEntry();
    void Submit(bool last);
    void Drain(std::size_t keep);
    void WriteRaw(const void* data, std::size_t size);
    void Seek(std::uint64_t offset);
    std::uint64_t Tell();

    std::FILE* file_ = nullptr;
    std::string fileName_;
    std::vector<Entry> entries_;
    std::unordered_set<std::string> names_;  // lower-cased, to refuse a name twice
    bool inEntry_ = false;
    std::string pending_;
    std::deque<std::pair<std::unique_ptr<Job>, std::future<void>>> compressing_;
    std::vector<std::unique_ptr<Job>> idle_;
    std::uint16_t dosTime_ = 0, dosDate_ = 0;
};

// Raw deflate of a whole buffer at level 1; a chunk not last ends with a full flush.
std::string DeflateChunk(std::string_view data, bool last);
// The same into out, grown as needed and never shrunk; returns the bytes produced. levelBuf is
// the deflater's working memory, made when null.
std::size_t DeflateChunkInto(std::string_view data, bool last, std::string& out,
                             std::unique_ptr<std::uint8_t[]>& levelBuf);
std::uint32_t Crc32(std::uint32_t crc, std::string_view data);

}  // namespace mt
