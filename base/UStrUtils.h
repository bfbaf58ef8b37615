#pragma once
// Text helpers shared across the program. Texts are UTF-8; "characters" are code points.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

std::string Trim(std::string_view s);       // drops characters <= ' ' at both ends
std::string LowerCase(std::string_view s);  // ASCII letters only
std::string UpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive equality
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);

// Cuts the trimmed text at every occurrence of the delimiter; empty pieces stay.
std::vector<std::string> SplitText(std::string_view text, char delimiter);
std::string JoinText(const std::vector<std::string>& items, std::string_view delimiter);
// Removes one level of quoting (doubled quotes become one) and stray quotes at either end.
std::string DequoteText(std::string_view text, char quote);

std::string TextAfter(std::string_view text, std::string_view marker);
std::string TextBefore(std::string_view text, std::string_view marker);
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);
std::string LeftPad(std::string_view text, std::size_t length, char fill);
std::string LineBreaksToBlanks(std::string_view text);
std::string DropLastChars(std::string_view text, std::size_t count);
std::string DropTrailingChar(std::string_view text, char c);
std::string BytesToHex(std::string_view bytes);

// UTF-8 <-> code points. Invalid bytes decode as U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view s);
std::string CodePointsToUtf8(std::u32string_view cps);
void AppendUtf8(std::string& out, char32_t cp);
std::size_t Utf8Length(std::string_view s);
bool IsValidUtf8(std::string_view s);
// Windows-1252 bytes to UTF-8 (the code page of files written on Western Windows systems).
std::string Cp1252ToUtf8(std::string_view s);
// UTF-8 to Windows-1252; characters the code page lacks become "?".
std::string Utf8ToCp1252(std::string_view s);
// UTF-8 to UTF-16 code units (characters beyond the basic plane as surrogate pairs).
std::u16string Utf8ToUtf16(std::string_view s);
// UTF-16 bytes (without byte-order mark) to UTF-8.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Integer text as the settings readers accept it: optional sign, decimal digits, or "$"/"0x" hex.
bool TryStrToInt(std::string_view s, std::int64_t& value);

}  // namespace mt
