/*
 * Turns date texts into parts, into a date value or into text for a database. One shared
 * TFormatTable holds, for each detector format, an expression and the meaning of its capture
 * groups; ExtractParts reads it, and both ParseDateTime and the SQLite ConvertValue build on that.
 * PrepareValue keeps the value and the resolved format in members that ConvertValue and
 * FinishValue use, so a parser object handles one value at a time. The matchers pick a format for
 * a column from sample rows, and the functions at the end create the parser for a database type.
 */
#include "engine/UDateFormatParser.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "base/UErrors.h"
#include "base/URegex.h"
#include "base/UStrUtils.h"
#include "db/UDBObjectFactory.h"

namespace mt {

namespace {

enum class TDatePart { Ignore, Year, Year2, Century, Month, MonthName, Day, Hour, Minute, Second, Fraction };

// Per format: the caseless expression and what each capture group holds.
struct TFormatReader {
    // Caseless because ExtractParts, unlike the detector, does not upper-case the text.
    TRegex regex;
    // Entry 0 belongs to capture group 1, since group 0 is the whole match.
    std::vector<TDatePart> parts;
};

TDatePart PartOfBlock(const std::string& block) {
    if (block == "YEAR_4_REG") return TDatePart::Year;
    if (block == "YEAR_2_REG") return TDatePart::Year2;
    if (block == "MONTH_D_REG" || block == "MONTH_D_2_REG") return TDatePart::Month;
    if (block == "MONTH_W_REG") return TDatePart::MonthName;
    if (block == "DAY_REG" || block == "DAY_2_REG") return TDatePart::Day;
    if (block == "HOUR_REG") return TDatePart::Hour;
    if (block == "MINUTE_REG") return TDatePart::Minute;
    if (block == "SECOND_REG") return TDatePart::Second;
    // Among the block names, just the fraction blocks F3_REG, F6_REG, F7_REG and F9_REG contain an
    // F.
    if (block.find('F') != std::string::npos) return TDatePart::Fraction;
    return TDatePart::Ignore;
}

// Groups read by the meaning of the format name where the block says otherwise: a fraction with
// the pattern of a year or without a block, the century of "yyyymmdd", and row 74's day and year.
void ApplyNameMeaning(const std::string& format, std::vector<TDatePart>& parts) {
    // The six groups before it are year, month, day, hour, minute and second, so the fraction is
    // at index 6.
    if (format == "yyyy-mm-dd hh24:mi:ss.ff" || format == "yyyy-mm-dd hh24:mi:ss.f") parts[6] = TDatePart::Fraction;
    // Its first group is (19|20), which is no block. "20240315" gives century 20 and year 24,
    // joined to 2024 in ExtractParts.
    if (format == "yyyymmdd") parts[0] = TDatePart::Century;
    if (format == "dd-mm-yy hh24:mi") {
        parts[0] = TDatePart::Day;
        parts[2] = TDatePart::Year2;
    }
}

class TFormatTable {
public:
    static const TFormatTable& Instance() {
        // Built at the first call and then shared by all parsers, so the expressions are compiled
        // once per process.
        static const TFormatTable table;
        return table;
    }
    const TDateFormatDetector detector;

    const TFormatReader* Reader(const std::string& format) const {
        const auto it = readers_.find(format);
        return it == readers_.end() ? nullptr : &it->second;
    }

private:
    TFormatTable() {
        // Finds one group at a time: an opening parenthesis up to its closing one, with no other
        // opening one between. This relies on the patterns having no nested groups.
        const TRegex groupText("\\([^\\(]*\\)");
        std::map<std::string, std::string> blockOfPattern;
        for (const auto& [name, pattern] : TDateFormatDetector::Blocks()) blockOfPattern.emplace(pattern, name);
        for (const auto& row : detector.Rows()) {
            std::vector<TDatePart> parts;
            std::string rest = row.expression;
            std::vector<std::string> found;
            while (groupText.Match(rest, found)) {
                const auto it = blockOfPattern.find(found[0]);
                // A group whose text is no block still gets an entry, because leaving it out would
                // shift the meaning of the groups after it.
                parts.push_back(it == blockOfPattern.end() ? TDatePart::Ignore : PartOfBlock(it->second));
                // Cuts the expression behind the group just found, so the next search meets the
                // following one.
                rest = rest.substr(rest.find(found[0]) + found[0].size());
            }
            ApplyNameMeaning(row.name, parts);
            readers_.emplace(row.name, TFormatReader{TRegex(row.expression, TRegex::rfCaseless), std::move(parts)});
        }
    }
    std::map<std::string, TFormatReader> readers_;
};

int ToInt(const std::string& s, int def) {
    int v = def;
    // The whole text must be a number in range: "08" gives 8, while an empty text, "12a" or an
    // overflow gives def.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : def;
}

}  // namespace

TDateFormatParser::TDateFormatParser() : TDateFormatParser(std::make_unique<TDateLocaleTranslator>()) {}

TDateFormatParser::TDateFormatParser(std::unique_ptr<TDateLocaleTranslator> translator)
    : translator_(std::move(translator)) {}

TDateFormatParser::~TDateFormatParser() = default;

const TDateFormatDetector& TDateFormatParser::Detector() const { return TFormatTable::Instance().detector; }

void TDateFormatParser::EnsureBuilt() {
    if (built_) return;
    // The lists are filled at first use and not in the constructor, where a call would not reach a
    // derived class's FillConvertibleFormats. The flag is set first, so a nested call returns at
    // once.
    built_ = true;
    for (const auto& row : Detector().Rows()) dbFormatMap_.emplace_back(TranslateFormatName(row.name), row.name);
    FillConvertibleFormats();
    formatChoices_.push_back("Auto Detect");
    for (const auto& [dbName, name] : dbFormatMap_) formatChoices_.push_back(dbName);
}

const std::vector<std::string>& TDateFormatParser::GetFormatChoices() {
    EnsureBuilt();
    return formatChoices_;
}

const std::vector<std::string>& TDateFormatParser::ConvertibleFormats() {
    EnsureBuilt();
    return convertibleFormats_;
}

std::string TDateFormatParser::DetectFormat(const std::string& text) {
    // The caches remember formats in which PrepareValue met local month or AM/PM names. A new
    // detection starts without them.
    monthCache_.clear();
    amPmCache_.clear();
    return Detector().DetectFormat(text);
}

std::string TDateFormatParser::DetectDBFormat(const std::string& text) {
    const std::string f = DetectFormat(text);
    return UpperCase(f) == "CANNOT DETECT" ? GetDefaultFormat() : TranslateFormatName(f);
}

std::string TDateFormatParser::DetectColumnFormat(const TSampleRows& rows, std::size_t column) {
    const std::string def = GetDefaultFormat();
    if (rows.empty() || column >= rows.front().size()) return def;
    std::string result = def;
    for (const auto& row : rows) {
        if (column >= row.size() || row[column].empty() || UpperCase(row[column]) == "N/A") continue;
        // Each usable row overwrites the result, so the last one decides. If that one is not
        // recognised, the default is returned even when earlier rows were.
        result = DetectFormat(row[column]);
    }
    if (UpperCase(result) == "CANNOT DETECT") return def;
    // The default is already a database format name and must not be translated again.
    return result == def ? result : TranslateFormatName(result);
}

// Returns the detector's own format name, not the database's, taken from the last row that has a
// value in this column.
std::string TDateFormatParser::DetectLastFormat(const TSampleRows& rows, std::size_t column) {
    if (rows.empty() || column >= rows.front().size()) return "CANNOT DETECT";
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (column < it->size() && !(*it)[column].empty()) return DetectFormat((*it)[column]);
    return "CANNOT DETECT";
}

bool TDateFormatParser::ExtractParts(const std::string& text, const std::string& format, TDateTextParts& p) const {
    const TFormatReader* reader = TFormatTable::Instance().Reader(format);
    if (!reader) return false;
    const std::string value = DequoteText(DequoteText(Trim(text), '"'), '\'');
    std::vector<std::string> groups;
    if (!reader->regex.Match(value, groups)) return false;
    // Cleared only after a match, so a failed call leaves the caller's parts as they were.
    p = {};
    std::string century;
    for (std::size_t i = 1; i < groups.size() && i <= reader->parts.size(); ++i) {
        const std::string v = Trim(groups[i]);
        switch (reader->parts[i - 1]) {
            case TDatePart::Year: p.year = v; break;
            case TDatePart::Century: century = v; break;
            // The century group comes before the year, so it is known by now. Without one the year
            // is put in 20xx: 24 gives 2024 and 99 gives 2099.
            case TDatePart::Year2: p.year = (century.empty() ? "20" : century) + v; break;
            case TDatePart::Month: p.month = v; break;
            case TDatePart::MonthName: p.month = translator_->MonthNameToNumber(v); break;
            case TDatePart::Day: p.day = v; break;
            case TDatePart::Hour:
                // A time zone's hour and minute are classified like those of the clock but come
                // later in the text. Keeping the first value stops "10:30:00 +02:00" from ending
                // up as 02:00.
                if (p.hour.empty()) p.hour = v;
                break;
            case TDatePart::Minute:
                if (p.minute.empty()) p.minute = v;
                break;
            case TDatePart::Second: p.second = v; break;
            case TDatePart::Fraction: p.fraction = v; break;
            case TDatePart::Ignore: break;
        }
    }
    // A 12-hour clock: 12 AM is midnight, PM adds 12 to hours before noon.
    if (format.find("AM") != std::string::npos && !p.hour.empty()) {
        const std::string upper = UpperCase(value);
        const int hour = ToInt(p.hour, -1);
        // "01:30 PM" becomes hour 13 and "12:05 AM" hour 0, while "12:05 PM" stays 12. Without a
        // marker in the text the hour is left as it is.
        if (upper.find("PM") != std::string::npos && hour >= 0 && hour < 12) p.hour = std::to_string(hour + 12);
        else if (upper.find("AM") != std::string::npos && hour == 12) p.hour = "0";
    }
    return true;
}

TDateTime TDateFormatParser::ParseDateTime(const std::string& text, const std::string& format) const {
    TDateTextParts p;
    // A text that does not fit gives the same date that missing parts default to, so "10:30:00" as
    // hh24:mi:ss becomes 10:30 on 1900-01-01.
    if (!ExtractParts(text, format, p)) return EncodeDate(1900, 1, 1);
    TDateTimeParts d;
    d.year = ToInt(p.year, 1900);
    d.month = ToInt(p.month, 1);
    d.day = ToInt(p.day, 1);
    d.hour = ToInt(p.hour, 0);
    d.minute = ToInt(p.minute, 0);
    d.second = ToInt(p.second, 0);
    // Fraction digits are parts of a second: the first three give the milliseconds.
    d.millisecond = p.fraction.empty() ? 0 : ToInt((p.fraction + "00").substr(0, 3), 0);
    return EncodeDateTime(d);
}

std::string TDateFormatParser::PrepareValue(const std::string& text, const std::string& format) {
    EnsureBuilt();
    currentValue_ = text;
    currentFormat_ = format;
    if (text.empty()) return text;
    if (LowerCase(format) == "detect per record") {
        // Calls the detector directly, because this class's DetectFormat would clear the month and
        // AM/PM caches at every record.
        resolvedFormat_ = Detector().DetectFormat(text);
    } else {
        // The format may be a database name or a table name. A database name is mapped back to its
        // table name, the last row winning if several share it; other names stay as given.
        resolvedFormat_ = format;
        for (const auto& [dbName, name] : dbFormatMap_)
            if (dbName == format) resolvedFormat_ = name;
    }
    if (std::find(convertibleFormats_.begin(), convertibleFormats_.end(), resolvedFormat_) !=
        convertibleFormats_.end()) {
        ConvertValue();
    } else if (resolvedFormat_ == "Excel DateTime" || resolvedFormat_ == "Excel Date" ||
               resolvedFormat_ == "Excel Time") {
        double serial = 0;
        const std::string t = Trim(currentValue_);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), serial);
        // The trimmed text must be a number to its end, otherwise the serial counts as 0.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) serial = 0;
        const TDateTimeParts d = DecodeDateTime(serial);
        char buf[64];
        // Below 1 there is no day, so "0.5" gives a time alone. "45366.5" gives date and time, and
        // "45366" a date alone.
        if (serial < 1) std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour, d.minute, d.second);
        else if (currentValue_.find('.') != std::string::npos)
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                          d.second);
        else std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
        currentValue_ = buf;
    }
    // Also runs for formats that were not converted; only an empty text returns earlier.
    FinishValue();
    return currentValue_;
}

void TSqliteDateFormatParser::FillConvertibleFormats() {
    // PrepareValue handles the Excel formats in a branch of its own, and yyyymm values pass
    // through without being rebuilt.
    for (const auto& row : Detector().Rows())
        if (LowerCase(row.name).find("excel") == std::string::npos && row.name != "yyyymm")
            convertibleFormats_.push_back(row.name);
}

void TSqliteDateFormatParser::ConvertValue() {
    const std::string& f = resolvedFormat_;
    if (f == "ISODate") return;
    // Local names are replaced before ExtractParts reads the text. Once a value of this format
    // needed it, later values are translated too, even if the check finds nothing in them.
    if (f.find("AM") != std::string::npos && (translator_->HasLocaleAmPm(currentValue_) || amPmCache_.count(f))) {
        currentValue_ = translator_->TranslateAmPm(currentValue_);
        amPmCache_.insert(f);
    }
    if (UpperCase(f).find("MON") != std::string::npos &&
        (translator_->HasLocaleMonth(currentValue_) || monthCache_.count(f))) {
        currentValue_ = translator_->TranslateMonths(currentValue_);
        monthCache_.insert(f);
    }
    TDateTextParts p;
    // A text that does not fit keeps its value, including translations made above.
    if (!ExtractParts(currentValue_, f, p)) return;
    std::string v;
    // Puts the parts in year-first order: "03/15/2024 01:30:00 PM" becomes "2024-03-15 13:30:00".
    // A part is added only if the larger unit before it is there.
    if (!p.year.empty()) {
        v = p.year;
        if (!p.month.empty()) v += "-" + p.month;
        if (!p.day.empty()) v += "-" + p.day;
    }
    if (!p.hour.empty()) {
        // With no date this leaves a leading blank, which FinishValue trims.
        v += " " + p.hour;
        if (!p.minute.empty()) v += ":" + p.minute;
        if (!p.second.empty()) {
            v += ":" + p.second;
            if (!p.fraction.empty()) v += "." + p.fraction;
        }
    }
    currentValue_ = v;
}

void TSqliteDateFormatParser::FinishValue() { currentValue_ = Trim(currentValue_); }

std::string TDateFormatMatcher::DetectColumnFormat(std::size_t column, const TSampleRows& rows) {
    if (!enabled_ || !appliesToColumn_ || !parser_) return {};
    return parser_->DetectColumnFormat(rows, column);
}

std::vector<std::string> TDateFormatMatcher::GetFormatChoices() const {
    return parser_ ? parser_->GetFormatChoices() : std::vector<std::string>{};
}

TFileDateFormatMatcher::TFileDateFormatMatcher(TDateFormatParser* parser) : TDateFormatMatcher(parser) {
    enabled_ = true;
    appliesToColumn_ = true;
}

// Looks only at the last filled sample. Plain numbers also fit some rows, 12345 and 3.14 the Excel
// ones and 202403 yyyymm, so these formats are reported as no date format.
std::string TFileDateFormatMatcher::DetectColumnFormat(std::size_t column, const TSampleRows& rows) {
    if (!parser_) return {};
    const std::string f = parser_->DetectLastFormat(rows, column);
    const std::string upper = UpperCase(f);
    if (upper == "CANNOT DETECT" || upper.find("EXCEL") != std::string::npos || f == "yyyymm") return {};
    return parser_->TranslateFormatName(f);
}

std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& dbType) {
    // With no database type the base parser is used; other types need RegisterDateFormatParsers to
    // have run first.
    if (dbType.empty()) return std::make_unique<TDateFormatParser>();
    return TClassRegistry::Create<TDateFormatParser>(TDBObjectFactory::QualifiedClassName(dbType, "DateFormatParser"));
}

void RegisterDateFormatParsers() {
    // This key must equal the name that QualifiedClassName builds, or the class is not found.
    TClassRegistry::Register("USqliteDateFormatParser.TSqliteDateFormatParser",
                             [] { return std::make_unique<TSqliteDateFormatParser>(); });
}

}  // namespace mt
