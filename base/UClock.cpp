#include "base/UClock.h"

#include <cstdio>
#include <ctime>

namespace mt {

namespace {
std::function<TClockTime()>& ClockFn() {
    static std::function<TClockTime()> fn;
    return fn;
}
}  // namespace

TClockTime Now() {
    auto& fn = ClockFn();
    return fn ? fn() : std::chrono::system_clock::now();
}

void SetClock(std::function<TClockTime()> clock) { ClockFn() = std::move(clock); }

namespace {
std::function<double()>& TickFn() {
    static std::function<double()> fn;
    return fn;
}
}  // namespace

double TickCount() {
    auto& fn = TickFn();
    if (fn) return fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetTickSource(std::function<double()> source) { TickFn() = std::move(source); }

TLocalTime ToLocalTime(TClockTime t) {
    const auto since = t.time_since_epoch();
    const auto secs = std::chrono::floor<std::chrono::seconds>(since);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since - secs).count();
    std::time_t tt = static_cast<std::time_t>(secs.count());
    std::tm tm{};
    localtime_r(&tt, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

TClockTime FromLocalTime(const TLocalTime& lt) {
    std::tm tm{};
    tm.tm_year = lt.year - 1900;
    tm.tm_mon = lt.month - 1;
    tm.tm_mday = lt.day;
    tm.tm_hour = lt.hour;
    tm.tm_min = lt.minute;
    tm.tm_sec = lt.second;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(lt.millisecond);
}

std::string FormatLogTime(TClockTime t) {
    const TLocalTime lt = ToLocalTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d:%03d", lt.year, lt.month, lt.day, lt.hour, lt.minute,
                  lt.second, lt.millisecond);
    return buf;
}

}  // namespace mt
