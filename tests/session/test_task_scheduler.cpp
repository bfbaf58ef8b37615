// Scheduled tasks in a crontab: our entry lines, the next run of each trigger kind, the last run
// from the log, and edits that keep every other line of the crontab as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/UPlatform.h"
#include "session/UTaskScheduler.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;

namespace {

// A kind leaves the fields it does not use at these defaults. Weekly cases pass 0, 1, 1 for the
// date just to reach the weekdays.
TTaskTrigger Trigger(TTriggerKind kind, int hour, int minute, int year = 0, int month = 1, int day = 1,
                     std::vector<int> weekdays = {}) {
    TTaskTrigger t;
    t.kind = kind;
    t.hour = hour;
    t.minute = minute;
    t.year = year;
    t.month = month;
    t.day = day;
    t.weekdays = std::move(weekdays);
    return t;
}

TLocalTime At(int y, int mo, int d, int h, int mi) { return {y, mo, d, h, mi, 0, 0}; }

// Turns a missing next run into the word "Never", so that the cases can hold times and no time at
// all in one text column.
std::string Next(const TTaskTrigger& t, const TLocalTime& now) {
    const auto next = TTaskScheduler::NextRun(t, now);
    return next ? TTaskScheduler::FormatTime(*next) : "Never";
}

// A crontab program over the file "store" in the folder.
std::string StandIn(const test::TempDir& dir) {
    // The tests hand the returned path to the scheduler and read or fill "store" directly, so the
    // user's own crontab is not involved.
    test::WriteCrontabStandIn(dir.File("crontab"), dir.File("store"));
    return dir.File("crontab");
}

}  // namespace

TEST(TaskScheduler, EntryLinesReadBackAsTheyWereWritten) {
    struct Case {
        TTaskTrigger trigger;
        std::string line, words;
    };
    // Holds a blank, a percent sign and a single quote, the characters that shell and cron treat
    // in different ways.
    const std::string script = "/home/u/my exports/100% sure's.sh";
    // Two rules meet here. The shell needs the single quote closed, escaped and reopened; cron
    // turns a bare "%" into a line end even inside quotes, so it gets a backslash.
    const std::string quoted = "'/home/u/my exports/100\\% sure'\\''s.sh'";
    // Cron has no field for the year, so a task that runs once is guarded by a test: "5 7 31 1 *"
    // comes up every 31 January, but the command runs in 2027 alone. The "%" of that date format
    // is escaped for cron as well.
    const Case cases[] = {
        {Trigger(TTriggerKind::tkOnce, 7, 5, 2027, 1, 31), "5 7 31 1 * test \"$(date +\\%Y)\" = 2027 && " + quoted,
         "At 07:05 on 2027-01-31"},
        {Trigger(TTriggerKind::tkDaily, 23, 59), "59 23 * * * " + quoted, "At 23:59 every day"},
        {Trigger(TTriggerKind::tkWeekly, 7, 30, 0, 1, 1, {1, 3}), "30 7 * * 1,3 " + quoted,
         "At 07:30 every Mon, Wed of every week"},
        {Trigger(TTriggerKind::tkMonthly, 0, 0, 0, 1, 31), "0 0 31 * * " + quoted, "At 00:00 on day 31 of every month"},
        {Trigger(TTriggerKind::tkAtStartup, 0, 0), "@reboot " + quoted, "At system start-up"},
    };
    for (const Case& c : cases) {
        const TScheduledTask task{"Nightly people", script, c.trigger};
        const std::string line = TTaskScheduler::CronLine(task);
        // The name stands behind a marker at the end of the line, where the shell takes it for a
        // comment; reading the line back finds the task by it.
        EXPECT_EQ(line, c.line + " # marrowtab-task: Nightly people");
        EXPECT_EQ(TTaskScheduler::Describe(c.trigger), c.words);
        // The line end is passed along, as a line taken out of a crontab may still have it.
        const auto back = TTaskScheduler::ParseLine(line + "\n");
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->name, "Nightly people");
        EXPECT_EQ(back->program, script);
        // Writing the parsed task again and comparing the lines covers each trigger field that the
        // line holds.
        EXPECT_EQ(TTaskScheduler::CronLine(*back), line);
    }
    // Lines of others, and our marker in a comment, are not ours.
    for (const char* foreign : {"0 5 * * * /usr/bin/backup", "# 0 5 * * * 'x' # marrowtab-task: old", "", "MAILTO=me"})
        EXPECT_FALSE(TTaskScheduler::ParseLine(foreign)) << foreign;
}

// The present time is an argument, so the results do not depend on the clock or the day of the
// test.
TEST(TaskScheduler, NextRunOfEachTriggerKind) {
    struct Case {
        TTaskTrigger trigger;
        TLocalTime now;
        std::string next;
    };
    // The next run lies strictly after the given time: at 09:29 a daily 09:30 task runs today, at
    // 09:30 tomorrow. Weekdays count with Monday as 1 and Thursday as 4. From 31 January a task
    // for day 29 goes to 29 March in 2027 but to 29 February in the leap year 2028. No weekday, a
    // date gone by, a date that does not exist and a start-up task all give "Never".
    const Case cases[] = {
        {Trigger(TTriggerKind::tkDaily, 9, 30), At(2026, 12, 14, 9, 29), "2026-12-14 09:30"},
        {Trigger(TTriggerKind::tkDaily, 9, 30), At(2026, 12, 14, 9, 30), "2026-12-15 09:30"},
        {Trigger(TTriggerKind::tkDaily, 0, 0), At(2026, 12, 31, 23, 59), "2027-01-01 00:00"},
        // 2026-12-31 is a Thursday: Monday is in the next year; Thursday later today.
        {Trigger(TTriggerKind::tkWeekly, 8, 0, 0, 1, 1, {1}), At(2026, 12, 31, 12, 0), "2027-01-04 08:00"},
        {Trigger(TTriggerKind::tkWeekly, 18, 0, 0, 1, 1, {4}), At(2026, 12, 31, 12, 0), "2026-12-31 18:00"},
        {Trigger(TTriggerKind::tkWeekly, 8, 0, 0, 1, 1, {4}), At(2026, 12, 31, 12, 0), "2027-01-07 08:00"},
        {Trigger(TTriggerKind::tkWeekly, 8, 0), At(2026, 12, 31, 12, 0), "Never"},
        // Months without the day are skipped.
        {Trigger(TTriggerKind::tkMonthly, 6, 0, 0, 1, 31), At(2027, 1, 31, 7, 0), "2027-03-31 06:00"},
        {Trigger(TTriggerKind::tkMonthly, 6, 0, 0, 1, 30), At(2027, 1, 31, 7, 0), "2027-03-30 06:00"},
        {Trigger(TTriggerKind::tkMonthly, 6, 0, 0, 1, 29), At(2027, 1, 31, 7, 0), "2027-03-29 06:00"},
        {Trigger(TTriggerKind::tkMonthly, 6, 0, 0, 1, 29), At(2028, 1, 31, 7, 0), "2028-02-29 06:00"},
        {Trigger(TTriggerKind::tkMonthly, 6, 0, 0, 1, 15), At(2026, 12, 16, 7, 0), "2027-01-15 06:00"},
        {Trigger(TTriggerKind::tkOnce, 6, 0, 2027, 2, 1), At(2026, 12, 16, 7, 0), "2027-02-01 06:00"},
        {Trigger(TTriggerKind::tkOnce, 6, 0, 2026, 2, 1), At(2026, 12, 16, 7, 0), "Never"},
        {Trigger(TTriggerKind::tkOnce, 6, 0, 2027, 2, 30), At(2026, 12, 16, 7, 0), "Never"},
        {Trigger(TTriggerKind::tkAtStartup, 0, 0), At(2026, 12, 16, 7, 0), "Never"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Next(c.trigger, c.now), c.next)
            << TTaskScheduler::Describe(c.trigger) << " from " << TTaskScheduler::FormatTime(c.now);
}

TEST(TaskScheduler, EditsKeepTheRestOfTheCrontabByteForByte) {
    test::TempDir dir;
    TTaskScheduler scheduler(StandIn(dir));
    ASSERT_TRUE(scheduler.Available());
    EXPECT_TRUE(scheduler.Tasks().empty());  // no crontab yet

    // A CR LF, an empty line, runs of blanks and a last line without its end: details that a
    // rewrite line by line could easily smooth away.
    const std::string foreign =
        "# m h dom mon dow command\r\nMAILTO=\"me@example.com\"\n\n"
        "*/5 * * * *   /usr/bin/run-parts  /etc/x  # marrowtab-task: lookalike?\n"
        "0 3 * * 0 /usr/local/bin/weekly.sh";
    test::WriteText(dir.File("store"), foreign);
    const TScheduledTask daily{"People daily", "/home/u/people.sh", Trigger(TTriggerKind::tkDaily, 6, 15)};
    scheduler.Save(daily);
    const TScheduledTask weekly{"Orders", "/home/u/orders.sh", Trigger(TTriggerKind::tkWeekly, 7, 30, 0, 1, 1, {1, 3})};
    scheduler.Save(weekly);
    std::string stored = test::ReadText(dir.File("store"));
    // New entries go to the end in the order of saving. The foreign text has no final line end, so
    // one is added; otherwise the first entry would run on in the backup line.
    EXPECT_EQ(stored,
              foreign + "\n" + TTaskScheduler::CronLine(daily) + "\n" + TTaskScheduler::CronLine(weekly) + "\n");

    // A foreign line that happens to end like ours is still not ours: its schedule and command
    // are not of the form we write.
    std::vector<std::string> names;
    for (const TScheduledTask& t : scheduler.Tasks()) names.push_back(t.name);
    EXPECT_EQ(names, (std::vector<std::string>{"People daily", "Orders"}));
    // The result is the reason for refusing, or an empty text if the name may be used.
    EXPECT_EQ(scheduler.CheckName("Orders"), "A task named \"Orders\" exists already.");
    // The second argument is the name that the edited task has now, so keeping it is not a clash
    // with itself.
    EXPECT_EQ(scheduler.CheckName("Orders", "Orders"), "");
    // A percent sign has a special meaning in a crontab line, so such a name gets a message; its
    // wording is left open here.
    EXPECT_NE(scheduler.CheckName("50% off"), "");
    // Save refuses a name in use by itself, even if the caller has not asked CheckName.
    EXPECT_THROW(scheduler.Save(weekly), std::exception);

    TScheduledTask changed = weekly;
    changed.name = "Orders weekly";
    changed.trigger = Trigger(TTriggerKind::tkMonthly, 1, 0, 0, 1, 1);
    // With the old name given, the entry is replaced and not added: the "Orders" line is gone and
    // there are still two tasks.
    scheduler.Save(changed, "Orders");
    stored = test::ReadText(dir.File("store"));
    EXPECT_EQ(stored,
              foreign + "\n" + TTaskScheduler::CronLine(daily) + "\n" + TTaskScheduler::CronLine(changed) + "\n");

    scheduler.Delete("People daily");
    scheduler.Delete("Orders weekly");
    // Deleting takes out whole lines of ours. The line end added after the foreign text remains.
    EXPECT_EQ(test::ReadText(dir.File("store")), foreign + "\n");
    EXPECT_TRUE(scheduler.Tasks().empty());

    EXPECT_FALSE(TTaskScheduler(dir.File("no-such-crontab")).Available());
    // This program always fails. The failure must be reported, since an empty list would look like
    // a crontab without tasks.
    EXPECT_THROW(TTaskScheduler("/bin/false").Tasks(), std::exception);
}

TEST(TaskScheduler, AProgramWithALineBreakIsRefused) {
    test::TempDir dir;
    TTaskScheduler scheduler(StandIn(dir));
    const std::string foreign = "0 3 * * 0 /usr/local/bin/weekly.sh\n";
    test::WriteText(dir.File("store"), foreign);
    // A task of ours is there from the start, so that the refusal can also be tried on an edit.
    const TScheduledTask kept{"Kept", "/home/u/kept.sh", Trigger(TTriggerKind::tkDaily, 6, 15)};
    scheduler.Save(kept);
    const std::string before = test::ReadText(dir.File("store"));
    // The first one, written as it is, would become a second crontab line that runs every minute.
    // The others show that a lone CR and a CR LF are refused too.
    for (const char* program : {"/home/u/a.sh\n* * * * * touch /tmp/owned", "/home/u/a.sh\r", "/home/u/a\r\nb.sh"}) {
        const TScheduledTask task{"Evil", program, Trigger(TTriggerKind::tkDaily, 6, 15)};
        EXPECT_EQ(ErrorOf([&] { scheduler.Save(task); }),
                  "The program to run holds a line break (CR or LF), which a crontab entry cannot hold. "
                  "Please choose a file whose name and folders have none.");
        // Replacing an existing task must refuse the program with the same message as adding a new
        // one.
        EXPECT_EQ(ErrorOf([&] { scheduler.Save(task, "Kept"); }), ErrorOf([&] { scheduler.Save(task); }));
        // Neither attempt has touched the stored crontab, so the entry that was to be replaced is
        // still whole.
        EXPECT_EQ(test::ReadText(dir.File("store")), before);
    }
    // Stops the test if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(scheduler.Tasks().size(), 1u);
    EXPECT_EQ(scheduler.Tasks()[0].name, "Kept");
}

TEST(TaskScheduler, LastRunComesFromTheBatchFilesLog) {
    test::TempDir dir;
    // The quote in the name forces the escaped form in the script, which the scheduler has to undo
    // to find the log.
    const std::string log = dir.File("it's.log");
    const std::string batch = dir.File("run.sh");
    test::WriteText(batch,
                    "#!/bin/sh\n'/usr/bin/marrowtab'  session='/s/a.uld' logfile='" + dir.Path() + "/it'\\''s.log'\n");
    // The log's path is taken from the logfile option in the script text, so a task needs to know
    // nothing but its program.
    EXPECT_EQ(TTaskScheduler::LogFileOf(batch), log);
    const TScheduledTask task{"t", batch, Trigger(TTriggerKind::tkDaily, 1, 0)};
    // The script exists but the log does not yet, which counts as a task that has not run.
    EXPECT_EQ(TTaskScheduler::LastRun(task).lastRun, "Never");

    // The log of one good run. The time reported for it is that of its start without the last
    // three digits, so 06:15:00:001 is shown as 06:15:00, and "End Convert" makes it completed.
    const std::string ok =
        "[2026-12-13 06:15:00:001] [info]\t/s/a.uld\n[2026-12-13 06:15:00:020] Start Convert\n"
        "[2026-12-13 06:15:01:000] End Convert\n";
    test::WriteText(log, ok);
    TTaskRunInfo info = TTaskScheduler::LastRun(task);
    EXPECT_EQ(info.lastRun, "2026-12-13 06:15:00");
    EXPECT_EQ(info.status, "Completed");
    // A second run follows in the same log and has an error but no "End Convert". The first run's
    // ending is still there and must not count for the second.
    test::WriteText(log, ok + "[2026-12-14 06:15:00:001] [info]\t/s/a.uld\n"
                              "[2026-12-14 06:15:00:019] [error]\tcould not run: no such table: people\n");
    info = TTaskScheduler::LastRun(task);
    EXPECT_EQ(info.lastRun, "2026-12-14 06:15:00");
    EXPECT_EQ(info.status, "Failed");
}

// The real crontab command, where cron is installed: the user's crontab is put back as it was.
TEST(TaskScheduler, RealCrontabCreatesListsAndDeletes) {
    if (!ProgramOnPath("crontab")) GTEST_SKIP() << "cron is not installed";
    std::string before, error;
    // The exit code is 0 only if the user has a crontab; its text is kept for the comparison
    // below.
    const bool had = RunProgram({"crontab", "-l"}, before, error) == 0;
    TTaskScheduler scheduler;
    // The process number keeps the name apart from tasks of other runs. Even if cron read the
    // entry, the year 2000 has passed, so the test in the line would fail and the missing script
    // would not be started.
    const TScheduledTask task{"marrowtab test " + std::to_string(::getpid()), "/nonexistent/marrowtab-test.sh",
                              Trigger(TTriggerKind::tkOnce, 3, 0, 2000, 1, 1)};
    // An exception is caught here so that the clean-up after the block still runs.
    try {
        scheduler.Save(task);
        bool found = false;
        // The user may have tasks of their own, so the new one is searched for by name and not
        // expected at a fixed place.
        for (const TScheduledTask& t : scheduler.Tasks()) found = found || t.name == task.name;
        EXPECT_TRUE(found);
        scheduler.Delete(task.name);
        std::string after;
        RunProgram({"crontab", "-l"}, after, error);
        // After the deletion the listing has to equal the earlier one exactly, or be empty if
        // there was no crontab.
        EXPECT_EQ(after, had ? before : std::string());
    } catch (...) {
        ADD_FAILURE() << "crontab failed";
    }
    // Saving made a crontab where there was none, so it is removed altogether instead of being
    // left behind empty.
    if (!had) RunProgram({"crontab", "-r"}, before, error);
}
