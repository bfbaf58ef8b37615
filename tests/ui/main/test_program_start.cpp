// The program with windows started without arguments: the window loop, or the no-display refusal.
// The core tests run in the build without windows, so these are checked here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TestEnv.h"

namespace fs = std::filesystem;
using namespace mt;

TEST(ProgramStart, WithoutArgumentsRunsTheWindowLoop) {
    test::TempDir home;
    // The loop keeps running until the window closes; the process must still be alive at the deadline.
    const auto r = test::RunProcess(
        MARROWTAB_BIN, {},
        {{"HOME", home.Path()}, {"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", ""}, {"QT_QPA_PLATFORM", "offscreen"}}, 2);
    EXPECT_NE(r.output.find("<killed after timeout>"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(home.Path() + "/.local/state/marrowtab")) << "the exception log's folder is prepared";
}

TEST(ProgramStart, WithoutADisplaySaysSoAndLeavesNothingBehind) {
    test::TempDir home;
    const auto r = test::RunProcess(MARROWTAB_BIN, {},
                                    {{"HOME", home.Path()},
                                     {"XDG_CONFIG_HOME", ""},
                                     {"XDG_STATE_HOME", ""},
                                     {"DISPLAY", ""},
                                     {"WAYLAND_DISPLAY", ""},
                                     {"QT_QPA_PLATFORM", ""}},
                                    60);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, "marrowtab: no display: run with session=FILE for the command line, or see --help\n");
    EXPECT_TRUE(fs::is_empty(home.Path())) << "no folders were made in the home folder";
}

TEST(ProgramStart, OpenStartsTheWindowsWithTheFileWhereALoneSessionFileRunsWithoutThem) {
    test::TempDir home;
    const std::string session = home.File("orders.uld");
    test::WriteText(session, "[Unload]\nConvertType=TableToExcel\n");
    const std::map<std::string, std::string> env = {
        {"HOME", home.Path()}, {"XDG_CONFIG_HOME", ""}, {"QT_QPA_PLATFORM", "offscreen"}};
    // The window loop runs until the window closes: still alive at the deadline.
    const auto windows = test::RunProcess(MARROWTAB_BIN, {"--open", session}, env, 2);
    EXPECT_NE(windows.output.find("<killed after timeout>"), std::string::npos) << windows.output;
    // The same file alone is a command-line run, which ends by itself (here: it cannot log on).
    const auto cli = test::RunProcess(MARROWTAB_BIN, {session}, env, 20);
    EXPECT_EQ(cli.output.find("<killed after timeout>"), std::string::npos) << cli.output;
    EXPECT_EQ(cli.exitCode, 2) << cli.output;
}

TEST(ProgramStart, NoDisplayOrAnUnreachableOneEndsWithTheNoDisplayMessage) {
    test::TempDir home;
    const std::string message = "marrowtab: no display: run with session=FILE for the command line, or see --help\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string display;
    } cases[] = {
        {"--open without a display", {"--open", home.File("shop.db")}, ""},
        // No X server answers on display 987: a stale DISPLAY, as after a closed remote session.
        {"a stale display", {}, ":987"},
        {"--open with a stale display", {"--open", home.File("shop.db")}, ":987"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = test::RunProcess(MARROWTAB_BIN, c.args,
                                        {{"HOME", home.Path()},
                                         {"XDG_CONFIG_HOME", ""},
                                         {"DISPLAY", c.display},
                                         {"WAYLAND_DISPLAY", ""},
                                         {"QT_QPA_PLATFORM", ""}},
                                        60);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_TRUE(r.output.ends_with(message)) << r.output;
    }
}
