// The SQL window's defined values: DEFINE lines, the "&&name" references they replace, the macros
// left to ask for, and the text the database gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/UDefinedValuesParser.h"

using namespace mt;

TEST(DefinedValuesParser, DefinesMacrosAndTheTextTheDatabaseGets) {
    struct Case {
        std::string text, applied, defines;
        std::vector<std::string> macros;
    };
    const Case cases[] = {
        {"DEFINE tbl = customers\nselect * from &&tbl",
         "DEFINE tbl = customers\nselect * from customers",
         "tbl=customers",
         {}},
        // Names of defines compare without case; the reference must be the whole name.
        {"DEFINE a=1 B = \"two words\"\nselect &&a, &&b, &&a2, &&A",
         "DEFINE a=1 B = \"two words\"\nselect 1, two words, &&a2, 1",
         "a=1;B=two words",
         {"a2"}},
        // "&" between operands is the bitwise operator; "&name" elsewhere is a macro.
        {"select x&y, x & y, (1)&z from t where id = &id and n = '&&n'", "", "", {"id", "n"}},
    };
    for (const Case& c : cases) {
        TDefinedValuesParser parser;
        parser.SetText(c.text);
        parser.CollectDefines();
        parser.ApplyDefines();
        std::string defines;
        for (const auto& [n, v] : parser.Defines().Items()) defines += (defines.empty() ? "" : ";") + n + "=" + v;
        EXPECT_EQ(defines, c.defines) << c.text;
        if (!c.applied.empty()) {
            EXPECT_EQ(parser.Text(), c.applied) << c.text;
        }
        EXPECT_EQ(parser.Macros(), c.macros) << c.text;
    }
    TDefinedValuesParser parser;
    parser.SetText("select &&col from t where a = &v and b = &V");
    parser.AskMacros([](const std::string& name) { return name == "col" ? std::string("name") : "7"; });
    EXPECT_EQ(parser.Text(), "select name from t where a = 7 and b = 7");
    EXPECT_EQ(TDefinedValuesParser::WithoutDefineLines("DEFINE a=1\n  DEFINE b=2\nselect 1\nDEFINED x"),
              "\n\nselect 1\nDEFINED x");
}
