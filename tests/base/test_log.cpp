#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "base/UClock.h"
#include "base/UErrors.h"
#include "base/ULog.h"
#include "support/TestEnv.h"

using namespace mt;

namespace {

// A fixed clock: 2024-03-05 06:07:08.009 local time.
struct FixedClock {
    FixedClock() {
        const auto t = FromLocalTime({2024, 3, 5, 6, 7, 8, 9});
        SetClock([t] { return t; });
    }
    ~FixedClock() { SetClock({}); }
};

}  // namespace

TEST(LogTest, LevelTagsAndOutOfRangeLevels) {
    const std::pair<int, const char*> cases[] = {{0, "[debug]\t"},  {1, "[info]\t"},  {2, "[warn]\t"},
                                                 {3, "[error]\t"},  {4, "[fatal]\t"}, {7, "[debug]\t"},
                                                 {255, "[debug]\t"}};
    for (const auto& [level, tag] : cases) EXPECT_STREQ(LogLevelTag(static_cast<std::uint8_t>(level)), tag) << level;

    TMemoryLogAppender mem;
    TLogger logger;
    logger.AddAppender(&mem);
    logger.Log(std::uint8_t{7}, "seven");
    EXPECT_NE(mem.GetText().find("\t[debug]\tseven\r\n"), std::string::npos) << mem.GetText();
}

TEST(LogTest, FileLineFormatAndThresholds) {
    FixedClock clock;
    test::TempDir dir;
    const std::string file = dir.File("run.log");
    TFileLogAppender appender(file);
    appender.SetErrorLevel();
    TLogger logger;
    logger.AddAppender(&appender);

    logger.Debug("not kept");
    logger.Info("not kept either");
    EXPECT_FALSE(std::filesystem::exists(file)) << "below the threshold nothing is written, not even the file";

    logger.Error("first");
    logger.Log(TLogLevel::llFatal, "second");
    EXPECT_EQ(test::ReadText(file),
              "[2024-03-05 06:07:08:009] [error]\tfirst\r\n"
              "[2024-03-05 06:07:08:009] [fatal]\tsecond\r\n");

    // An appender added later sees only later messages; a removed one sees nothing more.
    logger.RemoveAppender(&appender);
    logger.Error("after removal");
    EXPECT_EQ(test::ReadText(file).find("after removal"), std::string::npos);
}

TEST(LogTest, FileAppenderWithoutNameDropsAndMissingFolderRaises) {
    TFileLogAppender none;
    TLogger logger;
    logger.AddAppender(&none);
    EXPECT_NO_THROW(logger.Error("dropped"));

    test::TempDir dir;
    TFileLogAppender broken(dir.File("no-such-folder/x.log"));
    TLogger logger2;
    logger2.AddAppender(&broken);
    try {
        logger2.Info("x");
        FAIL() << "expected an I/O error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot write " + dir.File("no-such-folder/x.log") + ": No such file or directory");
    }
}

TEST(LogTest, ConcurrentAppendsKeepLinesWhole) {
    test::TempDir dir;
    const std::string file = dir.File("shared.log");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i)
                AppendLogLine(file,
                              "thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(200, 'x'));
        });
    for (auto& th : threads) th.join();
    const std::string text = test::ReadText(file);
    const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] thread \d line \d+x{200}\r)");
    std::size_t count = 0, start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        EXPECT_TRUE(std::regex_match(text.substr(start, end - start), line)) << text.substr(start, end - start);
        ++count;
        start = end + 1;
    }
    EXPECT_EQ(count, 1200u);
}

TEST(LogTest, MemoryAppenderTrimsOnEvery1001stAppend) {
    FixedClock clock;
    TMemoryLogAppender mem(1024);
    for (int i = 0; i < 1000; ++i) mem.Append("message " + std::to_string(i));
    const std::string before = mem.GetText();
    EXPECT_EQ(before.substr(0, 24), "2024-03-05 06:07:08:009\t");
    EXPECT_GT(before.size(), 1024u) << "no trimming during the first 1000 appends";

    mem.Append("message 1000");
    const std::string full = before + "2024-03-05 06:07:08:009\tmessage 1000\r\n";
    const std::string after = mem.GetText();
    EXPECT_EQ(after.size(), 1024u);
    EXPECT_EQ(after, "......" + full.substr(full.size() - 1018));

    // The next check comes 1001 appends later.
    for (int i = 0; i < 1000; ++i) mem.Append("m");
    EXPECT_GT(mem.GetText().size(), 1024u);
    mem.Append("m");
    EXPECT_EQ(mem.GetText().size(), 1024u);
}

TEST(LogTest, MemoryAppenderTextBelowCapacityAndZeroCapacityAreKept) {
    TMemoryLogAppender roomy(1 << 30);
    TMemoryLogAppender unbounded(0);
    for (int i = 0; i < 3000; ++i) {
        roomy.Append("x");
        unbounded.Append("x");
    }
    EXPECT_EQ(roomy.GetText().substr(0, 6).find("......"), std::string::npos);
    const std::string text = unbounded.GetText();
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), 3000u);
    unbounded.Clear();
    EXPECT_EQ(unbounded.GetText(), "");
}

TEST(LogTest, RegistryFindsLoggersWithoutCaseAndMemoryLogIsOnGlobal) {
    EXPECT_EQ(&TLog::GetLogger("global"), &TLog::Global());
    EXPECT_EQ(&TLog::GetLogger("CMDLINE"), &TLog::GetLogger("cmdline"));
    EXPECT_NE(&TLog::GetLogger("cmdline"), &TLog::Global());

    ASSERT_NE(TLog::MemoryLog(), nullptr);
    EXPECT_EQ(TLog::MemoryLog()->Capacity(), 524288);
    TLog::Global().Debug("trace step one");
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\ttrace step one"), std::string::npos);
    TLog::GetLogger("cmdline").Info("only on cmdline");
    EXPECT_EQ(TDebugHelper::GetLogText().find("only on cmdline"), std::string::npos);
}
