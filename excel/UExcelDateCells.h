#pragma once
// How the values of a column with a date format become date cells: the spreadsheet serial number
// of the parsed value, shown through a number format that reads as the column's format does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

class TDateFormatParser;

class TDateCellFormat {
public:
    enum TKind { dkDate, dkDateTime, dkTime };

    // None for a name that is no format of the date-detection rules, or one whose values carry no
    // date ("ISODate").
    static std::optional<TDateCellFormat> For(const TDateFormatParser& parser, const std::string& formatName);

    const std::string& FormatName() const { return name_; }
    // The number format code that shows the serial number as the format writes it.
    const std::string& NumberFormat() const { return code_; }
    TKind Kind() const { return kind_; }

    // Safe on any thread: true with the serial number when the text is read at once; false when
    // it is not (Parse then decides).
    bool FastParse(std::string_view text, double& serial) const;
    // Through the parser's rules; false when the text does not parse under the format or names no
    // date a spreadsheet can show (before 1 March 1900 or after 9999). Not thread-safe.
    bool Parse(const TDateFormatParser& parser, const std::string& text, double& serial) const;
    // Parse for a text FastParse did not read: the parser's rules only. Not thread-safe.
    bool ParseByRules(const TDateFormatParser& parser, const std::string& text, double& serial) const;

private:
    enum TPart : std::uint8_t {
        dpLiteral,
        dpSpace,
        dpYear4,
        dpYear2,
        dpMonth,
        dpDay,
        dpHour,
        dpMinute,
        dpSecond,
        dpFraction
    };
    struct TStep {
        TPart part = dpLiteral;
        char literal = 0;
        std::uint8_t minDigits = 0, maxDigits = 0;
    };
    // The serial number of the parts; false when they name no date a spreadsheet can show.
    bool Serial(int year, int month, int day, int hour, int minute, int second, int millisecond, double& serial) const;

    std::string name_, code_;
    TKind kind_ = dkDate;
    bool serialForm_ = false;   // "Excel Date" and the like: the text is the serial number
    bool fastParse_ = false;    // numbers and separators only: read without the expression
    std::vector<TStep> steps_;  // the fast reading
};

}  // namespace mt
