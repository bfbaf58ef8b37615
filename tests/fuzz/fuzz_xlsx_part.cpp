// libFuzzer target over one part reader (FUZZ_PART: pkStyles, pkSharedStrings, pkWorkbook or
// pkWorksheet), fed the part's XML directly: any input must end in a model or an error message,
// never a crash, a hang or unbounded memory. The input's size picks how it is fed: whole or in
// pieces, on one thread or (one input in four) two.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"

#ifndef FUZZ_PART
#error FUZZ_PART names the part to read
#endif

using mt::TXLSReadXLSX;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::size_t pieces[] = {SIZE_MAX, 1, 7, 64, 4096};
    const std::size_t piece = pieces[size % 5];
    TXLSReadXLSX::ConcurrentFrom() = size / 5 % 4 == 1 ? 0 : 1u << 20;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    constexpr TXLSReadXLSX::TPartKind kind = TXLSReadXLSX::TPartKind::FUZZ_PART;
    mt::TXLSReadWriteII5 book;
    try {
        TXLSReadXLSX reader(book);
        if (kind == TXLSReadXLSX::TPartKind::pkWorksheet) {
            // Shared strings to refer to, a plain and a rich one.
            reader.ReadPart(TXLSReadXLSX::TPartKind::pkSharedStrings,
                            "<sst><si><t>plain</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si></sst>");
        }
        reader.ReadPart(kind, xml, piece);
        if (kind == TXLSReadXLSX::TPartKind::pkWorksheet) {
            book.SST().ReleaseReadReferences(2);
            book.Sheet(book.SheetCount() - 1).CalcDimensions();
        }
        // What was read is written again.
        if (kind == TXLSReadXLSX::TPartKind::pkStyles) mt::xlsx::StylesXml(book);
        if (kind == TXLSReadXLSX::TPartKind::pkWorkbook) mt::xlsx::WorkbookXml(book, {"rId1"});
    } catch (const std::exception&) {}
    return 0;
}
