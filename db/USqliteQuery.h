#pragma once
// A forward-only query over an open connection: steps rows one at a time and renders every value
// as text. Nothing but the current row is held in memory. This module and the connection are the
// only code that calls SQLite; the layers above reach it through them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace mt {

class TSqliteConnection;

enum class TSqliteValueType { svtNull, svtInteger, svtFloat, svtText, svtBlob };

class TSqliteQuery {
public:
    explicit TSqliteQuery(TSqliteConnection& connection);
    ~TSqliteQuery();
    TSqliteQuery(const TSqliteQuery&) = delete;
    TSqliteQuery& operator=(const TSqliteQuery&) = delete;

    // Prepares the statement and steps to the first row; raises the engine's message.
    void Open(const std::string& sql, const std::vector<std::string>& params = {});
    // Compiles the first statement of the text from `from` up to `end`, without running it, and
    // returns where the rest of the text starts (`end` when nothing follows, or from a zero byte
    // on, which ends SQL text). Blanks and comments alone compile to no statement: Active() is
    // false then. Raises the engine's message.
    const char* Prepare(const char* from, const char* end);
    // Compiles the text's first statement; the rest of the text is ignored.
    void Prepare(const std::string& sql) { Prepare(sql.data(), sql.data() + sql.size()); }
    // Runs the prepared statement to its next row: true on a row, false when it is done (Eof()
    // from then on; a done statement is not run again). Raises the engine's message.
    bool Step();
    void Close();
    bool Active() const { return stmt_ != nullptr; }
    // The prepared statement never writes to the database.
    bool ReadOnly() const;
    // Back to before the first row, the parameters kept; the statement's read lock is let go.
    void Reset();
    TSqliteConnection& Connection() const { return connection_; }
    // True when the query has no current row (past the last one, or empty).
    bool Eof() const { return eof_; }
    void Next() { Step(); }

    // Parameters of the prepared statement, numbered from 1; the values are copied.
    void BindNull(int number);
    void BindInteger(int number, std::int64_t value);
    void BindFloat(int number, double value);
    void BindText(int number, std::string_view text);
    void BindBlob(int number, const void* bytes, std::size_t size);

    int FieldCount() const;
    std::string FieldName(int index) const;
    // Declared type of a result column taken straight from a table column ("" otherwise).
    std::string FieldDeclaredType(int index) const;
    int FieldIndex(const std::string& name) const;  // -1 when absent (names matched without case)
    // Where a result column comes from: database ("main"), table and column; "" for an expression.
    std::string FieldOriginDatabase(int index) const;
    std::string FieldOriginTable(int index) const;
    std::string FieldOriginName(int index) const;

    TSqliteValueType ValueType(int index) const;
    bool IsNull(int index) const { return ValueType(index) == TSqliteValueType::svtNull; }
    // The value as text: integers in decimal, reals as the shortest text that reads back to the
    // same double, text as stored, blobs as their raw bytes, NULL as the empty text.
    std::string AsString(int index) const;
    std::string AsString(const std::string& name) const;
    std::int64_t AsInteger(int index) const;
    double AsFloat(int index) const;
    // The value as the export reads it, into the caller's buffer (its storage reused): as
    // AsString, but blobs as upper-case hex; the empty text when there is no current row. One
    // call a value on the export's reading thread, so the type is looked at here only once.
    void ValueTextTo(int index, std::string& out) const;

private:
    TSqliteConnection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
};

// Shortest decimal text that reads back as the same double ("0.1", "1e+300", "3").
std::string FormatDouble(double value);

// Calls on the connection as a whole; a closed connection does nothing and counts 0.
// Rows changed by the last insert, update or delete that finished.
std::int64_t SqliteChanges(const TSqliteConnection& connection);
// Rows changed since the connection opened, by every statement and trigger.
std::int64_t SqliteTotalChanges(const TSqliteConnection& connection);
// Makes the statement running on another thread stop soon with "interrupted": the one call that
// is safe while that thread uses the connection.
void SqliteInterrupt(const TSqliteConnection& connection);
// Takes (true) or gives back (false) the connection's own lock, which every call on the connection
// takes; it is recursive, so a thread holding it across many calls only counts up in each.
void SqliteLock(const TSqliteConnection& connection, bool lock);
// Runs statements that return no rows; raises the engine's message.
void SqliteExecute(const TSqliteConnection& connection, const std::string& sql);

}  // namespace mt
