#pragma once
// Database files for the tests, made with the engine itself.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace mt::test {

// Creates a database file, optionally encrypted with a cipher scheme, and runs the script on it.
inline void MakeDatabase(const std::string& file, const std::string& script, const char* cipher = nullptr,
                         const std::string& key = {}, int legacy = 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create " + file);
    if (cipher) {
        sqlite3mc_config(db, "cipher", sqlite3mc_cipher_index(cipher));
        if (legacy) sqlite3mc_config_cipher(db, cipher, "legacy", legacy);
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    }
    char* err = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : "?";
        sqlite3_free(err);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    sqlite3_close(db);
}

}  // namespace mt::test
