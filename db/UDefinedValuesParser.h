#pragma once
// Client-side substitution in the SQL window: "DEFINE name = value" lines define values that
// replace "&&name" references before the text reaches the database; the macros left over
// ("&&name" not defined, "&name") are asked for.
#include <functional>
#include <string>
#include <vector>

#include "base/UNameValueList.h"

namespace mt {

class TDefinedValuesParser {
public:
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& Text() const { return text_; }
    const TNameValueList& Defines() const { return defines_; }

    void CollectDefines();
    void ApplyDefines();
    // The macros still in the text, in order of first use, each once (names compared without
    // case). Quoted texts, quoted names and comments are skipped; "a&b" is an operator.
    std::vector<std::string> Macros() const;
    // Replaces every reference of the macro with the value.
    void SetMacro(const std::string& name, const std::string& value);
    // Asks for every macro in turn through ask (the SQL window's "Set Value") and substitutes
    // the answers.
    void AskMacros(const std::function<std::string(const std::string& name)>& ask);

    // The text without its DEFINE lines, as the database gets it.
    static std::string WithoutDefineLines(const std::string& text);

private:
    std::string text_;
    TNameValueList defines_;
};

}  // namespace mt
