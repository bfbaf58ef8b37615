#pragma once
// Writing XML parts: every tag is followed by a carriage return, text and attributes are escaped,
// numbers use "." whatever the locale.
#include <cstdint>
#include <string>
#include <string_view>

namespace mt {

class TXpgWriteXML {
public:
    explicit TXpgWriteXML(std::string& out) : out_(out) {}
    void Declaration();
    TXpgWriteXML& Attr(std::string_view name, std::string_view value);
    TXpgWriteXML& Attr(std::string_view name, long long value);
    void Begin(std::string_view tag);
    void Empty(std::string_view tag);
    void End(std::string_view tag);
    // <tag attrs>text</tag>: no break inside, as it would become part of the text.
    void Leaf(std::string_view tag, std::string_view text);
    void Raw(std::string_view xml) { out_ += xml; }

    // & < > " ' as entities.
    static void Escape(std::string& out, std::string_view text);
    // Escape, and control characters other than tab, line feed and carriage return as _xHHHH_.
    static void EscapeCellText(std::string& out, std::string_view text);
    // The shortest text that reads back as the same double, "." as separator, "1E20", "1.5E-7".
    static void AppendNumber(std::string& out, double value);
    static std::string FormatNumber(double value);
    // "A", …, "Z", "AA", … for 0, 1, …
    static std::string ColumnName(int col);
    static std::string CellRef(int col, int row);

private:
    std::string& out_;
    std::string attrs_;
};

}  // namespace mt
