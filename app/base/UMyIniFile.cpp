/*
 * Reads and edits INI files as a list of text lines, so lines that are not touched keep their
 * content and place. Each public call loads the lines, finds a section and then a key by index,
 * and a write changes the list and saves it whole. Load and Save first look in a shared table of
 * open batches, keyed by normalised path, and go to the file only when none is open for it. A
 * batch puts its copy in that table, and Commit takes it out and writes it once.
 */
#include "app/base/UMyIniFile.h"

#include <filesystem>
#include <map>
#include <optional>

#include "app/base/UPlatform.h"
#include "app/base/UStrUtils.h"

namespace mt {

namespace {

// "[name]" (surrounding blanks allowed) gives name.
std::optional<std::string> SectionOf(const std::string& line) {
    const std::string t = Trim(line);
    // Text after the first "]" is ignored: "[ Main ] x" gives "Main", while "[Main" is no header
    // at all.
    if (t.size() >= 2 && t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string::npos) return Trim(t.substr(1, close - 1));
    }
    return std::nullopt;
}

// "key=value": the trimmed key, or nothing for a line without "=".
std::optional<std::string> KeyOf(const std::string& line) {
    // The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

// Range of lines [first, end) after the header of the first section with this name.
struct Span {
    // Indexes into the line list, valid only until lines are inserted or erased. An empty section
    // has first equal to end.
    std::size_t header, first, end;
};
// When a name occurs twice the first section wins, and the later one is not searched for keys.
std::optional<Span> FindSection(const std::vector<std::string>& lines, const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        if (!name || !SameText(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionOf(lines[end])) ++end;
        return Span{i, i + 1, end};
    }
    return std::nullopt;
}

// The first matching key in the span wins; lines without "=" are passed over.
std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, const Span& span, const std::string& ident) {
    for (std::size_t i = span.first; i < span.end; ++i) {
        const auto key = KeyOf(lines[i]);
        if (key && SameText(*key, ident)) return i;
    }
    return std::nullopt;
}

// Gives UTF-8 without a byte order mark, whatever the file held. The marks are tested before
// validity, since UTF-16 bytes would otherwise be taken for the ANSI code page. Saving writes this
// text back, so such a file becomes UTF-8 at its first write.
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

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

namespace {
// The open batches, by absolute file name.
std::map<std::string, TIniFile::Text>& Batches() {
    // One table for the whole program, so separate TIniFile objects on the same file see the same
    // batch.
    static std::map<std::string, TIniFile::Text> batches;
    return batches;
}

std::string BatchKey(const std::string& fileName) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    // "./x.ini" and "x.ini" give one key. Symbolic links are not resolved, so a link and its
    // target count as two files. If the absolute path cannot be had, the name as given is used.
    return (ec ? std::filesystem::path(fileName) : full).lexically_normal().string();
}

// Each line gets the same break, so a file with mixed breaks becomes uniform and a last line
// without a break gains one.
std::string Serialise(const TIniFile::Text& text) {
    std::string out;
    for (const auto& line : text.lines) {
        out += line;
        out += text.lineBreak;
    }
    return out;
}
}  // namespace

// Returns a copy, so edits to it take effect only through Save.
TIniFile::Text TIniFile::Load() const {
    if (!Batches().empty()) {
        const auto it = Batches().find(BatchKey(fileName_));
        if (it != Batches().end()) return it->second;
    }
    return LoadFile();
}

TIniFile::Text TIniFile::LoadFile() const {
    Text text;
    auto bytes = ReadFileBytes(fileName_);
    // An unreadable file reads as an empty one with "\n" breaks, so a first write can create it.
    if (!bytes) return text;
    text.exists = true;
    const std::string s = DecodeText(std::move(*bytes));
    const auto firstBreak = s.find_first_of("\r\n");
    // The first break in the file decides the style used for all lines on saving.
    if (firstBreak != std::string::npos && s.compare(firstBreak, 2, "\r\n") == 0) text.lineBreak = "\r\n";
    std::size_t start = 0;
    while (start < s.size()) {
        const auto end = s.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            text.lines.push_back(s.substr(start));
            break;
        }
        text.lines.push_back(s.substr(start, end - start));
        // CR LF counts as one break: in "a\r\nb" the first line ends at 1 and the next starts at
        // 3. A lone CR or LF also ends a line.
        start = end + ((s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ? 2 : 1);
    }
    return text;
}

void TIniFile::Save(const Text& text) const {
    if (!Batches().empty()) {
        const auto it = Batches().find(BatchKey(fileName_));
        if (it != Batches().end()) {
            // With a batch open the text only replaces the copy in memory; the disk waits for
            // Commit.
            it->second = text;
            return;
        }
    }
    // Session files and settings may hold saved passwords: new files are private to their owner.
    WriteFileAtomic(fileName_, Serialise(text), true);
}

// Reads the file itself, not the batch table, and then registers the copy under the key.
TIniFileBatch::TIniFileBatch(const std::string& fileName, bool fresh) : key_(BatchKey(fileName)), fileName_(fileName) {
    TIniFile::Text text;
    if (!fresh) text = TIniFile(fileName).LoadFile();
    Batches()[key_] = std::move(text);
}

// Drops changes that were not committed; after Commit the entry is already gone and this does
// nothing.
TIniFileBatch::~TIniFileBatch() { Batches().erase(key_); }

void TIniFileBatch::Commit() {
    const auto it = Batches().find(key_);
    if (it == Batches().end()) return;
    const std::string out = Serialise(it->second);
    // Serialised first, as erasing destroys the text. The batch is closed before the write, so it
    // is over even if the write raises, and a second Commit returns early.
    Batches().erase(it);
    WriteFileAtomic(fileName_, out, true);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) const {
    const Text text = Load();
    const auto span = FindSection(text.lines, section);
    if (!span) return def;
    const auto at = FindKey(text.lines, *span, ident);
    if (!at) return def;
    const std::string& line = text.lines[*at];
    // Blanks around the value are dropped; quotes stay part of it.
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (Utf8Length(value) > readLimit_) {
        // Cut at a character boundary.
        std::size_t chars = 0, i = 0;
        // Counts only bytes that start a character. With a limit of 2, "aéb" stops at byte 3, the
        // "b", and keeps "aé" whole.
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
    // Parsed in 64 bits so that a number beyond 32 bits is noticed and gives the default instead
    // of wrapping. A missing key and an empty value give it too.
    if (s.empty() || !TryStrToInt(s, v) || v < INT32_MIN || v > INT32_MAX) return def;
    return static_cast<std::int32_t>(v);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    // The default travels as 1 or 0, so text that is no integer leaves it standing.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    Text text = Load();
    // An updated line is rebuilt from the caller's spelling: "Name = x" becomes "name=y" when
    // written as "name". The value must hold no line break, or the rest would read back as a line
    // of its own.
    const std::string line = ident + "=" + value;
    const auto span = FindSection(text.lines, section);
    if (!span) {
        text.lines.push_back("[" + section + "]");
        text.lines.push_back(line);
    } else if (const auto at = FindKey(text.lines, *span, ident)) {
        text.lines[*at] = line;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        std::size_t pos = span->end;
        while (pos > span->first && Trim(text.lines[pos - 1]).empty()) --pos;
        // For "[A]", "x=1", "", "[B]" the span ends at 3 and pos steps back to 2, so the new key
        // lands directly under "x=1".
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(pos), line);
    }
    Save(text);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const {
    return FindSection(Load().lines, section).has_value();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    const Text text = Load();
    const auto span = FindSection(text.lines, section);
    return span && FindKey(text.lines, *span, ident).has_value();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    const Text text = Load();
    // Reads only the first section of that name. Repeated keys are listed each time, and a line
    // such as "=x" with no key is left out.
    if (const auto span = FindSection(text.lines, section)) {
        for (std::size_t i = span->first; i < span->end; ++i)
            if (const auto key = KeyOf(text.lines[i]); key && !key->empty()) keys.push_back(*key);
    }
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    // The loop's reference to lines keeps the loaded Text alive until it ends. Repeated section
    // names are repeated in the result.
    for (const auto& line : Load().lines)
        if (const auto name = SectionOf(line)) names.push_back(*name);
    return names;
}

void TIniFile::EraseSection(const std::string& section) {
    Text text = Load();
    bool changed = false;
    // Removes every section of that name, not just the first, searching afresh because each erase
    // shifts the indexes.
    while (const auto span = FindSection(text.lines, section)) {
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(span->header),
                         text.lines.begin() + static_cast<std::ptrdiff_t>(span->end));
        changed = true;
    }
    // Without a match the file is not rewritten, nor created if absent.
    if (changed) Save(text);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Text text = Load();
    const auto span = FindSection(text.lines, section);
    if (!span) return;
    const auto at = FindKey(text.lines, *span, ident);
    if (!at) return;
    // Only the first match goes; a second line with the same key in this section would then be the
    // one that reads find.
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(*at));
    Save(text);
}

}  // namespace mt
