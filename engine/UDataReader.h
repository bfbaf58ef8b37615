#pragma once
// Row sources: rows of one item as text values, one row at a time, with column names, the total
// row count and the current position (1-based rows, 0-based columns). The query reader steps a
// SQLite statement and holds nothing but the current row.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/UFieldTable.h"
#include "db/USqliteQuery.h"
#include "engine/UDataConvertModel.h"

namespace mt {

class TSqliteConnection;
class TDBHelper;

class TDataReader {
public:
    virtual ~TDataReader() = default;
    virtual std::string ClassName() const { return "TDataReader"; }

    virtual int CurrentIndex() const { return currentIndex_; }
    virtual std::string PositionText() const { return " Row " + std::to_string(CurrentIndex()); }
    virtual bool HasHeader() const { return hasHeader_; }
    virtual std::string GetDescription() const;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Reopen() { Open(); }
    virtual void OpenFirst(int /*rowCount*/) { Open(); }
    virtual void GotoIndex(int index) = 0;
    virtual bool HasNext() const = 0;
    virtual void Next() = 0;
    virtual std::string ColumnName(int i) const = 0;
    virtual std::string Value(int i) const = 0;
    virtual std::string FilteredValue(int i) const { return Value(i); }
    // FilteredValue into a caller's buffer, so the row loop reuses its storage.
    virtual void FilteredValueTo(int i, std::string& out) const { out = FilteredValue(i); }
    virtual int TotalRows() const = 0;
    // The row count, counted now when the reader is not open (-1 when it cannot be known).
    virtual int CountRows() { return TotalRows(); }
    virtual int ColumnCount() const = 0;
    virtual bool IsTotalUnknown() const { return false; }
    virtual std::string SourceDescription() const = 0;
    virtual std::string BadFileName() const = 0;
    // Held by a thread that reads many rows in a row, so each call on the database need not take
    // the connection's lock anew; other users of the connection wait meanwhile.
    virtual void LockForBatch(bool /*lock*/) {}

    std::string sourceType;

protected:
    bool hasHeader_ = false;
    int currentIndex_ = 0;
};

class TDBReader : public TDataReader {
public:
    std::string ClassName() const override { return "TDBReader"; }
    int TotalRows() const override { return totalRows_; }
    int ColumnCount() const override { return static_cast<int>(columnNames_.size()); }
    std::string SourceDescription() const override;
    // The documents folder's "Marrowtab" folder, the table name in lower case, "_bad.csv".
    std::string BadFileName() const override;
    virtual void SetFetchRows(int rows) { fetchRows_ = rows; }
    virtual int GetFetchRows() const { return fetchRows_; }
    virtual void CalcTotalRows() = 0;
    virtual void SetConnection(TSqliteConnection* connection) = 0;

    std::string sql;
    std::string schemaName;
    std::string tableName;

protected:
    int totalRows_ = 0;
    std::vector<std::string> columnNames_;
    int fetchRows_ = 50;
};

class TUniDBReader : public TDBReader {
public:
    TUniDBReader();
    ~TUniDBReader() override;
    std::string ClassName() const override { return "TUniDBReader"; }

    void SetConnection(TSqliteConnection* connection) override;
    // Runs the SQL text as a script; the last statement's rows are read. A failing earlier
    // statement is reported and skipped; a failing last statement raises its error.
    void Open() override;
    void Close() override;
    // The first rows of a table (the SQL with a row limit); a query opens whole.
    void OpenFirst(int rowCount) override;
    void GotoIndex(int index) override;
    bool HasNext() const override { return query_ && !query_->Eof(); }
    void Next() override;
    std::string ColumnName(int i) const override { return columnNames_.at(static_cast<std::size_t>(i)); }
    std::string Value(int i) const override;
    void FilteredValueTo(int i, std::string& out) const override;
    void CalcTotalRows() override;
    int CountRows() override;
    void LockForBatch(bool lock) override;

private:
    // Logs the step and the SQL, drops the old statement and makes a query on the open database.
    void BeginOpen(const char* step);
    // Steps to the first row, takes the column names and counts the rows.
    void FinishOpen();
    void FillColumnNames();
    void ReportScriptError(const std::string& message, const std::string& statement);
    static void LogScriptError(const std::string& message, const std::string& statement);

    TSqliteConnection* connection_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;
    std::optional<TSqliteQuery> query_;  // made by each open, on the connection of that time
    bool everOpened_ = false;
};

// Passes every operation to an inner reader (not owned).
class TFilterDataReader : public TDataReader {
public:
    explicit TFilterDataReader(TDataReader* inner) : inner_(inner) {}
    std::string ClassName() const override { return "TFilterDataReader"; }
    int CurrentIndex() const override { return inner_->CurrentIndex(); }
    std::string PositionText() const override { return " Row " + std::to_string(CurrentIndex()); }
    bool HasHeader() const override { return inner_->HasHeader(); }
    void Open() override { inner_->Open(); }
    void Close() override { inner_->Close(); }
    void OpenFirst(int n) override { inner_->OpenFirst(n); }
    void GotoIndex(int index) override { inner_->GotoIndex(index); }
    bool HasNext() const override { return inner_->HasNext(); }
    void Next() override { inner_->Next(); }
    std::string ColumnName(int i) const override { return inner_->ColumnName(i); }
    std::string Value(int i) const override { return inner_->Value(i); }
    std::string FilteredValue(int i) const override { return inner_->FilteredValue(i); }
    void FilteredValueTo(int i, std::string& out) const override { inner_->FilteredValueTo(i, out); }
    int TotalRows() const override { return inner_->TotalRows(); }
    int CountRows() override { return inner_->CountRows(); }
    int ColumnCount() const override { return inner_->ColumnCount(); }
    bool IsTotalUnknown() const override { return inner_->IsTotalUnknown(); }
    std::string SourceDescription() const override { return inner_->SourceDescription(); }
    std::string BadFileName() const override { return inner_->BadFileName(); }
    void LockForBatch(bool lock) override { inner_->LockForBatch(lock); }
    TDataReader* Inner() const { return inner_; }

protected:
    TDataReader* inner_;
};

// Output column k is source column indexes[k]; an index of -1 gives an empty name and values.
class TPartColumnDataReader : public TFilterDataReader {
public:
    TPartColumnDataReader(TDataReader* inner, std::vector<int> indexes)
        : TFilterDataReader(inner), indexes_(std::move(indexes)) {}
    std::string ClassName() const override { return "TPartColumnDataReader"; }
    std::string ColumnName(int k) const override;
    std::string Value(int k) const override;
    std::string FilteredValue(int k) const override;
    void FilteredValueTo(int k, std::string& out) const override;
    int ColumnCount() const override { return static_cast<int>(indexes_.size()); }

private:
    std::vector<int> indexes_;
};

// At most maxRows rows starting at source row firstRow (1-based). Opening it moves the inner
// reader to its first row, and it has no row outside the window, so a reader that walks it from
// wherever it stands never sees a skipped row.
class TPartRowDataReader : public TFilterDataReader {
public:
    TPartRowDataReader(TDataReader* inner, int firstRow, int maxRows)
        : TFilterDataReader(inner), first_(firstRow), max_(maxRows) {}
    std::string ClassName() const override { return "TPartRowDataReader"; }
    void Open() override;
    void Reopen() override { Open(); }
    int TotalRows() const override;
    int CountRows() override;
    int CurrentIndex() const override { return inner_->CurrentIndex() - first_ + 1; }
    bool HasNext() const override;
    void GotoIndex(int index) override { inner_->GotoIndex(index + first_ - 1); }

private:
    int first_;
    int max_;
};

// Whether large objects are exported; no reader of this program changes values for them.
class TLobConvertOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TLobConvertOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void Assign(const TLobConvertOptions& other) { *this = other; }
    static const TFieldTable<TLobConvertOptions>& Fields();

    bool exportClob = true;
    bool exportBlob = false;
};

// Makes the row sources over the connection of one database type.
class TDBConvertObjectFactory {
public:
    explicit TDBConvertObjectFactory(TSqliteConnection* connection) : connection_(connection) {}
    // A query reader on the connection with the configured fetch size.
    std::unique_ptr<TDBReader> NewDataReader() const;
    TSqliteConnection* Connection() const { return connection_; }

private:
    TSqliteConnection* connection_;
};

}  // namespace mt
