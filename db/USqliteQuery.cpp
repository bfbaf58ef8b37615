/*
 * Runs one prepared SQLite statement at a time over a borrowed connection and turns the current
 * row's columns into text or numbers. Prepare compiles, the Bind calls fill parameters, Step moves
 * to a row, and the value readers look at that row until the next Step, Reset or Close. The
 * statement handle and the eof_ flag are the shared state: readers check both, so a closed or
 * finished query yields empty or zero values. The free functions at the end act on the
 * connection's handle and do nothing when it is closed, except SqliteExecute, which raises.
 */
#include "db/USqliteQuery.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"

namespace mt {

// NaN and the infinities get fixed spellings here, because std::to_chars would write "inf" rather
// than "Inf". Finite values take its shortest form, so 3.0 gives "3". It adds no terminating zero,
// hence the string is built up to r.ptr.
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
    Prepare(sql);
    if (!stmt_) throw Exception("Statement is empty");
    // SQLite numbers parameters from 1, so params[0] goes to number 1. Binding has to come before
    // Step, since a running statement refuses new values.
    for (std::size_t i = 0; i < params.size(); ++i) BindText(static_cast<int>(i + 1), params[i]);
    Step();
}

// The previous statement is finalized first, so it is gone even when this call raises. For "SELECT
// 1; SELECT 2" the result points just after the semicolon, and a caller passes it back as the next
// from.
const char* TSqliteQuery::Prepare(const char* from, const char* end) {
    Close();
    sqlite3* db = connection_.Handle();
    if (!db) throw Exception("Connection is not opened");
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, from, static_cast<int>(end - from), &stmt_, &tail) != SQLITE_OK) {
        const std::string message = SqliteErrorText(db);
        Close();
        throw Exception(message);
    }
    // A compiled statement starts with eof_ false although no row is there yet; blank text starts
    // finished, so Step returns false at once.
    eof_ = stmt_ == nullptr;
    // SQLite stops at a zero byte; handing back the same place would have a script loop forever.
    return tail && tail < end && *tail != '\0' ? tail : end;
}

bool TSqliteQuery::Step() {
    if (!stmt_ || eof_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Set before the raise, so a failed statement also counts as finished. Without this flag
    // another sqlite3_step would restart the statement, and an INSERT would run twice.
    eof_ = true;
    if (rc != SQLITE_DONE) throw Exception(SqliteErrorText(connection_.Handle()));
    return false;
}

bool TSqliteQuery::ReadOnly() const { return stmt_ && sqlite3_stmt_readonly(stmt_); }

void TSqliteQuery::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    // Clearing the flag lets Step run the statement again, as in a loop of bind, Step and Reset.
    eof_ = false;
}

void TSqliteQuery::Close() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
}

void TSqliteQuery::BindNull(int number) { sqlite3_bind_null(stmt_, number); }

void TSqliteQuery::BindInteger(int number, std::int64_t value) { sqlite3_bind_int64(stmt_, number, value); }

void TSqliteQuery::BindFloat(int number, double value) { sqlite3_bind_double(stmt_, number, value); }

// The length is passed, so the text needs no terminating zero. A view whose data pointer is null
// binds NULL, not the empty text.
void TSqliteQuery::BindText(int number, std::string_view text) {
    sqlite3_bind_text(stmt_, number, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void TSqliteQuery::BindBlob(int number, const void* bytes, std::size_t size) {
    sqlite3_bind_blob(stmt_, number, bytes, static_cast<int>(size), SQLITE_TRANSIENT);
}

// Column details come from the compiled statement, not from a row, so they remain readable after
// the last row.
int TSqliteQuery::FieldCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string TSqliteQuery::FieldName(int index) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    return n ? n : "";
}

std::string TSqliteQuery::FieldDeclaredType(int index) const {
    const char* t = stmt_ ? sqlite3_column_decltype(stmt_, index) : nullptr;
    return t ? t : "";
}

// When two columns share a name, the leftmost one is found.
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

// For "SELECT a AS b" this gives "a", while FieldName gives "b".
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
            // The text is fetched before its byte count, so the count belongs to the UTF-8 form.
            // Using the count keeps zero bytes inside the text.
            const auto* p = sqlite3_column_text(stmt_, index);
            return std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
        }
        case TSqliteValueType::svtBlob: {
            const void* p = sqlite3_column_blob(stmt_, index);
            const int n = sqlite3_column_bytes(stmt_, index);
            // SQLite returns a null pointer for a blob of length zero.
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

// SQLite converts other types itself: the text "12abc" reads as 12 and NULL as 0.
std::int64_t TSqliteQuery::AsInteger(int index) const {
    return stmt_ && !eof_ ? sqlite3_column_int64(stmt_, index) : 0;
}

double TSqliteQuery::AsFloat(int index) const { return stmt_ && !eof_ ? sqlite3_column_double(stmt_, index) : 0; }

void TSqliteQuery::ValueTextTo(int index, std::string& out) const {
    // Cleared first, so NULL, an empty blob and a missing row all leave the buffer empty.
    out.clear();
    if (!stmt_ || eof_) return;
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER: {
            // The longest 64-bit integer takes 20 characters, sign included.
            char buf[24];
            const auto r =
                std::to_chars(buf, buf + sizeof buf, static_cast<long long>(sqlite3_column_int64(stmt_, index)));
            out.assign(buf, r.ptr);
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt_, index);
            // The shortest form of a double needs at most 24 characters.
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, d);
            if (std::isfinite(d)) out.assign(buf, r.ptr);
            else out = FormatDouble(d);
            break;
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
            out.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
            break;
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
            const int n = sqlite3_column_bytes(stmt_, index);
            if (p) out = BytesToHex(std::string_view(p, static_cast<std::size_t>(n)));
            break;
        }
        default: break;
    }
}

std::int64_t SqliteChanges(const TSqliteConnection& connection) {
    sqlite3* db = connection.Handle();
    return db ? sqlite3_changes64(db) : 0;
}

std::int64_t SqliteTotalChanges(const TSqliteConnection& connection) {
    sqlite3* db = connection.Handle();
    return db ? sqlite3_total_changes64(db) : 0;
}

void SqliteInterrupt(const TSqliteConnection& connection) {
    if (sqlite3* db = connection.Handle()) sqlite3_interrupt(db);
}

// Each call with true needs one with false from the same thread, with the connection kept open in
// between: once it is closed, the early return skips the release.
void SqliteLock(const TSqliteConnection& connection, bool lock) {
    sqlite3* db = connection.Handle();
    if (!db) return;
    if (lock) sqlite3_mutex_enter(sqlite3_db_mutex(db));
    else sqlite3_mutex_leave(sqlite3_db_mutex(db));
}

// Statements run in order up to the first failure; outside a transaction, the ones before it stay
// in effect.
void SqliteExecute(const TSqliteConnection& connection, const std::string& sql) {
    sqlite3* db = connection.Handle();
    if (!db) throw Exception("Connection is not opened");
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw Exception(SqliteErrorText(db));
}

}  // namespace mt
