/*
 * Tests how day bars are merged into the longer periods of a backtest and how a request with an
 * unknown period code is refused.
 */
#include "frame/frame_backtest_lines.h"

#include <gtest/gtest.h>

#include "formula/backtest_request.h"

namespace {

// The open equals the close, so a merged bar's open shows which day it was taken from.
StockDay Day(uint32_t date, int32_t high, int32_t low, int32_t close) {
    StockDay d;
    d.date = date;
    d.open = close;
    d.high = high;
    d.low = low;
    d.close = close;
    d.volume = 10;
    return d;
}

TEST(BacktestPeriodBars, WeeksAndMonthsMergeDays) {
    // Thu 2024-02-29, Fri 03-01, Mon 03-04, Tue 03-05.
    const std::vector<StockDay> days = {Day(20240229, 12, 9, 10), Day(20240301, 15, 10, 14),
                                        Day(20240304, 13, 8, 9), Day(20240305, 11, 7, 11)};
    // Thursday and Friday form the first bar: open 10 from the first day, close 14 and the date
    // from the last, high max(12, 15) = 15, low min(9, 10) = 9, volume 10 + 10 = 20.
    const std::vector<StockDay> weeks = BarsOfPeriod(days, 7);
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].date, 20240301u);
    EXPECT_EQ(weeks[0].high, 15);
    EXPECT_EQ(weeks[0].low, 9);
    EXPECT_EQ(weeks[0].open, 10);
    EXPECT_EQ(weeks[0].close, 14);
    EXPECT_EQ(weeks[0].volume, 20u);
    EXPECT_EQ(weeks[1].low, 7);
    // The month changes inside that week, so February keeps a single day and March merges three.
    const std::vector<StockDay> months = BarsOfPeriod(days, 8);
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].date, 20240229u);
    EXPECT_EQ(months[1].date, 20240305u);
    EXPECT_EQ(months[1].high, 15);
    EXPECT_EQ(BarsOfPeriod(days, 6).size(), 4u);
    EXPECT_TRUE(BarsOfPeriod(days, 2).empty());  // minute periods have no local bars
}

TEST(BacktestPeriodBars, APeriodOutsideThePeriodTableIsABadRequest) {
    const CodeInfo key(0x6101, "AU9999");
    BacktestLineBuffers lines;
    for (int period : {0, 11, -1}) {
        // Key and buffers are valid, so only the period code can cause the refusal.
        TCaclTemp request;
        request.key = &key;
        request.lines = &lines;
        request.periodCode = period;
        EXPECT_EQ(AnswerBacktestLines(&request), kBacktestBadRequest) << period;
    }
}

}  // namespace
