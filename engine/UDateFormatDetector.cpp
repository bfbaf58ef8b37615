/*
 * Matches a date text against an ordered list of templates and returns the name of the first one
 * that fits. The constructor expands each template into a full expression, stores it in rows_, and
 * puts the compiled form with its set of required characters into entries_ at the same index.
 * DetectFormat normalises the text with PrepareText, passes over rows whose required characters
 * are missing and runs the other expressions in order. The date parser also uses the building
 * blocks and recognises capture groups by their exact pattern text, so a changed pattern affects
 * both.
 */
#include "engine/UDateFormatDetector.h"

#include "base/UStrUtils.h"

namespace mt {

namespace {

// Accepts any run without digits and blanks, not just AM and PM, so markers in other languages
// fit. The run may be empty: "JAN 02 2020 10:30" still matches "mon dd yyyy hh:miAM".
const char* kAmPm = "([^\\d\\s]*)";
// The sign, the colon and the minutes are optional, so "+05:30", "+0530" and "5" all fit. The two
// groups have the same text as HOUR_REG and MINUTE_REG, so the parser classifies them as hour and
// minute too and has to keep the first ones it meets.
const char* kTz = "[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?";

// Rows as (name, template); {BLOCK} stands for a building block, {AMPM} and {TZ} for the fragments.
const std::pair<const char*, const char*> kTable[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR",
     "^{DAY_REG}/{MONTH_W_REG}/{YEAR_4_REG}:{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+{TZ}$"},
    {"mon dd yyyy hh:miAM", "^{MONTH_W_REG}\\s+{DAY_REG}\\s+{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}{AMPM}$"},
    {"mm/dd/yyyy", "^{MONTH_D_REG}/{DAY_REG}/{YEAR_4_REG}$"},
    {"yyyy.mm.dd", "^{YEAR_4_REG}\\.{MONTH_D_REG}\\.{DAY_REG}$"},
    {"dd/mm/yyyy", "^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}$"},
    {"dd.mm.yyyy", "^{DAY_REG}\\.{MONTH_D_REG}\\.{YEAR_4_REG}$"},
    {"dd-mm-yyyy", "^{DAY_REG}-{MONTH_D_REG}-{YEAR_4_REG}$"},
    {"dd mon yyyy", "^{DAY_REG}\\s+{MONTH_W_REG}\\s+{YEAR_4_REG}$"},
    {"mon dd, yyyy", "^{MONTH_W_REG}\\s+{DAY_REG},\\s+{YEAR_4_REG}$"},
    {"hh24:mi:ss", "^{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"mon dd yyyy hh:mi:ss:fffAM",
     "^{MONTH_W_REG}\\s+{DAY_REG}\\s+{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}:{F3_REG}{AMPM}$"},
    {"mm-dd-yyyy", "^{MONTH_D_REG}-{DAY_REG}-{YEAR_4_REG}$"},
    {"yyyy/mm/dd", "^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}$"},
    {"yyyymmdd", "^(19|20){YEAR_2_REG}{MONTH_D_2_REG}{DAY_2_REG}$"},
    {"yyyymmddhh24miss", "^{YEAR_4_REG}{MONTH_D_2_REG}{DAY_2_REG}{HOUR_REG}{MINUTE_REG}{SECOND_REG}$"},
    {"dd mon yyyy hh24:mi:ss:fff",
     "^{DAY_REG}\\s+{MONTH_W_REG}\\s+{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}:{F3_REG}$"},
    {"hh24:mi:ss:fff", "^{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}:{F3_REG}$"},
    {"hh24:mi:ss AM", "^{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+{AMPM}$"},
    {"yyyy-mm-dd hh24:mi:ss", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy-mm-dd hh24:mi", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}$"},
    {"yyyymmdd hh24:mi:ss", "^{YEAR_4_REG}{MONTH_D_2_REG}{DAY_2_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy-mm-dd hh24:mi:ss.f",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.(\\d)$"},
    {"yyyy-mm-dd hh24:mi:ss.ff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{YEAR_2_REG}$"},
    {"yyyy-mm-dd hh24:mi:ss.fff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F3_REG}$"},
    {"yyyy-mm-ddThh24:mi:ss.fff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F3_REG}$"},
    {"yyyy.mm.dd hh24:mi:ss.fff",
     "^{YEAR_4_REG}.{MONTH_D_REG}.{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F3_REG}$"},
    {"yyyy mm dd hh24:mi:ss", "^{YEAR_4_REG}\\s+{MONTH_D_REG}\\s+{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"mm/dd/yy", "^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}$"},
    {"yy.mm.dd", "^{YEAR_2_REG}\\.{MONTH_D_REG}\\.{DAY_REG}$"},
    {"dd/mm/yy", "^{DAY_REG}/{MONTH_D_REG}/{YEAR_2_REG}$"},
    {"dd.mm.yy", "^{DAY_REG}\\.{MONTH_D_REG}\\.{YEAR_2_REG}$"},
    {"dd-mm-yy", "^{DAY_REG}-{MONTH_D_REG}-{YEAR_2_REG}$"},
    {"dd mon yy", "^{DAY_REG}\\s+{MONTH_W_REG}\\s+{YEAR_2_REG}$"},
    {"mon dd, yy", "^{MONTH_W_REG}\\s+{DAY_REG},\\s+{YEAR_2_REG}$"},
    {"mm-dd-yy", "^{MONTH_D_REG}-{DAY_REG}-{YEAR_2_REG}$"},
    {"yy/mm/dd", "^{YEAR_2_REG}/{MONTH_D_REG}/{DAY_REG}$"},
    {"yymmdd", "^{YEAR_2_REG}{MONTH_D_2_REG}{DAY_2_REG}$"},
    {"yyyymm", "^{YEAR_4_REG}{MONTH_D_2_REG}$"},
    {"yyyy-mm", "^{YEAR_4_REG}-{MONTH_D_2_REG}$"},
    {"mm/dd/yy hh:mi:ss AM",
     "^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+{AMPM}$"},
    {"yyyy-mm-dd", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}$"},
    {"dd/mm/yyyy hh24:mi:ss", "^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"mm.dd.yyyy hh24.mi.ss", "^{MONTH_D_REG}\\.{DAY_REG}\\.{YEAR_4_REG}\\s+{HOUR_REG}\\.{MINUTE_REG}\\.{SECOND_REG}$"},
    {"yyyy/mm/dd hh24:mi", "^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}$"},
    {"dd/mm/yyyy hh24:mi", "^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}$"},
    {"dd-mon-yy", "^{DAY_REG}-{MONTH_W_REG}-{YEAR_2_REG}$"},
    {"yyyy/mm/dd AM hh:mi:ss",
     "^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}\\s+{AMPM}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy-mm-dd AM hh:mi:ss",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{AMPM}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}-{HOUR_REG}\\.{MINUTE_REG}\\.{SECOND_REG}\\.{F6_REG}$"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F6_REG}$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F7_REG}$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F9_REG}$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F7_REG}\\s+{TZ}$"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F6_REG}{TZ}$"},
    {"dy, dd mon yyyy", "^\\w{3},\\s+{DAY_REG}\\s+{MONTH_W_REG}\\s+{YEAR_4_REG}$"},
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     "^\\w{3},\\s+{DAY_REG}\\s+{MONTH_W_REG}\\s+{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+{TZ}$"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     "^\\w{3}\\s+{MONTH_W_REG}\\s+{DAY_REG}\\s+{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+(GMT){TZ}$"},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     "^\\w{3}\\s+{MONTH_W_REG}\\s+{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+{TZ}\\s+{YEAR_4_REG}$"},
    {"ISODate", "^ISODATE"},
    {"yyyy-mm-dd hh24:mi:ssTZR", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}{TZ}$"},
    {"yyyy-mm-dd hh24:mi:ssZ", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}Z$"},
    {"yyyy-mm-ddThh24:mi:ssZ", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}Z$"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F3_REG}Z$"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F6_REG}Z$"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F6_REG}$"},
    {"yyyy-mm-ddThh24:mi:ss", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy-mm-ddThh24:mi:ssTZR", "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}{TZ}$"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}T{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\.{F3_REG}{TZ}$"},
    {"dd.mm.yyyy.", "^{DAY_REG}\\.{MONTH_D_REG}\\.{YEAR_4_REG}\\.$"},
    {"dd.mm.yyyy. hh24:mi:ss", "^{DAY_REG}\\.{MONTH_D_REG}\\.{YEAR_4_REG}\\.\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"dd.mm.yyyy hh24:mi:ss", "^{DAY_REG}\\.{MONTH_D_REG}\\.{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy/mm/dd hh24:mi:ss", "^{YEAR_4_REG}/{MONTH_D_REG}/{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"mm/dd/yy hh24:mi:ss", "^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"dd-mm-yy hh24:mi", "^{YEAR_2_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}$"},
    {"mm/dd/yyyy hh:mi:ss AM",
     "^{MONTH_D_REG}/{DAY_REG}/{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+{AMPM}$"},
    {"dd/mm/yyyy hh:mi:ss AM",
     "^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+{AMPM}$"},
    {"mm/dd/yy hh:mi AM", "^{MONTH_D_REG}/{DAY_REG}/{YEAR_2_REG}\\s+{HOUR_REG}:{MINUTE_REG}\\s+{AMPM}$"},
    {"dd/mm/yyyy hh24.mi", "^{DAY_REG}/{MONTH_D_REG}/{YEAR_4_REG}\\s+{HOUR_REG}\\.{MINUTE_REG}$"},
    {"yyyy_mm_dd_hh24:mi:ss", "^{YEAR_4_REG}_{MONTH_D_REG}_{DAY_REG}_{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy_mm_dd hh24:mi:ss", "^{YEAR_4_REG}_{MONTH_D_REG}_{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy_mm_dd hh24_mi_ss", "^{YEAR_4_REG}_{MONTH_D_REG}_{DAY_REG}\\s+{HOUR_REG}_{MINUTE_REG}_{SECOND_REG}$"},
    {"yyyy:mm:dd", "^{YEAR_4_REG}:{MONTH_D_REG}:{DAY_REG}$"},
    {"yyyy:mm:dd hh24:mi:ss", "^{YEAR_4_REG}:{MONTH_D_REG}:{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}$"},
    {"yyyy:mm:dd hh24:mi:ssTZR", "^{YEAR_4_REG}:{MONTH_D_REG}:{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}{TZ}$"},
    {"yyyy-mm-dd hh24:mi:ss UTC",
     "^{YEAR_4_REG}-{MONTH_D_REG}-{DAY_REG}\\s+{HOUR_REG}:{MINUTE_REG}:{SECOND_REG}\\s+(UTC)$"},
    {"Excel Time", "^0\\.(\\d*)$"},
    {"Excel Date", "^(\\d{1,5})$"},
    {"Excel DateTime", "^(\\d{1,5})\\.(\\d*)$"},
};

// Turns a template into a regular expression: "^{YEAR_4_REG}-{MONTH_D_2_REG}$" becomes
// "^(\d{4})-(1[0-2]|0[0-9])$". Names are replaced together with their braces, so {DAY_REG} and
// {DAY_2_REG} do not disturb each other, and counts such as {4} in an inserted pattern are left
// alone.
std::string Expand(std::string tmpl) {
    for (const auto& [name, pattern] : TDateFormatDetector::Blocks())
        tmpl = ReplaceAll(tmpl, "{" + name + "}", pattern);
    tmpl = ReplaceAll(tmpl, "{AMPM}", kAmPm);
    return ReplaceAll(tmpl, "{TZ}", kTz);
}

// Index past the end of a group "( … )" or class "[ … ]" starting at i.
std::size_t SkipNested(const std::string& p, std::size_t i) {
    // Counts open parentheses, so the scan ends only at the one that closes the outermost group.
    // Inside a class, parentheses are plain characters and are not counted.
    int depth = 0;
    bool inClass = false;
    for (; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\\') {
            // Steps over the escaped character, so "\)" or "\]" closes nothing. In MONTH_W_REG the
            // class ends with an escaped backslash followed by "]"; taking the two backslashes as
            // a pair leaves that "]" free to close the class.
            ++i;
        } else if (inClass) {
            if (c == ']') {
                inClass = false;
                // A class standing alone ends here; a class inside a group only ends the class,
                // and the scan goes on to the closing parenthesis.
                if (depth == 0) return i + 1;
            }
        } else if (c == '[') {
            inClass = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) return i + 1;
        }
    }
    // Reached when nothing closes the group or class; the caller's loop then ends as well.
    return p.size();
}

// The literal characters an anchored expression without top-level alternation needs in any text
// it matches: those outside groups and classes that no quantifier makes optional.
std::bitset<128> RequiredChars(const std::string& p) {
    // The set may be too small but must not be too large. A character left out costs one needless
    // run of the expression, while one added wrongly would make DetectFormat pass over a row that
    // matches. For "^(\d{4})-(1[0-2]|0[0-9])$" the result is just "-".
    std::bitset<128> required;
    std::size_t i = 0;
    while (i < p.size()) {
        int literal = -1;
        const char c = p[i];
        // Anchors match a position, not a character, and take no quantifier here.
        if (c == '^' || c == '$') {
            ++i;
            continue;
        }
        if (c == '(' || c == '[') {
            // Nothing inside is collected, because a group may hold alternatives and a class
            // accepts one of several characters. The letters in "(GMT)" are therefore not
            // required, although the expression needs them.
            i = SkipNested(p, i);
        } else if (c == '\\' && i + 1 < p.size()) {
            const char e = p[i + 1];
            // These letters after a backslash stand for a kind of character or a word boundary.
            // After other letters or signs the backslash only escapes, so "\." requires a real
            // dot.
            if (std::string_view("dswDSWbB").find(e) == std::string_view::npos) literal = static_cast<unsigned char>(e);
            i += 2;
        } else {
            // An unescaped dot matches any character and so requires none.
            if (c != '.') literal = static_cast<unsigned char>(c);
            ++i;
        }
        // Looks at what follows the element just read: "?", "*" and counts starting with 0 allow
        // it to be absent. "+" and counts such as {3} do not, so the character before them stays
        // required.
        const bool optional =
            i < p.size() && (p[i] == '?' || p[i] == '*' || (p[i] == '{' && p.compare(i, 2, "{0") == 0));
        if (literal >= 0 && literal < 128 && !optional) required.set(static_cast<std::size_t>(literal));
        // Step over a quantifier.
        if (i < p.size() && (p[i] == '?' || p[i] == '*' || p[i] == '+')) ++i;
        else if (i < p.size() && p[i] == '{') i = p.find('}', i) + 1;
    }
    return required;
}

// Collects the ASCII characters of the text for comparison with RequiredChars. Bytes from 128 up,
// as in UTF-8 month names, are left out on both sides and so cannot exclude a row. The unsigned
// type keeps those bytes from becoming negative indexes.
std::bitset<128> CharsOf(const std::string& text) {
    std::bitset<128> chars;
    for (unsigned char c : text)
        if (c < 128) chars.set(c);
    return chars;
}

}  // namespace

// Every pattern has to be exactly one capture group with no parenthesis inside, and no two may be
// equal. The parser's format table cuts the groups out of the finished expressions and looks each
// one up by its text to learn what it holds. A pattern that breaks this rule would shift or
// confuse year, month and day there.
const std::vector<std::pair<std::string, std::string>>& TDateFormatDetector::Blocks() {
    static const std::vector<std::pair<std::string, std::string>> blocks = {
        {"YEAR_4_REG", "(\\d{4})"},
        {"YEAR_2_REG", "(\\d{2})"},
        {"MONTH_D_REG", "(1[0-2]|0?[0-9])"},
        {"MONTH_D_2_REG", "(1[0-2]|0[0-9])"},
        {"MONTH_W_REG", "([^\\d\\s\\-\\\\]*)"},
        {"DAY_REG", "([1|2][0-9]|3[0-1]|0?[0-9])"},
        {"DAY_2_REG", "([1|2][0-9]|3[0-1]|0[0-9])"},
        {"HOUR_REG", "(2[0-4]|1[0-9]|0?[0-9])"},
        {"MINUTE_REG", "([0-5]?[0-9])"},
        {"SECOND_REG", "(0?[0-9]|[1-5][0-9])"},
        {"F3_REG", "(\\d{3})"},
        {"F6_REG", "(\\d{6})"},
        {"F7_REG", "(\\d{7})"},
        {"F9_REG", "(\\d{9})"},
    };
    return blocks;
}

TDateFormatDetector::TDateFormatDetector()
    : excelDateTime_("^(\\d{1,5})\\.(\\d*)$"), excelDate_("^(\\d{1,5})$"), excelTime_("^0\\.(\\d*)$") {
    for (const auto& [name, tmpl] : kTable) {
        const std::string expression = Expand(tmpl);
        rows_.push_back({expression, name});
        // Filled in step with rows_; DetectFormat uses one index for both.
        entries_.push_back({TRegex(expression), RequiredChars(expression)});
    }
}

// Upper-casing means that literal letters in the table, such as T, Z and UTC, must be capitals to
// match here. It also lets "isodate" reach the ISODate row.
std::string TDateFormatDetector::PrepareText(const std::string& text) {
    return DequoteText(DequoteText(UpperCase(Trim(text)), '"'), '\'');
}

// The order of the table settles ambiguous texts. "03/04/2020" fits both mm/dd/yyyy and dd/mm/yyyy
// and gets the first; "25/04/2020" fails there, since 25 is no month, and goes on to dd/mm/yyyy.
// In the same way "201112" is yymmdd, while "202403" falls through to yyyymm because 24 is no
// month. Moving a row can therefore change the result for texts that already match.
std::string TDateFormatDetector::DetectFormat(const std::string& text) const {
    const std::string prepared = PrepareText(text);
    const auto chars = CharsOf(prepared);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // Skips the row if at least one required character is absent. "2024-03-15" has no colon,
        // so the rows with a time written hh24:mi:ss are passed over without running their
        // expressions.
        if ((e.required & ~chars).any()) continue;
        if (e.regex.Matches(prepared)) return rows_[i].name;
    }
    if (excelDateTime_.Matches(text)) return "Excel DateTime";
    if (excelDate_.Matches(text)) return "Excel Date";
    if (excelTime_.Matches(text)) return "Excel Time";
    return kCannotDetect;
}

const std::string& TDateFormatDetector::ExpressionOf(const std::string& name) const {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call. Names are compared exactly, including case.
    static const std::string none;
    for (const auto& r : rows_)
        if (r.name == name) return r.expression;
    return none;
}

}  // namespace mt
