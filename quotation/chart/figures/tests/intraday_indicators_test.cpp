// Buy and sell power, volume ratio and total holding under the intraday trend.
#include "figures/intraday_indicators.h"

#include <gtest/gtest.h>

#include <random>

#include "figures_test_env.h"

namespace figures_test {
namespace {

// Common setup for the indicators under the trend. They are constructed here from rectangles
// alone, so Prepare adds the margins, labels and frame to the scale before it sets the top margin,
// places the figure and gives it the 241 slots of a day.
class IntradayIndicatorsTest : public FiguresTest {
  protected:
    static constexpr uint32_t kStyle = kScaleLeftMargin | kScaleRightMargin | kScaleTopMargin |
                                       kScaleLeftLabels | kScaleRightLabels | kScaleFrame;
    void Prepare(CDrawTMinuteIndicator* f, const ui::Rect& r) {
        f->Scale()->AddStyle(kStyle);
        Margins m = f->Scale()->GetMargins();
        m.top = 18;
        f->Scale()->SetMargins(m);
        f->SetView(&view_);
        f->MoveRect(r, nullptr);
        f->SetDataCount(241);
    }
    TestView view_;
};

TEST_F(IntradayIndicatorsTest, PowerAndRatioOfADay) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> power(2000, 9000);
    std::vector<int32_t> buy, sell, ratio;
    for (int i = 0; i < 180; ++i) {
        buy.push_back(power(random) * 1000);
        sell.push_back(power(random) * 1000);
        // Since 7 and 90 share no factor, 180 minutes run through every value from 80 to 169;
        // minute 13 gives 80 + 91 % 90 = 81.
        ratio.push_back(80 + (i * 7) % 90);
    }
    CDrawTBuySellPower bsp{ui::Rect(), ui::Rect()};
    Prepare(&bsp, ui::Rect(0, 0, 700, 160));
    const int32_t* series[] = {buy.data(), sell.data()};
    // High and low are passed as 0, so the range has to come from the two series.
    bsp.UpdateData(IntradaySeriesBlock{180, 0, 0, 0, 0, 2, series}, &view_);
    EXPECT_EQ(bsp.GetCurrentIndex(), 179);
    // Both series share one axis, so the larger of the two maxima sets the top.
    const int32_t largest = std::max(*std::max_element(buy.begin(), buy.end()),
                                     *std::max_element(sell.begin(), sell.end()));
    EXPECT_EQ(bsp.GetTop(), largest);  // the bottom starts at 0
    EXPECT_EQ(bsp.GetBottom(), 0);
    CDrawTVolumeRatio vr{ui::Rect(), ui::Rect()};
    Prepare(&vr, ui::Rect(0, 160, 700, 300));
    const int32_t* ratioSeries[] = {ratio.data()};
    vr.UpdateData(IntradaySeriesBlock{180, 0, 0, 0, 0, 1, ratioSeries}, &view_);
    MemoryCanvas canvas(700, 300);
    bsp.Draw(canvas.dc(), ui::Rect());
    vr.Draw(canvas.dc(), ui::Rect());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("intraday_power_ratio.png")));
    EXPECT_GT(bsp.DrawTitleLine(canvas.dc()), 0);
    EXPECT_GT(vr.DrawTitleLine(canvas.dc()), 0);
    // The range never shrinks while data keeps coming; an empty block resets it.
    const double top = bsp.GetTop();
    // 1000 is far below the smallest power of 2000000, so a range worked out from this block alone
    // would drop visibly.
    std::vector<int32_t> small(180, 1000);
    const int32_t* smallSeries[] = {small.data(), small.data()};
    bsp.UpdateData(IntradaySeriesBlock{180, 0, 0, 0, 0, 2, smallSeries}, &view_);
    EXPECT_EQ(bsp.GetTop(), top);
    bsp.UpdateData(IntradaySeriesBlock{}, &view_);
    EXPECT_EQ(bsp.GetTop(), 0);
    // The current index is the count less one: 179 for 180 minutes, and -1 for an empty block.
    EXPECT_EQ(bsp.GetCurrentIndex(), -1);
}

TEST_F(IntradayIndicatorsTest, EqualBuyAndSellDrawAxesOnly) {
    // Buy and sell match in every minute, so their difference is 0 throughout and leaves nothing
    // to draw in the difference colour.
    std::vector<int32_t> same(60, 5000);
    CDrawTBuySellPower bsp{ui::Rect(), ui::Rect()};
    Prepare(&bsp, ui::Rect(0, 0, 400, 150));
    const int32_t* series[] = {same.data(), same.data()};
    bsp.UpdateData(IntradaySeriesBlock{60, 0, 0, 0, 0, 2, series}, &view_);
    MemoryCanvas canvas(400, 150);
    bsp.Draw(canvas.dc(), ui::Rect());
    const ui::Rect plot = bsp.Scale()->GetScaleRect();
    // Two pixels are left out on each side to keep the frame out of the count.
    EXPECT_EQ(canvas.Count(ui::Rect(plot.left + 2, plot.top + 2, plot.right - 2, plot.bottom - 2),
                           GetPublicData()->GetColor(38)),
              0);
}

TEST_F(IntradayIndicatorsTest, TotalHoldingCopiesAtMostTheSlots) {
    CDrawTTotalHolding holding{ui::Rect(), ui::Rect()};
    Prepare(&holding, ui::Rect(0, 0, 400, 150));
    // 59 more values than slots; each value is its index plus 100000, so the top tells which one
    // was copied last.
    std::vector<int32_t> values(300);
    for (int i = 0; i < 300; ++i) values[size_t(i)] = 100000 + i;
    const int32_t* series[] = {values.data()};
    holding.UpdateData(nullptr, &view_);  // a missing block is an empty one
    EXPECT_EQ(holding.GetTop(), 0);
    const IntradaySeriesBlock block{300, 0, 0, 0, 0, 1, series};
    holding.UpdateData(&block, &view_);
    EXPECT_EQ(holding.GetTop(), 100240);  // 241 slots: values 0 .. 240
    // The bottom is the smallest value and not 0 as for buy and sell power, even though the empty
    // block before it had set the range to 0.
    EXPECT_EQ(holding.GetBottom(), 100000);
}

}  // namespace
}  // namespace figures_test
