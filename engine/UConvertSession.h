#pragma once
// A conversion session: its convert type and the six option objects in their fixed order, and the
// one item that is reconfigured for each source-destination pair in turn.
#include <memory>
#include <string>
#include <vector>

#include "base/URecentFiles.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertOptions.h"

namespace mt {

class TConvertSessionObjectFactory;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

// Per session kind: its recent list, file dialog filter, default extension and section name.
struct TSessionFileSetting {
    std::string registryListName;
    std::string filter;
    std::string defaultExt;
    std::string sectionName;
};

class TTaskSession {
public:
    virtual ~TTaskSession() = default;

    // Keeps an existing file as ".bak", adds the name to the recent list, then writes the options.
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromFile(const std::string& fileName) = 0;
    virtual bool Equals(const TTaskSession& other) const = 0;
    // Writes every option into the file in one save; fresh: nothing else of the file is kept.
    virtual void SaveOptions(const std::string& fileName, bool fresh = false) const = 0;
    virtual bool IsBlank() const = 0;
    virtual std::unique_ptr<TTaskSession> NewSameType() const = 0;
    virtual std::string GetDescription() const = 0;

    void SetFileSetting(const TSessionFileSetting& setting) { fileSetting_ = setting; }
    const TSessionFileSetting& FileSetting() const { return fileSetting_; }
    const std::string& FileName() const { return fileName_; }
    // The section of the session's keys ("Convert" when the kind names none).
    std::string SectionName() const { return fileSetting_.sectionName.empty() ? "Convert" : fileSetting_.sectionName; }
    TRecentFileList RecentFiles() const;
    // A session without a file counts as changed; otherwise it differs from its file's content.
    bool IsChanged() const;
    // The file name, or the description when there is none.
    std::string Caption() const;

protected:
    TSessionFileSetting fileSetting_;
    std::string fileName_;
};

class TConvertSession : public TTaskSession {
public:
    TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions, TConvertSessionObjectFactory& factory);
    ~TConvertSession() override;

    void LoadFromFile(const std::string& fileName) override;
    bool Equals(const TTaskSession& other) const override;
    void SaveOptions(const std::string& fileName, bool fresh = false) const override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> NewSameType() const override;
    std::string GetDescription() const override;

    int ItemCount() const;
    // Points the item at the index-th pair and logs the options' descriptions.
    void ConfigOne(int index);
    void AfterConvertOne(int index);
    bool CanConvertItem() const;

    TConvertTypeOptions& TypeOptions() const { return *typeOptions_; }
    TSourceSetOptions& SourceSet() const { return *sourceSet_; }
    TDestSetOptions& DestSet() const { return *destSet_; }
    TItemMapOptions& ItemMap() const { return *itemMap_; }
    // The files the run will write.
    std::vector<std::string> DestinationFiles() const { return itemMap_->DestinationFiles(); }
    TConvertRowsSelectOptions& RowsSelect() const { return *rowsSelect_; }
    TConvertMiscOptions& Misc() const { return *misc_; }
    TConvertItem& Item() const { return *item_; }
    TConvertSessionObjectFactory& Factory() const { return factory_; }
    // The six options in their fixed order.
    std::vector<TDataConvertModel*> Options() const;

private:
    TConvertSessionObjectFactory& factory_;
    std::unique_ptr<TConvertTypeOptions> typeOptions_;
    std::unique_ptr<TSourceSetOptions> sourceSet_;
    std::unique_ptr<TDestSetOptions> destSet_;
    std::unique_ptr<TItemMapOptions> itemMap_;
    std::unique_ptr<TConvertRowsSelectOptions> rowsSelect_;
    std::unique_ptr<TConvertMiscOptions> misc_;
    std::unique_ptr<TConvertItem> item_;
};

}  // namespace mt
