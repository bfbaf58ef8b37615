#pragma once
// Small value rules shared by the engine: elapsed and remaining times, date placeholders in file
// names, no-value texts, and the number-text parser of database destinations.
#include <string>

namespace mt {

// "%.2d:%.2d:%.2d": whole hours (beyond 24 too), minutes, seconds rounded half to even.
std::string FormatElapsed(double milliseconds);
// Milliseconds still to go, from the share done so far; 0 when either count is 0.
double EstimateRemaining(double rowsDone, double rowsTotal, double millisecondsSoFar);
// "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any case) from one reading of the clock.
std::string ExpandDatePlaceholders(const std::string& text);

bool IsNotNullText(const std::string& text);
bool IsNotMissingText(const std::string& text);

enum class TNumberTextKind { ntkCommaDecimal, ntkBoolean, ntkHex, ntkCurrency, ntkNumberInt, ntkNumberLong, ntkOther };

// Classifies number texts and rewrites them for a destination.
class TNumberFormatParser {
public:
    explicit TNumberFormatParser(std::string decimalSeparator) : decimalSeparator_(std::move(decimalSeparator)) {}
    TNumberTextKind Classify(const std::string& text) const;
    // target "DB" follows the user's decimal separator; any other target gives "." notation.
    std::string Normalize(const std::string& text, TNumberTextKind kind, const std::string& target) const;

private:
    std::string decimalSeparator_;
};

}  // namespace mt
