#include "db/UDefinedValuesParser.h"

#include <cctype>

#include "base/UStrUtils.h"

namespace mt {

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Words as a command line splits them: separated by blanks and control characters, double
// quotes grouping a word and dropped.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && static_cast<unsigned char>(c) <= ' ') {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

struct TReference {
    std::size_t pos, length;
    std::string name;
    bool defineStyle;  // "&&name"
};

// "&&name" anywhere; "&name" where the "&" cannot be the bitwise operator between two operands.
std::vector<TReference> References(const std::string& text) {
    std::vector<TReference> refs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        const bool twice = i + 1 < text.size() && text[i + 1] == '&';
        const std::size_t start = i + (twice ? 2 : 1);
        std::size_t end = start;
        while (end < text.size() && IsWordChar(text[end])) ++end;
        if (end == start) {
            i = start - 1;
            continue;
        }
        if (!twice) {
            const char before = i > 0 ? text[i - 1] : ' ';
            if (IsWordChar(before) || before == ')' || before == ']' || before == '"' || before == '`' ||
                std::isdigit(static_cast<unsigned char>(text[start]))) {
                i = end - 1;
                continue;
            }
        }
        refs.push_back({i, end - i, text.substr(start, end - start), twice});
        i = end - 1;
    }
    return refs;
}

// Replaces the references to name (compared exactly) from the back, so positions stay valid.
std::string SubstituteDefine(const std::string& text, const std::string& name, const std::string& value) {
    std::string out = text;
    const std::vector<TReference> refs = References(text);
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
        if (it->name == name && it->defineStyle) out.replace(it->pos, it->length, value);
    return out;
}

}  // namespace

void TDefinedValuesParser::CollectDefines() {
    defines_ = {};
    for (const std::string& line : SplitText(text_, '\n')) {
        const std::size_t at = line.find("DEFINE");
        if (at == std::string::npos) continue;
        std::string match = line.substr(at);
        if (!match.empty() && match.back() == '\r') match.pop_back();
        match = ReplaceAll(ReplaceAll(match, " =", "="), "= ", "=");
        const std::vector<std::string> words = SplitWords(match);
        for (std::size_t w = 1; w < words.size(); ++w) {
            const std::size_t eq = words[w].find('=');
            if (eq == std::string::npos) continue;
            defines_.SetValue(words[w].substr(0, eq), words[w].substr(eq + 1));
        }
    }
}

void TDefinedValuesParser::ApplyDefines() {
    if (defines_.Count() == 0) return;
    for (const TReference& ref : References(text_)) {
        if (!ref.defineStyle || !defines_.Contains(ref.name)) continue;
        // A reference whose name only starts like a defined one ("&&tbl2") is left alone.
        text_ = SubstituteDefine(text_, ref.name, defines_.Value(ref.name));
    }
}

std::vector<std::string> TDefinedValuesParser::Macros() const {
    std::vector<std::string> names;
    for (const std::string& line : SplitText(WithoutDefineLines(text_), '\n'))
        for (const TReference& ref : References(line)) {
            bool seen = false;
            for (const std::string& n : names) seen = seen || SameText(n, ref.name);
            if (!seen) names.push_back(ref.name);
        }
    return names;
}

void TDefinedValuesParser::SetMacro(const std::string& name, const std::string& value) {
    // Names compare without case here, as the macros were collected.
    const std::vector<TReference> refs = References(text_);
    std::string out = text_;
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
        if (SameText(it->name, name)) out.replace(it->pos, it->length, value);
    text_ = out;
}

void TDefinedValuesParser::AskMacros(const std::function<std::string(const std::string& name)>& ask) {
    for (const std::string& name : Macros()) SetMacro(name, ask(name));
}

std::string TDefinedValuesParser::WithoutDefineLines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        const std::string line = text.substr(start, end - start);
        // The line stays as an empty line, so the database's line numbers still match the editor's.
        const std::string trimmed = Trim(line);
        const bool define = trimmed.rfind("DEFINE", 0) == 0 && (trimmed.size() == 6 || trimmed[6] <= ' ');
        if (!define) out += line;
        if (!last) out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace mt
