#pragma once
// A forward-only query over an open connection: steps rows one at a time and renders every value
// as text. Nothing but the current row is held in memory.
#include <cstdint>
#include <string>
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
    // Takes over a statement already stepped once to its first row (from a script run).
    void Adopt(sqlite3_stmt* stmt);
    void Close();
    bool Active() const { return stmt_ != nullptr; }
    TSqliteConnection& Connection() const { return connection_; }
    // True when the query has no current row (past the last one, or empty).
    bool Eof() const { return eof_; }
    void Next();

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

private:
    TSqliteConnection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
};

// Shortest decimal text that reads back as the same double ("0.1", "1e+300", "3").
std::string FormatDouble(double value);

}  // namespace mt
