#pragma once
// Date-time values as day counts from 30 December 1899 with the time as the fraction: the
// numbering of spreadsheet serial dates.
#include <string>

namespace mt {

using TDateTime = double;

struct TDateTimeParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Raise "Invalid argument to date encode" / "Invalid argument to time encode" on impossible values.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(const TDateTimeParts& parts);
// Raises "'<value>' is not a valid date and time" outside 0001-01-01 .. 9999-12-31.
TDateTimeParts DecodeDateTime(TDateTime value);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace mt
