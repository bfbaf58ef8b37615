#pragma once
// A fresh database file made by one SQL script, journal and syncing off for speed.
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace bench {

inline void MakeDatabase(const std::string& file, const std::string& script) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, ("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;" + script).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace bench
