#pragma once
// Where rows come from: the selected columns, the sample of the first rows, the column structure
// and the reader of the run.
#include <memory>
#include <string>
#include <vector>

#include "base/UFieldTable.h"
#include "engine/UDataConvertModel.h"
#include "engine/UDataReader.h"
#include "engine/UDateFormatParser.h"
#include "engine/UTableStruct.h"

namespace mt {

class TSourceOptions : public TDataConvertModel {
public:
    TSourceOptions();
    ~TSourceOptions() override;
    std::string ClassName() const override { return "TSourceOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void AfterLoad() override { FetchSample(); }
    // The keys after the column lists, which have their own "|" forms.
    static const TFieldTable<TSourceOptions>& Fields();

    // Reads the columns and sample rows and sets the reader up for the run.
    virtual void PrepareConvert();
    // The reader to convert from (a column subset when not all columns are selected).
    virtual TDataReader* DataReader();
    virtual const TTableStruct& TableStruct() const { return *struct_; }
    virtual const TSampleRows& SampleRows() const { return samples; }
    virtual int SelectedColumnCount() const { return static_cast<int>(selectedIndexes.size()); }
    virtual int OriginColumnCount() const { return static_cast<int>(originNames.size()); }
    virtual std::string ItemName() const { return itemName; }
    virtual void SetItemName(const std::string& name) { itemName = itemCaption = name; }
    virtual std::string Describe() const { return {}; }

    // Opens the source, takes its column names and up to 10 sample rows.
    void FetchSample();
    virtual std::vector<std::string> SelectedColumnNames() const;
    void SelectAll();
    void ClearSelection();
    int OriginIndexOf(const std::string& name) const;

    std::string setType = "SetType1To1";
    std::string itemName, itemCaption;
    bool mapColumns = false;
    std::vector<int> selectedIndexes;
    std::vector<std::string> selectedNames;
    std::vector<std::string> originNames;
    TSampleRows samples;

protected:
    virtual void CreateDataReader() {}
    virtual void PrepareDataReader() {}
    virtual void PrepareSampleReader() { PrepareDataReader(); }
    virtual void FillTableStruct();
    virtual bool ColumnsKnownByName() const { return true; }
    virtual void BeforePrepare() {}
    bool AllColumnsSelected() const;

    std::unique_ptr<TDBReader> reader_;
    std::unique_ptr<TTableStruct> struct_;
    std::unique_ptr<TPartColumnDataReader> adapter_;
};

}  // namespace mt
