// The market-index trend's axis in whole percents and the breadth figures.
#include "figures/index_figures.h"

#include <gtest/gtest.h>

#include "figures_test_env.h"

namespace figures_test {
namespace {

class IndexFiguresTest : public FiguresTest {
  protected:
    template <class F>
    void Prepare(F* f, const ui::Rect& r) {
        f->SetView(&view_);
        f->MoveRect(r, nullptr);
        f->SetDataCount(241);
    }
    TestView view_;
};

TEST_F(IndexFiguresTest, AxisRoundedUpToWholePercents) {
    CDrawTMajorIndexTrend trend(ui::Rect(), ui::Rect(), 0);
    Prepare(&trend, ui::Rect(0, 0, 600, 300));
    std::vector<MinuteEntry> entries(10);
    for (auto& e : entries) e.price = 3000;
    entries[4].price = 3037;  // 1.23 percent above
    const int32_t* series[] = {&entries[0].price};
    trend.OnUpdate(IntradaySeriesBlock{10, 0, 3000, 3037, 3000, 1, series}, &view_);
    EXPECT_EQ(trend.GetHalfSpan(), 60);
    EXPECT_EQ(trend.GetMaxDeviation(), 60);
    // A whole percent stays as it is.
    CDrawTMajorIndexTrend whole(ui::Rect(), ui::Rect(), 0);
    Prepare(&whole, ui::Rect(0, 0, 600, 300));
    entries[4].price = 3030;
    whole.OnUpdate(IntradaySeriesBlock{10, 0, 3000, 3030, 3000, 1, series}, &view_);
    EXPECT_EQ(whole.GetHalfSpan(), 30);
    // An update that changes nothing repaints the scale area only.
    whole.OnUpdate(IntradaySeriesBlock{10, 5, 3000, 3030, 3000, 1, series}, &view_);
    EXPECT_EQ(whole.GetInvalidRect(), whole.Scale()->GetScaleRect());
    MemoryCanvas canvas(600, 300);
    trend.Draw(canvas.dc(), ui::Rect());
}

TEST_F(IndexFiguresTest, FlatBreadthSeries) {
    std::vector<int32_t> flat(30, 500);
    const int32_t* series[] = {flat.data()};
    CDrawTBBI bbi{ui::Rect(), ui::Rect()};
    Prepare(&bbi, ui::Rect(0, 0, 400, 120));
    // Top and bottom start at 0 and widen to the values: the series alone is never flat here.
    bbi.UpdateData(IntradaySeriesBlock{30, 0, 0, 0, 0, 1, series}, &view_);
    EXPECT_EQ(bbi.GetCurrentIndex(), 29);
    MemoryCanvas canvas(400, 120);
    EXPECT_GT(bbi.DrawTitleLine(canvas.dc()), 0);
    // A cursor of -1 draws no title.
    bbi.SetCursorIndexOf(-1, &view_, nullptr);
    EXPECT_EQ(bbi.DrawTitleLine(canvas.dc()), 0);
    CDrawTMajorIndexADL adl{ui::Rect(), ui::Rect()};
    Prepare(&adl, ui::Rect(0, 0, 400, 120));
    adl.UpdateData(IntradaySeriesBlock{}, &view_);
    EXPECT_EQ(adl.GetTop(), 0);
}

}  // namespace
}  // namespace figures_test
