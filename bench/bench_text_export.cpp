// The command-line export of a text-heavy table to .xlsx: the table made by
// make-text-heavy-table.py (10 columns, about 3.7 distinct texts a row), exported by the marrowtab
// program through a session file and, in the same run, by the libxlsxwriter constant-memory program
// of bench_cli_export. Targets at 1,000,000 rows: wall time at most 0.25 of that program's (aim
// 0.2), peak resident memory at most 400 MiB; at 10,000,000 rows (ten sheets) the time a row within
// 15 % of the 1,000,000-row figure and the peak below 4 GiB.
//
//   bench_text_export [--rows N] [--runs K] [--db FILE] [--program PATH] [--baseline PATH] [--no-peer]
//                     [--cell-options]
//
// --db reuses a table made before (its row count is taken as it is); --baseline runs a second
// marrowtab program in the same rounds, to compare two builds; --no-peer leaves libxlsxwriter out;
// --cell-options exports with DateCells, HeaderStyle and FitColumns on (the day and ts columns
// given their date formats) and pairs it with the same export with them off (by the baseline
// program when one is given), the two taking turns to go first.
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

struct Runs {
    std::string label;
    std::vector<bench::ChildRun> runs;
    double MedianWall() const {
        return Median([](const bench::ChildRun& r) { return r.wall; });
    }
    double MedianCpu() const {
        return Median([](const bench::ChildRun& r) { return r.cpu; });
    }
    double MedianPeakMiB() const {
        return Median([](const bench::ChildRun& r) { return r.peakKiB / 1024.0; });
    }
    template <typename F>
    double Median(F f) const {
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(f(r));
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

void Print(const Runs& r, const std::string& file, int rows) {
    std::printf("%-28s %8.2f %8.2f %10.0f %10.1f %9.2f\n", r.label.c_str(), r.runs.back().wall, r.runs.back().cpu,
                r.runs.back().peakKiB / 1024.0, bench::FileMiB(file), r.runs.back().wall / rows * 1e6);
    if (r.runs.back().status != 0) std::printf("  exit status %d\n", r.runs.back().status);
    // The next child must not inherit unwritten output.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int rows = 1000000, runs = 3;
    bool peer = true, cellOptions = false;
    std::string db, program = "build/release/marrowtab", baseline;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--rows" && more) rows = std::atoi(argv[++i]);
        else if (a == "--runs" && more) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--db" && more) db = argv[++i];
        else if (a == "--program" && more) program = argv[++i];
        else if (a == "--baseline" && more) baseline = argv[++i];
        else if (a == "--no-peer") peer = false;
        else if (a == "--cell-options") cellOptions = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (!db.empty() && !std::filesystem::exists(db)) {
        std::fprintf(stderr, "no such database: %s\n", db.c_str());
        return 2;
    }
    const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-text";
    std::filesystem::create_directories(dir);
    if (db.empty()) {
        db = (dir / "t.db").string();
        std::printf("Building the %d-row table...\n", rows);
        const std::string command =
            "python3 " MT_BENCH_DIR "/make-text-heavy-table.py " + std::to_string(rows) + " " + db;
        if (std::system(command.c_str()) != 0) return 1;
    }
    const std::string ours = (dir / "ours.xlsx").string(), base = (dir / "base.xlsx").string(),
                      theirs = (dir / "theirs.xlsx").string();
    const std::string fields =
        "Fields=id###|qty###|price###|name###|descr###|day##yyyy-mm-dd#|ts##yyyy-mm-dd hh24:mi:ss#|"
        "note###|cat###|x###\n";
    const std::string keysA = cellOptions ? fields + "DateCells=1\nHeaderStyle=1\nFitColumns=1\n" : "",
                      keysB = cellOptions ? fields : "";
    if (cellOptions && baseline.empty()) baseline = program;
    Runs a{cellOptions ? "marrowtab, options on" : "marrowtab session=…", {}},
        b{cellOptions ? "marrowtab, options off" : "baseline marrowtab", {}}, c{"libxlsxwriter const memory", {}};
    std::printf("%-28s %8s %8s %10s %10s %9s\n", "", "wall s", "cpu s", "peak MiB", "file MiB", "µs/row");
    std::fflush(stdout);
    // Each program starts with the file the one before wrote on the disk: its write-back would
    // otherwise take a core from the next one.
    for (int k = 0; k < runs; ++k) {
        const auto runOurs = [&] {
            ::sync();
            std::filesystem::remove(ours);  // a failed run must show no file, not the last run's
            a.runs.push_back(bench::RunTableExport(program, db, ours, keysA));
            Print(a, ours, rows);
        };
        const auto runBase = [&] {
            if (baseline.empty()) return;
            ::sync();
            std::filesystem::remove(base);
            b.runs.push_back(bench::RunTableExport(baseline, db, base, keysB));
            Print(b, base, rows);
        };
        // Paired with the options off, the two go first in turn.
        if (cellOptions && k % 2 == 1) {
            runBase();
            runOurs();
        } else {
            runOurs();
            runBase();
        }
        if (peer) {
            ::sync();
            std::filesystem::remove(theirs);
            c.runs.push_back(bench::InChild([&] { bench::LibxlsxwriterExport(db, theirs); }));
            Print(c, theirs, rows);
        }
    }
    std::printf("medians of %d: marrowtab %.2f s wall, %.2f s cpu, peak %.0f MiB, %.3f µs a row\n", runs,
                a.MedianWall(), a.MedianCpu(), a.MedianPeakMiB(), a.MedianWall() / rows * 1e6);
    if (!baseline.empty())
        std::printf("  baseline %.2f s wall, %.2f s cpu, peak %.0f MiB; ratio to baseline %.2f\n", b.MedianWall(),
                    b.MedianCpu(), b.MedianPeakMiB(), a.MedianWall() / b.MedianWall());
    if (peer)
        std::printf(
            "  libxlsxwriter %.2f s wall; wall ratio %.2f (target <= 0.25, aim 0.2); peak %.0f MiB (target <= "
            "400)\n",
            c.MedianWall(), a.MedianWall() / c.MedianWall(), a.MedianPeakMiB());
    std::filesystem::remove(ours);
    std::filesystem::remove(base);
    std::filesystem::remove(theirs);
    // A failed run makes the figures meaningless.
    for (const Runs* r : {&a, &b, &c})
        for (const auto& run : r->runs)
            if (run.status != 0) return 1;
    return 0;
}
