#pragma once
// Runs the SQL window's text on a thread of its own, so the window stays responsive and Cancel
// can interrupt the statement (interrupting is the one call safe from another thread).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/main/UQueryResultModel.h"

namespace mt {
class TSqliteConnection;
class TSqliteQuery;
}  // namespace mt

namespace mt::ui {

// The statement that counts a query's rows without reading them.
std::string RecordCountSQL(const std::string& query);
// The statement without the blanks and semicolons after it, to be wrapped in another.
std::string WithoutTrailingSemicolons(std::string text);
// Where the text's first statement starts: blanks and comments skipped, and ";" too when asked.
std::size_t SkipBlanksAndComments(const std::string& text, std::size_t from, bool semicolons);

struct TSqlRunRequest {
    std::string text;
    bool script = false;  // statements in order; else one query
    bool countRecords = false;
};

// What one statement of a run did.
struct TSqlStatementOutcome {
    std::string text;           // the statement, trimmed
    std::int64_t affected = 0;  // rows it changed
    bool returnedRows = false;
    std::string error;  // why it failed; empty when it ran
};

struct TSqlRunOutcome {
    std::unique_ptr<TSqliteQuery> query;  // open when the text returned a result set
    std::string statement;                // the statement whose rows the query holds
    bool windowed = false;                // its rows can be read again in blocks
    std::vector<TResultRow> firstRows;    // the query's first block, read on the thread
    std::int64_t recordCount = -1;        // -1 when not counted
    std::int64_t affected = 0;            // rows changed by statements that returned no rows
    std::string error;
    bool cancelled = false;
    std::vector<TSqlStatementOutcome> statements;  // in the order they ran
};

// Whether the text holds more than one statement (blanks, comments and ";" apart); compiles
// nothing.
bool HasSeveralStatements(const std::string& text);

class TSqlRunner {
public:
    ~TSqlRunner();
    // progress gets the changed-row count at every multiple of 1000; done gets the outcome. Both
    // are called on the runner's thread.
    void Start(TSqliteConnection& connection, TSqlRunRequest request, std::function<void(std::int64_t)> progress,
               std::function<void(TSqlRunOutcome)> done);
    bool Running() const { return running_; }
    void Cancel();
    // Cancels and waits for the thread to end.
    void Stop();

    // The same work on the calling thread.
    static TSqlRunOutcome Run(TSqliteConnection& connection, const TSqlRunRequest& request,
                              const std::function<void(std::int64_t)>& progress,
                              const std::atomic<bool>* cancelled = nullptr);

private:
    TSqliteConnection* connection_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
};

}  // namespace mt::ui
