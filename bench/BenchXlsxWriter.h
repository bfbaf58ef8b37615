#pragma once
// The benchmark partner of the export benchmarks: a small libxlsxwriter program in constant-memory
// mode exporting table t of a database (rows read with sqlite3_column_text, columns declared
// INTEGER or REAL written as numbers), a new sheet whenever one is full.
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <string>

namespace bench {

inline void LibxlsxwriterExport(const std::string& dbFile, const std::string& out) {
    sqlite3* db = nullptr;
    sqlite3_open(dbFile.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from t", -1, &stmt, nullptr);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(out.c_str(), &options);
    const int columns = sqlite3_column_count(stmt);
    lxw_worksheet* ws = nullptr;
    lxw_row_t row = LXW_ROW_MAX;
    int sheets = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (row == LXW_ROW_MAX) {
            ws = workbook_add_worksheet(wb, sheets++ ? ("t_" + std::to_string(sheets)).c_str() : "t");
            for (int c = 0; c < columns; ++c)
                worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), sqlite3_column_name(stmt, c), nullptr);
            row = 1;
        }
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            if (!text) continue;
            const char* decl = sqlite3_column_decltype(stmt, c);
            const std::string d = decl ? decl : "";
            if (d == "INTEGER" || d == "REAL")
                worksheet_write_number(ws, row, static_cast<lxw_col_t>(c),
                                       std::strtod(reinterpret_cast<const char*>(text), nullptr), nullptr);
            else
                worksheet_write_string(ws, row, static_cast<lxw_col_t>(c), reinterpret_cast<const char*>(text),
                                       nullptr);
        }
        ++row;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    workbook_close(wb);
}

}  // namespace bench
