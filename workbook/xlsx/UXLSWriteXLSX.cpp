/*
 * Turns the workbook model into a finished package that takes the target's place only when
 * complete. Two objects grow side by side: the archive receives the bytes of each part, while the
 * container records names, content types and relationships. Ids of carried parts are reserved
 * before new parts are numbered under the same parent. Sheets are streamed before the workbook
 * part, which needs their relationship ids. Content types and relationship parts come last, once
 * every part is registered. Large shared strings are prepared on a second thread meanwhile.
 */
#include "workbook/xlsx/UXLSWriteXLSX.h"

#include <future>
#include <memory>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UOPCContainer.h"
#include "workbook/xlsx/UXLSZipArchive.h"

namespace mt {

namespace {
constexpr const char* kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kChartsheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml";
constexpr const char* kRelChartsheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";
}  // namespace

std::uint64_t& TXLSWriteXLSX::ConcurrentStringBytes() {
    // 4u << 20 is 4,194,304 bytes. The test in WritePackage is "at least", so text of exactly this
    // size already goes to the other thread.
    static std::uint64_t bytes = 4u << 20;
    return bytes;
}

void TXLSWriteXLSX::Write(const std::string& fileName) {
    // The one save routine: a temporary file beside the target, synced and renamed over it.
    TSafeSave save(fileName);
    WritePackage(save.TempPath());
    // Reached only when WritePackage has closed the archive without raising; after an exception
    // the temporary file is never put in the target's place.
    save.Commit();
}

void TXLSWriteXLSX::WritePackage(const std::string& fileName) {
    TXLSZipArchive zip(fileName);
    TOPCContainer opc;
    // Carried parts keep their relationship ids; the parts made here take others.
    for (const auto& c : book_.CarriedParts())
        if (c.group == TCarriedGroup::cgPackage) opc.ReserveId(-1, c.relId);
    // Parent -1 hangs the part on the package root. This has to follow the reservations above, or
    // the numbering could hand out an id that a carried part still needs.
    const int core = opc.AddPart("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml", -1,
                                 opc::kRelCoreProperties);
    zip.AddEntry(opc.Part(core).name, xlsx::CorePropertiesXml(book_));
    // Registered early because the styles, sheets, strings and theme need its index as their
    // parent; its XML is written only after the sheets.
    const int workbook =
        opc.AddPart("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", -1,
                    opc::kRelOfficeDocument);
    for (const auto& c : book_.CarriedParts())
        if (c.group == TCarriedGroup::cgWorkbook) opc.ReserveId(workbook, c.relId);
    const int app =
        opc.AddPart("docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml", -1,
                    opc::kRelExtendedProperties);
    zip.AddEntry(opc.Part(app).name, xlsx::AppPropertiesXml(book_));
    const int styles =
        opc.AddPart("xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml", workbook,
                    opc::kRelStyles);
    zip.AddEntry(opc.Part(styles).name, xlsx::StylesXml(book_));

    // A large shared string part is made while the sheets are, on another thread, and waits in a
    // temporary file for its turn; the other core is otherwise left with only part of the deflating.
    const TXc12DataSST& strings = book_.SST();
    const char* const kSstName = "xl/sharedStrings.xml";
    // Every character escaped at its longest, the markup of each entry and of the part.
    constexpr std::uint64_t kBytesPerEntry = 64, kFixedBytes = 4096;
    // An upper bound, worked out before the entry is begun because its real size is not known
    // then. With 1,000 strings the markup counts 64,000 + 4,096 = 68,096 bytes, added to the text
    // at its longest escaped form. Both ways of writing the strings below use the result.
    const bool sstBig = strings.TextBytes() * kMaxEscapedCharBytes + strings.Count() * kBytesPerEntry + kFixedBytes >=
                        TXLSZipArchive::Limit32();
    std::unique_ptr<TXLSZipArchive> sstZip;
    // Declared after sstZip on purpose. Locals are destroyed in reverse order, and the future of
    // std::async waits for its thread, so if a sheet raises, the thread has finished before the
    // archive it writes to goes away.
    std::future<void> sstDone;
    if (strings.Count() > 0 && strings.TextBytes() >= ConcurrentStringBytes()) {
        sstZip = TXLSZipArchive::TemporaryBeside(fileName);
        // Without a temporary file the part is written in its place, as a small one is.
        if (sstZip)
            sstDone = std::async(std::launch::async, [&] {
                // The thread writes only to its own archive and reads the book, so the book must
                // not be changed until sstDone is collected. The container is left to the main
                // thread, which registers the part later.
                sstZip->BeginEntry(kSstName, sstBig);
                xlsx::WriteSharedStrings(book_, *sstZip);
                sstZip->EndEntry();
            });
    }

    // One id for each sheet in book order, chartsheets included; WorkbookXml receives the list to
    // refer to the sheets.
    std::vector<std::string> sheetRelIds;
    std::vector<int> sheetParts;
    // Each sheet's carried parts, gathered once rather than looked for sheet by sheet.
    std::vector<std::vector<const TCarriedPart*>> carriedOfSheet(static_cast<std::size_t>(book_.SheetCount()));
    for (const auto& c : book_.CarriedParts())
        if (c.group == TCarriedGroup::cgSheet && c.sheetIndex >= 0 && c.sheetIndex < book_.SheetCount())
            carriedOfSheet[static_cast<std::size_t>(c.sheetIndex)].push_back(&c);
    int worksheetNo = 0, chartsheetNo = 0;
    for (int i = 0; i < book_.SheetCount(); ++i) {
        const TXLSWorksheet& sheet = book_.Sheet(i);
        const bool chart = !sheet.chartsheetXml.empty();
        // Worksheets and chartsheets are numbered apart: a worksheet, a chartsheet and a worksheet
        // become worksheets/sheet1.xml, chartsheets/sheet1.xml and worksheets/sheet2.xml. The
        // original part names are not kept, only the order.
        const int part = chart ? opc.AddPart("xl/chartsheets/sheet" + std::to_string(++chartsheetNo) + ".xml",
                                             kChartsheetType, workbook, kRelChartsheet)
                               : opc.AddPart("xl/worksheets/sheet" + std::to_string(++worksheetNo) + ".xml", kSheetType,
                                             workbook, opc::kRelWorksheet);
        sheetParts.push_back(part);
        sheetRelIds.push_back(opc.Part(part).relId);
        // The sheet's own carried parts keep the ids its XML refers to.
        for (const TCarriedPart* c : carriedOfSheet[static_cast<std::size_t>(i)]) {
            // Only the relationships are recorded here; the bytes of these parts are written in
            // the loop over the groups further down. An external target has no bytes, just its
            // relationship.
            if (c->external) opc.AddExternal(part, c->relType, c->name, c->relId);
            else opc.AddPart(c->name, c->contentType, part, c->relType, c->relId);
        }
        if (chart) {
            zip.AddEntry(opc.Part(part).name, sheet.chartsheetXml);
            continue;
        }
        // The sheet is streamed, so its size is unknown at this point; the bound decides
        // beforehand whether the entry is begun as a large one.
        zip.BeginEntry(opc.Part(part).name, xlsx::WorksheetSizeBound(sheet) >= TXLSZipArchive::Limit32());
        xlsx::WriteWorksheet(book_, sheet, zip, "");
        zip.EndEntry();
    }
    if (strings.Count() > 0) {
        const int sst =
            opc.AddPart(kSstName, "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
                        workbook, opc::kRelSharedStrings);
        if (sstZip) {
            // Waits for the thread and raises here whatever it raised. The prepared archive may be
            // read only after this.
            sstDone.get();
            zip.AddPrepared(opc.Part(sst).name, *sstZip);
        } else {
            zip.BeginEntry(opc.Part(sst).name, sstBig);
            xlsx::WriteSharedStrings(book_, zip);
            zip.EndEntry();
        }
    }
    // Placed after the sheet loop because sheetRelIds is complete only then.
    zip.AddEntry(opc.Part(workbook).name, xlsx::WorkbookXml(book_, sheetRelIds));

    bool carriedTheme = false;
    // A theme related from any carried part counts, whatever its group; the built-in one is added
    // only when there is none.
    for (const auto& c : book_.CarriedParts()) carriedTheme = carriedTheme || c.relType == opc::kRelTheme;
    if (!carriedTheme) {
        const int theme = opc.AddPart("xl/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
                                      workbook, opc::kRelTheme);
        zip.AddEntry(opc.Part(theme).name, xlsx::ThemeXml());
    }
    // Carried parts: the package-root group, the workbook's, then the sheets' and the nested ones.
    for (const TCarriedGroup group :
         {TCarriedGroup::cgPackage, TCarriedGroup::cgWorkbook, TCarriedGroup::cgSheet, TCarriedGroup::cgNested}) {
        // One pass over all carried parts for each group, which gives the groups their fixed order
        // in the archive.
        for (const auto& c : book_.CarriedParts()) {
            if (c.group != group) continue;
            if (group == TCarriedGroup::cgPackage || group == TCarriedGroup::cgWorkbook) {
                const int parent = group == TCarriedGroup::cgPackage ? -1 : workbook;
                if (c.external) {
                    opc.AddExternal(parent, c.relType, c.name, c.relId);
                    continue;
                }
                opc.AddPart(c.name, c.contentType, parent, c.relType, c.relId);
            } else if (group == TCarriedGroup::cgNested) {
                // Parent -2 registers the content type without a relationship: the relationship
                // part carried along with the nested part's source already names it.
                opc.AddPart(c.name, c.contentType, -2, "", "");
            } else if (c.external) {
                // External targets of sheets were registered in the sheet loop and have nothing to
                // store. Other sheet parts fall through to have their bytes written.
                continue;
            }
            zip.AddEntry(c.name, c.bytes);
        }
    }
    for (const auto& c : book_.CarriedParts())
        if (c.group == TCarriedGroup::cgRels) zip.AddEntry(c.name, c.bytes);

    // Must follow the last AddPart, since the content types and the relationship parts below are
    // made from what the container holds by now.
    zip.AddEntry("[Content_Types].xml", opc.ContentTypesXml());
    zip.AddEntry(opc.RelsName(-1), opc.RelsXml(-1));
    zip.AddEntry(opc.RelsName(workbook), opc.RelsXml(workbook));
    // The package and the workbook have children in every file made here, but a sheet has them
    // only if it carried some, so others get no relationship part.
    for (int part : sheetParts)
        if (opc.HasChildren(part)) zip.AddEntry(opc.RelsName(part), opc.RelsXml(part));
    zip.Close();
}

}  // namespace mt
