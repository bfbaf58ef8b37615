#include "ui/main/USqlRunner.h"

#include <sqlite3.h>

#include <algorithm>

#include "app/base/UErrors.h"
#include "app/base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt::ui {

namespace {

// Whether nothing but blanks, comments and ";" is left.
bool NothingLeft(const char* p) {
    const std::string rest(p);
    return SkipBlanksAndComments(rest, 0, true) == rest.size();
}

std::string WithoutTrailingSemicolons(std::string text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == ';')) text.pop_back();
    return text;
}

}  // namespace

std::size_t SkipBlanksAndComments(const std::string& text, std::size_t i, bool semicolons) {
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) <= ' ' || (semicolons && text[i] == ';')) ++i;
        else if (text.compare(i, 2, "--") == 0) i = std::min(text.find('\n', i), text.size());
        else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else break;
    }
    return i;
}

std::string RecordCountSQL(const std::string& query) {
    return "select count(*) from (\n" + WithoutTrailingSemicolons(query) + "\n)";
}

TSqlRunner::~TSqlRunner() { Stop(); }

void TSqlRunner::Start(TSqliteConnection& connection, TSqlRunRequest request,
                       std::function<void(std::int64_t)> progress, std::function<void(TSqlRunOutcome)> done) {
    Stop();
    connection_ = &connection;
    cancelled_ = false;
    running_ = true;
    thread_ = std::thread([this, request = std::move(request), progress = std::move(progress), done = std::move(done)] {
        TSqlRunOutcome outcome = Run(*connection_, request, progress, &cancelled_);
        running_ = false;
        done(std::move(outcome));
    });
}

void TSqlRunner::Cancel() {
    cancelled_ = true;
    if (running_ && connection_ && connection_->Handle()) sqlite3_interrupt(connection_->Handle());
}

void TSqlRunner::Stop() {
    if (!thread_.joinable()) return;
    Cancel();
    thread_.join();
}

TSqlRunOutcome TSqlRunner::Run(TSqliteConnection& connection, const TSqlRunRequest& request,
                               const std::function<void(std::int64_t)>& progress, const std::atomic<bool>* cancelled) {
    TSqlRunOutcome out;
    sqlite3* db = connection.Handle();
    auto stopped = [&] { return cancelled && cancelled->load(); };
    auto fail = [&](const std::string& message) {
        if (stopped()) out.cancelled = true;
        else out.error = message;
    };
    if (!db) {
        out.error = "Connection is not opened";
        return out;
    }
    if (!request.script) {
        if (request.countRecords) {
            // Counting by a statement of its own: the rows themselves are read only as shown.
            const std::string sql = RecordCountSQL(request.text);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && stmt &&
                sqlite3_step(stmt) == SQLITE_ROW)
                out.recordCount = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
            if (stopped()) {
                out.cancelled = true;
                return out;
            }
        }
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        try {
            auto query = std::make_unique<TSqliteQuery>(connection);
            query->Open(request.text);
            out.firstRows = TQueryResultModel::ReadBlock(*query, TQueryResultModel::kBlockSize);
            out.query = std::move(query);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        out.affected = sqlite3_total_changes64(db) - before;
        return out;
    }

    const std::string& text = request.text;
    const char* rest = text.c_str();
    while (*rest && !stopped()) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, rest, -1, &stmt, &tail) != SQLITE_OK) {
            fail(sqlite3_errmsg(db));
            break;
        }
        rest = tail;
        if (!stmt) continue;  // blanks or a comment
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && NothingLeft(rest)) {
            // The last statement's rows are the result.
            auto query = std::make_unique<TSqliteQuery>(connection);
            query->Adopt(stmt);
            try {
                out.firstRows = TQueryResultModel::ReadBlock(*query, TQueryResultModel::kBlockSize);
                out.query = std::move(query);
            } catch (const std::exception& e) {
                fail(e.what());
            }
            break;
        }
        const bool returnedRows = rc == SQLITE_ROW;
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
        const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        if (!message.empty()) {
            fail(message);
            break;
        }
        const sqlite3_int64 changed = sqlite3_total_changes64(db) - before;
        if (!returnedRows && changed > 0) {
            out.affected += changed;
            if (progress && out.affected % 1000 == 0) progress(out.affected);
        }
    }
    if (stopped() && out.error.empty()) out.cancelled = true;
    return out;
}

}  // namespace mt::ui
