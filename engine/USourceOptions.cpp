/*
 * Keeps the column selection of a source, loads and saves it, samples the first rows and hands out
 * the reader for a run. PrepareConvert drives the preparation: it samples the source, repairs a
 * selection that no longer fits, passes the selected names to the table structure and sets the
 * reader up again. DataReader comes after that and wraps the reader when only some columns are
 * wanted. Derived classes supply the reader through CreateDataReader and PrepareDataReader.
 */
#include "engine/USourceOptions.h"

#include <filesystem>

#include "base/UErrors.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtils.h"

namespace mt {

TSourceOptions::TSourceOptions() : struct_(std::make_unique<TTableStruct>()) {}
TSourceOptions::~TSourceOptions() = default;

const TFieldTable<TSourceOptions>& TSourceOptions::Fields() {
    using T = TSourceOptions;
    static const TFieldTable<T> table({
        {"MapColumns", &T::mapColumns, TFieldText::ftBool01, false},
    });
    return table;
}

void TSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    std::vector<std::string> oneBased;
    // The file counts columns from 1 and memory from 0: indexes 0 and 2 are written as "1|3", and
    // LoadFromFile subtracts 1 again.
    for (int i : selectedIndexes) oneBased.push_back(std::to_string(i + 1));
    ini.WriteString(section, "Columns", JoinText(oneBased, "|"));
    ini.WriteString(section, "SelectedColumnNames", JoinText(selectedNames, "|"));
    Fields().Save(*this, ini, section);
}

void TSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    selectedIndexes.clear();
    selectedNames.clear();
    const std::string columns = ini.ReadString(section, "Columns", "");
    // A blank entry leaves the selection empty, which PrepareConvert later turns into all columns.
    if (!Trim(columns).empty()) {
        for (const auto& item : SplitText(columns, '|')) {
            std::int64_t v;
            if (!TryStrToInt(item, v)) throw Exception("'" + item + "' is not a valid integer value");
            selectedIndexes.push_back(static_cast<int>(v - 1));
        }
    }
    const std::string names = ini.ReadString(section, "SelectedColumnNames", "");
    if (!names.empty()) selectedNames = SplitText(names, '|');
    Fields().Load(*this, ini, section);
}

bool TSourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TSourceOptions*>(&other);
    return o && o->selectedIndexes == selectedIndexes && o->selectedNames == selectedNames && Fields().Equal(*this, *o);
}

void TSourceOptions::SelectAll() {
    selectedIndexes.clear();
    for (int i = 0; i < static_cast<int>(originNames.size()); ++i) selectedIndexes.push_back(i);
    selectedNames = originNames;
}

void TSourceOptions::ClearSelection() {
    selectedIndexes.clear();
    selectedNames.clear();
}

int TSourceOptions::OriginIndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < originNames.size(); ++i)
        if (originNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> TSourceOptions::SelectedColumnNames() const {
    std::vector<std::string> names;
    // An index outside the origin columns gives an empty name, so the result keeps one entry for
    // each selected index.
    for (int i : selectedIndexes)
        names.push_back(i >= 0 && i < static_cast<int>(originNames.size()) ? originNames[static_cast<std::size_t>(i)]
                                                                           : std::string());
    return names;
}

void TSourceOptions::FetchSample() {
    originNames.clear();
    samples.clear();
    struct_->Clear();
    // The reader is created once and kept for later samples and the run; CreateDataReader must
    // have set reader_ by the time it is opened below.
    if (!reader_) CreateDataReader();
    PrepareSampleReader();
    reader_->OpenFirst(10);
    const int total = reader_->TotalRows();
    const int columns = reader_->ColumnCount();
    for (int c = 0; c < columns; ++c) originNames.push_back(reader_->ColumnName(c));
    // A negative total is treated as unknown and HasNext then ends the loop; a total of 4 limits
    // it to 4 rows.
    const int rows = total < 0 ? 10 : std::min(total, 10);
    for (int i = 0; i < rows && reader_->HasNext(); ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(reader_->Value(c));
        samples.push_back(std::move(row));
        // No step follows the last wanted row, so 10 sample rows take 9 steps.
        if (i + 1 < rows) reader_->Next();
    }
    reader_->Close();
}

void TSourceOptions::FillTableStruct() { struct_->SetSelectedFields(selectedNames); }

void TSourceOptions::PrepareConvert() {
    BeforePrepare();
    FetchSample();
    // One index past the end discards the whole selection: with 3 columns, index 3 is greater than
    // 2, and SelectAll then takes over.
    for (int i : selectedIndexes)
        if (i > OriginColumnCount() - 1) {
            selectedIndexes.clear();
            break;
        }
    if (selectedIndexes.empty()) SelectAll();
    FillTableStruct();
    PrepareDataReader();
}

bool TSourceOptions::AllColumnsSelected() const {
    // Names are compared in order, so the same columns in another order count as a subset and go
    // through the adapter.
    if (ColumnsKnownByName() && !selectedNames.empty())
        return Trim(JoinText(selectedNames, "\n")) == Trim(JoinText(originNames, "\n"));
    return selectedIndexes.size() == originNames.size();
}

TDataReader* TSourceOptions::DataReader() {
    if (AllColumnsSelected()) return reader_.get();
    // Names take precedence over stored indexes, which are worked out afresh in the order of the
    // names.
    if (!selectedNames.empty()) {
        selectedIndexes.clear();
        for (const auto& n : selectedNames) selectedIndexes.push_back(OriginIndexOf(n));
    }
    // The object keeps ownership of the adapter, and a later call that builds a new one
    // invalidates the pointer returned earlier.
    adapter_ = std::make_unique<TPartColumnDataReader>(reader_.get(), selectedIndexes);
    return adapter_.get();
}

}  // namespace mt
