// Reads a compound file of version 3 or 4. Every sector and mini sector may belong to one chain
// only: that one rule finds chains that loop or overlap, and it bounds all work and memory by the
// size of the file, however the counts and links in it are made up.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"
#include "workbook/xls/UCompoundFile.h"
#include "workbook/xls/UCompoundFileFormat.h"

namespace mt {

using namespace cfb;

namespace {

[[noreturn]] void Fail(const std::string& why) { throw Exception("Damaged compound file: " + why); }

// A sector number as text; the reserved values above the last regular sector in hex.
std::string SectorText(std::uint32_t s) {
    if (s <= kMaxRegSect) return std::to_string(s);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", s);
    return buf;
}

// Reads one file, once. Each step of Read fills members that later steps need: the FAT comes
// before any chain can be followed, the directory and the mini stream before the tree. The bytes
// are only viewed, so they must outlive the reader, but what goes into the result is a copy.
class TReader {
public:
    explicit TReader(std::string_view bytes) : b_(bytes) {}
    TCompoundFile Read();

private:
    std::string_view b_;
    bool v4_ = false;
    std::size_t ss_ = 512;                  // sector size
    std::uint32_t sectors_ = 0;             // sectors in the file, a cut-off last one included
    std::vector<std::uint32_t> fat_;        // one entry per sector of the file
    // Chain ids come from ++chains_, so the first is 1 and 0 stays free to mean that no chain
    // holds the sector.
    std::vector<std::uint32_t> owner_;      // per sector the chain that took it, 0 for none
    std::vector<std::uint32_t> miniFat_;    // one entry per mini sector of the mini stream
    std::vector<std::uint32_t> miniOwner_;  // per mini sector as owner_
    std::uint32_t chains_ = 0;
    std::string miniStream_;
    std::string dir_;
    // Covers the whole directory, not one storage, so an entry reached from two storages is caught
    // as well as a loop among siblings.
    std::vector<bool> linked_;  // directory entries already met in a tree

    void ReadHeader();
    void ReadFat();
    // The view may point into scratch, so it holds only until scratch is used again.
    std::string_view Sector(std::uint32_t s, std::string& scratch) const;
    void Take(std::uint32_t s, std::uint32_t chain, const std::string& what);
    std::string ReadChain(std::uint32_t start, const std::string& what, std::uint64_t size, bool sized);
    std::string ReadMiniChain(std::uint32_t start, const std::string& what, std::uint64_t size);
    std::uint64_t EntrySize(std::size_t id) const;
    std::string_view Entry(std::size_t id) const {
        return std::string_view(dir_).substr(id * kDirEntrySize, kDirEntrySize);
    }
    void ReadEntry(std::size_t id, TCFBEntry& e);
    void ReadChildren(TCFBEntry& storage, std::uint32_t first, int depth);
};

void TReader::ReadHeader() {
    if (b_.size() < kHeaderSize)
        Fail("the file has " + std::to_string(b_.size()) + " bytes, too few for the 512-byte header");
    if (!TCompoundFile::HasSignature(b_)) throw Exception("Not a compound file: the signature is missing");
    const std::uint16_t major = GetU16(b_, hdr::kMajorVersion);
    if (major != 3 && major != 4) Fail("unknown major version " + std::to_string(major));
    v4_ = major == 4;
    if (GetU16(b_, hdr::kByteOrder) != kByteOrder) Fail("the byte order mark is not 0xFFFE");
    const std::uint16_t shift = GetU16(b_, hdr::kSectorShift);
    if (shift != (v4_ ? 12 : 9))
        Fail("sector shift " + std::to_string(shift) + " does not fit version " + std::to_string(major));
    const std::uint16_t miniShift = GetU16(b_, hdr::kMiniSectorShift);
    if (miniShift != 6) Fail("mini sector shift " + std::to_string(miniShift) + " is not 6");
    const std::uint32_t cutoff = GetU32(b_, hdr::kMiniStreamCutoff);
    if (cutoff != kMiniStreamCutoff) Fail("mini stream cutoff " + std::to_string(cutoff) + " is not 4096");
    ss_ = std::size_t{1} << shift;
    // The header takes the whole first sector; sector 0 follows it.
    const std::uint64_t body = b_.size() > ss_ ? b_.size() - ss_ : 0;
    // Rounds up so that a cut-off last sector counts: 1300 bytes in version 3 leave a body of 788,
    // which is 2 sectors. The cap keeps the highest sector number at kMaxRegSect, so it cannot run
    // into the reserved values.
    sectors_ = static_cast<std::uint32_t>(std::min<std::uint64_t>((body + ss_ - 1) / ss_, kMaxRegSect + 1ULL));
    // Of these counts only the FAT's is used again; the limit keeps the reserve in ReadFat within
    // 4 bytes per sector of the file. The others are just checked, since their chains are read by
    // following the links.
    const auto checkCount = [&](std::size_t at, const char* what) {
        const std::uint32_t n = GetU32(b_, at);
        if (n > sectors_)
            Fail("the header counts " + std::to_string(n) + " " + what + " sectors in a file of " +
                 std::to_string(sectors_) + " sectors");
    };
    checkCount(hdr::kFatSectorCount, "FAT");
    checkCount(hdr::kDifatSectorCount, "DIFAT");
    checkCount(hdr::kMiniFatSectorCount, "mini FAT");
    checkCount(hdr::kDirSectorCount, "directory");
}

std::string_view TReader::Sector(std::uint32_t s, std::string& scratch) const {
    // The header fills the place before sector 0, hence the + 1: with 512-byte sectors, sector 2
    // starts at byte 1536.
    const std::size_t at = (static_cast<std::size_t>(s) + 1) * ss_;
    if (at + ss_ <= b_.size()) return b_.substr(at, ss_);
    // A file cut off inside its last sector reads as if padded with zeros.
    scratch.assign(b_.substr(std::min(at, b_.size())));
    scratch.resize(ss_, '\0');
    return scratch;
}

// Claims a sector for a chain, or raises. Callers do this before they read the sector or its link,
// which keeps s inside the file and lets a sector be visited only once, so no walk is longer than
// the file has sectors.
void TReader::Take(std::uint32_t s, std::uint32_t chain, const std::string& what) {
    if (s >= sectors_) {
        if (s <= kMaxRegSect) Fail(what + " points to sector " + SectorText(s) + ", past the end of the file");
        Fail(what + " is broken: it runs into the reserved sector number " + SectorText(s));
    }
    if (owner_[s] == chain) Fail(what + " loops back to sector " + std::to_string(s));
    if (owner_[s] != 0) Fail(what + " overlaps another chain at sector " + std::to_string(s));
    owner_[s] = chain;
}

void TReader::ReadFat() {
    owner_.assign(sectors_, 0);
    const std::uint32_t fatCount = GetU32(b_, hdr::kFatSectorCount);
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    // The header itself lists the first 109 FAT sectors. With 512-byte sectors each covers 128
    // sectors, so files up to 109 * 128 = 13952 sectors need no DIFAT chain.
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(GetU32(b_, hdr::kDifat + 4 * i));
    const std::uint32_t difatChain = ++chains_;
    std::uint32_t next = GetU32(b_, hdr::kFirstDifatSector);
    std::string scratch;
    while (fatSectors.size() < fatCount) {
        if (next == kEndOfChain || next == kFreeSect)
            Fail("the DIFAT lists " + std::to_string(fatSectors.size()) + " FAT sectors, the header counts " +
                 std::to_string(fatCount));
        Take(next, difatChain, "the DIFAT chain");
        const std::string_view sector = Sector(next, scratch);
        // The last 4 bytes of a DIFAT sector hold the number of the next one, so a 512-byte sector
        // lists 127 FAT sectors and i stops after 504.
        for (std::size_t i = 0; i + 4 < ss_ && fatSectors.size() < fatCount; i += 4)
            fatSectors.push_back(GetU32(sector, i));
        next = GetU32(sector, ss_ - 4);
    }
    const std::uint32_t fatChain = ++chains_;
    fat_.reserve(std::min<std::size_t>(sectors_, fatSectors.size() * (ss_ / 4)));
    for (std::uint32_t s : fatSectors) {
        // Take would call this a loop, but a list has no links, so it gets its own message. The
        // range is tested first because owner_ has no element for a sector outside the file.
        if (s < sectors_ && owner_[s] == fatChain) Fail("FAT sector " + std::to_string(s) + " is listed twice");
        Take(s, fatChain, "the list of FAT sectors");
        const std::string_view sector = Sector(s, scratch);
        // Entries past the last sector of the file describe nothing and are dropped. A FAT that is
        // too short leaves fat_ smaller than sectors_, which ReadChain checks before it follows a
        // link.
        for (std::size_t i = 0; i < ss_ && fat_.size() < sectors_; i += 4) fat_.push_back(GetU32(sector, i));
    }
}

// A chain of sectors from start: the whole chain, or (sized) the sectors that hold size bytes.
std::string TReader::ReadChain(std::uint32_t start, const std::string& what, std::uint64_t size, bool sized) {
    std::string out;
    // A stated size is held against the file's own before memory is reserved for it. Unsized
    // callers pass 0, and their output grows only as sectors are claimed.
    if (sized) {
        if (size > b_.size())
            Fail(what + " claims " + std::to_string(size) + " bytes in a file of " + std::to_string(b_.size()));
        out.reserve(size);
        PrefaultMemory(out.data(), size);
    }
    const std::uint32_t chain = ++chains_;
    std::uint32_t s = start;
    std::string scratch;
    // A sized chain stops as soon as it has its bytes, so the link out of its last sector is not
    // looked at and need not be an end mark.
    while (!sized || out.size() < size) {
        if (s == kEndOfChain) {
            if (!sized) break;
            Fail(what + " ends after " + std::to_string(out.size()) + " of its " + std::to_string(size) + " bytes");
        }
        Take(s, chain, what);
        if (s >= fat_.size()) Fail(what + " uses sector " + std::to_string(s) + ", which the FAT does not cover");
        const std::string_view sector = Sector(s, scratch);
        // The last sector of a sized chain is cut to what is left: 5000 bytes are nine sectors of
        // 512 and 392 bytes of a tenth.
        out.append(sector.substr(0, sized ? std::min<std::uint64_t>(ss_, size - out.size()) : ss_));
        s = fat_[s];
    }
    return out;
}

// The same walk as ReadChain, on the tables of the mini stream and always sized. The caller passes
// only sizes under kMiniStreamCutoff, so the reserve needs no check. An empty stream returns at
// once, whatever its start field says.
std::string TReader::ReadMiniChain(std::uint32_t start, const std::string& what, std::uint64_t size) {
    std::string out;
    out.reserve(size);
    const std::uint32_t chain = ++chains_;
    std::uint32_t s = start;
    while (out.size() < size) {
        if (s == kEndOfChain)
            Fail(what + " ends after " + std::to_string(out.size()) + " of its " + std::to_string(size) + " bytes");
        if (s >= miniOwner_.size())
            Fail(what + " points to mini sector " + SectorText(s) + ", outside the mini stream of " +
                 std::to_string(miniOwner_.size()) + " mini sectors");
        if (miniOwner_[s] == chain) Fail(what + " loops back to mini sector " + std::to_string(s));
        if (miniOwner_[s] != 0) Fail(what + " overlaps another chain at mini sector " + std::to_string(s));
        miniOwner_[s] = chain;
        // With no mini FAT this refuses even a stream of a single mini sector, since the link must
        // exist before the bytes are taken.
        if (s >= miniFat_.size())
            Fail(what + " uses mini sector " + std::to_string(s) + ", which the mini FAT does not cover");
        // Read has padded miniStream_ to whole mini sectors, so a claimed one is there in full. A
        // stream of 100 bytes takes 64 from its first and 36 from its second.
        out.append(miniStream_, s * kMiniSectorSize, std::min<std::uint64_t>(kMiniSectorSize, size - out.size()));
        s = miniFat_[s];
    }
    return out;
}

std::uint64_t TReader::EntrySize(std::size_t id) const {
    const std::uint64_t size = GetU64(Entry(id), dir::kSize);
    // Version 3 writers may leave garbage in the high half.
    return v4_ ? size : size & 0xFFFFFFFF;
}

void TReader::ReadEntry(std::size_t id, TCFBEntry& e) {
    const std::string_view raw = Entry(id);
    const std::uint16_t nameBytes = GetU16(raw, dir::kNameLength);
    if (nameBytes > 64 || nameBytes % 2 != 0)
        Fail("directory entry " + std::to_string(id) + " has a name of " + std::to_string(nameBytes) + " bytes");
    // The length counts the terminating zero: 22 bytes are 11 units, a name of 10. Lengths 0 and 2
    // both give an empty name.
    std::size_t units = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;
    // A zero inside the stated length ends the name there; lowering units also ends this loop.
    for (std::size_t i = 0; i < units; ++i)
        if (GetU16(raw, dir::kName + 2 * i) == 0) units = i;
    e.name = Utf16ToUtf8(raw.substr(dir::kName, 2 * units), false);
    std::copy_n(raw.data() + dir::kClsid, e.clsid.size(), reinterpret_cast<char*>(e.clsid.data()));
    e.stateBits = GetU32(raw, dir::kStateBits);
    e.created = GetU64(raw, dir::kCreated);
    e.modified = GetU64(raw, dir::kModified);
}

// Adds the entries of one storage's tree in the order of an in-order walk, then their own trees.
void TReader::ReadChildren(TCFBEntry& storage, std::uint32_t first, int depth) {
    // Siblings are walked with an explicit stack, since a lopsided tree can be as deep as the
    // directory has entries; only nesting recurses, and this limit bounds it. The root's children
    // are at depth 1, so 128 levels pass, the same as in TWriter::Add, which counts from 0.
    if (depth > kMaxNesting) Fail("storages are nested more than " + std::to_string(kMaxNesting) + " deep");
    const std::size_t entries = linked_.size();
    std::vector<std::uint32_t> stack;
    std::vector<std::uint32_t> storages;  // the entry of each child that is a storage, by index
    std::vector<std::u16string> names;
    std::uint32_t at = first;
    while (at != kNoStream || !stack.empty()) {
        while (at != kNoStream) {
            if (at >= entries)
                Fail("a directory link points to entry " + std::to_string(at) + " of " + std::to_string(entries));
            // An entry is pushed at most once in the whole read, which is what ends this walk on
            // links that form a circle.
            if (linked_[at]) Fail("directory entry " + std::to_string(at) + " is linked twice (the directory loops)");
            linked_[at] = true;
            stack.push_back(at);
            at = GetU32(Entry(at), dir::kLeft);
        }
        const std::uint32_t id = stack.back();
        stack.pop_back();
        const std::string_view raw = Entry(id);
        const auto type = static_cast<std::uint8_t>(raw[dir::kType]);
        TCFBEntry& e = storage.children.emplace_back();
        ReadEntry(id, e);
        if (type == etStorage) {
            e.isStorage = true;
            storages.push_back(id);
        } else if (type == etStream) {
            const std::uint64_t size = EntrySize(id);
            const std::string what = "stream \"" + e.name + "\"";
            const std::uint32_t start = GetU32(raw, dir::kStart);
            e.data = size < kMiniStreamCutoff ? ReadMiniChain(start, what, size) : ReadChain(start, what, size, true);
            // A placeholder that keeps storages in step with storage.children, so one index serves
            // both below.
            storages.push_back(kNoStream);
        } else {
            Fail("directory entry " + std::to_string(id) + " of type " + std::to_string(type) + " is linked in a tree");
        }
        at = GetU32(raw, dir::kRight);
    }
    // Two entries of one storage may not share a name: lookups and the tree order need them apart.
    for (const TCFBEntry& c : storage.children) names.push_back(Utf8ToUtf16(c.name));
    // Indexes are sorted instead of the entries, so the children keep the order of the walk. Equal
    // names end up side by side, where comparing neighbours finds them.
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return CompareNames(names[a], names[b]) < 0; });
    for (std::size_t i = 1; i < order.size(); ++i)
        if (CompareNames(names[order[i - 1]], names[order[i]]) == 0)
            Fail("storage \"" + storage.name + "\" holds two entries named \"" + storage.children[order[i]].name +
                 "\"");
    // Left until the list of children is complete: an emplace_back during the recursion could move
    // the entry being filled.
    for (std::size_t i = 0; i < storages.size(); ++i)
        if (storages[i] != kNoStream)
            ReadChildren(storage.children[i], GetU32(Entry(storages[i]), dir::kChild), depth + 1);
}

TCompoundFile TReader::Read() {
    ReadHeader();
    ReadFat();
    const std::uint32_t firstDir = GetU32(b_, hdr::kFirstDirSector);
    if (firstDir == kEndOfChain) Fail("there is no directory");
    // The chain is read to its end mark, as no size is given for it. At least one sector comes
    // back or ReadChain raises, which is why entry 0 can be read below without a length check.
    dir_ = ReadChain(firstDir, "the directory chain", 0, false);
    linked_.assign(dir_.size() / kDirEntrySize, false);
    if (static_cast<std::uint8_t>(dir_[dir::kType]) != etRoot) Fail("the first directory entry is not the root");
    // The root belongs to no storage's tree; marking it makes a link back to entry 0 raise.
    linked_[0] = true;

    // The mini stream lives in the root entry's chain; the mini FAT has a chain of its own.
    const std::uint64_t miniSize = EntrySize(0);
    if (miniSize > 0) miniStream_ = ReadChain(GetU32(Entry(0), dir::kStart), "the mini stream", miniSize, true);
    // A mini stream of 100 bytes has 2 mini sectors and is padded with zeros to 128 bytes, so
    // ReadMiniChain can copy from the last one like from the others.
    const std::size_t miniSectors = (miniSize + kMiniSectorSize - 1) / kMiniSectorSize;
    miniOwner_.assign(miniSectors, 0);
    miniStream_.resize(miniSectors * kMiniSectorSize, '\0');
    const std::uint32_t firstMiniFat = GetU32(b_, hdr::kFirstMiniFatSector);
    // An absent mini FAT is no error yet: it matters only once a stream needs it, in
    // ReadMiniChain.
    if (firstMiniFat != kEndOfChain && firstMiniFat != kFreeSect && miniSectors > 0) {
        const std::string raw = ReadChain(firstMiniFat, "the mini FAT chain", 0, false);
        miniFat_.reserve(std::min(miniSectors, raw.size() / 4));
        for (std::size_t i = 0; i + 4 <= raw.size() && miniFat_.size() < miniSectors; i += 4)
            miniFat_.push_back(GetU32(raw, i));
    }

    TCompoundFile file;
    TCFBEntry& root = file.Root();
    ReadEntry(0, root);
    root.isStorage = true;
    ReadChildren(root, GetU32(Entry(0), dir::kChild), 1);
    return file;
}

}  // namespace

TCompoundFile TCompoundFile::FromBytes(std::string_view bytes) { return TReader(bytes).Read(); }

TCompoundFile TCompoundFile::FromFile(const std::string& fileName) {
    // Mapped, not read into memory: the streams are copied out of the mapping once.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EInOutError(errno, fileName, "read");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw EInOutError(e, fileName, "read");
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        // mmap refuses a length of zero, so an empty file takes this way and raises the message
        // about the short header.
        return FromBytes({});
    }
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    // Saved because close may overwrite errno. The mapping itself stays valid after the descriptor
    // is closed.
    const int mapError = errno;
    ::close(fd);
    if (map == MAP_FAILED) throw EInOutError(mapError, fileName, "read");
    // Unmaps when FromBytes returns and also when it raises; the result holds copies, so nothing
    // points into the mapping afterwards.
    struct TUnmap {
        void* at;
        std::size_t size;
        ~TUnmap() { ::munmap(at, size); }
    } unmap{map, size};
    ::madvise(map, size, MADV_SEQUENTIAL);
    return FromBytes(std::string_view(static_cast<const char*>(map), size));
}

}  // namespace mt
