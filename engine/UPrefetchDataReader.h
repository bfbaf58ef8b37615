#pragma once
// Reads the rows of an open reader ahead on a second thread, so that the thread running the
// conversion only builds its output.
//
// Invariants: between Start and Stop only the reading thread calls the inner reader (it steps,
// takes each row's values and asks HasNext), apart from the calls that read what opening fixed
// (names, counts, descriptions); rows come over in batches through a bounded queue (at most
// kBatches are filled ahead) and are served in order; what the inner reader raised while taking a
// value is raised again when that value is asked for, and what its Next raised, when the row
// before is left; Stop ends the thread at once and leaves the inner reader wherever it stood.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"

namespace mt {

class TPrefetchDataReader : public TFilterDataReader {
public:
    // preparer (may be null) works out what it can from each value on the reading thread.
    TPrefetchDataReader(TDataReader* inner, int columnCount, const TDataWriter* preparer = nullptr);
    ~TPrefetchDataReader() override;
    TPrefetchDataReader(const TPrefetchDataReader&) = delete;
    TPrefetchDataReader& operator=(const TPrefetchDataReader&) = delete;
    std::string ClassName() const override { return "TPrefetchDataReader"; }

    // Starts reading at the inner reader's current row.
    void Start();
    void Stop();
    // What the preparer worked out from value i of the current row.
    const TPreparedValue& Prepared(int i) const;
    // Starts fetching the values of the row after the current one into this thread's cache, when
    // that row is at hand, and returns what the preparer worked out for it (columns of them); else
    // null. Never waits.
    const TPreparedValue* PrefetchNextRow() const;

    int CurrentIndex() const override { return index_; }
    bool HasNext() const override;
    void Next() override;
    // The readers of this program give the same text for both.
    std::string Value(int i) const override;
    std::string FilteredValue(int i) const override { return Value(i); }
    void FilteredValueTo(int i, std::string& out) const override;
    // Positioning and reopening belong to the inner reader once the thread has stopped.
    void Open() override;
    void Close() override;
    void OpenFirst(int rowCount) override;
    void GotoIndex(int index) override;

    static constexpr int kBatches = 4;
    static constexpr int kBatchRows = 512;

private:
    struct Batch {
        // The values, rows × columns, one after another in one buffer: the other thread reads
        // them in the order they were written, which the cache fetches ahead.
        std::string text;
        std::vector<std::size_t> ends;         // where each value ends in text
        std::vector<TPreparedValue> prepared;  // one for each value
        // Values whose reading raised, by position (rare, so kept apart).
        std::vector<std::pair<std::size_t, std::exception_ptr>> valueErrors;
        std::exception_ptr nextError;  // raised by Next after the last row
        std::string_view Value(std::size_t at) const {
            const std::size_t from = at == 0 ? 0 : ends[at - 1];
            return {text.data() + from, ends[at] - from};
        }
        int rows = 0;
        bool last = false;  // no row follows
    };
    void Run();
    // Steps and takes values until the batch is full or the rows end.
    void Fill(Batch& b);
    // The batch holding the current row, waiting for it when needed; null after the last row.
    Batch* Current() const;
    std::string_view At(int i) const;
    void RequireStopped(const char* what) const;

    int columns_;
    const TDataWriter* preparer_;
    int index_ = 0;
    // Served by the calling thread.
    // A cache line of their own: the reading thread must not take it away at every write.
    alignas(64) mutable std::unique_ptr<Batch> current_;
    mutable int row_ = 0;
    mutable bool ended_ = false;
    // Handed over under mutex_.
    alignas(64) mutable std::mutex mutex_;
    mutable std::condition_variable filled_, emptied_;
    mutable std::deque<std::unique_ptr<Batch>> ready_, free_;
    bool cancel_ = false;
    std::thread thread_;
};

}  // namespace mt
