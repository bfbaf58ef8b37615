#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>

#include "base/URegistry.h"
#include "support/TestEnv.h"

using namespace mt;

TEST(RegistryTest, ValuesKeysAndCase) {
    test::TempDir dir;
    TRegistry reg(dir.File("registry.ini"));
    EXPECT_FALSE(reg.KeyExists("Software\\Nimbrel\\SqliteList"));
    reg.WriteString("Software\\Nimbrel\\SqliteList\\c://db//a.db", "Database", "c:\\db\\a.db");
    reg.WriteInteger("Software\\Nimbrel\\SqliteList\\c://db//a.db", "UseUnicode", 1);
    reg.WriteString("Software\\Nimbrel\\SqliteList", "LastServer", "a");
    reg.WriteString("Software\\Nimbrel\\SqliteList\\other", "Tricky=name", "line1\r\nline2 \\ = [x]");

    EXPECT_TRUE(reg.KeyExists("software\\nimbrel"));
    EXPECT_EQ(reg.ReadString("SOFTWARE\\Nimbrel\\SqliteList\\C://DB//A.DB", "database"), "c:\\db\\a.db");
    EXPECT_EQ(reg.ReadInteger("Software\\Nimbrel\\SqliteList\\c://db//a.db", "UseUnicode"), 1);
    EXPECT_EQ(reg.ReadString("Software\\Nimbrel\\SqliteList\\c://db//a.db", "UseUnicode"), "1");
    EXPECT_TRUE(reg.ReadBool("Software\\Nimbrel\\SqliteList\\c://db//a.db", "UseUnicode", false));
    EXPECT_EQ(reg.ReadString("Software\\Nimbrel\\SqliteList\\other", "Tricky=name"), "line1\r\nline2 \\ = [x]");
    EXPECT_EQ(reg.GetKeyNames("Software\\Nimbrel\\SqliteList"), (std::vector<std::string>{"c://db//a.db", "other"}));
    EXPECT_EQ(reg.GetValueNames("Software\\Nimbrel\\SqliteList"), (std::vector<std::string>{"LastServer"}));
    EXPECT_FALSE(reg.ReadString("Software\\Nimbrel\\SqliteList", "Missing").has_value());

    reg.DeleteValue("Software\\Nimbrel\\SqliteList", "lastserver");
    EXPECT_FALSE(reg.ValueExists("Software\\Nimbrel\\SqliteList", "LastServer"));
    reg.DeleteKey("Software\\Nimbrel\\SqliteList");
    EXPECT_FALSE(reg.KeyExists("Software\\Nimbrel\\SqliteList\\other"));

    struct stat st {};
    ASSERT_EQ(::stat(dir.File("registry.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the store holds saved-password forms";
}

TEST(RegistryTest, ReadUserRegStringLeavesAnEmptyValueBehind) {
    const std::string key = "Software\\Nimbrel\\Marrowtab";
    TRegistry reg;                          // the test process's private store
    reg.DeleteValue(key, "NotShowLaunch");  // start-up read it already
    EXPECT_FALSE(reg.ValueExists(key, "NotShowLaunch"));
    EXPECT_EQ(ReadUserRegString(key, "NotShowLaunch"), "");
    EXPECT_TRUE(reg.ValueExists(key, "NotShowLaunch"));
    WriteUserRegString(key, "NotShowLaunch", "-1");
    EXPECT_EQ(ReadUserRegString(key, "NotShowLaunch"), "-1");
    EXPECT_NE(reg.StoreFile().find(test::TestHome()), std::string::npos);
}

TEST(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    test::TempDir dir;
    const std::string file = dir.File("registry.ini");
    auto writeMany = [&](const std::string& prefix) {
        TRegistry reg(file);
        for (int i = 0; i < 60; ++i) reg.WriteString("Software\\Nimbrel\\Test", prefix + std::to_string(i), "v");
    };
    const pid_t child = ::fork();
    if (child == 0) {
        writeMany("child");
        _exit(0);
    }
    writeMany("parent");
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    TRegistry reg(file);
    EXPECT_EQ(reg.GetValueNames("Software\\Nimbrel\\Test").size(), 120u);
    EXPECT_TRUE(reg.ValueExists("Software\\Nimbrel\\Test", "child59"));
    EXPECT_TRUE(reg.ValueExists("Software\\Nimbrel\\Test", "parent0"));
}

TEST(RegistryTest, EveryValueAndNameReadsBackAsWritten) {
    // The store escapes what would end or split its lines, so unlike an INI file it keeps line
    // breaks and the blanks at both ends.
    const std::string texts[] = {"",
                                 "plain",
                                 "a=b==c",
                                 "=s:not a type",
                                 "[Software\\Nimbrel]",
                                 "x]",
                                 "; # comment-like",
                                 "line1\nDatabase=/d/real.db\r\nPassword=x\r",
                                 "  blanks at both ends \t",
                                 "back\\slash\\",
                                 "\\n is not a line break",
                                 "C:\\db\\a.db",
                                 "caf\xC3\xA9 \xE2\x9C\x93",
                                 std::string(5000, 'v')};
    test::TempDir dir;
    TRegistry reg(dir.File("registry.ini"));
    const std::string key = "Software\\Nimbrel\\SqliteList\\c://db//a.db";
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        reg.WriteString(key, "value " + std::to_string(i), texts[i]);
        if (!texts[i].empty()) reg.WriteString(key, texts[i], "named " + std::to_string(i));
        reg.WriteString(key + "\\" + std::to_string(i), "Database", texts[i]);
    }
    reg.WriteInteger(key, "UseUnicode", -7);
    reg.WriteBool(key, "UseSSH", true);

    TRegistry again(dir.File("registry.ini"));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(again.ReadString(key, "value " + std::to_string(i)), texts[i]) << i;
        if (!texts[i].empty()) {
            EXPECT_EQ(again.ReadString(key, texts[i]), "named " + std::to_string(i)) << i;
        }
        EXPECT_EQ(again.ReadString(key + "\\" + std::to_string(i), "Database"), texts[i]) << i;
    }
    EXPECT_EQ(again.ReadInteger(key, "UseUnicode"), -7);
    EXPECT_TRUE(again.ReadBool(key, "UseSSH", false));
    EXPECT_EQ(again.GetKeyNames(key).size(), std::size(texts));

    // Key names made of connection names: a database path may hold any of these.
    const std::string names[] = {"a]\n[b", "x=y", "[z]", "/d/a.db\r\nDBType=x", "caf\xC3\xA9"};
    for (const std::string& name : names) reg.WriteString("Software\\Nimbrel\\List\\" + name, "Database", name);
    EXPECT_EQ(TRegistry(dir.File("registry.ini")).GetKeyNames("Software\\Nimbrel\\List"),
              std::vector<std::string>(std::begin(names), std::end(names)));
    for (const std::string& name : names)
        EXPECT_EQ(again.ReadString("Software\\Nimbrel\\List\\" + name, "Database"), name);
}
