// Dates and times as the quotation client passes them around: yyyymmdd and hhmmss integers, the
// packed minute form (year - 1990) * 100000000 + mmddhhmm, and time values (seconds since 1970,
// interpreted in local time). Trading days are Monday to Friday; holidays are not considered.
#pragma once

#include <cstdint>

// yyyymmdd of the local date now, hhmmss of the local time now.
int GetCurrentDateLong();
int GetCurrentTimeLong();

// Year 1900 to 2100, month 1 to 12, day within the month; 29 February passes in every year.
bool IsValidDateLong(int date);

// The weekday before the date (Monday gives the Friday before), or -1 for a date before 1900 or
// with a month above 12 or a day outside 1 to 31.
int GetPrevWorkday(int date);

// The count-th weekday before the date (count 0: the date itself when it is a weekday, else the
// Friday before). The count's sign is ignored; 2000 or more returns the start unchanged. Date 0
// starts at the current moment, any other date at its local midnight.
int64_t StepBackWorkdays(int count, int date);

// The moment of a packed minute value, a yyyymmdd date (midnight) or an mmddhhmm value of the
// current year; 0 falls back to the weekday on or before `fallbackDate` (today when that is 0).
// The time value 0 when the moment cannot be built.
int64_t LongToTime(uint32_t value, int fallbackDate);

// yyyymmdd of the local date of a time value; 0 when the value cannot be converted or its year
// lies outside 1 to 9999.
int TimeToDateLong(int64_t time);
// Local midnight of the date, or the time value 0 when IsValidPastDateLong rejects it.
int64_t DateLongToTime(int date);
// Year 1971 to 2038, a real day of the month, and not later than today.
bool IsValidPastDateLong(int date);
// Days of the month with index 0 (January) to 11; index 1 follows the leap-year rule, an index
// above 11 gives 30.
int GetDaysInMonth(int year, int monthIndex);
// Gregorian rule; a value above 9999 is read as yyyymmdd.
bool IsLeapYear(int year);
