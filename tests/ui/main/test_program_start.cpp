// The program with windows started without arguments: the window loop, or the no-display refusal.
// The core tests run in the build without windows, so these are checked here.
#include <gtest/gtest.h>

#include <filesystem>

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
