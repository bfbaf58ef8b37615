#pragma once
// Where rows go: a file destination (file name, encoding, export options, destination columns),
// and the two destination sets a session holds.
#include <memory>
#include <string>
#include <vector>

#include "base/UFieldTable.h"
#include "base/UNameValueList.h"
#include "engine/UConvertOptions.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "session/UFileExportOptions.h"

namespace mt {

class TFileDestOptions : public TDestOptions, public TTypedObject {
public:
    std::string ClassName() const override { return "TFileDestOptions"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override { return Describe(); }
    void PrepareConvert() override;
    TDataWriter* DataWriter() override;
    std::string ItemName() const override;
    std::string DestFileName() const override;
    std::string Describe() const;

    void AddItem(const std::string& name, const std::string& dateFormat, const std::string& nullText, bool numeric);
    // The many-to-many item map calls this after configuring each item whose columns are not
    // mapped, so a column list does not carry over from one table to the next.
    void ClearItems();
    // The pointer stays owned by this object and must not be deleted by the caller; it is null
    // while no export options exist.
    TFileExportOptions* ExportOptions() const { return export_.get(); }
    // The keys before the export options' keys; the column list ("Fields") follows those.
    static const TFieldTable<TFileDestOptions>& Fields();

    std::string destFile;
    // What a file without the key reads as, so a new session and its saved file agree.
    std::string encoding = "ANSI";
    std::vector<std::string> columnNames;
    TNameValueList dateFormats;
    TNameValueList nullTexts;
    std::vector<std::string> numericColumns;

private:
    std::string destType_;
    std::unique_ptr<TFileExportOptions> export_;
};

class T1ItemDestSetOptions : public TDestSetOptions, public TTypedObject {
public:
    std::string ClassName() const override { return "T1ItemDestSetOptions"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override { return dest_ ? dest_->Describe() : std::string(); }
    // Hands out a pointer the set still owns, or null while there is no destination. In a
    // many-item run the same object serves item after item, so read what you need before the next
    // ConfigItem.
    TDestOptions* CurrentDestOptions() override { return dest_.get(); }

protected:
    // Protected, not private, because the many-item set inherits this one destination instead of
    // keeping one per item.
    std::unique_ptr<TFileDestOptions> dest_;
};

class TNItemDestSetOptions : public T1ItemDestSetOptions {
public:
    std::string ClassName() const override { return "TNItemDestSetOptions"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    // Describes the container, not the destination of the current item, which changes during a
    // run.
    std::string GetDescription() const override { return container_ ? container_->Describe() : std::string(); }
    void ConfigItem(const std::string& sourceName, const std::string& destName) override;
    void BeginRun() override { container_->BeginRun(); }
    TDestSetContainOptions* Container() const { return container_.get(); }

private:
    std::unique_ptr<TDestSetContainOptions> container_;
};

void RegisterSessionClasses();

}  // namespace mt
