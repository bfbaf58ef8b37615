/*
 * Interns texts as reference-counted entries, so that a repeated text costs a count instead of a
 * copy. An added plain text is put in its stored form, hashed and looked up, and only a miss makes
 * an entry, whose bytes are copied into the arena. Freeing goes the other way: the index slot is
 * marked deleted while the text can still be read, then the entry number is given back. Entries
 * read from a file skip the lookup and leave the index stale until the next interning or
 * reservation rebuilds it. Nothing here locks, so calls that change the table must not overlap
 * with others.
 */
#include "workbook/model/UXc12DataSST.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"

namespace mt {

// Clear also builds the first 1024 slots, without which the masks made from table_.size() - 1
// would be meaningless.
TXc12DataSST::TXc12DataSST() { Clear(); }

// Rehash reads this value, so a change through the reference takes effect at the next rebuild and
// not on an index that already exists.
std::size_t& TXc12DataSST::BatchedIndexSlots() {
    // 128 MiB of slots, about 10 million distinct texts: with a smaller index the batches saved no
    // time (measured at 3.7 million), and their tables only add memory.
    static std::size_t slots = std::size_t{1} << 24;
    return slots;
}

// The entries and count_ go before Rehash, which would otherwise index the old texts again. Views
// and pointers handed out earlier point into freed memory afterwards.
void TXc12DataSST::Clear() {
    entries_.clear();
    count_ = 0;
    arena_.clear();
    arenaLeft_ = 0;
    arenaNext_ = nullptr;
    freeSlots_.clear();
    Rehash(1024);
    indexStale_ = false;
    rich_.clear();
    used_ = 0;
    textBytes_ = 0;
}

// The original underscore is kept after the inserted escape: "_x0041_" becomes "_x005F_x0041_". A
// run cut short by the end of the text, such as "_x0041", stays as it is.
std::string TXc12DataSST::EscapeX(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "_x", four characters, "_" (the four counted as bytes: every escape that matters is ASCII).
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') out += "_x005F";
        out += text[i];
    }
    return out;
}

// Picks the smallest form that holds every character. ASCII is returned as a view of the input,
// while other texts are built in buffer, so the result lasts only as long as both stay unchanged.
// U+00E9 becomes the single byte E9; one U+20AC anywhere puts the whole text in the 2-byte form,
// where it is stored as AC 20.
std::string_view TXc12DataSST::Encode(std::string_view utf8, std::string& buffer, bool& oneByte) {
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    oneByte = true;
    if (ascii) return utf8;
    const std::u32string cps = Utf8ToCodePoints(utf8);
    bool latin1 = true;
    for (char32_t c : cps)
        if (c > 0xFF) latin1 = false;
    buffer.clear();
    if (latin1) {
        for (char32_t c : cps) buffer += static_cast<char>(c);
        return buffer;
    }
    oneByte = false;
    auto unit = [&](char16_t u) {
        buffer += static_cast<char>(u & 0xFF);
        buffer += static_cast<char>(u >> 8);
    };
    for (char32_t c : cps) {
        if (c >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D give D83D and
            // lower ten bits 0x200 give DE00.
            unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
    }
    return buffer;
}

// The form and the length both enter the starting value: the same bytes mean different texts in
// the two forms, and the last partial step is padded with zeros, which the length tells apart from
// real zero bytes. Unlink and Rehash compute the hash again, so it must depend on nothing but
// these two arguments.
std::uint32_t TXc12DataSST::Hash(std::string_view bytes, bool oneByte) {
    // Eight bytes a step: the index is only as fast as the hash of the texts added to it.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (oneByte ? 0x243F6A8885A308D3ull : 0x13198A2E03707344ull) ^ (bytes.size() * kMul);
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    const auto mix = [&](std::uint64_t w) {
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    };
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        mix(w);
    }
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Stays a power of two, since positions are found by masking. The one added text leaves room for
// the next insertion: 639 texts fit in 1024 slots (640 * 8 = 5120, not above 1024 * 5), but 640
// texts take 2048.
std::size_t TXc12DataSST::CapacityFor(std::size_t texts) {
    std::size_t capacity = 1024;
    while (Crowded(texts + 1, capacity)) capacity *= 2;
    return capacity;
}

// Stricter than EscapeX needs: a "_x" that starts no full escape is refused too, and such a text
// has to go through AddString.
bool TXc12DataSST::IsPlainAscii(std::string_view text) {
    // Eight bytes a step: any high bit is a byte outside ASCII.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (w & 0x8080808080808080ull) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return text.find("_x") == std::string_view::npos;
}

// A stale index is rebuilt first, because a later EnsureIndex would size the table from used_
// alone and could undo the reservation. The table is never made smaller here.
void TXc12DataSST::ReserveIndex(std::size_t texts) {
    EnsureIndex();
    const std::size_t capacity = CapacityFor(texts);
    if (capacity > table_.size()) Rehash(capacity);
}

// Release subtracts this from textBytes_, so it has to agree with the size NewEntry was given for
// the text.
std::size_t TXc12DataSST::Utf8Size(const Entry& e) {
    static_assert(sizeof(Entry) == 16);
    const std::string_view bytes = e.Bytes();
    if (e.ascii) return bytes.size();
    std::size_t n = 0;
    if (e.oneByte) {
        for (unsigned char c : bytes) n += c < 0x80 ? 1 : 2;
        return n;
    }
    const auto unit = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                                                << 8);
    };
    // As AppendText writes it: a surrogate pair as one 4-byte character.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            n += 4;
            i += 2;
        } else {
            n += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
    }
    return n;
}

// The caller receives the entry's first reference and has to index it or mark the index stale. The
// length check comes first, so a refused text changes nothing.
std::uint32_t TXc12DataSST::NewEntry(std::string_view bytes, bool oneByte, std::size_t utf8Size, bool reuseSlot) {
    if (bytes.size() > kMaxEntryBytes)
        throw Exception("Text of " + std::to_string(bytes.size()) + " bytes is too long");
    std::uint32_t index;
    if (reuseSlot && !freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = count_++;
        // The block may exist already, since Release lowers count_ without freeing blocks.
        if (index / kEntryBlock >= entries_.size()) entries_.push_back(std::make_unique<Entry[]>(kEntryBlock));
    }
    Entry& e = At(index);
    e.data = Store(bytes);
    e.size = static_cast<std::uint32_t>(bytes.size());
    e.oneByte = oneByte;
    // The sizes match only when each character takes one byte in UTF-8: U+00E9 is one stored byte
    // but two in UTF-8, so it is not ASCII.
    e.ascii = oneByte && utf8Size == bytes.size();
    e.rich = false;
    e.refs = 1;
    ++used_;
    textBytes_ += utf8Size;
    return index;
}

// What was left of the current block is given up, so this pays off when called once, ahead of a
// large read.
void TXc12DataSST::Reserve(std::size_t textBytes) {
    // One arena block for all of it, made present at once rather than page by page.
    if (textBytes <= arenaLeft_) return;
    arena_.push_back(std::make_unique_for_overwrite<char[]>(textBytes));
    PrefaultMemory(arena_.back().get(), textBytes);
    arenaNext_ = arena_.back().get();
    arenaLeft_ = textBytes;
}

// The returned pointer stays valid until Clear, because blocks are neither moved nor freed singly.
// The bytes have no terminator, so the entry's size must go with them.
const char* TXc12DataSST::Store(std::string_view bytes) {
    if (bytes.empty()) return "";
    if (bytes.size() > arenaLeft_) {
        // Blocks grow from 64 KiB to 1 MiB: a table of a few texts takes little.
        const std::size_t grown = std::size_t{1} << std::min<std::size_t>(16 + arena_.size(), 20);
        // A text larger than the usual block gets one of exactly its own size.
        const std::size_t block = std::max(grown, bytes.size());
        // Not cleared: every byte is copied in before it is read.
        arena_.push_back(std::make_unique_for_overwrite<char[]>(block));
        arenaNext_ = arena_.back().get();
        arenaLeft_ = block;
    }
    char* p = arenaNext_;
    std::memcpy(p, bytes.data(), bytes.size());
    arenaNext_ += bytes.size();
    arenaLeft_ -= bytes.size();
    return p;
}

void TXc12DataSST::EnsureIndex() {
    if (!indexStale_) return;
    indexStale_ = false;
    Rehash(CapacityFor(used_));
}

// Rebuilds the index from the entries alone, so pending texts need no merge beforehand, and
// deleted marks and outdated filter bits vanish. The capacity must be a power of two. Going up by
// entry number puts the first of several equal texts earliest on the probe path, where lookups
// meet it first.
void TXc12DataSST::Rehash(std::size_t capacity) {
    // The old table goes first, so the two are never held together.
    table_ = std::vector<Slot>();
    table_.assign(capacity, Slot{kEmpty, 0});
    tableUsed_ = 0;
    filter_ = std::vector<std::uint64_t>();
    pending_ = std::vector<Slot>();
    pendingUsed_ = 0;
    repeated_ = std::vector<Repeated>();
    pendingShift_ = 0;
    if (capacity >= std::max<std::size_t>(BatchedIndexSlots(), 1024)) {
        // Pending texts are merged when half the pending slots are taken: enough of them that the
        // merge writes each stretch of the large index once, few enough to stay in cache.
        constexpr std::size_t kMostPendingSlots = std::size_t{1} << 19, kRepeatedSlots = std::size_t{1} << 16;
        const std::size_t pendingSlots = std::min(capacity / 16, kMostPendingSlots);
        filter_.assign(capacity / 16, 0);
        pending_.assign(pendingSlots, Slot{kEmpty, 0});
        repeated_.assign(std::min(capacity / 16, kRepeatedSlots), Repeated{});
        // Example: 2^24 slots give 2^19 pending slots and a shift of 5, so 32 neighbouring large
        // slots share one pending home.
        pendingShift_ = static_cast<unsigned>(std::countr_zero(capacity) - std::countr_zero(pendingSlots));
    }
    const std::size_t mask = capacity - 1;
    for (std::uint32_t i = 0; i < count_; ++i) {
        const Entry& e = At(i);
        // Free entries have no text, and rich ones must not be found by an equal plain text.
        if (e.refs == 0 || IsRich(i)) continue;
        const std::uint32_t hash = Hash(e.Bytes(), e.oneByte);
        std::size_t pos = hash & mask;
        if (Batched()) FilterWord(hash) |= FilterBits(hash);
        while (table_[pos].index != kEmpty) pos = (pos + 1) & mask;
        table_[pos] = {i, hash};
        ++tableUsed_;
    }
}

// The caller makes sure the large index has room, as nothing grows here. Filter bits were set when
// the texts became pending and stay valid.
void TXc12DataSST::MergePending() {
    // In pending slot order, which is the large index's slot order: each stretch of it is written
    // once per merge, and its addresses are known ahead so that fetches overlap.
    constexpr std::size_t kAhead = 16;
    const std::size_t mask = table_.size() - 1, pendingMask = pending_.size() - 1;
    for (std::size_t p = 0; p < pending_.size(); ++p) {
        PrefetchLine(table_.data() + (pending_[(p + kAhead) & pendingMask].hash & mask), true);
        const Slot slot = pending_[p];
        pending_[p] = Slot{kEmpty, 0};
        if (slot.index == kEmpty || slot.index == kDeleted) continue;
        // The text is in neither index, so the first deleted slot on its way takes it.
        std::size_t pos = slot.hash & mask;
        while (table_[pos].index != kEmpty && table_[pos].index != kDeleted) pos = (pos + 1) & mask;
        // A deleted slot was already counted in tableUsed_ when it was first filled.
        if (table_[pos].index == kEmpty) ++tableUsed_;
        table_[pos] = slot;
    }
    pendingUsed_ = 0;
}

// Deleted slots are stepped over, since the text may lie behind them. The loop ends because the
// load limits keep empty slots in both tables.
std::size_t TXc12DataSST::Find(const std::vector<Slot>& slots, std::size_t pos, std::string_view bytes, bool oneByte,
                               std::uint32_t hash) const {
    const std::size_t mask = slots.size() - 1;
    for (; slots[pos].index != kEmpty; pos = (pos + 1) & mask) {
        const Slot slot = slots[pos];
        if (slot.hash != hash || slot.index == kDeleted) continue;
        const Entry& e = At(slot.index);
        if (e.oneByte == oneByte && e.Bytes() == bytes) return pos;
    }
    return SIZE_MAX;
}

// Escaping comes before encoding, so that lookup, hash and textBytes_ all see the text as stored.
// The shared buffer may be overwritten by the next call, which is harmless because NewEntry copies
// the bytes.
std::uint32_t TXc12DataSST::AddString(std::string_view utf8, bool escapeX) {
    std::string escaped;
    if (escapeX && utf8.find("_x") != std::string_view::npos) {
        escaped = EscapeX(utf8);
        utf8 = escaped;
    }
    thread_local std::string buffer;
    bool oneByte;
    const std::string_view bytes = Encode(utf8, buffer, oneByte);
    return Intern(bytes, oneByte, utf8.size(), Hash(bytes, oneByte));
}

// Neither condition is checked. With a wrong hash the entry would sit where equal texts do not
// look and where Unlink could not find it.
std::uint32_t TXc12DataSST::AddAsciiString(std::string_view text, std::uint32_t hash) {
    return Intern(text, true, text.size(), hash);
}

std::uint32_t TXc12DataSST::Intern(std::string_view bytes, bool oneByte, std::size_t utf8Size, std::uint32_t hash) {
    EnsureIndex();
    if (Batched()) return InternBatched(bytes, oneByte, utf8Size, hash);
    const std::size_t mask = table_.size() - 1;
    std::size_t pos = hash & mask, firstDeleted = SIZE_MAX;
    for (; table_[pos].index != kEmpty; pos = (pos + 1) & mask) {
        const Slot slot = table_[pos];
        if (slot.index == kDeleted) {
            // The slot is only noted: an equal text may still follow, and filling it at once would
            // store that text twice.
            if (firstDeleted == SIZE_MAX) firstDeleted = pos;
            continue;
        }
        if (slot.hash != hash) continue;
        Entry& e = At(slot.index);
        if (e.oneByte == oneByte && e.Bytes() == bytes) {
            ++e.refs;
            return slot.index;
        }
    }
    const std::uint32_t index = NewEntry(bytes, oneByte, utf8Size, true);
    if (firstDeleted != SIZE_MAX) {
        table_[firstDeleted] = {index, hash};
    } else {
        table_[pos] = {index, hash};
        ++tableUsed_;
    }
    // With 1024 slots the 641st taken slot doubles the table. Positions are void after that, but
    // entry numbers do not change.
    if (Crowded(tableUsed_, table_.size())) Rehash(table_.size() * 2);
    return index;
}

// A missing filter bit proves the text is new, because bits are set for every indexed text and
// Unlink leaves them set. Most new texts therefore skip both lookups; when both bits are there,
// the recent finds, the pending index and the large index are tried in that order.
std::uint32_t TXc12DataSST::InternBatched(std::string_view bytes, bool oneByte, std::size_t utf8Size,
                                          std::uint32_t hash) {
    std::uint64_t& word = FilterWord(hash);
    const std::uint64_t bits = FilterBits(hash);
    if ((word & bits) == bits) {
        // Known, or one of the few new texts the filter cannot tell apart.
        Repeated& repeated = repeated_[hash & (repeated_.size() - 1)];
        if (IsRepeated(repeated, bytes, oneByte, hash)) {
            ++At(repeated.index).refs;
            return repeated.index;
        }
        const std::vector<Slot>* slots = &pending_;
        std::size_t at = Find(pending_, PendingHome(hash), bytes, oneByte, hash);
        if (at == SIZE_MAX) {
            slots = &table_;
            at = Find(table_, hash & (table_.size() - 1), bytes, oneByte, hash);
        }
        if (at != SIZE_MAX) {
            const std::uint32_t index = (*slots)[at].index;
            ++At(index).refs;
            Remember(repeated, index, bytes, oneByte, hash);
            return index;
        }
    }
    word |= bits;
    const std::uint32_t index = NewEntry(bytes, oneByte, utf8Size, true);
    const std::size_t pendingMask = pending_.size() - 1;
    std::size_t pos = PendingHome(hash);
    while (pending_[pos].index != kEmpty && pending_[pos].index != kDeleted) pos = (pos + 1) & pendingMask;
    if (pending_[pos].index == kEmpty) ++pendingUsed_;
    pending_[pos] = {index, hash};
    // Both indexes count towards the limit, since a merge moves the pending texts into the large
    // one. With 2^19 pending slots, the merge comes when 262,145 are taken.
    if (Crowded(tableUsed_ + pendingUsed_, table_.size())) Rehash(table_.size() * 2);
    else if (pendingUsed_ * 2 > pending_.size()) MergePending();
    return index;
}

// Replaces whatever shared the slot. Texts up to 22 bytes are copied in; longer ones keep
// kLongText and are compared through their entry.
void TXc12DataSST::Remember(Repeated& r, std::uint32_t index, std::string_view bytes, bool oneByte,
                            std::uint32_t hash) {
    r.hash = hash;
    r.index = index;
    r.oneByte = oneByte;
    r.size = kLongText;
    if (bytes.size() <= sizeof r.text) {
        r.size = static_cast<std::uint8_t>(bytes.size());
        std::memcpy(r.text, bytes.data(), bytes.size());
    }
}

bool TXc12DataSST::IsRepeated(const Repeated& r, std::string_view bytes, bool oneByte, std::uint32_t hash) const {
    // The kEmpty test is needed besides the hash, as an unused slot has hash 0 and a cleared one
    // keeps its old hash.
    if (r.hash != hash || r.index == kEmpty || r.oneByte != oneByte) return false;
    if (r.size != kLongText) return r.size == bytes.size() && std::memcmp(r.text, bytes.data(), bytes.size()) == 0;
    return bytes.size() > sizeof r.text && At(r.index).Bytes() == bytes;
}

// Stores the text as given, without escaping or looking for an equal one, and passes over free
// slots so that numbers follow the reading order.
std::uint32_t TXc12DataSST::AppendString(std::string_view utf8) {
    thread_local std::string buffer;
    bool oneByte;
    const std::string_view bytes = Encode(utf8, buffer, oneByte);
    // Indexed in order when the index is next needed, so an equal text read later is found as
    // the first one.
    indexStale_ = true;
    return NewEntry(bytes, oneByte, utf8.size(), false);
}

// Runs from the end so that unused entries at the tail lower count_ one by one. Going forward,
// three unused entries would leave two on the free list and count_ at 2 instead of 0.
void TXc12DataSST::ReleaseReadReferences(std::uint32_t count) {
    for (std::uint32_t i = std::min(count, count_); i-- > 0;)
        if (At(i).refs > 0) Release(i);
}

std::uint32_t TXc12DataSST::AddRichString(std::string_view utf8, std::string rawSi) {
    thread_local std::string buffer;
    bool oneByte;
    const std::string_view bytes = Encode(utf8, buffer, oneByte);
    // Not in the index: equal plain texts must not take over its runs.
    const std::uint32_t index = NewEntry(bytes, oneByte, utf8.size() + rawSi.size(), true);
    At(index).rich = true;
    rich_[index] = std::move(rawSi);
    return index;
}

// The pointer holds until the entry is freed or the table cleared; adding other rich texts does
// not move it.
const std::string* TXc12DataSST::RichXml(std::uint32_t index) const {
    if (rich_.empty()) return nullptr;
    const auto it = rich_.find(index);
    return it != rich_.end() && At(index).refs ? &it->second : nullptr;
}

// Needs the entry's text to find its slot, so it must run before Release wipes it. It matches by
// entry number because entries read from a file may have equal texts. For a rich entry it finds
// nothing.
void TXc12DataSST::Unlink(std::uint32_t index) {
    const Entry& e = At(index);
    const std::uint32_t hash = Hash(e.Bytes(), e.oneByte);
    const auto unlinkFrom = [&](std::vector<Slot>& slots, std::size_t pos) {
        const std::size_t mask = slots.size() - 1;
        for (; slots[pos].index != kEmpty; pos = (pos + 1) & mask)
            if (slots[pos].index == index) {
                // Marked deleted and not empty, as an empty slot would cut off texts placed
                // further along the same path.
                slots[pos].index = kDeleted;
                return true;
            }
        return false;
    };
    if (Batched()) {
        Repeated& repeated = repeated_[hash & (repeated_.size() - 1)];
        if (repeated.index == index) repeated.index = kEmpty;
        if (unlinkFrom(pending_, PendingHome(hash))) return;
    }
    unlinkFrom(table_, hash & (table_.size() - 1));
}

// A number past the end raises, while releasing a free entry does nothing. The slot and the size
// are dealt with while the text is still there.
void TXc12DataSST::Release(std::uint32_t index) {
    if (index >= count_) throw Exception("SST String is Nil");
    Entry& e = At(index);
    if (e.refs == 0) return;
    if (--e.refs > 0) return;
    // A stale index may keep a slot naming this entry, but it is rebuilt before the next lookup.
    if (!indexStale_) Unlink(index);
    std::size_t utf8Size = Utf8Size(e);
    if (e.rich) {
        // Its markup was counted with its text.
        const auto it = rich_.find(index);
        if (it != rich_.end()) {
            utf8Size += it->second.size();
            rich_.erase(it);
        }
    }
    e.rich = false;
    textBytes_ -= utf8Size;
    // The arena bytes are not reused; they stay taken until Clear.
    e.data = nullptr;
    e.size = 0;
    e.ascii = true;
    --used_;
    // The last entry is cut off instead of listed, so the free list holds only numbers below
    // count_.
    if (index + 1 == count_) --count_;
    else freeSlots_.push_back(index);
}

// Adds to out without clearing it. A 1-byte character is its own code point, so stored E9 is
// written as C3 A9.
void TXc12DataSST::AppendText(std::uint32_t index, std::string& out) const {
    const Entry& e = At(index);
    const std::string_view bytes = e.Bytes();
    if (e.oneByte) {
        for (unsigned char c : bytes) {
            if (c < 0x80) out += static_cast<char>(c);
            else AppendUtf8(out, c);
        }
        return;
    }
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t lo = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3])
                                                                               << 8;
            // Example: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, u);
    }
}

std::string TXc12DataSST::Text(std::uint32_t index) const {
    std::string s;
    AppendText(index, s);
    return s;
}

}  // namespace mt
