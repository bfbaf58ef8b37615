/*
 * Checks how a date text is matched to a named format, split into date parts and rewritten as text
 * for SQLite. The detector picks the format name from the text alone; a parser takes text and name
 * together and reads the parts; a matcher judges a column from sample rows through a parser. One
 * text can fit several formats, so the order of the detector's table decides many results. Month
 * and AM/PM names go through a translator that the parser owns, built here from fixed lists so
 * that the machine's locale has no influence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "base/UDateTime.h"
#include "engine/UDateFormatParser.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;

namespace {

// Each parser takes ownership of its translator, so every call builds a new one. Position carries
// the meaning in both lists: AM before PM, and January to December.
std::unique_ptr<TDateLocaleTranslator> English() {
    return std::make_unique<TDateLocaleTranslator>(
        std::vector<std::string>{"AM", "PM"},
        std::vector<std::string>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
}

TDateTimeParts Parts(TDateTime t) { return DecodeDateTime(t); }

}  // namespace

// One text for every row of the table, each detected as its own row.
TEST(DateFormatDetectorTest, EveryRowHasAText) {
    // Ambiguous texts show the priorities. 3/4/2015 is taken as month first, and the day-first
    // form needs a day above 12, such as 25/12/2015. With hyphens it is the other way round:
    // 04-03-2015 is day first, and 12-25-2015 is month first only because 25 is no month. 45/03/04
    // starts with a number that is neither month nor day, so it begins with the year. A name need
    // not show the separator of the text: 2015/03/04 10:11:12.123 comes out under a name with
    // dots.
    const std::pair<const char*, const char*> cases[] = {
        {"04/Mar/2015:10:11:12 +0100", "dd/mon/yyyy:hh24:mi:ss TZR"},
        {"Mar 4 2015 10:11AM", "mon dd yyyy hh:miAM"},
        {"3/4/2015", "mm/dd/yyyy"},
        {"2015.03.04", "yyyy.mm.dd"},
        {"25/12/2015", "dd/mm/yyyy"},
        {"04.03.2015", "dd.mm.yyyy"},
        {"04-03-2015", "dd-mm-yyyy"},
        {"04 Mar 2015", "dd mon yyyy"},
        {"Mar 04, 2015", "mon dd, yyyy"},
        {"10:11:12", "hh24:mi:ss"},
        {"Mar 4 2015 10:11:12:123PM", "mon dd yyyy hh:mi:ss:fffAM"},
        {"12-25-2015", "mm-dd-yyyy"},
        {"2015/03/04", "yyyy/mm/dd"},
        {"20150304", "yyyymmdd"},
        {"20150304101112", "yyyymmddhh24miss"},
        {"04 Mar 2015 10:11:12:123", "dd mon yyyy hh24:mi:ss:fff"},
        {"10:11:12:123", "hh24:mi:ss:fff"},
        {"10:11:12 PM", "hh24:mi:ss AM"},
        {"2015-03-04 10:11:12", "yyyy-mm-dd hh24:mi:ss"},
        {"2015-03-04 10:11", "yyyy-mm-dd hh24:mi"},
        {"20150304 10:11:12", "yyyymmdd hh24:mi:ss"},
        {"2015-03-04 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f"},
        {"2015-03-04 10:11:12.50", "yyyy-mm-dd hh24:mi:ss.ff"},
        {"2015-03-04 10:11:12.123", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2015-03-04T10:11:12.123", "yyyy-mm-ddThh24:mi:ss.fff"},
        {"2015/03/04 10:11:12.123", "yyyy.mm.dd hh24:mi:ss.fff"},
        {"2015 03 04 10:11:12", "yyyy mm dd hh24:mi:ss"},
        {"3/4/15", "mm/dd/yy"},
        {"15.03.04", "yy.mm.dd"},
        {"25/12/15", "dd/mm/yy"},
        {"4.03.15", "dd.mm.yy"},
        {"04-03-15", "dd-mm-yy"},
        {"04 Mar 15", "dd mon yy"},
        {"Mar 04, 15", "mon dd, yy"},
        {"12-25-15", "mm-dd-yy"},
        {"45/03/04", "yy/mm/dd"},
        {"150304", "yymmdd"},
        {"201503", "yyyymm"},
        {"2015-03", "yyyy-mm"},
        {"3/4/15 10:11:12 PM", "mm/dd/yy hh:mi:ss AM"},
        {"2015-03-04", "yyyy-mm-dd"},
        {"25/12/2015 10:11:12", "dd/mm/yyyy hh24:mi:ss"},
        {"03.04.2015 10.11.12", "mm.dd.yyyy hh24.mi.ss"},
        {"2015/03/04 10:11", "yyyy/mm/dd hh24:mi"},
        {"25/12/2015 10:11", "dd/mm/yyyy hh24:mi"},
        {"04-Mar-15", "dd-mon-yy"},
        {"2015/03/04 PM 10:11:12", "yyyy/mm/dd AM hh:mi:ss"},
        {"2015-03-04 PM 10:11:12", "yyyy-mm-dd AM hh:mi:ss"},
        {"2015-03-04-10.11.12.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
        {"2015-03-04 10:11:12.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
        {"2015-03-04 10:11:12.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
        {"2015-03-04 10:11:12.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
        {"2015-03-04 10:11:12.1234567 +01:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
        {"2015-03-04 10:11:12.123456+01:00", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
        {"Wed, 04 Mar 2015", "dy, dd mon yyyy"},
        {"Wed, 04 Mar 2015 10:11:12 +0100", "dy, dd mon yyyy hh24:mi:ss TZR"},
        {"Wed Mar 04 2015 10:11:12 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
        {"Wed Mar 04 10:11:12 +0100 2015", "dy mon dd hh24:mi:ss TZR yyyy"},
        {"ISODate(\"2015-03-04T10:11:12Z\")", "ISODate"},
        {"2015-03-04 10:11:12+01:00", "yyyy-mm-dd hh24:mi:ssTZR"},
        {"2015-03-04 10:11:12Z", "yyyy-mm-dd hh24:mi:ssZ"},
        {"2015-03-04T10:11:12Z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"2015-03-04T10:11:12.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
        {"2015-03-04T10:11:12.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
        {"2015-03-04T10:11:12.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
        {"2015-03-04T10:11:12", "yyyy-mm-ddThh24:mi:ss"},
        {"2015-03-04T10:11:12+01:00", "yyyy-mm-ddThh24:mi:ssTZR"},
        {"2015-03-04T10:11:12.123+01:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
        {"04.03.2015.", "dd.mm.yyyy."},
        {"04.03.2015. 10:11:12", "dd.mm.yyyy. hh24:mi:ss"},
        {"25.12.2015 10:11:12", "dd.mm.yyyy hh24:mi:ss"},
        {"2015/03/04 10:11:12", "yyyy/mm/dd hh24:mi:ss"},
        {"3/4/15 10:11:12", "mm/dd/yy hh24:mi:ss"},
        {"15-03-04 10:11", "dd-mm-yy hh24:mi"},
        {"3/4/2015 10:11:12 PM", "mm/dd/yyyy hh:mi:ss AM"},
        {"25/12/2015 10:11:12 PM", "dd/mm/yyyy hh:mi:ss AM"},
        {"3/4/15 10:11 PM", "mm/dd/yy hh:mi AM"},
        {"25/12/2015 10.11", "dd/mm/yyyy hh24.mi"},
        {"2015_03_04_10:11:12", "yyyy_mm_dd_hh24:mi:ss"},
        {"2015_03_04 10:11:12", "yyyy_mm_dd hh24:mi:ss"},
        {"2015_03_04 10_11_12", "yyyy_mm_dd hh24_mi_ss"},
        {"2015:03:04", "yyyy:mm:dd"},
        {"2015:03:04 10:11:12", "yyyy:mm:dd hh24:mi:ss"},
        {"2015:03:04 10:11:12+01:00", "yyyy:mm:dd hh24:mi:ssTZR"},
        {"2015-03-04 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
        {"0.25", "Excel Time"},
        {"42000", "Excel Date"},
        {"42000.5", "Excel DateTime"},
    };
    TDateFormatDetector detector;
    // The fixed size makes a new table row fail here until a text for it is added above.
    ASSERT_EQ(detector.Rows().size(), 88u);
    std::set<std::string> covered;
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(detector.DetectFormat(text), name) << text;
        // The expected name is stored, not the detected one; a wrong detection has already been
        // reported by the check before it. The final loop then finds table rows that no text was
        // written for.
        covered.insert(name);
    }
    for (const auto& row : detector.Rows()) EXPECT_TRUE(covered.count(row.name)) << "no text for " << row.name;
}

TEST(DateFormatDetectorTest, OrderQuotesAndFailures) {
    TDateFormatDetector d;
    // Enclosing quotes and outer spaces are ignored, and a small t or z counts as the capital
    // letter. 20150304 is read as a date although it is also a number. 123456 fails because
    // neither 34 (as yymmdd) nor 56 (as yyyymm) is a month, and it is not taken as a day serial
    // either. A number with an exponent is refused too.
    const std::pair<const char*, const char*> cases[] = {
        {"3/4/2015", "mm/dd/yyyy"},
        {"20150304", "yyyymmdd"},
        {"0.25", "Excel Time"},
        {"42000", "Excel Date"},
        {"'2015/03/04'", "yyyy/mm/dd"},
        {"\"2015-03-04\"", "yyyy-mm-dd"},
        {"  2015-03-04  ", "yyyy-mm-dd"},
        {"2015-03-04t10:11:12z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"", "Cannot Detect"},
        {"abc", "Cannot Detect"},
        {"13/25/2015", "Cannot Detect"},
        {"2015-13-45", "Cannot Detect"},
        {"123456", "Cannot Detect"},
        {"1.5e10", "Cannot Detect"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(d.DetectFormat(text), name) << text;
    // Pins the first row character for character. Its month group accepts anything except digits,
    // white space, hyphens and backslashes, so month names with letters beyond the English
    // alphabet still fit. The offset may lack its sign, its colon and its minutes.
    EXPECT_EQ(d.Rows()[0].expression,
              "^([1|2][0-9]|3[0-1]|0?[0-9])/([^\\d\\s\\-\\\\]*)/(\\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):"
              "(0?[0-9]|[1-5][0-9])\\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$");
}

TEST(DateFormatParserTest, ParseDateTimeReadsGroupsByTheirMeaning) {
    TDateFormatParser p(English());
    struct Case {
        const char* text;
        const char* format;
        TDateTimeParts expected;
    };
    // A text that does not fit the given format gives 1900-01-01 00:00 instead of an error, and a
    // missing date part takes the same default. PM adds 12 to hour 10 but leaves 12 alone, and 12
    // AM becomes 0. Fractions are scaled to milliseconds: .5 and .50 both give 500, and .123456
    // gives 123. The offset +0100 is accepted but not applied, so the hour stays 10. The two-digit
    // year 15 means 2015.
    const Case cases[] = {
        {"2015-03-04 10:11:12", "yyyy-mm-dd hh24:mi:ss", {2015, 3, 4, 10, 11, 12, 0}},
        {"2015-03-04 10:11:12", "mm/dd/yyyy", {1900, 1, 1, 0, 0, 0, 0}},
        {"10:11:12 PM", "hh24:mi:ss AM", {1900, 1, 1, 22, 11, 12, 0}},
        {"3/4/2015 12:05:00 PM", "mm/dd/yyyy hh:mi:ss AM", {2015, 3, 4, 12, 5, 0, 0}},
        {"3/4/2015 12:05:00 AM", "mm/dd/yyyy hh:mi:ss AM", {2015, 3, 4, 0, 5, 0, 0}},
        {"2015-03-04 10:11:12.50", "yyyy-mm-dd hh24:mi:ss.ff", {2015, 3, 4, 10, 11, 12, 500}},
        {"2015-03-04 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f", {2015, 3, 4, 10, 11, 12, 500}},
        {"2015-03-04 10:11:12.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", {2015, 3, 4, 10, 11, 12, 123}},
        {"19990304", "yyyymmdd", {1999, 3, 4, 0, 0, 0, 0}},
        {"25-03-15 10:11", "dd-mm-yy hh24:mi", {2015, 3, 25, 10, 11, 0, 0}},
        {"04 mar 2015", "dd mon yyyy", {2015, 3, 4, 0, 0, 0, 0}},
        {"Wed, 04 Mar 2015 10:11:12 +0100", "dy, dd mon yyyy hh24:mi:ss TZR", {2015, 3, 4, 10, 11, 12, 0}},
        {"2015-03-04t10:11:12.123z", "yyyy-mm-ddThh24:mi:ss.fffZ", {2015, 3, 4, 10, 11, 12, 123}},
    };
    for (const auto& c : cases) {
        const TDateTimeParts got = Parts(p.ParseDateTime(c.text, c.format));
        const TDateTimeParts& e = c.expected;
        EXPECT_EQ(std::make_tuple(got.year, got.month, got.day, got.hour, got.minute, got.second, got.millisecond),
                  std::make_tuple(e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond))
            << c.text << " as " << c.format;
    }
    // February 30 fits the pattern, which only limits the day to the range of a month, so the
    // refusal comes from building the date. A caller therefore gets an error here but the default
    // date for a text that does not match.
    EXPECT_EQ(ErrorOf([&] { p.ParseDateTime("2015-02-30", "yyyy-mm-dd"); }), "Invalid argument to date encode");
}

TEST(DateFormatParserTest, SqliteFormOfValues) {
    TSqliteDateFormatParser p(English());
    struct Case {
        const char* text;
        const char* format;
        const char* expected;
    };
    // Parts are rearranged as text, not reformatted: day 04 keeps its zero, 3/4/2015 gives
    // 2015-3-4, and a month name becomes a plain 3. Only the hour is recalculated, from 10 PM to
    // 22. Values that do not match, and the formats yyyymm and ISODate, come back unchanged. Excel
    // values are day serials, so 42000.5 is noon of 2014-12-27 and 0.25 is a quarter of a day,
    // 06:00:00.
    const Case values[] = {
        {"04 mar 2015", "dd mon yyyy", "2015-3-04"},
        {"2015-03-04 10:11:12.123", "yyyy-mm-dd hh24:mi:ss.fff", "2015-03-04 10:11:12.123"},
        {"10:11:12", "hh24:mi:ss", "10:11:12"},
        {"3/4/2015 10:11:12 PM", "mm/dd/yyyy hh:mi:ss AM", "2015-3-4 22:11:12"},
        {"201503", "yyyymm", "201503"},
        {"ISODate(\"x\")", "ISODate", "ISODate(\"x\")"},
        {"not a date", "yyyy-mm-dd", "not a date"},
        {"  2015-03-04  ", "detect per record", "2015-03-04"},
        {"42000", "Excel Date", "2014-12-27"},
        {"42000.5", "Excel DateTime", "2014-12-27 12:00:00"},
        {"0.25", "Excel Time", "06:00:00"},
        {"", "yyyy-mm-dd", ""},
    };
    for (const auto& c : values) EXPECT_EQ(p.PrepareValue(c.text, c.format), c.expected) << c.text;
    // A serial outside the range of dates raises an error, unlike unmatched text, which is passed
    // through. The message shows the number in rounded form.
    EXPECT_EQ(ErrorOf([&] { p.PrepareValue("99999999", "Excel Date"); }), "'1e+08' is not a valid date and time");

    // The list is smaller than the detector's 88 rows: a format such as yyyymm, which PrepareValue
    // hands back unchanged, is not offered as convertible.
    const auto& convertible = p.ConvertibleFormats();
    EXPECT_EQ(convertible.size(), 84u);
    EXPECT_EQ(std::count(convertible.begin(), convertible.end(), "yyyymm"), 0);
}

TEST(DateFormatParserTest, LocaleNamesAreTranslated) {
    // Translation goes by position: Mär is third and becomes mar, Okt is tenth and gives 10, and
    // nachm. is second and becomes PM.
    auto german = std::make_unique<TDateLocaleTranslator>(
        std::vector<std::string>{"vorm.", "nachm."},
        std::vector<std::string>{"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"});
    // Refers to the object that german owns, and is used only before the std::move below hands
    // that object to the parser.
    const TDateLocaleTranslator& t = *german;
    EXPECT_TRUE(t.HasLocaleMonth("04 Mär 2015"));
    EXPECT_EQ(t.TranslateMonths("04 Mär 2015"), "04 mar 2015");
    EXPECT_EQ(t.MonthNameToNumber("Okt"), "10");
    EXPECT_EQ(t.TranslateAmPm("10:11:12 nachm."), "10:11:12 PM");
    EXPECT_FALSE(t.HasLocaleAmPm("10:11:12"));
    TSqliteDateFormatParser p(std::move(german));
    // Both results equal those of the English texts in the SQLite test, so callers need not
    // translate values before passing them in.
    EXPECT_EQ(p.PrepareValue("04 Mär 2015", "dd mon yyyy"), "2015-3-04");
    EXPECT_EQ(p.PrepareValue("3/4/2015 10:11:12 nachm.", "mm/dd/yyyy hh:mi:ss AM"), "2015-3-4 22:11:12");
}

TEST(DateFormatParserTest, ColumnDetectionAndMatchers) {
    TDateFormatParser p(English());
    // Cells that are empty or not recognized are skipped, so N/A does not hide the date below it.
    // When nothing is recognized, there are no rows, or the column lies beyond the row's cells
    // (index 3 of a one-cell row), the result is a default format and not an error.
    EXPECT_EQ(p.DetectColumnFormat({{"N/A"}, {"2015-03-04"}, {""}}, 0), "yyyy-mm-dd");
    EXPECT_EQ(p.DetectColumnFormat({}, 0), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(p.DetectColumnFormat({{"abc"}}, 0), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(p.DetectColumnFormat({{"x"}}, 3), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(p.DetectColumnFormat({{"3/4/2015"}, {"2015-03-04"}}, 0), "yyyy-mm-dd") << "the last detection wins";
    // Has no such default: without a hit it returns this text in capitals, which differs from the
    // detector's Cannot Detect, so an exact comparison must use the right one.
    EXPECT_EQ(p.DetectLastFormat({{"3/4/2015"}, {""}}, 0), "mm/dd/yyyy");
    EXPECT_EQ(p.DetectLastFormat({}, 0), "CANNOT DETECT");

    const auto& choices = p.GetFormatChoices();
    // One entry more than the detector's rows, because Auto Detect comes first: table row i is
    // choice i + 1, and the last row, 87, is choice 88.
    ASSERT_EQ(choices.size(), 89u);
    EXPECT_EQ(choices[0], "Auto Detect");
    EXPECT_EQ(choices[1], "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(choices[88], "Excel DateTime");
    // The plain parser has no target database, so its list is empty, while the SQLite parser fills
    // it.
    EXPECT_TRUE(p.ConvertibleFormats().empty());

    // The base matcher never proposes a format, even for a clear date, and it accepts a null
    // parser by offering no choices.
    TDateFormatMatcher base(&p);
    EXPECT_EQ(base.DetectColumnFormat(0, {{"2015-03-04"}}), "");
    EXPECT_EQ(TDateFormatMatcher(nullptr).GetFormatChoices().size(), 0u);

    TFileDateFormatMatcher file(&p);
    // The last filled cell decides alone: the valid date in the first row does not help when abc
    // follows, unlike the parser's own column detection. Plain numbers that the detector would
    // accept, 42000 as an Excel date and 201503 as yyyymm, are refused here, while 20150304 still
    // counts as a date.
    const std::pair<const char*, const char*> cases[] = {
        {"2015-03-04 10:11:12", "yyyy-mm-dd hh24:mi:ss"},
        {"42000", ""},
        {"201503", ""},
        {"20150304", "yyyymmdd"},
        {"abc", ""},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(file.DetectColumnFormat(0, {{"2001-01-01"}, {value}, {""}}), expected) << value;
}

TEST(DateFormatParserTest, CreatedByDatabaseType) {
    // An empty type gives the general parser. Otherwise the class is looked up by a name built
    // from the type without regard to case, so it must have been registered before; an
    // unregistered type fails with the full name that was tried.
    EXPECT_EQ(CreateDateFormatParser("")->ClassName(), "TDateFormatParser");
    EXPECT_EQ(CreateDateFormatParser("Sqlite")->ClassName(), "TSqliteDateFormatParser");
    EXPECT_EQ(CreateDateFormatParser("SQLite")->ClassName(), "TSqliteDateFormatParser");
    EXPECT_EQ(ErrorOf([] { CreateDateFormatParser("Oracle"); }),
              "Can not find class type: UOracleDateFormatParser.TOracleDateFormatParser");
}

TEST(DateTimeTest, SerialNumbers) {
    // Day 0 is 1899-12-30 and earlier dates are negative. The value 42000 is the same serial that
    // the SQLite test turns back into 2014-12-27.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2014, 12, 27), 42000.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    // The last millisecond of a leap day is the hard case for a round trip: the time is a fraction
    // of a day in a double, and a small rounding error could change 999 or move the result into
    // March 1.
    const auto d = DecodeDateTime(EncodeDateTime({2024, 2, 29, 23, 59, 59, 999}));
    EXPECT_EQ(std::make_tuple(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond),
              std::make_tuple(2024, 2, 29, 23, 59, 59, 999));
    // 2023 is not a leap year, and hours end at 23, so neither value is carried over into the next
    // day.
    EXPECT_EQ(ErrorOf([] { EncodeDate(2023, 2, 29); }), "Invalid argument to date encode");
    EXPECT_EQ(ErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
}
