// Workbooks of many sheets: for 1,000, 4,000 and 8,000 sheets (or the counts given), in .xlsx and
// .xls, the time to make such a workbook, to read it into the model, to add one sheet to it through
// the Excel writer (read, add, save: what an export into it does) and to split a new export onto
// that many overflow sheets; then a 70,000-sheet package whose sheets all share one part, read and
// added to. Each run in a child of its own. Targets: the time a sheet stays flat as the count grows
// (8,000 sheets within 1.5 times the time a sheet of 1,000), and adding a sheet to a workbook of
// 8,000 takes well under 5 s.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/UPlatform.h"
#include "bench/BenchProcess.h"
#include "excel/UExcelExportOptions.h"
#include "excel/UExcelWriter.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSZipArchive.h"

namespace {

namespace fs = std::filesystem;

void MakeWorkbook(const std::string& file, int sheets, bool xls) {
    mt::TXLSReadWriteII5 book;
    book.SetVersion(xls ? mt::TExcelVersion::xvExcel97 : mt::TExcelVersion::xvExcel2007);
    book.DeleteSheets(0, book.SheetCount());
    for (int i = 1; i <= sheets; ++i) {
        mt::TXLSWorksheet& sheet = book.AddSheet();
        sheet.SetName("S" + std::to_string(i));
        sheet.SetNumber(0, 0, i);
    }
    book.WriteToFile(file);
}

// Rows through the export options and writer, as a conversion writes them.
void Export(const std::string& file, const std::string& sheet, int rows, int recordLimit) {
    mt::TExcelExportOptions options;
    options.sheetName = sheet;
    options.saveType = "Replace";
    options.recordLimit = recordLimit;
    options.fileName = file;
    options.CreateWriter();
    mt::TExcelWriter& w = *options.ExcelWriter();
    w.SetFileName(file);
    options.PrepareWriter();
    w.SetColumns({"id", "name"});
    w.BeforeWork();
    for (int i = 1; i <= rows; ++i) {
        w.NewRecord();
        w.SetValue(0, std::to_string(i));
        w.SetValue(1, "row " + std::to_string(i));
        w.Write();
    }
    w.AfterWork();
}

// A package whose workbook part lists sheets that all point to one small worksheet part.
void MakeSharedPartPackage(const std::string& file, int sheets) {
    mt::TXLSZipArchive zip(file);
    zip.AddEntry(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(</Types>)");
    zip.AddEntry(
        "_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)");
    zip.AddEntry(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(</Relationships>)");
    zip.AddEntry(
        "xl/worksheets/sheet1.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)");
    std::string workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    for (int i = 1; i <= sheets; ++i)
        workbook += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId1\"/>";
    workbook += "</sheets></workbook>";
    zip.AddEntry("xl/workbook.xml", workbook);
    zip.Close();
}

double PerSheetUs(const bench::ChildRun& run, int sheets) { return run.wall / sheets * 1e6; }

void Print(const char* what, int sheets, const bench::ChildRun& run) {
    std::printf("%-44s %7d %9.2f %12.1f %9.0f   (exit %d)\n", what, sheets, run.wall, PerSheetUs(run, sheets),
                run.peakKiB / 1024.0, run.status);
}

}  // namespace

int main(int argc, char** argv) {
    mt::RestartWithHugePageHeap(argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 4000, 8000};
    const fs::path dir = fs::temp_directory_path() / "marrowtab-bench-sheets";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::printf("%-44s %7s %9s %12s %9s\n", "", "sheets", "wall s", "us a sheet", "peak MiB");
    int failed = 0;
    for (const bool xls : {false, true}) {
        const char* ext = xls ? ".xls" : ".xlsx";
        std::vector<double> added;
        for (const int n : counts) {
            const std::string base = (dir / ("many-" + std::to_string(n) + ext)).string();
            const std::string copy = (dir / ("added-" + std::to_string(n) + ext)).string();
            const std::string split = (dir / ("split-" + std::to_string(n) + ext)).string();
            const auto make = bench::InChild([&] { MakeWorkbook(base, n, xls); });
            const auto read = bench::InChild([&] {
                mt::TXLSReadWriteII5 book;
                book.ReadFromFile(base);
                if (book.SheetCount() != n) std::exit(1);
            });
            fs::copy_file(base, copy, fs::copy_options::overwrite_existing);
            const auto add = bench::InChild([&] { Export(copy, "Added", 100, 0); });
            // Two rows a sheet, the header included: one row on each of n sheets.
            const auto overflow = bench::InChild([&] { Export(split, "Split", n, 2); });
            const std::string kind = std::string(" (") + ext + ")";
            Print(("make a workbook" + kind).c_str(), n, make);
            Print(("read it into the model" + kind).c_str(), n, read);
            Print(("add a sheet through the writer" + kind).c_str(), n, add);
            Print(("an export split onto that many sheets" + kind).c_str(), n, overflow);
            for (const auto& run : {make, read, add, overflow}) failed += run.status != 0;
            added.push_back(PerSheetUs(add, n));
        }
        if (added.size() > 1)
            std::printf("adding a sheet%s: time a sheet at %d sheets / at %d sheets = %.2f (target <= 1.5)\n", ext,
                        counts.back(), counts.front(), added.back() / added.front());
    }
    constexpr int kShared = 70000;
    const std::string shared = (dir / "shared-part.xlsx").string();
    MakeSharedPartPackage(shared, kShared);
    std::printf("a package of %d sheets over one part: %.0f KiB\n", kShared, fs::file_size(shared) / 1024.0);
    const auto readShared = bench::InChild([&] {
        mt::TXLSReadWriteII5 book;
        book.ReadFromFile(shared);
        if (book.SheetCount() != kShared) std::exit(1);
    });
    const auto addShared = bench::InChild([&] { Export(shared, "Added", 100, 0); });
    Print("read it into the model", kShared, readShared);
    Print("add a sheet through the writer", kShared, addShared);
    failed += (readShared.status != 0) + (addShared.status != 0);
    fs::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
