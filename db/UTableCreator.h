#pragma once
// Turns a table description into CREATE TABLE and CREATE INDEX statements for the open database,
// runs them, and shows them as a preview; cleans and checks table, column and index names.
#include <memory>
#include <string>
#include <vector>

#include "base/UClassRegistry.h"
#include "db/UDBDictionary.h"

namespace mt {

class TDBHelper;
class TSqlExecutor;

class TTableCreator : public TObject {
public:
    ~TTableCreator() override;
    std::string ClassName() const override { return "TTableCreator"; }

    // The description Build reads (not owned).
    void SetTableInfo(const TTableInfo* info) { info_ = info; }
    virtual void SetExecutor(TSqlExecutor* executor) { executor_ = executor; }

    std::string CleanTableName(const std::string& text) const;
    std::string CleanFieldName(const std::string& text) const;
    // An error text, or "" when the name will do.
    std::string CheckTableName(const std::string& name) const;
    std::string CheckFieldName(const std::string& name) const;
    std::string CheckIndexName(const std::string& name) const;

    void Build();
    // Builds, then runs the create statement and each index statement; raises the database's error.
    bool Execute();
    std::string GetPreview() const;

    const std::string& CreateStatement() const { return createStatement_; }
    const std::vector<std::string>& IndexStatements() const { return indexStatements_; }
    // The unique column names of the last build, in column order.
    const std::vector<std::string>& ColumnNames() const { return columnNames_; }
    const std::string& DefaultType() const { return defaultType_; }
    const std::vector<std::string>& DataTypes() const { return dataTypes_; }
    const std::vector<std::string>& TypeChoices() const { return typeChoices_; }
    const std::vector<std::string>& LargeObjectTypes() const { return largeObjectTypes_; }

    virtual bool HasAutoIncrement() const { return false; }
    virtual bool HasDefaultValue() const { return true; }
    virtual bool HasNotNull() const { return true; }
    virtual bool HasIndexes() const { return true; }
    virtual int MaxTableNameLength() const { return 255; }
    virtual int MaxFieldNameLength() const { return 255; }

protected:
    // Call from the most derived constructor: the virtual fill operations run here.
    void Initialize();
    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual std::unique_ptr<TDBHelper> CreateHelper() = 0;
    virtual std::string GetTableName() const;
    virtual std::string MapType(const std::string& type) const { return type; }
    virtual std::string GetDefaultClause(const std::string& defaultText) const = 0;
    virtual std::string GetAutoIncrementClause() const = 0;
    virtual std::string GetTableSuffix() const { return {}; }
    virtual bool IndexNamesPerTable() const { return true; }
    virtual void FillDataTypes() = 0;
    virtual void FillLargeObjectTypes() = 0;
    virtual std::string FinishName(const std::string& name) const { return name; }

    std::unique_ptr<TDBHelper> helper_;
    std::string defaultType_;
    std::vector<std::string> dataTypes_;
    std::vector<std::string> typeChoices_;
    std::vector<std::string> largeObjectTypes_;

private:
    std::string CleanName(const std::string& text, int limit, bool dottedColumn) const;
    std::string CheckName(const std::string& what, const std::string& name, int limit) const;
    void BuildIndexStatements(const std::vector<std::string>& keyColumns);

    const TTableInfo* info_ = nullptr;
    TSqlExecutor* executor_ = nullptr;
    std::string createStatement_;
    std::vector<std::string> indexStatements_;
    std::vector<std::string> columnNames_;
};

class TSqliteTableCreator : public TTableCreator {
public:
    TSqliteTableCreator();
    std::string ClassName() const override { return "TSqliteTableCreator"; }
    bool HasAutoIncrement() const override { return true; }

protected:
    std::unique_ptr<TDBHelper> CreateHelper() override;
    std::string GetDefaultClause(const std::string& defaultText) const override;
    std::string GetAutoIncrementClause() const override { return " PRIMARY KEY AUTOINCREMENT"; }
    bool IndexNamesPerTable() const override { return false; }
    void FillDataTypes() override;
    void FillLargeObjectTypes() override;
};

}  // namespace mt
