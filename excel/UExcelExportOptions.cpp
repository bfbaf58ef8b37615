/*
 * Holds the Excel export settings, keeps them in ini sections and hands them to the writer. A
 * table that ties keys to members drives loading and saving, so a saved setting needs a row there.
 * In a run over many tables the container clears its claims in BeginRun, then ConfigItem fills the
 * options and picks the file for one item at a time. The container owns the claims, and the
 * options only point to them. CreateWriter has to come before PrepareWriter, which passes the
 * settings on.
 */
#include "excel/UExcelExportOptions.h"

#include <filesystem>

#include "base/UClassRegistry.h"
#include "base/UFieldTable.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtils.h"
#include "engine/UValueRules.h"
#include "excel/UExcelWriter.h"

namespace mt {

// Saving, loading, comparing and copying all go through this table, so a member without a row is
// left out of them. That holds for claims and detectDateFormats, which ConfigItem sets anew for
// each item.
const TFieldTable<TExcelExportOptions>& TExcelExportOptions::Fields() {
    using T = TExcelExportOptions;
    static const TFieldTable<T> table({
        {"SheetName", &T::sheetName, TFieldText::ftText, std::string()},
        {"SaveType", &T::saveType, TFieldText::ftText, std::string()},
        {"RecordLimit", &T::recordLimit, TFieldText::ftInteger, kDefaultRecordLimit},
        {"ReplaceExistFile", &T::replaceExistFile, TFieldText::ftBoolMinusOne, false},
        {"DateCells", &T::dateCells, TFieldText::ftBool01IfSet, false},
        {"HeaderStyle", &T::headerStyle, TFieldText::ftBool01IfSet, false},
        {"FitColumns", &T::fitColumns, TFieldText::ftBool01IfSet, false},
    });
    return table;
}

void TExcelExportOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TExcelExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Fields().Load(*this, TMyIniFile(fileName), section);
}

bool TExcelExportOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TExcelExportOptions*>(&other);
    return o && Fields().Equal(*this, *o);
}

void TExcelExportOptions::CopyFrom(const TFileExportOptions& other) {
    if (const auto* o = dynamic_cast<const TExcelExportOptions*>(&other)) Fields().Copy(*this, *o);
}

// Replaces the writer held so far, so a pointer taken from ExcelWriter before this call must not
// be used after it.
void TExcelExportOptions::CreateWriter() { writer_ = std::make_unique<TDirectExcelWriter>(); }

TExcelWriter* TExcelExportOptions::ExcelWriter() const { return dynamic_cast<TExcelWriter*>(writer_.get()); }

void TExcelExportOptions::PrepareWriter() {
    TExcelWriter* w = &As<TExcelWriter>(writer_.get(), "TFileWriter");
    w->SetSheetName(sheetName);
    w->SetRecordsPerSheet(recordLimit);
    w->SetSaveType(saveType);
    w->SetClaims(claims);
    // The date parser goes in by address and the claims above as a bare pointer, so destStruct_
    // and the container must outlive the writer's use of them.
    w->SetCellOptions({dateCells, headerStyle, fitColumns}, destStruct_.dateFormats, &destStruct_.DateParser(),
                      detectDateFormats);
    w->BackupExistingFile(replaceExistFile);
    // An empty selection is not passed on, so it does not ask for zero columns.
    if (!destStruct_.selectedFields.empty()) w->SetColumns(destStruct_.selectedFields);
}

TExcelDestSetContainOptions::TExcelDestSetContainOptions() : claims_(std::make_unique<TSheetClaims>()) {
    destFolder = (std::filesystem::path(GetMyDocumentsDir()) / "export_tables").string();
}

// Defined here because unique_ptr needs the complete TSheetClaims to delete it, and the header
// only declares that class.
TExcelDestSetContainOptions::~TExcelDestSetContainOptions() = default;

// Without this, a second run with the same container would find the first run's files still
// claimed and move on to names ending in (2).
void TExcelDestSetContainOptions::BeginRun() { claims_->Clear(); }

const TFieldTable<TExcelDestSetContainOptions>& TExcelDestSetContainOptions::Fields() {
    using T = TExcelDestSetContainOptions;
    // DataFolder, DataFile and UseUnicode are older keys, read but never written.
    static const TFieldTable<T> table({
        {"DestFolder", &T::destFolder, TFieldText::ftPath, std::string(), {"DataFolder"}},
        {"DestFile", &T::destFile, TFieldText::ftPath, std::string(), {"DataFile"}},
        {"Encoding", &T::encoding, TFieldText::ftText, std::string()},
        {"FileType", &T::fileType, TFieldText::ftText, std::string()},
        {"StoreType", &T::storeType, TFieldText::ftText, std::string()},
        {"RecordLimit", &T::recordLimit, TFieldText::ftInteger, kDefaultRecordLimit},
        {"DateCells", &T::dateCells, TFieldText::ftBool01IfSet, false},
        {"HeaderStyle", &T::headerStyle, TFieldText::ftBool01IfSet, false},
        {"FitColumns", &T::fitColumns, TFieldText::ftBool01IfSet, false},
    });
    return table;
}

void TExcelDestSetContainOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TExcelDestSetContainOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    Fields().Load(*this, ini, section);
    // Has to follow the table load, which sets the encoding as well. Without an Encoding key the
    // older flag decides, and with neither key the encoding is ANSI.
    if (!ini.ValueExists(section, "Encoding"))
        encoding = ini.ReadBool(section, "UseUnicode", false) ? "Unicode" : "ANSI";
}

bool TExcelDestSetContainOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TExcelDestSetContainOptions*>(&other);
    if (!o || o->encoding != encoding || o->fileType != fileType || o->storeType != storeType ||
        o->recordLimit != recordLimit || o->dateCells != dateCells || o->headerStyle != headerStyle ||
        o->fitColumns != fitColumns)
        return false;
    // The store types are equal by now, so only the destination that this type uses is compared; a
    // different leftover in the other member does not matter.
    return storeType == "1 Table 1 File" ? o->destFolder == destFolder : o->destFile == destFile;
}

std::string TExcelDestSetContainOptions::Extension() const {
    if (fileType == "Xls (Excel)") return "xls";
    if (fileType == "Xlsx (Excel 2007)") return "xlsx";
    return {};
}

void TExcelDestSetContainOptions::ConfigItem(TFileExportOptions& exportOptions, std::string& file,
                                             std::string& itemEncoding, const TReferableItems& items) {
    // The cast to a reference throws std::bad_cast when the options are not Excel ones.
    auto& excel = dynamic_cast<TExcelExportOptions&>(exportOptions);
    excel.sheetName = items.destName;
    excel.claims = claims_.get();
    if (storeType == "1 Table 1 File") {
        const std::string ext = "." + Extension();
        const std::string stem = (std::filesystem::path(destFolder) / FileNameOf(items.sourceName)).string();
        // The loop below tests this plain name first, then numbered ones: orders.xlsx, orders
        // (2).xlsx, orders (3).xlsx. It looks up the expanded name, while file keeps its date
        // placeholders.
        file = stem + ext;
        // Two tables may map to one file name (a/b and a_b): an earlier item's file is not replaced.
        for (int k = 2; claims_->FileTaken(ExpandDatePlaceholders(file)); ++k)
            file = stem + " (" + std::to_string(k) + ")" + ext;
        if (file != stem + ext) {
            const std::string text =
                "File " + stem + ext + " was written by an earlier item of this run; this item writes " + file;
            TLog::Global().Log(TLogLevel::llWarn, text);
            TLog::GetLogger("cmdline").Log(TLogLevel::llWarn, text);
        }
        // Names claimed earlier in this run were passed over above, so replacing concerns other
        // files.
        excel.replaceExistFile = true;
    } else {
        file = destFile;
        // The items share this one workbook, so replacing it would lose the sheets of the items
        // before.
        excel.replaceExistFile = false;
    }
    excel.saveType = "Replace";
    excel.recordLimit = recordLimit;
    excel.dateCells = dateCells;
    excel.detectDateFormats = true;
    excel.headerStyle = headerStyle;
    excel.fitColumns = fitColumns;
    itemEncoding = encoding;
}

void RegisterExcelClasses() {
    // The names are lookup keys, so a changed name is no longer found under the old one.
    TClassRegistry::Register("UExcelExportOptions.TExcelExportOptions",
                             [] { return std::make_unique<TExcelExportOptions>(); });
    TClassRegistry::Register("UExcelDestSetContainOptions.TExcelDestSetContainOptions",
                             [] { return std::make_unique<TExcelDestSetContainOptions>(); });
}

}  // namespace mt
