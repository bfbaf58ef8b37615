#include "ui/main/UQueryResultModel.h"

#include <QColor>
#include <QFont>

#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt::ui {

namespace {

// The cell as the database takes it: an edited value is text.
TCellValue CellValueOf(const QVariant& v) {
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
TQueryResultModel::~TQueryResultModel() = default;

std::vector<TResultRow> TQueryResultModel::ReadBlock(TSqliteQuery& query, std::size_t max) {
    std::vector<TResultRow> block;
    const int columns = query.FieldCount();
    while (block.size() < max && !query.Eof()) {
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

void TQueryResultModel::SetQuery(std::unique_ptr<TSqliteQuery> query, std::vector<TResultRow> firstRows,
                                 bool firstRowsRead) {
    beginResetModel();
    rows_.clear();
    headers_.clear();
    deleted_.clear();
    query_ = std::move(query);
    for (int i = 0; i < query_->FieldCount(); ++i) headers_ << QString::fromStdString(query_->FieldName(i));
    updates_.FindUpdateTable(*query_);
    endResetModel();
    if (firstRowsRead) AppendRows(std::move(firstRows));
    else if (canFetchMore()) fetchMore();
    emit pendingUpdatesChanged(false);
}

void TQueryResultModel::Clear() {
    beginResetModel();
    rows_.clear();
    headers_.clear();
    deleted_.clear();
    updates_.Clear();
    query_.reset();
    endResetModel();
    emit pendingUpdatesChanged(false);
}

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : headers_.size(); }

QVariant TQueryResultModel::Value(int row, int column) const {
    const TResultRow& values = rows_[static_cast<std::size_t>(row)].values;
    return column < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(column)] : QVariant();
}

bool TQueryResultModel::IsBlob(int row, int column) const {
    return Value(row, column).typeId() == QMetaType::QByteArray;
}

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
    const TRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole: return Text(index.row(), index.column());
        case Qt::TextAlignmentRole: {
            const int type = Value(index.row(), index.column()).typeId();
            if (type == QMetaType::LongLong || type == QMetaType::Double)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        }
        case Qt::BackgroundRole:
            // Cached, not yet posted.
            if (row.inserted || (row.original && (*row.original)[static_cast<std::size_t>(index.column())] !=
                                                     row.values[static_cast<std::size_t>(index.column())]))
                return QColor(255, 244, 196);
            return {};
        default: return {};
    }
}

QVariant TQueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_[section] : QVariant();
    if (rows_[static_cast<std::size_t>(section)].inserted) return "*";
    return section + 1;
}

bool TQueryResultModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_ && query_->Active() && !query_->Eof();
}

void TQueryResultModel::AppendRows(std::vector<TResultRow> block) {
    if (block.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(block.size()) - 1);
    for (auto& values : block) rows_.push_back(TRow{std::move(values), nullptr, false});
    endInsertRows();
}

void TQueryResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Read the block first: a failing step must not leave the view with announced rows missing.
    std::vector<TResultRow> block;
    QString error;
    try {
        block = ReadBlock(*query_, blockSize_);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        query_->Close();
    }
    AppendRows(std::move(block));
    if (!error.isEmpty()) emit fetchFailed(error);
}

void TQueryResultModel::FetchAll() {
    while (canFetchMore()) fetchMore();
}

Qt::ItemFlags TQueryResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && IsEditable() && updates_.IsTableColumn(static_cast<std::size_t>(index.column())) &&
        !IsBlob(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TQueryResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    TRow& row = rows_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    const QString text = value.toString();
    // An emptied cell of a column that does not keep texts becomes NULL.
    QVariant stored = text.isEmpty() && !updates_.KeepsText(column) ? QVariant() : QVariant(text);
    if (Text(index.row(), index.column()) == text && row.values[column].isNull() == stored.isNull()) return false;
    if (!row.inserted && !row.original) row.original = std::make_unique<TResultRow>(row.values);
    row.values[column] = std::move(stored);
    emit dataChanged(index, index);
    emit pendingUpdatesChanged(true);
    return true;
}

bool TQueryResultModel::HasPendingUpdates() const {
    if (!deleted_.empty()) return true;
    for (const TRow& row : rows_)
        if (row.inserted || row.original) return true;
    return false;
}

int TQueryResultModel::InsertRow(int after) {
    if (!IsEditable()) return -1;
    const int at = after < 0 || after >= static_cast<int>(rows_.size()) ? static_cast<int>(rows_.size()) : after + 1;
    beginInsertRows({}, at, at);
    rows_.insert(rows_.begin() + at, TRow{TResultRow(static_cast<std::size_t>(headers_.size())), nullptr, true});
    endInsertRows();
    emit pendingUpdatesChanged(true);
    return at;
}

void TQueryResultModel::DeleteRow(int row) {
    if (!IsEditable() || row < 0 || row >= static_cast<int>(rows_.size())) return;
    TRow& r = rows_[static_cast<std::size_t>(row)];
    if (!r.inserted) deleted_.push_back(r.original ? *r.original : r.values);
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    emit pendingUpdatesChanged(true);
}

void TQueryResultModel::CancelUpdates() {
    beginResetModel();
    for (std::size_t i = rows_.size(); i-- > 0;) {
        if (rows_[i].inserted) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
        else if (rows_[i].original) {
            rows_[i].values = std::move(*rows_[i].original);
            rows_[i].original.reset();
        }
    }
    // Deleted rows come back at the end: where they stood is not kept.
    for (TResultRow& values : deleted_) rows_.push_back(TRow{std::move(values), nullptr, false});
    deleted_.clear();
    endResetModel();
    emit pendingUpdatesChanged(false);
}

void TQueryResultModel::ApplyUpdates() {
    if (!IsEditable() || !HasPendingUpdates()) return;
    std::vector<TCellRow> deleted;
    for (const TResultRow& stored : deleted_) deleted.push_back(CellRowOf(stored));
    // Converted once, kept while the rows point into them.
    std::vector<TCellRow> values, originals;
    values.reserve(rows_.size());
    originals.reserve(rows_.size());
    for (const TRow& row : rows_) {
        values.push_back(CellRowOf(row.values));
        originals.push_back(row.original ? CellRowOf(*row.original) : TCellRow());
    }
    std::vector<TPostedRow> posted;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        posted.push_back({&values[i], rows_[i].original ? &originals[i] : nullptr, rows_[i].inserted});
    try {
        updates_.Post(query_->Connection(), deleted, posted);
    } catch (const std::exception&) {
        CancelUpdates();
        throw;
    }
    beginResetModel();
    for (TRow& row : rows_) {
        row.original.reset();
        row.inserted = false;
    }
    deleted_.clear();
    endResetModel();
    emit pendingUpdatesChanged(false);
}

}  // namespace mt::ui
