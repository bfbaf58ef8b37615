#include "excel/UExcelWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/base/UErrors.h"
#include "app/base/ULog.h"
#include "app/base/UPlatform.h"
#include "app/base/UStrUtils.h"
#include "workbook/UXLSLimits.h"
#include "workbook/UXLSReadWriteII5.h"
#include "workbook/UXLSWorksheet.h"
#include "workbook/UXc12DataSST.h"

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

void TExcelWriter::BackupExistingFile(bool replaceExistFile) {
    std::error_code ec;
    const fs::file_status status = fs::status(actualFileName_, ec);
    if (!fs::exists(status)) return;
    if (fs::is_directory(status)) throw Exception("cannot write " + actualFileName_ + ": " + std::strerror(EISDIR));
    // Renaming would replace a file its owner protected; the folder's permission is not the file's.
    if (IsReadOnlyFile(actualFileName_))
        throw Exception("cannot write " + actualFileName_ + ": destination is read-only");
    const std::string bak = actualFileName_ + ".bak";
    fs::remove(bak, ec);
    if (replaceExistFile) fs::rename(actualFileName_, bak, ec);
    else fs::copy_file(actualFileName_, bak, fs::copy_options::overwrite_existing, ec);
    if (ec) throw Exception("Can not keep a copy of " + actualFileName_ + ": " + ec.message());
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

void TExcelWriter::ClaimCurrentSheet() {
    if (claims_) claims_->Claim(actualFileName_, sheetName_);
}

void TExcelWriter::BeforeWork() {
    EnsureFolder();
    newSheetPending_ = true;
    if (recordsPerSheet_ <= 0) recordsPerSheet_ = IsXlsxKind(actualFileName_) ? kXlsxMaxRows : kXlsMaxRows;
    typedValues_ = !sourceTypes_.empty();
    std::error_code ec;
    newFile_ = !fs::exists(actualFileName_, ec);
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

void TDirectExcelWriter::RefreshSheetNames() {
    sheetNames_.clear();
    for (int i = 0; i < book_->SheetCount(); ++i) sheetNames_.push_back(book_->Sheet(i).Name());
}

int TDirectExcelWriter::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < sheetNames_.size(); ++i)
        if (UpperCase(sheetNames_[i]) == UpperCase(name)) return static_cast<int>(i);
    return -1;
}

void TDirectExcelWriter::OpenWorkbook() {
    book_ = std::make_unique<TXLSReadWriteII5>();
    book_->SetFileName(actualFileName_);
    book_->SetVersion(IsXlsxKind(actualFileName_) ? TExcelVersion::xvExcel2007 : TExcelVersion::xvExcel97);
    std::error_code ec;
    if (fs::exists(actualFileName_, ec)) book_->Read();
    textsAtSample_ = 0;
    rowsWritten_ = 0;
    RefreshSheetNames();
    // The numeric columns, by position: only these become number cells.
    numericColumns_.assign(columns_.size(), false);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        numericColumns_[i] = typedValues_ && IsNumericFieldType(SourceColumnType(static_cast<int>(i)));
}

void TDirectExcelWriter::ClearWorkbook() {
    book_->DeleteSheets(0, book_->SheetCount());
    RefreshSheetNames();
}

void TDirectExcelWriter::DeleteSheet() {
    RefreshSheetNames();
    const int index = IndexOf(sheetName_);
    if (index >= 0) book_->DeleteSheets(index, 1);
    RefreshSheetNames();
}

void TDirectExcelWriter::AddSheet() {
    RefreshSheetNames();
    const int at = book_->SheetCount() == 0 ? 0 : book_->SheetCount() - 1;
    book_->InsertSheets(at, 1);
    book_->Sheet(at).SetName(sheetName_);
    // The workbook may have changed the name; what it holds is what later steps look for.
    sheetName_ = book_->Sheet(at).Name();
    RefreshSheetNames();
    rowCounter_ = 0;
}

void TDirectExcelWriter::AppendToSheet() {
    RefreshSheetNames();
    const int index = IndexOf(sheetName_);
    if (index < 0) {
        // Continuing a sheet the workbook does not have: start it, header first.
        AddSheet();
        return;
    }
    TXLSWorksheet& sheet = book_->Sheet(index);
    sheet.CalcDimensions();
    rowCounter_ = sheet.Dimension().Empty() ? 0 : sheet.Dimension().lastRow + 1;
}

void TDirectExcelWriter::SelectSheet() {
    sheetIndex_ = IndexOf(sheetName_);
    if (sheetIndex_ < 0) throw Exception("Can not find sheet \"" + sheetName_ + "\"");
    if (rowCounter_ != 0) return;
    TXLSWorksheet& sheet = book_->Sheet(sheetIndex_);
    for (std::size_t i = 0; i < columns_.size(); ++i) sheet.SetText(static_cast<int>(i), 0, columns_[i]);
    rowCounter_ = 1;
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

enum TPreparedKind : std::uint8_t { pkNone = 0, pkNumber, pkText, pkPlainAsciiText, pkEmpty };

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
    TXLSWorksheet& sheet = book_->Sheet(sheetIndex_);
    switch (prepared.kind) {
        case pkNumber: sheet.SetNumber(i, rowCounter_, prepared.number); break;
        case pkPlainAsciiText: sheet.SetPlainAsciiText(i, rowCounter_, text, prepared.hash); break;
        // The cell stays empty, also when a failed row left a value in it.
        case pkEmpty: sheet.Delete(i, rowCounter_); break;
        default: sheet.SetText(i, rowCounter_, text);
    }
}

void TDirectExcelWriter::Prepare(int i, std::string_view text, TPreparedValue& out) const {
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
    book_->WriteToFile(actualFileName_);
    book_.reset();
}

}  // namespace mt
