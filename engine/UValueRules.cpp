/*
 * Turns raw values into the texts and estimates the engine shows, names files with or stores. The
 * free functions stand alone; only the date expansion depends on something besides its arguments,
 * the clock. The number parser works in two steps: Classify picks a kind from the look of a text,
 * and Normalize rewrites the text by the rules of that kind. Normalize does not check the kind
 * again, so it has to come from Classify for the same text.
 */
#include "engine/UValueRules.h"

#include <cmath>
#include <cstdio>

#include "base/UClock.h"
#include "base/UStrUtils.h"

namespace mt {

std::string FormatElapsed(double milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    const long long ms = static_cast<long long>(milliseconds);
    const long long hours = ms / 3600000;
    const long long minutes = (ms % 3600000) / 60000;
    // The fraction of a millisecond stays in the rest, so the rounding sees it. For 3723500 ms, 1
    // hour and 2 minutes leave 3500 ms; 3.5 rounds to the even 4, and the text is 01:02:04.
    const double rest = milliseconds - static_cast<double>(hours * 3600000 + minutes * 60000);
    const long long seconds = static_cast<long long>(std::nearbyint(rest / 1000.0));  // half to even
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2lld:%.2lld:%.2lld", hours, minutes, seconds);
    return buf;
}

// Scales the time spent up to the whole and takes off what is spent: 250 of 1000 rows in 5000 ms
// give 5000 / 0.25 - 5000 = 15000 ms.
double EstimateRemaining(double rowsDone, double rowsTotal, double millisecondsSoFar) {
    if (rowsDone == 0 || rowsTotal == 0) return 0;
    return millisecondsSoFar / (rowsDone / rowsTotal) - millisecondsSoFar;
}

namespace {
// The searched text must not be empty, or the loop would find a match at each position without
// end.
std::string ReplaceNoCase(std::string text, const std::string& from, const std::string& to) {
    const std::string lowerFrom = LowerCase(from);
    std::size_t pos = 0;
    while ((pos = LowerCase(text).find(lowerFrom, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}
}  // namespace

std::string ExpandDatePlaceholders(const std::string& text) {
    if (text.find('#') == std::string::npos) return text;
    const TLocalTime t = ToLocalTime(Now());
    char buf[8];
    auto two = [&](int v) {
        std::snprintf(buf, sizeof buf, "%02d", v);
        return std::string(buf);
    };
    std::snprintf(buf, sizeof buf, "%04d", t.year);
    // Each token needs its own pair of # signs: #yyyy##mm# expands fully, while in #yyyy#mm# the
    // year uses up the middle sign and mm# stays.
    std::string r = ReplaceNoCase(text, "#yyyy#", buf);
    r = ReplaceNoCase(r, "#mm#", two(t.month));
    r = ReplaceNoCase(r, "#dd#", two(t.day));
    r = ReplaceNoCase(r, "#hh#", two(t.hour));
    r = ReplaceNoCase(r, "#mi#", two(t.minute));
    return ReplaceNoCase(r, "#ss#", two(t.second));
}

bool IsNotNullText(const std::string& text) { return text != "null" && text != "(null)"; }

bool IsNotMissingText(const std::string& text) {
    if (text.empty() || text == "-" || text == "--") return true;
    return UpperCase(text) != "N/A";
}

TNumberTextKind TNumberFormatParser::Classify(const std::string& text) const {
    bool comma = false;
    if (!text.empty() && text.back() == '-') {
        comma = true;
    } else {
        const auto p = text.find(',');
        if (p != std::string::npos && p + 1 < text.size()) {
            const std::string before = text.substr(0, p), after = text.substr(p + 1);
            // Three characters after the first comma may be a thousands group, so 1,234 is a
            // decimal only when the separator is a comma, while 0,123 is one under any separator.
            if (after.size() == 3) comma = before == "0" || decimalSeparator_ == ",";
            else comma = after.find(',') == std::string::npos;
        }
    }
    if (comma) return TNumberTextKind::ntkCommaDecimal;
    const std::string word = LowerCase(Trim(text));
    for (const char* w : {"true", "false", "y", "n", "yes", "no", "是", "否"})
        if (word == w) return TNumberTextKind::ntkBoolean;
    bool hex = !text.empty(), letter = false;
    for (char c : text) {
        if (c >= 'A' && c <= 'F') letter = true;
        else if (!(c >= '0' && c <= '9')) hex = false;
    }
    if (hex && letter) return TNumberTextKind::ntkHex;
    const std::string t = Trim(text);
    if (t.rfind("$", 0) == 0 || t.rfind("US$", 0) == 0) return TNumberTextKind::ntkCurrency;
    if (text.rfind("NumberInt", 0) == 0) return TNumberTextKind::ntkNumberInt;
    if (text.rfind("NumberLong", 0) == 0) return TNumberTextKind::ntkNumberLong;
    return TNumberTextKind::ntkOther;
}

std::string TNumberFormatParser::Normalize(const std::string& text, TNumberTextKind kind,
                                           const std::string& target) const {
    auto rewriteComma = [](const std::string& s) {
        std::string r = s;
        // A closing minus moves to the front. The points must go before the comma becomes one, or
        // the new decimal point would be deleted too: 1.234,56- becomes -1.234,56, then -1234,56,
        // then -1234.56.
        if (!r.empty() && r.back() == '-') r = "-" + r.substr(0, r.find('-'));
        r = ReplaceAll(r, ".", "");
        return ReplaceAll(r, ",", ".");
    };
    const bool db = target == "DB";
    std::string r = text;
    switch (kind) {
        case TNumberTextKind::ntkCommaDecimal:
            if (!(db && decimalSeparator_ == ",")) r = rewriteComma(text);
            break;
        case TNumberTextKind::ntkBoolean: {
            const std::string w = LowerCase(Trim(text));
            r = (w == "true" || w == "y" || w == "yes" || w == "是") ? "1" : "0";
            break;
        }
        case TNumberTextKind::ntkHex: {
            unsigned long long v = 0;
            // Relies on Classify letting only digits and capital A to F through: 1A gives 1 * 16 +
            // 10 = 26.
            for (char c : text) v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
            r = std::to_string(v);
            break;
        }
        case TNumberTextKind::ntkCurrency: r = text.substr(text.find('$') + 1); break;
        case TNumberTextKind::ntkNumberInt:
        case TNumberTextKind::ntkNumberLong: {
            const std::string prefix = kind == TNumberTextKind::ntkNumberInt ? "NumberInt(" : "NumberLong(";
            r = text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
            if (!r.empty() && r.back() == ')') r.pop_back();
            break;
        }
        case TNumberTextKind::ntkOther:
            if (db) r = decimalSeparator_ == "," ? ReplaceAll(text, ".", ",") : ReplaceAll(text, ",", "");
            else r = ReplaceAll(text, ",", "");
            break;
    }
    if (db && decimalSeparator_ != ",") r = ReplaceAll(r, ".", decimalSeparator_);
    // Quotes come last, since those in NumberLong("42") stand at the ends of the text only once
    // the wrapper is cut.
    return Trim(DequoteText(DequoteText(r, '\''), '"'));
}

}  // namespace mt
