#pragma once
// The source side a session holds: one item, or many tables chosen from a schema.
#include <memory>
#include <string>
#include <vector>

#include "base/UFieldTable.h"
#include "engine/UConvertOptions.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt {

class TTableSourceOptions;

// The tables chosen from one schema, in the user's order.
class TSchemaChoiceOptions : public TDataConvertModel {
public:
    std::string ClassName() const override { return "TSchemaChoiceOptions"; }
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    // Gives an empty name when nothing is chosen.
    std::string FirstItemName() const { return items.empty() ? std::string() : items.front(); }
    int ItemCount() const { return static_cast<int>(items.size()); }
    void ConfigItem(TSourceOptions& source, int index) const;
    int IndexOfItem(const std::string& name) const;
    std::string SchemaName() const;
    // The destination bears the item's own name. The many-to-many item map asks here for every
    // item, both when listing files and when configuring.
    std::string DestNameOf(const std::string& itemName) const { return itemName; }

    // Items separated by ","; items with a blank, comma, quote or control character in quotes.
    static std::string DelimitedText(const std::vector<std::string>& items);
    static std::vector<std::string> ParseDelimited(const std::string& text);
    // The keys before the item list, which has its own form and older keys.
    static const TFieldTable<TSchemaChoiceOptions>& Fields();

    // May be empty; SchemaName then falls back on the database name.
    std::string schema;
    bool showViews = false;
    // The position in this list is the item index used by ConfigItem, and the order is saved and
    // compared.
    std::vector<std::string> items;
};

class T1ItemSourceSetOptions : public TSourceSetOptions, public TTypedObject {
public:
    std::string ClassName() const override { return "T1ItemSourceSetOptions"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;
    // Null until SetRoleType has created a source.
    TSourceOptions* CurrentSourceOptions() override { return source_.get(); }
    int ItemCount() const override { return 1; }

protected:
    // In the many-item set this one object serves all items in turn, so its table and sample are
    // those of the item configured last.
    std::unique_ptr<TSourceOptions> source_;
    std::string sourceType_;
};

// How a table's columns differ from those of the first table, by name and count: "" when they
// have the same names (letter case aside) in the same order.
std::string DescribeColumnDifference(const std::vector<std::string>& first, const std::vector<std::string>& columns);

// A chosen table whose rows a many-to-one export writes by position under another table's header.
struct TColumnMismatch {
    std::string table;
    std::string difference;  // DescribeColumnDifference
    // One line for the log: the table, the first table and how their columns differ.
    std::string Warning(const std::string& firstTable) const;
};

class TNItemSourceSetOptions : public T1ItemSourceSetOptions {
public:
    std::string ClassName() const override { return "TNItemSourceSetOptions"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void SaveToFile(const std::string& fileName, const std::string& section) const override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    int ItemCount() const override { return choice_.ItemCount(); }
    // Every chosen table: "DB: shop.db, 3 tables: a, b, c" (one table reads as its own source's).
    std::string GetDescription() const override;
    void ConfigItem(int index) override;
    std::string ColumnDifference(int index) override;
    // Many to one: the chosen tables after the first whose columns are not the first table's.
    std::vector<TColumnMismatch> ColumnMismatches() const;
    TSchemaChoiceOptions& Choice() { return choice_; }
    const std::string& SetType() const { return setType_; }

private:
    std::vector<std::string> ColumnNamesOf(const std::string& table) const;

    TSchemaChoiceOptions choice_;
    std::string setType_;
    // Set by SetRoleType from the kind's text; it decides whether a load reads the source's own
    // keys and whether ConfigItem drops the column selection.
    TSetKind setKind_ = TSetKind::skNone;
};

}  // namespace mt
