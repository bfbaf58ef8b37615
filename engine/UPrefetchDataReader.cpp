/*
 * Runs the inner reader on a second thread and serves its rows from memory through the ordinary
 * reader calls. A fixed set of batches circulates: Run takes an empty one from free_, has Fill
 * load it and queues it in ready_; Current takes it for the calling thread and gives it back once
 * its rows are used up. The queues and cancel_ are shared under mutex_, while current_, row_ and
 * ended_ belong to the calling thread. Start must come before rows are asked for, and Stop before
 * the inner reader is opened, closed or moved through this object.
 */
#include "engine/UPrefetchDataReader.h"

#include "base/UErrors.h"
#include "base/UPlatform.h"

namespace mt {

TPrefetchDataReader::TPrefetchDataReader(TDataReader* inner, int columnCount, const TDataWriter* preparer)
    : TFilterDataReader(inner), columns_(columnCount), preparer_(preparer) {}

TPrefetchDataReader::~TPrefetchDataReader() { Stop(); }

void TPrefetchDataReader::Start() {
    // Joins an earlier run first, so the resets below need no lock.
    Stop();
    index_ = inner_->CurrentIndex();
    current_.reset();
    row_ = 0;
    ended_ = false;
    ready_.clear();
    free_.clear();
    // No further batches are made later, which bounds memory: 4 batches of 512 rows hold at most
    // 2048 rows, the batch being served included.
    for (int k = 0; k < kBatches; ++k) free_.push_back(std::make_unique<Batch>());
    cancel_ = false;
    thread_ = std::thread([this] { Run(); });
}

void TPrefetchDataReader::Stop() {
    if (!thread_.joinable()) return;
    {
        // Set under the mutex so that a waiter cannot check its condition, miss the notification
        // and then sleep for good.
        std::lock_guard lock(mutex_);
        cancel_ = true;
    }
    emptied_.notify_all();
    filled_.notify_all();
    thread_.join();
}

void TPrefetchDataReader::Run() {
    for (;;) {
        std::unique_ptr<Batch> b;
        {
            std::unique_lock lock(mutex_);
            emptied_.wait(lock, [&] { return cancel_ || !free_.empty(); });
            // Cancelling is noticed only between batches, so Stop waits for a batch that is
            // already being filled.
            if (cancel_) return;
            b = std::move(free_.front());
            free_.pop_front();
        }
        Fill(*b);
        // Read now because the batch is given away below and may then be in use by the other
        // thread.
        const bool last = b->last;
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(b));
        }
        filled_.notify_one();
        if (last) return;
    }
}

void TPrefetchDataReader::Fill(Batch& b) {
    const auto columns = static_cast<std::size_t>(columns_);
    b.valueErrors.clear();
    b.nextError = nullptr;
    b.rows = 0;
    b.last = false;
    b.text.clear();
    b.ends.clear();
    b.prepared.clear();
    // Pairs the two LockForBatch calls on every way out of Fill, the early return and exceptions
    // included.
    struct Hold {
        TDataReader* reader;
        explicit Hold(TDataReader* r) : reader(r) { reader->LockForBatch(true); }
        ~Hold() { reader->LockForBatch(false); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    } hold(inner_);
    // Not a member: the other thread reads members beside it, and every write would take their
    // cache line from it.
    std::string value;
    try {
        while (b.rows < kBatchRows) {
            if (!inner_->HasNext()) {
                b.last = true;
                return;
            }
            for (std::size_t c = 0; c < columns; ++c) {
                // One entry goes into prepared before the try and one into ends after it, so a
                // value that raised still takes its place and later positions stay right.
                b.prepared.emplace_back();
                try {
                    inner_->FilteredValueTo(static_cast<int>(c), value);
                    b.text += value;
                    if (preparer_) preparer_->Prepare(static_cast<int>(c), value, b.prepared.back());
                } catch (...) {
                    b.valueErrors.emplace_back(b.ends.size(), std::current_exception());
                }
                b.ends.push_back(b.text.size());
            }
            ++b.rows;
            inner_->Next();
        }
    } catch (...) {
        // From Next (or HasNext): the rows taken so far stand, then the error, then no more rows.
        b.nextError = std::current_exception();
        // Makes Current end after these rows instead of waiting for a batch that Run will not
        // deliver.
        b.last = true;
    }
}

TPrefetchDataReader::Batch* TPrefetchDataReader::Current() const {
    if (ended_) return nullptr;
    if (current_ && row_ < current_->rows) return current_.get();
    std::unique_lock lock(mutex_);
    if (current_) {
        // Must be read before the move, which leaves current_ null.
        const bool last = current_->last;
        free_.push_back(std::move(current_));
        emptied_.notify_one();
        if (last) {
            ended_ = true;
            return nullptr;
        }
    }
    // The wait releases the mutex, letting Run queue a batch. After a cancel, batches already
    // queued are still served, and only an empty queue ends the rows.
    filled_.wait(lock, [&] { return cancel_ || !ready_.empty(); });
    if (ready_.empty()) {
        ended_ = true;
        return nullptr;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    row_ = 0;
    if (current_->rows > 0) return current_.get();
    // An empty last batch.
    ended_ = true;
    return nullptr;
}

bool TPrefetchDataReader::HasNext() const { return Current() != nullptr; }

const TPreparedValue* TPrefetchDataReader::PrefetchNextRow() const {
    // Looks only inside the current batch: at row 511 of 512 the next row lies in another batch,
    // so the answer is null.
    if (ended_ || !current_ || row_ + 1 >= current_->rows || columns_ == 0) return nullptr;
    const Batch& b = *current_;
    const std::size_t first = static_cast<std::size_t>(row_ + 1) * static_cast<std::size_t>(columns_);
    const std::size_t last = first + static_cast<std::size_t>(columns_) - 1;
    // Written by the reading thread: each line would otherwise be a miss when the row is taken.
    constexpr std::size_t kLine = 64;
    const auto fetch = [](const void* from, const void* to) {
        for (auto p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += kLine) PrefetchLine(p);
    };
    fetch(b.Value(first).data(), b.text.data() + b.ends[last]);
    fetch(&b.ends[first], &b.ends[last] + 1);
    fetch(&b.prepared[first], &b.prepared[last] + 1);
    return &b.prepared[first];
}

const TPreparedValue& TPrefetchDataReader::Prepared(int i) const {
    static const TPreparedValue none;
    const Batch* b = Current();
    if (!b || i < 0 || i >= columns_) return none;
    return b
        ->prepared[static_cast<std::size_t>(row_) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(i)];
}

void TPrefetchDataReader::Next() {
    ++index_;
    Batch* b = Current();
    if (!b) return;
    ++row_;
    // The error belongs to the step after the batch's last row. It is cleared before being raised,
    // so it comes up once, and the next call to Current finds the batch used up and last.
    if (row_ == b->rows && b->nextError) {
        std::exception_ptr e = b->nextError;
        b->nextError = nullptr;
        std::rethrow_exception(e);
    }
}

std::string_view TPrefetchDataReader::At(int i) const {
    const Batch* b = Current();
    if (!b || i < 0 || i >= columns_) return {};
    // Values lie row by row: with 3 columns, value 1 of row 2 is at 2 * 3 + 1 = 7. Fill records
    // errors under the same position.
    const std::size_t at =
        static_cast<std::size_t>(row_) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(i);
    if (!b->valueErrors.empty())
        for (const auto& [pos, error] : b->valueErrors)
            if (pos == at) std::rethrow_exception(error);
    return b->Value(at);
}

// Copies because the view from At points into the batch's buffer, which is reused once the batch
// is given back.
std::string TPrefetchDataReader::Value(int i) const { return std::string(At(i)); }

void TPrefetchDataReader::FilteredValueTo(int i, std::string& out) const { out.assign(At(i)); }

void TPrefetchDataReader::RequireStopped(const char* what) const {
    // The thread stays joinable after reading its last row, so Stop is required even when all rows
    // have been served.
    if (thread_.joinable()) throw Exception(std::string("TPrefetchDataReader.") + what + " while reading ahead");
}

void TPrefetchDataReader::Open() {
    RequireStopped("Open");
    inner_->Open();
}

void TPrefetchDataReader::Close() {
    RequireStopped("Close");
    inner_->Close();
}

void TPrefetchDataReader::OpenFirst(int rowCount) {
    RequireStopped("OpenFirst");
    inner_->OpenFirst(rowCount);
}

void TPrefetchDataReader::GotoIndex(int index) {
    RequireStopped("GotoIndex");
    inner_->GotoIndex(index);
}

}  // namespace mt
