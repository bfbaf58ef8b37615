#pragma once
// Databases of the benchmarks: a fresh file made by one SQL script (journal and syncing off for
// speed), the table of the export benchmarks, and the program exporting it.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchProcess.h"

namespace bench {

inline void MakeDatabase(const std::string& file, const std::string& script) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, ("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;" + script).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Table t of the export benchmarks: ten mixed columns (integers, reals, short repeated and long
// unique texts, ISO dates, NULLs) and the given number of rows.
inline void MakeMixedTable(const std::string& file, int rows) {
    const std::string count = std::to_string(rows);
    MakeDatabase(file,
                 "CREATE TABLE t (id INTEGER PRIMARY KEY, qty INTEGER, price REAL, colour TEXT, note TEXT, day DATE,"
                 " rate REAL, city TEXT, comment TEXT, extra INTEGER);"
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
                     count +
                     ")"
                     " INSERT INTO t SELECT x, x % 977, x / 7.0,"
                     " CASE x % 3 WHEN 0 THEN 'red' WHEN 1 THEN 'green' ELSE 'blue' END,"
                     " 'customer note number ' || x, date('2020-01-01', '+' || (x % 1500) || ' days'), x * 0.001,"
                     " CASE WHEN x % 5 = 0 THEN NULL ELSE 'Lisboa' END, 'unique comment text ' || (x * 7919),"
                     " CASE WHEN x % 4 = 0 THEN NULL ELSE x END FROM n;");
}

// The program exporting table t of db to dest through a session file written beside dest; keys
// adds lines to its [Unload] section.
inline ChildRun RunTableExport(const std::string& program, const std::string& db, const std::string& dest,
                               const std::string& keys = "") {
    const std::string session = dest + ".uld";
    std::ofstream(session) << "[Unload]\nConvertType=TableToExcel\nSourceTable=t\nDestFile=" << dest
                           << "\nSheetName=t\nRecordLimit=0\nReplaceExistFile=-1\n"
                           << keys << "[SourceDB]\nDatabase=" << db << "\n";
    return InChild([&] {
        execl(program.c_str(), "marrowtab", ("session=" + session).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
}

}  // namespace bench
