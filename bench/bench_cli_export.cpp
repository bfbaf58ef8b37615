// The command-line export of a 1,000,000-row x 10-column table (integers, reals, short repeated
// texts, long unique texts, ISO dates, NULLs) to .xlsx by the marrowtab program, against a small
// libxlsxwriter program in constant-memory mode exporting the same table (rows read with
// sqlite3_column_text, integer and real columns written as numbers). Targets: wall time at most
// half of that program's (aim 0.35), peak resident memory under 600 MiB.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchProcess.h"
#include "bench/BenchSqlite.h"
#include "bench/BenchXlsxWriter.h"

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : "build/release/marrowtab";
    const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-cli";
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "t.db").string(), ours = (dir / "ours.xlsx").string(),
                      theirs = (dir / "theirs.xlsx").string();
    std::printf("Building the 1,000,000-row table...\n");
    bench::MakeMixedTable(db, 1000000);
    const bench::ChildRun a = bench::RunTableExport(program, db, ours);
    const bench::ChildRun b = bench::InChild([&] { bench::LibxlsxwriterExport(db, theirs); });
    std::printf("%-30s %8s %10s %10s\n", "", "wall s", "peak MiB", "file MiB");
    std::printf("%-30s %8.2f %10.0f %10.1f   (exit %d)\n", "marrowtab session=…", a.wall, a.peakKiB / 1024.0,
                bench::FileMiB(ours), a.status);
    std::printf("%-30s %8.2f %10.0f %10.1f\n", "libxlsxwriter const memory", b.wall, b.peakKiB / 1024.0,
                bench::FileMiB(theirs));
    std::printf("wall ratio: %.2f (target <= 0.50, aim 0.35); peak %.0f MiB (target < 600)\n", a.wall / b.wall,
                a.peakKiB / 1024.0);
    std::filesystem::remove_all(dir);
    return 0;
}
