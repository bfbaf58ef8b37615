/*
 * Holds the source side of a session: either a single source, or a list of tables chosen from one
 * schema. SetRoleType has the session factory create the inner source, and loading then fills it.
 * A set keeps one inner source for its whole list: ConfigItem points it at one table and fetches
 * that table's sample, so it goes on naming the table configured last. For many-to-one exports the
 * columns of later tables are compared with the first table's, either for the table just
 * configured or for the whole list through queries that leave the inner source alone.
 */
#include "session/USourceSetOptions.h"

#include <algorithm>
#include <filesystem>

#include "base/UClassRegistry.h"
#include "base/UErrors.h"
#include "base/UFieldTable.h"
#include "base/UMyIniFile.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "session/UTableSourceOptions.h"

namespace mt {

// The items orders, my table and a"b come out as orders,"my table","a""b": the blank and the quote
// each force quoting, and a quote inside is doubled so that ParseDelimited can tell it from the
// closing one.
std::string TSchemaChoiceOptions::DelimitedText(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        const std::string& s = list[i];
        bool quote = false;
        // The unsigned type matters: where char is signed, the bytes of a non-ASCII UTF-8 letter
        // would be negative and pass for control characters.
        for (unsigned char c : s) quote = quote || c <= ' ' || c == ',' || c == '"';
        out += quote ? "\"" + ReplaceAll(s, "\"", "\"\"") + "\"" : s;
    }
    return out;
}

// Reads DelimitedText's form and looser hand-written ones. Blanks and commas before an item are
// skipped as a run, so "a,,b" and "a b" both give a and b. An item that lacks its closing quote
// takes the rest of the text.
std::vector<std::string> TSchemaChoiceOptions::ParseDelimited(const std::string& text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (static_cast<unsigned char>(text[i]) <= ' ' || text[i] == ',')) ++i;
        if (i >= text.size()) break;
        std::string item;
        if (text[i] == '"') {
            ++i;
            for (; i < text.size(); ++i) {
                if (text[i] == '"') {
                    // A doubled quote stands for one quote in the name: this step passes the first
                    // of the pair and the loop's own ++i the second.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    item += text[i];
                }
            }
        } else {
            // Outside quotes a blank also ends an item.
            while (i < text.size() && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ') item += text[i++];
        }
        items.push_back(item);
    }
    return items;
}

const TFieldTable<TSchemaChoiceOptions>& TSchemaChoiceOptions::Fields() {
    using T = TSchemaChoiceOptions;
    // Schema is an older key, read but never written.
    static const TFieldTable<T> table({
        {"SourceSchema", &T::schema, TFieldText::ftText, std::string(), {"Schema"}, TFallbackWhen::fwEmpty},
        {"ShowViews", &T::showViews, TFieldText::ftBool01, false},
    });
    return table;
}

void TSchemaChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
    ini.WriteString(section, "SelectedItems", DelimitedText(items));
}

// The list comes from the first key that yields an item: SelectedItems, then Tables, Collections
// and TableMaps. DelimitedText's form is written back under SelectedItems alone, so the others
// matter just for reading.
void TSchemaChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    Fields().Load(*this, ini, section);
    items = ParseDelimited(ini.ReadString(section, "SelectedItems", ""));
    if (items.empty()) items = ParseDelimited(ini.ReadString(section, "Tables", ""));
    if (items.empty()) items = ParseDelimited(ini.ReadString(section, "Collections", ""));
    if (items.empty()) {
        // TableMaps holds flag#name entries parted by "|", and those switched on are kept:
        // "true#a|0#b|2#c" gives a and c, since any number but 0 counts as on. A flag that is
        // neither true, false nor a number raises, which ends the load.
        const std::string maps = ini.ReadString(section, "TableMaps", "");
        if (!maps.empty())
            for (const auto& entry : SplitText(maps, '|')) {
                const std::string flag = TextBefore(entry, "#");
                const std::string name = TextAfter(entry, "#");
                std::int64_t v = 0;
                bool on;
                if (SameText(flag, "true")) on = true;
                else if (SameText(flag, "false")) on = false;
                else if (TryStrToInt(flag, v)) on = v != 0;
                else throw Exception("'" + flag + "' is not a valid boolean value");
                if (on) items.push_back(name);
            }
    }
}

// The order of the items counts, and so does their letter case: the same tables chosen in another
// order are a change.
bool TSchemaChoiceOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TSchemaChoiceOptions*>(&other);
    return o && Fields().Equal(*this, *o) && o->items == items;
}

// The source has to be a table source. An index outside the list, a negative one included, raises
// from at().
void TSchemaChoiceOptions::ConfigItem(TSourceOptions& source, int index) const {
    auto& table = As<TTableSourceOptions>(&source, "TSourceOptions");
    table.schema = schema;
    table.SetTable(items.at(static_cast<std::size_t>(index)));
}

int TSchemaChoiceOptions::IndexOfItem(const std::string& name) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == name) return static_cast<int>(i);
    return -1;
}

// Falls back to the database's own name when no schema was chosen, and to "" when there is no
// source database either.
std::string TSchemaChoiceOptions::SchemaName() const {
    TDBObjectFactory* db = Context().sourceDB;
    if (!schema.empty() || !db) return schema;
    return db->GetDictionary().GetDatabaseName();
}

// Creating a new source drops the earlier one with everything loaded into it, so this has to run
// before LoadFromFile. Without a session factory source_ is left as it was, which can be null;
// hence the tests in the methods below.
void T1ItemSourceSetOptions::SetRoleType(const std::string& type, const std::string&) {
    sourceType_ = type;
    if (Context().sessionFactory) source_ = Context().sessionFactory->NewSourceOptions(type);
}

void T1ItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    if (source_) source_->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    if (!source_) return;
    source_->LoadFromFile(fileName, section);
    // The sample is fetched after the load because the loaded settings decide what it reads.
    source_->FetchSample();
}

// Without a source on both sides the answer is false, even when both lack one.
bool T1ItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const T1ItemSourceSetOptions*>(&other);
    return o && source_ && o->source_ && source_->Equals(*o->source_);
}

std::string T1ItemSourceSetOptions::GetDescription() const { return source_ ? source_->Describe() : std::string(); }

// The base call comes first: it creates the source that setType is then written to. The text is
// kept for SetType(), while the branches below test the enum made from it.
void TNItemSourceSetOptions::SetRoleType(const std::string& type, const std::string& setKind) {
    T1ItemSourceSetOptions::SetRoleType(type, setKind);
    setType_ = setKind;
    setKind_ = SetKindOfToken(setKind);
    if (source_) source_->setType = setKind;
}

void TNItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    choice_.SaveToFile(fileName, section);
    T1ItemSourceSetOptions::SaveToFile(fileName, section);
}

// The source's own settings are read for a many-to-one set, or when the file maps columns;
// otherwise the source keeps what it has. The item name is set after that load, since the load
// puts the file's own table name into a table source. With nothing chosen there is no table to
// sample.
void TNItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    choice_.LoadFromFile(fileName, section);
    if (!source_) return;
    // The search covers the text of the whole file, not just this section; a file that can't be
    // read counts as unmapped.
    const bool mapped = ReadFileBytes(fileName).value_or("").find("MapColumns=") != std::string::npos;
    if (setKind_ == TSetKind::skNTo1 || mapped) source_->LoadFromFile(fileName, section);
    source_->SetItemName(choice_.FirstItemName());
    if (choice_.ItemCount() > 0) source_->FetchSample();
}

bool TNItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TNItemSourceSetOptions*>(&other);
    if (!o || !choice_.Equals(o->choice_)) return false;
    // The inner options name whichever chosen table was configured last (a run leaves the last
    // one); which tables there are is the choice's.
    const auto* mine = dynamic_cast<const TTableSourceOptions*>(source_.get());
    const auto* theirs = dynamic_cast<const TTableSourceOptions*>(o->source_.get());
    // When either side is not a table source, or is null, the base comparison below decides.
    if (mine && theirs) return mine->SameApartFromTable(*theirs);
    return T1ItemSourceSetOptions::Equals(other);
}

std::string TNItemSourceSetOptions::GetDescription() const {
    if (choice_.ItemCount() <= 1 || !source_) return T1ItemSourceSetOptions::GetDescription();
    // Enough names to recognise the set; a summary line, not a listing.
    constexpr std::size_t kShownNames = 10;
    const std::string schema = Trim(choice_.schema);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < choice_.items.size() && i < kShownNames; ++i)
        names.push_back((schema.empty() ? "" : schema + ".") + choice_.items[i]);
    // Twelve tables are listed as the first ten names and "...", while the count in front still
    // says 12.
    if (choice_.items.size() > kShownNames) names.push_back("...");
    TDBObjectFactory* db = Context().sourceDB;
    const std::string database = db ? db->GetDictionary().GetDatabaseName() : std::string();
    return "DB: " + database + ", " + std::to_string(choice_.ItemCount()) + " tables: " + JoinText(names, ", ");
}

// Needs the source that SetRoleType creates. In a many-to-many set without column mapping the
// selection is cleared, because the shared source still carries the one made for the previous
// table. The sample comes last, so that it is read from the new table.
void TNItemSourceSetOptions::ConfigItem(int index) {
    choice_.ConfigItem(*source_, index);
    if (setKind_ == TSetKind::skNToN && !source_->mapColumns) source_->ClearSelection();
    source_->FetchSample();
}

// Against id, name, price the columns id, name, qty give "lacks price; has qty", and id, name
// alone give "2 columns, not 3; lacks price". With the names merely swapped around, no other part
// applies and the new order is spelled out.
std::string DescribeColumnDifference(const std::vector<std::string>& first, const std::vector<std::string>& columns) {
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return SameText(n, name); });
    };
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter second list.
    const bool same = first.size() == columns.size() &&
                      std::equal(first.begin(), first.end(), columns.begin(),
                                 [](const std::string& a, const std::string& b) { return SameText(a, b); });
    if (same) return {};
    std::vector<std::string> parts, lacks, extra;
    if (first.size() != columns.size())
        parts.push_back(std::to_string(columns.size()) + (columns.size() == 1 ? " column" : " columns") + ", not " +
                        std::to_string(first.size()));
    for (const auto& n : first)
        if (!has(columns, n)) lacks.push_back(n);
    for (const auto& n : columns)
        if (!has(first, n)) extra.push_back(n);
    if (!lacks.empty()) parts.push_back("lacks " + JoinText(lacks, ", "));
    if (!extra.empty()) parts.push_back("has " + JoinText(extra, ", "));
    if (lacks.empty() && extra.empty() && first.size() == columns.size())
        parts.push_back("the same columns in another order: " + JoinText(columns, ", "));
    return JoinText(parts, "; ");
}

std::string TColumnMismatch::Warning(const std::string& firstTable) const {
    return "Table \"" + table + "\" does not have the columns of \"" + firstTable + "\" (" + difference +
           "); its rows are written by position under the header of \"" + firstTable + "\"";
}

std::vector<std::string> TNItemSourceSetOptions::ColumnNamesOf(const std::string& table) const {
    TDBObjectFactory* db = Context().sourceDB;
    if (!db) return {};
    TDBDictionary& dictionary = db->GetDictionary();
    TSqliteQuery q(db->GetConnection());
    // The condition is false for every row, so no data is fetched, yet the result still carries
    // its column names. It is appended as text, so the dictionary's statement must not end in a
    // where clause of its own.
    q.Open(dictionary.GetSelectAllSQL(choice_.schema, table) + " where 1=0");
    std::vector<std::string> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.FieldName(i));
    return names;
}

// Expects ConfigItem to have run for this same index: the columns compared are the source's
// current originNames, reported under the name at index. The first table is the yardstick and
// gives "".
std::string TNItemSourceSetOptions::ColumnDifference(int index) {
    if (setKind_ != TSetKind::skNTo1 || index <= 0 || index >= choice_.ItemCount() || !source_) return {};
    const std::string& first = choice_.items.front();
    TColumnMismatch mismatch{choice_.items[static_cast<std::size_t>(index)],
                             DescribeColumnDifference(ColumnNamesOf(first), source_->originNames)};
    return mismatch.difference.empty() ? std::string() : mismatch.Warning(first);
}

// Asks the database for each table's columns instead of using the source, so it can run before or
// between ConfigItem calls without disturbing the configured table.
std::vector<TColumnMismatch> TNItemSourceSetOptions::ColumnMismatches() const {
    std::vector<TColumnMismatch> found;
    if (setKind_ != TSetKind::skNTo1 || choice_.ItemCount() < 2) return found;
    const std::vector<std::string> first = ColumnNamesOf(choice_.items.front());
    for (std::size_t i = 1; i < choice_.items.size(); ++i) {
        std::string difference = DescribeColumnDifference(first, ColumnNamesOf(choice_.items[i]));
        if (!difference.empty()) found.push_back({choice_.items[i], std::move(difference)});
    }
    return found;
}

}  // namespace mt
