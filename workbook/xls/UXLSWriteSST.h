#pragma once
// The shared string table of an XLS workbook: SST with its CONTINUE records, then EXTSST.
#include "workbook/model/UXc12DataSST.h"
#include "workbook/xls/UBIFFRecordWriter.h"

namespace mt {

class TXLSWriteSST {
public:
    // Strings per EXTSST bucket for a table of count entries.
    static std::uint16_t StringsPerBucket(std::uint32_t count);
    static void Write(TBIFFRecordWriter& w, const TXc12DataSST& sst);
};

}  // namespace mt
