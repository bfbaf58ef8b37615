#pragma once
// The per-user settings store that stands in for the Windows registry under HKEY_CURRENT_USER.
//
// One file, "registry.ini" in the product's settings folder (GetAppDataDir), holds every key:
// a "[key\path]" line per key followed by "name=s:text" (string) or "name=d:123" (32-bit integer)
// lines, with "\", "=", CR and LF escaped. Key paths and value names match without case. Every
// operation takes an exclusive lock on the store's folder, reads the file, and writes a changed
// store through a temporary file renamed into place, so two processes never lose each other's
// writes. The file may hold saved-password forms: it is created readable by its owner only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mt {

class TRegistry {
public:
    // The store of the current user ($XDG_CONFIG_HOME/marrowtab, default ~/.config/marrowtab).
    static std::string DefaultStoreFile();
    explicit TRegistry(std::string storeFile = DefaultStoreFile());

    bool KeyExists(const std::string& key) const;
    void CreateKey(const std::string& key);
    // Deletes the key with all its sub-keys and values.
    void DeleteKey(const std::string& key);
    // Names of the direct sub-keys.
    std::vector<std::string> GetKeyNames(const std::string& key) const;
    std::vector<std::string> GetValueNames(const std::string& key) const;
    bool ValueExists(const std::string& key, const std::string& name) const;

    // A string value; an integer value reads as its decimal text.
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) const;
    std::optional<std::int32_t> ReadInteger(const std::string& key, const std::string& name) const;
    bool ReadBool(const std::string& key, const std::string& name, bool def) const;
    // The default for a missing or unreadable value, as TIniFile reads: one field table serves both.
    std::string ReadString(const std::string& key, const std::string& name, const std::string& def) const;
    std::int32_t ReadInteger(const std::string& key, const std::string& name, std::int32_t def) const;
    // Writing creates the key when missing.
    void WriteString(const std::string& key, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& key, const std::string& name, std::int32_t value);
    void WriteBool(const std::string& key, const std::string& name, bool value);
    void DeleteValue(const std::string& key, const std::string& name);

    const std::string& StoreFile() const { return storeFile_; }

private:
    struct Value {
        std::string name;
        bool isInteger = false;
        std::string data;
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };
    using Store = std::vector<Key>;

    template <typename F>
    auto Locked(bool writes, F f) const;
    Store Load() const;
    void Save(const Store& store) const;
    static Key* Find(Store& store, const std::string& key);
    static Key& FindOrCreate(Store& store, const std::string& key);
    void Put(const std::string& key, const std::string& name, bool isInteger, const std::string& data);

    std::string storeFile_;
};

// Opens the key (creating it) and returns the value; a missing value is created empty.
std::string ReadUserRegString(const std::string& key, const std::string& name);
void WriteUserRegString(const std::string& key, const std::string& name, const std::string& value);

}  // namespace mt
