#pragma once
// A compound file ([MS-CFB]) held in memory: a tree of storages and streams that reads any valid
// version 3 or 4 file and writes version 3 (512-byte sectors). Streams are laid out in the order
// of the tree (depth first, children in the order they were added), so whoever adds a stream last
// gets the last sectors. Knows nothing of what the streams hold.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

struct TCFBEntry {
    std::string name;  // UTF-8; at most 31 UTF-16 units, none of '/', '\\', ':', '!'
    bool isStorage = false;
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t created = 0, modified = 0;  // FILETIME; streams have none
    std::string data;                         // a stream's bytes
    std::vector<TCFBEntry> children;          // a storage's entries, in the order they were added
};

class TCompoundFile {
public:
    TCompoundFile();

    TCFBEntry& Root() { return root_; }
    const TCFBEntry& Root() const { return root_; }

    // Paths are entry names joined by "/", from the root; names compare as [MS-CFB] says
    // (case ignored). Null when the stream is missing.
    const std::string* Stream(std::string_view path) const;
    // Creates the storages on the way; replaces an existing stream's bytes in place.
    void SetStream(std::string_view path, std::string data);
    // Removes a stream or a whole storage; false when missing.
    bool Remove(std::string_view path);

    // Whether the bytes begin with the compound file signature.
    static bool HasSignature(std::string_view firstBytes);
    // Reads a whole file; a damaged one (chains that loop, leave the file or overlap, absurd
    // counts, a broken directory) raises Exception (base/UErrors.h) with a message, never
    // taking more memory than the file's size justifies.
    static TCompoundFile FromBytes(std::string_view bytes);
    static TCompoundFile FromFile(const std::string& fileName);

    // Version 3, 512-byte sectors; streams under 4096 bytes in the mini stream.
    std::string ToBytes() const;
    // Through the one safe-save routine (temporary file beside the target, renamed into place).
    void SaveToFile(const std::string& fileName) const;

private:
    TCFBEntry root_;
};

}  // namespace mt
