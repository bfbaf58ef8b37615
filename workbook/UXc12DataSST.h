#pragma once
// The workbook's shared string table: each distinct text once, with a reference count per entry.
//
// Invariants: an entry with count 0 is free and its slot is the next one reused; texts are found
// through a hash of 65535 buckets chained through the entries; an entry holds its text in the
// 1-byte form (every character below U+0100, one byte each) or the 2-byte form (UTF-16).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

class TXc12DataSST {
public:
    TXc12DataSST();

    // Adds a reference to the text (escaping "_x????_" runs when escapeX is set); returns its index.
    std::uint32_t AddString(std::string_view utf8, bool escapeX = true);
    // Drops one reference; the entry is freed when none remain.
    void Release(std::uint32_t index);
    // The text of an entry as UTF-8 ("" for a free slot).
    std::string Text(std::uint32_t index) const;
    void AppendText(std::uint32_t index, std::string& out) const;
    std::uint32_t RefCount(std::uint32_t index) const { return entries_.at(index).refs; }
    bool IsOneByteForm(std::uint32_t index) const { return entries_.at(index).oneByte; }
    // Number of slots (used and free), the count written to the file.
    std::uint32_t Count() const { return static_cast<std::uint32_t>(entries_.size()); }
    std::uint32_t UsedCount() const { return used_; }
    // Total bytes of all texts in UTF-8 (an upper bound for the part's size).
    std::uint64_t TextBytes() const { return textBytes_; }
    void Clear();

    // Inserts "_x005F" before every "_x" + four characters + "_" so the text survives the escape.
    static std::string EscapeX(std::string_view text);

private:
    struct Entry {
        std::string bytes;  // Latin-1 bytes, or UTF-16LE code units
        std::uint32_t refs = 0;
        std::uint32_t next = kNone;
        std::uint32_t utf8Size = 0;
        bool oneByte = true;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kBuckets = 65535;

    static std::uint32_t Hash(std::string_view bytes, bool oneByte);
    static bool Encode(std::string_view utf8, std::string& bytes);
    void Unlink(std::uint32_t index);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> buckets_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint32_t used_ = 0;
    std::uint64_t textBytes_ = 0;
};

}  // namespace mt
