/*
 * Defines the interface that gives callers SQL text and provider settings for a database type.
 * TDBHelper has defaults for nearly everything and leaves only the upsert statement and the date
 * question to its subclasses; TSqliteDBHelper overrides those plus quoting and the row limit.
 * Neither class declares fields, so the answers here come from the arguments and the class alone.
 */
#pragma once
// SQL dialect questions that differ between database types: quoting, row limits, statements.
#include <string>
#include <vector>

#include "base/UClassRegistry.h"

namespace mt {

class TSqliteConnection;

// Supplies the value expression of a column for an upsert statement.
class TUpsertValuesSource {
public:
    virtual ~TUpsertValuesSource() = default;
    // The index counts from 0 into the column list given to BuildUpsertSQL, and TSqliteDBHelper
    // puts the returned text into the statement unchanged.
    virtual std::string GetValueExpression(int columnIndex) = 0;
};

class TDBHelper : public TObject {
public:
    std::string ClassName() const override { return "TDBHelper"; }

    // The default adds no quotes; the table and column variants below follow an override of this
    // one.
    virtual std::string QuoteName(const std::string& name) const { return name; }
    virtual std::string QuoteString(const std::string& text) const;
    virtual bool SupportsBatchUpdate() const { return true; }
    virtual int BatchSize() const { return 1000; }
    virtual std::string BuildUpsertSQL(const std::string& schema, const std::string& table,
                                       const std::vector<std::string>& columns, const std::string& keyColumn,
                                       TUpsertValuesSource& values) const = 0;
    virtual std::string ParamRef(const std::string& name) const { return ":" + name; }
    virtual std::string ValueParamRef(const std::string& name) const { return ":" + name; }
    virtual std::string SessionInitSQL() const { return {}; }
    // A subclass that answers true must also override GetStringToDateFunction, whose base version
    // throws in that case.
    virtual bool NeedsStringToDateFunction() const = 0;
    virtual std::string GetStringToDateFunction(const std::string& value, const std::string& format) const;
    // Empty means there is no test statement, and TDBLogon::EnsureConnected then relies on the
    // connection's own state.
    virtual std::string GetConnectionTestSQL() const { return {}; }
    // The default returns the statement without a limit, so a caller cannot count on rowCount
    // being kept.
    virtual std::string LimitSQL(const std::string& sql, int /*rowCount*/) const { return sql; }
    virtual std::string QuoteTableName(const std::string& name) const { return QuoteName(name); }
    virtual std::string QuoteColumnName(const std::string& name) const { return QuoteName(name); }
    virtual std::string BlobTypeName() const { return "BLOB"; }
    virtual std::string ClobTypeName() const { return "CLOB"; }
    virtual int IdentityInsertMode() const { return 0; }
    virtual bool CanCountRecords(TSqliteConnection& connection, const std::string& sql) const;
    virtual int TruncateMode() const { return 0; }
    virtual int LockMode() const { return 0; }
    virtual int CommitMode() const { return 0; }
    virtual void AfterWrite() {}

    // QuoteName of the trimmed name, after QuoteName of the trimmed schema and "." when there is one.
    std::string QualifiedName(const std::string& schema, const std::string& name) const;
    // The quoted names joined by ",".
    std::string QuoteNameList(const std::vector<std::string>& names) const;
};

class TSqliteDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TSqliteDBHelper"; }
    // "[" + name + "]" unless the name already holds a "[".
    std::string QuoteName(const std::string& name) const override;
    std::string BuildUpsertSQL(const std::string& schema, const std::string& table,
                               const std::vector<std::string>& columns, const std::string& keyColumn,
                               TUpsertValuesSource& values) const override;
    bool NeedsStringToDateFunction() const override { return false; }
    std::string LimitSQL(const std::string& sql, int rowCount) const override;
};

}  // namespace mt
