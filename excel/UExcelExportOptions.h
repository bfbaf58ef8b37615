#pragma once
// The Excel export options of one destination file, and the container of a session that
// exports many tables (one workbook each, or one sheet each in one workbook).
#include <memory>
#include <string>

#include "base/UFieldTable.h"
#include "session/UFileExportOptions.h"
#include "workbook/common/UXLSLimits.h"

namespace mt {

class TExcelWriter;

// Rows per sheet (header included) when a session file does not say.
inline constexpr int kDefaultRecordLimit = kXlsMaxRows;
class TSheetClaims;

class TExcelExportOptions : public TFileExportOptions {
public:
    std::string ClassName() const override { return "TExcelExportOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void CopyFrom(const TFileExportOptions& other) override;
    // A new direct Excel writer, owned by these options.
    void CreateWriter() override;
    void PrepareWriter() override;
    std::string Describe() const override { return "Sheet: " + sheetName; }
    TExcelWriter* ExcelWriter() const;

    static const TFieldTable<TExcelExportOptions>& Fields();

    std::string sheetName;
    std::string saveType;
    int recordLimit = kDefaultRecordLimit;
    bool replaceExistFile = false;
    // Off: the plain workbook (texts as the source gave them, no header style, default widths).
    bool dateCells = false;    // date-format columns as date cells
    bool headerStyle = false;  // bold header, frozen below it, with an autofilter
    bool fitColumns = false;   // column widths fit the longest value
    // No column map: date columns are detected from the source's sample rows (set per item by a
    // many-tables destination; not saved).
    bool detectDateFormats = false;
    // What earlier items of the run wrote (set per item by a many-tables destination; not saved).
    TSheetClaims* claims = nullptr;
};

class TExcelDestSetContainOptions : public TDestSetContainOptions {
public:
    TExcelDestSetContainOptions();
    ~TExcelDestSetContainOptions() override;
    std::string ClassName() const override { return "TExcelDestSetContainOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void ConfigItem(TFileExportOptions& exportOptions, std::string& destFile, std::string& encoding,
                    const TReferableItems& items) override;
    std::string Describe() const override { return storeType != "1 Table 1 File" ? destFile : destFolder; }
    void BeginRun() override;
    // "xls" for "Xls (Excel)", "xlsx" for "Xlsx (Excel 2007)", else empty.
    std::string Extension() const;

    static const TFieldTable<TExcelDestSetContainOptions>& Fields();

    std::string destFolder;
    std::string destFile;
    std::string encoding = "ANSI";
    std::string fileType;
    std::string storeType = "1 Table 1 File";
    int recordLimit = 0;
    bool dateCells = false;
    bool headerStyle = false;
    bool fitColumns = false;

private:
    std::unique_ptr<TSheetClaims> claims_;
};

void RegisterExcelClasses();

}  // namespace mt
