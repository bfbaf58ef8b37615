/*
 * Counts a statement's rows and reads them in blocks on one worker thread, handing the results
 * back through callbacks that run on that thread. Construction starts the thread, which picks a
 * connection, compiles the block statement once and then serves requests until the destructor ends
 * it. Want, Recount and Interrupt leave their requests in fields guarded by mutex_; a pending
 * count is taken before pending blocks. The SQL runs with the lock released, so a caller can
 * change its wishes during a read.
 */
#include "ui/main/UResultBlockReader.h"

#include <QByteArray>
#include <QString>

#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "ui/main/USqlRunner.h"

namespace mt::ui {

std::string BlockReadSQL(const std::string& statement) {
    // Line breaks around the statement: a line comment at its end must not swallow the bracket.
    return "select * from (\n" + WithoutTrailingSemicolons(statement) + "\n) limit ?1 offset ?2";
}

// The query must already stand on the first row to read. The stop flag is looked at between rows,
// so a stopped call returns the rows gathered so far; Work looks at the flag again before it
// passes a block on.
std::vector<TResultRow> ReadResultRows(TSqliteQuery& query, std::size_t max, const std::atomic<bool>* stop) {
    std::vector<TResultRow> block;
    const int columns = query.FieldCount();
    while (block.size() < max && !query.Eof() && !(stop && stop->load())) {
        TResultRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            switch (query.ValueType(i)) {
                case TSqliteValueType::svtInteger: row.emplace_back(qlonglong(query.AsInteger(i))); break;
                case TSqliteValueType::svtFloat: row.emplace_back(query.AsFloat(i)); break;
                case TSqliteValueType::svtText: row.emplace_back(QString::fromStdString(query.AsString(i))); break;
                case TSqliteValueType::svtBlob: row.emplace_back(QByteArray::fromStdString(query.AsString(i))); break;
                default: row.emplace_back();
            }
        }
        block.push_back(std::move(row));
        query.Next();
    }
    return block;
}

TResultBlockReader::TResultBlockReader(TSqliteConnection& connection, std::string statement, std::size_t blockRows,
                                       bool count, TEvents events)
    : connection_(connection),
      statement_(std::move(statement)),
      blockRows_(blockRows),
      events_(std::move(events)),
      count_(count) {
    // Started in the body, when every other member is built: Work uses the mutex, the flags and
    // the statement at once.
    thread_ = std::thread([this] { Work(); });
}

// The lock is given back before Interrupt, which takes the same non-recursive mutex. quit_ is set
// first, so the thread leaves its loop as soon as the current statement ends.
TResultBlockReader::~TResultBlockReader() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        wishes_.clear();
    }
    Interrupt();
    wake_.notify_all();
    thread_.join();
}

void TResultBlockReader::Want(std::vector<std::int64_t> blocks) {
    {
        std::lock_guard lock(mutex_);
        wishes_.assign(blocks.begin(), blocks.end());
        // Without this an earlier Interrupt would still hold, and the blocks asked for now would
        // be read and then dropped.
        stop_ = false;
    }
    wake_.notify_all();
}

void TResultBlockReader::Recount() {
    {
        std::lock_guard lock(mutex_);
        count_ = true;
        stop_ = false;
    }
    wake_.notify_all();
}

void TResultBlockReader::Interrupt() {
    {
        std::lock_guard lock(mutex_);
        wishes_.clear();
        count_ = false;
        stop_ = true;
    }
    // Only while a statement of this reader may run: on the window's own connection an interrupt
    // would stop whatever else runs there too.
    if (busy_ && readingStarted_) SqliteInterrupt(ownConnection_ ? *reader_ : connection_);
}

TSqliteConnection& TResultBlockReader::Reading() { return ownConnection_ ? *reader_ : connection_; }

void TResultBlockReader::Work() {
    auto setBusy = [this](bool busy) {
        // The exchange makes busyChanged fire on a real change only, although setBusy(true) is
        // called for each request.
        if (busy_.exchange(busy) != busy && events_.busyChanged) events_.busyChanged(busy);
    };
    setBusy(true);
    // A second handle sees neither an open transaction's changes nor temporary tables, and an
    // in-memory database is another database to it.
    const std::string& file = connection_.database;
    bool ownReader = !connection_.InTransaction() && !file.empty() && file != ":memory:" && file.rfind("file:", 0) != 0;
    // A temporary table may hide a table of the same name from the other handle without failing.
    try {
        // One temporary object of any kind is enough to stay on the window's connection, and so is
        // a failure of this query.
        TSqliteQuery temp(connection_);
        temp.Open("select count(*) from temp.sqlite_schema");
        ownReader = ownReader && temp.AsInteger(0) == 0;
    } catch (const std::exception&) {
        ownReader = false;
    }
    if (ownReader) {
        try {
            auto reader = std::make_unique<TSqliteConnection>();
            reader->OpenReaderOf(connection_);
            reader_ = std::move(reader);
        } catch (const std::exception&) {
            reader_.reset();
        }
    }
    std::unique_ptr<TSqliteQuery> blocks;
    std::string error;
    // The own handle is tried first, then the window's connection. If neither compiles the
    // statement, blocks stays null and error holds the last message.
    for (bool own : {true, false}) {
        if (own && !reader_) continue;
        try {
            auto q = std::make_unique<TSqliteQuery>(own ? *reader_ : connection_);
            q->Prepare(BlockReadSQL(statement_));
            blocks = std::move(q);
            ownConnection_ = own;
            break;
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    // The second handle is kept only when its statement compiled there.
    if (!ownConnection_) reader_.reset();
    readingStarted_ = true;

    std::unique_lock lock(mutex_);
    for (;;) {
        if (wishes_.empty() && !count_) {
            // busyChanged runs the caller's code, so it is called without the lock; a callback
            // that calls Want would otherwise deadlock.
            lock.unlock();
            setBusy(false);
            lock.lock();
            wake_.wait(lock, [this] { return quit_ || count_ || !wishes_.empty(); });
        }
        if (quit_) break;
        const bool count = count_;
        std::int64_t block = -1;
        if (count) count_ = false;
        else {
            block = wishes_.front();
            wishes_.pop_front();
        }
        lock.unlock();
        setBusy(true);
        // With no compiled statement each request still gets an answer: -1 for a count, the
        // compile error for a block.
        if (!blocks) {
            if (count && events_.counted) events_.counted(-1);
            else if (!count && events_.failed) events_.failed(error);
            lock.lock();
            continue;
        }
        if (count) {
            std::int64_t rows = -1;
            try {
                TSqliteQuery counter(Reading());
                counter.Open(RecordCountSQL(statement_));
                if (!counter.Eof()) rows = counter.AsInteger(0);
            } catch (const std::exception&) {
                rows = -1;
            }
            // A stopped count is reported as unknown, even if a number came back just before the
            // stop.
            if (stop_) rows = -1;
            if (events_.counted) events_.counted(rows);
        } else {
            try {
                blocks->Reset();
                blocks->BindInteger(1, static_cast<std::int64_t>(blockRows_));
                // Block numbers start at 0: with 256 rows a block, block 3 begins at offset 768.
                blocks->BindInteger(2, block * static_cast<std::int64_t>(blockRows_));
                // ReadResultRows begins at the current row, so the statement is stepped onto its
                // first row here.
                blocks->Step();
                std::vector<TResultRow> rows = ReadResultRows(*blocks, blockRows_, &stop_);
                blocks->Reset();
                if (!stop_ && events_.blockRead) events_.blockRead(block, std::move(rows));
            } catch (const std::exception& e) {
                blocks->Reset();
                if (!stop_ && events_.failed) events_.failed(e.what());
            }
        }
        lock.lock();
    }
    lock.unlock();
    // The statement goes before the connection it was prepared on, which lives until the reader is
    // destroyed.
    blocks.reset();
    setBusy(false);
}

}  // namespace mt::ui
