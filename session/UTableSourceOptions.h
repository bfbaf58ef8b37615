#pragma once
// One table or view of the logged-on database, and one SQL query, as row sources.
#include <string>

#include "engine/USourceOptions.h"

namespace mt {

class TDBObjectFactory;
class TDBHelper;

class TTableSourceOptions : public TSourceOptions {
public:
    TTableSourceOptions();
    ~TTableSourceOptions() override;
    std::string ClassName() const override { return "TTableSourceOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    // Equals, whichever table each names.
    bool SameApartFromTable(const TTableSourceOptions& other) const;
    std::string GetDescription() const override;

    // The reader's statement selects only the chosen columns.
    TDataReader* DataReader() override { return reader_.get(); }
    std::string ItemName() const override { return Trim(table); }
    // A page with no table chosen yet has no sample; a run still refuses the empty name.
    void AfterLoad() override;
    void SetItemName(const std::string& name) override { SetTable(name); }
    std::string Describe() const override;
    std::vector<std::string> SelectedColumnNames() const override;
    void SetTable(const std::string& name);
    std::string BuildSelectSql() const;
    static const TFieldTable<TTableSourceOptions>& Fields();

    std::string schema;
    bool showViews = false;
    std::string table;
    bool legacyFieldList = false;

protected:
    void CreateDataReader() override;
    void PrepareDataReader() override;
    void PrepareSampleReader() override;
    void FillTableStruct() override;

private:
    TDBObjectFactory& Factory() const;
    static std::string Trim(const std::string& s);
};

class TQuerySourceOptions : public TSourceOptions {
public:
    TQuerySourceOptions();
    std::string ClassName() const override { return "TQuerySourceOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() const override;
    // The statement: the SQL text trimmed, one trailing ";" removed.
    std::string Statement() const;
    static const TFieldTable<TQuerySourceOptions>& Fields();

    std::string sql;

protected:
    void CreateDataReader() override;
    void PrepareDataReader() override;
    void FillTableStruct() override;

private:
    // Refuses SQL that would change the database file: it runs several times per export.
    void RefuseWritingStatement() const;
};

}  // namespace mt
