/*
 * Holds the tree of keys as a flat list of full paths, each with its own values. Nothing is
 * cached: an operation enters Locked, parses the file with Load, works on that copy and passes it
 * to Save if the file has to change. The typed readers and writers convert to and from text around
 * ReadString and Put. Lookups go through NormalizeKey and compare without case, so the spelling
 * stored first is the one that stays.
 */
#include "base/URegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"

namespace mt {

namespace fs = std::filesystem;

namespace {

// Blanks go first, then backslashes at both ends, so "\Software\App\" and "Software\App" name the
// same key. Backslashes inside the path are kept as they are.
std::string NormalizeKey(const std::string& key) {
    std::string k = Trim(key);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    while (!k.empty() && k.front() == '\\') k.erase(0, 1);
    return k;
}

// A value begins after the first unescaped "=", so that sign needs escaping in names only. A
// leading "[" in a name is escaped because the name "[a" with the data "b]" would otherwise give
// the line "[a=s:b]", which Load would take for a key header.
std::string Escape(const std::string& s, bool isName) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '=': r += isName ? "\\=" : "="; break;
            case '[': r += isName && r.empty() ? "\\[" : "["; break;
            default: r += c;
        }
    }
    return r;
}

// Apart from n and r, an escaped character stands for itself, which covers "\\", "\=" and "\["
// without cases of their own. A lone backslash at the very end is kept.
std::string Unescape(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            r += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Position of the first "=" not escaped by a backslash.
std::size_t NameEnd(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Steps over the escaped character too, so the line "a\=b=s:x" gives 4, the second "=".
        if (line[i] == '\\') ++i;
        else if (line[i] == '=') return i;
    }
    return std::string::npos;
}

// The store's folder is what is locked, so that no lock file is left beside the store.
class FolderLock {
public:
    explicit FolderLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            // flock waits until the lock is free; a signal can break the wait, which is then taken
            // up again.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
        }
    }
    ~FolderLock() {
        // Closing the descriptor also gives up the lock.
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

std::string TRegistry::DefaultStoreFile() { return GetAppDataPath(kProductName) + "registry.ini"; }

TRegistry::TRegistry(std::string storeFile) : storeFile_(std::move(storeFile)) {}

// Runs f while the folder is locked. Calls must not be nested: each one opens the folder anew, and
// flock treats the two descriptors as rivals, so an inner call would wait for ever on the outer
// one. That is why Load, Save and Find take no lock themselves.
template <typename F>
auto TRegistry::Locked(bool writes, F f) const {
    const fs::path folder = fs::path(storeFile_).parent_path();
    // Only a write makes the folder: reading a store that is not there leaves nothing behind.
    std::error_code ec;
    if (writes) fs::create_directories(folder, ec);
    // A bare file name has no parent path, and its folder is the current one.
    FolderLock lock(folder.empty() ? std::string(".") : folder.string());
    // The result is built before lock goes out of scope, so all of f runs under the lock.
    return f();
}

// Gives an empty store when the file yields no bytes. Lines that do not parse are skipped, and as
// Save writes only what was loaded, they are gone after the next change.
TRegistry::Store TRegistry::Load() const {
    Store store;
    const auto bytes = ReadFileBytes(storeFile_);
    if (!bytes) return store;
    std::size_t start = 0;
    const std::string& s = *bytes;
    while (start < s.size()) {
        auto end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        std::string line = s.substr(start, end - start);
        start = end + 1;
        // Accepts files whose lines end in CR LF; a CR that belongs to a value is stored escaped
        // and is not touched here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            store.push_back({Unescape(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const auto eq = NameEnd(line);
        // The shortest valid line has nothing after the colon: "a=s:" has its "=" at 1 and a size
        // of 4, just enough. Values before the first key header have no owner and are dropped.
        if (store.empty() || eq == std::string::npos || line.size() < eq + 3 || line[eq + 2] != ':') continue;
        const char type = line[eq + 1];
        if (type != 's' && type != 'd') continue;
        store.back().values.push_back({Unescape(line.substr(0, eq)), type == 'd', Unescape(line.substr(eq + 3))});
    }
    return store;
}

void TRegistry::Save(const Store& store) const {
    std::string out;
    for (const auto& key : store) {
        out += "[" + Escape(key.path, false) + "]\n";
        for (const auto& v : key.values)
            out += Escape(v.name, true) + (v.isInteger ? "=d:" : "=s:") + Escape(v.data, false) + "\n";
    }
    WriteFileAtomic(storeFile_, out, true);
}

// The pointer leads into the vector of the given store, so it is valid only until keys are added
// to or erased from it.
TRegistry::Key* TRegistry::Find(Store& store, const std::string& key) {
    const std::string k = NormalizeKey(key);
    for (auto& entry : store)
        if (SameText(entry.path, k)) return &entry;
    return nullptr;
}

TRegistry::Key& TRegistry::FindOrCreate(Store& store, const std::string& key) {
    if (Key* k = Find(store, key)) return *k;
    store.push_back({NormalizeKey(key), {}});
    return store.back();
}

// A key also exists when only something below it is stored: with just "A\B" in the file, "A" is
// found. Find looks for exact entries only and would miss it.
bool TRegistry::KeyExists(const std::string& key) const {
    const std::string k = NormalizeKey(key);
    return Locked(false, [&] {
        for (const auto& entry : Load())
            if (SameText(entry.path, k) || StartsText(k + "\\", entry.path)) return true;
        return false;
    });
}

void TRegistry::CreateKey(const std::string& key) {
    Locked(true, [&] {
        Store store = Load();
        // An existing key needs no rewrite of the file.
        if (Find(store, key)) return;
        FindOrCreate(store, key);
        Save(store);
    });
}

void TRegistry::DeleteKey(const std::string& key) {
    const std::string k = NormalizeKey(key);
    Locked(true, [&] {
        Store store = Load();
        const auto before = store.size();
        // The added backslash limits the match to real sub-keys: deleting "A" takes "A\B" along
        // but leaves "AB".
        std::erase_if(store, [&](const Key& e) { return SameText(e.path, k) || StartsText(k + "\\", e.path); });
        if (store.size() != before) Save(store);
    });
}

std::vector<std::string> TRegistry::GetKeyNames(const std::string& key) const {
    const std::string prefix = NormalizeKey(key) + "\\";
    return Locked(false, [&] {
        std::vector<std::string> names;
        for (const auto& e : Load()) {
            if (!StartsText(prefix, e.path)) continue;
            std::string child = e.path.substr(prefix.size());
            // Keeps the first path part below the key: for "A", the entry "A\B\C" gives "B", even
            // if "A\B" has no entry itself. A path without a further backslash is kept whole.
            child = child.substr(0, child.find('\\'));
            bool known = false;
            // Several entries can share one child, perhaps in different case; the first spelling
            // is returned.
            for (const auto& n : names) known = known || SameText(n, child);
            if (!known && !child.empty()) names.push_back(child);
        }
        return names;
    });
}

std::vector<std::string> TRegistry::GetValueNames(const std::string& key) const {
    return Locked(false, [&] {
        std::vector<std::string> names;
        Store store = Load();
        if (const Key* k = Find(store, key))
            for (const auto& v : k->values) names.push_back(v.name);
        return names;
    });
}

bool TRegistry::ValueExists(const std::string& key, const std::string& name) const {
    return ReadString(key, name).has_value();
}

std::optional<std::string> TRegistry::ReadString(const std::string& key, const std::string& name) const {
    return Locked(false, [&]() -> std::optional<std::string> {
        Store store = Load();
        if (const Key* k = Find(store, key))
            for (const auto& v : k->values)
                if (SameText(v.name, name)) return v.data;
        return std::nullopt;
    });
}

// The stored type is not looked at, so a string value holding a number reads as well. Parsing in
// 64 bits lets the range be checked before narrowing: "3000000000" gives no value rather than a
// wrapped one.
std::optional<std::int32_t> TRegistry::ReadInteger(const std::string& key, const std::string& name) const {
    const auto s = ReadString(key, name);
    std::int64_t v;
    if (!s || !TryStrToInt(*s, v) || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Any number but 0 is true; text that is no number, such as "yes", gives the default.
bool TRegistry::ReadBool(const std::string& key, const std::string& name, bool def) const {
    const auto v = ReadInteger(key, name);
    return v ? *v != 0 : def;
}

std::string TRegistry::ReadString(const std::string& key, const std::string& name, const std::string& def) const {
    return ReadString(key, name).value_or(def);
}

std::int32_t TRegistry::ReadInteger(const std::string& key, const std::string& name, std::int32_t def) const {
    return ReadInteger(key, name).value_or(def);
}

// Overwrites a value of the same name in place, type included, keeping its position and the
// spelling of its name; otherwise appends it. Either way the file is rewritten, even if the data
// is unchanged.
void TRegistry::Put(const std::string& key, const std::string& name, bool isInteger, const std::string& data) {
    Locked(true, [&] {
        Store store = Load();
        Key& k = FindOrCreate(store, key);
        for (auto& v : k.values) {
            if (SameText(v.name, name)) {
                v.isInteger = isInteger;
                v.data = data;
                Save(store);
                return;
            }
        }
        k.values.push_back({name, isInteger, data});
        Save(store);
    });
}

void TRegistry::WriteString(const std::string& key, const std::string& name, const std::string& value) {
    Put(key, name, false, value);
}

void TRegistry::WriteInteger(const std::string& key, const std::string& name, std::int32_t value) {
    Put(key, name, true, std::to_string(value));
}

void TRegistry::WriteBool(const std::string& key, const std::string& name, bool value) {
    WriteInteger(key, name, value ? 1 : 0);
}

void TRegistry::DeleteValue(const std::string& key, const std::string& name) {
    Locked(true, [&] {
        Store store = Load();
        Key* k = Find(store, key);
        if (!k) return;
        const auto before = k->values.size();
        std::erase_if(k->values, [&](const Value& v) { return SameText(v.name, name); });
        // The key stays in the store even when its last value is gone; only DeleteKey removes it.
        if (k->values.size() != before) Save(store);
    });
}

std::string ReadUserRegString(const std::string& key, const std::string& name) {
    try {
        TRegistry reg;
        if (auto v = reg.ReadString(key, name)) return *v;
        reg.WriteString(key, name, "");
    } catch (const Exception&) {
        // A store that cannot be opened reads as empty.
    }
    return {};
}

// The caller is not told of a failed write, so code that must know should use TRegistry itself.
// Exceptions of other types still pass through.
void WriteUserRegString(const std::string& key, const std::string& name, const std::string& value) {
    try {
        TRegistry().WriteString(key, name, value);
    } catch (const Exception&) {
        // A store that cannot be written is skipped silently.
    }
}

}  // namespace mt
