/*
 * Keeps the program's scheduled tasks as marked lines in the user's crontab. Save and Delete read
 * the whole table, change the lines that belong to the named task and install the full text again;
 * nothing is cached between calls. CronLine and ParseLine mirror each other, so a change to the
 * line's form has to be made in both, and lines already installed must stay readable. NextRun and
 * Describe work from the trigger alone, whereas LastRun judges the latest run from the log file
 * named in the task's batch file.
 */
#include "session/UTaskScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"
#include "session/UBatchOptions.h"

namespace mt {

namespace {

namespace chr = std::chrono;

// Indexed by cron's weekday number, where 0 is Sunday.
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// A cron line has no field for the year, so a run-once line would fire again each year without
// this test. The "%" is escaped for cron. ParseLine knows run-once tasks by this exact text: after
// a change here it would no longer recognise lines already installed.
constexpr const char* kOnceGuard = "test \"$(date +\\%Y)\" = ";

// cron turns "%" in a command into a line break; "\%" stays "%".
std::string CronEscape(const std::string& text) { return ReplaceAll(text, "%", "\\%"); }

std::string Two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

bool ParseInt(const std::string& text, int& value) {
    std::int64_t v = 0;
    if (!TryStrToInt(text, v)) return false;
    value = static_cast<int>(v);
    return true;
}

// The single-quoted word at the start of text, unquoted ("'a'\''b'" is a'b), or nothing.
std::optional<std::string> Unquote(const std::string& text) {
    // For 'a'\''b' the loop takes a, turns the \' between the quoted pieces into a quote, then
    // takes b. Anything left over after the last piece gives nothing, so a command with arguments
    // is not accepted.
    std::string out;
    std::size_t i = 0;
    bool any = false;
    while (i < text.size() && text[i] == '\'') {
        const std::size_t end = text.find('\'', i + 1);
        if (end == std::string::npos) return std::nullopt;
        out += text.substr(i + 1, end - i - 1);
        any = true;
        i = end + 1;
        if (text.compare(i, 2, "\\'") == 0) {
            out += '\'';
            i += 2;
        } else {
            break;
        }
    }
    if (!any || i != text.size()) return std::nullopt;
    // Undoes CronEscape.
    return ReplaceAll(out, "\\%", "%");
}

// Does not check the date: 31 April would become 1 May. Callers with a date from outside test it
// with ValidDate first.
chr::sys_days Days(int y, int m, int d) { return chr::sys_days{chr::year{y} / m / d}; }

TLocalTime At(chr::sys_days day, const TTaskTrigger& t) {
    const chr::year_month_day ymd{day};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), t.hour, t.minute, 0, 0};
}

// Runs start on the minute: a run at the current minute is no longer next.
bool Later(const TLocalTime& a, const TLocalTime& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute) > std::tie(b.year, b.month, b.day, b.hour, b.minute);
}

bool ValidDate(int y, int m, int d) { return chr::year_month_day{chr::year{y} / m / d}.ok(); }

}  // namespace

bool TTaskScheduler::Available() const { return ProgramOnPath(crontab_); }

std::string TTaskScheduler::Read() const {
    std::string out, err;
    const int status = RunProgram({crontab_, "-l"}, out, err);
    // Any other failure has to raise and not pass for an empty table: Save would then install its
    // single line over all the entries the user has.
    if (status == 0) return out;
    // A user without a crontab yet.
    if (LowerCase(err).find("no crontab") != std::string::npos) return {};
    throw Exception("Cannot read the crontab: " + Trim(err.empty() ? "exit status " + std::to_string(status) : err));
}

// Installs the text as the user's whole crontab, so it must hold the foreign lines as well.
void TTaskScheduler::Write(const std::string& text) const {
    const std::string file = TempFileNameFor((std::filesystem::temp_directory_path() / "marrowtab-crontab").string());
    WriteFileAtomic(file, text, true);
    std::string out, err;
    const int status = RunProgram({crontab_, file}, out, err);
    std::error_code ec;
    // Removed before the status is looked at, so a refused install leaves no file behind; the
    // error code keeps a failed removal from raising.
    std::filesystem::remove(file, ec);
    if (status != 0)
        throw Exception("Cannot install the crontab: " +
                        Trim(err.empty() ? "exit status " + std::to_string(status) : err));
}

// Lines that ParseLine can't read as a task are passed over without a message.
std::vector<TScheduledTask> TTaskScheduler::Tasks() const {
    std::vector<TScheduledTask> tasks;
    std::istringstream in(Read());
    for (std::string line; std::getline(in, line);)
        if (auto task = ParseLine(line)) tasks.push_back(std::move(*task));
    return tasks;
}

// Returns the message to show, or "" when the name can be used. The name ends up in the cron line
// itself, where a line break would split the entry and "%" has a meaning of its own. With
// "Nightly" as both name and replacing, the task may keep its name; with replacing empty, an
// existing "Nightly" is reported. The table is read for this, so a failing crontab raises here.
std::string TTaskScheduler::CheckName(const std::string& name, const std::string& replacing) const {
    const std::string trimmed = Trim(name);
    if (trimmed.empty()) return "Please enter the task name.";
    if (trimmed != name || name.find_first_of("%\r\n\t") != std::string::npos)
        return "A task name cannot start or end with a blank, or hold \"%\", tabs or line breaks.";
    if (name.size() > 100) return "A task name can have at most 100 characters.";
    for (const TScheduledTask& task : Tasks())
        if (task.name == name && name != replacing) return "A task named \"" + name + "\" exists already.";
    return {};
}

// With replacing empty the task is added; otherwise the line of that name is rewritten in its
// place, or the task is appended when there is none. The checks all come before Write, so a
// refused task leaves the crontab as it was.
void TTaskScheduler::Save(const TScheduledTask& task, const std::string& replacing) {
    // cron reads its table line by line and has no way to quote a line break: the rest of the
    // path would run as an entry of its own.
    if (task.program.find_first_of("\r\n") != std::string::npos) throw Exception(kProgramLineBreak);
    const std::string problem = CheckName(task.name, replacing);
    if (!problem.empty()) throw Exception(problem);
    const std::string text = Read();
    std::string edited;
    bool replaced = false;
    // Lines are kept with their own endings; only ours are touched.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const auto ours = ParseLine(line);
        if (ours && !replacing.empty() && ours->name == replacing) {
            edited += CronLine(task) + "\n";
            replaced = true;
        } else {
            edited += line;
        }
        start = end;
    }
    if (!replaced) {
        // A last line without a line break would otherwise run together with the new entry and
        // spoil both.
        if (!edited.empty() && edited.back() != '\n') edited += '\n';
        edited += CronLine(task) + "\n";
    }
    Write(edited);
}

void TTaskScheduler::Delete(const std::string& name) {
    const std::string text = Read();
    std::string edited;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const auto ours = ParseLine(line);
        if (!ours || ours->name != name) edited += line;
        start = end;
    }
    // An unknown name changes nothing, and then the crontab isn't installed again.
    if (edited != text) Write(edited);
}

// Minute comes before hour: a daily run of /srv/a.sh at 02:30 starts with "30 2 * * *", and a
// weekly one on Monday and Wednesday with "30 2 * * 1,3". The marker and the task name close the
// line, which is how ParseLine finds it again.
std::string TTaskScheduler::CronLine(const TScheduledTask& task) {
    const TTaskTrigger& t = task.trigger;
    // Quoted for the shell first, then escaped for cron, which sees the line before the shell
    // does; ParseLine undoes the two in the opposite order.
    const std::string command = CronEscape(ShellQuote(task.program));
    const std::string at = std::to_string(t.minute) + " " + std::to_string(t.hour) + " ";
    std::string line;
    switch (t.kind) {
        case TTriggerKind::tkOnce:
            line = at + std::to_string(t.day) + " " + std::to_string(t.month) + " * " + kOnceGuard +
                   std::to_string(t.year) + " && " + command;
            break;
        case TTriggerKind::tkDaily: line = at + "* * * " + command; break;
        case TTriggerKind::tkWeekly: {
            std::vector<std::string> days;
            for (int d : t.weekdays) days.push_back(std::to_string(d));
            line = at + "* * " + JoinText(days, ",") + " " + command;
            break;
        }
        case TTriggerKind::tkMonthly: line = at + std::to_string(t.day) + " * * " + command; break;
        case TTriggerKind::tkAtStartup: line = "@reboot " + command; break;
    }
    return line + kMarker + task.name;
}

// Gives nothing for a line that doesn't have the form CronLine writes, and Save and Delete then
// keep that line untouched. This guards the user's own entries, so loosening a test here widens
// what they may rewrite or drop.
std::optional<TScheduledTask> TTaskScheduler::ParseLine(const std::string& text) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const std::size_t marker = line.rfind(kMarker);
    // The last marker counts, so the same text inside a program path doesn't cut the command
    // short. A line commented out with "#" is not a task.
    if (marker == std::string::npos || Trim(line).rfind("#", 0) == 0) return std::nullopt;
    TScheduledTask task;
    task.name = line.substr(marker + std::string(kMarker).size());
    std::string rest = line.substr(0, marker);
    TTaskTrigger& t = task.trigger;
    std::string command;
    if (rest.rfind("@reboot ", 0) == 0) {
        t.kind = TTriggerKind::tkAtStartup;
        command = Trim(rest.substr(8));
    } else {
        std::istringstream in(rest);
        std::string minute, hour, dom, mon, dow;
        if (!(in >> minute >> hour >> dom >> mon >> dow)) return std::nullopt;
        std::getline(in, command);
        command = Trim(command);
        if (!ParseInt(minute, t.minute) || !ParseInt(hour, t.hour)) return std::nullopt;
        // Tested before the day fields because a run-once line also names a day of the month and
        // would otherwise be read as monthly.
        if (command.rfind(kOnceGuard, 0) == 0) {
            // The first " && " belongs to the guard; a path may hold another further on.
            const std::size_t amp = command.find(" && ");
            if (amp == std::string::npos) return std::nullopt;
            t.kind = TTriggerKind::tkOnce;
            if (!ParseInt(command.substr(std::string(kOnceGuard).size(), amp - std::string(kOnceGuard).size()),
                          t.year) ||
                !ParseInt(dom, t.day) || !ParseInt(mon, t.month))
                return std::nullopt;
            command = command.substr(amp + 4);
        } else if (dow != "*") {
            t.kind = TTriggerKind::tkWeekly;
            for (const std::string& d : SplitText(dow, ',')) {
                int day = 0;
                if (!ParseInt(d, day) || day < 0 || day > 7) return std::nullopt;
                // Cron takes both 0 and 7 for Sunday. 7 becomes 0 here, since NextRun compares
                // with weekdays numbered 0 to 6.
                t.weekdays.push_back(day % 7);
            }
        } else if (dom != "*") {
            t.kind = TTriggerKind::tkMonthly;
            if (!ParseInt(dom, t.day)) return std::nullopt;
        } else {
            t.kind = TTriggerKind::tkDaily;
        }
    }
    const auto program = Unquote(command);
    if (!program) return std::nullopt;
    task.program = *program;
    return task;
}

// Finds the first run strictly after the current minute, or nothing when there is none, as for a
// run-once date that has passed or doesn't exist.
std::optional<TLocalTime> TTaskScheduler::NextRun(const TTaskTrigger& t, const TLocalTime& now) {
    const chr::sys_days today = Days(now.year, now.month, now.day);
    switch (t.kind) {
        case TTriggerKind::tkOnce: {
            if (!ValidDate(t.year, t.month, t.day)) return std::nullopt;
            const TLocalTime run = At(Days(t.year, t.month, t.day), t);
            if (Later(run, now)) return run;
            return std::nullopt;
        }
        case TTriggerKind::tkDaily:
        case TTriggerKind::tkWeekly:
            // Eight days, not seven: on a Monday at 10:00 a task for Mondays at 09:00 has missed
            // today, and its next run is found at i = 7.
            for (int i = 0; i <= 7; ++i) {
                const chr::sys_days day = today + chr::days{i};
                const int weekday = static_cast<int>(chr::weekday{day}.c_encoding());
                const bool onDay = t.kind == TTriggerKind::tkDaily ||
                                   std::find(t.weekdays.begin(), t.weekdays.end(), weekday) != t.weekdays.end();
                if (onDay && Later(At(day, t), now)) return At(day, t);
            }
            return std::nullopt;
        case TTriggerKind::tkMonthly: {
            // Months without that day are skipped, as cron does.
            const chr::year_month first = chr::year{now.year} / now.month;
            // Starts with the current month, whose day may still lie ahead. On 1 April a task for
            // day 31 skips April and gets 31 May. The bound ends the search for a day that no
            // month has, such as 32.
            for (int i = 0; i <= 48; ++i) {
                const chr::year_month ym = first + chr::months{i};
                if (!ValidDate(int(ym.year()), int(unsigned(ym.month())), t.day)) continue;
                const TLocalTime run = At(chr::sys_days{ym / t.day}, t);
                if (Later(run, now)) return run;
            }
            return std::nullopt;
        }
        // A start of the system can't be foretold, so there is no time to give.
        case TTriggerKind::tkAtStartup: return std::nullopt;
    }
    return std::nullopt;
}

// A weekly trigger for days 1 and 3 at 2:30 reads "At 02:30 every Mon, Wed of every week".
std::string TTaskScheduler::Describe(const TTaskTrigger& t) {
    const std::string at = "At " + Two(t.hour) + ":" + Two(t.minute);
    switch (t.kind) {
        case TTriggerKind::tkOnce: return at + " on " + std::to_string(t.year) + "-" + Two(t.month) + "-" + Two(t.day);
        case TTriggerKind::tkDaily: return at + " every day";
        case TTriggerKind::tkWeekly: {
            std::vector<std::string> days;
            for (int d : t.weekdays) days.push_back(kDayNames[d % 7]);
            return at + " every " + JoinText(days, ", ") + " of every week";
        }
        case TTriggerKind::tkMonthly: return at + " on day " + std::to_string(t.day) + " of every month";
        case TTriggerKind::tkAtStartup: return "At system start-up";
    }
    return {};
}

std::string TTaskScheduler::FormatTime(const TLocalTime& time) {
    return std::to_string(time.year) + "-" + Two(time.month) + "-" + Two(time.day) + " " + Two(time.hour) + ":" +
           Two(time.minute);
}

TLocalTime TTaskScheduler::Now() { return ToLocalTime(mt::Now()); }

// Returns the first log name that can be read from the batch file, or "" when the file can't be
// opened or names none.
std::string TTaskScheduler::LogFileOf(const std::string& batchFile) {
    std::ifstream in(batchFile);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(" logfile='");
        if (at == std::string::npos) continue;
        // Skips the nine characters of " logfile=" and leaves the opening quote for Unquote. If
        // more follows the quoted name, the search goes on with the next line.
        if (auto name = Unquote(Trim(line.substr(at + 9)))) return *name;
    }
    return {};
}

// Leaves the result at its defaults when there is no log to read or its first line has no time
// stamp.
TTaskRunInfo TTaskScheduler::LastRun(const TScheduledTask& task) {
    TTaskRunInfo info;
    const std::string log = LogFileOf(task.program);
    std::ifstream in(log);
    if (log.empty() || !in) return info;
    // A run starts with the line naming its session file; the last run decides.
    std::vector<std::string> run;
    for (std::string line; std::getline(in, line);) {
        // The message starts nine characters on, after the tab. It is put in lower case so that
        // the extension matches however it was typed, and must be longer than the extension alone.
        const std::size_t tab = line.find("] [info]\t");
        const std::string what = tab == std::string::npos ? std::string() : LowerCase(Trim(line.substr(tab + 9)));
        const bool start = what.size() > 4 && (EndsText(".uld", what) || EndsText(".ulq", what) ||
                                               EndsText(".uls", what) || EndsText(".ula", what));
        // Dropping the earlier lines at each start leaves just the last run in the list when the
        // log ends.
        if (start) run.clear();
        run.push_back(line);
    }
    if (run.empty() || run.front().size() < 21 || run.front()[0] != '[') return info;
    // The 19 characters after the "[" are taken as the time; the length test above makes sure that
    // they are there.
    info.lastRun = run.front().substr(1, 19);
    bool failed = false, ended = false;
    for (const std::string& line : run) {
        failed =
            failed || line.find("] [error]") != std::string::npos || line.find("Convert Failed") != std::string::npos;
        ended = ended || line.find("End Convert") != std::string::npos;
    }
    // A failure outweighs the end line: a run that logged an error and still reached "End Convert"
    // is "Failed". With neither sign it counts as "Running".
    info.status = failed ? "Failed" : ended ? "Completed" : "Running";
    return info;
}

}  // namespace mt
