#pragma once
// What the session, the item and the executor need of the option objects that say where rows come
// from and where they go. The concrete classes (table and query sources, Excel destinations, the
// item maps) build on these.
#include <string>
#include <vector>

#include "engine/UDataConvertModel.h"
#include "engine/UDateFormatParser.h"
#include "engine/USourceOptions.h"

namespace mt {

class TDataWriter;

class TDestOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TDestOptions"; }
    // Creates the destination's writer.
    virtual void PrepareConvert() = 0;
    virtual TDataWriter* DataWriter() = 0;
    virtual bool CanConvertItem() const { return true; }
    virtual std::string ItemName() const = 0;
    // The file the destination writes, its date placeholders expanded ("" when it is no file).
    virtual std::string DestFileName() const { return {}; }

    // Several items writing into one destination: only the first starts it, only the last ends it.
    bool sharedDest = false;
    bool firstItem = true;
    bool lastItem = true;
    bool StartsWriter() const { return !sharedDest || firstItem; }
    bool EndsWriter() const { return !sharedDest || lastItem; }
};

class TSourceSetOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TSourceSetOptions"; }
    virtual TSourceOptions* CurrentSourceOptions() = 0;
    virtual int ItemCount() const = 0;
    // Points the current source options at the index-th selected item.
    virtual void ConfigItem(int /*index*/) {}
    // Once the index-th item is configured: why its rows do not fit the first item's columns, under
    // whose header a shared destination writes them by position ("" when they fit).
    virtual std::string ColumnDifference(int /*index*/) { return {}; }
};

class TDestSetOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TDestSetOptions"; }
    virtual TDestOptions* CurrentDestOptions() = 0;
    // Names the destination of the next item.
    virtual void ConfigItem(const std::string& /*sourceName*/, const std::string& /*destName*/) {}
    // A run of the session's items begins: nothing of it is written yet.
    virtual void BeginRun() {}
};

class TItemMapOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TItemMapOptions"; }
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }
    virtual int ItemCount() const { return sourceSet_ ? sourceSet_->ItemCount() : 0; }
    virtual void ConfigItem(int index) = 0;
    virtual void AfterConvertItem(int /*index*/) {}
    // The files the items will write, before any item runs.
    virtual std::vector<std::string> DestinationFiles() {
        TDestOptions* dest = destSet_ ? destSet_->CurrentDestOptions() : nullptr;
        if (!dest || dest->DestFileName().empty()) return {};
        return {dest->DestFileName()};
    }

protected:
    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
};

}  // namespace mt
