/*
 * Checks a table design row by row and converts it to the description that TTableCreator builds
 * from. Check borrows the name rules and the large-object types from the creator and changes
 * nothing in the design. ToTableInfo does no checking of its own, so a caller that wants faults
 * reported runs Check first. Both trim the table name and normalize index columns in the same way,
 * so what was checked is what gets converted.
 */
#include "db/UTableDesign.h"

#include <algorithm>

#include "base/UStrUtils.h"
#include "db/UTableCreator.h"

namespace mt {

// Blank parts are dropped as well, so " a, ,b " gives "a,b" and a text of only commas and blanks
// gives "". The creator splits the result at the commas without trimming.
std::string TTableDesign::NormalizeColumnList(const std::string& text) {
    std::vector<std::string> names;
    for (const auto& part : SplitText(text, ',')) {
        std::string name = Trim(part);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return JoinText(names, ",");
}

std::optional<TDesignFault> TTableDesign::Check(const TTableCreator& creator) const {
    const std::string table = Trim(tableName);
    if (table.empty()) return TDesignFault{"Please input Table Name"};
    if (std::string error = creator.CheckTableName(table); !error.empty()) return TDesignFault{std::move(error)};
    if (columns.empty()) return TDesignFault{"No Field, Please add", TDesignPart::dpColumns};

    // The fault carries the row counted from 0 for the grid, while the message counts from 1 for
    // the user: row 2 is reported as "Row: 3".
    auto columnFault = [](std::string message, std::size_t row, TDesignField field, bool clears = false) {
        return TDesignFault{std::move(message), TDesignPart::dpColumns, static_cast<int>(row), field, clears};
    };
    const auto& large = creator.LargeObjectTypes();
    for (std::size_t row = 0; row < columns.size(); ++row) {
        const TColumnDesign& c = columns[row];
        const std::string number = std::to_string(row + 1);
        if (c.name.empty()) return columnFault("Please input Field Name, Row: " + number, row, TDesignField::dfName);
        if (const std::string error = creator.CheckFieldName(c.name); !error.empty())
            return columnFault(error + " Row: " + number, row, TDesignField::dfName);
        if (c.type.empty()) return columnFault("Please select Data Type, Row: " + number, row, TDesignField::dfType);
        if (c.primaryKey &&
            std::any_of(large.begin(), large.end(), [&](const std::string& t) { return SameText(t, c.type); }))
            return columnFault("can not set primary key to data type " + c.type, row, TDesignField::dfPrimaryKey, true);
        // The comparison respects case, so "Name" and "Name" is a fault but "Name" and "name"
        // passes: the creator gives the second a suffix. The later row of the pair is the one
        // marked.
        for (std::size_t earlier = 0; earlier < row; ++earlier)
            if (columns[earlier].name == c.name)
                return columnFault("Duplicate column name \"" + c.name + "\" at row " + std::to_string(earlier + 1) +
                                       " and row " + number,
                                   row, TDesignField::dfName);
    }

    auto indexFault = [](std::string message, std::size_t row, TDesignField field) {
        return TDesignFault{std::move(message), TDesignPart::dpIndexes, static_cast<int>(row), field};
    };
    for (std::size_t row = 0; row < indexes.size(); ++row) {
        const TIndexDesign& i = indexes[row];
        const std::string number = std::to_string(row + 1);
        if (i.name.empty()) return indexFault("Please input Index Name, Row: " + number, row, TDesignField::dfName);
        if (const std::string error = creator.CheckIndexName(i.name); !error.empty())
            return indexFault(error + " Row: " + number, row, TDesignField::dfName);
        // Tested after normalizing, so a cell holding just " , " counts as empty.
        if (NormalizeColumnList(i.columns).empty())
            return indexFault("Please input Columns, Row: " + number, row, TDesignField::dfIndexColumns);
        for (std::size_t earlier = 0; earlier < row; ++earlier)
            if (indexes[earlier].name == i.name)
                return indexFault("Duplicate index name \"" + i.name + "\" at row " + std::to_string(earlier + 1) +
                                      " and row " + number,
                                  row, TDesignField::dfName);
    }
    return std::nullopt;
}

TTableInfo TTableDesign::ToTableInfo() const {
    TTableInfo info;
    info.schema = schema;
    info.tableName = Trim(tableName);
    // The lists match names without case and drop a name given an empty value: a column whose
    // name differs from an earlier one only in case gets no entries of its own (the creator renames
    // it and gives it none), so that it cannot overwrite the earlier column's.
    for (const TColumnDesign& c : columns) {
        // Must be worked out before the name is added below, or each column would be found as its
        // own twin.
        const bool caseTwin = std::any_of(info.columnNames.begin(), info.columnNames.end(),
                                          [&](const std::string& earlier) { return SameText(earlier, c.name); });
        // A twin still joins the list, which keeps its place in the table. With "Id", "Name",
        // "name" all three are listed, but only the first two get entries, and Build makes the
        // third "name_2" with the default type.
        info.columnNames.push_back(c.name);
        if (caseTwin) continue;
        // Without an entry the creator falls back to its default type.
        if (!c.type.empty()) info.columnTypes.SetValue(c.name, c.type);
        // Build compares this value with "-1", so "0" is a plain no here, unlike in the primaryKey
        // list.
        info.notNull.SetValue(c.name, c.notNull ? "-1" : "0");
        // The creator takes any value here as a key mark, so an unmarked column gets none.
        if (c.primaryKey) info.primaryKey.SetValue(c.name, "-1");
        info.autoIncrement.SetValue(c.name, c.autoIncrement ? "-1" : "0");
        if (!c.defaultText.empty()) info.defaults.SetValue(c.name, c.defaultText);
    }
    for (const TIndexDesign& i : indexes) {
        info.indexColumns.SetValue(i.name, NormalizeColumnList(i.columns));
        // Any type text other than exactly "UNIQUE" becomes a plain index, an empty one included.
        info.uniqueness.SetValue(i.name, i.type == kUniqueIndex ? kUniqueIndex : kNonUniqueIndex);
    }
    return info;
}

}  // namespace mt
