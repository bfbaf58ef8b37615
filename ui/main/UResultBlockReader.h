#pragma once
// Reads a query's rows a block at a time on a thread of its own, for a grid that shows a window
// onto the result: the rows are counted first, then the blocks the view asks for are read with
// LIMIT/OFFSET, newest wish first. Each block is a statement of its own that is reset at once, so
// no read lock outlives a block. The reading uses a second, read-only connection to the same file,
// or the window's own connection where a second one would not see the rows (an open transaction,
// temporary objects, a database in memory).
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mt {
class TSqliteConnection;
class TSqliteQuery;
}  // namespace mt

namespace mt::ui {

using TResultRow = std::vector<QVariant>;

// The statement that reads `statement`'s rows from ?2 on, at most ?1 of them.
std::string BlockReadSQL(const std::string& statement);
// Up to max rows from the query's current row on: integers as qlonglong, reals as double, texts as
// QString, blobs as QByteArray, NULL as an invalid QVariant. Safe on any thread.
std::vector<TResultRow> ReadResultRows(TSqliteQuery& query, std::size_t max, const std::atomic<bool>* stop = nullptr);

class TResultBlockReader {
public:
    struct TEvents {
        // All called on the reading thread.
        std::function<void(std::int64_t rows)> counted;  // -1 when the count failed or was stopped
        std::function<void(std::int64_t block, std::vector<TResultRow> rows)> blockRead;
        std::function<void(const std::string& message)> failed;  // a block could not be read
        std::function<void(bool busy)> busyChanged;
    };

    // Starts the thread; it counts the rows unless count is false.
    TResultBlockReader(TSqliteConnection& connection, std::string statement, std::size_t blockRows, bool count,
                       TEvents events);
    // Interrupts what is being read and waits for the thread.
    ~TResultBlockReader();
    TResultBlockReader(const TResultBlockReader&) = delete;
    TResultBlockReader& operator=(const TResultBlockReader&) = delete;

    // The blocks the view wants, most urgent first; replaces the wishes not yet read.
    void Want(std::vector<std::int64_t> blocks);
    // Counts again (after an interrupted count, or when the rows changed).
    void Recount();
    // Stops the statement being read at once and drops every wish.
    void Interrupt();
    bool Busy() const { return busy_; }
    // Whether the rows are read on a connection of their own.
    bool OwnConnection() const { return ownConnection_; }

private:
    void Work();
    TSqliteConnection& Reading();

    TSqliteConnection& connection_;
    std::unique_ptr<TSqliteConnection> reader_;
    const std::string statement_;
    const std::size_t blockRows_;
    TEvents events_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::int64_t> wishes_;
    bool count_ = false;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> ownConnection_{false};
    std::atomic<bool> readingStarted_{false};
    std::thread thread_;
};

}  // namespace mt::ui
