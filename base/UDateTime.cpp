#include "base/UDateTime.h"

#include <cmath>
#include <cstdio>

#include "base/UErrors.h"

namespace mt {

namespace {
// Days from 0001-01-01 to 1899-12-30.
constexpr long kDelta = 693594;
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;  // exclusive: 10000-01-01

long DaysBeforeYear(int year) {
    const long y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}
}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw Exception("Invalid argument to date encode");
    long days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    days += day;
    return static_cast<double>(days - kDelta);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw Exception("Invalid argument to time encode");
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

TDateTime EncodeDateTime(const TDateTimeParts& p) {
    const TDateTime date = EncodeDate(p.year, p.month, p.day);
    const TDateTime time = EncodeTime(p.hour, p.minute, p.second, p.millisecond);
    // Before the epoch the time counts away from zero, as serial dates do.
    return date < 0 ? date - time : date + time;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    if (!(value >= kMinDateTime && value < kMaxDateTime)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "'%g' is not a valid date and time", value);
        throw Exception(buf);
    }
    TDateTimeParts p;
    double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * 86400000.0);
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        whole += value < 0 ? -1 : 1;
    }
    long days = static_cast<long>(whole) + kDelta;  // days since 0001-01-01, 1-based
    int year = static_cast<int>(days / 366) + 1;
    while (DaysBeforeYear(year + 1) < days) ++year;
    long rest = days - DaysBeforeYear(year);
    int month = 1;
    while (rest > DaysInMonth(year, month)) rest -= DaysInMonth(year, month++);
    p.year = year;
    p.month = month;
    p.day = static_cast<int>(rest);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

}  // namespace mt
