#pragma once
// Scheduled tasks in the user's crontab. Only the entries this program made are read and changed:
// each ends in a marker comment with the task's name; every other line of the crontab is kept as
// it is. A change reads the whole crontab, edits it and installs it whole with "crontab FILE".
#include <optional>
#include <string>
#include <vector>

#include "base/UClock.h"

namespace mt {

enum class TTriggerKind { tkOnce, tkDaily, tkWeekly, tkMonthly, tkAtStartup };

struct TTaskTrigger {
    TTriggerKind kind = TTriggerKind::tkDaily;
    int hour = 0, minute = 0;
    // Once: the date. Monthly: day is the day of the month.
    int year = 0, month = 1, day = 1;
    // Weekly: 0 = Sunday to 6 = Saturday, ascending.
    std::vector<int> weekdays;
};

struct TScheduledTask {
    std::string name;
    std::string program;  // the batch file the task runs
    TTaskTrigger trigger;
};

struct TTaskRunInfo {
    std::string lastRun = "Never";
    std::string status;
};

class TTaskScheduler {
public:
    // crontab: the program that reads ("-l") and installs ("FILE") the user's crontab.
    explicit TTaskScheduler(std::string crontab = "crontab") : crontab_(std::move(crontab)) {}

    bool Available() const;
    // This program's tasks, in crontab order.
    std::vector<TScheduledTask> Tasks() const;
    // Adds the task, or replaces the task named replacing. Raises, changing nothing, for a name
    // CheckName refuses and for a program whose path holds a line break.
    void Save(const TScheduledTask& task, const std::string& replacing = {});
    void Delete(const std::string& name);
    // A text to show when the name cannot be used, or "".
    std::string CheckName(const std::string& name, const std::string& replacing = {}) const;

    static std::string CronLine(const TScheduledTask& task);
    static std::optional<TScheduledTask> ParseLine(const std::string& line);
    // The first run after now (to the minute); none for a past single run and for start-up.
    static std::optional<TLocalTime> NextRun(const TTaskTrigger& trigger, const TLocalTime& now);
    static std::string Describe(const TTaskTrigger& trigger);
    static std::string FormatTime(const TLocalTime& time);
    // The program clock's local time.
    static TLocalTime Now();
    // The last run and its outcome, from the log file the task's batch file writes.
    static TTaskRunInfo LastRun(const TScheduledTask& task);
    // The log file a batch file names ("" when it names none).
    static std::string LogFileOf(const std::string& batchFile);

    static constexpr const char* kMarker = " # marrowtab-task: ";
    static constexpr const char* kProgramLineBreak =
        "The program to run holds a line break (CR or LF), which a crontab entry cannot hold. Please choose a file "
        "whose name and folders have none.";
    static constexpr const char* kCronMissing =
        "Scheduled tasks need cron, which is not installed. Install it with \"sudo apt install cron\" "
        "(Debian and Ubuntu), then open this window again.";

private:
    std::string Read() const;
    void Write(const std::string& text) const;
    std::string crontab_;
};

}  // namespace mt
