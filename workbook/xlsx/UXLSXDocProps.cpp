// docProps/core.xml and docProps/app.xml.
#include <cstdio>
#include <ctime>

#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt::xlsx {

namespace {
// Formats a time as date, "T", time and "Z", to whole seconds. std::tm counts years from 1900 and
// months from 0, so tm_year 124 and tm_mon 0 give 2024-01. The flag chooses between UTC and local
// clock fields and does not alter the text's form.
std::string W3CDTF(TClockTime t, bool utc) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    if (utc) gmtime_r(&tt, &tm);
    else localtime_r(&tt, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}
}  // namespace

namespace {
// Replaces the text of an element of a kept document, when it has one.
void ReplaceElementText(std::string& xml, const std::string& tag, const std::string& text) {
    // Only the first match is treated. The search leaves the tag open at its end, so a start tag
    // with attributes is found too, and the attributes stay as they are.
    const auto open = xml.find("<" + tag);
    if (open == std::string::npos) return;
    const auto start = xml.find('>', open);
    // An element closed within its own start tag has no text to replace and is left alone.
    if (start == std::string::npos || xml[start - 1] == '/') return;
    const auto end = xml.find("</" + tag, start);
    if (end == std::string::npos) return;
    // With the start tag's closing bracket at 2 and the end tag at 5, the 2 characters from 3 on
    // are replaced. The text goes in unescaped, which suits the dates passed here: they hold only
    // digits, "-", ":", "T" and "Z".
    xml.replace(start + 1, end - start - 1, text);
}
}  // namespace

// A book that was read with core properties gets that document back with only its two dates
// renewed, so fields the model does not know survive a save. Without one, a minimal document is
// built with an empty creator and last editor.
std::string CorePropertiesXml(const TXLSReadWriteII5& book) {
    if (!book.keptCoreXml.empty()) {
        // Works on a copy, so the kept text stays as it was read and the next save starts from it
        // again.
        std::string xml = book.keptCoreXml;
        ReplaceElementText(xml, "dcterms:created",
                           W3CDTF(const_cast<TXLSReadWriteII5&>(book).DocProps().created, false));
        ReplaceElementText(xml, "dcterms:modified",
                           W3CDTF(const_cast<TXLSReadWriteII5&>(book).DocProps().modified, true));
        return xml;
    }
    std::string out;
    TXpgWriteXML x(out);
    x.Declaration();
    // Write the <cp:coreProperties> element.
    x.Attr("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties")
        .Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/")
        .Attr("xmlns:dcterms", "http://purl.org/dc/terms/")
        .Attr("xmlns:dcmitype", "http://purl.org/dc/dcmitype/")
        .Attr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance")
        .Begin("cp:coreProperties");
    x.Empty("dc:creator");
    x.Empty("cp:lastModifiedBy");
    // The creation time is local time although the text ends in "Z", as files of this kind always had.
    x.Attr("xsi:type", "dcterms:W3CDTF")
        .Leaf("dcterms:created", W3CDTF(const_cast<TXLSReadWriteII5&>(book).DocProps().created, false));
    x.Attr("xsi:type", "dcterms:W3CDTF")
        .Leaf("dcterms:modified", W3CDTF(const_cast<TXLSReadWriteII5&>(book).DocProps().modified, true));
    x.End("cp:coreProperties");
    return out;
}

std::string AppPropertiesXml(const TXLSReadWriteII5& book) {
    std::string out;
    TXpgWriteXML x(out);
    x.Declaration();
    // Write the <Properties> element.
    x.Attr("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties")
        .Attr("xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes")
        .Begin("Properties");
    x.Begin("HeadingPairs");
    // The size must match the entries that follow: two variants, the heading and its count.
    x.Attr("size", 2).Attr("baseType", "variant").Begin("vt:vector");
    x.Begin("vt:variant");
    x.Leaf("vt:lpstr", "Worksheets");
    x.End("vt:variant");
    x.Begin("vt:variant");
    x.Leaf("vt:i4", std::to_string(book.SheetCount()));
    x.End("vt:variant");
    x.End("vt:vector");
    x.End("HeadingPairs");
    x.Begin("TitlesOfParts");
    // The same count as in the heading pair above, and the loop writes exactly that many names:
    // three sheets give a count of 3, a size of 3 and three names in book order.
    x.Attr("size", book.SheetCount()).Attr("baseType", "lpstr").Begin("vt:vector");
    for (int i = 0; i < book.SheetCount(); ++i) x.Leaf("vt:lpstr", book.Sheet(i).Name());
    x.End("vt:vector");
    x.End("TitlesOfParts");
    x.Leaf("Application", "Microsoft Excel");
    x.Leaf("AppVersion", "12.000");
    x.End("Properties");
    return out;
}

}  // namespace mt::xlsx
