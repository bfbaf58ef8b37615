/*
 * Supplies what a conversion needs to run without a user interface or output files. ConverterRig
 * builds a database, publishes it through TestDB() and joins source, destination and options in
 * one item for the converter. When prepared, the source options read structure, samples and row
 * count from that database and offer a reader; the destination options offer a writer that keeps
 * rows in memory. The set options do the same for a list of tables shared by all their instances.
 * TestDB() must be set before any source is prepared.
 */
#pragma once
// Stand-ins for the option objects of a session (the real ones build on the same contracts), a
// writer that records what it receives and can fail on chosen rows, and a database to read.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/DbTestUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "engine/UGridDataConverter.h"
#include "engine/UTableStruct.h"
#include "support/TestEnv.h"

namespace mt::test {

// The database the stand-in options read: set by the test.
inline TDBObjectFactory*& TestDB() {
    static TDBObjectFactory* db = nullptr;
    return db;
}

// Expects NewRecord, then SetValue for the fields, then Write. Rows that fail are not kept, so
// rows holds only what was really written.
class RecordingWriter : public TDataWriter {
public:
    std::string ClassName() const override { return "RecordingWriter"; }
    const std::vector<std::string>& Columns() const override { return columns; }
    void BeforeWork() override { calls.push_back("BeforeWork"); }
    void AfterWork() override {
        calls.push_back("AfterWork");
        // The call is recorded before the failure, so a test can still see that AfterWork was
        // reached.
        if (failAfterWork) throw Exception("disk full");
    }
    void NewRecord() override {
        // Sizes the record by the columns, which therefore have to be known first; otherwise at()
        // in SetValue throws. Clearing it keeps values of a failed record out of the next one.
        current.assign(columns.size(), "");
        // Counts attempts, not written rows. With failWrite = {2} and three records, rows ends
        // with records 1 and 3 if the caller goes on after the error.
        ++recordNo;
    }
    void SetValue(int i, const std::string& text) override {
        // Thrown before the value is stored, so the field stays empty. Records count from 1 and
        // columns from 0: {2, 0} is the first column of the second record.
        if (failSetValue.count({recordNo, i})) throw Exception("bad value " + text);
        current.at(static_cast<std::size_t>(i)) = text;
    }
    void Write() override {
        if (failWrite.count(recordNo)) throw Exception("cannot write row " + std::to_string(recordNo));
        rows.push_back(current);
    }
    std::string GetDescription() const override { return "To Memory"; }
    void InitBySourceTableStruct(const TTableStruct& s) override {
        // Columns set by the test beforehand take precedence over the source's selected fields.
        if (columns.empty()) columns = s.selectedFields;
    }

    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> current;
    std::vector<std::string> calls;
    int recordNo = 0;                            // 1-based count of NewRecord calls
    std::set<std::pair<int, int>> failSetValue;  // (record, column)
    std::set<int> failWrite;                     // record
    bool failAfterWork = false;
};

// A table source: the whole table, or the columns at the given positions.
class TestSourceOptions : public TSourceOptions {
public:
    std::string ClassName() const override { return "TestSourceOptions"; }
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    // Compares only the type: two sources with different tables count as equal.
    bool Equals(const TDataConvertModel& o) const override { return dynamic_cast<const TestSourceOptions*>(&o); }
    std::string Describe() const override { return table.empty() ? "" : "DB: test.db, Table: " + table; }

    // Everything is built anew from table and columns, so the same object can be prepared for one
    // table after another.
    void PrepareConvert() override {
        TDBObjectFactory& db = *TestDB();
        structure.SetFactory(&db);
        structure.Clear();
        structure.table = table;
        structure.FillStruct();
        reader = TDBConvertObjectFactory(&db.GetConnection()).NewDataReader();
        reader->sourceType = "Table";
        reader->tableName = table;
        reader->sql = db.GetDictionary().GetSelectAllSQL("", table);
        reader->OpenFirst(10);
        samples.clear();
        // Keeps at most ten rows: a table of 25 rows gives 10 samples, one of 3 gives 3.
        for (int r = 0; r < 10 && reader->HasNext(); ++r, reader->Next()) {
            samples.emplace_back();
            for (int c = 0; c < reader->ColumnCount(); ++c) samples.back().push_back(reader->Value(c));
        }
        reader->Close();
        // Set again after the sampling pass, so that the count works from the select over the
        // whole table.
        reader->sql = db.GetDictionary().GetSelectAllSQL("", table);
        reader->CalcTotalRows();
        subset.reset();
        // An empty list means all columns. Otherwise the reader is wrapped and the selected fields
        // are named in the same order: positions {2, 0} of a, b, c give c, a. A position outside
        // the table throws in at().
        if (!columns.empty()) {
            subset = std::make_unique<TPartColumnDataReader>(reader.get(), columns);
            std::vector<std::string> names;
            for (int i : columns) names.push_back(structure.fieldNames.at(static_cast<std::size_t>(i)));
            structure.SetSelectedFields(names);
        }
    }
    // The cast gives both branches one type, as the two reader classes do not convert to each
    // other. Before PrepareConvert the result is null.
    TDataReader* DataReader() override { return subset ? static_cast<TDataReader*>(subset.get()) : reader.get(); }
    const TTableStruct& TableStruct() const override { return structure; }
    const TSampleRows& SampleRows() const override { return samples; }
    int SelectedColumnCount() const override { return static_cast<int>(structure.selectedFields.size()); }
    int OriginColumnCount() const override { return static_cast<int>(structure.fieldNames.size()); }
    std::string ItemName() const override { return table; }

    std::string table;
    std::vector<int> columns;
    TDBTableStruct structure;
    std::unique_ptr<TDBReader> reader;
    // Works on the reader above through a plain pointer. Being declared later, it is destroyed
    // first.
    std::unique_ptr<TPartColumnDataReader> subset;
    TSampleRows samples;
};

class TestDestOptions : public TDestOptions {
public:
    std::string ClassName() const override { return "TestDestOptions"; }
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel& o) const override { return dynamic_cast<const TestDestOptions*>(&o); }
    std::string GetDescription() const override { return "To Memory"; }
    void PrepareConvert() override {
        ++prepared;
        // Keeps a writer that is already there, so a test can put in its own, and rows of several
        // conversions gather in the same one.
        if (!writer) writer = std::make_unique<RecordingWriter>();
    }
    TDataWriter* DataWriter() override { return writer.get(); }
    std::string ItemName() const override { return "sheet"; }

    std::unique_ptr<TDataWriter> writer;
    int prepared = 0;
};

// Sets of tables: the source names every table of the list; a table named "missing" fails when
// it is configured, as a dropped table does.
class TestSourceSetOptions : public TSourceSetOptions, public TTypedObject {
public:
    // Static because the registry creates the instances and a test has no hold on them beforehand.
    // The list carries over between tests, so each has to set what it needs.
    static std::vector<std::string>& Tables() {
        static std::vector<std::string> tables;
        return tables;
    }
    std::string ClassName() const override { return "T1ItemSourceSetOptions"; }
    void SetRoleType(const std::string&, const std::string&) override {}
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel& o) const override { return dynamic_cast<const TestSourceSetOptions*>(&o); }
    std::string GetDescription() const override { return "tables"; }
    // The same object for every item: ConfigItem changes its table, and what was prepared for the
    // item before is replaced at the next PrepareConvert.
    TSourceOptions* CurrentSourceOptions() override { return &source; }
    int ItemCount() const override { return static_cast<int>(Tables().size()); }
    void ConfigItem(int index) override {
        // Assigned before the check, so ItemName still gives the name of the table that failed.
        source.table = Tables().at(static_cast<std::size_t>(index));
        if (source.table == "missing") throw Exception("no such table: missing");
    }
    TestSourceOptions source;
};

class TestDestSetOptions : public TDestSetOptions, public TTypedObject {
public:
    std::string ClassName() const override { return "T1ItemDestSetOptions"; }
    // Keeps only the type, for a test to look at; the second argument is ignored.
    void SetRoleType(const std::string& type, const std::string&) override { destType = type; }
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(const TDataConvertModel& o) const override { return dynamic_cast<const TestDestSetOptions*>(&o); }
    std::string GetDescription() const override { return "memory"; }
    TDestOptions* CurrentDestOptions() override { return &dest; }
    TestDestOptions dest;
    std::string destType;
};

// Has to run before code that creates these options by class name. The single-table and many-table
// source names lead to the same class, so the length of Tables() makes the difference.
inline void RegisterStandIns() {
    TClassRegistry::Register("U1ItemSourceSetOptions.T1ItemSourceSetOptions",
                             [] { return std::make_unique<TestSourceSetOptions>(); });
    TClassRegistry::Register("UNItemSourceSetOptions.TNItemSourceSetOptions",
                             [] { return std::make_unique<TestSourceSetOptions>(); });
    TClassRegistry::Register("U1ItemDestSetOptions.T1ItemDestSetOptions",
                             [] { return std::make_unique<TestDestSetOptions>(); });
}

// A converter over one table of a database made in a temporary folder, through the stand-in
// options; the database is the one they read while the rig lives.
struct ConverterRig {
    ConverterRig() = default;
    // The item holds pointers to members of this very object, so a copy would point into the
    // original.
    ConverterRig(const ConverterRig&) = delete;
    ConverterRig& operator=(const ConverterRig&) = delete;
    // The body runs before the members are destroyed, so the shared pointer is cleared before the
    // database goes.
    ~ConverterRig() { TestDB() = nullptr; }
    // Makes "t.db" from script and sets the converter on table.
    void OpenTable(const std::string& script, const std::string& table) {
        MakeDatabase(dir.File("t.db"), script);
        db = std::make_unique<TDBObjectFactory>("Sqlite");
        db->GetConnection().database = dir.File("t.db");
        db->GetConnection().Open();
        // PrepareConvert reads the database through this pointer, so it is set before the
        // converter can be used.
        TestDB() = db.get();
        source.table = table;
        // The item only borrows these objects; the rig owns them and has to outlive any
        // conversion.
        item.source_ = &source;
        item.dest_ = &dest;
        item.rowsSelect_ = &rowsSelect;
        item.misc_ = &misc;
        converter.SetItem(&item);
    }

    // The order of these members matters. They are destroyed from the bottom up: converter and
    // item first, then the options with their readers, then the database, and the folder last.
    TempDir dir;
    std::unique_ptr<TDBObjectFactory> db;
    TestSourceOptions source;
    TestDestOptions dest;
    TConvertRowsSelectOptions rowsSelect;
    TConvertMiscOptions misc;
    TConvertItem item;
    TGridDataConverter converter;
};

}  // namespace mt::test
