// xl/sharedStrings.xml, streamed entry by entry.
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"
#include "workbook/xlsx/UXLSZipArchive.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt::xlsx {

void WriteSharedStrings(const TXLSReadWriteII5& book, TXLSZipArchive& zip) {
    const TXc12DataSST& sst = book.SST();
    std::string out;
    out.reserve(TXLSZipArchive::ChunkSize() + TXLSZipArchive::kChunkRoom);
    TXpgWriteXML x(out);
    x.Declaration();
    // Write the <sst> element: count is the number of entries; uniqueCount is not written.
    x.Attr("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main")
        .Attr("count", static_cast<long long>(sst.Count()))
        .Begin("sst");
    std::string buffer;
    std::string_view text;
    for (std::uint32_t i = 0; i < sst.Count(); ++i) {
        if (const std::string* rich = sst.RichXml(i)) {
            out += *rich;
            out += '\r';
            continue;
        }
        text = {};
        // ASCII texts are written from the table itself; others are made UTF-8 first.
        if (sst.RefCount(i) > 0 && !sst.AsciiText(i, text)) {
            buffer.clear();
            sst.AppendText(i, buffer);
            text = buffer;
        }
        if (text.empty()) {
            out += "<si><t/></si>\r";
        } else {
            const char first = text.front(), last = text.back();
            const bool preserve =
                first == ' ' || first == '\r' || first == '\n' || last == ' ' || last == '\r' || last == '\n';
            out += preserve ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            TXpgWriteXML::EscapeCellText(out, text);
            out += "</t></si>\r";
        }
        if (out.size() >= TXLSZipArchive::ChunkSize()) {
            zip.Write(out);
            out.clear();
        }
    }
    x.End("sst");
    zip.Write(out);
}

}  // namespace mt::xlsx
