/*
 * Checks the calendar functions, which work on dates written as the number yyyymmdd and on local
 * times in seconds. Tests that depend on today use a fixture whose clock stands at a fixed moment;
 * the pure rules need no clock. Most tests run a table of inputs, where 0 or -1 is the answer for
 * a date that cannot be used.
 */
#include "common/calendar.h"

#include <base/clock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

// 2024-03-05 08:09:10 in Asia/Shanghai (a Tuesday).
constexpr int64_t kNowMs = 1709597350LL * 1000;

// Expected times are built in local time, so they follow the zone the tests run in; value() throws
// if the time cannot be made.
int64_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return base::MakeLocalTime(y, mo, d, h, mi, s).value();
}

class CalendarTest : public ::testing::Test {
  protected:
    base::TestClock clock_{kNowMs};
};

TEST_F(CalendarTest, CurrentDateAndTime) {
    EXPECT_EQ(GetCurrentDateLong(), 20240305);
    EXPECT_EQ(GetCurrentTimeLong(), 80910);
}

// The years 1900 to 2100 pass. 20070229 passes here although 2007 is no leap year;
// IsValidPastDateLong, tested further down, refuses it.
TEST(CalendarRules, IsValidDateLong) {
    struct Case {
        int date;
        bool valid;
    } cases[] = {
        {20070229, true},  {20070230, false}, {20070431, false}, {21010101, false},
        {21001231, true},  {19000101, true},  {18991231, false}, {20071301, false},
        {20070100, false}, {20070131, true},  {20071131, false}, {20070631, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidDateLong(c.date), c.valid) << c.date;
}

// Weekends are the days skipped; there is no list of holidays, as 25 December 2007 counts as a
// workday.
TEST(CalendarRules, GetPrevWorkday) {
    struct Case {
        int date;
        int prev;
    } cases[] = {
        {20071224, 20071221},  // Monday
        {20071223, 20071221},  // Sunday
        {20071222, 20071221},  // Saturday
        {20071226, 20071225},  // Wednesday
        {20080101, 20071231},  // Tuesday across the year
        {18991231, -1},       {20071301, -1},       {20071200, -1},
        {20071232, -1},       {20080001, 20071130},  // month 0 is December before: Saturday 1
                                                     // December
    };
    for (const Case& c : cases) EXPECT_EQ(GetPrevWorkday(c.date), c.prev) << c.date;
}

// The sign of the count is ignored: 3 and -3 from Wednesday the 26th both pass the 25th and 24th
// and end on Friday the 21st. A count of 0 still moves a weekend back to Friday, but 2000 gives
// the date back unchanged, even a Sunday. With 1999, the first step from Sunday reaches Friday the
// 21st, and the other 1998 are 399 weeks and 3 workdays.
TEST_F(CalendarTest, StepBackWorkdays) {
    struct Case {
        int count;
        int date;
        int64_t expected;
    } cases[] = {
        {0, 20071223, Local(2007, 12, 21)},    {0, 20071226, Local(2007, 12, 26)},
        {3, 20071226, Local(2007, 12, 21)},    {-3, 20071226, Local(2007, 12, 21)},
        {1, 20071224, Local(2007, 12, 21)},    {5, 20071224, Local(2007, 12, 17)},
        {2000, 20071223, Local(2007, 12, 23)}, {1999, 20071223, Local(2000, 4, 25)},  // a Tuesday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepBackWorkdays(c.count, c.date), c.expected) << c.count << " " << c.date;
    }
    // Date 0 starts at the current moment (Tuesday 08:09:10), keeping the time of day.
    EXPECT_EQ(StepBackWorkdays(0, 0), Local(2024, 3, 5, 8, 9, 10));
    // Two steps from Tuesday the 5th pass Monday the 4th and reach Friday the 1st.
    EXPECT_EQ(StepBackWorkdays(2, 0), Local(2024, 3, 1, 8, 9, 10));
}

TEST_F(CalendarTest, LongToTime) {
    // The packed form holds year, month, day, hour and minute in two digits each, with the year
    // counted from 1990: 1712251430 is 25 December 2007, 14:30. Without the year part, 12251430
    // means the current year.
    const uint32_t packed = 17u * 100000000u + 12u * 1000000u + 25u * 10000u + 14u * 100u + 30u;
    // The fallback date counts when the value is 0 and is moved off a weekend, so 20071223 gives
    // Friday the 21st. When both are 0 the current moment is the answer. In 20071300 month 13 and
    // day 0 each become 1.
    struct Case {
        uint32_t value;
        int fallback;
        int64_t expected;
    } cases[] = {
        {packed, 0, Local(2007, 12, 25, 14, 30)},
        {20071225, 0, Local(2007, 12, 25)},
        {12u * 1000000u + 25u * 10000u + 14u * 100u + 30u, 0, Local(2024, 12, 25, 14, 30)},
        {0, 20071223, Local(2007, 12, 21)},
        {0, 0, Local(2024, 3, 5, 8, 9, 10)},
        {17u * 100000000u + 13u * 1000000u + 25u * 10000u + 14u * 100u + 30u, 0, 0},  // month 13
        {17u * 100000000u + 12u * 1000000u + 25u * 10000u + 24u * 100u + 30u, 0, 0},  // hour 24
        {17u * 100000000u + 12u * 1000000u + 0u * 10000u + 14u * 100u, 0, 0},         // day 0
        // A packed date that fails the date check keeps midnight and rolls over.
        {17u * 100000000u + 2u * 1000000u + 30u * 10000u + 14u * 100u + 30u, 0, Local(2007, 3, 2)},
        {20070230, 0, Local(2007, 3, 2)},
        {20071300, 0, Local(2007, 1, 1)},  // clamped month and day
        {13u * 1000000u + 40u * 10000u + 25u * 100u + 61u, 0, Local(2024, 1, 1)},
        {20500615, 0, Local(2037, 6, 15)},             // the year stops at 2037
        {1000000000u, 20071223, Local(2007, 12, 21)},  // not packed: 0 modulo 10^8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LongToTime(c.value, c.fallback), c.expected) << c.value;
    }
}

// Dates count from 1971 up to and including today, 5 March 2024 on the test clock, and 29 February
// needs a leap year.
TEST_F(CalendarTest, PastDatesAndMonthLengths) {
    struct Case {
        int date;
        bool valid;
    } cases[] = {
        {19700101, false}, {19701231, false}, {19710101, true},  {20070230, false},
        {20080229, true},  {20070229, false}, {20240305, true},  {20240306, false},
        {20071301, false}, {20390101, false}, {20070431, false}, {20070100, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidPastDateLong(c.date), c.valid) << c.date;

    EXPECT_EQ(DateLongToTime(20071225), Local(2007, 12, 25));
    // An unusable date gives 0, the same value as for a date after today.
    EXPECT_EQ(DateLongToTime(20071325), 0);
    EXPECT_EQ(DateLongToTime(20250101), 0);  // after today
    EXPECT_EQ(TimeToDateLong(Local(2007, 12, 25, 23, 59, 59)), 20071225);
}

TEST(CalendarRules, TimesOutsideTheCalendarGiveNoDate) {
    // Times come from files: the yyyymmdd form holds the years 1 to 9999 and nothing beyond.
    EXPECT_EQ(TimeToDateLong(Local(1, 1, 1)), 10101);
    EXPECT_EQ(TimeToDateLong(Local(9999, 12, 31, 23, 59, 59)), 99991231);
    EXPECT_EQ(TimeToDateLong(Local(9999, 12, 31, 23, 59, 59) + 1), 0);
    EXPECT_EQ(TimeToDateLong(Local(1, 1, 1) - 1), 0);
    // For times this far out a conversion to calendar fields may fail or overflow the year, and
    // the answer must still be 0.
    for (int64_t time : {INT64_MAX, INT64_MIN, int64_t{1} << 56, -(int64_t{1} << 56),
                         int64_t{67768036191676800}}) {
        EXPECT_EQ(TimeToDateLong(time), 0) << time;
    }
}

TEST(CalendarRules, LeapYearsAndDaysInMonth) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2008));
    // A number this large is read as yyyymmdd and its year is tested. 20080101 is odd, so it could
    // not pass as a plain year.
    EXPECT_FALSE(IsLeapYear(20070101));
    EXPECT_TRUE(IsLeapYear(20080101));
    const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months count from 0 here, so 1 is February. The index 12, past December, gives 30.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(GetDaysInMonth(2007, i), days[i]) << i;
    EXPECT_EQ(GetDaysInMonth(2008, 1), 29);
    EXPECT_EQ(GetDaysInMonth(2007, 12), 30);
}

}  // namespace
