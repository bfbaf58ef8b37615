/*
 * Reads date texts into spreadsheet serial numbers and derives the number format code that shows
 * them. For goes through a format name once and builds both the code and a list of reading steps.
 * FastParse walks those steps over a text without the parser; Parse tries it first and falls back
 * to ParseByRules, which asks the parser for the parts. Both ways end in Serial, which checks the
 * ranges, except for formats whose text is the serial number itself. The output number is written
 * only when the result is true.
 */
#include "excel/UExcelDateCells.h"

#include <charconv>
#include <cmath>

#include "base/UDateTime.h"
#include "base/UStrUtils.h"
#include "engine/UDateFormatParser.h"

namespace mt {

namespace {
// The serial number of 1 March 1900: below it the spreadsheet's count differs from the calendar
// (it holds a 29 February 1900).
constexpr double kFirstTrueSerial = 61;

// These tests ignore the locale and accept negative char values, which std::isdigit and
// std::isspace do not allow.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The position must not lie past the end of the string, or compare throws. A token longer than
// what is left simply does not match.
bool StartsWith(const std::string& s, std::size_t at, const char* token) {
    return s.compare(at, std::char_traits<char>::length(token), token) == 0;
}
}  // namespace

std::optional<TDateCellFormat> TDateCellFormat::For(const TDateFormatParser& parser, const std::string& formatName) {
    if (formatName.empty() || formatName == "ISODate" || parser.Detector().ExpressionOf(formatName).empty())
        return std::nullopt;
    TDateCellFormat f;
    f.name_ = formatName;
    if (formatName == "Excel Date" || formatName == "Excel DateTime" || formatName == "Excel Time") {
        f.serialForm_ = true;
        f.kind_ = formatName == "Excel Date" ? dkDate : formatName == "Excel Time" ? dkTime : dkDateTime;
        f.code_ = f.kind_ == dkDate ? "yyyy-mm-dd" : f.kind_ == dkTime ? "hh:mm:ss" : "yyyy-mm-dd hh:mm:ss";
        return f;
    }
    // The format name read token by token into the number format code and the fast reading.
    struct TToken {
        const char* name;
        const char* code;  // what the number format shows for it
        TPart part;        // dpLiteral: no digits to read (read by the expression only)
        std::uint8_t minDigits, maxDigits;
        // One token that is not numeric turns the fast reading off for the whole format. The plain
        // hh has digits but is marked so too, which sends formats with it to the parser's rules.
        bool date, time, numeric;
    };
    // Longer names before their prefixes ("yyyy" before "yy", "hh24" before "hh").
    static const TToken tokens[] = {
        {"yyyy", "yyyy", dpYear4, 4, 4, true, false, true},
        {"yy", "yy", dpYear2, 2, 2, true, false, true},
        {"hh24", "hh", dpHour, 1, 2, false, true, true},
        {"hh", "hh", dpHour, 1, 2, false, true, false},
        {"mon", "mmm", dpLiteral, 0, 0, true, false, false},
        {"mm", "mm", dpMonth, 1, 2, true, false, true},
        {"mi", "mm", dpMinute, 1, 2, false, true, true},
        {"dd", "dd", dpDay, 1, 2, true, false, true},
        {"dy", "ddd", dpLiteral, 0, 0, false, false, false},
        {"ss", "ss", dpSecond, 1, 2, false, true, true},
        {"AM", "AM/PM", dpLiteral, 0, 0, false, false, false},
        // The zone is read and not shown: the value is the time as written.
        {"TZR", "", dpLiteral, 0, 0, false, false, false},
        {"GMT", "", dpLiteral, 0, 0, false, false, false},
        {"UTC", "", dpLiteral, 0, 0, false, false, false},
        {"Z", "", dpLiteral, 0, 0, false, false, false},
    };
    bool hasDate = false, hasTime = false, numericOnly = true;
    std::string code;
    const std::string& n = formatName;
    for (std::size_t i = 0; i < n.size();) {
        const TToken* token = nullptr;
        for (const TToken& t : tokens)
            if (!token && StartsWith(n, i, t.name)) token = &t;
        if (token) {
            code += token->code;
            if (token->part != dpLiteral) f.steps_.push_back({token->part, 0, token->minDigits, token->maxDigits});
            hasDate = hasDate || token->date;
            hasTime = hasTime || token->time;
            numericOnly = numericOnly && token->numeric;
            i += std::char_traits<char>::length(token->name);
        } else if (n[i] == 'f') {
            std::size_t digits = 0;
            for (; i < n.size() && n[i] == 'f'; ++i) ++digits;
            // Fractions of a second follow a point in a number format; three digits at most.
            if (!code.empty() && (code.back() == '.' || code.back() == ':')) code.pop_back();
            // A name with ss:fff gets the code ss.000. The step for the colon stays in the list,
            // so the text itself must still have the colon.
            code += "." + std::string(std::min<std::size_t>(digits, 3), '0');
            f.steps_.push_back({dpFraction, 0, static_cast<std::uint8_t>(digits), static_cast<std::uint8_t>(digits)});
        } else {
            const char c = n[i++];
            if (c == ' ') {
                if (code.empty() || code.back() != ' ') code += ' ';
                f.steps_.push_back({dpSpace, ' ', 0, 0});
            } else if (c == '-' || c == '/' || c == ':' || c == '.' || c == ',') {
                code += c;
                f.steps_.push_back({dpLiteral, c, 0, 0});
            } else {
                // The backslash makes the number format show the character as it is:
                // yyyy-mm-ddThh24:mi gives yyyy-mm-dd\Thh:mm.
                code += '\\';
                code += c;
                f.steps_.push_back({dpLiteral, c, 0, 0});
            }
        }
    }
    // A zone adds no code, so hh24:mi:ss TZR would otherwise end in a space.
    f.code_ = Trim(code);
    f.kind_ = hasDate && hasTime ? dkDateTime : hasTime ? dkTime : dkDate;
    // Fields written next to each other ("yyyymmdd") have their full width.
    for (std::size_t k = 0; k < f.steps_.size(); ++k) {
        TStep& s = f.steps_[k];
        if (s.part < dpYear4) continue;
        const bool before = k > 0 && f.steps_[k - 1].part >= dpYear4;
        const bool after = k + 1 < f.steps_.size() && f.steps_[k + 1].part >= dpYear4;
        // Under yyyymmdd the text 2024111 could be 11 January or 1 November; asking for two digits
        // per field makes the fast reading refuse it. A fraction already has its exact width.
        if ((before || after) && s.part != dpFraction && s.minDigits < 2) s.minDigits = 2;
    }
    f.fastParse_ = numericOnly;
    return f;
}

bool TDateCellFormat::Serial(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             double& serial) const {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    const double time = EncodeTime(hour, minute, second, millisecond);
    // A pure time is a fraction of a day, so the date parts are ignored.
    if (kind_ == dkTime) {
        serial = time;
        return true;
    }
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    const double date = EncodeDate(year, month, day);
    // The day before 1 March 1900 counts 60 here, which the spreadsheet shows as 29 February, so
    // such days are refused rather than shown a day off.
    if (date < kFirstTrueSerial) return false;
    serial = date + time;
    return true;
}

bool TDateCellFormat::FastParse(std::string_view text, double& serial) const {
    if (!fastParse_ || serialForm_) return false;
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    std::size_t at = 0;
    for (const TStep& s : steps_) {
        if (s.part == dpSpace) {
            if (at >= text.size() || !IsSpace(text[at])) return false;
            while (at < text.size() && IsSpace(text[at])) ++at;
            continue;
        }
        if (s.part == dpLiteral) {
            if (at >= text.size() || text[at] != s.literal) return false;
            ++at;
            continue;
        }
        // Digits are taken up to the field's maximum, so in 20240305 the year stops after 2024 and
        // the month reads 03.
        int value = 0, digits = 0;
        for (; at < text.size() && digits < s.maxDigits && IsDigit(text[at]); ++at, ++digits)
            value = value * 10 + (text[at] - '0');
        if (digits < s.minDigits) return false;
        switch (s.part) {
            case dpYear4: year = value; break;
            case dpYear2: year = 2000 + value; break;
            case dpMonth: month = value; break;
            case dpDay: day = value; break;
            case dpHour: hour = value; break;
            case dpMinute: minute = value; break;
            case dpSecond: second = value; break;
            // The digit 5 alone gives 500, 25 gives 250, and 123456 is divided by 1000 to give
            // 123.
            case dpFraction:
                // The first three digits are milliseconds.
                millisecond =
                    digits >= 3 ? value / static_cast<int>(std::pow(10, digits - 3)) : value * (digits == 1 ? 100 : 10);
                break;
            default: break;
        }
    }
    // Text left over after the last step does not fit the format, so 2024-03-051 fails under
    // yyyy-mm-dd.
    return at == text.size() && Serial(year, month, day, hour, minute, second, millisecond, serial);
}

bool TDateCellFormat::Parse(const TDateFormatParser& parser, const std::string& text, double& serial) const {
    // A false from FastParse is not final: the rules then get the same text.
    return (!serialForm_ && FastParse(text, serial)) || ParseByRules(parser, text, serial);
}

bool TDateCellFormat::ParseByRules(const TDateFormatParser& parser, const std::string& text, double& serial) const {
    if (serialForm_) {
        // The text is the serial number itself.
        const std::string t = Trim(text);
        double value = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
        // The test of the first character turns away a minus sign and the words inf and nan, which
        // from_chars would accept.
        if (t.empty() || !IsDigit(t.front()) || r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
        // A time must stay below 1, a whole day; a date runs from 1 to 2958465. The limit of 61 is
        // not applied, as the number is already in the spreadsheet's own count.
        if (kind_ == dkTime ? value >= 1 : value < 1 || value > 2958465) return false;
        serial = value;
        return true;
    }
    TDateTextParts p;
    if (!parser.ExtractParts(text, name_, p)) return false;
    // An absent part takes its default; a part that is no whole number becomes -1, which is
    // outside the ranges Serial checks.
    const auto number = [](const std::string& v, int absent) {
        int n = 0;
        if (v.empty()) return absent;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        return r.ec == std::errc() && r.ptr == v.data() + v.size() ? n : -1;
    };
    // Padding and cutting give the same milliseconds as FastParse: 5 becomes 500 and 123456
    // becomes 123.
    const std::string ms = p.fraction.empty() ? "0" : (p.fraction + "00").substr(0, 3);
    return Serial(number(p.year, 1900), number(p.month, 1), number(p.day, 1), number(p.hour, 0), number(p.minute, 0),
                  number(p.second, 0), number(ms, 0), serial);
}

}  // namespace mt
