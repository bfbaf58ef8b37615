#pragma once
// The local clock behind every time stamp we write; tests replace it so output compares exactly.
#include <chrono>
#include <functional>
#include <string>

namespace mt {

using TClockTime = std::chrono::system_clock::time_point;

TClockTime Now();
// Replaces the clock (an empty function restores the system clock).
void SetClock(std::function<TClockTime()> clock);

// Milliseconds of a monotonic tick counter (elapsed times); tests replace it.
double TickCount();
void SetTickSource(std::function<double()> source);

// Broken-down local time of a clock reading.
struct TLocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
TLocalTime ToLocalTime(TClockTime t);
// The clock reading of a local time (milliseconds included).
TClockTime FromLocalTime(const TLocalTime& lt);

// "yyyy-mm-dd hh:mm:ss:zzz" in local time, the stamp of every log line.
std::string FormatLogTime(TClockTime t);

}  // namespace mt
