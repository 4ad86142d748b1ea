// The K-line's cursor under the mouse: a press puts it on the bar pressed, a drag takes it
// along, and a move takes it along while the cross-hair is on; the region's own rectangle is
// never moved by a drag.
#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "figures/tech_kline.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

class TechCursorHitsTest : public TechRegionTest {
  protected:
    void TearDown() override {
        GetPublicData()->chartOptions = saved_;
        TechRegionTest::TearDown();
    }
    uint64_t saved_ = GetPublicData()->chartOptions;
};

TEST_F(TechCursorHitsTest, PressDragAndMovePutTheCursorOnTheBarUnderTheMouse) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    uint64_t& options = GetPublicData()->chartOptions;
    options &= ~kChartOptionCrosshair;
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    const int first = main->GetFirstVisible();
    ASSERT_GT(main->GetVisibleEnd() - first, 20);
    const ui::Rect plot = main->Scale()->GetScaleRect();
    const int y = (plot.top + plot.bottom) / 2;
    auto xOf = [&](int bar) { return int(main->GetBarX(bar)); };

    // A move without the cross-hair leaves the cursor alone.
    const int before = region->GetCursorIndex();
    EXPECT_EQ(region->HitTest(xOf(first + 4), y, &view_, 0), first + 5);
    EXPECT_EQ(region->GetCursorIndex(), before);

    // A press puts the cursor on the bar and the cross-hair on.
    EXPECT_EQ(region->HitTest(xOf(first + 7), y, &view_, 1), first + 8);
    EXPECT_EQ(region->GetCursorIndex(), first + 7);
    EXPECT_NE(options & kChartOptionCrosshair, 0u);
    // The drag after it and the moves with the cross-hair on take the cursor along.
    region->MoveHandleTo(first + 8, xOf(first + 12), y, &view_);
    EXPECT_EQ(region->GetCursorIndex(), first + 12);
    region->HitTest(xOf(first + 15), y, &view_, 0);
    EXPECT_EQ(region->GetCursorIndex(), first + 15);
    EXPECT_EQ(region->GetHandleCursor(first + 16), 28550);

    // Off every figure nothing is hit; a drag from the region's corner does not move it.
    const ui::Rect rect = region->GetRect();
    EXPECT_EQ(region->HitTest(rect.right + 40, rect.bottom + 40, &view_, 1), 0);
    region->MoveHandleTo(1, rect.left + 30, rect.top + 30, &view_);
    EXPECT_EQ(region->GetRect(), rect);
}

}  // namespace
