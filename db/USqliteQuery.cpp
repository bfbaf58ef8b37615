#include "db/USqliteQuery.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>

#include "app/base/UErrors.h"
#include "app/base/UStrUtils.h"
#include "db/USqliteConnection.h"

namespace mt {

std::string FormatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

TSqliteQuery::TSqliteQuery(TSqliteConnection& connection) : connection_(connection) {}
TSqliteQuery::~TSqliteQuery() { Close(); }

void TSqliteQuery::Open(const std::string& sql, const std::vector<std::string>& params) {
    Close();
    sqlite3* db = connection_.Handle();
    if (!db) throw Exception("Connection is not opened");
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        const std::string message = SqliteErrorText(db);
        Close();
        throw Exception(message);
    }
    if (!stmt_) throw Exception("Statement is empty");
    for (std::size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt_, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                          SQLITE_TRANSIENT);
    eof_ = false;
    Next();
}

void TSqliteQuery::Adopt(sqlite3_stmt* stmt) {
    Close();
    stmt_ = stmt;
    eof_ = stmt_ == nullptr;
}

void TSqliteQuery::Close() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
}

void TSqliteQuery::Next() {
    if (!stmt_ || eof_) return;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return;
    eof_ = true;
    if (rc != SQLITE_DONE) throw Exception(SqliteErrorText(connection_.Handle()));
}

int TSqliteQuery::FieldCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string TSqliteQuery::FieldName(int index) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    return n ? n : "";
}

std::string TSqliteQuery::FieldDeclaredType(int index) const {
    const char* t = stmt_ ? sqlite3_column_decltype(stmt_, index) : nullptr;
    return t ? t : "";
}

int TSqliteQuery::FieldIndex(const std::string& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (SameText(FieldName(i), name)) return i;
    return -1;
}

std::string TSqliteQuery::FieldOriginDatabase(int index) const {
    const char* n = stmt_ ? sqlite3_column_database_name(stmt_, index) : nullptr;
    return n ? n : "";
}

std::string TSqliteQuery::FieldOriginTable(int index) const {
    const char* n = stmt_ ? sqlite3_column_table_name(stmt_, index) : nullptr;
    return n ? n : "";
}

std::string TSqliteQuery::FieldOriginName(int index) const {
    const char* n = stmt_ ? sqlite3_column_origin_name(stmt_, index) : nullptr;
    return n ? n : "";
}

TSqliteValueType TSqliteQuery::ValueType(int index) const {
    if (!stmt_ || eof_) return TSqliteValueType::svtNull;
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER: return TSqliteValueType::svtInteger;
        case SQLITE_FLOAT: return TSqliteValueType::svtFloat;
        case SQLITE_TEXT: return TSqliteValueType::svtText;
        case SQLITE_BLOB: return TSqliteValueType::svtBlob;
        default: return TSqliteValueType::svtNull;
    }
}

std::string TSqliteQuery::AsString(int index) const {
    switch (ValueType(index)) {
        case TSqliteValueType::svtInteger: return std::to_string(sqlite3_column_int64(stmt_, index));
        case TSqliteValueType::svtFloat: return FormatDouble(sqlite3_column_double(stmt_, index));
        case TSqliteValueType::svtText: {
            const auto* p = sqlite3_column_text(stmt_, index);
            return std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
        }
        case TSqliteValueType::svtBlob: {
            const void* p = sqlite3_column_blob(stmt_, index);
            const int n = sqlite3_column_bytes(stmt_, index);
            return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
        }
        default: return {};
    }
}

std::string TSqliteQuery::AsString(const std::string& name) const {
    const int i = FieldIndex(name);
    if (i < 0) throw Exception("Field '" + name + "' not found");
    return AsString(i);
}

std::int64_t TSqliteQuery::AsInteger(int index) const {
    return stmt_ && !eof_ ? sqlite3_column_int64(stmt_, index) : 0;
}

double TSqliteQuery::AsFloat(int index) const { return stmt_ && !eof_ ? sqlite3_column_double(stmt_, index) : 0; }

}  // namespace mt
