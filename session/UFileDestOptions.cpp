#include "session/UFileDestOptions.h"

#include <filesystem>

#include "base/UClassRegistry.h"
#include "base/UErrors.h"
#include "base/UFieldTable.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtils.h"
#include "engine/UDataWriter.h"
#include "engine/UValueRules.h"
#include "session/UItemMapOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableSourceOptions.h"

namespace mt {

namespace {
// Raises when the model's context has no factory, so callers can use the reference without a check
// of their own.
TConvertSessionObjectFactory& FactoryOf(const TDataConvertModel& model) {
    if (!model.Context().sessionFactory) throw Exception("No session object factory");
    return *model.Context().sessionFactory;
}
}  // namespace

void TFileDestOptions::SetRoleType(const std::string& type, const std::string&) {
    destType_ = type;
    export_ = As<TFileExportOptions>(FactoryOf(*this).NewFileExportOptions(type), "TObject");
}

// Date formats and null texts are kept by column name and entered only when not empty, so a column
// without them adds nothing to the lists that Equals compares. The order of the calls is the
// column order.
void TFileDestOptions::AddItem(const std::string& name, const std::string& dateFormat, const std::string& nullText,
                               bool numeric) {
    columnNames.push_back(name);
    if (!dateFormat.empty()) dateFormats.SetValue(name, dateFormat);
    if (!nullText.empty()) nullTexts.SetValue(name, nullText);
    if (numeric) numericColumns.push_back(name);
}

// Empties the four column lists together, since they describe the same columns; LoadFromFile
// relies on this to replace columns rather than add to them.
void TFileDestOptions::ClearItems() {
    columnNames.clear();
    dateFormats = {};
    nullTexts = {};
    numericColumns.clear();
}

// One table drives saving, loading and comparing, so a field added here takes part in all three.
// It is built on the first call and shared by all objects. Columns are not in it; they travel in
// the "Fields" entry.
const TFieldTable<TFileDestOptions>& TFileDestOptions::Fields() {
    using T = TFileDestOptions;
    // DataFile and UseUnicode are older keys, read but never written.
    static const TFieldTable<T> table({
        {"DestFile", &T::destFile, TFieldText::ftPath, std::string(), {"DataFile"}, TFallbackWhen::fwEmpty},
        {"Encoding", &T::encoding, TFieldText::ftText, std::string()},
    });
    return table;
}

void TFileDestOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    {
        // The inner block ends this object before the export options and the "Fields" entry are
        // written to the same file.
        TIniFile ini(fileName);
        Fields().Save(*this, ini, section);
    }
    export_->SaveToFile(fileName, section);
    std::vector<std::string> entries;
    // A column "day" with date format "yyyy" and null text "-" becomes "day##yyyy#-", and "|"
    // separates the columns. The second of the four parts is always empty here. Whether a column
    // is numeric is not written.
    for (const auto& n : columnNames) entries.push_back(n + "##" + dateFormats.Value(n) + "#" + nullTexts.Value(n));
    TIniFile(fileName).WriteString(section, "Fields", JoinText(entries, "|"));
}

void TFileDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    Fields().Load(*this, ini, section);
    // Only when no encoding was loaded does the old yes/no key decide; with neither present the
    // result is "ANSI".
    if (encoding.empty()) encoding = ini.ReadBool(section, "UseUnicode", false) ? "Unicode" : "ANSI";
    // The export options get the file name before they load their own settings, so destFile has to
    // be loaded by then.
    export_->fileName = destFile;
    export_->LoadFromFile(fileName, section);
    ClearItems();
    const std::string fields = ini.ReadString(section, "Fields", "");
    // No "Fields" entry means no columns, which is valid; the old ones are already cleared.
    if (fields.empty()) return;
    for (const auto& entry : SplitText(fields, '|')) {
        std::vector<std::string> parts;
        std::size_t start = 0, p;
        while ((p = entry.find('#', start)) != std::string::npos) {
            parts.push_back(entry.substr(start, p - start));
            start = p + 1;
        }
        // The text behind the last "#" counts even when empty, so "id###" still gives the four
        // parts "id", "", "", "". An entry with fewer than four is refused.
        parts.push_back(entry.substr(start));
        if (parts.size() < 4) throw Exception("TFileDestOptions.LoadFromFile, Parse Fields Error.");
        // The unused second part is passed over. Each column is entered as not numeric, because
        // the entry carries no such mark.
        AddItem(parts[0], parts[2], parts[3], false);
    }
}

// An object of another class gives a null pointer and compares unequal before anything is read
// through it. Numeric columns are left out of the comparison, as they are out of the saved
// session.
bool TFileDestOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TFileDestOptions*>(&other);
    return o && Fields().Equal(*this, *o) && o->columnNames == columnNames &&
           o->dateFormats.Items() == dateFormats.Items() && o->nullTexts.Items() == nullTexts.Items() &&
           export_->Equals(*o->export_);
}

// The order matters: the writer must be created before it can be fetched, and it gets its file
// name, encoding and columns before PrepareWriter runs. The file name is handed to the export
// options again because destFile may have changed since loading.
void TFileDestOptions::PrepareConvert() {
    AfterLoad();
    export_->fileName = destFile;
    export_->CreateWriter();
    TFileWriter* writer = export_->Writer();
    writer->SetFileName(destFile);
    writer->SetEncoding(encoding);
    export_->SetColumns(columnNames, dateFormats, numericColumns, nullTexts);
    export_->PrepareWriter();
}

// The writer is the one PrepareConvert has the export options create, so that call comes first.
TDataWriter* TFileDestOptions::DataWriter() { return export_->Writer(); }

// The expanded name is only returned; destFile keeps its placeholders, so a later save writes them
// back as they were entered.
std::string TFileDestOptions::DestFileName() const {
    return destFile.empty() ? std::string() : ExpandDatePlaceholders(destFile);
}

// The last part of the path, with placeholders left as they are: "/out/a.csv" gives "a.csv".
std::string TFileDestOptions::ItemName() const { return std::filesystem::path(destFile).filename().string(); }

std::string TFileDestOptions::Describe() const { return "File: " + destFile + " " + export_->Describe(); }

void T1ItemDestSetOptions::SetRoleType(const std::string& type, const std::string&) {
    dest_ = As<TFileDestOptions>(FactoryOf(*this).NewDestOptions(type), "TObject");
}

void T1ItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    dest_->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    dest_->LoadFromFile(fileName, section);
}

bool T1ItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const T1ItemDestSetOptions*>(&other);
    return o && dest_->Equals(*o->dest_);
}

void TNItemDestSetOptions::SetRoleType(const std::string& type, const std::string& setKind) {
    T1ItemDestSetOptions::SetRoleType(type, setKind);
    container_ = As<TDestSetContainOptions>(FactoryOf(*this).NewDestSetContainOptions(type), "TObject");
}

// Only the container is written. Settings made on the single destination reach the session file
// only as far as the container holds them.
void TNItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    container_->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    container_->LoadFromFile(fileName, section);
}

// Compares what SaveToFile writes, the container, and not the single destination.
bool TNItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TNItemDestSetOptions*>(&other);
    return o && container_->Equals(*o->container_);
}

// Gives the container the single destination's export options, file name and encoding along with
// one source and destination name pair. The same destination object serves every item, so it
// should not be kept as the record of a particular one.
void TNItemDestSetOptions::ConfigItem(const std::string& sourceName, const std::string& destName) {
    container_->ConfigItem(*dest_->ExportOptions(), dest_->destFile, dest_->encoding, {sourceName, destName});
}

// Ties each name to a function that makes a new object, so it has to run before anything asks the
// registry for these classes. The part before the dot is simply text of the key: the destination
// classes defined together here are registered under different prefixes.
void RegisterSessionClasses() {
    TClassRegistry::Register("UTableSourceOptions.TTableSourceOptions",
                             [] { return std::make_unique<TTableSourceOptions>(); });
    TClassRegistry::Register("UQuerySourceOptions.TQuerySourceOptions",
                             [] { return std::make_unique<TQuerySourceOptions>(); });
    TClassRegistry::Register("USchemaChoiceOptions.TSchemaChoiceOptions",
                             [] { return std::make_unique<TSchemaChoiceOptions>(); });
    TClassRegistry::Register("U1ItemSourceSetOptions.T1ItemSourceSetOptions",
                             [] { return std::make_unique<T1ItemSourceSetOptions>(); });
    TClassRegistry::Register("UNItemSourceSetOptions.TNItemSourceSetOptions",
                             [] { return std::make_unique<TNItemSourceSetOptions>(); });
    TClassRegistry::Register("UFileDestOptions.TFileDestOptions", [] { return std::make_unique<TFileDestOptions>(); });
    TClassRegistry::Register("U1ItemDestSetOptions.T1ItemDestSetOptions",
                             [] { return std::make_unique<T1ItemDestSetOptions>(); });
    TClassRegistry::Register("UNItemDestSetOptions.TNItemDestSetOptions",
                             [] { return std::make_unique<TNItemDestSetOptions>(); });
    TClassRegistry::Register("UNToNItemMapOptions.TNToNItemMapOptions",
                             [] { return std::make_unique<TNToNItemMapOptions>(); });
    TClassRegistry::Register("U1To1ItemMapOptions.T1To1ItemMapOptions",
                             [] { return std::make_unique<T1To1ItemMapOptions>(); });
    TClassRegistry::Register("UNTo1ItemMapOptions.TNTo1ItemMapOptions",
                             [] { return std::make_unique<TNTo1ItemMapOptions>(); });
}

}  // namespace mt
