#pragma once
// Reads an XLSX package into the workbook model: styles, shared strings, the workbook part and
// every worksheet's cells, streaming each part through the XML parser; every part no reader takes
// is carried for the next write. The package is walked in UXLSReadXLSX.cpp, each part is read in
// its own source: UXLSXReadRels.cpp (content types, relationships), UXLSXReadStyles.cpp,
// UXLSXReadSharedStrings.cpp, UXLSXReadWorkbookPart.cpp, UXLSXReadWorksheetPart.cpp.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/UXLSZipReader.h"

namespace mt {

class TXLSReadWriteII5;
enum class TCarriedGroup;
class TXmlReader;

class TXLSReadXLSX {
public:
    explicit TXLSReadXLSX(TXLSReadWriteII5& book) : book_(book) {}
    void Read(const std::string& fileName);
    // Parts of at least this size are read on two threads.
    static std::uint64_t& ConcurrentFrom();

    // One part read alone from its text, fed in pieces of the size given, into the book as a
    // package's part is read (a worksheet into a sheet added for it). For tests and fuzzing.
    enum class TPartKind { pkStyles, pkSharedStrings, pkWorkbook, pkWorksheet };
    void ReadPart(TPartKind kind, std::string_view xml, std::size_t piece = SIZE_MAX);

    struct Rel {
        std::string id, type, target;  // target resolved to a part name, or as written when external
        bool external = false;
    };

private:
    void ReadContentTypes();
    std::vector<Rel> ReadRels(const std::string& partName);
    // The entry of a part; raises when the package has none.
    const TXLSZipReader::Entry& PartEntry(const std::string& name) const;
    // Feeds the part to x (concurrently when it is large).
    void Parse(TXmlReader& x, const std::string& part);
    void ParseText(TXmlReader& x, std::string_view xml, std::size_t piece);
    std::string PartText(const std::string& name);
    void ReadStyles(const std::string& part);
    void ReadSharedStrings(const std::string& part);
    void ReadWorkbook(const std::string& part);
    void ReadWorksheet(const std::string& part, int sheetIndex);
    void Carry(const std::string& source, TCarriedGroup group, int sheetIndex);
    std::string ContentTypeOf(const std::string& part) const;

    TXLSReadWriteII5& book_;
    TXLSZipReader* zip_ = nullptr;
    // Without a package: the text of the part read alone.
    std::string_view partXml_;
    std::size_t partPiece_ = SIZE_MAX;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> overrides_;  // by lower-cased part name
    std::map<std::string, bool> read_;              // parts taken, by lower-cased name
    struct SheetRef {
        std::string name, state, relId;
    };
    std::vector<SheetRef> sheets_;
    std::uint32_t readStrings_ = 0;
};

}  // namespace mt
