#include <gtest/gtest.h>

#include "base/UStrUtils.h"

using namespace mt;

TEST(StrUtilsTest, SplitText) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a|b|c", {"a", "b", "c"}}, {"  a||b  ", {"a", "", "b"}}, {"", {""}}, {"|", {"", ""}}, {"single", {"single"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SplitText(text, '|'), expected) << text;
}

TEST(StrUtilsTest, DequoteText) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"abc\"", "abc"}, {"\"a\"\"b\"", "a\"b"}, {"abc", "abc"}, {"\"abc", "abc"}, {"abc\"", "abc"}, {"\"\"", ""},
        {"", ""},           {"\"a\" tail", "a"},    {"'x'", "'x'"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DequoteText(text, '"'), expected) << text;
}

TEST(StrUtilsTest, MarkersAndSmallHelpers) {
    EXPECT_EQ(TextAfter("key=value=x", "="), "value=x");
    EXPECT_EQ(TextAfter("abc", "="), "");
    EXPECT_EQ(TextBefore("key=value", "="), "key");
    EXPECT_EQ(TextBefore("abc", "="), "");
    EXPECT_EQ(TextBetween("a(b)c(d)", "(", ")"), "b");
    EXPECT_EQ(TextBetween("a(b", "(", ")"), "");
    EXPECT_EQ(TextBetween("ab)", "(", ")"), "");
    EXPECT_EQ(LeftPad("7", 3, '0'), "007");
    EXPECT_EQ(LeftPad("1234", 3, '0'), "1234");
    EXPECT_EQ(LineBreaksToBlanks("a\r\nb\nc"), "a  b c");
    EXPECT_EQ(DropLastChars("abcé", 1), "abc");
    EXPECT_EQ(DropLastChars("ab", 5), "");
    EXPECT_EQ(DropTrailingChar("path/", '/'), "path");
    EXPECT_EQ(DropTrailingChar("path", '/'), "path");
    EXPECT_EQ(BytesToHex(std::string("\x00\x7f\xab", 3)), "007FAB");
    EXPECT_EQ(Trim("\t x \r\n"), "x");
}

TEST(StrUtilsTest, TextEncodings) {
    EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80"), "café €");
    EXPECT_EQ(Utf8ToCp1252("café € ‰ 名"), "caf\xE9 \x80 \x89 ?");
    EXPECT_EQ(Utf8ToUtf16("aé😀"), (std::u16string{u'a', u'\u00E9', 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(std::string("h\0\xE9\0=\xD8\x00\xDE", 8), false), "hé😀");
    EXPECT_FALSE(IsValidUtf8("\xC3"));
    EXPECT_TRUE(IsValidUtf8("ü"));
    EXPECT_EQ(CodePointsToUtf8(Utf8ToCodePoints("aé😀")), "aé😀");
    std::int64_t v = 0;
    EXPECT_TRUE(TryStrToInt("0x1F", v));
    EXPECT_EQ(v, 31);
    EXPECT_TRUE(TryStrToInt(" -42 ", v));
    EXPECT_EQ(v, -42);
    EXPECT_FALSE(TryStrToInt("12a", v));
    EXPECT_FALSE(TryStrToInt("", v));
}
