// The command-line export of a 1,000,000-row x 10-column table (integers, reals, short repeated
// texts, long unique texts, ISO dates, NULLs) to .xlsx by the marrowtab program, against a small
// libxlsxwriter program in constant-memory mode exporting the same table (rows read with
// sqlite3_column_text, integer and real columns written as numbers). Targets: wall time at most
// half of that program's (aim 0.35), peak resident memory under 600 MiB.
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchProcess.h"
#include "bench/BenchSqlite.h"

namespace {

void LibxlsxwriterExport(const std::string& dbFile, const std::string& out) {
    sqlite3* db = nullptr;
    sqlite3_open(dbFile.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from t", -1, &stmt, nullptr);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(out.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "t");
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), sqlite3_column_name(stmt, c), nullptr);
    lxw_row_t row = 1;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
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

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : "build/release/marrowtab";
    const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-cli";
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "t.db").string(), ours = (dir / "ours.xlsx").string(),
                      theirs = (dir / "theirs.xlsx").string();
    std::printf("Building the 1,000,000-row table...\n");
    bench::MakeMixedTable(db, 1000000);
    const bench::ChildRun a = bench::RunTableExport(program, db, ours);
    const bench::ChildRun b = bench::InChild([&] { LibxlsxwriterExport(db, theirs); });
    std::printf("%-30s %8s %10s %10s\n", "", "wall s", "peak MiB", "file MiB");
    std::printf("%-30s %8.2f %10.0f %10.1f   (exit %d)\n", "marrowtab session=…", a.wall, a.peakKiB / 1024.0,
                std::filesystem::file_size(ours) / 1048576.0, a.status);
    std::printf("%-30s %8.2f %10.0f %10.1f\n", "libxlsxwriter const memory", b.wall, b.peakKiB / 1024.0,
                std::filesystem::file_size(theirs) / 1048576.0);
    std::printf("wall ratio: %.2f (target <= 0.50, aim 0.35); peak %.0f MiB (target < 600)\n", a.wall / b.wall,
                a.peakKiB / 1024.0);
    std::filesystem::remove_all(dir);
    return 0;
}
