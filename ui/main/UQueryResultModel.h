#pragma once
// Rows of an open query for a grid, read a block at a time as the grid scrolls. When every
// column comes from one table the rows can be edited; the edits stay cached until ApplyUpdates
// writes them in one savepoint.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

#include "db/UCachedUpdates.h"

namespace mt::ui {

using TResultRow = std::vector<QVariant>;

class TQueryResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 256;

    explicit TQueryResultModel(QObject* parent = nullptr);
    ~TQueryResultModel() override;

    // Up to max rows from the query's current row on: integers as qlonglong, reals as double,
    // texts as QString, blobs as QByteArray, NULL as an invalid QVariant. Safe on any thread.
    static std::vector<TResultRow> ReadBlock(TSqliteQuery& query, std::size_t max);

    // Takes an opened query (on its first row, or past firstRows when they were read already).
    void SetBlockSize(std::size_t rows) { blockSize_ = rows; }
    void SetQuery(std::unique_ptr<TSqliteQuery> query, std::vector<TResultRow> firstRows = {},
                  bool firstRowsRead = false);
    void Clear();
    bool HasQuery() const { return query_ != nullptr; }
    // Reads every remaining row.
    void FetchAll();
    // The stored value; invalid for NULL.
    QVariant Value(int row, int column) const;
    // The value as the grid shows it and as it is copied.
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

private:
    struct TRow {
        TResultRow values;
        std::unique_ptr<TResultRow> original;  // the stored values, once a cell changed
        bool inserted = false;
    };
    void AppendRows(std::vector<TResultRow> block);

    std::unique_ptr<TSqliteQuery> query_;
    std::size_t blockSize_ = kBlockSize;
    QStringList headers_;
    std::vector<TRow> rows_;
    // Where edits go back to, and the stored values of deleted rows.
    TCachedUpdates updates_;
    std::vector<TResultRow> deleted_;
};

}  // namespace mt::ui
