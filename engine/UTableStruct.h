#pragma once
// The column structure of a source: names in order, declared types, platform field types, the
// selected columns and the date parser of the source's database type.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/UNameValueList.h"
#include "engine/UDateFormatParser.h"

namespace mt {

class TDBObjectFactory;

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftWideString,
    ftLargeint,
    ftWideMemo,
    ftOraBlob,
    ftOraClob,
    ftTimeStamp,
    ftTimeStampOffset,
    ftFMTBcd,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftSingle
};

// "ftInteger" and so on.
std::string FieldTypeName(TFieldType type);
bool IsNumericFieldType(TFieldType type);
bool IsBlobFieldType(TFieldType type);
bool IsMemoFieldType(TFieldType type);
bool IsDateTimeFieldType(TFieldType type);
// The platform type of a SQLite declared type; "" gives ftUnknown (decided from a value).
TFieldType FieldTypeOfDeclared(const std::string& declaredType);

class TTableStruct {
public:
    TTableStruct();
    virtual ~TTableStruct();

    void Clear();
    void SetDBType(const std::string& dbType);
    const std::string& DBType() const { return dbType_; }
    void SetSelectedFields(const std::vector<std::string>& fields) { selectedFields = fields; }
    // Selected field = "ftInteger" ….
    TNameValueList GetFieldTypeNames() const;
    TFieldType FieldType(const std::string& name) const;
    TDateFormatParser& DateParser() const { return *dateParser_; }

    // Sampling helpers over rows of texts.
    static bool IsMemoColumn(const TSampleRows& rows, std::size_t column);
    static bool IsIntegerColumn(const TSampleRows& rows, std::size_t column);
    static bool IsFloatColumn(const TSampleRows& rows, std::size_t column);
    static bool IsExtendedNumberColumn(const TSampleRows& rows, std::size_t column);
    void ReadSourceSampleForFieldTypes(const TSampleRows& rows);
    void ReadSourceSample(const TSampleRows& rows);
    bool HasAutoDetectFormats() const;

    TNameValueList dateFormats;
    TNameValueList nullTexts;
    std::vector<std::string> numericColumns;
    std::vector<std::string> fieldNames;
    TNameValueList dbTypes;
    std::vector<std::pair<std::string, TFieldType>> fieldTypes;
    std::vector<std::string> selectedFields;
    std::string schema;
    std::string table;
    std::string tableMode = "Replace";

protected:
    void SetFieldType(const std::string& name, TFieldType type);

    std::string dbType_;
    std::unique_ptr<TDateFormatParser> dateParser_;
};

class TDBTableStruct : public TTableStruct {
public:
    void SetFactory(TDBObjectFactory* factory);
    // The structure of schema.table: declared types and the columns of a statement returning no rows.
    void FillStruct();
    // The structure of a query: the statement runs and its first row is fetched.
    void FillStructFromSQL(const std::string& sql);
    void FetchFieldNamesAndTypes(const std::string& sql);

private:
    TDBObjectFactory* factory_ = nullptr;
};

}  // namespace mt
