// Reads a 1,000,000-row x 10-column .xlsx made by the writer, against openpyxl's read-only mode on
// the same file in the same run. Targets: 10 times faster than openpyxl; at most 1.5 times the
// memory the model took for the same cells when they were written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/UPlatform.h"
#include "bench/BenchProcess.h"
#include "workbook/model/UXLSReadWriteII5.h"

namespace {

constexpr int kRows = 1000000;

void Fill(mt::TXLSWorksheet& sheet) {
    const char* shorts[] = {"red", "green", "blue", "cyan", "magenta", "yellow", "black", "white", "grey", "pink"};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 10; ++c) switch (c % 5) {
                case 0: sheet.SetNumber(c, r, r * 3 + c); break;
                case 1: sheet.SetNumber(c, r, r * 1.25 + 0.01); break;
                case 2: sheet.SetText(c, r, shorts[(r + c) % 10]); break;
                case 3:
                    sheet.SetText(
                        c, r, "Customer account note number " + std::to_string(r) + " in column " + std::to_string(c));
                    break;
                default: break;
            }
}

}  // namespace

int main(int, char** argv) {
    // Our side runs as the program does, its heap in huge pages; the programs it compares with get
    // the environment back unchanged.
    mt::RestartWithHugePageHeap(argv);
    const std::string file = (std::filesystem::temp_directory_path() / "marrowtab-bench-read.xlsx").string();
    const bench::ChildRun build = bench::InChild([&] {
        mt::TXLSReadWriteII5 book;
        Fill(book.Sheet(0));
        book.WriteToFile(file);
    });
    const bench::ChildRun ours = bench::InChild([&] {
        mt::TXLSReadWriteII5 book;
        book.ReadFromFile(file);
        book.Sheet(0).CalcDimensions();
        std::printf("ours read %d rows\n", book.Sheet(0).Dimension().lastRow + 1);
    });
    const std::string script =
        "import openpyxl, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "n = 0\n"
        "for row in wb.worksheets[0].iter_rows(values_only=True): n += 1\n"
        "print('openpyxl read', n, 'rows')\n";
    const bench::ChildRun theirs = bench::InChild(
        [&] { execl("/usr/bin/python3", "python3", "-c", script.c_str(), file.c_str(), static_cast<char*>(nullptr)); });
    std::printf("%-34s %8s %10s\n", "", "wall s", "peak MiB");
    std::printf("%-34s %8.2f %10.0f\n", "model built and written (peak)", build.wall, build.peakKiB / 1024.0);
    std::printf("%-34s %8.2f %10.0f\n", "ours: read into the model", ours.wall, ours.peakKiB / 1024.0);
    std::printf("%-34s %8.2f %10.0f\n", "openpyxl read-only", theirs.wall, theirs.peakKiB / 1024.0);
    std::printf("speed-up over openpyxl: %.1fx (target >= 10)\nread memory / write memory: %.2f (target <= 1.5)\n",
                theirs.wall / ours.wall, static_cast<double>(ours.peakKiB) / build.peakKiB);
    std::filesystem::remove(file);
    return 0;
}
