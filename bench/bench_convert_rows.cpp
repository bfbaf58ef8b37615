// Moving 1,000,000 rows x 10 columns from a SQLite table through the reader and the converter into
// a writer that discards them, against a plain sqlite3_step + sqlite3_column_text loop over the
// same table. Target: at most 1.3 times the plain loop.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/UAppStartup.h"
#include "bench/BenchSqlite.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UDataReader.h"
#include "engine/UGridDataConverter.h"
#include "engine/UTableStruct.h"

using namespace mt;

namespace {

// Used for the progress message only; the script in MakeTable carries its own row limit, so both
// must be changed together.
constexpr int kRows = 1000000;

void MakeTable(const std::string& file) {
    bench::MakeDatabase(file,
                        "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, b REAL, c TEXT, d TEXT, e INTEGER, f REAL,"
                        " g TEXT, h TEXT, i INTEGER);"
                        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000)"
                        " INSERT INTO t SELECT x, x * 7, x / 3.0, 'customer ' || x, 'Lisboa', x % 1000, x * 1.25,"
                        " '2024-01-' || (x % 28 + 1), 'note text for row ' || x, -x FROM n;");
}

// The baseline: seconds to prepare the query, fetch each column of each row as text and finalize.
// It asks for the same SQL text as TableSource, so both measurements read the same rows.
double PlainLoop(sqlite3* db) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from [t]", -1, &stmt, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < 10; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            // sqlite3_column_bytes is called after sqlite3_column_text, so it reports the length
            // of the UTF-8 text just produced. A NULL column gives a null pointer and adds
            // nothing.
            bytes += text ? static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)) : 0;
        }
    sqlite3_finalize(stmt);
    std::printf("  plain loop read %zu bytes\n", bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the converter's output and keeps only the total length of the texts, so the measured time
// holds no cost of writing a file. The column names are copied from the source structure, and
// Columns() is empty until that has happened.
class NullWriter : public TDataWriter {
public:
    const std::vector<std::string>& Columns() const override { return columns; }
    void SetValue(int, const std::string& text) override { bytes += text.size(); }
    void InitBySourceTableStruct(const TTableStruct& s) override { columns = s.fieldNames; }
    std::vector<std::string> columns;
    std::size_t bytes = 0;
};

// The smallest source that offers table t to the converter; loading, saving and comparing are
// stubs because no session is involved. PrepareConvert must run before DataReader, which returns
// null until then. The object factory is only referenced and must outlive this object.
class TableSource : public TSourceOptions {
public:
    explicit TableSource(TDBObjectFactory& db) : db_(db) {}
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void PrepareConvert() override {
        // FillStruct takes no arguments, so the factory and the table name have to be set before
        // it is called.
        structure_.SetFactory(&db_);
        structure_.table = "t";
        structure_.FillStruct();
        reader_ = TDBConvertObjectFactory(&db_.GetConnection()).NewDataReader();
        reader_->sourceType = "Table";
        reader_->tableName = "t";
        reader_->sql = "select * from [t]";
    }
    TDataReader* DataReader() override { return reader_.get(); }
    const TTableStruct& TableStruct() const override { return structure_; }
    const TSampleRows& SampleRows() const override { return samples_; }
    // The fixed 10 here and below matches the columns that MakeTable creates, as does the inner
    // loop of PlainLoop; a change to the table has to reach all of them.
    int SelectedColumnCount() const override { return 10; }
    int OriginColumnCount() const override { return 10; }
    std::string ItemName() const override { return "t"; }

private:
    TDBObjectFactory& db_;
    TDBTableStruct structure_;
    std::unique_ptr<TDBReader> reader_;
    TSampleRows samples_;
};

// Counterpart of TableSource on the output side. Each PrepareConvert makes a new writer, so the
// byte count starts at zero; the writer is null before that and stays owned here, which lets
// Converter read the total afterwards.
class NullDest : public TDestOptions {
public:
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void PrepareConvert() override { writer = std::make_unique<NullWriter>(); }
    TDataWriter* DataWriter() override { return writer.get(); }
    std::string ItemName() const override { return "null"; }
    std::unique_ptr<NullWriter> writer;
};

// Seconds for one complete conversion, with the setup of source, destination and options inside
// the measured time.
double Converter(TDBObjectFactory& db) {
    const auto start = std::chrono::steady_clock::now();
    TableSource source(db);
    NullDest dest;
    TConvertRowsSelectOptions rows;
    TConvertMiscOptions misc;
    TConvertItem item;
    // The item receives plain pointers to the locals above. They are declared before the item and
    // the converter, so they are destroyed after both.
    item.source_ = &source;
    item.dest_ = &dest;
    item.rowsSelect_ = &rows;
    item.misc_ = &misc;
    TGridDataConverter converter;
    converter.SetItem(&item);
    converter.Execute();
    // Read after Execute, since dest.writer does not exist until the destination has been
    // prepared.
    std::printf("  converter moved %d rows, %zu bytes\n", converter.Status().convertedRows, dest.writer->bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    // Comes before any database object is made; FinalizeUnits is its counterpart at the end, after
    // the connection is closed.
    InitializeUnits();
    const std::string file = (std::filesystem::temp_directory_path() / "marrowtab-bench-rows.db").string();
    std::printf("Building %d-row table...\n", kRows);
    MakeTable(file);
    TDBObjectFactory db("Sqlite");
    db.GetConnection().database = file;
    db.GetConnection().Open();
    // Start values far above any real run, so the first measurement replaces them. Keeping the
    // fastest of three runs dampens disturbance from other load and from caches that are still
    // cold.
    double bestPlain = 1e9, bestConverter = 1e9;
    for (int run = 0; run < 3; ++run) {
        // Both measurements alternate on the same open connection, so they meet similar cache
        // conditions.
        bestPlain = std::min(bestPlain, PlainLoop(db.GetConnection().Handle()));
        bestConverter = std::min(bestConverter, Converter(db));
    }
    std::printf(
        "plain sqlite3_step loop: %.3f s\nreader + converter:      %.3f s (includes the row count)\nratio: %.2f "
        "(target <= 1.30)\n",
        bestPlain, bestConverter, bestConverter / bestPlain);
    // The connection is closed before its file is deleted.
    db.GetConnection().Close();
    std::filesystem::remove(file);
    FinalizeUnits();
    return 0;
}
