// libFuzzer target over the XLS record loop: any input, read as a BIFF8 workbook stream, must end
// in a model or an error message, never a crash, a hang or memory far beyond its size. What was
// read is then looked at as a writer would (cells, formulas, shared strings).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/UErrors.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UXLSReadII.h"

// Keeps the walk over the cells from being optimised away.
volatile std::size_t g_sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mt::TXLSReadWriteII5 book;
    try {
        mt::TXLSReadII(book).ReadStream({reinterpret_cast<const char*>(data), size}, mt::TBIFFVersion::bv80);
    } catch (const mt::Exception&) {}
    std::size_t texts = 0;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const mt::TXLSWorksheet& sheet = book.Sheet(i);
        sheet.Cells().ForEach([](int, const mt::TXLSCellMMU::Row&) { return true; },
                              [&](int, int, const mt::TXLSCellValue& v) {
                                  if (v.type == mt::TXLSCellType::xctString)
                                      texts += book.SST().Text(v.sstIndex).size();
                                  else if (v.type >= mt::TXLSCellType::xctFloatFormula)
                                      texts += sheet.Cells().Formula(v.formulaIndex).biff.size();
                              });
    }
    g_sink = texts;
    return 0;
}
