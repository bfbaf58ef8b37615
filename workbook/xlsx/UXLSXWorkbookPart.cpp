// xl/workbook.xml.
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt::xlsx {

std::string WorkbookXml(const TXLSReadWriteII5& book, const std::vector<std::string>& sheetRelIds) {
    const auto& carried = book.WorkbookCarried();
    auto raw = [&](const char* element) {
        const auto it = carried.find(element);
        return it == carried.end() ? std::string() : it->second;
    };
    std::string out;
    TXpgWriteXML x(out);
    x.Declaration();
    out +=
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"" +
        book.workbookRootAttrs + ">\r";
    // Elements before <sheets>, in schema order, as a read file had them.
    for (const char* e : {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews"}) x.Raw(raw(e));
    // Write the <sheets> element.
    x.Begin("sheets");
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TXLSWorksheet& s = book.Sheet(i);
        x.Attr("name", s.Name()).Attr("sheetId", i + 1);
        if (!s.state.empty() && s.state != "visible") x.Attr("state", s.state);
        x.Attr("r:id", sheetRelIds.at(static_cast<std::size_t>(i))).Empty("sheet");
    }
    x.End("sheets");
    for (const char* e : {"functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
                          "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
                          "fileRecoveryPr", "webPublishObjects", "extLst"})
        x.Raw(raw(e));
    x.End("workbook");
    return out;
}

}  // namespace mt::xlsx
