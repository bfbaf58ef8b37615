#include "engine/UDataReader.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/base/UAppConfig.h"
#include "app/base/UAppServices.h"
#include "app/base/UErrors.h"
#include "app/base/UFieldTable.h"
#include "app/base/UFolders.h"
#include "app/base/ULog.h"
#include "app/base/UMyIniFile.h"
#include "app/base/UStrUtils.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt {

std::string TDataReader::GetDescription() const {
    return "DataReader class " + ClassName() + "\r\n Desc: " + SourceDescription();
}

std::string TDBReader::SourceDescription() const {
    if (sourceType != "Table") return "From Query: " + sql;
    if (!schemaName.empty()) return "From Table: " + schemaName + "." + tableName;
    return "From Table: " + tableName;
}

std::string TDBReader::BadFileName() const {
    // The folder is made by the first bad row written, so a clean run leaves nothing behind.
    const std::filesystem::path dir = std::filesystem::path(GetMyDocumentsDir()) / kProductName;
    // A table name is not a path: separators in it must not lead the file elsewhere.
    std::string name = LowerCase(tableName);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return (dir / (name + "_bad.csv")).string();
}

TUniDBReader::TUniDBReader() = default;
TUniDBReader::~TUniDBReader() { Close(); }

void TUniDBReader::SetConnection(TSqliteConnection* connection) {
    connection_ = connection;
    helper_ = connection ? TDBObjectFactory::CreateHelper(connection->providerName) : nullptr;
}

void TUniDBReader::LogScriptError(const std::string& message, const std::string& statement) {
    TLog::Global().Debug("Script Error: " + message + "\r\n" + statement);
    TLog::GetLogger("cmdline").Error("Run sql error: " + message + "\r\n" + statement);
}

void TUniDBReader::ReportScriptError(const std::string& message, const std::string& statement) {
    LogScriptError(message, statement);
    HandleApplicationException(message);
}

void TUniDBReader::FillColumnNames() {
    if (!columnNames_.empty() || !stmt_) return;
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt_, i);
        columnNames_.emplace_back(name ? name : "");
    }
}

void TUniDBReader::LockForBatch(bool lock) {
    sqlite3* db = connection_ ? connection_->Handle() : nullptr;
    if (!db) return;
    // The connection's own lock is recursive: calls made while it is held only count up.
    if (lock) sqlite3_mutex_enter(sqlite3_db_mutex(db));
    else sqlite3_mutex_leave(sqlite3_db_mutex(db));
}

void TUniDBReader::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return;
    eof_ = true;
    if (rc != SQLITE_DONE) throw Exception(SqliteErrorText(connection_->Handle()));
}

sqlite3* TUniDBReader::BeginOpen(const char* step) {
    TLog::Global().Debug(step);
    TLog::Global().Debug(sql);
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
    everOpened_ = true;
    sqlite3* db = connection_ ? connection_->Handle() : nullptr;
    if (!db) throw Exception("Connection is not opened");
    return db;
}

void TUniDBReader::FinishOpen() {
    if (stmt_) {
        eof_ = false;
        Step();
    }
    FillColumnNames();
    CalcTotalRows();
    currentIndex_ = 1;
}

void TUniDBReader::Open() {
    sqlite3* db = BeginOpen("TUniDBReader.Open");
    // The text runs as a script; the rows of its last statement are the reader's.
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        // A statement that does not compile leaves no reliable end to resume after: the open fails.
        if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &stmt, &next) != SQLITE_OK) {
            const std::string message = SqliteErrorText(db);
            LogScriptError(message, Trim(std::string(tail, end)));
            throw Exception(message);
        }
        const std::string statement = Trim(std::string(tail, next));
        const bool last = Trim(std::string(next, end)).empty();
        tail = next;
        if (!stmt) continue;
        if (last) {
            stmt_ = stmt;
            break;
        }
        int step;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {}
        if (step != SQLITE_DONE) ReportScriptError(SqliteErrorText(db), statement);
        sqlite3_finalize(stmt);
    }
    FinishOpen();
}

void TUniDBReader::OpenFirst(int rowCount) {
    if (sourceType == "Query") {
        Open();
        return;
    }
    sql = helper_->LimitSQL(sql, rowCount);
    sqlite3* db = BeginOpen("TUniDBReader.OpenFirst");
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        const std::string message = SqliteErrorText(db);
        stmt_ = nullptr;
        throw Exception(message);
    }
    FinishOpen();
}

void TUniDBReader::CalcTotalRows() {
    const std::string count = "select count(1) from (" + sql + ") a";
    try {
        TSqliteQuery q(*connection_);
        q.Open(count);
        totalRows_ = static_cast<int>(q.AsInteger(0));
    } catch (const std::exception& e) {
        TLog::Global().Debug("count query error: " + count + "\r\n" + e.what());
        totalRows_ = -1;
    }
}

int TUniDBReader::CountRows() {
    if (!connection_ || !connection_->Handle()) return -1;
    CalcTotalRows();
    return totalRows_;
}

void TUniDBReader::GotoIndex(int index) {
    const int recNo = stmt_ && !eof_ ? currentIndex_ : 0;
    TLog::Global().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
                         ", self index: " + std::to_string(currentIndex_) + ", RecNo: " + std::to_string(recNo));
    if (index == 1 && currentIndex_ != 1) {
        if (!everOpened_) throw Exception("Query is nil");
        if (!stmt_) throw Exception("Query is not active");
        if (eof_) throw Exception("Query is end");
    }
    while (currentIndex_ < index && HasNext()) Next();
}

void TUniDBReader::Next() {
    ++currentIndex_;
    if (stmt_ && !eof_) Step();
}

void TUniDBReader::Close() {
    columnNames_.clear();
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
    totalRows_ = 0;
}

std::string TUniDBReader::Value(int i) const {
    std::string v;
    FilteredValueTo(i, v);
    return v;
}

void TUniDBReader::FilteredValueTo(int i, std::string& out) const {
    out.clear();
    if (!stmt_ || eof_) return;
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: {
            char buf[24];
            const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(sqlite3_column_int64(stmt_, i)));
            out.assign(buf, r.ptr);
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt_, i);
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, d);
            if (std::isfinite(d)) out.assign(buf, r.ptr);
            else out = FormatDouble(d);
            break;
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            out.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
            break;
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            const int n = sqlite3_column_bytes(stmt_, i);
            if (p) out = BytesToHex(std::string_view(p, static_cast<std::size_t>(n)));
            break;
        }
        default: break;
    }
}

std::string TPartColumnDataReader::ColumnName(int k) const {
    const int i = indexes_.at(static_cast<std::size_t>(k));
    return i < 0 ? std::string() : inner_->ColumnName(i);
}

std::string TPartColumnDataReader::Value(int k) const {
    const int i = indexes_.at(static_cast<std::size_t>(k));
    return i < 0 ? std::string() : inner_->Value(i);
}

void TPartColumnDataReader::FilteredValueTo(int k, std::string& out) const {
    const int i = indexes_.at(static_cast<std::size_t>(k));
    if (i < 0) out.clear();
    else inner_->FilteredValueTo(i, out);
}

std::string TPartColumnDataReader::FilteredValue(int k) const {
    const int i = indexes_.at(static_cast<std::size_t>(k));
    return i < 0 ? std::string() : inner_->FilteredValue(i);
}

namespace {
int WindowRows(int innerTotal, int first, int max) {
    const long long total = std::min<long long>(static_cast<long long>(innerTotal) + 1 - first, max);
    return total < 0 ? 0 : static_cast<int>(total);
}
}  // namespace

void TPartRowDataReader::Open() {
    inner_->Open();
    if (first_ > 1 && inner_->HasNext()) inner_->GotoIndex(first_);
}

int TPartRowDataReader::TotalRows() const { return WindowRows(inner_->TotalRows(), first_, max_); }

int TPartRowDataReader::CountRows() {
    const int total = inner_->CountRows();
    return total < 0 ? total : WindowRows(total, first_, max_);
}

bool TPartRowDataReader::HasNext() const {
    const int k = CurrentIndex();
    return k >= 1 && k <= max_ && inner_->HasNext();
}

const TFieldTable<TLobConvertOptions>& TLobConvertOptions::Fields() {
    using T = TLobConvertOptions;
    static const TFieldTable<T> table({
        {"ExportBlob", &T::exportBlob, TFieldText::ftBool01, false},
        {"ExportClob", &T::exportClob, TFieldText::ftBool01, false},
    });
    return table;
}

void TLobConvertOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TLobConvertOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Fields().Load(*this, TMyIniFile(fileName), section);
}

bool TLobConvertOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TLobConvertOptions*>(&other);
    return o && Fields().Equal(*this, *o);
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::NewDataReader() const {
    auto reader = std::make_unique<TUniDBReader>();
    reader->SetConnection(connection_);
    reader->SetFetchRows(EffectiveFetchSize(AppConfig().readBuffer));
    return reader;
}

}  // namespace mt
