/*
 * Rewrites the locale's short month names and AM/PM markers inside a date text as English ones, or
 * months as numbers. Both lists are filled at construction, from the environment's locale or from
 * the caller, and the methods only read them. Matching is by plain, case-sensitive substring.
 */
#include "engine/UDateLocaleTranslator.h"

#include <langinfo.h>
#include <locale.h>

#include "base/UStrUtils.h"

namespace mt {

namespace {
// Changes the first occurrence alone; an empty name is skipped because find would match it at
// position 0 and insert the replacement there.
std::string ReplaceFirst(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    const auto p = text.find(from);
    if (p == std::string::npos) return text;
    std::string r = text;
    r.replace(p, from.size(), to);
    return r;
}
}  // namespace

const std::vector<std::string>& TDateLocaleTranslator::English() {
    static const std::vector<std::string> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    return names;
}

TDateLocaleTranslator::TDateLocaleTranslator() {
    locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // An environment naming an uninstalled locale makes newlocale fail; "C" then supplies English
    // names.
    if (loc == static_cast<locale_t>(0)) loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::string am = ::nl_langinfo_l(AM_STR, loc), pm = ::nl_langinfo_l(PM_STR, loc);
    // Locales without markers (24-hour clocks) still read the English ones.
    amPm_ = {am.empty() ? "AM" : am, pm.empty() ? "PM" : pm};
    static const nl_item months[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                     ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    // The names are copied into strings here because the pointers from nl_langinfo_l may not be
    // used after freelocale.
    for (nl_item m : months) months_.emplace_back(::nl_langinfo_l(m, loc));
    ::freelocale(loc);
}

TDateLocaleTranslator::TDateLocaleTranslator(std::vector<std::string> amPm, std::vector<std::string> months)
    : amPm_(std::move(amPm)), months_(std::move(months)) {}

bool TDateLocaleTranslator::HasLocaleAmPm(const std::string& text) const {
    for (const auto& s : amPm_)
        if (!s.empty() && text.find(s) != std::string::npos) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateAmPm(const std::string& text) const {
    // Indexes both markers unchecked, so amPm_ must hold two entries, AM first.
    return ReplaceFirst(ReplaceFirst(text, amPm_[0], "AM"), amPm_[1], "PM");
}

bool TDateLocaleTranslator::HasLocaleMonth(const std::string& text) const {
    for (const auto& m : months_)
        if (!m.empty() && text.find(m) != std::string::npos) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateMonths(const std::string& text) const {
    std::string r = text;
    for (std::size_t i = 0; i < 12 && i < months_.size(); ++i) r = ReplaceFirst(r, months_[i], English()[i]);
    return r;
}

std::string TDateLocaleTranslator::MonthNameToNumber(const std::string& text) const {
    std::string r = TranslateMonths(text);
    // Lower-cases the whole text so that it matches the English names. With English locale names
    // "05-Mar-2024" becomes "05-mar-2024", then "05-3-2024": the number gets no leading zero.
    for (std::size_t i = 0; i < 12; ++i) r = ReplaceFirst(LowerCase(r), English()[i], std::to_string(i + 1));
    return r;
}

}  // namespace mt
