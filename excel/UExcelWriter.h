#pragma once
// The row destination for Excel workbooks: decides which sheet each row goes to, starts a new
// sheet when one is full, and handles an existing destination file (back it up, replace it, or
// add to it). Every value arrives as text; numeric columns become number cells.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/UNameValueList.h"
#include "engine/UDataWriter.h"
#include "excel/UExcelDateCells.h"

namespace mt {

class TXLSReadWriteII5;
class TXLSWorksheet;
class TDateFormatParser;

// What a workbook gets beyond the plain cells; all off gives the plain workbook.
struct TExcelCellOptions {
    bool dateCells = false;    // columns with a date format as date cells
    bool headerStyle = false;  // bold header row, frozen, with an autofilter over the written range
    bool fitColumns = false;   // widths fit the longest value of each column
};

// Widest column that fitting gives, in characters.
inline constexpr int kMaxFittedWidth = 60;

// The files and sheets that the items of one run have written, so that a later item never
// replaces or continues what an earlier one wrote. Names compare without regard to case.
class TSheetClaims {
public:
    void Clear() { sheets_.clear(); }
    bool FileTaken(const std::string& file) const { return sheets_.count(Key(file)) > 0; }
    bool SheetTaken(const std::string& file, const std::string& sheet) const;
    void Claim(const std::string& file, const std::string& sheet);

private:
    static std::string Key(const std::string& file);
    std::map<std::string, std::set<std::string>> sheets_;
};

class TExcelWriter : public TFileWriter {
public:
    std::string ClassName() const override { return "TExcelWriter"; }

    void BeforeWork() override;
    void SetValue(int i, const std::string& text) override;
    void Write() override;
    void AfterWork() override { SaveWorkbook(); }

    // Configuration, from the export options.
    void SetSheetName(const std::string& name);
    void SetRecordsPerSheet(int records) { recordsPerSheet_ = records; }
    void SetSaveType(const std::string& saveType) { saveType_ = saveType; }
    // The run's record of written sheets (none: every name is free).
    void SetClaims(TSheetClaims* claims) { claims_ = claims; }
    // The options and the date format of each column by name; the parser reads values that the
    // fast reading leaves undecided.
    void SetCellOptions(const TExcelCellOptions& options, const TNameValueList& dateFormats, TDateFormatParser* parser,
                        bool detectDateFormats = false) {
        cellOptions_ = options;
        dateFormats_ = dateFormats;
        dateParser_ = parser;
        detectDateFormats_ = detectDateFormats;
    }
    // A destination without a column map (a table of many) has its date columns detected from
    // the source's sample rows, as the column map would.
    bool NeedReadSourceSample() const override;
    void ReadSourceSample(const TSampleRows& samples) override;
    // Refuses a destination that exists but is no regular file (a folder, a device, a pipe) or is
    // read-only, touching nothing. The save then keeps the file it replaces as ".bak", once the new
    // workbook is complete; when replacing, the work starts from a new workbook, not the file.
    void BackupExistingFile(bool replaceExistFile);

    // ".xlsx", ".xlsb" and ".xlsm" (case counts) are the XLSX kind; everything else is XLS.
    static bool IsXlsxKind(const std::string& fileName);
    // The name a workbook gives a sheet asked to be called so (characters it refuses replaced).
    static std::string SheetNameOf(const std::string& name);
    int RecordsPerSheet() const { return recordsPerSheet_; }
    const std::string& CurrentSheetName() const { return sheetName_; }

protected:
    virtual void AppendToSheet() = 0;
    virtual void DeleteSheet() = 0;
    virtual void AddSheet() = 0;
    virtual void ClearWorkbook() {}
    virtual void SelectSheet() = 0;
    virtual void WriteCell(int i, const std::string& text) = 0;
    // Moves on to the next overflow sheet, which a full sheet left pending.
    void StartNextSheet();
    virtual void EndRow() {}
    virtual void OpenWorkbook() = 0;
    virtual void SaveWorkbook() = 0;
    // Raises when the destination exists and is no regular file, or is read-only.
    void CheckDestination() const;
    // Runs save, which replaces the destination as a whole (a complete file renamed over it); the
    // file it replaced becomes ".bak" only then, when BackupExistingFile asked for it. A save that
    // fails leaves the destination and ".bak" as they were.
    void SaveKeepingBackup(const std::function<void()>& save);
    // Rows a sheet of the open workbook's format can hold.
    virtual int MaxSheetRows() const = 0;

    // Makes the current sheet name one that no earlier item of the run wrote; a renamed first
    // sheet also renames the base of its overflow sheets.
    void AvoidClaimedName(bool firstSheet);
    void ClaimCurrentSheet();

    std::string baseName_;
    std::string sheetName_;
    int sheetNumber_ = 1;
    int recordsPerSheet_ = 0;
    std::string saveType_;
    int rowCounter_ = 0;
    bool newSheetPending_ = false;
    bool typedValues_ = false;
    bool newFile_ = false;
    // Set by BackupExistingFile: replace an existing destination rather than read it; keep the
    // file a save replaces as ".bak".
    bool replaceExisting_ = false;
    bool keepBackup_ = false;
    TSheetClaims* claims_ = nullptr;
    TExcelCellOptions cellOptions_;
    TNameValueList dateFormats_;
    TDateFormatParser* dateParser_ = nullptr;
    bool detectDateFormats_ = false;
};

class TDirectExcelWriter : public TExcelWriter {
public:
    TDirectExcelWriter();
    ~TDirectExcelWriter() override;
    std::string ClassName() const override { return "TDirectExcelWriter"; }
    void SetExpectedRows(int rows) override { expectedRows_ = rows; }
    void Prepare(int i, std::string_view text, TPreparedValue& out) const override;
    void Prefetch(int i, const TPreparedValue& prepared) override;
    void SetPreparedValue(int i, const std::string& text, const TPreparedValue& prepared) override;

protected:
    void AppendToSheet() override;
    void DeleteSheet() override;
    void AddSheet() override;
    void ClearWorkbook() override;
    void SelectSheet() override;
    void WriteCell(int i, const std::string& text) override;
    void EndRow() override;
    void OpenWorkbook() override;
    void SaveWorkbook() override;
    int MaxSheetRows() const override;

private:
    bool IsNumericColumn(int i) const;
    void WritePrepared(int i, const std::string& text, const TPreparedValue& prepared);
    // The date cell formats and styles the options ask for, in the open workbook's styles.
    void PrepareCellOptions();
    void WriteDateCell(int i, const std::string& text, const TPreparedValue& prepared);
    // Widths, autofilter: what a sheet gets once its rows are written.
    void FinishSheet();
    // One warning per date column with values that stayed text.
    void LogUnparsedDates();

    // Per column: the date cell format (none: not a date column), its cell format index, the
    // values that stayed text and the first of them, the longest text on the current sheet.
    struct TColumnState {
        std::optional<TDateCellFormat> date;
        std::uint16_t dateFormat = 0;
        long long unparsed = 0;
        std::string firstUnparsed;
    };
    std::vector<TColumnState> columnStates_;
    std::vector<std::size_t> widths_;
    std::uint16_t headerFormat_ = 0;
    bool headerWritten_ = false;  // the current sheet's header was written here
    bool anyDateColumn_ = false;

    std::unique_ptr<TXLSReadWriteII5> book_;
    TXLSWorksheet* sheet_ = nullptr;  // the sheet rows go to
    std::vector<bool> numericColumns_;
    int expectedRows_ = -1;
    long long rowsWritten_ = 0;
    std::uint32_t textsAtSample_ = 0;
};

}  // namespace mt
