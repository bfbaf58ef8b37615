/*
 * Works out the column types of a source, either from sample texts or from a database statement.
 * For text sources, SetSelectedFields comes first, then ReadSourceSampleForFieldTypes tests each
 * column's sample as memo, date, integer and float in turn. For databases, SetFactory comes first,
 * then FillStruct or FillStructFromSQL reads names and declared types from an opened query. Both
 * ways store their results through SetFieldType, and FieldType and GetFieldTypeNames read them
 * back. The date parser follows the database type and does the format detection.
 */
#include "engine/UTableStruct.h"

#include <charconv>
#include <cstdlib>

#include "base/ULog.h"
#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt {

std::string FieldTypeName(TFieldType t) {
    // Indexed by the enum's value, so the order must match TFieldType exactly; a type added to one
    // must be added at the same place in the other.
    static const char* names[] = {
        "ftUnknown",   "ftString",          "ftSmallint", "ftInteger",  "ftWord",     "ftBoolean",
        "ftFloat",     "ftCurrency",        "ftBCD",      "ftDate",     "ftTime",     "ftDateTime",
        "ftBytes",     "ftVarBytes",        "ftAutoInc",  "ftBlob",     "ftMemo",     "ftGraphic",
        "ftFmtMemo",   "ftWideString",      "ftLargeint", "ftWideMemo", "ftOraBlob",  "ftOraClob",
        "ftTimeStamp", "ftTimeStampOffset", "ftFMTBcd",   "ftLongWord", "ftShortint", "ftByte",
        "ftExtended",  "ftSingle"};
    return names[static_cast<int>(t)];
}

bool IsNumericFieldType(TFieldType t) {
    using enum TFieldType;
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
           t == ftAutoInc || t == ftLargeint || t == ftShortint;
}

bool IsBlobFieldType(TFieldType t) {
    using enum TFieldType;
    return t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob;
}

bool IsMemoFieldType(TFieldType t) {
    using enum TFieldType;
    return t == ftMemo || t == ftFmtMemo || t == ftOraClob || t == ftWideMemo;
}

bool IsDateTimeFieldType(TFieldType t) {
    using enum TFieldType;
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftTimeStampOffset;
}

TFieldType FieldTypeOfDeclared(const std::string& declared) {
    using enum TFieldType;
    // Drops a length or precision: "varchar(20)" becomes "VARCHAR". Without a parenthesis, find
    // gives npos and substr keeps the whole text.
    const std::string t = UpperCase(Trim(declared.substr(0, declared.find('('))));
    if (t.empty()) return ftUnknown;
    auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
    if (t == "BOOLEAN" || t == "BOOL" || t == "BIT") return ftBoolean;
    if (t == "SMALLINT" || t == "INT2") return ftSmallint;
    if (t == "TINYINT") return ftShortint;
    if (t == "MEDIUMINT" || t == "INT" || t == "INT4") return ftInteger;
    // Catches the remaining integer names, so the exact names above must be tested first.
    // "INTEGER" and "BIGINT" both end here as ftLargeint, which suits SQLite's 64-bit integers.
    if (has("INT")) return ftLargeint;
    if (has("MONEY") || has("CURRENCY")) return ftCurrency;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("NUMBER")) return ftFloat;
    // The longer names go first: "DATETIME" also contains "DATE" and "TIME", and "TIMESTAMP"
    // contains "TIME", so the later tests would claim them wrongly.
    if (has("DATETIME")) return ftDateTime;
    if (has("TIMESTAMP")) return ftTimeStamp;
    if (has("DATE")) return ftDate;
    if (has("TIME")) return ftTime;
    if (has("BLOB") || has("BINARY") || has("IMAGE") || has("BYTEA")) return ftBlob;
    return ftWideString;
}

TTableStruct::TTableStruct() : dateParser_(std::make_unique<TDateFormatParser>()) {}
TTableStruct::~TTableStruct() = default;

// Leaves dbType_ and the date parser alone, so a structure cleared before a new sample still
// detects dates for the same database type.
void TTableStruct::Clear() {
    schema.clear();
    table.clear();
    tableMode = "Replace";
    dateFormats = {};
    nullTexts = {};
    numericColumns.clear();
    fieldNames.clear();
    dbTypes = {};
    fieldTypes.clear();
    selectedFields.clear();
}

void TTableStruct::SetDBType(const std::string& dbType) {
    // Keeps the existing parser when the type is unchanged. A real change replaces it, and
    // references obtained from DateParser are then no longer valid.
    if (dbType == dbType_) return;
    dbType_ = dbType;
    dateParser_ = CreateDateFormatParser(dbType);
}

void TTableStruct::SetFieldType(const std::string& name, TFieldType type) {
    // Replaces the type of a name already listed, so each name keeps one entry and its place in
    // the list.
    for (auto& [n, t] : fieldTypes)
        if (SameText(n, name)) {
            t = type;
            return;
        }
    fieldTypes.emplace_back(name, type);
}

TFieldType TTableStruct::FieldType(const std::string& name) const {
    for (const auto& [n, t] : fieldTypes)
        if (SameText(n, name)) return t;
    // A name without an entry is reported as unknown, not as an error.
    return TFieldType::ftUnknown;
}

TNameValueList TTableStruct::GetFieldTypeNames() const {
    TNameValueList list;
    for (const auto& f : selectedFields) list.SetValue(f, FieldTypeName(FieldType(f)));
    return list;
}

namespace {
// Calls test on every non-empty sample value other than "N/A"; false at the first failure or
// when no value qualifies.
template <typename Test>
bool EveryValue(const TSampleRows& rows, std::size_t column, Test test) {
    // The first row sets the width, so a column found only in later, longer rows never qualifies.
    if (rows.empty() || column >= rows.front().size()) return false;
    bool any = false;
    for (const auto& row : rows) {
        // A row too short to have this column is passed over and does not count as a failure.
        if (column >= row.size()) continue;
        const std::string& v = row[column];
        if (v.empty() || UpperCase(v) == "N/A") continue;
        if (!test(v)) return false;
        any = true;
    }
    // False for a column holding nothing but empty texts and "N/A", which keeps such a column from
    // passing as a number.
    return any;
}

bool IsInt(const std::string& v, bool wide) {
    long long x;
    const std::string t = Trim(v);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
    // The whole text must be used up, so "12abc" fails although its first digits parse.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || t.empty()) return false;
    // With wide false the value must also fit 32 bits: "2147483648" is refused here but accepted
    // with wide true.
    return wide || (x >= INT32_MIN && x <= INT32_MAX);
}

bool IsDouble(const std::string& v) {
    const std::string t = Trim(v);
    double x;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}
}  // namespace

bool TTableStruct::IsMemoColumn(const TSampleRows& rows, std::size_t column) {
    if (rows.empty() || column >= rows.front().size()) return false;
    // A single text of 256 or more characters is enough to make the column a memo.
    for (const auto& row : rows)
        if (column < row.size() && Utf8Length(row[column]) >= 256) return true;
    return false;
}

bool TTableStruct::IsIntegerColumn(const TSampleRows& rows, std::size_t column) {
    return EveryValue(rows, column, [](const std::string& v) { return IsInt(v, false); });
}

bool TTableStruct::IsFloatColumn(const TSampleRows& rows, std::size_t column) {
    return EveryValue(rows, column, [](const std::string& v) { return IsDouble(v) || IsInt(v, true); });
}

bool TTableStruct::IsExtendedNumberColumn(const TSampleRows& rows, std::size_t column) {
    return EveryValue(rows, column, [](const std::string& v) { return IsDouble(v); });
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& rows) {
    // Every field starts as text, so a column that passes none of the tests below stays ftString.
    for (const auto& f : selectedFields) SetFieldType(f, TFieldType::ftString);
    const std::size_t width = rows.empty() ? 0 : rows.front().size();
    for (std::size_t i = 0; i < selectedFields.size(); ++i) {
        const std::string& name = selectedFields[i];
        // Sample column i is taken to be selected field i, so rows must have their columns in that
        // order. Without sample rows the width is 0, and the first selected field already raises.
        if (i >= width)
            throw Exception("TTableStruct.ReadSourceSampleForFieldTypes, FieldName: " + name + " FieldIndex: " +
                            std::to_string(i) + " > " + " Source Column Count: " + std::to_string(width) + " - 1");
        if (IsMemoColumn(rows, i)) {
            SetFieldType(name, TFieldType::ftMemo);
            continue;
        }
        const std::string f = dateParser_->DetectLastFormat(rows, i);
        const std::string upper = UpperCase(f);
        // The formats yyyymm and yymmdd are not trusted as dates because plain six-digit numbers
        // look the same: a column of values like 202401 goes on to the number tests and becomes
        // ftInteger.
        if (upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos && f != "yyyymm" && f != "yymmdd") {
            // A translated format containing "ff" selects the timestamp type; other accepted
            // formats give ftDateTime.
            SetFieldType(name, dateParser_->TranslateFormatName(f).find("ff") != std::string::npos
                                   ? TFieldType::ftTimeStamp
                                   : TFieldType::ftDateTime);
        } else if (IsIntegerColumn(rows, i)) {
            // Must be tested before float, which whole numbers also pass. A column of "1" and "2"
            // becomes ftInteger, while "1" and "2.5", or "3000000000", become ftFloat.
            SetFieldType(name, TFieldType::ftInteger);
        } else if (IsFloatColumn(rows, i)) {
            SetFieldType(name, TFieldType::ftFloat);
        }
    }
}

void TTableStruct::ReadSourceSample(const TSampleRows& rows) {
    const std::size_t width = rows.empty() ? 0 : rows.front().size();
    for (const auto& [column, format] : dateFormats.Items()) {
        // Formats already chosen are kept; only the placeholder is replaced by a detected format.
        if (LowerCase(format) != "auto detect") continue;
        std::size_t pos = 0;
        while (pos < fieldNames.size() && !SameText(fieldNames[pos], column)) ++pos;
        // The position comes from fieldNames, not from selectedFields, so the rows passed here
        // must follow the order of fieldNames.
        if (pos >= width)
            throw Exception("TTableStruct.ReadSourceSample, FieldName: " + column + " FieldIndex: " +
                            std::to_string(pos) + " > " + " Source Column Count: " + std::to_string(width) + " - 1");
        dateFormats.SetValue(column, dateParser_->DetectColumnFormat(rows, pos));
    }
}

bool TTableStruct::HasAutoDetectFormats() const {
    for (const auto& [c, f] : dateFormats.Items())
        if (LowerCase(f) == "auto detect") return true;
    return false;
}

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
    // Only the pointer is kept, so the factory must outlive its use here. Null clears the database
    // type, but filling the structure needs a real factory.
    factory_ = factory;
    SetDBType(factory ? factory->GetDBType() : std::string());
}

void TDBTableStruct::FillStruct() {
    TLog::Global().Info("TDBTableStruct.FillStruct, DBType: " + dbType_);
    dbTypes = {};
    for (const auto& entry : factory_->GetDictionary().GetFieldTypes(schema, table)) {
        // Splits at the first equals sign: "id=INTEGER" gives the name "id" and the type
        // "INTEGER".
        const auto eq = entry.find('=');
        dbTypes.SetValue(entry.substr(0, eq), entry.substr(eq + 1));
    }
    TLog::Global().Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + schema + "." + table);
    // The false condition returns no rows, yet the opened statement still describes its columns.
    const std::string sql = factory_->GetDictionary().GetSelectAllSQL(schema, table) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    TLog::Global().Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::FillStructFromSQL(const std::string& sql) { FetchFieldNamesAndTypes(sql); }

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    fieldNames.clear();
    selectedFields.clear();
    fieldTypes.clear();
    TSqliteQuery q(factory_->GetConnection());
    q.Open(sql);
    for (int i = 0; i < q.FieldCount(); ++i) {
        const std::string name = q.FieldName(i);
        TFieldType type = FieldTypeOfDeclared(q.FieldDeclaredType(i));
        // SQLite gives no declared type for an expression such as count(*), so the value's own
        // type is used instead.
        if (type == TFieldType::ftUnknown) {
            // A result column without a declared type: the first row's value decides.
            switch (q.ValueType(i)) {
                case TSqliteValueType::svtInteger: type = TFieldType::ftLargeint; break;
                case TSqliteValueType::svtFloat: type = TFieldType::ftFloat; break;
                case TSqliteValueType::svtBlob: type = TFieldType::ftBlob; break;
                default: type = TFieldType::ftWideString;
            }
        }
        fieldNames.push_back(name);
        // All columns start out selected, in statement order, until SetSelectedFields narrows
        // them.
        selectedFields.push_back(name);
        SetFieldType(name, type);
    }
}

}  // namespace mt
