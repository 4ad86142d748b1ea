/*
 * Checks the rules for bar dates, history requests, history answers and the merging of received
 * bars, with data built in memory. Small helpers make bars whose close tells which answer they
 * came from, and whole answer packets whose stated count need not match their records. The merge
 * tests then read dates and closes back to see which bar survived. Within a merge test the calls
 * build on each other, because the same vector carries the result of one merge into the next.
 */
#include "regions/bar_history.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The four prices are equal, so one number identifies a bar. The volume is nonzero to let a test
// notice when it has been cleared.
StockDay Bar(uint32_t date, int close, uint16_t flags = 0) {
    StockDay b;
    b.date = date;
    b.open = b.high = b.low = b.close = close;
    b.volume = 10;
    b.flags = flags;
    return b;
}

// Minutes count from 9:00 and both ends are included: 90 becomes 10:30, and a run from 1 to 150
// covers 9:01 to 11:30.
std::vector<StockDay> Minutes(int first, int last, int close, uint16_t flags = 0) {
    std::vector<StockDay> bars;
    for (int m = first; m <= last; ++m)
        bars.push_back(Bar(PackMinuteDate(2026, 3, 16, 9 + m / 60, m % 60), close, flags));
    return bars;
}

// 2000 is a leap year and 2100 is not, which tests the century rule. 18991231 is a real date and
// still refused, so the valid range has a lower end. 24:00 and 23:60 must fail rather than roll
// over.
TEST(BarDates, GregorianDaysAndRealMinutes) {
    const struct {
        uint32_t date;
        bool day, minute;
    } cases[] = {
        {20240229, true, false},   {20250229, false, false}, {21000229, false, false},
        {20000229, true, false},   {20250431, false, false}, {20251231, true, false},
        {18991231, false, false},  {0, false, false},
        {PackMinuteDate(2026, 3, 16, 9, 30), false, true},
        {PackMinuteDate(2026, 3, 16, 24, 0), false, false},
        {PackMinuteDate(2026, 3, 16, 23, 60), false, false},
        {PackMinuteDate(2025, 2, 29, 10, 0), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidDayDate(c.date), c.day) << c.date;
        EXPECT_EQ(IsValidMinuteDate(c.date), c.minute) << c.date;
    }
    // Minute dates since 2012 lie above the signed range and still order as times.
    EXPECT_GT(PackMinuteDate(2026, 1, 1, 9, 0), 2147483647u);
    EXPECT_LT(PackMinuteDate(2021, 12, 31, 15, 0), PackMinuteDate(2026, 1, 1, 9, 0));
    const std::vector<StockDay> bars = {Bar(20260310, 1), Bar(20260312, 1), Bar(20260316, 1)};
    EXPECT_EQ(FindBarByDate(bars, 20260312), 1);
    EXPECT_EQ(FindBarByDate(bars, 20260311), 1);  // equally near: the later bar
    // A date after the last bar finds the last bar; -1 is kept for an empty list.
    EXPECT_EQ(FindBarByDate(bars, 20270101), 2);
    EXPECT_EQ(FindBarByDate({}, 20270101), -1);
}

TEST(HistoryRequest, CountsPacketAndExtraHistory) {
    const struct {
        int bars, multiplier, count;
    } counts[] = {{20, 3, 240}, {400, 12, 4800}, {3000, 12, 32000}, {2000, 36, 32000}, {30, 1, 30}};
    // 400 times 12 gives 4800, but 3000 times 12 would be 36000 and stops at 32000. 20 times 3 is
    // raised from 60 to 240, while 30 times 1 stays 30.
    for (const auto& c : counts) EXPECT_EQ(HistoryRequestCount(c.bars, c.multiplier), c.count);
    EXPECT_EQ(ExtraHistoryCount(kPeriodMulti, 1999, 0), 1000);
    EXPECT_EQ(ExtraHistoryCount(kPeriodMulti, 5000, 0), 2500);
    EXPECT_EQ(ExtraHistoryCount(kPeriodDayBars, 100, 0), 100);
    // The extra history stops at 32000 too.
    EXPECT_EQ(ExtraHistoryCount(kPeriod180Min, 100000, 0), 32000);
    EXPECT_EQ(GetPeriodName(10), "180分");
    EXPECT_EQ(GetPeriodName(11), "日线");
    EXPECT_EQ(GetPeriodName(kPeriod5Min), "5分钟");

    HistoryRequestBody body;
    // The body's values differ from each other, so a field written to the wrong offset shows up.
    body.multiplier = 3;
    body.held = 7;
    body.received = 11;
    body.count = 240;
    body.baseKind = 48;
    body.code = CodeInfo(0x5100, "AU9999");
    const std::vector<uint8_t> p = BuildHistoryPacket(body, 0x42, 0xA1B2C3D4);
    ASSERT_EQ(p.size(), kHistoryRequestSize);
    // Puts the low byte first, which checks the byte order of the packet without relying on the
    // host's.
    auto u16 = [&](size_t at) { return uint16_t(p[at] | p[at + 1] << 8); };
    EXPECT_EQ(u16(0), 0x0402);
    EXPECT_EQ(p[2], 0x42);
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(p[4], 0xD4);
    EXPECT_EQ(u16(16), 3);
    EXPECT_EQ(u16(20), 3);
    EXPECT_EQ(u16(22), 7);
    EXPECT_EQ(p[24], 11);
    EXPECT_EQ(u16(28), 240);
    EXPECT_EQ(u16(30), 48);
    // The instrument's eight bytes stand in the head and again at offset 32.
    EXPECT_EQ(std::memcmp(&p[8], &p[32], 8), 0);
    EXPECT_EQ(u16(8), 0x5100);
    EXPECT_EQ(std::memcmp(&p[10], "AU9999", 6), 0);
}

// Builds a head of 20 bytes, or 24 for the type that also carries a total, followed by 32-byte
// records. The stated count is a parameter of its own, so a test can claim more or fewer bars than
// follow.
std::vector<uint8_t> Answer(uint16_t type, int32_t stated, const std::vector<StockDay>& bars) {
    std::vector<uint8_t> a(type == kHistoryTotalAnswerType ? 24 : 20, 0);
    std::memcpy(a.data(), &type, 2);
    const CodeInfo code(0x5100, "AG9999");
    std::memcpy(a.data() + 8, &code, 8);
    std::memcpy(a.data() + 16, &stated, 4);
    if (type == kHistoryTotalAnswerType) {
        const int32_t total = 999;
        std::memcpy(a.data() + 20, &total, 4);
    }
    for (const StockDay& b : bars) {
        // Eight int32 fields make the 32 bytes copied below. The last is fixed at 5 and is read
        // back as price28.
        const int32_t r[8] = {int32_t(b.date), b.open, b.high, b.low, b.close, b.amount,
                              int32_t(b.volume), 5};
        a.insert(a.end(), reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + 32);
    }
    return a;
}

TEST(HistoryAnswers, DecodeWalksOnlyTheBytesReceived) {
    const auto bars = Minutes(0, 2, 500);
    auto a = Answer(kHistoryRequestType, 3, bars);
    auto decoded = DecodeHistoryAnswer(a.data(), a.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->code.GetCode(), "AG9999");
    ASSERT_EQ(decoded->bars.size(), 3u);
    EXPECT_EQ(decoded->bars[2].date, bars[2].date);
    EXPECT_EQ(decoded->bars[2].price28, 5);
    // A count beyond the records present, a cut record, a negative count.
    a = Answer(kHistoryAnswerType, 1000000, bars);
    // Three records and the head are 116 bytes. With 115 there is room for two whole records,
    // whatever the stated count of 1000000 says.
    EXPECT_EQ(DecodeHistoryAnswer(a.data(), a.size() - 1)->bars.size(), 2u);
    a = Answer(kHistoryAnswerType, -5, bars);
    EXPECT_TRUE(DecodeHistoryAnswer(a.data(), a.size())->bars.empty());
    a = Answer(kHistoryTotalAnswerType, 3, bars);
    decoded = DecodeHistoryAnswer(a.data(), a.size());
    EXPECT_EQ(decoded->total, 999);
    EXPECT_EQ(decoded->bars.size(), 3u);
    EXPECT_FALSE(DecodeHistoryAnswer(a.data(), 21));  // head of 0x0409 cut
    // One byte less than the shortest head, so there is no answer at all rather than an empty one.
    EXPECT_FALSE(DecodeHistoryAnswer(a.data(), 19));
    a[0] = 0x01;  // another type
    EXPECT_FALSE(DecodeHistoryAnswer(a.data(), a.size()));
}

// The two runs share minutes 90 to 100, so 161 received bars leave 150. Minute m ends at index m -
// 1, which is why indexes 88 and 89 lie on either side of the seam.
TEST(BarMerge, OverlapTakesTheNewerAnswerAndKeepsOrder) {
    std::vector<StockDay> raw;
    ASSERT_TRUE(MergeBars(&raw, Minutes(1, 100, 10), MergeRule::Minute));
    ASSERT_TRUE(MergeBars(&raw, Minutes(90, 150, 20), MergeRule::Minute));
    ASSERT_EQ(raw.size(), 150u);
    EXPECT_EQ(raw[88].close, 10);
    EXPECT_EQ(raw[89].close, 20);  // bar 90 from the second answer
    for (size_t i = 1; i < raw.size(); ++i) EXPECT_LT(raw[i - 1].date, raw[i].date);

    // Day bars: the first of equal dates stays.
    std::vector<StockDay> days = {Bar(20260310, 1), Bar(20260311, 1)};
    // Two of the three dates are new, and the pair for 20260312 gives one bar, the one with close
    // 2.
    ASSERT_TRUE(MergeBars(&days, {Bar(20260312, 2), Bar(20260312, 3), Bar(20260313, 4)},
                          MergeRule::Day));
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[2].close, 2);
}

TEST(BarMerge, FirstAnswersLocalBarsAndBadBars) {
    // The first day answer is kept as received, equal dates included; bad bars never enter.
    std::vector<StockDay> days;
    // A bar with a valid date but zero prices, one of the two that must be dropped. The other has
    // the date 20250229, which does not exist.
    StockDay empty = Bar(20260313, 0);
    ASSERT_TRUE(MergeBars(&days, {Bar(20260312, 2), Bar(20260311, 1), Bar(20260311, 5), empty,
                                  Bar(20250229, 1)},
                          MergeRule::Day));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].date, 20260312u);
    // The first minute answer is sorted and free of equal dates (the later wins).
    std::vector<StockDay> minutes;
    // The answer holds minutes 5, 6, 5 and 1 in that order. Sorted and merged it is 1, 5, 6, and
    // minute 5 has the close 9 of its later copy.
    auto first = Minutes(5, 6, 1);
    first.push_back(Minutes(5, 5, 9)[0]);
    first.push_back(Minutes(1, 1, 1)[0]);
    ASSERT_TRUE(MergeBars(&minutes, first, MergeRule::Minute));
    ASSERT_EQ(minutes.size(), 3u);
    EXPECT_EQ(minutes[1].close, 9);
    // A later local bar does not replace a bar of the same minute.
    ASSERT_TRUE(MergeBars(&minutes, Minutes(6, 6, 7, kBarFromLocalStore), MergeRule::Minute));
    EXPECT_EQ(minutes[2].close, 7);  // the received range replaces what was held
    // Here both copies of minute 7 are in one answer. The local copy comes second and still loses,
    // so the close stays 1, not 8.
    auto twice = Minutes(7, 7, 1);
    twice.push_back(Minutes(7, 7, 8, kBarFromLocalStore)[0]);
    ASSERT_TRUE(MergeBars(&minutes, twice, MergeRule::Minute));
    EXPECT_EQ(minutes.back().close, 1);
    // Nothing usable: the raw bars stay.
    const size_t held = minutes.size();
    // The only bar has date 0 and is discarded, so there is no received range that could replace
    // held bars.
    MergeBars(&minutes, {Bar(0, 1)}, MergeRule::Minute);
    EXPECT_EQ(minutes.size(), held);
    EXPECT_FALSE(MergeBars(&minutes, {}, MergeRule::Minute));
    std::vector<StockDay> none;
    // Nothing was held and both bars are unusable, so the merge reports failure and leaves the
    // vector empty.
    EXPECT_FALSE(MergeBars(&none, {Bar(0, 1), Bar(20260316, -1)}, MergeRule::Minute));
    EXPECT_TRUE(none.empty());
}

TEST(BarMerge, NightMarketMinutesAndMarketsWithoutVolume) {
    std::vector<StockDay> bars = {Bar(PackMinuteDate(2026, 3, 10, 21, 5), 1),
                                  Bar(PackMinuteDate(2026, 3, 1, 21, 5), 1),
                                  Bar(PackMinuteDate(2026, 3, 10, 13, 30), 1),
                                  Bar(PackMinuteDate(2026, 3, 10, 10, 0), 1)};
    // The 21:05 bars move to the previous calendar day, across the month end from 1 March to 28
    // February. 13:30 becomes 11:30, and 10:00 is left alone.
    PrepareReceivedBars(&bars, 0x6100, false, kPeriod5Min, 20260310);
    EXPECT_EQ(bars[0].date, PackMinuteDate(2026, 3, 9, 21, 5));
    EXPECT_EQ(bars[1].date, PackMinuteDate(2026, 2, 28, 21, 5));
    EXPECT_EQ(bars[2].date, PackMinuteDate(2026, 3, 10, 11, 30));
    EXPECT_EQ(bars[3].date, PackMinuteDate(2026, 3, 10, 10, 0));
    EXPECT_EQ(bars[0].volume, 10u);
    // The same bars under 0x6300 lose their volume when received. The local bar below keeps its 10
    // and gets the local store flag instead.
    PrepareReceivedBars(&bars, 0x6300, false, kPeriodDayBars, 20260310);
    EXPECT_EQ(bars[0].volume, 0u);
    std::vector<StockDay> local = {Bar(20260310, 1)};
    PrepareReceivedBars(&local, 0x6300, true, kPeriodDayBars, 20260310);
    EXPECT_EQ(local[0].flags, kBarFromLocalStore);
    EXPECT_EQ(local[0].volume, 10u);
}

}  // namespace
