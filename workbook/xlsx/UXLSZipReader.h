#pragma once
// Reads ZIP archives: the central directory when the end record is found, else a walk over the
// local headers from the start (a cut-off file still reads). Entries are stored or raw deflate and
// are inflated in pieces, so a large part is never held whole.
//
// Untrusted input: every offset and size is checked against the file, inflated output is bounded
// by the entry's declared size (and a hard limit), and a malformed archive ends in an error.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mt {

class TXLSZipReader {
public:
    struct Entry {
        std::string name;
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        std::uint64_t dataOffset = 0;
    };

    // Raises "File is not a valid ZIP file" for an archive it cannot make sense of.
    explicit TXLSZipReader(const std::string& fileName);
    ~TXLSZipReader();
    TXLSZipReader(const TXLSZipReader&) = delete;
    TXLSZipReader& operator=(const TXLSZipReader&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    // The entry of a name (letter case ignored), or null.
    const Entry* Find(const std::string& name) const;
    // Passes the entry's bytes to sink in pieces; several threads may read at once.
    void Read(const Entry& entry, const std::function<void(std::string_view)>& sink) const;
    // The whole entry; raises when it inflates to more than maxBytes.
    std::string ReadAll(const Entry& entry, std::uint64_t maxBytes) const;

    // The most an entry may inflate to (hostile archives announce anything).
    static std::uint64_t& MaxEntrySize();

private:
    bool ReadCentralDirectory();
    void WalkLocalHeaders();
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;

    std::FILE* file_ = nullptr;
    std::uint64_t fileSize_ = 0;
    std::vector<Entry> entries_;
    // Entries by lower-cased name: a package of thousands of parts is looked up part by part.
    std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace mt
