#include "engine/UDataReader.h"

#include <filesystem>

#include "base/UAppConfig.h"
#include "base/UAppServices.h"
#include "base/UErrors.h"
#include "base/UFieldTable.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtils.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt {

std::string TDataReader::GetDescription() const {
    return "DataReader class " + ClassName() + "\r\n Desc: " + SourceDescription();
}

std::string TDBReader::SourceDescription() const {
    if (sourceType != "Table") return "From Query: " + MaskSqlKeys(sql);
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
    // A table named "Sales/Orders" gives "sales_orders_bad.csv".
    return (dir / (name + "_bad.csv")).string();
}

TUniDBReader::TUniDBReader() = default;
TUniDBReader::~TUniDBReader() { Close(); }

// Keeps a plain pointer, so the connection must outlive its use here. The helper follows the
// connection's provider and is null without one; OpenFirst on a table needs it, so connect first.
void TUniDBReader::SetConnection(TSqliteConnection* connection) {
    connection_ = connection;
    helper_ = connection ? TDBObjectFactory::CreateHelper(connection->providerName) : nullptr;
}

void TUniDBReader::LogScriptError(const std::string& message, const std::string& statement) {
    const std::string shown = MaskSqlKeys(statement);
    // A database message can quote part of the statement, so it is masked as well as the statement
    // itself.
    const std::string error = MaskSqlKeysIn(message, statement);
    TLog::Global().Debug("Script Error: " + error + "\r\n" + shown);
    TLog::GetLogger("cmdline").Error("Run sql error: " + error + "\r\n" + shown);
}

// For a statement that compiled but failed while running: besides the log, the message goes to
// HandleApplicationException. A compile error is logged and thrown by Open instead.
void TUniDBReader::ReportScriptError(const std::string& message, const std::string& statement) {
    LogScriptError(message, statement);
    HandleApplicationException(MaskSqlKeysIn(message, statement));
}

void TUniDBReader::FillColumnNames() {
    // The names are gathered once and kept until Close clears them, so close the reader before
    // opening a query with other columns.
    if (!columnNames_.empty() || !query_ || !query_->Active()) return;
    const int n = query_->FieldCount();
    for (int i = 0; i < n; ++i) columnNames_.push_back(query_->FieldName(i));
}

void TUniDBReader::LockForBatch(bool lock) {
    // The connection's own lock is recursive: calls made while it is held only count up.
    if (connection_) SqliteLock(*connection_, lock);
}

void TUniDBReader::BeginOpen(const char* step) {
    TLog::Global().Debug(step);
    TLog::Global().Debug(MaskSqlKeys(sql));
    // The old query goes before the connection check, so a failed open leaves no earlier rows
    // readable. everOpened_ is set before the check too, which lets GotoIndex tell a reader never
    // opened from one whose query is gone.
    query_.reset();
    everOpened_ = true;
    if (!connection_ || !connection_->Connected()) throw Exception("Connection is not opened");
    query_.emplace(*connection_);
}

void TUniDBReader::FinishOpen() {
    // This first step lands on row 1, which is why the index starts at 1 and values can be read
    // without calling Next. The count runs in a query of its own and does not move this one.
    query_->Step();
    FillColumnNames();
    CalcTotalRows();
    currentIndex_ = 1;
}

void TUniDBReader::Open() {
    BeginOpen("TUniDBReader.Open");
    // The text runs as a script; the rows of its last statement are the reader's.
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    // Each pass compiles one statement and moves tail past it. For "create table t(a); insert into
    // t values(1); select a from t" the first two are run to their end and the select is left
    // prepared for FinishOpen.
    while (tail < end) {
        const char* next;
        try {
            next = query_->Prepare(tail, end);
        } catch (const std::exception& e) {
            // A statement that does not compile leaves no reliable end to resume after: the open fails.
            LogScriptError(e.what(), Trim(std::string(tail, end)));
            throw Exception(MaskSqlKeysIn(e.what(), sql));
        }
        const std::string statement = Trim(std::string(tail, next));
        const bool last = Trim(std::string(next, end)).empty();
        tail = next;
        if (!query_->Active()) continue;
        // Leaves the last statement unstepped; stepping it here would lose its first row.
        if (last) break;
        try {
            // SQLite does the work of a statement only as it is stepped, so it is drained even
            // though its rows are not wanted.
            while (query_->Step()) {}
        } catch (const std::exception& e) {
            // The end of this statement is already known, so the script can go on with the next
            // one, unlike after a compile error.
            ReportScriptError(e.what(), statement);
        }
    }
    FinishOpen();
}

void TUniDBReader::OpenFirst(int rowCount) {
    // A query may be a script of several statements, which a row limit cannot be put around, so it
    // is opened whole and rowCount is ignored.
    if (sourceType == "Query") {
        Open();
        return;
    }
    // Replaces the stored text, so the row count and later opens work on the limited SQL. Set sql
    // again before reading the whole table.
    sql = helper_->LimitSQL(sql, rowCount);
    BeginOpen("TUniDBReader.OpenFirst");
    query_->Prepare(sql);
    FinishOpen();
}

void TUniDBReader::CalcTotalRows() {
    // A script of several statements is not valid as a subquery, so its count fails. The failure
    // is only logged, and -1 then means that the total is unknown while the rows stay readable.
    const std::string count = "select count(1) from (" + sql + ") a";
    try {
        TSqliteQuery q(*connection_);
        q.Open(count);
        totalRows_ = static_cast<int>(q.AsInteger(0));
    } catch (const std::exception& e) {
        TLog::Global().Debug("count query error: " + MaskSqlKeys(count) + "\r\n" + MaskSqlKeysIn(e.what(), count));
        totalRows_ = -1;
    }
}

// Needs only a connection and the SQL, not an open query, so the size can be asked for before
// reading starts.
int TUniDBReader::CountRows() {
    if (!connection_ || !connection_->Connected()) return -1;
    CalcTotalRows();
    return totalRows_;
}

// Moves forward only: going to 5 from row 2 calls Next three times, while an index at or before
// the current row moves nothing. It stops early when the rows run out, so check HasNext
// afterwards.
void TUniDBReader::GotoIndex(int index) {
    const int recNo = HasNext() ? currentIndex_ : 0;
    TLog::Global().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
                         ", self index: " + std::to_string(currentIndex_) + ", RecNo: " + std::to_string(recNo));
    if (index == 1 && currentIndex_ != 1) {
        if (!everOpened_) throw Exception("Query is nil");
        if (!query_ || !query_->Active()) throw Exception("Query is not active");
        if (query_->Eof()) throw Exception("Query is end");
    }
    while (currentIndex_ < index && HasNext()) Next();
}

void TUniDBReader::Next() {
    ++currentIndex_;
    if (query_) query_->Next();
}

// Leaves the row index and everOpened_ as they are; the next successful open sets the index back
// to 1.
void TUniDBReader::Close() {
    columnNames_.clear();
    query_.reset();
    totalRows_ = 0;
}

std::string TUniDBReader::Value(int i) const {
    std::string v;
    FilteredValueTo(i, v);
    return v;
}

// Writes into the caller's string, so a loop over many cells can reuse one buffer. Without a query
// the text is cleared, leaving nothing from the previous cell.
void TUniDBReader::FilteredValueTo(int i, std::string& out) const {
    if (query_) query_->ValueTextTo(i, out);
    else out.clear();
}

std::string TPartColumnDataReader::ColumnName(int k) const {
    // indexes_ maps a column here to one of the inner reader; a negative entry is a column with no
    // source and reads as empty. With {2, -1, 0}, column 0 shows inner column 2 and column 1 is
    // blank. An index out of range, negative ones included, raises from at().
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
    // With 100 rows, first 91 and max 50 the window holds 10; first 150 gives -49, returned as 0.
    // The sum is done in long long so that adding 1 to the largest int cannot overflow.
    const long long total = std::min<long long>(static_cast<long long>(innerTotal) + 1 - first, max);
    return total < 0 ? 0 : static_cast<int>(total);
}
}  // namespace

void TPartRowDataReader::Open() {
    inner_->Open();
    // Skips the rows before the window, once the inner reader is open. An empty result is left
    // where it is.
    if (first_ > 1 && inner_->HasNext()) inner_->GotoIndex(first_);
}

int TPartRowDataReader::TotalRows() const { return WindowRows(inner_->TotalRows(), first_, max_); }

int TPartRowDataReader::CountRows() {
    const int total = inner_->CountRows();
    // A negative count means unknown and is passed on, so callers do not take it for an empty
    // window.
    return total < 0 ? total : WindowRows(total, first_, max_);
}

bool TPartRowDataReader::HasNext() const {
    const int k = CurrentIndex();
    // The upper bound ends the window while the inner reader still has rows; the lower one rejects
    // a position before the window's start.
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

// The reader comes back connected but not opened: the caller still sets its source and SQL. The
// fetch size is taken from the configuration at each call, so a changed setting affects only
// readers made later.
std::unique_ptr<TDBReader> TDBConvertObjectFactory::NewDataReader() const {
    auto reader = std::make_unique<TUniDBReader>();
    reader->SetConnection(connection_);
    reader->SetFetchRows(EffectiveFetchSize(AppConfig().readBuffer));
    return reader;
}

}  // namespace mt
