/*
 * Checks how a BarSeries is lined up with another by date, judges rising bars, inverts prices and
 * returns to a saved copy. The cases build bars with MakeBar, load them through SetBars and read
 * the outcome back from the series. Slots without a bar carry kNoBarDate, on which alignment and
 * inversion both depend.
 */
#include "chart/bar_series.h"

#include <gtest/gtest.h>

namespace {

// Amount and volume are fixed and not zero, so that a kept bar can be told from an empty slot.
BarSeries::Bar MakeBar(uint32_t date, int32_t open, int32_t close) {
    BarSeries::Bar bar{};
    bar.date = date;
    bar.open = open;
    bar.high = std::max(open, close);
    bar.low = std::min(open, close);
    bar.close = close;
    bar.amount = 7;
    bar.volume = 9;
    return bar;
}

TEST(BarSeries, AlignByDateFollowsTheOtherSeriesDates) {
    BarSeries overlay;
    overlay.SetBars({MakeBar(1, 10, 11), MakeBar(3, 30, 31), MakeBar(5, 50, 51)});
    BarSeries main;
    main.SetBars({MakeBar(1, 0, 0), MakeBar(2, 0, 0), MakeBar(3, 0, 0)});
    // The result has the dates 1, 2, 3 of main: date 2 has no overlay bar and becomes an empty
    // slot, and the overlay's date 5 is dropped.
    overlay.AlignByDate(main);
    ASSERT_EQ(overlay.Count(), 3);
    EXPECT_EQ(overlay.Bars()[0].close, 11);
    EXPECT_EQ(overlay.Bars()[1].date, kNoBarDate);
    EXPECT_EQ(overlay.Bars()[1].close, 0);
    EXPECT_EQ(overlay.Bars()[1].volume, 0u);
    EXPECT_EQ(overlay.Bars()[2].date, 3u);
    EXPECT_EQ(overlay.Bars()[2].open, 30);
}

TEST(BarSeries, RisingBars) {
    BarSeries s;
    s.SetBars({MakeBar(1, 10, 10), MakeBar(2, 12, 11), MakeBar(3, 10, 10), MakeBar(4, 10, 10)});
    EXPECT_EQ(s.IsRisingBar(0), 1);  // first bar, open = close
    EXPECT_EQ(s.IsRisingBar(1), 0);
    EXPECT_EQ(s.IsRisingBar(2), 0);  // open = close, below the previous close 11
    EXPECT_EQ(s.IsRisingBar(3), 1);  // open = close, equal to the previous close
    // Four bars make 3 the last index; positions outside the series give 0.
    EXPECT_EQ(s.IsRisingBar(4), 0);
    EXPECT_EQ(s.IsRisingBar(-1), 0);
}

TEST(BarSeries, InvertPricesLeavesEmptySlotsAlone) {
    BarSeries s;
    BarSeries::Bar empty{};
    empty.date = kNoBarDate;
    BarSeries::Bar marker = MakeBar(2, 2147483647, 2000);
    s.SetBars({MakeBar(1, 4000, 2000), empty, marker});
    // A price p becomes 1000 * 1000 / p: 2000 gives 500 and 4000 gives 250. The open of 2147483647
    // must stay as it is.
    s.InvertPrices(1000);
    EXPECT_EQ(s.Bars()[0].close, 500);
    EXPECT_EQ(s.Bars()[0].open, 250);
    EXPECT_EQ(s.Bars()[0].volume, 9u);
    EXPECT_EQ(s.Bars()[1].close, 0);
    EXPECT_EQ(s.Bars()[2].open, 2147483647);
    EXPECT_EQ(s.Bars()[2].close, 500);
}

TEST(BarSeries, SavedCopyRestoresAndClearTellsTheOwner) {
    struct Owner : BarSeriesOwner {
        void OnBarSeriesCleared(int v) override { told.push_back(v); }
        std::vector<int> told;
    } owner;
    BarSeries s;
    s.SetOwner(&owner);
    s.RestoreCopy();  // no copy: nothing changes
    EXPECT_EQ(s.Count(), 0);
    s.SetBars({MakeBar(1, 1, 2), MakeBar(2, 2, 3)});
    s.SaveCopy();
    // Changes the prices so that the restore has something to undo.
    s.InvertPrices(100);
    s.RestoreCopy();
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Bars()[1].close, 3);
    s.header[1] = 5;
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.SavedCount(), 0);
    EXPECT_EQ(s.header[1], 0);
    // Exactly one call, from Clear; loading, saving and restoring told the owner nothing.
    EXPECT_EQ(owner.told, std::vector<int>{0});
}

}  // namespace
