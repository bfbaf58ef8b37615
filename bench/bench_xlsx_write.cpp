// Builds a 1,000,000-row x 10-column workbook (integers, reals, short repeated texts, long unique
// texts, blanks) in the model and saves it as .xlsx; in the same run writes the same cells with
// libxlsxwriter in its constant-memory mode. Each runs in its own process so that peak memory is
// its own. Targets: our wall time at most half of libxlsxwriter's (aim 0.3); the model of the
// 10,000,000 cells within 400 MiB resident.
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/UPlatform.h"
#include "bench/BenchProcess.h"
#include "workbook/model/UXLSReadWriteII5.h"

namespace {

constexpr int kRows = 1000000;

// What a cell holds: column kinds repeat across the ten columns.
enum Kind { Int, Real, Short, Long, Blank };
constexpr Kind kColumns[10] = {Int, Real, Short, Long, Blank, Int, Real, Short, Long, Int};

std::string LongText(int row, int col) {
    return "Customer account note number " + std::to_string(row) + " in column " + std::to_string(col);
}

long ResidentKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
    if (f) std::fclose(f);
    return kib;
}

void Ours(const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    mt::TXLSReadWriteII5 book;
    mt::TXLSWorksheet& sheet = book.Sheet(0);
    const char* shorts[] = {"red", "green", "blue", "cyan", "magenta", "yellow", "black", "white", "grey", "pink"};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 10; ++c) switch (kColumns[c]) {
                case Int: sheet.SetNumber(c, r, r * 3 + c); break;
                case Real: sheet.SetNumber(c, r, r * 1.25 + 0.01); break;
                case Short: sheet.SetText(c, r, shorts[(r + c) % 10]); break;
                case Long: sheet.SetText(c, r, LongText(r, c)); break;
                case Blank: break;
            }
    const double built = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long modelKiB = ResidentKiB();
    book.WriteToFile(file);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("ours: model built in %.2f s, resident after building %.0f MiB (cell store %.0f MiB), total %.2f s\n",
                built, modelKiB / 1024.0, sheet.Cells().MemoryBytes() / 1048576.0, total);
}

void Theirs(const std::string& file) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* shorts[] = {"red", "green", "blue", "cyan", "magenta", "yellow", "black", "white", "grey", "pink"};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 10; ++c) switch (kColumns[c]) {
                case Int:
                    worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), r * 3 + c,
                                           nullptr);
                    break;
                case Real:
                    worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), r * 1.25 + 0.01,
                                           nullptr);
                    break;
                case Short:
                    worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                           shorts[(r + c) % 10], nullptr);
                    break;
                case Long:
                    worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                           LongText(r, c).c_str(), nullptr);
                    break;
                case Blank: break;
            }
    if (workbook_close(wb) != LXW_NO_ERROR) std::printf("libxlsxwriter failed\n");
}

}  // namespace

int main(int, char** argv) {
    // Both sides run as the program does, the heap in huge pages: libxlsxwriter runs in a child of
    // this process too.
    mt::RestartWithHugePageHeap(argv);
    const auto dir = std::filesystem::temp_directory_path();
    const std::string ours = (dir / "marrowtab-bench-ours.xlsx").string();
    const std::string theirs = (dir / "marrowtab-bench-libxlsxwriter.xlsx").string();
    const bench::ChildRun a = bench::InChild([&] { Ours(ours); });
    const bench::ChildRun b = bench::InChild([&] { Theirs(theirs); });
    std::printf("%-28s %8s %8s %10s %10s\n", "", "wall s", "cpu s", "peak MiB", "file MiB");
    std::printf("%-28s %8.2f %8.2f %10.0f %10.1f\n", "model + save (ours)", a.wall, a.cpu, a.peakKiB / 1024.0,
                bench::FileMiB(ours));
    std::printf("%-28s %8.2f %8.2f %10.0f %10.1f\n", "libxlsxwriter const memory", b.wall, b.cpu, b.peakKiB / 1024.0,
                bench::FileMiB(theirs));
    std::printf("wall ratio ours / libxlsxwriter: %.2f (target <= 0.50, aim 0.30)\n", a.wall / b.wall);
    std::filesystem::remove(ours);
    std::filesystem::remove(theirs);
    return 0;
}
