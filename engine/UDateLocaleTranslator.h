#pragma once
// Maps the user's locale short month names and AM/PM markers to the English ones.
#include <string>
#include <vector>

namespace mt {

class TDateLocaleTranslator {
public:
    // Reads the names of the process's locale (from the environment).
    TDateLocaleTranslator();
    // Uses the given names (tests, and locales without the names).
    TDateLocaleTranslator(std::vector<std::string> amPm, std::vector<std::string> months);

    bool HasLocaleAmPm(const std::string& text) const;
    std::string TranslateAmPm(const std::string& text) const;
    bool HasLocaleMonth(const std::string& text) const;
    std::string TranslateMonths(const std::string& text) const;
    // Month names to "1".."12".
    std::string MonthNameToNumber(const std::string& text) const;

    const std::vector<std::string>& AmPm() const { return amPm_; }
    const std::vector<std::string>& Months() const { return months_; }

private:
    std::vector<std::string> amPm_;    // AM, PM of the locale
    std::vector<std::string> months_;  // twelve short month names, January first
    static const std::vector<std::string>& English();
};

}  // namespace mt
