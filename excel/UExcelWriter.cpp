#include "excel/UExcelWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"
#include "engine/UDateFormatParser.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/model/UXLSWorksheet.h"
#include "workbook/model/UXc12DataSST.h"

namespace mt {

namespace fs = std::filesystem;

bool TExcelWriter::IsXlsxKind(const std::string& fileName) {
    // Case ignored: "report.XLSX" is a package like any other, not a BIFF file under that name.
    const std::string ext = LowerCase(fs::path(fileName).extension().string());
    return ext == ".xlsx" || ext == ".xlsb" || ext == ".xlsm";
}

std::string TExcelWriter::SheetNameOf(const std::string& name) { return TXLSWorksheet::SafeSheetName(name); }

namespace {
std::string FirstChars(const std::string& text, std::size_t count) {
    const std::u32string cps = Utf8ToCodePoints(text);
    return CodePointsToUtf8(cps.substr(0, std::min(cps.size(), count)));
}
}  // namespace

std::string TSheetClaims::Key(const std::string& file) {
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    return (ec ? fs::path(file) : full).lexically_normal().string();
}

bool TSheetClaims::SheetTaken(const std::string& file, const std::string& sheet) const {
    const auto it = sheets_.find(Key(file));
    return it != sheets_.end() && it->second.count(UpperCase(sheet)) > 0;
}

void TSheetClaims::Claim(const std::string& file, const std::string& sheet) {
    sheets_[Key(file)].insert(UpperCase(sheet));
}

void TExcelWriter::SetSheetName(const std::string& name) {
    // An empty name (only a hand-edited session has one) is not a valid sheet name.
    baseName_ = SheetNameOf(FirstChars(name.empty() ? std::string("Sheet1") : name, kOverflowBaseNameLength));
    sheetName_ = baseName_;
    sheetNumber_ = 1;
}

void TExcelWriter::CheckDestination() const {
    std::error_code ec;
    const fs::file_status status = fs::status(actualFileName_, ec);
    if (!fs::exists(status)) return;
    if (fs::is_directory(status))
        throw Exception("cannot write " + actualFileName_ + ": " + EInOutError::SystemErrorText(EISDIR));
    // A device or a pipe would be renamed away and replaced by a workbook (or read from, waiting).
    if (!fs::is_regular_file(status))
        throw Exception("cannot write " + actualFileName_ + ": destination is not a regular file");
    // Renaming would replace a file its owner protected; the folder's permission is not the file's.
    if (IsReadOnlyFile(actualFileName_))
        throw Exception("cannot write " + actualFileName_ + ": destination is read-only");
}

void TExcelWriter::BackupExistingFile(bool replaceExistFile) {
    CheckDestination();
    replaceExisting_ = replaceExistFile;
    keepBackup_ = true;
}

namespace {
// The file a save is about to replace, held under a hidden name beside its ".bak" (a second link
// to it, or a copy where the file system has no links) while the new file is written; it becomes
// the ".bak" only once the new file is in place. Dropped without Commit, it goes and ".bak" stays
// as it was.
class TKeptOriginal {
public:
    explicit TKeptOriginal(const std::string& file) : file_(file), bak_(file + ".bak") {
        std::error_code ec;
        if (fs::is_directory(bak_, ec)) Fail(std::make_error_code(std::errc::is_a_directory));
        RemoveStaleTempFiles(bak_);
        hidden_ = TempFileNameFor(bak_);
        guard_ = std::make_unique<TTempFileGuard>(hidden_);
        fs::create_hard_link(file_, hidden_, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(file_, hidden_, ec);
        }
        if (ec) Fail(ec);
    }
    ~TKeptOriginal() {
        std::error_code ec;
        if (!committed_) fs::remove(hidden_, ec);
    }
    TKeptOriginal(const TKeptOriginal&) = delete;
    TKeptOriginal& operator=(const TKeptOriginal&) = delete;

    // Replaces ".bak" in one step.
    void Commit() {
        std::error_code ec;
        fs::rename(hidden_, bak_, ec);
        if (ec) Fail(ec);
        committed_ = true;
    }

private:
    [[noreturn]] void Fail(const std::error_code& ec) {
        std::error_code ignored;
        if (!hidden_.empty()) fs::remove(hidden_, ignored);
        committed_ = true;
        throw Exception("Can not keep a copy of " + file_ + ": " + ec.message());
    }

    std::string file_, bak_, hidden_;
    std::unique_ptr<TTempFileGuard> guard_;
    bool committed_ = false;
};
}  // namespace

void TExcelWriter::SaveKeepingBackup(const std::function<void()>& save) {
    // What is replaced must still be a regular file.
    CheckDestination();
    std::error_code ec;
    std::optional<TKeptOriginal> kept;
    if (keepBackup_ && fs::exists(fs::symlink_status(actualFileName_, ec))) kept.emplace(actualFileName_);
    save();
    if (kept) kept->Commit();
}

void TExcelWriter::AvoidClaimedName(bool firstSheet) {
    if (!claims_ || !claims_->SheetTaken(actualFileName_, sheetName_)) return;
    const std::string wanted = sheetName_;
    std::string candidate;
    for (int k = 2;; ++k) {
        const std::string suffix = " (" + std::to_string(k) + ")";
        candidate = SheetNameOf(FirstChars(wanted, kMaxSheetNameLength - suffix.size()) + suffix);
        if (!claims_->SheetTaken(actualFileName_, candidate)) break;
    }
    sheetName_ = candidate;
    if (firstSheet) baseName_ = FirstChars(candidate, kOverflowBaseNameLength);
    const std::string text = "Sheet \"" + wanted + "\" of " + actualFileName_ +
                             " was written by an earlier item of this run; this item writes sheet \"" + candidate +
                             "\"";
    TLog::Global().Log(TLogLevel::llWarn, text);
    TLog::GetLogger("cmdline").Log(TLogLevel::llWarn, text);
}

namespace {
bool IsAutoDetect(const std::string& format) { return SameText(format, "Auto Detect"); }
}  // namespace

bool TExcelWriter::NeedReadSourceSample() const {
    if (!cellOptions_.dateCells || !dateParser_) return false;
    if (detectDateFormats_) return true;
    for (const auto& [column, format] : dateFormats_.Items())
        if (IsAutoDetect(format)) return true;
    return false;
}

void TExcelWriter::ReadSourceSample(const TSampleRows& samples) {
    TFileDateFormatMatcher matcher(dateParser_);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // A column the map leaves to detection, or every column of a destination without a map.
        const std::string given = dateFormats_.Value(columns_[i]);
        if (!IsAutoDetect(given) && !(given.empty() && detectDateFormats_)) continue;
        dateFormats_.SetValue(columns_[i], matcher.DetectColumnFormat(i, samples));
    }
}

void TExcelWriter::ClaimCurrentSheet() {
    if (claims_) claims_->Claim(actualFileName_, sheetName_);
}

void TExcelWriter::BeforeWork() {
    CheckDestination();
    EnsureFolder();
    newSheetPending_ = true;
    if (recordsPerSheet_ <= 0) recordsPerSheet_ = IsXlsxKind(actualFileName_) ? kXlsxMaxRows : kXlsMaxRows;
    typedValues_ = !sourceTypes_.empty();
    std::error_code ec;
    // A replaced file is not read: the work starts from a new workbook.
    newFile_ = replaceExisting_ || !fs::exists(actualFileName_, ec);
    OpenWorkbook();
    // Every workbook written as .xls has the column limit, whatever its name says; columns past it
    // would be lost.
    if (MaxSheetRows() == kXlsMaxRows && columns_.size() > kXlsMaxCols - 1)
        throw Exception("Field count is more then Xls file max column count 255, please try Xlsx (Excel 2007) format.");
    // Never more rows on a sheet than its format holds; a limit of 1 (the header alone) would
    // leave no room for rows and switch the split off.
    recordsPerSheet_ = std::clamp(recordsPerSheet_, 2, MaxSheetRows());
    AvoidClaimedName(true);
    if (newFile_) {
        ClearWorkbook();
        AddSheet();
    } else if (LowerCase(saveType_) == "replace") {
        DeleteSheet();
        AddSheet();
    } else {
        AppendToSheet();
    }
    SelectSheet();
    ClaimCurrentSheet();
    // A continued sheet that is already full sends the first row to an overflow sheet.
    newSheetPending_ = rowCounter_ >= recordsPerSheet_;
}

void TExcelWriter::SetValue(int i, const std::string& text) {
    if (newSheetPending_) StartNextSheet();
    WriteCell(i, text);
}

void TExcelWriter::StartNextSheet() {
    ++sheetNumber_;
    const std::string suffix = "_" + std::to_string(sheetNumber_);
    // Beyond 99 overflow sheets the base gives way so the name stays unique within 31 characters.
    sheetName_ = SheetNameOf(FirstChars(baseName_, kMaxSheetNameLength - suffix.size()) + suffix);
    AvoidClaimedName(false);
    DeleteSheet();
    AddSheet();
    SelectSheet();
    ClaimCurrentSheet();
    newSheetPending_ = false;
}

void TExcelWriter::Write() {
    EndRow();
    ++rowCounter_;
    if (rowCounter_ >= recordsPerSheet_) newSheetPending_ = true;
}

TDirectExcelWriter::TDirectExcelWriter() = default;
TDirectExcelWriter::~TDirectExcelWriter() = default;

void TDirectExcelWriter::OpenWorkbook() {
    book_ = std::make_unique<TXLSReadWriteII5>();
    book_->SetFileName(actualFileName_);
    book_->SetVersion(IsXlsxKind(actualFileName_) ? TExcelVersion::xvExcel2007 : TExcelVersion::xvExcel97);
    if (!newFile_) {
        try {
            book_->Read();
        } catch (...) {
            // Nothing of a file that could not be read is ever saved.
            book_.reset();
            throw;
        }
    }
    textsAtSample_ = 0;
    rowsWritten_ = 0;
    sheet_ = nullptr;
    // The numeric columns, by position: only these become number cells.
    numericColumns_.assign(columns_.size(), false);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        numericColumns_[i] = typedValues_ && IsNumericFieldType(SourceColumnType(static_cast<int>(i)));
    PrepareCellOptions();
}

void TDirectExcelWriter::PrepareCellOptions() {
    columnStates_.assign(columns_.size(), {});
    anyDateColumn_ = false;
    widths_.assign(cellOptions_.fitColumns ? columns_.size() : 0, 0);
    headerFormat_ = cellOptions_.headerStyle ? book_->AddCellFormat("", true) : 0;
    if (!cellOptions_.dateCells || !dateParser_) return;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        TColumnState& c = columnStates_[i];
        c.date = TDateCellFormat::For(*dateParser_, dateFormats_.Value(columns_[i]));
        if (c.date) c.dateFormat = book_->AddCellFormat(c.date->NumberFormat(), false);
        // A workbook older than BIFF8 gets no formats: its dates stay text.
        if (c.dateFormat == 0) c.date.reset();
        anyDateColumn_ = anyDateColumn_ || c.date.has_value();
    }
}

void TDirectExcelWriter::ClearWorkbook() {
    book_->DeleteSheets(0, book_->SheetCount());
    sheet_ = nullptr;
}

// Sheets are looked up by name in the workbook's index, so that a workbook of thousands of sheets
// costs no more a sheet than one of a few.
void TDirectExcelWriter::DeleteSheet() {
    TXLSWorksheet* const sheet = book_->SheetByName(sheetName_);
    if (!sheet) return;
    if (sheet == sheet_) sheet_ = nullptr;
    book_->DeleteSheets(book_->IndexOf(sheet), 1);
}

void TDirectExcelWriter::AddSheet() {
    const int at = book_->SheetCount() == 0 ? 0 : book_->SheetCount() - 1;
    book_->InsertSheets(at, 1);
    book_->Sheet(at).SetName(sheetName_);
    // The workbook may have changed the name; what it holds is what later steps look for.
    sheetName_ = book_->Sheet(at).Name();
    rowCounter_ = 0;
}

void TDirectExcelWriter::AppendToSheet() {
    TXLSWorksheet* const sheet = book_->SheetByName(sheetName_);
    if (!sheet) {
        // Continuing a sheet the workbook does not have: start it, header first.
        AddSheet();
        return;
    }
    sheet->CalcDimensions();
    rowCounter_ = sheet->Dimension().Empty() ? 0 : sheet->Dimension().lastRow + 1;
}

void TDirectExcelWriter::SelectSheet() {
    TXLSWorksheet* const next = book_->SheetByName(sheetName_);
    if (sheet_ && sheet_ != next) FinishSheet();
    sheet_ = next;
    if (!sheet_) throw Exception("Can not find sheet \"" + sheetName_ + "\"");
    headerWritten_ = false;
    std::fill(widths_.begin(), widths_.end(), 0);
    if (rowCounter_ != 0) return;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        sheet_->SetText(static_cast<int>(i), 0, columns_[i]);
        if (headerFormat_) sheet_->SetFormat(static_cast<int>(i), 0, headerFormat_);
        if (i < widths_.size()) widths_[i] = columns_[i].size();
    }
    if (cellOptions_.headerStyle) sheet_->frozenRows = 1;
    headerWritten_ = true;
    rowCounter_ = 1;
}

void TDirectExcelWriter::FinishSheet() {
    if (!sheet_) return;
    const int lastCol = static_cast<int>(columns_.size()) - 1;
    if (cellOptions_.headerStyle && headerWritten_ && lastCol >= 0)
        sheet_->autoFilter = {0, std::max(sheet_->Cells().LastRow(), 0), 0, lastCol};
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        const int col = static_cast<int>(i);
        // Columns a continued sheet had already sized keep their width.
        const auto& cols = sheet_->columns;
        if (std::any_of(cols.begin(), cols.end(), [&](const TXLSColumn& c) { return col >= c.first && col <= c.last; }))
            continue;
        TXLSColumn c;
        c.first = c.last = col;
        // Two characters of room beside the text, up to the widest column that fitting gives.
        c.width = static_cast<double>(std::min<std::size_t>(std::max<std::size_t>(widths_[i], 1) + 2, kMaxFittedWidth));
        c.customWidth = true;
        sheet_->columns.push_back(c);
    }
    std::sort(sheet_->columns.begin(), sheet_->columns.end(),
              [](const TXLSColumn& a, const TXLSColumn& b) { return a.first < b.first; });
}

void TDirectExcelWriter::LogUnparsedDates() {
    for (std::size_t i = 0; i < columnStates_.size(); ++i) {
        const TColumnState& c = columnStates_[i];
        if (!c.date || c.unparsed == 0) continue;
        const std::string text = "Column \"" + columns_[i] + "\" of " + actualFileName_ + ": " +
                                 std::to_string(c.unparsed) + (c.unparsed == 1 ? " value is" : " values are") +
                                 " no date of the format " + c.date->FormatName() +
                                 " and stayed text; the first is \"" + c.firstUnparsed + "\"";
        TLog::Global().Log(TLogLevel::llWarn, text);
        TLog::GetLogger("cmdline").Log(TLogLevel::llWarn, text);
    }
}

namespace {
// More than 15 significant digits: a number cell cannot hold the value exactly.
bool IsLongInteger(const std::string_view text) {
    std::size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        ++digits;
    }
    return digits > 15;
}

enum TPreparedKind : std::uint8_t { pkNone = 0, pkNumber, pkText, pkPlainAsciiText, pkEmpty, pkDate, pkDateUndecided };

// What the text of a numeric column becomes: a number, its own text (too many digits for a number
// cell, or an infinity) or no cell (not a number).
TPreparedKind ParseNumber(std::string_view text, double& value) {
    if (IsLongInteger(text)) return pkText;
    // Values come from the reader in "." notation whatever the locale.
    value = 0;
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+') ++begin;
    const auto r = std::from_chars(begin, text.data() + text.size(), value);
    const bool parsed = !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
    if (!parsed) return pkEmpty;
    return std::isfinite(value) ? pkNumber : pkText;
}
}  // namespace

bool TDirectExcelWriter::IsNumericColumn(int i) const {
    return typedValues_ && static_cast<std::size_t>(i) < numericColumns_.size() &&
           numericColumns_[static_cast<std::size_t>(i)];
}

void TDirectExcelWriter::WriteCell(int i, const std::string& text) {
    TPreparedValue prepared;
    Prepare(i, text, prepared);
    WritePrepared(i, text, prepared);
}

void TDirectExcelWriter::WritePrepared(int i, const std::string& text, const TPreparedValue& prepared) {
    TXLSWorksheet& sheet = *sheet_;
    // The longest text so far decides the width: the length of what is at hand, nothing measured.
    if (static_cast<std::size_t>(i) < widths_.size() && text.size() > widths_[static_cast<std::size_t>(i)])
        widths_[static_cast<std::size_t>(i)] = text.size();
    switch (prepared.kind) {
        case pkNumber: sheet.SetNumber(i, rowCounter_, prepared.number); break;
        case pkDate:
            sheet.SetNumber(i, rowCounter_, prepared.number, columnStates_[static_cast<std::size_t>(i)].dateFormat);
            break;
        case pkDateUndecided: WriteDateCell(i, text, prepared); break;
        case pkPlainAsciiText: sheet.SetPlainAsciiText(i, rowCounter_, text, prepared.hash); break;
        // The cell stays empty, also when a failed row left a value in it.
        case pkEmpty: sheet.Delete(i, rowCounter_); break;
        default: sheet.SetText(i, rowCounter_, text);
    }
}

void TDirectExcelWriter::WriteDateCell(int i, const std::string& text, const TPreparedValue&) {
    TColumnState& c = columnStates_[static_cast<std::size_t>(i)];
    double serial = 0;
    // Prepare tried the quick read already.
    if (c.date->ParseByRules(*dateParser_, text, serial)) {
        sheet_->SetNumber(i, rowCounter_, serial, c.dateFormat);
        return;
    }
    // Not a date of the column's format: the text, as without date cells. The log shows its start.
    constexpr std::size_t kShownCharacters = 80;
    if (c.unparsed++ == 0) {
        c.firstUnparsed = FirstChars(text, kShownCharacters);
        if (c.firstUnparsed.size() < text.size()) c.firstUnparsed += "...";
    }
    sheet_->SetText(i, rowCounter_, text);
}

void TDirectExcelWriter::Prepare(int i, std::string_view text, TPreparedValue& out) const {
    if (anyDateColumn_ && !text.empty() && static_cast<std::size_t>(i) < columnStates_.size() &&
        columnStates_[static_cast<std::size_t>(i)].date) {
        // Read here when the fast reading can; the rest is read on the writing thread.
        out.kind =
            columnStates_[static_cast<std::size_t>(i)].date->FastParse(text, out.number) ? pkDate : pkDateUndecided;
        return;
    }
    if (IsNumericColumn(i)) {
        out.kind = ParseNumber(text, out.number);
    } else if (TXc12DataSST::IsPlainAscii(text)) {
        out.kind = pkPlainAsciiText;
        out.hash = TXc12DataSST::AsciiHash(text);
    } else {
        out.kind = pkText;
    }
}

void TDirectExcelWriter::SetPreparedValue(int i, const std::string& text, const TPreparedValue& prepared) {
    if (prepared.kind == pkNone) return SetValue(i, text);
    if (newSheetPending_) StartNextSheet();
    WritePrepared(i, text, prepared);
}

void TDirectExcelWriter::Prefetch(int /*i*/, const TPreparedValue& prepared) {
    if (book_ && prepared.kind == pkPlainAsciiText) book_->SST().Prefetch(prepared.hash);
}

void TDirectExcelWriter::EndRow() {
    // The distinct texts a span of rows adds tell how many the rest will add: the index is sized
    // for them once, rather than rebuilt each time it fills while millions are added. Not the
    // first rows: there every recurring value is still new, and counting them would double the
    // index of a large table.
    constexpr long long kSampleFrom = 16384, kSampleTo = 32768;
    ++rowsWritten_;
    TXc12DataSST& sst = book_->SST();
    if (rowsWritten_ == kSampleFrom) textsAtSample_ = sst.UsedCount();
    if (rowsWritten_ != kSampleTo || expectedRows_ <= kSampleTo) return;
    const std::uint64_t added = sst.UsedCount() - std::min(sst.UsedCount(), textsAtSample_);
    const std::uint64_t rest = static_cast<std::uint64_t>(expectedRows_ - kSampleTo);
    sst.ReserveIndex(sst.UsedCount() + added * rest / (kSampleTo - kSampleFrom));
}

int TDirectExcelWriter::MaxSheetRows() const {
    return book_ && book_->Version() == TExcelVersion::xvExcel97 ? kXlsMaxRows : kXlsxMaxRows;
}

void TDirectExcelWriter::SaveWorkbook() {
    if (!book_) return;
    FinishSheet();
    SaveKeepingBackup([this] { book_->WriteToFile(actualFileName_); });
    book_.reset();
    sheet_ = nullptr;
    LogUnparsedDates();
}

}  // namespace mt
