/*
 * Reads rows for an export from one table or from one SQL query. Both kinds get their reader from
 * the same helper, put their SQL on it in PrepareDataReader, and describe the columns through a
 * TDBTableStruct filled in FillTableStruct. A table builds its statement from the schema, the
 * table name and the chosen columns, while a query passes the user's text on once it is known not
 * to write. Each class saves and loads its own fields after the base class has handled its part of
 * the same section.
 */
#include "session/UTableSourceOptions.h"

#include <filesystem>

#include "base/UErrors.h"
#include "base/UFieldTable.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"

namespace mt {

namespace {
TDBObjectFactory& SourceDB(const TConvertContext& context) {
    if (!context.sourceDB) throw Exception("No source database");
    return *context.sourceDB;
}

// A running conversion's connection is preferred; otherwise the reader is made on the source
// database's connection, and having no source database raises.
std::unique_ptr<TDBReader> NewReader(const TConvertContext& context) {
    if (context.sourceConvert && context.sourceConvert->Connection()) return context.sourceConvert->NewDataReader();
    return TDBConvertObjectFactory(&SourceDB(context).GetConnection()).NewDataReader();
}
}  // namespace

// The mt:: is needed: a bare Trim in here would mean this member and recurse without end.
std::string TTableSourceOptions::Trim(const std::string& s) { return mt::Trim(s); }

TTableSourceOptions::TTableSourceOptions() { struct_ = std::make_unique<TDBTableStruct>(); }
TTableSourceOptions::~TTableSourceOptions() = default;

TDBObjectFactory& TTableSourceOptions::Factory() const { return SourceDB(Context()); }

// Keeps the item name and caption in step with the table, so a new table name should go through
// here and not straight into the field.
void TTableSourceOptions::SetTable(const std::string& name) {
    table = name;
    itemName = itemCaption = name;
}

// With a blank table name the base step is skipped, and what an earlier table left behind is
// cleared so that it isn't shown for this one.
void TTableSourceOptions::AfterLoad() {
    if (!Trim(table).empty()) return TSourceOptions::AfterLoad();
    originNames.clear();
    samples.clear();
}

void TTableSourceOptions::CreateDataReader() { reader_ = NewReader(Context()); }

// The sample selects all columns, chosen or not. The reader is created once and reused, so each
// field that depends on the table is set again on every call.
void TTableSourceOptions::PrepareSampleReader() {
    if (Trim(table).empty()) throw Exception("nothing to export: the session names no table");
    if (!reader_) CreateDataReader();
    reader_->sourceType = "Table";
    reader_->schemaName = schema;
    reader_->tableName = table;
    reader_->sql = "select * from " + Factory().GetDictionary().Helper().QualifiedName(schema, table);
    itemName = itemCaption = table;
}

std::string TTableSourceOptions::BuildSelectSql() const {
    const TDBHelper& helper = Factory().GetDictionary().Helper();
    return "select " + helper.QuoteNameList(SelectedColumnNames()) + " from " + helper.QualifiedName(schema, table);
}

// The order matters: the shared preparation checks the name and fills the reader but also sets
// "select *", which the statement for the chosen columns must then replace.
void TTableSourceOptions::PrepareDataReader() {
    PrepareSampleReader();
    reader_->sql = BuildSelectSql();
}

// Names taken from the old UnloadFields key are used just as they were read; otherwise the base
// class works out the selection.
std::vector<std::string> TTableSourceOptions::SelectedColumnNames() const {
    return legacyFieldList ? selectedNames : TSourceOptions::SelectedColumnNames();
}

// The struct is reused when the source moves on to another table, so it is cleared first. The
// selection is applied after FillStruct has read the fields, and not at all while no column names
// are known.
void TTableSourceOptions::FillTableStruct() {
    auto& s = static_cast<TDBTableStruct&>(*struct_);
    s.Clear();
    s.SetFactory(&Factory());
    s.schema = schema;
    s.table = table;
    s.FillStruct();
    if (!originNames.empty()) s.SetSelectedFields(SelectedColumnNames());
}

std::string TTableSourceOptions::Describe() const {
    const std::string s = Trim(schema);
    return "DB: " + Factory().GetDictionary().GetDatabaseName() + ", Table: " + (s.empty() ? "" : s + ".") + table;
}

std::string TTableSourceOptions::GetDescription() const {
    std::string text = TSourceOptions::GetDescription() + "\r\nSource:" + Describe();
    text += "\r\nFieldTypes:";
    const TNameValueList types = struct_->GetFieldTypeNames();
    for (const auto& [n, t] : types.Items()) text += "\r\n" + n + "=" + t;
    text += "\r\nDBFieldTypes:";
    for (const auto& [n, t] : struct_->dbTypes.Items()) text += "\r\n" + n + "=" + t;
    return text;
}

const TFieldTable<TTableSourceOptions>& TTableSourceOptions::Fields() {
    using T = TTableSourceOptions;
    // Schema and Table are older keys, read but never written.
    static const TFieldTable<T> fields({
        {"SourceSchema", &T::schema, TFieldText::ftText, std::string(), {"Schema"}, TFallbackWhen::fwEmpty},
        {"ShowViews", &T::showViews, TFieldText::ftBool01, false},
        {"SourceTable", &T::table, TFieldText::ftText, std::string(), {"Table"}, TFallbackWhen::fwEmpty},
    });
    return fields;
}

void TTableSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TSourceOptions::SaveToFile(fileName, section);
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TTableSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    Fields().Load(*this, ini, section);
    // Load writes the table field directly; this call brings the item name and caption into line
    // with it.
    SetTable(table);
    legacyFieldList = false;
    // Older files keep the column choice elsewhere, so these keys are tried when the base class
    // found no names in an "unload" section. SelectedFields wins over UnloadFields, and just the
    // latter turns on legacyFieldList. The value id,"unit price" gives the names id and unit
    // price.
    if (LowerCase(section) == "unload" && selectedNames.empty()) {
        std::string fields = ini.ReadString(section, "SelectedFields", "");
        if (fields.empty()) {
            fields = ini.ReadString(section, "UnloadFields", "");
            legacyFieldList = !fields.empty();
        }
        if (!fields.empty())
            for (const auto& f : SplitText(fields, ',')) selectedNames.push_back(DequoteText(f, '"'));
    }
}

bool TTableSourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TTableSourceOptions*>(&other);
    return o && TSourceOptions::Equals(other) && Fields().Equal(*this, *o);
}

// Lists the entries of Fields() by hand, leaving out the table: a field added there has to be
// compared here too.
bool TTableSourceOptions::SameApartFromTable(const TTableSourceOptions& other) const {
    return TSourceOptions::Equals(other) && schema == other.schema && showViews == other.showViews;
}

TQuerySourceOptions::TQuerySourceOptions() {
    struct_ = std::make_unique<TDBTableStruct>();
    itemName = itemCaption = "Data";
}

void TQuerySourceOptions::CreateDataReader() { reader_ = NewReader(Context()); }

std::string TQuerySourceOptions::Statement() const {
    std::string s = mt::Trim(sql);
    if (!s.empty() && s.back() == ';') s.pop_back();
    return s;
}

// Called at the start of both PrepareDataReader and FillTableStruct, before either hands the SQL
// on. A text of nothing but ";" counts as empty, because Statement() has already taken it off.
void TQuerySourceOptions::RefuseWritingStatement() const {
    if (Statement().empty()) throw Exception("nothing to export: the session has no SQL");
    const std::string statement = SourceDB(Context()).GetConnection().FirstWritingStatement(Statement());
    if (statement.empty()) return;
    // Of a statement of 100 characters the last 20 are dropped, which leaves 80 and " ...". The
    // limit is 85 because the cut form is 84 long, so cutting doesn't lengthen the text.
    const std::string shown =
        Utf8Length(statement) < 85 ? statement : DropLastChars(statement, Utf8Length(statement) - 80) + " ...";
    throw Exception("The query is not run: it would change the database (" + shown + "); an export only reads");
}

void TQuerySourceOptions::PrepareDataReader() {
    RefuseWritingStatement();
    if (!reader_) CreateDataReader();
    reader_->sourceType = "Query";
    reader_->sql = Statement();
}

void TQuerySourceOptions::FillTableStruct() {
    RefuseWritingStatement();
    auto& s = static_cast<TDBTableStruct&>(*struct_);
    s.Clear();
    s.SetFactory(&SourceDB(Context()));
    s.FillStructFromSQL(Statement());
    // Positions without their names (a hand-written session): the names come from the result, so
    // the header and the values name the same columns.
    std::vector<std::string> names = selectedNames;
    if (names.empty()) {
        // Positions outside the result are passed over: with the fields id, name, total the
        // positions 0, 2 and 7 give id and total. This has to follow FillStructFromSQL, which
        // supplies the field names.
        for (int i : selectedIndexes)
            if (i >= 0 && i < static_cast<int>(s.fieldNames.size()))
                names.push_back(s.fieldNames[static_cast<std::size_t>(i)]);
    }
    s.SetSelectedFields(names);
}

std::string TQuerySourceOptions::Describe() const {
    return Utf8Length(sql) < 85 ? sql : DropLastChars(sql, Utf8Length(sql) - 80) + " ...";
}

const TFieldTable<TQuerySourceOptions>& TQuerySourceOptions::Fields() {
    using T = TQuerySourceOptions;
    static const TFieldTable<T> table({
        {"Sql", &T::sql, TFieldText::ftLines, std::string()},
    });
    return table;
}

void TQuerySourceOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TSourceOptions::SaveToFile(fileName, section);
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TQuerySourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    Fields().Load(*this, TMyIniFile(std::filesystem::absolute(fileName).string()), section);
}

// A ";" added at the end does count as a change, since the texts are compared without Statement().
bool TQuerySourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TQuerySourceOptions*>(&other);
    // Not the table's Equal: blanks and line breaks around the SQL are no change.
    return o && TSourceOptions::Equals(other) && mt::Trim(o->sql) == mt::Trim(sql);
}

}  // namespace mt
