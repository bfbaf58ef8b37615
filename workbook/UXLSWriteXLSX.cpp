#include "workbook/UXLSWriteXLSX.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "app/UErrors.h"
#include "workbook/UOPCContainer.h"
#include "workbook/UXLSReadWriteII5.h"
#include "workbook/UXLSZipArchive.h"

namespace mt {

namespace {
constexpr const char* kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
}

void TXLSWriteXLSX::Write(const std::string& fileName) {
    namespace fs = std::filesystem;
    const fs::path target(fileName);
    std::random_device rd;
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                                                  "-" + std::to_string(rd()) + ".tmp");
    try {
        WritePackage(temp.string());
        std::error_code ec;
        fs::rename(temp, target, ec);
        if (ec) throw EInOutError(ec.value());
    } catch (...) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
}

void TXLSWriteXLSX::WritePackage(const std::string& fileName) {
    TXLSZipArchive zip(fileName);
    TOPCContainer opc;
    const int core = opc.AddPart("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml", -1,
                                 opc::kRelCoreProperties);
    zip.AddEntry(opc.Part(core).name, xlsx::CorePropertiesXml(book_));
    const int workbook = opc.AddPart("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                                     -1, opc::kRelOfficeDocument);
    const int app = opc.AddPart("docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml", -1,
                                opc::kRelExtendedProperties);
    zip.AddEntry(opc.Part(app).name, xlsx::AppPropertiesXml(book_));
    const int styles = opc.AddPart("xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
                                   workbook, opc::kRelStyles);
    zip.AddEntry(opc.Part(styles).name, xlsx::StylesXml(book_));

    std::vector<std::string> sheetRelIds;
    std::vector<int> sheetParts;
    for (int i = 0; i < book_.SheetCount(); ++i) {
        const TXLSWorksheet& sheet = book_.Sheet(i);
        const int part = opc.AddPart("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", kSheetType, workbook, opc::kRelWorksheet);
        sheetParts.push_back(part);
        sheetRelIds.push_back(opc.Part(part).relId);
        // The sheet's own carried parts keep the ids its XML refers to.
        for (const auto& c : book_.CarriedParts())
            if (c.group == "sheet" && c.sheetIndex == i) opc.AddPart(c.name, c.contentType, part, c.relType, c.relId);
        zip.BeginEntry(opc.Part(part).name, xlsx::WorksheetSizeBound(sheet) >= TXLSZipArchive::Limit32());
        xlsx::WriteWorksheet(book_, sheet, zip, "");
        zip.EndEntry();
    }
    if (book_.SST().Count() > 0) {
        const int sst = opc.AddPart("xl/sharedStrings.xml",
                                    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml", workbook,
                                    opc::kRelSharedStrings);
        const std::uint64_t bound = book_.SST().TextBytes() * 7 + book_.SST().Count() * 64ull + 4096;
        zip.BeginEntry(opc.Part(sst).name, bound >= TXLSZipArchive::Limit32());
        xlsx::WriteSharedStrings(book_, zip);
        zip.EndEntry();
    }
    zip.AddEntry(opc.Part(workbook).name, xlsx::WorkbookXml(book_, sheetRelIds));

    bool carriedTheme = false;
    for (const auto& c : book_.CarriedParts()) carriedTheme = carriedTheme || c.relType == opc::kRelTheme;
    if (!carriedTheme) {
        const int theme = opc.AddPart("xl/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml", workbook,
                                      opc::kRelTheme);
        zip.AddEntry(opc.Part(theme).name, xlsx::ThemeXml());
    }
    for (const char* group : {"package", "workbook"}) {
        for (const auto& c : book_.CarriedParts()) {
            if (c.group != group) continue;
            const int parent = std::string(group) == "package" ? -1 : workbook;
            const int p = opc.AddPart(c.name, c.contentType, parent, c.relType, c.relId);
            if (opc.Part(p).name == c.name) zip.AddEntry(c.name, c.bytes);
        }
    }
    for (const auto& c : book_.CarriedParts())
        if (c.group == "sheet") zip.AddEntry(c.name, c.bytes);

    zip.AddEntry("[Content_Types].xml", opc.ContentTypesXml());
    zip.AddEntry(opc.RelsName(-1), opc.RelsXml(-1));
    zip.AddEntry(opc.RelsName(workbook), opc.RelsXml(workbook));
    for (int part : sheetParts)
        if (opc.HasChildren(part)) zip.AddEntry(opc.RelsName(part), opc.RelsXml(part));
    zip.Close();
}

}  // namespace mt
