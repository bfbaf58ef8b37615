/*
 * Builds pieces of SQL text for a database type: the base class supplies general behaviour and
 * TSqliteDBHelper the SQLite forms. QualifiedName and QuoteNameList call the virtual QuoteName, so
 * a subclass that changes quoting changes the names in its upsert statement as well.
 */
#include "db/UDBHelper.h"

#include "base/UStrUtils.h"

namespace mt {

// Doubles the inner quotes only, "it's" becoming "it''s"; no outer quotes are added.
std::string TDBHelper::QuoteString(const std::string& text) const { return ReplaceAll(text, "'", "''"); }

std::string TDBHelper::GetStringToDateFunction(const std::string&, const std::string&) const {
    if (NeedsStringToDateFunction())
        throw Exception("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return {};
}

bool TDBHelper::CanCountRecords(TSqliteConnection&, const std::string&) const { return true; }

std::string TDBHelper::QualifiedName(const std::string& schema, const std::string& name) const {
    const std::string s = Trim(schema);
    const std::string quoted = QuoteName(Trim(name));
    return s.empty() ? quoted : QuoteName(s) + "." + quoted;
}

std::string TDBHelper::QuoteNameList(const std::vector<std::string>& names) const {
    std::vector<std::string> quoted;
    for (const auto& n : names) quoted.push_back(QuoteName(n));
    return JoinText(quoted, ",");
}

std::string TSqliteDBHelper::QuoteName(const std::string& name) const {
    // A name already in brackets as a whole stays as it is; any other "[" or "]" is part of the name,
    // which only a double-quoted identifier can hold (x[1] would read as table x with alias 1).
    const bool bracketed = name.size() >= 2 && name.front() == '[' && name.find(']') == name.size() - 1;
    if (bracketed) return name;
    if (name.find_first_of("[]") != std::string::npos) return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
    return "[" + name + "]";
}

// The key column is unused: OR REPLACE deletes the rows that clash on a primary key or unique
// index and inserts the new one, so columns left out of the list get their defaults.
std::string TSqliteDBHelper::BuildUpsertSQL(const std::string& schema, const std::string& table,
                                            const std::vector<std::string>& columns, const std::string&,
                                            TUpsertValuesSource& values) const {
    std::vector<std::string> exprs;
    for (std::size_t i = 0; i < columns.size(); ++i) exprs.push_back(values.GetValueExpression(static_cast<int>(i)));
    return "INSERT OR REPLACE INTO " + QualifiedName(schema, table) + " (" + QuoteNameList(columns) + ")\r\n" +
           "VALUES (" + JoinText(exprs, ",") + ")";
}

// Appended as plain text, so the statement must not end in a semicolon or have a limit already.
std::string TSqliteDBHelper::LimitSQL(const std::string& sql, int rowCount) const {
    return sql + " limit " + std::to_string(rowCount);
}

}  // namespace mt
