/*
 * Checks conversion between epoch seconds and local calendar time, and the replaceable clock
 * behind the wall time and tick functions. The expected values are written out for UTC+8, so the
 * fixture skips each test unless the process runs in that zone. Conversions are tried in both
 * directions, with out-of-range fields fed in one way and read back the other. A scoped test clock
 * then supplies fixed time until its block ends, after which the real clocks are read again.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The tests pin TZ=Asia/Shanghai (UTC+8, no daylight saving).
class ClockTest : public ::testing::Test {
  protected:
    // A skip raised in SetUp also keeps the test body from running, so a wrong zone shows as
    // skipped rather than as failed.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz == nullptr || std::strcmp(tz, "Asia/Shanghai") != 0)
            GTEST_SKIP() << "needs TZ=Asia/Shanghai";
    }
};

TEST_F(ClockTest, LocalTimeOfEpochSeconds) {
    base::LocalTime lt;
    // Second 0 is midnight UTC, hence 08:00 on the same day at UTC+8.
    ASSERT_TRUE(base::LocalTimeOf(0, &lt));
    EXPECT_EQ(1970, lt.year);
    EXPECT_EQ(1, lt.month);
    EXPECT_EQ(1, lt.day);
    EXPECT_EQ(8, lt.hour);
    EXPECT_EQ(4, lt.dayOfWeek);  // Thursday
    EXPECT_EQ(1, lt.dayOfYear);

    // 2024-02-29 23:59:59 local.
    ASSERT_TRUE(base::LocalTimeOf(1709222399, &lt));
    EXPECT_EQ(2024, lt.year);
    EXPECT_EQ(2, lt.month);
    EXPECT_EQ(29, lt.day);
    EXPECT_EQ(23, lt.hour);
    EXPECT_EQ(59, lt.second);
    // Days of the year count from 1: 31 in January plus 29 gives 60.
    EXPECT_EQ(60, lt.dayOfYear);
    // Past 2038: a 32-bit stamp read unsigned still converts.
    ASSERT_TRUE(base::LocalTimeOf(static_cast<int64_t>(uint32_t{0xFFFFFFFF}), &lt));
    // 4294967295 seconds falls in February 2106. Sign-extending the stamp would give -1 instead, a
    // moment in 1970.
    EXPECT_EQ(2106, lt.year);
}

TEST_F(ClockTest, MakeLocalTimeRollsOver) {
    struct Case {
        int y, mo, d, h, mi, s;
        int ey, emo, ed, eh, emi, es;
    };
    const Case cases[] = {
        {2024, 1, 15, 9, 30, 0, 2024, 1, 15, 9, 30, 0},    // plain
        {2023, 13, 1, 0, 0, 0, 2024, 1, 1, 0, 0, 0},       // month 13
        {2024, 0, 10, 0, 0, 0, 2023, 12, 10, 0, 0, 0},     // month 0
        {2024, 25, 1, 0, 0, 0, 2026, 1, 1, 0, 0, 0},       // two years on
        {2024, -1, 1, 0, 0, 0, 2023, 11, 1, 0, 0, 0},      // negative month
        {2024, 3, 0, 0, 0, 0, 2024, 2, 29, 0, 0, 0},       // day 0, leap year
        {2023, 3, 0, 0, 0, 0, 2023, 2, 28, 0, 0, 0},       // day 0, common year
        {2023, 2, 29, 0, 0, 0, 2023, 3, 1, 0, 0, 0},       // no Feb 29
        {2024, 1, 32, 0, 0, 0, 2024, 2, 1, 0, 0, 0},       // day 32
        {2024, 12, 31, 24, 0, 0, 2025, 1, 1, 0, 0, 0},     // hour 24 at year end
        {2024, 1, 1, 0, 0, -1, 2023, 12, 31, 23, 59, 59},  // second -1
        {2024, 1, 1, 0, 90, 0, 2024, 1, 1, 1, 30, 0},      // minute 90
        {2039, 6, 1, 0, 0, 0, 2039, 6, 1, 0, 0, 0},        // beyond 32-bit seconds
    };
    // Each row is normalised to a stamp and converted back, so the expected columns hold the
    // calendar form of the rolled-over input.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":"
                                          << c.mi << ":" << c.s);
        auto t = base::MakeLocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(t.has_value());
        base::LocalTime lt;
        ASSERT_TRUE(base::LocalTimeOf(*t, &lt));
        EXPECT_EQ(c.ey, lt.year);
        EXPECT_EQ(c.emo, lt.month);
        EXPECT_EQ(c.ed, lt.day);
        EXPECT_EQ(c.eh, lt.hour);
        EXPECT_EQ(c.emi, lt.minute);
        EXPECT_EQ(c.es, lt.second);
    }
    // The fallback is -2 because 0 and -1 are both valid stamps here; a failure would then show up
    // as -2.
    EXPECT_EQ(0, base::MakeLocalTime(1970, 1, 1, 8, 0, 0).value_or(-2));
    // 07:59:59 on 1970-01-01 local is epoch -1: a valid result, not an error.
    EXPECT_EQ(-1, base::MakeLocalTime(1970, 1, 1, 7, 59, 59).value_or(-2));
    // Carrying this many months into the year leaves the supported range, which must give an empty
    // result and not a wrapped date.
    EXPECT_FALSE(base::MakeLocalTime(INT32_MAX, INT32_MAX, 1).has_value());
    EXPECT_FALSE(base::MakeLocalTime(2024, INT32_MIN, 1).has_value());
}

TEST_F(ClockTest, LocalMidnight) {
    int64_t noon = *base::MakeLocalTime(2024, 5, 20, 12, 34, 56);
    EXPECT_EQ(*base::MakeLocalTime(2024, 5, 20), base::LocalMidnight(noon));
    int64_t midnight = *base::MakeLocalTime(2024, 5, 20);
    EXPECT_EQ(midnight, base::LocalMidnight(midnight));
    // One second before midnight belongs to the previous day. Subtracting 86400 is exact because
    // the zone has no daylight saving.
    EXPECT_EQ(midnight - 86400, base::LocalMidnight(midnight - 1));
}

TEST_F(ClockTest, TestClockDrivesWallTimeAndTick) {
    // One millisecond before 15:00:00 local, so a small advance carries through second, minute and
    // hour.
    const int64_t wall = *base::MakeLocalTime(2024, 5, 20, 14, 59, 59) * 1000 + 999;
    {
        base::TestClock clock(wall, 0xFFFFFFF0ull);
        EXPECT_EQ(wall, base::UnixTimeMs());
        EXPECT_EQ(wall / 1000, base::UnixTime());
        base::LocalTime now = base::LocalTimeNow();
        EXPECT_EQ(14, now.hour);
        EXPECT_EQ(59, now.second);
        EXPECT_EQ(999, now.millisecond);
        uint32_t before = base::TickCount();
        EXPECT_EQ(0xFFFFFFF0u, before);

        // The wall time moves by the same 32 ms: 14:59:59.999 becomes 15:00:00.031.
        clock.Advance(32);  // the 32-bit tick wraps, the 64-bit one does not
        EXPECT_EQ(0x10u, base::TickCount());
        EXPECT_EQ(0x100000010ull, base::TickCount64());
        // Unsigned subtraction survives the wrap: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32, which is
        // 32.
        EXPECT_EQ(32u, base::TickCount() - before);
        now = base::LocalTimeNow();
        EXPECT_EQ(15, now.hour);
        EXPECT_EQ(0, now.minute);
        EXPECT_EQ(31, now.millisecond);

        // -1500 ms is -2 s plus 500 ms, which keeps the millisecond field in 0 to 999; truncation
        // would give -1 s and -500 ms.
        clock.SetWallMs(-1500);  // before the epoch: seconds round down
        EXPECT_EQ(-2, base::UnixTime());
        EXPECT_EQ(500, base::LocalTimeNow().millisecond);
    }
    // Gone: the real clocks again.
    EXPECT_GT(base::UnixTime(), *base::MakeLocalTime(2024, 1, 1));
}

TEST_F(ClockTest, RealTickAdvancesWithSleep) {
    uint64_t t0 = base::TickCount64();
    base::Sleep(20);
    // Only a lower bound is checked, since a sleep may last longer than asked.
    EXPECT_GE(base::TickCount64() - t0, 20u);
}

}  // namespace
