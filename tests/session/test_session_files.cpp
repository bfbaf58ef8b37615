#include <gtest/gtest.h>

#include <filesystem>

#include "app/base/UErrors.h"
#include "session/USessionManager.h"
#include "session/USourceSetOptions.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;
namespace fs = std::filesystem;

TEST(SessionFileTest, SaveDialogNameRules) {
    const std::string docs = test::TestHome() + "/Documents/Marrowtab/";
    EXPECT_EQ(TSessionManager::CheckSessionFileName(" my export ", "uld"), docs + "my_export.uld");
    EXPECT_TRUE(fs::exists(docs + "my_export.uld")) << "a missing file is created empty";
    test::TempDir dir;
    EXPECT_EQ(TSessionManager::CheckSessionFileName(dir.File("a b.ulq"), "ulq"), dir.File("a b.ulq"));
    EXPECT_EQ(TSessionManager::CheckSessionFileName(dir.File("noext"), "ula"), dir.File("noext.ula"));
    EXPECT_EQ(ErrorOf([] { TSessionManager::CheckSessionFileName("  ", "uld"); }), "Please choose/enter Sessoin file.");
    EXPECT_EQ(ErrorOf([&] { TSessionManager::CheckSessionFileName(dir.File("no/such/x.uld"), "uld"); }),
              "Can not create Session file \"" + dir.File("no/such/x.uld") +
                  "\": No such file or directory, please select another file.");
}

TEST(SessionFileTest, DelimitedItemLists) {
    const std::vector<std::string> items = {"plain", "with space", "com,ma", "q\"uote", ""};
    const std::string text = TSchemaChoiceOptions::DelimitedText(items);
    EXPECT_EQ(text, "plain,\"with space\",\"com,ma\",\"q\"\"uote\",");
    EXPECT_EQ(TSchemaChoiceOptions::ParseDelimited(text),
              (std::vector<std::string>{"plain", "with space", "com,ma", "q\"uote"}));
    EXPECT_EQ(TSchemaChoiceOptions::ParseDelimited("a b,c"), (std::vector<std::string>{"a", "b", "c"}));
    test::TempDir dir;
    test::WriteText(dir.File("m.ula"), "[Unload]\nTableMaps=1#orders|0#skipped|True#lines\n");
    TSchemaChoiceOptions choice;
    choice.LoadFromFile(dir.File("m.ula"), "Unload");
    EXPECT_EQ(choice.items, (std::vector<std::string>{"orders", "lines"}));
    test::WriteText(dir.File("bad.ula"), "[Unload]\nTableMaps=maybe#orders\n");
    EXPECT_EQ(ErrorOf([&] { choice.LoadFromFile(dir.File("bad.ula"), "Unload"); }),
              "'maybe' is not a valid boolean value");
}
