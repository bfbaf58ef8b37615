// xl/workbook.xml.
#include <string_view>

#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt::xlsx {

namespace {
// The carried defined names with the hidden _FilterDatabase name of every sheet that has an
// autofilter of its own and no such name yet.
std::string WithFilterNames(const TXLSReadWriteII5& book, const std::string& carried) {
    std::string names;
    TXpgWriteXML x(names);
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TXLSWorksheet& s = book.Sheet(i);
        const TXLSDimension& f = s.autoFilter;
        if (f.Empty() || s.carried.count("autoFilter")) continue;
        // The closing quote is part of the text searched for, so sheet 1 does not match a name
        // that belongs to sheet 10.
        if (carried.find("_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(i) + "\"") != std::string::npos)
            continue;
        std::string quoted = "'";
        // An apostrophe in a sheet name is doubled inside the quotes. A sheet called It's with
        // columns 0 to 2 and rows 0 to 9 gives 'It''s'!$A$1:$C$10.
        for (char c : s.Name()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        quoted += "'!$" + TXpgWriteXML::ColumnName(f.firstCol) + "$" + std::to_string(f.firstRow + 1) + ":$" +
                  TXpgWriteXML::ColumnName(f.lastCol) + "$" + std::to_string(f.lastRow + 1);
        x.Attr("name", "_xlnm._FilterDatabase").Attr("localSheetId", i).Attr("hidden", 1).Leaf("definedName", quoted);
    }
    if (names.empty()) return carried;
    // With nothing carried, the wrapping element has to be made here; otherwise the new names go
    // in just before the carried closing tag.
    if (carried.empty()) return "<definedNames>\r" + names + "</definedNames>\r";
    const std::size_t end = carried.rfind("</definedNames>");
    if (end == std::string::npos) return carried;
    return carried.substr(0, end) + names + carried.substr(end);
}
}  // namespace

// Builds the part as one string. sheetRelIds must hold an id for each sheet in sheet order, since
// at() throws on a short list.
std::string WorkbookXml(const TXLSReadWriteII5& book, const std::vector<std::string>& sheetRelIds) {
    const auto& carried = book.WorkbookCarried();
    auto raw = [&](const char* element) {
        const auto it = carried.find(element);
        return it == carried.end() ? std::string() : it->second;
    };
    std::string out;
    TXpgWriteXML x(out);
    x.Declaration();
    // Appended directly because x writes to the same string. The root attributes follow the
    // closing quote at once, so text that is not empty must bring its own leading space.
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
        // sheetId counts from 1 while localSheetId in the defined names counts from 0: the first
        // sheet has sheetId 1 and localSheetId 0.
        x.Attr("name", s.Name()).Attr("sheetId", i + 1);
        // Visible is the format's default, so the attribute is left out for it.
        if (!s.state.empty() && s.state != "visible") x.Attr("state", s.state);
        x.Attr("r:id", sheetRelIds.at(static_cast<std::size_t>(i))).Empty("sheet");
    }
    x.End("sheets");
    for (const char* e : {"functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
                          "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
                          "fileRecoveryPr", "webPublishObjects", "extLst"}) {
        // The one element here that can be more than its carried text, merged at its place so that
        // the schema order holds.
        if (std::string_view(e) == "definedNames") {
            x.Raw(WithFilterNames(book, raw(e)));
            continue;
        }
        x.Raw(raw(e));
    }
    x.End("workbook");
    return out;
}

}  // namespace mt::xlsx
