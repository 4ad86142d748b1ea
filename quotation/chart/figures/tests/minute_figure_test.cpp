// The base figure's conversions, hit tests and record helpers.
#include "figures/minute_figure.h"

#include <gtest/gtest.h>

#include "figures/linear_scale.h"
#include "figures_test_env.h"

namespace figures_test {
namespace {

// A figure whose slots stand at x = 10, 12, 14, ... over a plot from x = 5.
class SlottedFigure : public CQXMinuteFigure {
  public:
    SlottedFigure() : CQXMinuteFigure(ui::Rect(5, 0, 205, 200), ui::Rect()) {
        dataCount_ = 20;
        visibleCount_ = 20;
        for (int i = 0; i <= 20; ++i) slots_.push_back(BarSlot{float(10 + 2 * i), i});
    }
};

class MinuteFigureTest : public FiguresTest {};

TEST_F(MinuteFigureTest, ExactHitTestEndsASlotBeforeItsNextPixel) {
    SlottedFigure f;
    EXPECT_EQ(f.HitTestValue(10, 50, 1), 0);
    EXPECT_EQ(f.HitTestValue(11, 50, 1), 1);
    EXPECT_EQ(f.HitTestValue(4, 50, 1), -1);    // left of the plot
    EXPECT_EQ(f.HitTestValue(10, 250, 1), -1);  // below it
}

TEST_F(MinuteFigureTest, ApproximateHitTestLeftOfTheFirstSlot) {
    SlottedFigure f;
    f.SetDataCount(99);  // a step of (200 - 2) / 98 = 2 pixels
    EXPECT_EQ(f.HitTestValue(7, 50, 0), -2);
    EXPECT_EQ(f.HitTestValue(15, 50, 0), 2);
}

TEST_F(MinuteFigureTest, ValueConversions) {
    SlottedFigure f;
    f.SetHighLow(100, 100);
    EXPECT_EQ(f.ValueToPoint(CDoublePoint{3, 50}), ui::Point(-1, -1));
    f.SetHighLow(100.5, 100);  // a span that truncates to 0: every value on the bottom
    EXPECT_EQ(f.ValueToPoint(CDoublePoint{3, 100.25}).y, 200);
    // The axis rectangle's bottom and top give the low and the high value.
    f.Scale()->SetStyle(0);
    f.Scale()->SetMargins(Margins{});
    f.Scale()->SetRect(ui::Rect(5, 0, 205, 200));
    f.SetHighLow(200, 100);
    EXPECT_DOUBLE_EQ(f.PointToValue(50, 200).y, 100);
    EXPECT_DOUBLE_EQ(f.PointToValue(50, 0).y, 200);
}

TEST_F(MinuteFigureTest, RangeRectTakesTheLastIndexExclusiveAndOrdered) {
    SlottedFigure f;
    ui::Rect a, b;
    f.GetRangeRect(5, 3, &a);
    f.GetRangeRect(2, 6, &b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.left, 13);   // slot 2 at 14, less one
    EXPECT_EQ(a.right, 21);  // slot 5 at 20, plus one
}

TEST_F(MinuteFigureTest, PosToIndexWithoutAWidthLeavesTheSlotPosition) {
    SlottedFigure f;
    int x = 14;
    EXPECT_EQ(f.PosToIndex(f.GetBarSlots(), 2.0f, &x), 2);
    const int before = CQXMinuteFigure::LastSlotPosition();
    EXPECT_EQ(f.PosToIndex(f.GetBarSlots(), 0.0f, &x), -1);
    EXPECT_EQ(CQXMinuteFigure::LastSlotPosition(), before);
}

TEST_F(MinuteFigureTest, DivisionsAndTitle) {
    CQXMinuteFigure f(ui::Rect(0, 0, 300, 200), ui::Rect());
    f.SetDivision(4, 1);
    EXPECT_EQ(f.GetDivisionHeight(), 50);
    f.SetDivision(0, 1);
    EXPECT_EQ(f.GetDivisionHeight(), 50);
    // An empty caption draws nothing.
    TestView view;
    f.SetView(&view);
    MemoryCanvas canvas(300, 200);
    f.Draw(canvas.dc(), ui::Rect(0, 0, 300, 200));
    EXPECT_EQ(f.GetTitleEndX(), 0);
}

TEST_F(MinuteFigureTest, PackedMinuteTimes) {
    EXPECT_EQ(PackMinuteTime(2006, 5, 17, 9, 30), 1605170930u);
    EXPECT_EQ(PackMinuteTime(1998, 5, 17, 9, 30), 805170930u);
    EXPECT_EQ(PackMinuteTime(0, 1, 1, 0, 0), 0u);
    // Past 2012 the packed word needs all 32 bits, unsigned.
    EXPECT_EQ(PackMinuteTime(2026, 12, 27, 14, 59), 3612271459u);
    EXPECT_EQ(UnpackMinuteDate(PackMinuteTime(2006, 5, 17, 9, 30)), 20060517u);
    EXPECT_EQ(UnpackMinuteDate(805170930u), 19080517u);
}

TEST_F(MinuteFigureTest, DayFieldRangeAndSum) {
    std::vector<StockDay> d = GoldBars(5);
    d[2].high = kNoValueInt;
    d[3].date = 0;
    int maxIndex = -1, minIndex = -1, max = 0, min = 0;
    CQXMinuteFigure::GetDayFieldRange(2, d.data(), 0, 5, &maxIndex, &minIndex, &max, &min);
    int expectIndex = 0;
    for (int i : {0, 1, 4})
        if (d[size_t(i)].high > d[size_t(expectIndex)].high) expectIndex = i;
    EXPECT_EQ(maxIndex, expectIndex);
    EXPECT_EQ(max, d[size_t(expectIndex)].high);
    int64_t sum = 0;
    std::vector<StockDay> none(2);
    none[0].volume = none[1].volume = uint32_t(kNoValueInt);
    CQXMinuteFigure::SumDayField(5, none.data(), 0, 1, &sum);
    EXPECT_EQ(sum, kEmptyMaxInt);
    CQXMinuteFigure::SumDayField(5, d.data(), 0, 1, &sum);
    EXPECT_EQ(sum, int64_t(d[0].volume) + d[1].volume);
    StockDay bad = d[0];
    EXPECT_FALSE(IsBadDayRecord(bad));
    bad.low = 0;
    EXPECT_TRUE(IsBadDayRecord(bad));
}

}  // namespace
}  // namespace figures_test
