#include "common/calendar.h"

#include <base/clock.h>

#include <cstdlib>
#include <optional>

namespace {

constexpr int64_t kDaySeconds = 86400;

int DateOf(const base::LocalTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

// yyyymmdd holds the years 1 to 9999. The time values of 0001-01-01 and 9999-12-31 23:59:59 UTC,
// widened by a day for the time zone; the year is checked again after the conversion.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
constexpr int64_t kFirstTime = -62135596800 - kDaySeconds;
constexpr int64_t kLastTime = 253402300799 + kDaySeconds;

// Day of the week of a time value, 0 = Sunday; -1 when it cannot be converted.
int DayOfWeek(int64_t time) {
    base::LocalTime t;
    return base::LocalTimeOf(time, &t) ? t.dayOfWeek : -1;
}

bool IsWeekend(int64_t time) {
    const int dow = DayOfWeek(time);
    return dow == 0 || dow == 6;
}

// Local midnight of a yyyymmdd value; fields out of range roll over.
std::optional<int64_t> MidnightOf(int date) {
    return base::MakeLocalTime(date / 10000, date % 10000 / 100, date % 100);
}

// Builds a local moment whose fields must be in range; a day past the month's end rolls over.
int64_t BuildMoment(int year, int month, int day, int hour, int minute) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59) {
        return 0;
    }
    return base::MakeLocalTime(year, month, day, hour, minute, 0).value_or(0);
}

}  // namespace

int GetCurrentDateLong() { return DateOf(base::LocalTimeNow()); }

int GetCurrentTimeLong() {
    const base::LocalTime t = base::LocalTimeNow();
    return t.hour * 10000 + t.minute * 100 + t.second;
}

bool IsValidDateLong(int date) {
    const int year = date / 10000;
    const int month = date % 10000 / 100;
    const int day = date % 100;
    if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return day <= 30;
        case 2:
            return day <= 29;
        default:
            return true;
    }
}

int GetPrevWorkday(int date) {
    const int year = date / 10000;
    const int month = date % 10000 / 100;
    const int day = date % 100;
    if (year < 1900 || month < 0 || month > 12 || day < 1 || day > 31) return -1;
    const std::optional<int64_t> midnight = base::MakeLocalTime(year, month, day);
    if (!midnight) return -1;
    base::LocalTime t;
    if (!base::LocalTimeOf(*midnight, &t)) return -1;
    // Sunday back two days, Monday three (to Friday), every other day one.
    const int back = t.dayOfWeek == 0 ? 2 : t.dayOfWeek == 1 ? 3 : 1;
    const std::optional<int64_t> prev = base::MakeLocalTime(t.year, t.month, t.day - back);
    if (!prev || !base::LocalTimeOf(*prev, &t)) return -1;
    return DateOf(t);
}

int64_t StepBackWorkdays(int count, int date) {
    int64_t time = base::UnixTime();
    if (date != 0) {
        const std::optional<int64_t> midnight = MidnightOf(date);
        if (!midnight) return 0;
        time = *midnight;
    }
    int64_t left = std::llabs(static_cast<int64_t>(count));
    if (left >= 2000) return time;
    if (left == 0) {
        while (IsWeekend(time)) time -= kDaySeconds;
        return time;
    }
    while (left > 0) {
        time -= kDaySeconds;
        if (DayOfWeek(time) < 0) return 0;
        if (!IsWeekend(time)) --left;
    }
    return time;
}

int64_t LongToTime(uint32_t value, int fallbackDate) {
    if (value > 1000000000u) {
        const int year = static_cast<int>(value / 100000000u) + 1990;
        const int month = static_cast<int>(value / 1000000u % 100);
        const int day = static_cast<int>(value / 10000u % 100);
        int hour = 0;
        int minute = 0;
        if (IsValidDateLong(year * 10000 + month * 100 + day)) {
            hour = static_cast<int>(value / 100u % 100);
            minute = static_cast<int>(value % 100u);
        }
        return BuildMoment(year, month, day, hour, minute);
    }
    value %= 100000000u;
    fallbackDate %= 100000000;
    if (value == 0) return StepBackWorkdays(0, fallbackDate);

    const int v = static_cast<int>(value);
    const int y = v / 10000;
    int year, month, day, hour = 0, minute = 0;
    if (y < 1970) {
        // mmddhhmm of the current year.
        year = base::LocalTimeNow().year;
        month = y / 100;
        day = y % 100;
        hour = v % 10000 / 100;
        minute = v % 100;
    } else {
        // yyyymmdd at midnight; the time values end in 2037.
        year = y > 2037 ? 2037 : y;
        month = v % 10000 / 100;
        day = v % 100;
    }
    if (day < 1 || day > 31) day = 1;
    if (month < 1 || month > 12) month = 1;
    if (hour < 0 || hour > 23) hour = 0;
    if (minute < 0 || minute > 59) minute = 0;
    return BuildMoment(year, month, day, hour, minute);
}

int TimeToDateLong(int64_t time) {
    // Times from files and peers can be anything: a year outside yyyymmdd is no date.
    if (time < kFirstTime || time > kLastTime) return 0;
    base::LocalTime t;
    if (!base::LocalTimeOf(time, &t) || t.year < kFirstYear || t.year > kLastYear) return 0;
    return DateOf(t);
}

int64_t DateLongToTime(int date) {
    if (!IsValidPastDateLong(date)) return 0;
    return MidnightOf(date).value_or(0);
}

bool IsValidPastDateLong(int date) {
    const int year = date / 10000;
    const int month = date % 10000 / 100;
    const int day = date % 100;
    if (year < 1971 || year > 2038 || month < 1 || month > 12) return false;
    if (day < 1 || day > GetDaysInMonth(year, month - 1)) return false;
    const std::optional<int64_t> midnight = MidnightOf(date);
    return midnight && *midnight <= base::UnixTime();
}

int GetDaysInMonth(int year, int monthIndex) {
    switch (monthIndex) {
        case 1:
            return IsLeapYear(year) ? 29 : 28;
        case 3:
        case 5:
        case 8:
        case 10:
            return 30;
        default:
            return monthIndex > 11 ? 30 : 31;
    }
}

bool IsLeapYear(int year) {
    if (year > 9999) year /= 10000;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
