#pragma once
// Rows of a query for a grid. A result that can be read again (a read-only statement) is a window
// onto the result: its rows are counted and read a block at a time on a reading thread as the
// view asks for them, and only the blocks around the view stay in memory (least recently used
// ones are dropped). Any other result is read on from its open query a block at a time as the
// grid scrolls. When every column comes from one table the rows can be edited; the edits stay
// cached, whatever is dropped, until ApplyUpdates writes them in one savepoint.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/UCachedUpdates.h"
#include "ui/main/UResultBlockReader.h"

namespace mt {
class TSqliteConnection;
class TSqliteQuery;
}  // namespace mt

namespace mt::ui {

class TQueryResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 256;
    // Blocks kept around the view: 64 of 256 rows.
    static constexpr std::size_t kCachedBlocks = 64;

    explicit TQueryResultModel(QObject* parent = nullptr);
    ~TQueryResultModel() override;

    // Up to max rows from the query's current row on (ReadResultRows).
    static std::vector<TResultRow> ReadBlock(TSqliteQuery& query, std::size_t max);
    // Whether the statement's rows can be read again in blocks: it only reads, and compiles
    // inside the block statement. Compiles only; nothing runs.
    static bool CanReadInBlocks(TSqliteConnection& connection, const std::string& statement);

    void SetBlockSize(std::size_t rows) { blockSize_ = rows; }
    std::size_t BlockSize() const { return blockSize_; }
    void SetCachedBlocks(std::size_t blocks) { cachedBlocks_ = blocks; }
    // Takes an opened query (on its first row, or past firstRows when they were read already) and
    // reads on from it.
    void SetQuery(std::unique_ptr<TSqliteQuery> query, std::vector<TResultRow> firstRows = {},
                  bool firstRowsRead = false);
    // A window onto the statement's rows: the query (open on it, for the columns and the table
    // they come from) is closed, firstRows are the first rows read from it, recordCount the rows
    // already counted (-1 to count them on the reading thread).
    void SetWindow(TSqliteConnection& connection, const std::string& statement, std::unique_ptr<TSqliteQuery> query,
                   std::vector<TResultRow> firstRows, std::int64_t recordCount);
    void Clear();
    bool HasQuery() const { return query_ != nullptr || !statement_.empty(); }
    bool IsWindowed() const { return !statement_.empty(); }
    // Whether every row of the result is known to the row count (counted, or read to the end).
    bool Counted() const { return counted_; }
    // The result's rows (without pending inserts and deletes); -1 until known.
    std::int64_t RecordCount() const { return counted_ ? sourceRows_ : -1; }
    // Rows are being counted or read.
    bool IsReading() const { return reading_; }
    // Stops the count or read under way; rows not read stay empty until the view asks again.
    void StopReading();
    // Counts again when the count is not known (after a stopped count).
    void EnsureCounted();
    // The rows the view shows; the blocks they need are read, those around them kept.
    void SetViewport(int firstRow, int lastRow);
    std::size_t CachedBlockCount() const { return blocks_.size(); }
    std::size_t CachedRowCount() const;
    // Reads every remaining row (a result read on from its query only).
    void FetchAll();
    // Every row in order, each read as it comes (a window reads the statement once more).
    void ForEachRow(const std::function<void(int row)>& visit);
    // Whether the row's values are at hand.
    bool IsLoaded(int row) const;
    // The stored value; invalid for NULL and for a row not read yet.
    QVariant Value(int row, int column) const;
    // The value as it is copied; NULL is the empty text.
    QString Text(int row, int column) const;
    bool IsBlob(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Editing: the table the rows come from, or empty when they cannot be written back.
    const std::string& UpdateTable() const { return updates_.Table(); }
    bool IsEditable() const { return updates_.IsEditable(); }
    bool HasPendingUpdates() const;
    // A new empty row after row (at the end for -1); returns its index.
    int InsertRow(int after);
    void DeleteRow(int row);
    // Drops every cached change; the rows show the stored values again.
    void CancelUpdates();
    // Writes the cached changes in one savepoint. On any failure nothing is written, the cached
    // changes are dropped and the database's message is raised.
    void ApplyUpdates();

signals:
    // Reading a row failed; no more rows are read.
    void fetchFailed(const QString& message);
    void pendingUpdatesChanged(bool pending);
    void readingChanged(bool reading);
    // The row count became known (or, with -1, could not be had).
    void recordCountChanged(qint64 rows);
    // A new result (or none): the grid starts its column widths anew.
    void resultChanged();

private:
    struct TRow {
        TResultRow values;
        std::unique_ptr<TResultRow> original;  // the stored values, once a cell changed
        bool inserted = false;
    };
    // A pending insert (after source row `anchor`, -1 before the first) or delete (of `anchor`),
    // in the order of the view.
    struct TPending {
        std::int64_t anchor = -1;
        std::unique_ptr<TRow> row;  // the inserted row; null for a delete
    };
    struct TLocation {
        std::int64_t source = -1;  // the result's row, or -1 for an inserted one
        TRow* inserted = nullptr;
        std::size_t pending = 0;  // the inserted row's place among the pending changes
    };
    struct TBlock {
        std::vector<TResultRow> rows;
        std::uint64_t used = 0;
    };

    void Reset(bool keepEdits);
    void AppendSourceRows(std::vector<TResultRow> rows);
    void StartReader(bool count);
    void BlockRead(std::int64_t block, std::vector<TResultRow> rows);
    void CountKnown(std::int64_t rows);
    void Evict();
    void RequestViewport();
    TLocation Locate(int row) const;
    const TResultRow* SourceRow(std::int64_t source) const;
    const TResultRow* RowValues(int row) const;
    TRow* EditableRow(int row);
    std::size_t PendingPlace(std::int64_t source) const;
    void ClearEdits();
    std::vector<std::reference_wrapper<const TRow>> PendingRows() const;
    void AfterPost();

    std::unique_ptr<TSqliteQuery> query_;  // read on from, when not a window
    TSqliteConnection* connection_ = nullptr;
    std::string statement_;
    std::unique_ptr<TResultBlockReader> reader_;
    unsigned generation_ = 0;
    std::size_t blockSize_ = kBlockSize;
    std::size_t cachedBlocks_ = kCachedBlocks;
    QStringList headers_;
    std::unordered_map<std::int64_t, TBlock> blocks_;
    std::uint64_t useClock_ = 0;
    std::int64_t sourceRows_ = 0;  // counted, or read so far
    bool counted_ = false;
    bool reading_ = false;
    std::int64_t growBlock_ = -1;  // the block past the known rows asked for, while uncounted
    // ForEachRow's row read from its own pass, standing in for a block not at hand.
    std::int64_t streamSource_ = -1;
    TResultRow streamRow_;
    int viewFirst_ = 0, viewLast_ = -1;
    std::int64_t pinFirst_ = 0, pinLast_ = -1;  // blocks in and next to the view

    // Cached changes: edited rows of the result by their row, inserts and deletes in view order,
    // and the stored values of deleted rows.
    std::map<std::int64_t, TRow> edited_;
    std::vector<TPending> pending_;
    int insertedRows_ = 0, deletedRows_ = 0;
    // Where edits go back to, and the stored values of deleted rows.
    TCachedUpdates updates_;
    std::vector<TResultRow> deleted_;
};

}  // namespace mt::ui
