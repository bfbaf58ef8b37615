// Writes a compound file of version 3. The layout is planned first (every count and sector
// number follows from the tree), then the bytes go out in file order, each stream's data straight
// from the tree, so a save never holds a second copy of a large stream.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "workbook/xls/UCompoundFile.h"
#include "workbook/xls/UCompoundFileFormat.h"

namespace mt {

using namespace cfb;

namespace {

constexpr std::size_t kSector = 512;
constexpr std::uint32_t kPerSector = kSector / 4;  // FAT entries in a sector
constexpr std::uint32_t kDifatPerSector = kPerSector - 1;

using TSink = std::function<void(const char*, std::size_t)>;

// 513 bytes give 2 sectors of 512, and 0 gives 0, so a part with no content takes no sector in
// Plan.
std::uint64_t Ceil(std::uint64_t n, std::uint64_t unit) { return (n + unit - 1) / unit; }

// One directory entry to be written. Its index in nodes_ is its number in the file, and left,
// right and child are such numbers. It points into the caller's tree, which must stay unchanged as
// long as the writer is used.
struct TNode {
    const TCFBEntry* e = nullptr;
    std::u16string name;
    std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    TEntryColor color = ecBlack;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
    bool stream = false;  // the root and storages have none
    bool mini = false;
};

// Add and Plan run in the constructor and settle the numbers; Emit then writes them out. Its loops
// must go through nodes_ in the same order and with the same conditions as Plan, or the start
// fields would point at other streams' bytes.
class TWriter {
public:
    explicit TWriter(const TCFBEntry& root);
    std::uint64_t Size() const { return (1 + total_) * kSector; }
    void Emit(const TSink& out) const;

private:
    std::vector<TNode> nodes_;  // directory order: the root, then the tree depth first
    std::uint64_t miniSectors_ = 0, fatSectors_ = 0, difatSectors_ = 0, total_ = 0;
    std::uint64_t dirStart_ = 0, miniFatStart_ = 0, miniFatSectors_ = 0, miniStreamStart_ = 0;
    std::uint64_t miniStreamSectors_ = 0;

    void Add(std::uint32_t self, int depth);
    std::uint32_t Tree(const std::vector<std::uint32_t>& sorted, std::size_t lo, std::size_t hi, int level,
                       int redLevel);
    void Plan();
};

TWriter::TWriter(const TCFBEntry& root) {
    nodes_.push_back({&root});
    Add(0, 0);
    Plan();
}

// Adds the children of a storage depth first, and links them as a red-black tree.
void TWriter::Add(std::uint32_t self, int depth) {
    // nodes_ grows during the recursion, so its elements are kept by number, not by reference;
    // storage refers to the caller's tree and is not affected.
    if (depth >= kMaxNesting)
        throw Exception("Compound file storages are nested more than " + std::to_string(kMaxNesting) + " deep");
    const TCFBEntry& storage = *nodes_[self].e;
    std::vector<std::uint32_t> kids;
    for (const TCFBEntry& c : storage.children) {
        const auto id = static_cast<std::uint32_t>(nodes_.size());
        kids.push_back(id);
        TNode node{&c, NameUnits(c.name)};
        if (!c.isStorage) {
            node.stream = true;
            if (c.data.size() > 0xFFFFFFFFu)
                throw Exception("Compound file stream \"" + c.name + "\" is larger than 4 GiB");
            node.size = c.data.size();
            // Also set for empty streams, which take no sector at all; that is why the later loops
            // test the size as well.
            node.mini = node.size < kMiniStreamCutoff;
        }
        nodes_.push_back(std::move(node));
        if (c.isStorage) Add(id, depth + 1);
    }
    // Only the links follow the sorted order. The entry numbers, and with them the placement of
    // the data, keep the order of the tree.
    std::stable_sort(kids.begin(), kids.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CompareNames(nodes_[a].name, nodes_[b].name) < 0;
    });
    for (std::size_t i = 1; i < kids.size(); ++i)
        if (CompareNames(nodes_[kids[i - 1]].name, nodes_[kids[i]].name) == 0)
            throw Exception("Compound file storage \"" + storage.name + "\" holds two entries named \"" +
                            nodes_[kids[i]].e->name + "\"");
    // Split at the middle, every level is full but the deepest. Black everywhere else and red
    // on an incomplete deepest level gives every path the same number of black entries.
    const std::size_t n = kids.size();
    // 7 entries fill three levels, so 7 & 8 is 0 and all are black. With 5 the bit width is 3 and
    // level 2 is red: entry 2 is on top, 1 and 4 below it, 0 and 3 red at the bottom. No entries
    // give -1 and an empty tree.
    const int redLevel = (n & (n + 1)) == 0 ? -1 : static_cast<int>(std::bit_width(n)) - 1;
    nodes_[self].child = Tree(kids, 0, n, 0, redLevel);
}

// Links the half-open range [lo, hi) of sorted and returns the number of its top entry, kNoStream
// when the range is empty. What lies left of mid sorts before it, as a search by name needs.
std::uint32_t TWriter::Tree(const std::vector<std::uint32_t>& sorted, std::size_t lo, std::size_t hi, int level,
                            int redLevel) {
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    nodes_[sorted[mid]].color = level == redLevel ? ecRed : ecBlack;
    const std::uint32_t left = Tree(sorted, lo, mid, level + 1, redLevel);
    const std::uint32_t right = Tree(sorted, mid + 1, hi, level + 1, redLevel);
    nodes_[sorted[mid]].left = left;
    nodes_[sorted[mid]].right = right;
    return sorted[mid];
}

// Sector order: FAT, DIFAT, directory, mini FAT, mini stream, then the large streams in tree order.
void TWriter::Plan() {
    std::uint64_t regular = 0;
    for (const TNode& n : nodes_) {
        if (!n.stream || n.size == 0) continue;
        if (n.mini) miniSectors_ += Ceil(n.size, kMiniSectorSize);
        else regular += Ceil(n.size, kSector);
    }
    const std::uint64_t dirSectors = Ceil(nodes_.size(), kSector / kDirEntrySize);
    miniFatSectors_ = Ceil(miniSectors_, kPerSector);
    miniStreamSectors_ = Ceil(miniSectors_ * kMiniSectorSize, kSector);
    const std::uint64_t base = dirSectors + miniFatSectors_ + miniStreamSectors_ + regular;
    // The FAT covers itself and the DIFAT sectors that list it: grow both until they settle.
    while (true) {
        // Both counts start at 0 and only grow. With a base of 128 the first pass gives 1 FAT
        // sector, the second must cover 129 sectors and gives 2, the third covers 130 with the
        // same 2 and stops.
        const std::uint64_t fat = Ceil(base + fatSectors_ + difatSectors_, kPerSector);
        // 109 FAT sectors fit in the header; 110 need one DIFAT sector, 237 a second.
        const std::uint64_t difat = fat > kHeaderDifatEntries ? Ceil(fat - kHeaderDifatEntries, kDifatPerSector) : 0;
        if (fat == fatSectors_ && difat == difatSectors_) break;
        fatSectors_ = fat;
        difatSectors_ = difat;
    }
    total_ = base + fatSectors_ + difatSectors_;
    // Checked before the starts of the large streams are cut to 32 bits below, so that they stay
    // regular sector numbers.
    if (total_ > kMaxRegSect) throw Exception("Compound file is too large for 512-byte sectors");
    dirStart_ = fatSectors_ + difatSectors_;
    miniFatStart_ = dirStart_ + dirSectors;
    miniStreamStart_ = miniFatStart_ + miniFatSectors_;
    std::uint64_t nextMini = 0, next = miniStreamStart_ + miniStreamSectors_;
    for (TNode& n : nodes_) {
        if (!n.stream || n.size == 0) continue;
        if (n.mini) {
            n.start = static_cast<std::uint32_t>(nextMini);
            nextMini += Ceil(n.size, kMiniSectorSize);
        } else {
            n.start = static_cast<std::uint32_t>(next);
            next += Ceil(n.size, kSector);
        }
    }
    TNode& root = nodes_[0];
    // The root's start and size describe the mini stream as a whole, the padding of each stream
    // included: two streams of 100 bytes give 4 mini sectors and a size of 256. The root is not
    // marked as a stream, so the loops over stream data pass it by.
    root.start = miniSectors_ ? static_cast<std::uint32_t>(miniStreamStart_) : kEndOfChain;
    root.size = miniSectors_ * kMiniSectorSize;
}

// Writes a buffer of 32-bit entries a sector at a time.
class TSectorOut {
public:
    explicit TSectorOut(const TSink& out) : out_(out) {}
    void Put(std::uint32_t v) {
        PutU32(buf_ + used_, v);
        used_ += 4;
        if (used_ == kSector) Flush();
    }
    // Writes the links of sectors that lie one after another: first 5 and count 3 give 6, 7 and
    // the end mark. The next entry to be put must be the one for first, so chains have to come in
    // sector order. A count of 0 writes nothing.
    void Chain(std::uint64_t first, std::uint64_t count) {
        for (std::uint64_t i = 1; i <= count; ++i)
            Put(i == count ? kEndOfChain : static_cast<std::uint32_t>(first + i));
    }
    // Fills the sector with the value.
    void Finish(std::uint32_t fill) {
        while (used_ != 0) Put(fill);
    }
    void Flush() {
        out_(buf_, used_);
        used_ = 0;
    }

private:
    const TSink& out_;
    char buf_[kSector];
    std::size_t used_ = 0;
};

void TWriter::Emit(const TSink& out) const {
    static const char zeros[kSector] = {};
    // Fills up to the next multiple of unit: 28 zeros for 100 bytes in units of 64, nothing on a
    // boundary. unit may not exceed kSector, the size of zeros.
    const auto pad = [&](std::uint64_t written, std::uint64_t unit) {
        if (written % unit) out(zeros, unit - written % unit);
    };
    // The FAT starts at sector 0, so its sector i has number i; the DIFAT follows, which makes
    // fatSector(fatSectors_) its first sector.
    const auto fatSector = [](std::uint64_t i) { return static_cast<std::uint32_t>(i); };

    char header[kHeaderSize] = {};
    std::copy_n(reinterpret_cast<const char*>(kSignature), sizeof kSignature, header);
    PutU16(header + hdr::kMinorVersion, kMinorVersion);
    PutU16(header + hdr::kMajorVersion, 3);
    PutU16(header + hdr::kByteOrder, kByteOrder);
    PutU16(header + hdr::kSectorShift, 9);
    PutU16(header + hdr::kMiniSectorShift, 6);
    PutU32(header + hdr::kFatSectorCount, static_cast<std::uint32_t>(fatSectors_));
    PutU32(header + hdr::kFirstDirSector, static_cast<std::uint32_t>(dirStart_));
    PutU32(header + hdr::kMiniStreamCutoff, kMiniStreamCutoff);
    PutU32(header + hdr::kFirstMiniFatSector,
           miniFatSectors_ ? static_cast<std::uint32_t>(miniFatStart_) : kEndOfChain);
    PutU32(header + hdr::kMiniFatSectorCount, static_cast<std::uint32_t>(miniFatSectors_));
    PutU32(header + hdr::kFirstDifatSector, difatSectors_ ? fatSector(fatSectors_) : kEndOfChain);
    PutU32(header + hdr::kDifatSectorCount, static_cast<std::uint32_t>(difatSectors_));
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
        PutU32(header + hdr::kDifat + 4 * i, i < fatSectors_ ? fatSector(i) : kFreeSect);
    out(header, sizeof header);

    TSectorOut sectors(out);
    // The FAT.
    for (std::uint64_t i = 0; i < fatSectors_; ++i) sectors.Put(kFatSect);
    for (std::uint64_t i = 0; i < difatSectors_; ++i) sectors.Put(kDifSect);
    sectors.Chain(dirStart_, miniFatStart_ - dirStart_);
    sectors.Chain(miniFatStart_, miniFatSectors_);
    sectors.Chain(miniStreamStart_, miniStreamSectors_);
    for (const TNode& n : nodes_)
        if (n.stream && !n.mini && n.size > 0) sectors.Chain(n.start, Ceil(n.size, kSector));
    sectors.Finish(kFreeSect);
    // The DIFAT: the FAT sectors the header has no room for, each sector ending in the next one's number.
    for (std::uint64_t d = 0; d < difatSectors_; ++d) {
        for (std::uint64_t i = 0; i < kDifatPerSector; ++i) {
            // The second DIFAT sector, for example, starts with FAT sector 109 + 127 = 236.
            const std::uint64_t fat = kHeaderDifatEntries + d * kDifatPerSector + i;
            sectors.Put(fat < fatSectors_ ? fatSector(fat) : kFreeSect);
        }
        sectors.Put(d + 1 < difatSectors_ ? fatSector(fatSectors_ + d + 1) : kEndOfChain);
    }
    // The directory; the rest of its last sector holds free entries.
    for (std::size_t id = 0; id < Ceil(nodes_.size(), kSector / kDirEntrySize) * (kSector / kDirEntrySize); ++id) {
        // Five nodes give 8 entries; the three spare ones keep type 0, etUnused, and no links.
        char raw[kDirEntrySize] = {};
        PutU32(raw + dir::kLeft, kNoStream);
        PutU32(raw + dir::kRight, kNoStream);
        PutU32(raw + dir::kChild, kNoStream);
        if (id < nodes_.size()) {
            const TNode& n = nodes_[id];
            const std::u16string name = id == 0 ? u"Root Entry" : n.name;
            for (std::size_t i = 0; i < name.size(); ++i) PutU16(raw + dir::kName + 2 * i, name[i]);
            PutU16(raw + dir::kNameLength, static_cast<std::uint16_t>(2 * (name.size() + 1)));
            raw[dir::kType] = static_cast<char>(id == 0 ? etRoot : n.stream ? etStream : etStorage);
            raw[dir::kColor] = static_cast<char>(n.color);
            PutU32(raw + dir::kLeft, n.left);
            PutU32(raw + dir::kRight, n.right);
            PutU32(raw + dir::kChild, n.child);
            std::copy_n(reinterpret_cast<const char*>(n.e->clsid.data()), n.e->clsid.size(), raw + dir::kClsid);
            PutU32(raw + dir::kStateBits, n.e->stateBits);
            PutU64(raw + dir::kCreated, n.e->created);
            PutU64(raw + dir::kModified, n.e->modified);
            const bool hasData = id == 0 || (n.stream && n.size > 0);
            // An empty stream starts at the end mark and a storage at 0; the root has its planned
            // start, itself the end mark when there is no mini stream.
            PutU32(raw + dir::kStart, hasData ? n.start : n.stream ? kEndOfChain : 0);
            PutU64(raw + dir::kSize, n.size);
        }
        out(raw, sizeof raw);
    }
    // The mini FAT.
    for (const TNode& n : nodes_)
        if (n.mini && n.size > 0) sectors.Chain(n.start, Ceil(n.size, kMiniSectorSize));
    sectors.Finish(kFreeSect);
    // The mini stream, then the large streams.
    for (const TNode& n : nodes_)
        if (n.mini && n.size > 0) {
            out(n.e->data.data(), n.size);
            pad(n.size, kMiniSectorSize);
        }
    // The mini stream takes whole sectors, so 4 mini sectors (256 bytes) are followed by 256
    // zeros.
    pad(miniSectors_ * kMiniSectorSize, kSector);
    for (const TNode& n : nodes_)
        if (n.stream && !n.mini && n.size > 0) {
            out(n.e->data.data(), n.size);
            pad(n.size, kSector);
        }
}

}  // namespace

std::string TCompoundFile::ToBytes() const {
    const TWriter writer(root_);
    std::string bytes;
    bytes.reserve(writer.Size());
    writer.Emit([&](const char* p, std::size_t n) { bytes.append(p, n); });
    return bytes;
}

void TCompoundFile::SaveToFile(const std::string& fileName) const {
    const TWriter writer(root_);
    TSafeSave save(fileName);
    {
        // The x makes fopen fail if the temporary file exists already, instead of writing over it.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(save.TempPath().c_str(), "wbx"), &std::fclose);
        if (!f) throw EInOutError(errno, fileName);
        writer.Emit([&](const char* p, std::size_t n) {
            if (std::fwrite(p, 1, n, f.get()) != n) throw EInOutError(errno, fileName);
        });
        // fclose writes the last buffered bytes, so its result counts as much as that of fwrite.
        // release keeps the pointer from closing the file a second time.
        if (std::fclose(f.release()) != 0) throw EInOutError(errno, fileName);
    }
    // Reached only when all bytes were written and the file was closed; an exception leaves before
    // it.
    save.Commit();
}

}  // namespace mt
