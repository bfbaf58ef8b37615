// The command-line export of a 65,535-row x 10-column table (integers, reals, short repeated
// texts, long unique texts, ISO dates, NULLs) to .xls by the marrowtab program, against python3-xlwt
// writing the same rows (integer and real columns as numbers); then reading that .xls into the
// model, as an export that adds a sheet does, against xlrd opening the same file. Targets: the
// export at least 5 times faster than xlwt (aim 10), the read at least 10 times faster than xlrd.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/UPlatform.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSqlite.h"
#include "workbook/model/UXLSReadWriteII5.h"

namespace {

constexpr const char* kXlwtExport = R"PY(
import sqlite3, sys, xlwt
db = sqlite3.connect(sys.argv[1])
cur = db.execute('select * from t')
numeric = [d in ('INTEGER', 'REAL') for d in
           [r[2].upper() for r in db.execute("pragma table_info('t')")]]
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('t')
for c, d in enumerate(cur.description):
    sheet.write(0, c, d[0])
for r, row in enumerate(cur, start=1):
    out = sheet.row(r)
    for c, v in enumerate(row):
        if v is None:
            continue
        out.write(c, float(v) if numeric[c] else str(v))
book.save(sys.argv[2])
)PY";

constexpr const char* kXlrdRead = R"PY(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
print('xlrd read', book.sheet_by_index(0).nrows, 'rows')
)PY";

}  // namespace

int main(int argc, char** argv) {
    // Our side runs as the program does, its heap in huge pages; the programs it compares with get
    // the environment back unchanged.
    mt::RestartWithHugePageHeap(argv);
    const std::string program = argc > 1 ? argv[1] : "build/release/marrowtab";
    const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-xls";
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "t.db").string(), ours = (dir / "ours.xls").string(),
                      theirs = (dir / "theirs.xls").string();
    bench::MakeMixedTable(db, 65535);
    const bench::ChildRun a = bench::RunTableExport(program, db, ours);
    const bench::ChildRun b = bench::InChild([&] {
        execl("/usr/bin/python3", "python3", "-c", kXlwtExport, db.c_str(), theirs.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    });
    const bench::ChildRun readOurs = bench::InChild([&] {
        mt::TXLSReadWriteII5 book;
        book.ReadFromFile(ours);
        book.Sheet(0).CalcDimensions();
        std::printf("ours read %d rows\n", book.Sheet(0).Dimension().lastRow + 1);
    });
    const bench::ChildRun readTheirs = bench::InChild([&] {
        execl("/usr/bin/python3", "python3", "-c", kXlrdRead, ours.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
    std::printf("%-30s %8s %10s %10s\n", "", "wall s", "peak MiB", "file MiB");
    std::printf("%-30s %8.2f %10.0f %10.1f   (exit %d)\n", "marrowtab session=… (.xls)", a.wall, a.peakKiB / 1024.0,
                bench::FileMiB(ours), a.status);
    std::printf("%-30s %8.2f %10.0f %10.1f   (exit %d)\n", "python3-xlwt", b.wall, b.peakKiB / 1024.0,
                bench::FileMiB(theirs), b.status);
    std::printf("%-30s %8.2f %10.0f\n", "ours: read into the model", readOurs.wall, readOurs.peakKiB / 1024.0);
    std::printf("%-30s %8.2f %10.0f\n", "xlrd open_workbook", readTheirs.wall, readTheirs.peakKiB / 1024.0);
    std::printf(
        "export speed-up over xlwt: %.1fx (target >= 5, aim 10); read speed-up over xlrd: %.1fx (target >= 10)\n",
        b.wall / a.wall, readTheirs.wall / readOurs.wall);
    std::filesystem::remove_all(dir);
    return 0;
}
