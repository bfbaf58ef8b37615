#pragma once
// The base of every options object stored in a session, and the convert type options.
#include <memory>
#include <optional>
#include <string>

#include "base/UClassRegistry.h"
#include "base/UFieldTable.h"
#include "engine/UConvertContext.h"

namespace mt {

class TDataConvertModel : public TObject {
public:
    std::string ClassName() const override { return "TDataConvertModel"; }
    // The services it works with; the factory sets them on every object it creates.
    void SetContext(const TConvertContext* context) { context_ = context; }
    // Raises when the object was made without a context.
    const TConvertContext& Context() const;
    virtual void SaveToFile(const std::string& fileName, const std::string& section) const = 0;
    virtual void LoadFromFile(const std::string& fileName, const std::string& section) = 0;
    // True when every persisted value is equal.
    virtual bool Equals(const TDataConvertModel& other) const = 0;
    virtual void AfterLoad() {}
    virtual std::string GetDescription() const { return "DataConvertModel class " + ClassName(); }

private:
    const TConvertContext* context_ = nullptr;
};

enum class TSetKind { sk1To1, skNTo1, skNToN, skNone };

// "TableToExcel" = "Table" + "To" + "Excel"; a type with "Set" in it is a set of its element type.
class TConvertTypeOptions : public TDataConvertModel {
public:
    TConvertTypeOptions() = default;
    explicit TConvertTypeOptions(const std::string& convertType);
    // From a session file's content; nothing when source or destination type stays empty.
    static std::unique_ptr<TConvertTypeOptions> FromSessionFile(const std::string& fileName);
    std::unique_ptr<TConvertTypeOptions> Clone() const;

    std::string ClassName() const override { return "TConvertTypeOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;
    static const TFieldTable<TConvertTypeOptions>& Fields();

    static bool IsSetType(const std::string& type) { return type.find("Set") != std::string::npos; }
    // "TableSet" -> "Table".
    static std::string ElementType(const std::string& type) { return type.substr(0, type.find("Set")); }
    // "Table"/"Excel" from "TableToExcel".
    static void SplitConvertType(const std::string& convertType, std::string& source, std::string& dest);

    TSetKind SetKind() const;
    bool IsOneToOne() const { return SetKind() == TSetKind::sk1To1; }
    bool IsNToOne() const { return SetKind() == TSetKind::skNTo1; }
    bool IsNToN() const { return SetKind() == TSetKind::skNToN; }

    std::string convertType;
    std::string sourceType;
    std::string destType;
    std::string sourceStoreType;
};

inline constexpr const char* kSetType1To1 = "SetType1To1";
inline constexpr const char* kSetTypeNTo1 = "SetTypeNTo1";
inline constexpr const char* kSetTypeNToN = "SetTypeNToN";
// The set kind a set-kind token names (skNone for any other text).
TSetKind SetKindOfToken(const std::string& token);

}  // namespace mt
