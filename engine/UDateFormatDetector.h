#pragma once
// Names the notation of a date text from a fixed, ordered table of 88 regular expressions; the
// first row that matches wins, so the order decides between readings that overlap.
//
// Every row's expression is compiled once. Before a row is tried, the literal characters its
// expression requires outside groups and classes are checked against the text, which skips most
// rows for a given text without running their expressions.
#include <bitset>
#include <string>
#include <vector>

#include "base/URegex.h"

namespace mt {

struct TDateFormatRow {
    std::string expression;
    std::string name;
};

class TDateFormatDetector {
public:
    TDateFormatDetector();

    // A format name of the table, or "Cannot Detect".
    std::string DetectFormat(const std::string& text) const;

    // The table in its order.
    const std::vector<TDateFormatRow>& Rows() const { return rows_; }
    // The expression of a format name ("" when unknown).
    const std::string& ExpressionOf(const std::string& name) const;

    // The trimmed, upper-cased text with one level of double and then single quotes removed.
    static std::string PrepareText(const std::string& text);
    // The regular-expression building blocks in registration order: (name, pattern).
    static const std::vector<std::pair<std::string, std::string>>& Blocks();

private:
    struct Entry {
        TRegex regex;
        std::bitset<128> required;
    };
    std::vector<TDateFormatRow> rows_;
    std::vector<Entry> entries_;
    TRegex excelDateTime_, excelDate_, excelTime_;
};

inline constexpr const char* kCannotDetect = "Cannot Detect";

}  // namespace mt
