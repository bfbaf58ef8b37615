#pragma once
// Edits of a query result kept until they are posted: where the rows go back to (one table, the
// columns that come straight from it, the columns that find a row) and the posting itself, in one
// savepoint that either writes every change or none.
#include <cstdint>
#include <string>
#include <vector>

#include "db/USqliteQuery.h"

namespace mt {

class TSqliteConnection;

// A cell as SQLite stores it: text and blobs keep their bytes.
struct TCellValue {
    TSqliteValueType type = TSqliteValueType::svtNull;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;

    static TCellValue Integer(std::int64_t v) { return {TSqliteValueType::svtInteger, v, 0, {}}; }
    static TCellValue Real(double v) { return {TSqliteValueType::svtFloat, 0, v, {}}; }
    static TCellValue Text(std::string v) { return {TSqliteValueType::svtText, 0, 0, std::move(v)}; }
    static TCellValue Blob(std::string v) { return {TSqliteValueType::svtBlob, 0, 0, std::move(v)}; }
    bool operator==(const TCellValue&) const = default;
};
using TCellRow = std::vector<TCellValue>;

// A row of the result as it is to be posted: its values now and, for a stored row that was
// changed, the values it was read with (null when unchanged).
struct TPostedRow {
    const TCellRow* values = nullptr;
    const TCellRow* original = nullptr;
    bool inserted = false;
};

class TCachedUpdates {
public:
    // From an opened query: its rows can be written back when every column that comes from a
    // table comes from the same one. A row is found by the primary key when the result holds all
    // of it, else by every column of the table.
    void FindUpdateTable(const TSqliteQuery& query);
    void Clear();

    // The quoted table, or empty when the rows cannot be written back.
    const std::string& Table() const { return table_; }
    bool IsEditable() const { return !table_.empty(); }
    // Whether result column c is a column of the table (not an expression).
    bool IsTableColumn(std::size_t c) const { return c < columns_.size() && !columns_[c].empty(); }
    // Whether result column c keeps texts (an emptied cell stays an empty text, not NULL).
    bool KeepsText(std::size_t c) const { return c < textColumns_.size() && textColumns_[c]; }

    // The deleted rows (as read), then the inserted and changed rows in result order, in one
    // savepoint. Each delete and update must meet exactly one row. On any failure nothing is
    // written and the database's (or the check's) message is raised.
    void Post(TSqliteConnection& connection, const std::vector<TCellRow>& deleted,
              const std::vector<TPostedRow>& rows) const;

private:
    std::string KeyCondition(std::vector<TCellValue>& params, const TCellRow& stored) const;

    // The quoted table, each column's quoted name in it ("" for an expression), the key columns,
    // and whether each column's type keeps texts.
    std::string table_;
    std::vector<std::string> columns_;
    std::vector<int> keyColumns_;
    std::vector<bool> textColumns_;
};

}  // namespace mt
