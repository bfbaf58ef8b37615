#include "excel/UExcelExportOptions.h"

#include <filesystem>

#include "app/base/UClassRegistry.h"
#include "app/base/UFolders.h"
#include "app/base/ULog.h"
#include "app/base/UMyIniFile.h"
#include "app/base/UStrUtils.h"
#include "engine/UValueRules.h"
#include "excel/UExcelWriter.h"

namespace mt {

namespace {
// Booleans of these keys are "-1" and "0".
bool ReadBoolText(const TIniFile& ini, const std::string& section, const std::string& key, bool def) {
    const std::string v = Trim(ini.ReadString(section, key, def ? "-1" : "0"));
    if (SameText(v, "true")) return true;
    std::int64_t n = 0;
    return TryStrToInt(v, n) ? n != 0 : def;
}
}  // namespace

void TExcelExportOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    ini.WriteString(section, "SheetName", sheetName);
    ini.WriteString(section, "SaveType", saveType);
    ini.WriteInteger(section, "RecordLimit", recordLimit);
    ini.WriteString(section, "ReplaceExistFile", replaceExistFile ? "-1" : "0");
}

void TExcelExportOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    sheetName = ini.ReadString(section, "SheetName", "");
    saveType = ini.ReadString(section, "SaveType", "");
    recordLimit = ini.ReadInteger(section, "RecordLimit", 65536);
    replaceExistFile = ReadBoolText(ini, section, "ReplaceExistFile", false);
}

bool TExcelExportOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TExcelExportOptions*>(&other);
    return o && o->sheetName == sheetName && o->saveType == saveType && o->recordLimit == recordLimit &&
           o->replaceExistFile == replaceExistFile;
}

void TExcelExportOptions::CopyFrom(const TFileExportOptions& other) {
    if (const auto* o = dynamic_cast<const TExcelExportOptions*>(&other)) {
        sheetName = o->sheetName;
        saveType = o->saveType;
        recordLimit = o->recordLimit;
        replaceExistFile = o->replaceExistFile;
    }
}

void TExcelExportOptions::CreateWriter() { writer_ = std::make_unique<TDirectExcelWriter>(); }

TExcelWriter* TExcelExportOptions::ExcelWriter() const { return dynamic_cast<TExcelWriter*>(writer_.get()); }

void TExcelExportOptions::PrepareWriter() {
    TExcelWriter* w = ExcelWriter();
    if (!w)
        throw Exception("Cast Error: TFileWriter to TExcelWriter, Real type: " +
                        (writer_ ? writer_->ClassName() : "nil"));
    w->SetSheetName(sheetName);
    w->SetRecordsPerSheet(recordLimit);
    w->SetSaveType(saveType);
    w->SetClaims(claims);
    w->BackupExistingFile(replaceExistFile);
    if (!destStruct_.selectedFields.empty()) w->SetColumns(destStruct_.selectedFields);
}

TExcelDestSetContainOptions::TExcelDestSetContainOptions() : claims_(std::make_unique<TSheetClaims>()) {
    destFolder = (std::filesystem::path(GetMyDocumentsDir()) / "export_tables").string();
}

TExcelDestSetContainOptions::~TExcelDestSetContainOptions() = default;

void TExcelDestSetContainOptions::BeginRun() { claims_->Clear(); }

void TExcelDestSetContainOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    ini.WriteString(section, "DestFolder", destFolder);
    ini.WriteString(section, "DestFile", destFile);
    ini.WriteString(section, "Encoding", encoding);
    ini.WriteString(section, "FileType", fileType);
    ini.WriteString(section, "StoreType", storeType);
    ini.WriteInteger(section, "RecordLimit", recordLimit);
}

void TExcelDestSetContainOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    destFolder = ini.ReadString(section, "DestFolder", ini.ReadString(section, "DataFolder", ""));
    destFile = ini.ReadString(section, "DestFile", ini.ReadString(section, "DataFile", ""));
    const bool unicode = ini.ReadBool(section, "UseUnicode", false);
    encoding = ini.ReadString(section, "Encoding", unicode ? "Unicode" : "ANSI");
    fileType = ini.ReadString(section, "FileType", "");
    storeType = ini.ReadString(section, "StoreType", "");
    recordLimit = ini.ReadInteger(section, "RecordLimit", 65536);
}

bool TExcelDestSetContainOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TExcelDestSetContainOptions*>(&other);
    if (!o || o->encoding != encoding || o->fileType != fileType || o->storeType != storeType ||
        o->recordLimit != recordLimit)
        return false;
    return storeType == "1 Table 1 File" ? o->destFolder == destFolder : o->destFile == destFile;
}

std::string TExcelDestSetContainOptions::Extension() const {
    if (fileType == "Xls (Excel)") return "xls";
    if (fileType == "Xlsx (Excel 2007)") return "xlsx";
    return {};
}

void TExcelDestSetContainOptions::ConfigItem(TFileExportOptions& exportOptions, std::string& file,
                                             std::string& itemEncoding, const TReferableItems& items) {
    auto& excel = dynamic_cast<TExcelExportOptions&>(exportOptions);
    excel.sheetName = items.destName;
    excel.claims = claims_.get();
    if (storeType == "1 Table 1 File") {
        const std::string ext = "." + Extension();
        const std::string stem = (std::filesystem::path(destFolder) / FileNameOf(items.sourceName)).string();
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
        excel.replaceExistFile = true;
    } else {
        file = destFile;
        excel.replaceExistFile = false;
    }
    excel.saveType = "Replace";
    excel.recordLimit = recordLimit;
    itemEncoding = encoding;
}

void RegisterExcelClasses() {
    TClassRegistry::Register("UExcelExportOptions.TExcelExportOptions",
                             [] { return std::make_unique<TExcelExportOptions>(); });
    TClassRegistry::Register("UExcelDestSetContainOptions.TExcelDestSetContainOptions",
                             [] { return std::make_unique<TExcelDestSetContainOptions>(); });
}

}  // namespace mt
