#include "base/UMyIniFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"

namespace mt {

namespace {

// What tells one state of a file from another without reading it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOf(const std::string& file) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(file.c_str(), &st) != 0) return stamp;
    stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return stamp;
}

// File times advance in steps of a clock tick: a file changed less than a few ticks before it was
// read may change again without its stamp showing it, so such a copy is read again next time.
bool StampSettled(const FileStamp& stamp, const timespec& readAt) {
    if (!stamp.exists) return true;
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    constexpr std::int64_t kTicks = 50'000'000;
    return ns(readAt) - std::max(ns(stamp.modified), ns(stamp.changed)) > kTicks;
}

// One line of a text: [begin, end) without its line break; next is where the following one starts.
struct LineRef {
    std::size_t begin, end, next;
};

// Line ends are found with memchr, the lone CR of old Mac files included, which keeps a scan of a
// large file near the speed of memory.
LineRef LineAt(std::string_view s, std::size_t begin) {
    const char* base = s.data();
    const void* lf = std::memchr(base + begin, '\n', s.size() - begin);
    std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : s.size();
    if (const void* cr = std::memchr(base + begin, '\r', end - begin))
        end = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
    std::size_t next = end;
    if (next < s.size()) next += (s[next] == '\r' && next + 1 < s.size() && s[next + 1] == '\n') ? 2 : 1;
    return {begin, end, next};
}

std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// "[name]" (blanks around allowed, anything after "]" ignored) gives name.
std::optional<std::string_view> SectionOf(std::string_view line) {
    const std::string_view t = TrimView(line);
    if (t.size() >= 2 && t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string_view::npos) return TrimView(t.substr(1, close - 1));
    }
    return std::nullopt;
}

// "key=value": the trimmed key, or nothing for a line without "=".
std::optional<std::string_view> KeyOf(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return TrimView(line.substr(0, eq));
}

// FNV-1a over the letters folded to lower case, as SameText compares them.
std::uint32_t FoldedHash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

std::string DecodeText(std::string bytes) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return Utf16ToUtf8(std::string_view(bytes).substr(2), false);
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
        return Utf16ToUtf8(std::string_view(bytes).substr(2), true);
    // Files written by Windows in its ANSI code page.
    if (!IsValidUtf8(bytes)) return Cp1252ToUtf8(bytes);
    return bytes;
}

// Names and values as shown in a message: line breaks as "\r" and "\n", so the message stays one line.
std::string Shown(const std::string& name) { return ReplaceAll(ReplaceAll(name, "\r", "\\r"), "\n", "\\n"); }

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool HasOuterBlanks(std::string_view s) { return TrimView(s).size() != s.size(); }

}  // namespace

// The decoded text of one file, with its own line ends, and the indexes of what was looked up.
struct TIniText {
    // Lines [first, end) of a section after its header; a new key goes in at insertAt, after the
    // last line that is not blank.
    struct Section {
        std::size_t header, first, end, insertAt;
        // Folded hash of each key in the high 32 bits, its line's offset from first in the low ones,
        // in that order; built on first use.
        bool indexed = false;
        std::vector<std::uint64_t> keys;
    };

    std::string body;
    std::string lineBreak = "\n";
    bool exists = false;
    FileStamp stamp;
    // Whether an unchanged stamp means unchanged text.
    bool reusable = false;
    // The first section of each name asked for (by its lower-case name); none: there is none.
    std::unordered_map<std::string, std::optional<Section>> sections;

    static std::unique_ptr<TIniText> Read(const std::string& fileName) {
        auto text = std::make_unique<TIniText>();
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        text->stamp = StampOf(fileName);
        text->reusable = StampSettled(text->stamp, now);
        auto bytes = ReadFileBytes(fileName);
        if (!bytes) return text;
        text->exists = true;
        text->body = DecodeText(std::move(*bytes));
        const auto firstBreak = text->body.find_first_of("\r\n");
        if (firstBreak != std::string::npos && text->body.compare(firstBreak, 2, "\r\n") == 0) text->lineBreak = "\r\n";
        return text;
    }

    // Every line ends in the file's line break, the last one too.
    std::string Serialise() const {
        std::string out;
        out.reserve(body.size() + body.size() / 16 + 2);
        for (std::size_t at = 0; at < body.size();) {
            const LineRef line = LineAt(body, at);
            out.append(body, line.begin, line.end - line.begin);
            out += lineBreak;
            at = line.next;
        }
        return out;
    }

    Section* FindSection(const std::string& name) {
        auto [it, added] = sections.try_emplace(LowerCase(name));
        if (added) it->second = ScanSection(name);
        return it->second ? &*it->second : nullptr;
    }

    std::optional<Section> ScanSection(std::string_view name) const {
        for (std::size_t at = 0; at < body.size();) {
            const LineRef line = LineAt(body, at);
            at = line.next;
            const auto found = SectionOf(Line(line));
            if (!found || !SameText(*found, name)) continue;
            Section s{line.begin, line.next, body.size(), line.next};
            for (std::size_t in = line.next; in < body.size();) {
                const LineRef l = LineAt(body, in);
                if (SectionOf(Line(l))) {
                    s.end = l.begin;
                    break;
                }
                if (!TrimView(Line(l)).empty()) s.insertAt = l.next;
                in = l.next;
            }
            return s;
        }
        return std::nullopt;
    }

    // The first line of the section whose key is ident.
    std::optional<LineRef> FindKey(Section& s, std::string_view ident) {
        if (!s.indexed) Index(s);
        if (s.end - s.first > UINT32_MAX) return ScanKey(s, ident);
        const std::uint64_t h = std::uint64_t{FoldedHash(ident)} << 32;
        for (auto it = std::lower_bound(s.keys.begin(), s.keys.end(), h); it != s.keys.end() && (*it >> 32) == h >> 32;
             ++it) {
            const LineRef line = LineAt(body, s.first + (*it & UINT32_MAX));
            if (SameText(*KeyOf(Line(line)), ident)) return line;
        }
        return std::nullopt;
    }

    std::optional<LineRef> ScanKey(const Section& s, std::string_view ident) const {
        for (std::size_t at = s.first; at < s.end;) {
            const LineRef line = LineAt(body, at);
            if (const auto key = KeyOf(Line(line)); key && SameText(*key, ident)) return line;
            at = line.next;
        }
        return std::nullopt;
    }

    void Index(Section& s) {
        s.indexed = true;
        // A section of 4 GB and more is searched line by line instead.
        if (s.end - s.first > UINT32_MAX) return;
        for (std::size_t at = s.first; at < s.end;) {
            const LineRef line = LineAt(body, at);
            if (const auto key = KeyOf(Line(line)))
                s.keys.push_back(std::uint64_t{FoldedHash(*key)} << 32 | (line.begin - s.first));
            at = line.next;
        }
        // By hash, then file order (the low bits), so the first key of a name is met first. Millions
        // of keys are sorted in linear time, in two stable passes of 16 bits of the hash.
        if (s.keys.size() < (1u << 16)) {
            std::sort(s.keys.begin(), s.keys.end());
            return;
        }
        std::vector<std::uint64_t> sorted(s.keys.size());
        for (const int shift : {32, 48}) {
            std::vector<std::size_t> start(65537, 0);
            for (const std::uint64_t k : s.keys) ++start[((k >> shift) & 0xFFFF) + 1];
            for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
            for (const std::uint64_t k : s.keys) sorted[start[(k >> shift) & 0xFFFF]++] = k;
            s.keys.swap(sorted);
        }
    }

    std::string_view Line(const LineRef& line) const {
        return std::string_view(body).substr(line.begin, line.end - line.begin);
    }

    // Changes drop the indexes: every offset after the change moves.
    void Replace(std::size_t begin, std::size_t end, const std::string& with) {
        body.replace(begin, end - begin, with);
        sections.clear();
    }

    // A line put in at a line start, or at the end of the text.
    void InsertLine(std::size_t at, const std::string& line) {
        const bool afterBreak = at == 0 || body[at - 1] == '\n' || body[at - 1] == '\r';
        Replace(at, at, (afterBreak ? "" : "\n") + line + "\n");
    }
};

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() = default;

TIniFile::TIniFile(const TIniFile& other) : readLimit_(other.readLimit_), fileName_(other.fileName_) {}

namespace {
// The open batches, by absolute file name.
std::map<std::string, std::unique_ptr<TIniText>>& Batches() {
    static std::map<std::string, std::unique_ptr<TIniText>> batches;
    return batches;
}

std::string BatchKey(const std::string& fileName) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    return (ec ? std::filesystem::path(fileName) : full).lexically_normal().string();
}

TIniText* BatchOf(const std::string& fileName) {
    if (Batches().empty()) return nullptr;
    const auto it = Batches().find(BatchKey(fileName));
    return it == Batches().end() ? nullptr : it->second.get();
}
}  // namespace

TIniText& TIniFile::Load() const {
    if (TIniText* batch = BatchOf(fileName_)) return *batch;
    if (!cache_ || !cache_->reusable || !(StampOf(fileName_) == cache_->stamp)) cache_ = TIniText::Read(fileName_);
    return *cache_;
}

void TIniFile::Save(TIniText& text) {
    if (&text != cache_.get()) return;  // the batch's copy, written when it commits
    const std::string out = text.Serialise();
    // The copy is no longer the file's, whether the write succeeds or not.
    cache_.reset();
    // Session files and settings may hold saved passwords: new files are private to their owner.
    WriteFileAtomic(fileName_, out, true);
}

TIniFileBatch::TIniFileBatch(const std::string& fileName, bool fresh) : key_(BatchKey(fileName)), fileName_(fileName) {
    Batches()[key_] = fresh ? std::make_unique<TIniText>() : TIniText::Read(fileName);
}

TIniFileBatch::~TIniFileBatch() { Batches().erase(key_); }

void TIniFileBatch::Commit() {
    const auto it = Batches().find(key_);
    if (it == Batches().end()) return;
    const std::string out = it->second->Serialise();
    Batches().erase(it);
    WriteFileAtomic(fileName_, out, true);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) const {
    TIniText& text = Load();
    TIniText::Section* s = text.FindSection(section);
    if (!s) return def;
    const auto at = text.FindKey(*s, ident);
    if (!at) return def;
    const std::string_view line = text.Line(*at);
    std::string value(TrimView(line.substr(line.find('=') + 1)));
    if (Utf8Length(value) > readLimit_) {
        // Cut at a character boundary.
        std::size_t chars = 0, i = 0;
        for (; i < value.size(); ++i) {
            if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80 && chars++ == readLimit_) break;
        }
        value.resize(i);
    }
    return value;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident, std::int32_t def) const {
    const std::string s = ReadString(section, ident, "");
    std::int64_t v;
    if (s.empty() || !TryStrToInt(s, v) || v < INT32_MIN || v > INT32_MAX) return def;
    return static_cast<std::int32_t>(v);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    const auto refuse = [&](const std::string& what) {
        throw Exception("Cannot write \"" + Shown(ident) + "\" in section [" + Shown(section) + "] of " +
                        Shown(fileName_) + ": " + what);
    };
    // A line break would end the line early: what follows it would be read as keys and sections of
    // their own. Each check below keeps the line reading back as exactly what was written.
    if (HasLineBreak(section)) refuse("the section name holds a line break (CR or LF).");
    if (HasLineBreak(ident)) refuse("the key name holds a line break (CR or LF).");
    if (HasLineBreak(value)) refuse("the value holds a line break (CR or LF), which an INI file cannot store.");
    if (section.find(']') != std::string::npos) refuse("a section name cannot hold \"]\".");
    if (HasOuterBlanks(section)) refuse("a section name cannot start or end with a blank.");
    if (ident.empty()) refuse("the key has no name.");
    if (ident.find('=') != std::string::npos) refuse("a key name cannot hold \"=\".");
    if (ident.front() == '[') refuse("a key name cannot start with \"[\".");
    if (HasOuterBlanks(ident)) refuse("a key name cannot start or end with a blank.");
    // The whole file would then read as Windows-1252, changing every other value with it.
    if (!IsValidUtf8(section) || !IsValidUtf8(ident) || !IsValidUtf8(value)) refuse("the text is not UTF-8.");

    TIniText& text = Load();
    const std::string line = ident + "=" + value;
    if (TIniText::Section* s = text.FindSection(section)) {
        if (const auto at = text.FindKey(*s, ident)) text.Replace(at->begin, at->end, line);
        else text.InsertLine(s->insertAt, line);
    } else {
        text.InsertLine(text.body.size(), "[" + section + "]");
        text.InsertLine(text.body.size(), line);
    }
    Save(text);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const { return Load().FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    TIniText& text = Load();
    TIniText::Section* s = text.FindSection(section);
    return s && text.FindKey(*s, ident).has_value();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    TIniText& text = Load();
    if (const TIniText::Section* s = text.FindSection(section)) {
        for (std::size_t at = s->first; at < s->end;) {
            const LineRef line = LineAt(text.body, at);
            if (const auto key = KeyOf(text.Line(line)); key && !key->empty()) keys.emplace_back(*key);
            at = line.next;
        }
    }
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    const TIniText& text = Load();
    for (std::size_t at = 0; at < text.body.size();) {
        const LineRef line = LineAt(text.body, at);
        if (const auto name = SectionOf(text.Line(line))) names.emplace_back(*name);
        at = line.next;
    }
    return names;
}

void TIniFile::EraseSection(const std::string& section) {
    TIniText& text = Load();
    // Every section of the name goes, in one pass.
    std::string kept;
    bool erasing = false, changed = false;
    for (std::size_t at = 0; at < text.body.size();) {
        const LineRef line = LineAt(text.body, at);
        if (const auto name = SectionOf(text.Line(line))) erasing = SameText(*name, section);
        if (erasing) changed = true;
        else kept.append(text.body, line.begin, line.next - line.begin);
        at = line.next;
    }
    if (!changed) return;
    text.Replace(0, text.body.size(), kept);
    Save(text);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    TIniText& text = Load();
    TIniText::Section* s = text.FindSection(section);
    if (!s) return;
    const auto at = text.FindKey(*s, ident);
    if (!at) return;
    text.Replace(at->begin, at->next, "");
    Save(text);
}

}  // namespace mt
