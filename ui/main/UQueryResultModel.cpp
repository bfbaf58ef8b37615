/*
 * Feeds a table view with the rows of an SQLite statement and holds the user's edits, inserts and
 * deletes until they are posted. Rows come in one of two ways: read on from an open query as the
 * view scrolls, or fetched in blocks by a reading thread around the rows in view. A view row goes
 * through Locate, which allows for pending inserts and deletes, and then through SourceRow, which
 * finds the values. Reader events are queued to the model's thread and dropped when their
 * generation is stale. ApplyUpdates posts the edits, and AfterPost rebuilds the rows without them.
 */
#include "ui/main/UQueryResultModel.h"

#include <QColor>
#include <QFont>
#include <algorithm>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt::ui {

namespace {

// The cell as the database takes it: an edited value is text.
TCellValue CellValueOf(const QVariant& v) {
    // An invalid QVariant is how the model holds NULL, and it becomes a default TCellValue. An
    // empty QString has a type, so it falls to the last case and is sent as an empty text, not as
    // NULL.
    switch (v.typeId()) {
        case QMetaType::UnknownType: return {};
        case QMetaType::LongLong: return TCellValue::Integer(v.toLongLong());
        case QMetaType::Double: return TCellValue::Real(v.toDouble());
        case QMetaType::QByteArray: return TCellValue::Blob(v.toByteArray().toStdString());
        default: return TCellValue::Text(v.toString().toStdString());
    }
}

TCellRow CellRowOf(const TResultRow& row) {
    TCellRow cells;
    cells.reserve(row.size());
    for (const QVariant& v : row) cells.push_back(CellValueOf(v));
    return cells;
}

}  // namespace

TQueryResultModel::TQueryResultModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reading thread goes first: its events must not reach a model being taken apart.
TQueryResultModel::~TQueryResultModel() { reader_.reset(); }

std::vector<TResultRow> TQueryResultModel::ReadBlock(TSqliteQuery& query, std::size_t max) {
    return ReadResultRows(query, max);
}

// Both the statement and its block form must prepare. A statement that writes is refused, since
// reading in blocks runs it again and again. An SQL error counts as a no, not as a failure for the
// caller to handle.
bool TQueryResultModel::CanReadInBlocks(TSqliteConnection& connection, const std::string& statement) {
    try {
        TSqliteQuery first(connection);
        first.Prepare(statement);
        if (!first.Active() || !first.ReadOnly()) return false;
        TSqliteQuery blocks(connection);
        blocks.Prepare(BlockReadSQL(statement));
        return blocks.Active();
    } catch (const std::exception&) {
        return false;
    }
}

// Drops the rows and whatever reads them, without telling the view, so callers wrap it in
// beginResetModel and endResetModel. Raising the generation makes events already queued by the old
// reader do nothing when they arrive.
void TQueryResultModel::Reset(bool keepEdits) {
    reader_.reset();
    ++generation_;
    query_.reset();
    blocks_.clear();
    sourceRows_ = 0;
    counted_ = false;
    growBlock_ = -1;
    if (reading_) {
        reading_ = false;
        emit readingChanged(false);
    }
    if (!keepEdits) ClearEdits();
}

// Changes what rowCount returns, because the insert and delete counts go to zero, so it has to run
// inside a model reset. The four containers and counters belong together: clearing some of them
// would leave Locate out of step with rowCount.
void TQueryResultModel::ClearEdits() {
    edited_.clear();
    pending_.clear();
    deleted_.clear();
    insertedRows_ = deletedRows_ = 0;
}

// Takes over an open query and reads on from it as more rows are wanted. The query must not be
// null. firstRowsRead tells an empty result that was already read from one not read yet, which an
// empty firstRows alone could not.
void TQueryResultModel::SetQuery(std::unique_ptr<TSqliteQuery> query, std::vector<TResultRow> firstRows,
                                 bool firstRowsRead) {
    beginResetModel();
    Reset(false);
    headers_.clear();
    statement_.clear();
    query_ = std::move(query);
    connection_ = &query_->Connection();
    for (int i = 0; i < query_->FieldCount(); ++i) headers_ << QString::fromStdString(query_->FieldName(i));
    updates_.FindUpdateTable(*query_);
    endResetModel();
    emit resultChanged();
    // Comes after the reset has ended, because both branches announce their rows with
    // beginInsertRows, which may not run inside a reset.
    if (firstRowsRead) AppendSourceRows(std::move(firstRows));
    else if (canFetchMore()) fetchMore();
    counted_ = !canFetchMore();
    if (counted_) emit recordCountChanged(sourceRows_);
    emit pendingUpdatesChanged(false);
}

// Shows a result whose rows can be read again by position. A negative recordCount means the number
// of rows is unknown; the rows given then stand as the known ones until the reader counts or reads
// further.
void TQueryResultModel::SetWindow(TSqliteConnection& connection, const std::string& statement,
                                  std::unique_ptr<TSqliteQuery> query, std::vector<TResultRow> firstRows,
                                  std::int64_t recordCount) {
    beginResetModel();
    Reset(false);
    headers_.clear();
    for (int i = 0; i < query->FieldCount(); ++i) headers_ << QString::fromStdString(query->FieldName(i));
    updates_.FindUpdateTable(*query);
    // Its rows are read again in blocks; an open statement would hold the file's read lock.
    query.reset();
    connection_ = &connection;
    statement_ = statement;
    const auto block = static_cast<std::int64_t>(blockSize_);
    // A block found in blocks_ is taken as complete and is not asked for again, so a partly filled
    // one would leave blank rows. With a blockSize_ of 100, 250 first rows of 1000 keep 200 and
    // the other 50 are read again; 250 of 250 are all kept.
    const auto first = static_cast<std::int64_t>(firstRows.size());
    // Whole blocks only, unless the rows are all there are.
    const std::int64_t keep = recordCount >= 0 && first >= recordCount ? first : first / block * block;
    for (std::int64_t i = 0; i < keep; ++i)
        blocks_[i / block].rows.push_back(std::move(firstRows[static_cast<std::size_t>(i)]));
    counted_ = recordCount >= 0;
    sourceRows_ = counted_ ? recordCount : first;
    endResetModel();
    emit resultChanged();
    // A result read whole already needs no reading thread until it is read again.
    if (!counted_ || keep < sourceRows_) StartReader(!counted_);
    if (counted_) emit recordCountChanged(sourceRows_);
    emit pendingUpdatesChanged(false);
}

// Replaces any reader with a new one over statement_; count asks it to count the rows too.
// connection_, statement_ and sourceRows_ must be set before, as the reader and the viewport
// request at the end use them.
void TQueryResultModel::StartReader(bool count) {
    reader_.reset();
    const unsigned generation = ++generation_;
    // Events come on the reading thread and are handled on the model's; a newer reader's make
    // an older one's stale.
    auto later = [this, generation](auto handle) {
        // The generation is compared when the queued call runs, not when it is sent, so an event
        // that was already waiting when the reader was replaced is dropped as well.
        QMetaObject::invokeMethod(
            this,
            [this, generation, handle] {
                if (generation == generation_) handle();
            },
            Qt::QueuedConnection);
    };
    TResultBlockReader::TEvents events;
    events.counted = [later, this](std::int64_t rows) { later([this, rows] { CountKnown(rows); }); };
    events.blockRead = [later, this](std::int64_t block, std::vector<TResultRow> rows) {
        // The handler is copied on its way into the queued call. Sharing the rows makes those
        // copies cheap, and the final call moves them out.
        auto shared = std::make_shared<std::vector<TResultRow>>(std::move(rows));
        later([this, block, shared] { BlockRead(block, std::move(*shared)); });
    };
    events.failed = [later, this](const std::string& message) {
        later([this, message] { emit fetchFailed(QString::fromStdString(message)); });
    };
    events.busyChanged = [later, this](bool busy) {
        later([this, busy] {
            if (reading_ == busy) return;
            reading_ = busy;
            emit readingChanged(busy);
        });
    };
    reader_ = std::make_unique<TResultBlockReader>(*connection_, statement_, blockSize_, count, std::move(events));
    // Reported at once instead of waiting for the reader's first event; the busy handler ignores a
    // report that matches reading_, so listeners are not told twice.
    if (!reading_) {
        reading_ = true;
        emit readingChanged(true);
    }
    RequestViewport();
}

void TQueryResultModel::Clear() {
    beginResetModel();
    Reset(false);
    headers_.clear();
    updates_.Clear();
    statement_.clear();
    connection_ = nullptr;
    endResetModel();
    emit resultChanged();
    emit pendingUpdatesChanged(false);
}

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sourceRows_ + insertedRows_ - deletedRows_);
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : headers_.size(); }

// Turns a view row into a source row or a pending insert. shift is the number of inserts less
// deletes passed so far. With source rows 0 to 4, an insert after 1 and row 3 deleted, the view
// shows 0, 1, new, 2, 4. For view row 4 the insert at 2 makes shift 1, the delete at 3 + 1 brings
// it back to 0, and the answer is source row 4. This needs pending_ kept in view order.
TQueryResultModel::TLocation TQueryResultModel::Locate(int row) const {
    // Pending inserts and deletes in view order shift the rows after them.
    const std::int64_t v = row;
    std::int64_t shift = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const TPending& p = pending_[i];
        if (!p.row) {
            if (v < p.anchor + shift) return {v - shift, nullptr, 0};
            --shift;
        } else {
            const std::int64_t at = p.anchor + 1 + shift;
            if (v < at) return {v - shift, nullptr, 0};
            if (v == at) return {-1, p.row.get(), i};
            ++shift;
        }
    }
    return {v - shift, nullptr, 0};
}

// The first entry anchored at or after the source row. A new entry put here stands ahead of
// inserts already anchored on the same row, which is where both a delete of that row and an insert
// directly below it belong.
std::size_t TQueryResultModel::PendingPlace(std::int64_t source) const {
    std::size_t i = 0;
    while (i < pending_.size() && pending_[i].anchor < source) ++i;
    return i;
}

// Looks for an edited copy first, so edits hide the stored values, then at the row ForEachRow is
// streaming, then in the cached blocks. Null means the row is not at hand. The pointer lasts until
// the container behind it changes, so callers copy what they need to keep.
const TResultRow* TQueryResultModel::SourceRow(std::int64_t source) const {
    if (source < 0) return nullptr;
    if (const auto e = edited_.find(source); e != edited_.end()) return &e->second.values;
    if (source == streamSource_) return &streamRow_;
    const auto block = static_cast<std::int64_t>(blockSize_);
    const auto b = blocks_.find(source / block);
    if (b == blocks_.end()) return nullptr;
    const auto at = static_cast<std::size_t>(source % block);
    return at < b->second.rows.size() ? &b->second.rows[at] : nullptr;
}

const TResultRow* TQueryResultModel::RowValues(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    const TLocation at = Locate(row);
    return at.inserted ? &at.inserted->values : SourceRow(at.source);
}

bool TQueryResultModel::IsLoaded(int row) const { return RowValues(row) != nullptr; }

std::size_t TQueryResultModel::CachedRowCount() const {
    std::size_t rows = 0;
    for (const auto& [index, block] : blocks_) rows += block.rows.size();
    return rows;
}

QVariant TQueryResultModel::Value(int row, int column) const {
    const TResultRow* values = RowValues(row);
    return values && column >= 0 && column < static_cast<int>(values->size())
               ? (*values)[static_cast<std::size_t>(column)]
               : QVariant();
}

bool TQueryResultModel::IsBlob(int row, int column) const {
    return Value(row, column).typeId() == QMetaType::QByteArray;
}

// NULL and an empty text both give an empty string here; a caller that must tell them apart looks
// at Value. Bytes are shown by their size and not decoded.
QString TQueryResultModel::Text(int row, int column) const {
    const QVariant v = Value(row, column);
    switch (v.typeId()) {
        case QMetaType::UnknownType: return {};
        case QMetaType::Double: return QString::fromStdString(FormatDouble(v.toDouble()));
        case QMetaType::QByteArray: return QString("(BLOB, %1 bytes)").arg(v.toByteArray().size());
        default: return v.toString();
    }
}

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TResultRow* values = RowValues(index.row());
    // A row not read yet stays blank until its block comes.
    if (!values) return {};
    const auto column = static_cast<std::size_t>(index.column());
    // A column past the end of the row's values counts as NULL, which also keeps the lookups below
    // within the row.
    const bool null = column >= values->size() || !(*values)[column].isValid();
    switch (role) {
        case Qt::DisplayRole: return null ? QVariant("NULL") : QVariant(Text(index.row(), index.column()));
        case Qt::EditRole:
        case Qt::ToolTipRole: return Text(index.row(), index.column());
        case Qt::ForegroundRole:
            // NULL apart from an empty text.
            return null ? QVariant(QColor(150, 150, 150)) : QVariant();
        case Qt::TextAlignmentRole: {
            const int type = Value(index.row(), index.column()).typeId();
            if (type == QMetaType::LongLong || type == QMetaType::Double)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        }
        case Qt::BackgroundRole: {
            // Cached, not yet posted.
            const TLocation at = Locate(index.row());
            if (at.inserted) return QColor(255, 244, 196);
            // In an edited row just the changed cells are coloured, by comparing with the
            // original. An entry without an original was opened for editing but not changed.
            const auto e = edited_.find(at.source);
            if (e != edited_.end() && e->second.original && (*e->second.original)[column] != e->second.values[column])
                return QColor(255, 244, 196);
            return {};
        }
        default: return {};
    }
}

QVariant TQueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_[section] : QVariant();
    // Inserted rows have no number yet. The numbers of the others follow the view, so they move
    // when a row above is inserted or deleted. The test for an empty pending_ spares the common
    // case a Locate.
    if (!pending_.empty() && section >= 0 && section < rowCount() && Locate(section).inserted) return "*";
    return section + 1;
}

bool TQueryResultModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid()) return false;
    // In blocks, more may follow for as long as the count is unknown; once it is known, rowCount
    // covers the whole result and blank rows fill in as they are scrolled to.
    if (IsWindowed()) return reader_ && !counted_;
    return query_ && query_->Active() && !query_->Eof();
}

void TQueryResultModel::AppendSourceRows(std::vector<TResultRow> rows) {
    if (rows.empty()) return;
    // Rows of the result come after every row shown, pending inserts included.
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    const auto block = static_cast<std::int64_t>(blockSize_);
    for (auto& values : rows) {
        // sourceRows_ is the position of the row being added, so with a blockSize_ of 100 row 250
        // goes to block 2, place 50. The blocks must be filled without gaps for that place to be
        // right.
        blocks_[sourceRows_ / block].rows.push_back(std::move(values));
        ++sourceRows_;
    }
    endInsertRows();
}

void TQueryResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    if (IsWindowed()) {
        // Uncounted: the rows grow as blocks past the known ones are read.
        growBlock_ = sourceRows_ / static_cast<std::int64_t>(blockSize_);
        RequestViewport();
        return;
    }
    // Read the block first: a failing step must not leave the view with announced rows missing.
    std::vector<TResultRow> block;
    QString error;
    try {
        block = ReadBlock(*query_, blockSize_);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        // A closed query is no longer active, so canFetchMore turns false and the loop in FetchAll
        // ends. The error itself is reported last, when the rows and the count are settled.
        query_->Close();
    }
    AppendSourceRows(std::move(block));
    if (!canFetchMore() && !counted_) {
        counted_ = true;
        emit recordCountChanged(sourceRows_);
    }
    if (!error.isEmpty()) emit fetchFailed(error);
}

void TQueryResultModel::FetchAll() {
    if (IsWindowed()) return;
    while (canFetchMore()) fetchMore();
}

// Visits the rows in view order, with pending edits applied. While visit runs, Value and Text work
// for the row even if it is not cached; a streamed row is replaced by the next one, so visit must
// take what it needs at once.
void TQueryResultModel::ForEachRow(const std::function<void(int row)>& visit) {
    if (!IsWindowed()) {
        FetchAll();
        for (int r = 0; r < rowCount(); ++r) visit(r);
        return;
    }
    // Rows not at hand come from one more pass over the statement, a row at a time.
    TSqliteQuery stream(*connection_);
    stream.Open(statement_);
    std::int64_t at = 0;  // the stream's current row
    for (int r = 0; r < rowCount(); ++r) {
        const TLocation where = Locate(r);
        if (!where.inserted && !SourceRow(where.source)) {
            // Source rows rise with the view row, so one forward pass is enough. If rows 0 to 199
            // are cached, the first gap at 200 steps over 200 rows, reads one and leaves at on
            // 201. If the stream ends early, the row is still visited, but without values.
            for (; at < where.source && !stream.Eof(); ++at) stream.Next();
            if (at == where.source && !stream.Eof()) {
                std::vector<TResultRow> one = ReadResultRows(stream, 1);
                ++at;
                streamRow_ = std::move(one.front());
                streamSource_ = where.source;
            }
        }
        visit(r);
    }
    // SourceRow turns negative rows away first, so -1 matches no row.
    streamSource_ = -1;
    streamRow_.clear();
}

void TQueryResultModel::SetViewport(int firstRow, int lastRow) {
    viewFirst_ = firstRow;
    viewLast_ = lastRow;
    RequestViewport();
}

// Asks the reader for the blocks around the view that are not cached, those in view first. With a
// blockSize_ of 100, 250 rows and rows 120 to 180 in view, blocks 0 to 2 are pinned and the order
// is 1, 2, 0.
void TQueryResultModel::RequestViewport() {
    if (!reader_) return;
    const int rows = rowCount();
    const auto block = static_cast<std::int64_t>(blockSize_);
    std::vector<std::int64_t> wanted;
    if (rows > 0 && viewLast_ >= 0) {
        auto sourceOf = [this](int row) {
            const TLocation at = Locate(row);
            // An inserted row has no source row, so the one it is anchored to stands in for it; an
            // insert into an empty result has anchor -1, which is raised to 0.
            return at.inserted ? std::max<std::int64_t>(0, pending_[at.pending].anchor) : at.source;
        };
        const std::int64_t first = sourceOf(std::clamp(viewFirst_, 0, rows - 1)) / block;
        const std::int64_t last = sourceOf(std::clamp(viewLast_, 0, rows - 1)) / block;
        // Evict spares this range, so the blocks in view and their neighbours are not thrown out
        // to be asked for again at once.
        pinFirst_ = first - 1;
        pinLast_ = last + 1;
        ++useClock_;
        const std::int64_t blocks = (sourceRows_ + block - 1) / block;
        auto want = [&](std::int64_t b) {
            if (b < 0 || b >= blocks) return;
            if (const auto it = blocks_.find(b); it != blocks_.end()) it->second.used = useClock_;
            else wanted.push_back(b);
        };
        for (std::int64_t b = first; b <= last; ++b) want(b);
        // One block read ahead on each side, so a step past the view finds its rows.
        want(last + 1);
        want(first - 1);
    }
    if (growBlock_ >= 0 && !counted_ && !blocks_.count(growBlock_)) wanted.push_back(growBlock_);
    reader_->Want(std::move(wanted));
}

// Stores a block that was read and, while the count is unknown, lets the result grow to its end.
// With a blockSize_ of 100 and 200 rows known, block 2 arriving with 40 rows makes 240.
void TQueryResultModel::BlockRead(std::int64_t block, std::vector<TResultRow> rows) {
    const auto size = static_cast<std::int64_t>(blockSize_);
    const auto got = static_cast<std::int64_t>(rows.size());
    if (block == growBlock_) growBlock_ = -1;
    if (!counted_ && block * size + got > sourceRows_) {
        // Read past the rows known while uncounted: they grow.
        const int first = rowCount();
        const auto added = static_cast<int>(block * size + got - sourceRows_);
        beginInsertRows({}, first, first + added - 1);
        sourceRows_ = block * size + got;
        TBlock& b = blocks_[block];
        b.rows = std::move(rows);
        b.used = ++useClock_;
        endInsertRows();
    } else {
        TBlock& b = blocks_[block];
        b.rows = std::move(rows);
        b.used = ++useClock_;
    }
    // A short block is the last one, so the count is known without waiting for the counting. A
    // result that ends exactly on a block boundary is found out by the empty block after it.
    if (!counted_ && got < size) {
        counted_ = true;
        emit recordCountChanged(sourceRows_);
    }
    Evict();
    // The view repaints what it shows.
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Brings the number of rows in line with the reader's count; a negative count is passed on as
// unknown and changes nothing else.
void TQueryResultModel::CountKnown(std::int64_t rows) {
    if (rows < 0) {
        emit recordCountChanged(-1);
        return;
    }
    if (rows > sourceRows_) {
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(rows - sourceRows_) - 1);
        sourceRows_ = rows;
        // Set before endInsertRows, so a view that reacts to the new rows already finds
        // canFetchMore false.
        counted_ = true;
        endInsertRows();
    } else if (rows < sourceRows_) {
        // Fewer rows than read before: the table changed meanwhile.
        beginResetModel();
        sourceRows_ = rows;
        counted_ = true;
        // Blocks and edits are keyed by source position, and those positions can no longer be
        // trusted to mean the same rows.
        blocks_.clear();
        ClearEdits();
        endResetModel();
    }
    counted_ = true;
    emit recordCountChanged(rows);
    RequestViewport();
}

void TQueryResultModel::Evict() {
    if (!IsWindowed()) return;  // a result read on from its query cannot read a row again
    // Throws out the block used longest ago until the cache is within its limit. It may stay above
    // the limit when the blocks left are all pinned; the break keeps that from looping for ever.
    while (blocks_.size() > cachedBlocks_) {
        auto oldest = blocks_.end();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
            if (it->first >= pinFirst_ && it->first <= pinLast_) continue;
            if (oldest == blocks_.end() || it->second.used < oldest->second.used) oldest = it;
        }
        if (oldest == blocks_.end()) break;
        blocks_.erase(oldest);
    }
}

void TQueryResultModel::StopReading() {
    // Forgotten so that the next viewport request does not ask for the interrupted block again; a
    // later fetchMore sets it anew.
    growBlock_ = -1;
    if (reader_) reader_->Interrupt();
}

void TQueryResultModel::EnsureCounted() {
    if (reader_ && !counted_) reader_->Recount();
}

Qt::ItemFlags TQueryResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // IsLoaded is tested on its own because IsBlob says false for a row not read yet, which would
    // otherwise look editable.
    if (index.isValid() && IsEditable() && updates_.IsTableColumn(static_cast<std::size_t>(index.column())) &&
        IsLoaded(index.row()) && !IsBlob(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Gives the row that setData may change, making a copy of a stored row on first use. The copy has
// no original, which marks it as not changed so far. Null means the row is not read yet.
TQueryResultModel::TRow* TQueryResultModel::EditableRow(int row) {
    const TLocation at = Locate(row);
    if (at.inserted) return at.inserted;
    if (const auto e = edited_.find(at.source); e != edited_.end()) return &e->second;
    const TResultRow* stored = SourceRow(at.source);
    if (!stored) return nullptr;
    // Kept apart from the blocks, so it outlives them until posted or cancelled.
    return &edited_.emplace(at.source, TRow{*stored, nullptr, false}).first->second;
}

bool TQueryResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    TRow* edited = EditableRow(index.row());
    if (!edited) return false;
    TRow& row = *edited;
    const auto column = static_cast<std::size_t>(index.column());
    const QString text = value.toString();
    // An emptied cell of a column that does not keep texts becomes NULL.
    QVariant stored = text.isEmpty() && !updates_.KeepsText(column) ? QVariant() : QVariant(text);
    // Leaving the editor without a change must not turn a number into a text or mark the row as
    // pending. The second test lets a change between NULL and an empty text through, as both read
    // the same in Text.
    if (Text(index.row(), index.column()) == text && row.values[column].isNull() == stored.isNull()) return false;
    // Taken at the first change and kept through later ones, so it stays the row as the database
    // has it.
    if (!row.inserted && !row.original) row.original = std::make_unique<TResultRow>(row.values);
    row.values[column] = std::move(stored);
    emit dataChanged(index, index);
    emit pendingUpdatesChanged(true);
    return true;
}

// An edited_ entry without an original is an untouched copy and does not count; an inserted row
// counts even when its cells are all still NULL.
bool TQueryResultModel::HasPendingUpdates() const {
    if (!deleted_.empty() || insertedRows_ > 0) return true;
    for (const auto& [source, row] : edited_)
        if (row.original) return true;
    return false;
}

// Adds a row of NULLs below the given one and returns its view row, or -1 when the result cannot
// be edited. A row outside the view's range means the end.
int TQueryResultModel::InsertRow(int after) {
    if (!IsEditable()) return -1;
    const int rows = rowCount();
    if (after < 0 || after >= rows) after = rows - 1;
    std::int64_t anchor = -1;
    std::size_t place = pending_.size();
    if (after >= 0) {
        const TLocation at = Locate(after);
        if (at.inserted) {
            // Below another insert the new row shares its anchor and takes the next place, so a
            // run of inserts keeps the order in which it is shown.
            anchor = pending_[at.pending].anchor;
            place = at.pending + 1;
        } else {
            anchor = at.source;
            place = PendingPlace(at.source);
        }
    }
    const int row = after + 1;
    beginInsertRows({}, row, row);
    auto inserted = std::make_unique<TRow>();
    inserted->values.resize(static_cast<std::size_t>(headers_.size()));
    inserted->inserted = true;
    pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(place), TPending{anchor, std::move(inserted)});
    ++insertedRows_;
    endInsertRows();
    emit pendingUpdatesChanged(true);
    return row;
}

// An inserted row just disappears, as the database knows nothing of it. A stored row is remembered
// in deleted_ for posting and gets a pending_ entry that hides it.
void TQueryResultModel::DeleteRow(int row) {
    if (!IsEditable() || row < 0 || row >= rowCount()) return;
    const TLocation at = Locate(row);
    if (at.inserted) {
        beginRemoveRows({}, row, row);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(at.pending));
        --insertedRows_;
        endRemoveRows();
        emit pendingUpdatesChanged(true);
        return;
    }
    const TResultRow* values = SourceRow(at.source);
    if (!values) return;  // not read yet: nothing to find it by
    const auto e = edited_.find(at.source);
    // The values kept are the stored ones, not the edited ones, because the row is found by them.
    // They are copied before the erase below, since values may point into that very entry.
    deleted_.push_back(e != edited_.end() && e->second.original ? *e->second.original : *values);
    beginRemoveRows({}, row, row);
    if (e != edited_.end()) edited_.erase(e);
    pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(PendingPlace(at.source)),
                    TPending{at.source, nullptr});
    ++deletedRows_;
    endRemoveRows();
    emit pendingUpdatesChanged(true);
}

void TQueryResultModel::CancelUpdates() {
    beginResetModel();
    ClearEdits();
    endResetModel();
    emit pendingUpdatesChanged(false);
}

// Changed rows first, then inserted ones; deletes are kept apart in deleted_. The references hold
// until edited_ or pending_ is next changed.
std::vector<std::reference_wrapper<const TQueryResultModel::TRow>> TQueryResultModel::PendingRows() const {
    std::vector<std::reference_wrapper<const TRow>> rows;
    for (const auto& [source, row] : edited_)
        if (row.original) rows.emplace_back(row);
    for (const TPending& p : pending_)
        if (p.row) rows.emplace_back(*p.row);
    return rows;
}

void TQueryResultModel::AfterPost() {
    beginResetModel();
    if (IsWindowed()) {
        // The database holds the rows now: they are read again where it puts them.
        const std::int64_t rows = sourceRows_ + insertedRows_ - deletedRows_;
        ClearEdits();
        blocks_.clear();
        sourceRows_ = rows;
        counted_ = false;
        endResetModel();
        StartReader(true);
    } else {
        // Nothing can be read again: the rows stay as shown.
        std::vector<TResultRow> shown;
        for (int r = 0; r < rowCount(); ++r)
            if (const TResultRow* values = RowValues(r)) shown.push_back(*values);
        ClearEdits();
        blocks_.clear();
        sourceRows_ = 0;
        const auto block = static_cast<std::int64_t>(blockSize_);
        for (auto& values : shown) {
            blocks_[sourceRows_ / block].rows.push_back(std::move(values));
            ++sourceRows_;
        }
        endResetModel();
    }
    emit pendingUpdatesChanged(false);
}

// Posts deletes, changes and inserts in one call to updates_. If that throws, the pending edits
// are dropped, the grid shows the stored values again and the exception goes on to the caller.
void TQueryResultModel::ApplyUpdates() {
    if (!IsEditable() || !HasPendingUpdates()) return;
    std::vector<TCellRow> deleted;
    for (const TResultRow& stored : deleted_) deleted.push_back(CellRowOf(stored));
    const std::vector<std::reference_wrapper<const TRow>> rows = PendingRows();
    // Converted once, kept while the posted rows point into them.
    std::vector<TCellRow> values, originals;
    values.reserve(rows.size());
    originals.reserve(rows.size());
    for (const TRow& row : rows) {
        values.push_back(CellRowOf(row.values));
        originals.push_back(row.original ? CellRowOf(*row.original) : TCellRow());
    }
    std::vector<TPostedRow> posted;
    // The addresses are taken once both vectors are complete, so no later growth can move the
    // rows. A null original goes with an inserted row, which has no stored values to be found by.
    for (std::size_t i = 0; i < rows.size(); ++i)
        posted.push_back({&values[i], rows[i].get().original ? &originals[i] : nullptr, rows[i].get().inserted});
    try {
        updates_.Post(*connection_, deleted, posted);
    } catch (const std::exception&) {
        CancelUpdates();
        throw;
    }
    AfterPost();
}

}  // namespace mt::ui
