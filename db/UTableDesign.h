#pragma once
// A new table as the "Create Table" dialog's grids describe it: one entry per column row and per
// index row, as typed. It checks itself before anything reaches the database (the first fault
// wins, with the row and cell it concerns) and gives the description the table creator reads.
#include <optional>
#include <string>
#include <vector>

#include "db/UDBDictionary.h"

namespace mt {

class TTableCreator;

inline constexpr const char* kUniqueIndex = "UNIQUE";
inline constexpr const char* kNonUniqueIndex = "NON_UNIQUE";

// Names, types and texts are taken trimmed; index columns as typed ("a, b").
struct TColumnDesign {
    std::string name;
    std::string type;
    std::string defaultText;
    bool notNull = false;
    bool primaryKey = false;
    bool autoIncrement = false;
};
struct TIndexDesign {
    std::string name;
    std::string columns;
    std::string type;  // kUniqueIndex, or anything else for a plain index
};

// Where a check failed: the table name, or a row (from 0) of one grid and its cell.
enum class TDesignPart { dpTableName, dpColumns, dpIndexes };
enum class TDesignField { dfName, dfType, dfPrimaryKey, dfIndexColumns };
struct TDesignFault {
    std::string message;
    TDesignPart part = TDesignPart::dpTableName;
    int row = -1;  // -1: the grid as a whole
    TDesignField field = TDesignField::dfName;
    // A key mark on a large-object column is refused: the mark is to be cleared.
    bool clearsPrimaryKey = false;
};

class TTableDesign {
public:
    std::string schema;
    std::string tableName;
    std::vector<TColumnDesign> columns;
    std::vector<TIndexDesign> indexes;

    // The first fault, in the order table name, columns, indexes; nothing when all is well.
    std::optional<TDesignFault> Check(const TTableCreator& creator) const;
    // The description the creator builds from.
    TTableInfo ToTableInfo() const;

    // "a, b" names the columns "a" and "b": blanks around a name are not part of it.
    static std::string NormalizeColumnList(const std::string& text);
};

}  // namespace mt
