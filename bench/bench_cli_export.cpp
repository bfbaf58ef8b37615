// The command-line export of a 1,000,000-row x 10-column table (integers, reals, short repeated
// texts, long unique texts, ISO dates, NULLs) to .xlsx by the marrowtab program, against a small
// libxlsxwriter program in constant-memory mode exporting the same table (rows read with
// sqlite3_column_text, integer and real columns written as numbers). Targets: wall time at most
// half of that program's (aim 0.35), peak resident memory under 600 MiB.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchSqlite.h"
#include "bench/BenchXlsxWriter.h"

namespace {

// The export with DateCells, HeaderStyle and FitColumns on (the day column given its date format)
// against the same export with them off, in paired rounds that take turns to go first; medians.
int CompareCellOptions(const std::string& program, const std::string& db, const std::string& dest, int runs) {
    const std::string fields =
        "Fields=id###|qty###|price###|colour###|note###|day##yyyy-mm-dd#|rate###|city###|"
        "comment###|extra###\n";
    std::vector<double> on, off;
    int status = 0;
    const auto run = [&](bool options) {
        ::sync();
        std::filesystem::remove(dest);
        const bench::ChildRun r = bench::RunTableExport(
            program, db, dest, options ? fields + "DateCells=1\nHeaderStyle=1\nFitColumns=1\n" : fields);
        (options ? on : off).push_back(r.wall);
        status |= r.status;
        std::printf("options %-3s %8.2f s wall %8.0f MiB peak %8.1f MiB file\n", options ? "on" : "off", r.wall,
                    r.peakKiB / 1024.0, bench::FileMiB(dest));
        std::fflush(stdout);
    };
    for (int k = 0; k < runs; ++k) {
        run(k % 2 == 0);
        run(k % 2 != 0);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("medians of %d: options on %.2f s, off %.2f s; ratio %.3f (target <= 1.1)\n", runs, median(on),
                median(off), median(on) / median(off));
    return status != 0;
}

}  // namespace

int main(int argc, char** argv) {
    // bench_cli_export [PROGRAM] [--cell-options [RUNS]]
    if (argc > 2 && std::string(argv[2]) == "--cell-options") {
        const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-cli";
        std::filesystem::create_directories(dir);
        const std::string db = (dir / "t.db").string();
        std::printf("Building the 1,000,000-row table...\n");
        bench::MakeMixedTable(db, 1000000);
        const int status =
            CompareCellOptions(argv[1], db, (dir / "ours.xlsx").string(), argc > 3 ? std::atoi(argv[3]) : 5);
        std::filesystem::remove_all(dir);
        return status;
    }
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
