#include "workbook/UXc12DataSST.h"

#include "app/UErrors.h"
#include "app/UStrUtils.h"

namespace mt {

TXc12DataSST::TXc12DataSST() : buckets_(kBuckets, kNone) {}

void TXc12DataSST::Clear() {
    entries_.clear();
    freeSlots_.clear();
    buckets_.assign(kBuckets, kNone);
    used_ = 0;
    textBytes_ = 0;
}

// Works in one pass over bytes: "_x0041_" becomes "_x005F_x0041_", which a reader decodes back to
// "_x0041_". A text too short to hold the closing "_" is copied unchanged.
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

// Latin-1 when every character is below U+0100, else UTF-16LE; returns true for the 1-byte form.
bool TXc12DataSST::Encode(std::string_view utf8, std::string& bytes) {
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        bytes.assign(utf8);
        return true;
    }
    const std::u32string cps = Utf8ToCodePoints(utf8);
    bool latin1 = true;
    for (char32_t c : cps)
        if (c > 0xFF) latin1 = false;
    bytes.clear();
    if (latin1) {
        for (char32_t c : cps) bytes += static_cast<char>(c);
        return true;
    }
    for (char32_t c : cps) {
        auto unit = [&](char16_t u) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
    }
    return false;
}

std::uint32_t TXc12DataSST::Hash(std::string_view bytes, bool oneByte) {
    std::uint32_t h = oneByte ? 2166136261u : 2166136262u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h % kBuckets;
}

std::uint32_t TXc12DataSST::AddString(std::string_view utf8, bool escapeX) {
    std::string escaped;
    if (escapeX && utf8.find("_x") != std::string_view::npos) {
        escaped = EscapeX(utf8);
        utf8 = escaped;
    }
    std::string bytes;
    const bool oneByte = Encode(utf8, bytes);
    const std::uint32_t bucket = Hash(bytes, oneByte);
    for (std::uint32_t i = buckets_[bucket]; i != kNone; i = entries_[i].next) {
        Entry& e = entries_[i];
        if (e.oneByte == oneByte && e.bytes == bytes) {
            ++e.refs;
            return i;
        }
    }
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(entries_.size());
        if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() + std::max<std::size_t>(255, entries_.size() / 2));
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.bytes = std::move(bytes);
    e.oneByte = oneByte;
    e.refs = 1;
    e.utf8Size = static_cast<std::uint32_t>(utf8.size());
    e.next = buckets_[bucket];
    buckets_[bucket] = index;
    ++used_;
    textBytes_ += utf8.size();
    return index;
}

void TXc12DataSST::Unlink(std::uint32_t index) {
    Entry& e = entries_[index];
    const std::uint32_t bucket = Hash(e.bytes, e.oneByte);
    std::uint32_t* link = &buckets_[bucket];
    while (*link != kNone && *link != index) link = &entries_[*link].next;
    if (*link == index) *link = e.next;
}

void TXc12DataSST::Release(std::uint32_t index) {
    if (index >= entries_.size()) throw Exception("SST String is Nil");
    Entry& e = entries_[index];
    if (e.refs == 0) return;
    if (--e.refs > 0) return;
    Unlink(index);
    textBytes_ -= e.utf8Size;
    e.bytes.clear();
    e.bytes.shrink_to_fit();
    e.next = kNone;
    e.utf8Size = 0;
    --used_;
    if (index + 1 == entries_.size()) entries_.pop_back();
    else freeSlots_.push_back(index);
}

void TXc12DataSST::AppendText(std::uint32_t index, std::string& out) const {
    const Entry& e = entries_.at(index);
    if (e.oneByte) {
        for (unsigned char c : e.bytes) AppendUtf8(out, c);
        return;
    }
    for (std::size_t i = 0; i + 1 < e.bytes.size(); i += 2) {
        char32_t u = static_cast<unsigned char>(e.bytes[i]) | static_cast<unsigned char>(e.bytes[i + 1]) << 8;
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < e.bytes.size()) {
            const char32_t lo = static_cast<unsigned char>(e.bytes[i + 2]) | static_cast<unsigned char>(e.bytes[i + 3]) << 8;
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
