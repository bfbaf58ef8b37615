#pragma once
// Writes the workbook model as an XLSX package: the parts in their fixed order, each from its own
// part writer, straight from the model (no document tree of a sheet is built).
#include <cstdint>
#include <string>
#include <vector>

namespace mt {

class TXLSReadWriteII5;
class TXLSWorksheet;
class TXLSZipArchive;

class TXLSWriteXLSX {
public:
    explicit TXLSWriteXLSX(TXLSReadWriteII5& book) : book_(book) {}
    // Writes to a temporary file beside the target and renames it over the target when complete.
    void Write(const std::string& fileName);
    // Shared strings of at least this many bytes of text are written on another thread while the
    // sheets are (tests lower it).
    static std::uint64_t& ConcurrentStringBytes();

private:
    void WritePackage(const std::string& fileName);
    TXLSReadWriteII5& book_;
};

// The part writers.
namespace xlsx {
std::string CorePropertiesXml(const TXLSReadWriteII5& book);
std::string AppPropertiesXml(const TXLSReadWriteII5& book);
std::string StylesXml(const TXLSReadWriteII5& book);
std::string WorkbookXml(const TXLSReadWriteII5& book, const std::vector<std::string>& sheetRelIds);
std::string ThemeXml();
// Streams the sheet's XML into the open archive entry.
void WriteWorksheet(const TXLSReadWriteII5& book, const TXLSWorksheet& sheet, TXLSZipArchive& zip,
                    const std::string& sheetRelsHint);
void WriteSharedStrings(const TXLSReadWriteII5& book, TXLSZipArchive& zip);
// An upper bound of the sheet part's size, to know whether it may need ZIP64 fields.
std::uint64_t WorksheetSizeBound(const TXLSWorksheet& sheet);
}  // namespace xlsx

}  // namespace mt
