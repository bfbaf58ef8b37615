#pragma once
// Perl-compatible regular expressions (PCRE2), compiled once and JIT-compiled where available.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

class TRegex {
public:
    enum Flags { rfNone = 0, rfCaseless = 1 };
    // Raises when the pattern does not compile.
    explicit TRegex(const std::string& pattern, int flags = rfNone);
    ~TRegex();
    TRegex(TRegex&&) noexcept;
    TRegex& operator=(TRegex&&) noexcept;

    bool Matches(std::string_view subject) const;
    // On a match, fills groups with the captured texts: groups[0] is the whole match, then one entry
    // per group up to the highest group that took part (an unset group in between gives "").
    bool Match(std::string_view subject, std::vector<std::string>& groups) const;
    const std::string& Pattern() const { return pattern_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string pattern_;
};

}  // namespace mt
