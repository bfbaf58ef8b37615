#pragma once
// Rows exported through the Excel options and writer as a conversion does it.
#include <string>
#include <vector>

#include "base/UNameValueList.h"
#include "excel/UExcelExportOptions.h"
#include "excel/UExcelWriter.h"

namespace mt::test {

// dateFormats, when given, are the field map's date formats by column name.
inline void ExportThroughWriter(TExcelExportOptions& options, const std::string& file, const TTableStruct& source,
                                const std::vector<std::vector<std::string>>& rows,
                                const TNameValueList* dateFormats = nullptr) {
    options.fileName = file;
    options.CreateWriter();
    TExcelWriter& w = *options.ExcelWriter();
    w.SetFileName(file);
    if (dateFormats) options.SetColumns(source.fieldNames, *dateFormats, {}, {});
    options.PrepareWriter();
    w.InitBySourceTableStruct(source);
    w.BeforeWork();
    for (const auto& row : rows) {
        w.NewRecord();
        for (std::size_t i = 0; i < row.size(); ++i) w.SetValue(static_cast<int>(i), row[i]);
        w.Write();
    }
    w.AfterWork();
}

}  // namespace mt::test
