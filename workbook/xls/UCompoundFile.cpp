// The tree of a compound file and the name rules its directory sorts and matches by. The reader
// is in UCompoundFileReader.cpp, the writer in UCompoundFileWriter.cpp.
#include "workbook/xls/UCompoundFile.h"

#include <algorithm>
#include <cstring>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/xls/UCompoundFileFormat.h"

namespace mt {

namespace cfb {

std::u16string NameUnits(std::string_view utf8) {
    const std::string shown(utf8);
    if (!IsValidUtf8(utf8)) throw Exception("Compound file entry name is not UTF-8 text: \"" + shown + "\"");
    std::u16string units = Utf8ToUtf16(utf8);
    if (units.empty()) throw Exception("Compound file entry name is empty");
    // The limit counts UTF-16 units, so a character outside the basic plane uses two.
    if (units.size() > kMaxNameUnits)
        throw Exception("Compound file entry name is longer than 31 characters: \"" + shown + "\"");
    if (utf8.find_first_of("/\\:!") != std::string_view::npos)
        throw Exception("Compound file entry name contains '/', '\\', ':' or '!': \"" + shown + "\"");
    return units;
}

// Works on single UTF-16 units with fixed ranges, independent of the locale; surrogates and
// letters outside the ranges come back unchanged.
char16_t UpperUnit(char16_t u) {
    const auto minus = [u](int d) { return static_cast<char16_t>(u - d); };
    if (u >= u'a' && u <= u'z') return minus(0x20);
    if (u < 0xE0) return u;
    // 0xF7 is the division sign, which sits among the lower case letters but has no upper case.
    if (u <= 0xFE) return u == 0xF7 ? u : minus(0x20);
    if (u == 0xFF) return 0x178;
    if (u >= 0x100 && u <= 0x17E) {
        // Latin Extended-A pairs upper and lower case as neighbours; the parity flips twice.
        if (u == 0x130 || u == 0x131 || u == 0x138 || u == 0x149 || u == 0x178) return u;
        // Below 0x138 the even unit is upper case, so 0x101 gives 0x100; from 0x139 to 0x148 the
        // odd one is, so 0x13A gives 0x139. From 0x14A it is even again, and from 0x179 odd.
        const bool evenUpper = u < 0x138 || (u >= 0x14A && u < 0x178);
        return (u % 2 == 1) == evenUpper ? minus(1) : u;
    }
    if (u == 0x3AC) return 0x386;  // Greek with tonos
    if (u >= 0x3AD && u <= 0x3AF) return minus(0x25);
    if (u == 0x3CC) return 0x38C;
    if (u == 0x3CD || u == 0x3CE) return minus(0x3F);
    // Must come before the range below, which would turn 0x3C2 into the unassigned 0x3A2.
    if (u == 0x3C2) return 0x3A3;  // final sigma
    if (u >= 0x3B1 && u <= 0x3CB) return minus(0x20);
    if (u >= 0x430 && u <= 0x44F) return minus(0x20);
    if (u >= 0x450 && u <= 0x45F) return minus(0x50);
    if (u >= 0xFF41 && u <= 0xFF5A) return minus(0x20);
    return u;
}

int CompareNames(std::u16string_view a, std::u16string_view b) {
    // Length decides before any letter does, so "Z" sorts before "AA".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = UpperUnit(a[i]), y = UpperUnit(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace cfb

namespace {

// The parts are views into the path and must not outlive it. There is always at least one; "a//b"
// gives an empty middle part, and an empty path one empty part.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = path.find('/', from);
        parts.push_back(path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) return parts;
        from = slash + 1;
    }
}

// A template so that const and mutable trees share one search. The result points into the children
// vector and is void once that vector changes.
template <typename Entry>
Entry* FindChild(Entry& storage, std::string_view name) {
    const std::u16string key = Utf8ToUtf16(name);
    for (auto& c : storage.children)
        if (cfb::CompareNames(Utf8ToUtf16(c.name), key) == 0) return &c;
    return nullptr;
}

}  // namespace

// Paths start below the root, so its name is never part of one.
TCompoundFile::TCompoundFile() {
    root_.name = "Root Entry";
    root_.isStorage = true;
}

const std::string* TCompoundFile::Stream(std::string_view path) const {
    const TCFBEntry* at = &root_;
    for (std::string_view name : SplitPath(path)) {
        // A stream in the middle of a path ends the search; only storages are entered.
        if (!at->isStorage) return nullptr;
        at = FindChild(*at, name);
        if (!at) return nullptr;
    }
    return at->isStorage ? nullptr : &at->data;
}

void TCompoundFile::SetStream(std::string_view path, std::string data) {
    const std::vector<std::string_view> parts = SplitPath(path);
    // All names are checked before the tree is touched, so a bad one further down leaves no
    // half-made path behind.
    for (std::string_view name : parts) cfb::NameUnits(name);
    TCFBEntry* at = &root_;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        TCFBEntry* next = FindChild(*at, parts[i]);
        if (!next) {
            // Growing this vector may move the siblings but not the storage that at points to. For
            // a new path "A/B", A becomes a storage and B a stream.
            TCFBEntry& added = at->children.emplace_back();
            added.name = std::string(parts[i]);
            added.isStorage = !last;
            next = &added;
        } else if (next->isStorage == last) {
            throw Exception("Compound file path \"" + std::string(path) + "\": \"" + next->name + "\" is " +
                            (last ? "a storage, not a stream" : "a stream, not a storage"));
        }
        at = next;
    }
    at->data = std::move(data);
}

bool TCompoundFile::Remove(std::string_view path) {
    const std::vector<std::string_view> parts = SplitPath(path);
    TCFBEntry* parent = &root_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = FindChild(*parent, parts[i]);
        if (!parent || !parent->isStorage) return false;
    }
    TCFBEntry* victim = FindChild(*parent, parts.back());
    if (!victim) return false;
    // The pointer's offset in the vector gives the index to erase. A storage goes with everything
    // below it, while parents left empty stay.
    parent->children.erase(parent->children.begin() + (victim - parent->children.data()));
    return true;
}

// The size test comes first so that a short input gives false and is not read past its end.
bool TCompoundFile::HasSignature(std::string_view firstBytes) {
    return firstBytes.size() >= sizeof cfb::kSignature &&
           std::memcmp(firstBytes.data(), cfb::kSignature, sizeof cfb::kSignature) == 0;
}

}  // namespace mt
