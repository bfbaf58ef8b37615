#pragma once
// What the system asks about the structure of the open database: tables, views, columns with
// their declared types, nullability and defaults, indexes, primary keys and autoincrement. The
// metadata rows come from sqlite_schema and the table_info, index_list and index_info pragmas,
// with names always passed as bound parameters.
#include <memory>
#include <string>
#include <vector>

#include "base/UClassRegistry.h"
#include "base/UNameValueList.h"

namespace mt {

class TSqliteConnection;
class TDBHelper;

struct TTableInfo {
    std::string schema;
    std::string tableName;
    std::vector<std::string> columnNames;
    TNameValueList columnTypes;    // column = type text
    TNameValueList notNull;        // column = "-1" / "0"
    TNameValueList primaryKey;     // column = position in the key
    TNameValueList autoIncrement;  // column = "-1"
    TNameValueList defaults;       // column = default text
    TNameValueList indexColumns;   // index = columns joined by ","
    TNameValueList uniqueness;     // column = "No"; index = "UNIQUE" / "NON_UNIQUE"
};

// One row of column metadata, as the platform's "Columns" kind gives it.
struct TColumnMetadata {
    std::string name;
    std::string dataType;  // declared type without its size, e.g. "VARCHAR"
    std::string dataLength, dataPrecision, dataScale;
    bool nullable = true;
    std::string defaultValue;
    bool hasDefault = false;
};

class TDBDictionary : public TObject {
public:
    ~TDBDictionary() override;
    std::string ClassName() const override { return "TDBDictionary"; }

    // Attaches the connection and creates the helper of its provider.
    void SetConnection(TSqliteConnection* connection);
    TSqliteConnection* Connection() const { return connection_; }
    TDBHelper& Helper() const;

    virtual void FillIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
    virtual void FillConstraints(const std::string&, const std::string&, TTableInfo&) {}
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    virtual std::string GetDatabaseName() const;
    virtual std::vector<std::string> GetSchemaNames() { return {}; }
    virtual std::string GetDefaultSchema() { return {}; }
    virtual std::vector<std::string> GetTableNames(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViewNames(const std::string& schema) = 0;
    virtual std::vector<std::string> GetFieldTypes(const std::string& schema, const std::string& table);
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
    virtual std::vector<std::string> GetUniqueIndexFields(const std::string& schema, const std::string& table);
    virtual std::string GetDropTableSQL(const std::string& schema, const std::string& table);

    std::string GetSelectAllSQL(const std::string& schema, const std::string& table) const;
    std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
    bool SupportsSchemas() const;
    bool WantRecordCount(const std::string& sql) const;
    // What the object tree has selected, for the windows that start from it.
    void SetCurrentSchema(const std::string& schema) { currentSchema_ = schema; }
    const std::string& CurrentSchema() const { return currentSchema_; }
    void SetCurrentTable(const std::string& table) { currentTable_ = table; }
    const std::string& CurrentTable() const { return currentTable_; }
    std::string GetDatabaseFile() const;

    // The type text of a column: "varchar(50)", "decimal(10,2)", "integer".
    static std::string TypeText(const TColumnMetadata& column);
    static std::string FieldTypeText(const TColumnMetadata& column);
    // Splits a declared type into its metadata fields.
    static TColumnMetadata ParseDeclaredType(const std::string& declared);

protected:
    std::vector<TColumnMetadata> ReadColumns(const std::string& table) const;

    TSqliteConnection* connection_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;

private:
    std::string currentSchema_, currentTable_;
};

class TUniDBDictionary : public TDBDictionary {
public:
    std::string ClassName() const override { return "TUniDBDictionary"; }
    std::vector<std::string> GetTableNames(const std::string& schema) override;
    std::vector<std::string> GetViewNames(const std::string& schema) override;
};

class TSqliteDBDictionary : public TUniDBDictionary {
public:
    std::string ClassName() const override { return "TSqliteDBDictionary"; }
    std::vector<std::string> GetTableNames(const std::string& schema) override;
    void FillConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetUniqueIndexFields(const std::string& schema, const std::string& table) override;
};

}  // namespace mt
