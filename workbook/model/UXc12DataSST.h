#pragma once
// The workbook's shared string table: each distinct text once, with a reference count per entry.
//
// Invariants: an entry with count 0 is free and its slot is the next one reused; texts are found
// through an open-addressing hash of entry indexes that grows to stay at most five eighths full (a fixed
// number of buckets makes long chains once a sheet holds millions of distinct texts), each slot
// holding the text's hash beside its index so that a probe reads an entry only on a likely match;
// once the index outgrows the caches, new texts wait in a small pending index and go into the
// large one in batches, in slot order, while a bit filter (two bits a text, set for every indexed
// or pending text) tells most new texts from known ones without reading the large index;
// an entry's hash is not kept but computed again from its text when the index is rebuilt; entries
// read from a file are indexed only when a text is first added after them, since a workbook that
// is only read never looks a text up; an entry
// holds its text in the 1-byte form (every character below U+0100, one byte each) or the 2-byte
// form (UTF-16).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/UPlatform.h"

namespace mt {

class TXc12DataSST {
public:
    TXc12DataSST();

    // Adds a reference to the text (escaping "_x????_" runs when escapeX is set); returns its index.
    std::uint32_t AddString(std::string_view utf8, bool escapeX = true);
    // Room for about textBytes of stored text (Latin-1 or UTF-16) about to be read; more is taken as
    // needed.
    void Reserve(std::size_t textBytes);
    // AddString for a text known to be ASCII without a "_x" run, whose AsciiHash is known (worked
    // out ahead, on another thread).
    std::uint32_t AddAsciiString(std::string_view text, std::uint32_t hash);
    // The hash of an ASCII text, as the index files it; any thread may call it.
    static std::uint32_t AsciiHash(std::string_view text) { return Hash(text, true); }
    // True when the text is ASCII and holds no "_x" run, so that AddAsciiString may take it.
    static bool IsPlainAscii(std::string_view text);
    // Starts fetching what looking up a text of this AsciiHash reads first (a hint; nothing
    // changes).
    void Prefetch(std::uint32_t hash) const {
        // A stale index still has its slots.
        const std::size_t home = hash & (table_.size() - 1);
        if (!Batched()) return PrefetchLine(table_.data() + home);
        // Not the recent find: only texts the filter knows read it, and hinting it for every text
        // made 10 million rows 10 % slower.
        PrefetchLine(filter_.data() + (home >> 4));
        PrefetchLine(pending_.data() + (home >> pendingShift_));
    }
    // Index slots from which new texts are indexed in batches (tests lower it).
    static std::size_t& BatchedIndexSlots();
    // Room in the index for this many distinct texts in all, so that adding them never rebuilds it.
    void ReserveIndex(std::size_t texts);
    // An entry read from a file, at the next index whatever the table holds (indexes must match the file).
    std::uint32_t AppendString(std::string_view utf8);
    std::uint32_t AddRef(std::uint32_t index) {
        ++At(index).refs;
        return index;
    }
    // Drops the one reference each entry got when it was read; entries no cell uses become free.
    void ReleaseReadReferences(std::uint32_t count);
    // A text with formatting runs read from a file: a new entry that keeps its <si> element.
    std::uint32_t AddRichString(std::string_view utf8, std::string rawSi);
    // The <si> element of a rich entry, or null.
    const std::string* RichXml(std::uint32_t index) const;
    // Drops one reference; the entry is freed when none remain.
    void Release(std::uint32_t index);
    // The text of an entry as UTF-8 ("" for a free slot).
    std::string Text(std::uint32_t index) const;
    void AppendText(std::uint32_t index, std::string& out) const;
    std::uint32_t RefCount(std::uint32_t index) const { return index < count_ ? At(index).refs : 0; }
    bool IsOneByteForm(std::uint32_t index) const { return At(index).oneByte; }
    // The stored characters: one byte each (1-byte form) or UTF-16LE; empty for a free slot.
    std::string_view Bytes(std::uint32_t index) const { return At(index).Bytes(); }
    // True, with the text, when it is all ASCII: its stored and UTF-8 forms are then the same.
    bool AsciiText(std::uint32_t index, std::string_view& text) const {
        const Entry& e = At(index);
        if (!e.ascii || e.rich) return false;
        text = e.Bytes();
        return true;
    }
    // Number of slots (used and free), the count written to the file.
    std::uint32_t Count() const { return count_; }
    std::uint32_t UsedCount() const { return used_; }
    // Total bytes of all texts in UTF-8 (an upper bound for the part's size).
    std::uint64_t TextBytes() const { return textBytes_; }
    void Clear();

    // Inserts "_x005F" before every "_x" + four characters + "_" so the text survives the escape.
    static std::string EscapeX(std::string_view text);

private:
    // 16 bytes: millions of them are made in a large export, and each is read again when its text
    // repeats.
    struct Entry {
        const char* data = nullptr;  // Latin-1 bytes or UTF-16LE code units, in the arena
        std::uint32_t size : 29 = 0;
        std::uint32_t oneByte : 1 = 1;
        std::uint32_t ascii : 1 = 1;  // the 1-byte form of an ASCII text: the same bytes as its UTF-8
        std::uint32_t rich : 1 = 0;
        std::uint32_t refs = 0;
        std::string_view Bytes() const { return {data, size}; }
    };
    static constexpr std::size_t kMaxEntryBytes = (std::size_t{1} << 29) - 1;
    // The length of an entry's text in UTF-8.
    static std::size_t Utf8Size(const Entry& e);
    struct Slot {
        std::uint32_t index;
        std::uint32_t hash;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDeleted = 0xFFFFFFFEu;
    // Entries per block: a table of a few texts (the most common) costs one small block.
    static constexpr std::size_t kEntryBlock = 1024;

    static std::uint32_t Hash(std::string_view bytes, bool oneByte);
    // The stored form of a text: a view of the text itself when it is ASCII, else of buffer.
    static std::string_view Encode(std::string_view utf8, std::string& buffer, bool& oneByte);
    // The index of an equal entry, given a new reference, or of a new entry made for the text.
    std::uint32_t Intern(std::string_view bytes, bool oneByte, std::size_t utf8Size, std::uint32_t hash);
    // Intern once the index is batched: the filter first, then the pending and the large index.
    // True once the index is large enough to take new texts in batches (its three side tables exist).
    bool Batched() const { return !filter_.empty(); }
    std::uint32_t InternBatched(std::string_view bytes, bool oneByte, std::size_t utf8Size, std::uint32_t hash);
    // The slot of an equal entry, probing from start until an empty slot, or SIZE_MAX.
    std::size_t Find(const std::vector<Slot>& slots, std::size_t start, std::string_view bytes, bool oneByte,
                     std::uint32_t hash) const;
    // The two filter bits of a text, taken from its hash apart from the bits that place it.
    static std::uint64_t FilterBits(std::uint32_t hash) {
        const std::uint64_t m = std::uint64_t{hash} * 0x9E3779B97F4A7C15ull;
        return (std::uint64_t{1} << (m >> 58)) | (std::uint64_t{1} << ((m >> 52) & 63));
    }
    std::uint64_t& FilterWord(std::uint32_t hash) { return filter_[(hash & (table_.size() - 1)) >> 4]; }
    std::size_t PendingHome(std::uint32_t hash) const { return (hash & (table_.size() - 1)) >> pendingShift_; }
    // Moves the pending texts into the large index, in slot order.
    void MergePending();
    void Unlink(std::uint32_t index);
    void Rehash(std::size_t capacity);
    // Indexes the entries read since the last lookup.
    void EnsureIndex();
    Entry& At(std::uint32_t index) { return entries_[index / kEntryBlock][index % kEntryBlock]; }
    const Entry& At(std::uint32_t index) const { return entries_[index / kEntryBlock][index % kEntryBlock]; }
    const char* Store(std::string_view bytes);
    // A used entry at a free slot (when reuseSlot) or at the end; not yet in the index.
    std::uint32_t NewEntry(std::string_view bytes, bool oneByte, std::size_t utf8Size, bool reuseSlot);
    // More than five eighths of the slots taken. Probes stay short (a few slots, mostly in one cache
    // line), and a smaller table misses the address translation cache less often: with tens of
    // millions of texts that miss costs more than the probes.
    static bool Crowded(std::size_t used, std::size_t slots) { return used * 8 > slots * 5; }
    // Slots for this many texts, not crowded.
    static std::size_t CapacityFor(std::size_t texts);
    bool IsRich(std::uint32_t index) const { return At(index).rich; }

    // Entries in fixed blocks (growing never moves them), texts in an append-only arena.
    std::vector<std::unique_ptr<Entry[]>> entries_;
    std::uint32_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> arena_;
    std::size_t arenaLeft_ = 0;
    char* arenaNext_ = nullptr;
    std::vector<Slot> table_;
    std::size_t tableUsed_ = 0;  // live and deleted slots
    // Batched indexing (all empty while the index is small): one filter word for every 16 slots of
    // the index, the pending index, whose slot order follows the large one's, and the texts found
    // again lately.
    std::vector<std::uint64_t> filter_;
    std::vector<Slot> pending_;
    std::size_t pendingUsed_ = 0;  // live and deleted slots
    unsigned pendingShift_ = 0;
    // Texts found again lately, one a slot by hash: most repeated texts of a large table are a few
    // recurring values, and a short one is then found without reading the large index, its entry
    // or its text. A slot always names a live entry with that text: freeing the entry clears it.
    static constexpr std::uint8_t kLongText = 0xFF;
    struct Repeated {
        std::uint32_t hash = 0;
        std::uint32_t index = kEmpty;
        std::uint8_t size = kLongText;  // of text, or kLongText when the text is only in the entry
        bool oneByte = true;
        char text[22];
    };
    static_assert(sizeof(Repeated) == 32);
    bool IsRepeated(const Repeated& r, std::string_view bytes, bool oneByte, std::uint32_t hash) const;
    static void Remember(Repeated& r, std::uint32_t index, std::string_view bytes, bool oneByte, std::uint32_t hash);
    std::vector<Repeated> repeated_;
    bool indexStale_ = false;  // entries were appended without being indexed
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<std::uint32_t, std::string> rich_;
    std::uint32_t used_ = 0;
    std::uint64_t textBytes_ = 0;
};

}  // namespace mt
