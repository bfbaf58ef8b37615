#pragma once
// Turns date texts of a known notation into their parts, into date-time values, or into the text a
// destination database stores, and offers the format names a user can pick per column.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/UClassRegistry.h"
#include "base/UDateTime.h"
#include "engine/UDateFormatDetector.h"
#include "engine/UDateLocaleTranslator.h"

namespace mt {

using TSampleRows = std::vector<std::vector<std::string>>;

// The parts of a date text, as the digits stood in it; empty when the text has no such part.
struct TDateTextParts {
    std::string year, month, day, hour, minute, second, fraction;
};

class TDateFormatParser : public TObject {
public:
    TDateFormatParser();
    explicit TDateFormatParser(std::unique_ptr<TDateLocaleTranslator> translator);
    ~TDateFormatParser() override;
    std::string ClassName() const override { return "TDateFormatParser"; }

    virtual void FillConvertibleFormats() {}
    virtual void ConvertValue() {}
    virtual void FinishValue() {}
    virtual std::string TranslateFormatName(const std::string& format) const { return format; }
    virtual std::string DetectDBFormat(const std::string& text);
    virtual std::string NormalizeText(const std::string& text) const { return text; }

    std::string GetDefaultFormat() const { return TranslateFormatName("yyyy-mm-dd hh24:mi:ss"); }
    std::string DetectFormat(const std::string& text);
    std::string DetectColumnFormat(const TSampleRows& rows, std::size_t column);
    std::string DetectLastFormat(const TSampleRows& rows, std::size_t column);
    std::string PrepareValue(const std::string& text, const std::string& format);
    // 1 January 1900 when the text does not match the format; raises on impossible dates.
    TDateTime ParseDateTime(const std::string& text, const std::string& format) const;
    const std::vector<std::string>& GetFormatChoices();
    const std::vector<std::string>& ConvertibleFormats();

    // The parts of a text of a detector format; false when the text does not match it.
    bool ExtractParts(const std::string& text, const std::string& format, TDateTextParts& parts) const;

    const TDateFormatDetector& Detector() const;
    const TDateLocaleTranslator& Translator() const { return *translator_; }

protected:
    void EnsureBuilt();

    std::unique_ptr<TDateLocaleTranslator> translator_;
    std::vector<std::string> convertibleFormats_;
    std::vector<std::string> formatChoices_;
    std::vector<std::pair<std::string, std::string>> dbFormatMap_;  // database name -> detector name
    std::set<std::string> monthCache_, amPmCache_;
    std::string currentFormat_, resolvedFormat_, currentValue_;
    bool built_ = false;
};

class TSqliteDateFormatParser : public TDateFormatParser {
public:
    using TDateFormatParser::TDateFormatParser;
    std::string ClassName() const override { return "TSqliteDateFormatParser"; }
    void FillConvertibleFormats() override;
    void ConvertValue() override;
    void FinishValue() override;
};

// Connects a parser to the field-mapping page. The base matcher is switched off and gives an empty
// format for every column.
class TDateFormatMatcher {
public:
    explicit TDateFormatMatcher(TDateFormatParser* parser) : parser_(parser) {}
    virtual ~TDateFormatMatcher() = default;
    TDateFormatParser* GetParser() const { return parser_; }
    virtual std::string DetectColumnFormat(std::size_t column, const TSampleRows& rows);
    std::vector<std::string> GetFormatChoices() const;

protected:
    TDateFormatParser* parser_;
    bool enabled_ = false;
    bool appliesToColumn_ = false;
};

// The matcher of file destinations: the format of the last sample value, with spreadsheet serial
// forms and "yyyymm" left empty.
class TFileDateFormatMatcher : public TDateFormatMatcher {
public:
    explicit TFileDateFormatMatcher(TDateFormatParser* parser);
    std::string DetectColumnFormat(std::size_t column, const TSampleRows& rows) override;
};

// The parser of a database type ("" gives the base parser), found by class name.
std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& dbType);
void RegisterDateFormatParsers();

}  // namespace mt
