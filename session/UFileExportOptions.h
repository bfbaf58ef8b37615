#pragma once
// The export part of a file destination: it creates and configures the writer of one file.
#include <memory>
#include <string>
#include <vector>

#include "engine/UDataConvertModel.h"
#include "engine/UTableStruct.h"

namespace mt {

class TFileWriter;

class TFileExportOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TFileExportOptions"; }
    virtual void CopyFrom(const TFileExportOptions& other) = 0;
    virtual void CreateWriter() = 0;
    virtual void PrepareWriter() = 0;
    virtual std::string Describe() const { return {}; }

    // Hands the destination columns to the column structure.
    void SetColumns(const std::vector<std::string>& names, const TNameValueList& dateFormats,
                    const std::vector<std::string>& numericColumns, const TNameValueList& nullTexts);
    void FreeWriter() { writer_.reset(); }
    TFileWriter* Writer() const { return writer_.get(); }
    TTableStruct& DestStruct() { return destStruct_; }

    std::string fileName;

protected:
    std::unique_ptr<TFileWriter> writer_;
    TTableStruct destStruct_;
};

// The item pair handed to a container: source item name, destination item name.
struct TReferableItems {
    std::string sourceName;
    std::string destName;
};

// The destination of a session that exports many tables at once.
class TDestSetContainOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TDestSetContainOptions"; }
    // Points the export options and file part of one item at the item's target.
    virtual void ConfigItem(TFileExportOptions& exportOptions, std::string& destFile, std::string& encoding,
                            const TReferableItems& items) = 0;
    virtual std::string Describe() const = 0;
    virtual void BeginRun() {}
    // The item name with every "\" and "/" replaced by "_".
    static std::string FileNameOf(const std::string& itemName);
};

}  // namespace mt
