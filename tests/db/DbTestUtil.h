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

// A database in write-ahead-log mode: inFile is moved into the database file, inLog stays in the
// log ("-wal" beside it) unless the closing connection may move it as usual (keepLog false, which
// also removes the log).
inline void MakeWalDatabase(const std::string& file, const std::string& inFile, const std::string& inLog, bool keepLog,
                            const char* cipher = nullptr, const std::string& key = {}) {
    MakeDatabase(file, "PRAGMA journal_mode=WAL;", cipher, key);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file);
    if (cipher) {
        sqlite3mc_config(db, "cipher", sqlite3mc_cipher_index(cipher));
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    }
    const std::string script = "PRAGMA wal_autocheckpoint=0;" + inFile + "PRAGMA wal_checkpoint(TRUNCATE);" + inLog;
    const bool ok = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keepLog ? 1 : 0, nullptr);
    sqlite3_close(db);
    if (!ok) throw std::runtime_error("cannot fill " + file);
}

}  // namespace mt::test
