#include "ui/main/UQueryResultModel.h"

#include <QColor>
#include <QFont>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt::ui {

namespace {

// Names straight from the engine: always quoted, since the helper keeps a name in brackets as it is.
std::string Quote(const std::string& name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }

bool HasTextAffinity(const std::string& declared) {
    const std::string t = UpperCase(declared);
    return t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
           t.find("TEXT") != std::string::npos;
}

// One statement with its parameters; raises the database's message.
int Execute(TSqliteConnection& connection, const std::string& sql, const std::vector<QVariant>& params) {
    TSqliteQuery statement(connection);
    statement.Prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int n = static_cast<int>(i + 1);
        switch (v.typeId()) {
            case QMetaType::UnknownType: statement.BindNull(n); break;
            case QMetaType::LongLong: statement.BindInteger(n, v.toLongLong()); break;
            case QMetaType::Double: statement.BindFloat(n, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                statement.BindBlob(n, b.constData(), static_cast<std::size_t>(b.size()));
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                statement.BindText(n, std::string_view(t.constData(), static_cast<std::size_t>(t.size())));
            }
        }
    }
    statement.Step();
    statement.Close();
    return static_cast<int>(SqliteChanges(connection));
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
    FindUpdateTable();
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
    table_.clear();
    query_.reset();
    endResetModel();
    emit pendingUpdatesChanged(false);
}

void TQueryResultModel::FindUpdateTable() {
    table_.clear();
    columns_.assign(static_cast<std::size_t>(headers_.size()), {});
    textColumns_.assign(static_cast<std::size_t>(headers_.size()), false);
    keyColumns_.clear();
    std::string database, table;
    for (int i = 0; i < headers_.size(); ++i) {
        const std::string t = query_->FieldOriginTable(i);
        if (t.empty()) continue;
        const std::string d = query_->FieldOriginDatabase(i);
        if (!table.empty() && (t != table || d != database)) return;  // a join: read only
        table = t;
        database = d;
        columns_[static_cast<std::size_t>(i)] = query_->FieldOriginName(i);
        textColumns_[static_cast<std::size_t>(i)] = HasTextAffinity(query_->FieldDeclaredType(i));
    }
    if (table.empty()) return;
    // The primary key, when the result holds all of it, finds a row by itself.
    std::vector<std::string> key;
    {
        TSqliteQuery info(query_->Connection());
        info.Open("select name, pk from " + Quote(database) + ".pragma_table_info(?) where pk > 0 order by pk",
                  {table});
        for (; !info.Eof(); info.Next()) key.push_back(info.AsString(0));
    }
    for (const std::string& k : key) {
        int found = -1;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (SameText(columns_[i], k)) found = static_cast<int>(i);
        if (found < 0) {
            keyColumns_.clear();
            break;
        }
        keyColumns_.push_back(found);
    }
    if (keyColumns_.empty())
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!columns_[i].empty()) keyColumns_.push_back(static_cast<int>(i));
    for (std::string& c : columns_)
        if (!c.empty()) c = Quote(c);
    table_ = Quote(database) + "." + Quote(table);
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
    if (index.isValid() && IsEditable() && !columns_[static_cast<std::size_t>(index.column())].empty() &&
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
    QVariant stored = text.isEmpty() && !textColumns_[column] ? QVariant() : QVariant(text);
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

std::string TQueryResultModel::KeyCondition(std::vector<QVariant>& params, const TResultRow& stored) const {
    std::string where;
    for (int k : keyColumns_) {
        if (!where.empty()) where += " and ";
        where += columns_[static_cast<std::size_t>(k)] + " is ?";
        params.push_back(stored[static_cast<std::size_t>(k)]);
    }
    return where;
}

void TQueryResultModel::ApplyUpdates() {
    if (!IsEditable() || !HasPendingUpdates()) return;
    TSqliteConnection& db = query_->Connection();
    // Each change must meet exactly one row: a result without its key could otherwise change
    // several rows that look the same.
    auto one = [](int changed) {
        if (changed != 1)
            throw Exception(changed == 0 ? "The row to update was not found; it may have been changed or deleted."
                                         : "The row to update is not unique; add the table's key to the query.");
    };
    Execute(db, "savepoint marrowtab_post", {});
    try {
        for (const TResultRow& stored : deleted_) {
            std::vector<QVariant> params;
            const std::string where = KeyCondition(params, stored);
            one(Execute(db, "delete from " + table_ + " where " + where, params));
        }
        for (const TRow& row : rows_) {
            std::vector<QVariant> params;
            std::string names, marks, sets;
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                if (columns_[c].empty()) continue;
                if (row.inserted) {
                    if (row.values[c].isNull()) continue;
                    names += (names.empty() ? "" : ",") + columns_[c];
                    marks += marks.empty() ? "?" : ",?";
                    params.push_back(row.values[c]);
                } else if (row.original && (*row.original)[c] != row.values[c]) {
                    sets += (sets.empty() ? "" : ", ") + columns_[c] + " = ?";
                    params.push_back(row.values[c]);
                }
            }
            if (row.inserted) {
                Execute(db,
                        names.empty() ? "insert into " + table_ + " default values"
                                      : "insert into " + table_ + " (" + names + ") values (" + marks + ")",
                        params);
            } else if (!sets.empty()) {
                const std::string where = KeyCondition(params, *row.original);
                one(Execute(db, "update " + table_ + " set " + sets + " where " + where, params));
            }
        }
    } catch (const std::exception& e) {
        const std::string message = e.what();
        try {
            SqliteExecute(db, "rollback to marrowtab_post; release marrowtab_post");
        } catch (const std::exception&) {
            // The first error is the one to report.
        }
        CancelUpdates();
        throw Exception(message);
    }
    Execute(db, "release marrowtab_post", {});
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
