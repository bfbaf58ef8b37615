/*
 * Turns edits made to a query result back into delete, insert and update statements on the one
 * table the result came from. FindUpdateTable works out the quoted table, the quoted column names
 * and the columns that identify a row; Post relies on that state and does nothing while the table
 * is empty. The names, the text flags and the rows given to Post are all indexed by result column,
 * so the rows must come from the query last analysed. Values travel as bound parameters, while
 * names are quoted into the SQL text.
 */
#include "db/UCachedUpdates.h"

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"

namespace mt {

namespace {

// Names straight from the engine: always quoted, since the helper keeps a name in brackets as it is.
std::string Quote(const std::string& name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }

// The words are searched for anywhere in the type, so "nvarchar(20)" counts through CHAR, while
// "INTEGER" or an empty type does not.
bool HasTextAffinity(const std::string& declared) {
    const std::string t = UpperCase(declared);
    return t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
           t.find("TEXT") != std::string::npos;
}

// One statement with its parameters; the rows it changed. Raises the database's message.
int Execute(TSqliteConnection& connection, const std::string& sql, const std::vector<TCellValue>& params) {
    TSqliteQuery statement(connection);
    statement.Prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const TCellValue& v = params[i];
        // SQLite numbers parameters from 1, so params[0] binds to the first "?".
        const int n = static_cast<int>(i + 1);
        switch (v.type) {
            case TSqliteValueType::svtNull: statement.BindNull(n); break;
            case TSqliteValueType::svtInteger: statement.BindInteger(n, v.integer); break;
            case TSqliteValueType::svtFloat: statement.BindFloat(n, v.real); break;
            case TSqliteValueType::svtBlob: statement.BindBlob(n, v.bytes.data(), v.bytes.size()); break;
            case TSqliteValueType::svtText: statement.BindText(n, v.bytes); break;
        }
    }
    statement.Step();
    statement.Close();
    return static_cast<int>(SqliteChanges(connection));
}

}  // namespace

void TCachedUpdates::Clear() {
    table_.clear();
    columns_.clear();
    keyColumns_.clear();
    textColumns_.clear();
}

void TCachedUpdates::FindUpdateTable(const TSqliteQuery& query) {
    Clear();
    const auto count = static_cast<std::size_t>(query.FieldCount());
    columns_.assign(count, {});
    textColumns_.assign(count, false);
    std::string database, table;
    for (std::size_t i = 0; i < count; ++i) {
        const int field = static_cast<int>(i);
        const std::string t = query.FieldOriginTable(field);
        if (t.empty()) continue;
        // The database is compared too, since attached databases can hold tables of the same name.
        const std::string d = query.FieldOriginDatabase(field);
        if (!table.empty() && (t != table || d != database)) {  // a join: read only
            columns_.assign(count, {});
            return;
        }
        table = t;
        database = d;
        columns_[i] = query.FieldOriginName(field);
        textColumns_[i] = HasTextAffinity(query.FieldDeclaredType(field));
    }
    if (table.empty()) return;
    // The primary key, when the result holds all of it, finds a row by itself.
    std::vector<std::string> key;
    {
        TSqliteQuery info(query.Connection());
        info.Open("select name, pk from " + Quote(database) + ".pragma_table_info(?) where pk > 0 order by pk",
                  {table});
        for (; !info.Eof(); info.Next()) key.push_back(info.AsString(0));
    }
    // A partial key could match several rows, so one missing column drops the whole key: with key
    // (a, b) and only a in the result, b clears the list and the fallback below takes every table
    // column. A table without a declared key takes the same fallback.
    for (const std::string& k : key) {
        int found = -1;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (SameText(columns_[i], k)) found = static_cast<int>(i);
        if (found < 0) {
            keyColumns_.clear();
            break;
        }
        keyColumns_.push_back(found);
    }
    if (keyColumns_.empty())
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!columns_[i].empty()) keyColumns_.push_back(static_cast<int>(i));
    // Quoting waits until here because the key names above are compared unquoted.
    for (std::string& c : columns_)
        if (!c.empty()) c = Quote(c);
    // Assigned last, so each early return above leaves a result that IsEditable reports as read
    // only.
    table_ = Quote(database) + "." + Quote(table);
}

// Uses "is" rather than "=", because "= NULL" matches no row while "is" also matches a stored
// NULL. The values are appended to params, so the condition must stand after any other
// placeholders in the statement.
std::string TCachedUpdates::KeyCondition(std::vector<TCellValue>& params, const TCellRow& stored) const {
    std::string where;
    for (int k : keyColumns_) {
        if (!where.empty()) where += " and ";
        where += columns_[static_cast<std::size_t>(k)] + " is ?";
        params.push_back(stored[static_cast<std::size_t>(k)]);
    }
    return where;
}

void TCachedUpdates::Post(TSqliteConnection& db, const std::vector<TCellRow>& deleted,
                          const std::vector<TPostedRow>& rows) const {
    if (!IsEditable()) return;
    // Each change must meet exactly one row: a result without its key could otherwise change
    // several rows that look the same.
    auto one = [](int changed) {
        if (changed != 1)
            throw Exception(changed == 0 ? "The row to update was not found; it may have been changed or deleted."
                                         : "The row to update is not unique; add the table's key to the query.");
    };
    // A savepoint also works inside a transaction that is already open, where "begin" would fail.
    Execute(db, "savepoint marrowtab_post", {});
    try {
        for (const TCellRow& stored : deleted) {
            std::vector<TCellValue> params;
            const std::string where = KeyCondition(params, stored);
            one(Execute(db, "delete from " + table_ + " where " + where, params));
        }
        for (const TPostedRow& row : rows) {
            const TCellRow& values = *row.values;
            std::vector<TCellValue> params;
            std::string names, marks, sets;
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                if (columns_[c].empty()) continue;
                if (row.inserted) {
                    // A NULL is left out so that the column's default can apply; a new row of
                    // nothing but NULLs becomes "default values".
                    if (values[c].type == TSqliteValueType::svtNull) continue;
                    names += (names.empty() ? "" : ",") + columns_[c];
                    marks += marks.empty() ? "?" : ",?";
                    params.push_back(values[c]);
                } else if (row.original && (*row.original)[c] != values[c]) {
                    sets += (sets.empty() ? "" : ", ") + columns_[c] + " = ?";
                    params.push_back(values[c]);
                }
            }
            if (row.inserted) {
                Execute(db,
                        names.empty() ? "insert into " + table_ + " default values"
                                      : "insert into " + table_ + " (" + names + ") values (" + marks + ")",
                        params);
            } else if (!sets.empty()) {
                // The row is looked up by the values it was read with, so an edited key column
                // still finds its old row. The key values follow the set values in params,
                // matching the order of the placeholders.
                const std::string where = KeyCondition(params, *row.original);
                one(Execute(db, "update " + table_ + " set " + sets + " where " + where, params));
            }
        }
    } catch (const std::exception& e) {
        const std::string message = e.what();
        try {
            // "rollback to" undoes the changes but keeps the savepoint open, so it must be
            // released as well.
            SqliteExecute(db, "rollback to marrowtab_post; release marrowtab_post");
        } catch (const std::exception&) {
            // The first error is the one to report.
        }
        throw Exception(message);
    }
    Execute(db, "release marrowtab_post", {});
}

}  // namespace mt
