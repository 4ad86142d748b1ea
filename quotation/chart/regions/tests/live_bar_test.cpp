#include "regions/live_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/market_rules.h"
#include "regions/bar_history.h"
#include "regions_test_env.h"

namespace {

using regions_test::RegionsTest;

class LiveBarTest : public RegionsTest {
  protected:
    void SetUp() override {
        RegionsTest::SetUp();
        regions_test::AddTestMarket({"AU9999"});  // trades 09:30-11:30 and 13:00-15:00
    }
    void TearDown() override {
        FreeAllBourses();
        RegionsTest::TearDown();
    }
    LiveBarContext Context(int period, int tradeDate) const {
        LiveBarContext c;
        c.period = period;
        c.code = CodeInfo(regions_test::kTestMarket, "AU9999");
        c.tradeDate = tradeDate;
        c.priceUnit = 100;
        return c;
    }
};

StockDay Bar(uint32_t date) {
    StockDay b;
    b.date = date;
    b.open = b.high = b.low = b.close = 5000;
    b.volume = 40;
    return b;
}

TEST_F(LiveBarTest, NewOrSameBarByThePeriodOfTheBars) {
    LiveQuote q{5010, 5200, 4800, 5100, 1000, 0};
    q.openInterest = 123;
    const struct {
        const char* what;
        int period, multiKind, tradeDate;
        uint32_t barDate;
        int minuteIndex;
        bool fresh;
        uint32_t date;
    } cases[] = {
        {"day, next day", 6, 0, 20260316, 20260313, 30, true, 20260316},
        {"day, same day", 6, 0, 20260316, 20260316, 30, false, 20260316},
        {"day, same day of another month", 6, 0, 20260316, 20260216, 30, true, 20260316},
        {"week, Thursday after Monday", 7, 0, 20260319, 20260316, 30, false, 20260319},
        {"week, Monday after Friday", 7, 0, 20260316, 20260313, 30, true, 20260316},
        {"week, a week later", 7, 0, 20260323, 20260316, 30, true, 20260323},
        {"month, same month", 8, 0, 20260316, 20260302, 30, false, 20260316},
        {"month, next month", 8, 0, 20260302, 20260227, 30, true, 20260302},
        {"multi-day of days", 9, 0, 20260316, 20260301, 30, false, 20260316},
        // 10:07 falls into the five-minute bar that ends at 10:10.
        {"5 minutes, same bar", 2, 0, 20260316, PackMinuteDate(2026, 3, 16, 10, 10), 37, false,
         PackMinuteDate(2026, 3, 16, 10, 10)},
        {"5 minutes, next bar", 2, 0, 20260316, PackMinuteDate(2026, 3, 16, 10, 5), 37, true,
         PackMinuteDate(2026, 3, 16, 10, 10)},
        // The last bar of the day before is never continued by the first quote of the day.
        {"5 minutes, yesterday's close", 2, 0, 20260316, PackMinuteDate(2026, 3, 13, 15, 0), 37,
         true, PackMinuteDate(2026, 3, 16, 10, 10)},
        {"no bar yet", 6, 0, 20260316, 0, 30, true, 20260316},
    };
    for (const auto& c : cases) {
        LiveBarContext context = Context(c.period, c.tradeDate);
        context.multiKind = c.multiKind;
        LiveBarState state{900, 0, 0};
        StockDay bar = Bar(c.barDate);
        EXPECT_EQ(UpdateLastBar(&bar, q, c.minuteIndex, 0, context, &state), c.fresh) << c.what;
        EXPECT_EQ(bar.date, c.date) << c.what;
        EXPECT_EQ(bar.close, 5100) << c.what;
        EXPECT_EQ(bar.price28, 1230) << c.what;
        EXPECT_EQ(state.prevVolume, 1000u) << c.what;
    }
}

TEST_F(LiveBarTest, PricesAndVolumesOfNewAndContinuedBars) {
    LiveQuote q{5010, 5200, 4800, 5100, 1000, 0};
    // A new day bar takes the day's prices and the volume since the last push.
    LiveBarState state{900, 0, 0};
    StockDay bar = Bar(20260313);
    ASSERT_TRUE(UpdateLastBar(&bar, q, 30, 0, Context(6, 20260316), &state));
    EXPECT_EQ(bar.open, 5010);
    EXPECT_EQ(bar.high, 5200);
    EXPECT_EQ(bar.low, 4800);
    EXPECT_EQ(bar.volume, 100u);
    // The same day: the day's high, low and whole volume.
    q.high = 5300;
    q.volume = 1500;
    ASSERT_FALSE(UpdateLastBar(&bar, q, 31, 0, Context(6, 20260316), &state));
    EXPECT_EQ(bar.high, 5300);
    EXPECT_EQ(bar.volume, 1500u);

    // A new minute bar opens at the last price; the same bar widens to it and adds volume.
    LiveBarState minutes{1000, 0, 0};
    StockDay m = Bar(PackMinuteDate(2026, 3, 16, 10, 5));
    q.volume = 1100;
    ASSERT_TRUE(UpdateLastBar(&m, q, 37, 0, Context(2, 20260316), &minutes));
    EXPECT_EQ(m.open, 5100);
    EXPECT_EQ(m.high, 5100);
    EXPECT_EQ(m.volume, 100u);
    q.last = 4900;
    q.volume = 1050;  // the total went back: no volume
    ASSERT_FALSE(UpdateLastBar(&m, q, 38, 0, Context(2, 20260316), &minutes));
    EXPECT_EQ(m.low, 4900);
    EXPECT_EQ(m.high, 5100);
    EXPECT_EQ(m.volume, 100u);
    q.volume = 1200;
    ASSERT_FALSE(UpdateLastBar(&m, q, 39, 0, Context(2, 20260316), &minutes));
    EXPECT_EQ(m.volume, 200u);

}

TEST(PackBarTimeTest, DateNumbersByPeriod) {
    const int64_t t = MakeSafeTime(2026, 3, 16, 9, 35, 12, -1);
    EXPECT_EQ(PackBarTime(t, 6, 0), 20260316u);
    EXPECT_EQ(PackBarTime(t, 9, 1), PackMinuteDate(2026, 3, 16, 9, 35));
    EXPECT_EQ(PackBarTime(t, 9, 2), 316093512u);
    // Minute dates pass INT32_MAX from 2012 on and stay unsigned.
    EXPECT_EQ(PackBarTime(t, 2, 0), 3603160935u);
    EXPECT_EQ(BarDateTime(PackMinuteDate(2026, 3, 16, 9, 35)), t - 12);
}

TEST(PushedQuoteTest, ShortAndLongerRecordsAndCutPushes) {
    // A push of one entry at offset 20: minute and second, then 28 fields.
    const size_t entry = 20;
    std::vector<uint8_t> push(entry + 32 + 4 * 28, 0);
    const uint16_t minute = 75;
    std::memcpy(&push[entry + 8], &minute, 2);
    push[entry + 10] = 42;
    for (int32_t i = 0; i < 28; ++i) {
        const int32_t v = 1000 + i;
        std::memcpy(&push[entry + 32 + 4 * size_t(i)], &v, 4);
    }
    auto full = DecodePushedQuote(push.data(), push.size(), entry);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->minute, 75);
    EXPECT_EQ(full->second, 42);
    EXPECT_EQ(full->quote.open, 1000);
    EXPECT_EQ(full->quote.amount, 1005);
    EXPECT_EQ(full->quote.sharesPerHand, 1026);
    EXPECT_EQ(full->quote.openInterest, 1027);
    // The short record has no lot size; a push cut in its six fields, or an entry beyond the
    // push, gives none.
    auto shortRecord = DecodePushedQuote(push.data(), entry + 32 + 4 * 27, entry);
    ASSERT_TRUE(shortRecord);
    EXPECT_EQ(shortRecord->quote.last, 1003);
    EXPECT_EQ(shortRecord->quote.sharesPerHand, 0);
    EXPECT_FALSE(DecodePushedQuote(push.data(), entry + 32 + 4 * 6 - 1, entry));
    EXPECT_FALSE(DecodePushedQuote(push.data(), push.size(), push.size() + 1));
    EXPECT_FALSE(DecodePushedQuote(nullptr, 0, 0));
}

}  // namespace
