/*
 * Feeds a script to SQLite one statement at a time: each prepare compiles the first statement of
 * the remaining text and reports where the next begins. Execute returns true or throws, and
 * statements before a failing one have already run.
 */
#include "db/UUniSqlExecutor.h"

#include <sqlite3.h>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "db/USqliteConnection.h"

namespace mt {

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::Global().Debug(MaskSqlKeys(sql));
    success_ = true;
    sqlite3* db = connection_ ? connection_->Handle() : nullptr;
    if (!db) throw Exception("Connection is not opened");
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &stmt, &next);
        if (rc != SQLITE_OK) {
            success_ = false;
            throw Exception(MaskSqlKeysIn(SqliteErrorText(db), sql));
        }
        tail = next;
        if (!stmt) continue;  // blank text or a comment
        // Rows are stepped over and dropped, since a statement has finished only at SQLITE_DONE.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            // Read before finalizing, which can change the connection's error text.
            const std::string message = MaskSqlKeysIn(SqliteErrorText(db), sql);
            sqlite3_finalize(stmt);
            success_ = false;
            throw Exception(message);
        }
        sqlite3_finalize(stmt);
    }
    return success_;
}

}  // namespace mt
