/*
 * Drives the application object through command-line and window mode inside the test process, and
 * once as a real child process, checking the chosen mode, the log wiring and the exact output.
 * Tests that need an instance use AppScope, which sets arguments and hooks before the first
 * TMarrowtab::Instance() call and frees the singleton at scope end, so one test's state does not
 * reach the next. An argument list with an entry gives command-line mode, while an empty one lets
 * Run() reach the runGUI hook. The remaining tests cover text helpers and the start dialog flag.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/UDBConvertApp.h"
#include "app/UMarrowtab.h"
#include "app/UTerminalProgress.h"
#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/URegistry.h"
#include "support/TestEnv.h"

using namespace mt;
namespace fs = std::filesystem;

namespace {
// Runs a test body with given process arguments and hooks, freeing the application afterwards.
struct AppScope {
    // Must come before the test's first TMarrowtab::Instance() call. The program path is what
    // makes the application name, and so the log location, "marrowtab-test".
    AppScope(std::vector<std::string> args, TAppHooks hooks = {}) {
        SetProcessArguments("/opt/tools/marrowtab-test", std::move(args));
        SetAppHooks(std::move(hooks));
    }
    // The hooks hold references to locals of the test body, so leaving them set would leave them
    // dangling. For the same reason a test declares those locals before its AppScope, which is
    // then destroyed first.
    ~AppScope() {
        TApp::FreeInstance();
        SetAppHooks({});
        SetProcessArguments("", {});
    }
};
}  // namespace

// ".exe" is dropped even from the middle of the name, so "my.exe.tool" gives "my.tool", but the
// match is case-sensitive and "TOOL.EXE" stays whole.
TEST(ApplicationTest, ApplicationNameFromProgramFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/marrowtab", "marrowtab"},
        {"Marrowtab.exe", "Marrowtab"},
        {"/x/my.exe.tool", "my.tool"},
        {"/x/TOOL.EXE", "TOOL.EXE"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(TApp::ApplicationNameOf(path), name) << path;
}

TEST(ApplicationTest, InstanceLifecycle) {
    // Holds only while no earlier test has left an instance behind. Each accessor names its own
    // class in the message.
    EXPECT_THROW(TApp::Instance(), Exception);
    try {
        TDBConvertApp::DBInstance();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TDBConvertApp not create.");
    }
    try {
        TApp::Instance();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TApp not create.");
    }
    {
        AppScope scope({"anything"});
        TMarrowtab& app = TMarrowtab::Instance();
        // TMarrowtab::Instance() creates the object on first use; the base accessor, which threw
        // above, then returns that same object.
        EXPECT_EQ(&app, &TMarrowtab::Instance());
        EXPECT_EQ(&TApp::Instance(), &app);
        EXPECT_EQ(app.ApplicationName(), "marrowtab-test");
        EXPECT_EQ(app.SourceDBKind(), "Sqlite");
        EXPECT_EQ(app.DestDBKind(), "") << "no destination database in this product";
        EXPECT_FALSE(app.IsSameDB());
        EXPECT_TRUE(app.IsCommandLineMode());
        EXPECT_FALSE(IsGUIRunning());
    }
    // Current() reports a missing instance as nullptr, where Instance() would throw.
    EXPECT_EQ(TApp::Current(), nullptr);
    EXPECT_FALSE(IsGUIRunning());
}

// The short names match with exact case: "My" becomes "Mysql", while "my" is unknown and passes
// through unchanged.
TEST(ApplicationTest, DBKindNormalisation) {
    const std::pair<const char*, const char*> cases[] = {{"My", "Mysql"},  {"Ora", "Oracle"}, {"PG", "Postgres"},
                                                         {"Sql", "MsSql"}, {"Mdb", "Access"}, {"Sqlite", "Sqlite"},
                                                         {"my", "my"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(TDBConvertApp::NormalizeDBKind(in), out);
}

TEST(ApplicationTest, CommandLineModeAttachesNoWindowLogs) {
    bool guiRan = false;
    TAppHooks hooks;
    hooks.runGUI = [&] { guiRan = true; };
    AppScope scope({"unknown-argument"}, hooks);
    TMarrowtab::Instance().Run();
    EXPECT_FALSE(guiRan);
    EXPECT_FALSE(TApp::Instance().IsWindowMode());
    EXPECT_EQ(TApp::Instance().ErrorMemory(), nullptr);
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\tStart marrowtab-test"), std::string::npos);
    // Even a logged error must not create the exception log here, since that file belongs to
    // window mode.
    TLog::Global().Error("an error in command-line mode");
    EXPECT_FALSE(fs::exists(GetAppDataDir("marrowtab-test") + "exception.log"));
}

TEST(ApplicationTest, WindowModeAttachesExceptionLogAndErrorMemory) {
    std::vector<std::string> reports;
    bool updateCheckStarted = false;
    std::string memoryDuringRun;
    TAppHooks hooks;
    hooks.startUpdateCheck = [&] { updateCheckStarted = true; };
    hooks.showErrorReport = [&](const std::string& m) { reports.push_back(m); };
    // These checks run inside the hook because the exception log and the error memory are attached
    // only while the window loop runs.
    hooks.runGUI = [&] {
        EXPECT_TRUE(IsGUIRunning());
        const std::string log = GetExceptionLogFile("marrowtab-test");
        TLog::Global().Debug("debug only");
        EXPECT_FALSE(fs::exists(log)) << "created by the first error, not before";
        TLog::Global().Error("conversion failed");
        // Copied now, since HandleException below empties the memory and ErrorMemory() is null
        // again after Run().
        memoryDuringRun = TApp::Instance().ErrorMemory()->GetText();
        TApp::Instance().HandleException("unhandled thing");
        EXPECT_TRUE(TApp::Instance().ErrorMemory()->IsEmpty()) << "the hook clears the error memory";
        const std::string text = test::ReadText(log);
        EXPECT_NE(text.find("] [error]\tconversion failed\r\n"), std::string::npos);
        EXPECT_NE(text.find("] [error]\tunhandled thing\r\n"), std::string::npos);
        EXPECT_EQ(text.find("debug only"), std::string::npos);
    };
    AppScope scope({}, hooks);
    TMarrowtab::Instance().Run();
    EXPECT_TRUE(updateCheckStarted);
    EXPECT_NE(memoryDuringRun.find("[error]\tconversion failed"), std::string::npos);
    // A plain Error() is logged without opening a report; HandleException does both, so one report
    // is expected for two logged errors.
    EXPECT_EQ(reports, std::vector<std::string>{"unhandled thing"});
    // Detached once the window loop ended.
    EXPECT_EQ(TApp::Instance().ErrorMemory(), nullptr);
    TLog::Global().Error("after the loop");
    EXPECT_EQ(test::ReadText(GetExceptionLogFile("marrowtab-test")).find("after the loop"), std::string::npos);
}

TEST(ApplicationTest, SystemInfoLines) {
    AppScope scope({"x"});
    const std::string info = TMarrowtab::Instance().GetSystemInfo();
    const auto first = info.find("\r\nSystem Language: ");
    ASSERT_NE(first, std::string::npos) << info;
    EXPECT_FALSE(info.substr(0, first).empty());
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos) << info;
}

// The store keeps the flag inverted: a missing value or "0" shows the dialog, "-1" hides it. Each
// write needs a new LoadAppConfig() before AppConfig() reflects it.
TEST(ApplicationTest, StartDialogFlagFromTheStore) {
    LoadAppConfig();
    EXPECT_TRUE(AppConfig().showLaunch);
    WriteUserRegString(kAppRegKey, "NotShowLaunch", "-1");
    LoadAppConfig();
    EXPECT_FALSE(AppConfig().showLaunch);
    WriteUserRegString(kAppRegKey, "NotShowLaunch", "0");
    LoadAppConfig();
    EXPECT_TRUE(AppConfig().showLaunch);
}

TEST(ApplicationTest, ProgramRunsCommandLineModeWithoutDisplay) {
    test::TempDir home;
    // The empty display variables prove that this path needs no window system. HOME points to a
    // temporary directory and XDG_STATE_HOME is empty, so a log would land under .local/state
    // there, where the last check looks.
    const auto r = test::RunProcess(MARROWTAB_BIN, {"whatever"},
                                    {{"HOME", home.Path()},
                                     {"XDG_CONFIG_HOME", ""},
                                     {"XDG_STATE_HOME", ""},
                                     {"DISPLAY", ""},
                                     {"WAYLAND_DISPLAY", ""},
                                     {"QT_QPA_PLATFORM", ""}},
                                    30);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_EQ(r.output,
              "marrowtab: unknown argument 'whatever' ignored\n"
              "marrowtab: nothing to run: give session=, workspace= or sql=; see marrowtab --help\n");
    EXPECT_FALSE(fs::exists(home.Path() + "/.local/state/marrowtab/exception.log"));
}

// The text keeps width - 1 columns: "abcd" at width 4 gives "abc". Width 0 means no cutting. "é"
// takes two bytes but one column, so "ééé" at width 3 keeps two characters, which are four bytes.
TEST(TerminalProgressTest, TheLineIsCutOneColumnShortOfTheWidthOnCharacterBounds) {
    const std::pair<std::pair<std::string, int>, std::string> cases[] = {
        {{"abcdef", 4}, "abc"},           {{"abc", 4}, "abc"}, {{"abcd", 4}, "abc"}, {{"abcdef", 0}, "abcdef"},
        {{"Chloé: 3 rows", 7}, "Chloé:"}, {{"ééé", 3}, "éé"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TTerminalProgressOutputer::FitToWidth(in.first, in.second), out) << in.first << " " << in.second;
}
