#include "ui/main/USqlRunner.h"

#include <algorithm>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt::ui {

namespace {

// Whether nothing but blanks, comments and ";" is left.
bool NothingLeft(const char* p) {
    const std::string rest(p);
    return SkipBlanksAndComments(rest, 0, true) == rest.size();
}

}  // namespace

// "select 1 ; " becomes "select 1". The cast matters where char is signed: UTF-8 bytes above 127
// would be negative and be cut off as blanks.
std::string WithoutTrailingSemicolons(std::string text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == ';')) text.pop_back();
    return text;
}

// For "-- a\n;select" from 0 the result is 6 with semicolons and 5 without. A comment that is
// never closed runs to the end of the text, so the result is then text.size().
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

bool HasSeveralStatements(const std::string& text) {
    // A ";" outside quotes, comments and brackets ends a statement; what follows must be empty.
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (text.compare(i, 2, "--") == 0 || text.compare(i, 2, "/*") == 0) {
            i = SkipBlanksAndComments(text, i, false) - 1;
        } else if (c == ';') {
            return SkipBlanksAndComments(text, i, true) < text.size();
        }
    }
    return false;
}

// A semicolon inside the brackets would be a syntax error, so trailing ones go. The line break
// before the closing bracket keeps a final -- comment from swallowing it.
std::string RecordCountSQL(const std::string& query) {
    return "select count(*) from (\n" + WithoutTrailingSemicolons(query) + "\n)";
}

TSqlRunner::~TSqlRunner() { Stop(); }

void TSqlRunner::Start(TSqliteConnection& connection, TSqlRunRequest request,
                       std::function<void(std::int64_t)> progress, std::function<void(TSqlRunOutcome)> done) {
    // Joins the old thread first, because assigning to a std::thread that is still joinable ends
    // the program. For the same reason done must not call Start or Stop: it would be joining its
    // own thread.
    Stop();
    connection_ = &connection;
    // Both flags are set before the thread exists, so a Cancel right after Start is not
    // overwritten.
    cancelled_ = false;
    running_ = true;
    thread_ = std::thread([this, request = std::move(request), progress = std::move(progress), done = std::move(done)] {
        TSqlRunOutcome outcome = Run(*connection_, request, progress, &cancelled_);
        // Cleared before done is called, so Running() is already false there.
        running_ = false;
        done(std::move(outcome));
    });
}

void TSqlRunner::Cancel() {
    // The flag goes first: when the interrupted statement raises, Run finds it set and reports a
    // cancelled run, not an error.
    cancelled_ = true;
    if (running_ && connection_) SqliteInterrupt(*connection_);
}

void TSqlRunner::Stop() {
    if (!thread_.joinable()) return;
    Cancel();
    thread_.join();
}

TSqlRunOutcome TSqlRunner::Run(TSqliteConnection& connection, const TSqlRunRequest& request,
                               const std::function<void(std::int64_t)>& progress, const std::atomic<bool>* cancelled) {
    TSqlRunOutcome out;
    auto stopped = [&] { return cancelled && cancelled->load(); };
    auto fail = [&](const std::string& message) {
        if (stopped()) out.cancelled = true;
        else out.error = message;
    };
    if (!connection.Connected()) {
        out.error = "Connection is not opened";
        return out;
    }
    if (!request.script) {
        if (request.countRecords) {
            // Counting by a statement of its own: the rows themselves are read only as shown.
            try {
                TSqliteQuery count(connection);
                count.Open(RecordCountSQL(request.text));
                if (!count.Eof()) out.recordCount = count.AsInteger(0);
            } catch (const std::exception&) {
                // Left uncounted: the query itself reports what is wrong with it.
            }
            if (stopped()) {
                out.cancelled = true;
                return out;
            }
        }
        const std::int64_t before = SqliteTotalChanges(connection);
        try {
            auto query = std::make_unique<TSqliteQuery>(connection);
            query->Open(request.text);
            out.firstRows = TQueryResultModel::ReadBlock(*query, TQueryResultModel::kBlockSize);
            out.windowed = TQueryResultModel::CanReadInBlocks(connection, request.text);
            out.statement = request.text;
            out.query = std::move(query);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        out.affected = SqliteTotalChanges(connection) - before;
        out.statements.push_back(
            {Trim(request.text), out.affected, out.query != nullptr, out.cancelled ? "cancelled" : out.error});
        if (out.query && out.recordCount < 0 && out.firstRows.size() < TQueryResultModel::kBlockSize)
            out.recordCount = static_cast<std::int64_t>(out.firstRows.size());
        return out;
    }

    const std::string& text = request.text;
    const char* rest = text.c_str();
    const char* const end = rest + text.size();
    auto query = std::make_unique<TSqliteQuery>(connection);
    // The last statement that returned rows, when more statements followed it: its rows are the
    // result if it can be read again.
    std::string lastRows;
    std::vector<TResultRow> lastFirstRows;
    while (rest < end && !stopped()) {
        const char* const from = rest;
        std::int64_t before = SqliteTotalChanges(connection);
        try {
            rest = query->Prepare(rest, end);
            if (!query->Active()) continue;  // blanks or a comment
            const std::string statement(from, rest);
            before = SqliteTotalChanges(connection);
            const bool returnedRows = query->Step();
            if (returnedRows && NothingLeft(rest)) {
                // The last statement's rows are the result.
                out.firstRows = TQueryResultModel::ReadBlock(*query, TQueryResultModel::kBlockSize);
                out.statement = statement;
                out.windowed = TQueryResultModel::CanReadInBlocks(connection, statement);
                out.query = std::move(query);
                out.statements.push_back({Trim(statement), 0, true, {}});
                lastRows.clear();
                break;
            }
            const bool readAgain = returnedRows && TQueryResultModel::CanReadInBlocks(connection, statement);
            if (readAgain) {
                lastRows = statement;
                lastFirstRows = TQueryResultModel::ReadBlock(*query, TQueryResultModel::kBlockSize);
            } else {
                // A statement that writes runs to its end, whatever rows it returns.
                while (query->Step()) {}
            }
            query->Close();
            const std::int64_t changed = SqliteTotalChanges(connection) - before;
            out.statements.push_back({Trim(statement), returnedRows ? 0 : changed, returnedRows, {}});
            if (!returnedRows && changed > 0) {
                out.affected += changed;
                if (progress && out.affected % 1000 == 0) progress(out.affected);
            }
        } catch (const std::exception& e) {
            fail(e.what());
            const std::string statement(from, rest > from ? rest : end);
            out.statements.push_back(
                {Trim(statement), SqliteTotalChanges(connection) - before, false, stopped() ? "cancelled" : e.what()});
            break;
        }
    }
    if (!out.query && !lastRows.empty() && out.error.empty() && !stopped()) {
        // The rows of a select that other statements followed: compiled again for its columns.
        try {
            auto result = std::make_unique<TSqliteQuery>(connection);
            result->Prepare(lastRows);
            out.query = std::move(result);
            out.statement = lastRows;
            out.windowed = true;
            out.firstRows = std::move(lastFirstRows);
        } catch (const std::exception&) {
            out.query.reset();
        }
    }
    if (stopped() && out.error.empty()) out.cancelled = true;
    // Fewer rows than a block: that is all of them.
    if (out.query && out.recordCount < 0 && out.firstRows.size() < TQueryResultModel::kBlockSize)
        out.recordCount = static_cast<std::int64_t>(out.firstRows.size());
    return out;
}

}  // namespace mt::ui
