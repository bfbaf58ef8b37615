#include "db/UDBDictionary.h"

#include <algorithm>

#include "base/ULog.h"
#include "base/UStrUtils.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt {

// Defined here because the header only declares TDBHelper, and unique_ptr needs the full type to
// delete it.
TDBDictionary::~TDBDictionary() = default;

// The connection is not owned and must stay alive while it is attached. Passing null detaches it
// and drops the helper, after which Helper throws.
void TDBDictionary::SetConnection(TSqliteConnection* connection) {
    connection_ = connection;
    helper_ = connection ? TDBObjectFactory::CreateHelper(connection->providerName) : nullptr;
}

TDBHelper& TDBDictionary::Helper() const {
    if (!helper_) throw Exception("Dictionary has no connection");
    return *helper_;
}

// For example, "DECIMAL(10, 2)" gives type "DECIMAL", length and precision "10" and scale "2";
// "VARCHAR(50)" gets scale "0"; "INTEGER" leaves the three sizes empty, which the type text
// methods read as no declared size. Without a closing bracket the rest of the text counts as the
// arguments.
TColumnMetadata TDBDictionary::ParseDeclaredType(const std::string& declared) {
    TColumnMetadata c;
    const std::string d = Trim(declared);
    const auto open = d.find('(');
    c.dataType = Trim(d.substr(0, open));
    if (open != std::string::npos) {
        const auto close = d.find(')', open);
        const auto args =
            SplitText(d.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1), ',');
        if (!args.empty() && !Trim(args[0]).empty()) {
            c.dataLength = c.dataPrecision = Trim(args[0]);
            c.dataScale = args.size() > 1 ? Trim(args[1]) : "0";
        }
    }
    return c;
}

// The type comes out in lower case and keeps its size only for the types listed, so "INTEGER(8)"
// becomes "integer". A variable length of "-1" is written as MAX: "VARCHAR(-1)" gives
// "varchar(MAX)".
std::string TDBDictionary::TypeText(const TColumnMetadata& c) {
    const std::string t = LowerCase(c.dataType);
    // Without a declared size the type stands alone.
    if (c.dataLength.empty()) return t;
    if (t == "decimal" || t == "numeric") return t + "(" + c.dataPrecision + "," + c.dataScale + ")";
    for (const char* v : {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic", "varbinary"})
        if (t == v) return t + "(" + (c.dataLength == "-1" ? std::string("MAX") : c.dataLength) + ")";
    if (t == "char" || t == "nchar") return t + "(" + c.dataLength + ")";
    return t;
}

// Differs from TypeText in two ways: "-1" stays a number, and "varchar2" and "nvarchar2" lose
// their size, so "VARCHAR2(30)" gives "varchar2" here and "varchar2(30)" there.
std::string TDBDictionary::FieldTypeText(const TColumnMetadata& c) {
    const std::string t = LowerCase(c.dataType);
    if (c.dataLength.empty()) return t;
    if (t == "decimal" || t == "numeric") return t + "(" + c.dataPrecision + "," + c.dataScale + ")";
    for (const char* v : {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"})
        if (t == v) return t + "(" + c.dataLength + ")";
    return t;
}

std::vector<TColumnMetadata> TDBDictionary::ReadColumns(const std::string& table) const {
    std::vector<TColumnMetadata> columns;
    TSqliteQuery q(*connection_);
    // "notnull" is a keyword in SQLite, hence the quotes. A name that matches no table gives no
    // rows, so the result is empty rather than an error.
    q.Open("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", {table});
    for (; !q.Eof(); q.Next()) {
        TColumnMetadata c = ParseDeclaredType(q.AsString(1));
        c.name = q.AsString(0);
        c.nullable = q.AsInteger(2) == 0;
        c.hasDefault = !q.IsNull(3);
        c.defaultValue = q.AsString(3);
        columns.push_back(std::move(c));
    }
    return columns;
}

void TDBDictionary::FillIndexes(const std::string&, const std::string& table, TTableInfo& info) {
    TSqliteQuery indexes(*connection_);
    indexes.Open("SELECT name, \"unique\" FROM pragma_index_list(?)", {table});
    std::vector<std::string> names;
    for (; !indexes.Eof(); indexes.Next()) {
        names.push_back(indexes.AsString(0));
        info.uniqueness.SetValue(names.back(), indexes.AsInteger(1) != 0 ? "UNIQUE" : "NON_UNIQUE");
    }
    indexes.Close();
    for (const auto& index : names) {
        TSqliteQuery cols(*connection_);
        // Ordering by seqno keeps the columns in index order, so an index on (b, a) is stored as
        // "b,a".
        cols.Open("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {index});
        std::vector<std::string> columns;
        for (; !cols.Eof(); cols.Next()) columns.push_back(cols.AsString(0));
        info.indexColumns.SetValue(index, JoinText(columns, ","));
    }
}

std::string TDBDictionary::GetDatabaseName() const { return connection_ ? connection_->database : std::string(); }

std::vector<std::string> TDBDictionary::GetFieldTypes(const std::string& schema, const std::string& table) {
    TLog::Global().Info("TDBDictionary.GetDBFieldTypes: " + NormalizeName(schema) + "." + NormalizeName(table));
    std::vector<std::string> types;
    for (const auto& c : ReadColumns(NormalizeName(table))) types.push_back(c.name + "=" + FieldTypeText(c));
    return types;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    TLog::Global().Info("TDBDictionary.GetTableInfo: " + NormalizeName(schema) + "." + NormalizeName(table));
    auto info = std::make_unique<TTableInfo>();
    info->schema = schema;
    info->tableName = table;
    for (const auto& c : ReadColumns(NormalizeName(table))) {
        info->columnNames.push_back(c.name);
        info->columnTypes.SetValue(c.name, TypeText(c));
        info->notNull.SetValue(c.name, c.nullable ? "0" : "-1");
        // Columns and indexes share this list: each column gets "No" here, and FillIndexes adds
        // its index names afterwards.
        info->uniqueness.SetValue(c.name, "No");
        info->defaults.SetValue(c.name, c.defaultValue);
    }
    FillIndexes(schema, table, *info);
    FillConstraints(schema, table, *info);
    return info;
}

// Only indexes on a single column count, recognised by the joined list having no comma: a unique
// index on email is returned, one on (a, b) is not.
std::vector<std::string> TDBDictionary::GetUniqueIndexFields(const std::string& schema, const std::string& table) {
    TTableInfo info;
    FillIndexes(schema, table, info);
    std::vector<std::string> fields;
    for (const auto& [index, columns] : info.indexColumns.Items())
        if (info.uniqueness.Value(index) == "UNIQUE" && columns.find(',') == std::string::npos)
            fields.push_back(columns);
    return fields;
}

std::string TDBDictionary::GetDropTableSQL(const std::string& schema, const std::string& table) {
    // The name exactly as listed: a table "t " must not drop "t".
    const std::string s = Trim(schema);
    return "drop table " + (s.empty() ? std::string() : Helper().QuoteName(s) + ".") + Helper().QuoteName(table);
}

std::string TDBDictionary::GetSelectAllSQL(const std::string& schema, const std::string& table) const {
    return "select * from " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetQualifiedName(const std::string& schema, const std::string& table) const {
    return Helper().QualifiedName(schema, table);
}

// Without a connection the provider name is empty and the answer is true.
bool TDBDictionary::SupportsSchemas() const {
    const std::string p = connection_ ? LowerCase(connection_->providerName) : std::string();
    return !(p == "access" || p == "sqlite" || p == "dbf");
}

bool TDBDictionary::WantRecordCount(const std::string& sql) const {
    return Helper().CanCountRecords(*connection_, sql);
}

std::string TDBDictionary::GetDatabaseFile() const { return connection_ ? connection_->database : std::string(); }

namespace {
std::vector<std::string> SchemaObjects(TSqliteConnection& connection, const char* type) {
    std::vector<std::string> names;
    TSqliteQuery q(connection);
    q.Open("SELECT name FROM sqlite_schema WHERE type = ? ORDER BY name", {type});
    for (; !q.Eof(); q.Next()) names.push_back(q.AsString(0));
    return names;
}
}  // namespace

std::vector<std::string> TUniDBDictionary::GetTableNames(const std::string&) {
    return SchemaObjects(*connection_, "table");
}

std::vector<std::string> TUniDBDictionary::GetViewNames(const std::string&) {
    return SchemaObjects(*connection_, "view");
}

std::vector<std::string> TSqliteDBDictionary::GetTableNames(const std::string& schema) {
    auto names = TUniDBDictionary::GetTableNames(schema);
    // sqlite_sequence is SQLite's own bookkeeping for AUTOINCREMENT, not a table of the user.
    const auto it =
        std::find_if(names.begin(), names.end(), [](const std::string& n) { return SameText(n, "sqlite_sequence"); });
    if (it != names.end()) names.erase(it);
    return names;
}

// Returns the primary key columns instead of the single-column unique indexes of the base class. A
// key over (b, a) gives both, in table order rather than key order.
std::vector<std::string> TSqliteDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                                   const std::string& table) {
    TLog::Global().Info("TSqliteDBDictionary.GetUniqueIndexFields: " + schema + "." + table);
    std::vector<std::string> fields;
    TSqliteQuery q(*connection_);
    q.Open("SELECT name, pk FROM pragma_table_info(?)", {table});
    for (; !q.Eof(); q.Next())
        if (q.AsString(1) != "0") fields.push_back(q.AsString(0));
    return fields;
}

void TSqliteDBDictionary::FillConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    TLog::Global().Info("TSqliteDBDictionary.GetConstraints: " + schema + "." + table);
    std::string lastKeyColumn;
    {
        TSqliteQuery q(*connection_);
        q.Open("SELECT name, pk FROM pragma_table_info(?)", {table});
        for (; !q.Eof(); q.Next()) {
            // pk is 0 outside the key and the position from 1 inside it; after the loop
            // lastKeyColumn is the key column furthest down the table.
            if (q.AsString(1) == "0") continue;
            lastKeyColumn = q.AsString(0);
            info.primaryKey.SetValue(lastKeyColumn, q.AsString(1));
        }
    }
    if (lastKeyColumn.empty()) return;
    // sqlite_sequence exists only once a table with AUTOINCREMENT has been created, so in other
    // databases this query fails; that is logged and the column stays unmarked. SQLite allows
    // AUTOINCREMENT only on a single-column integer key, so the last key column is then the only
    // one.
    try {
        TSqliteQuery q(*connection_);
        q.Open("SELECT COUNT(1) c FROM sqlite_sequence WHERE name = ?", {table});
        if (q.AsInteger(0) > 0) info.autoIncrement.SetValue(lastKeyColumn, "-1");
    } catch (const Exception& e) {
        TLog::Global().Info(std::string("TSqliteDBDictionary.GetConstraints: ") + e.what());
    }
}

}  // namespace mt
