/*
 * Checks how a chart region enters and leaves zooms, and which state the Escape key gives up
 * first. Range zooms are pushed on a history that Down, Escape and EndInteractMode pop one at a
 * time, restoring the bar width held before. Escape works through layers: a page pan ends first
 * and leaves the rest alone, and later presses undo a zoom or hide the cursor.
 */
#include <gtest/gtest.h>

#include "figures/tech_kline.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

// A range zoom to 20 bars as a pane asks for it, remembering the bar width it left.
void ZoomToTwentyBars(CCutTechAnalysis* region) {
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    ZoomHistoryRecord previous{2, main->GetBarWidth(), float(region->GetCursorIndex())};
    ZoomRequestBlock block;
    block.kind = 1;
    block.first = 20;
    // The range ends at the last bar's index, hence the count less one.
    block.second = float(main->GetDataCount() - 1);
    // The history record is a local, so this pointer is good only until OnZoomRequest returns.
    block.history = &previous;
    region->OnZoomRequest(kZoomKeySelection, &block);
}

TEST_F(TechRegionTest, RangeZoomsAreUndoneByDownEscapeAndTheMenu) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    const float width = main->GetBarWidth();
    const int level = region->GetZoomLevel();
    std::string text;
    ASSERT_EQ(region->OnUpdateMenu(1, &text), 1);
    EXPECT_EQ(text, "返回(&B)");

    ZoomToTwentyBars(region.get());
    EXPECT_EQ(region->GetZoomDepth(), 1u);
    // The pointer taken before the zoom still serves, because zooming changes the main figure in
    // place.
    EXPECT_GT(main->GetBarWidth(), width * 2);
    region->OnUpdateMenu(1, &text);
    EXPECT_EQ(text, "取消放大(&B)");
    // Down steps back the range zoom, not the level.
    region->OnKeyDown(kKeyDown, 0, 0, &view_);
    EXPECT_EQ(region->GetZoomDepth(), 0u);
    EXPECT_FLOAT_EQ(main->GetBarWidth(), width);
    EXPECT_EQ(region->GetZoomLevel(), level);

    ZoomToTwentyBars(region.get());
    // The second zoom starts from an already zoomed chart, so its record holds the zoomed width.
    // The original width returns only once both are undone, newest first.
    ZoomToTwentyBars(region.get());
    EXPECT_EQ(region->GetZoomDepth(), 2u);
    EXPECT_EQ(region->OnViewKeyDown(kKeyEscape, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetZoomDepth(), 1u);
    EXPECT_EQ(region->EndInteractMode(), 1);
    EXPECT_EQ(region->GetZoomDepth(), 0u);
    EXPECT_FLOAT_EQ(main->GetBarWidth(), width);

    // Without a zoom to undo the interaction ends; a step zoom is never remembered; kind 5
    // forgets every range.
    region->SetInteractMode(5);
    // Ending a mode returns its number and clears it, so the second call finds 0.
    EXPECT_EQ(region->EndInteractMode(), 5);
    EXPECT_EQ(region->EndInteractMode(), 0);
    ZoomRequestBlock step;
    step.kind = 3;
    step.first = 2;
    step.second = float(main->GetVisibleEnd());
    region->OnZoomRequest(kZoomKeyDrag, &step);
    EXPECT_EQ(region->GetZoomDepth(), 0u);
    ZoomToTwentyBars(region.get());
    ZoomRequestBlock forget;
    forget.kind = 5;
    region->OnZoomRequest(kZoomKeyDrag, &forget);
    EXPECT_EQ(region->GetZoomDepth(), 0u);
}

TEST_F(TechRegionTest, EscapeHidesTheCursorAndF11ReappliesTheLevel) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    // With no interaction mode set, Escape has nothing to end and reports 0, unhandled.
    region->SetInteractMode(0);
    EXPECT_EQ(region->OnViewKeyDown(kKeyEscape, 0, 0, &view_), 0);  // no cursor shown
    region->OnViewKeyDown(kKeyLeft, 0, 0, &view_);
    ASSERT_GE(region->GetCursorIndex(), 0);
    ASSERT_NE(region->GetTitleBox(), nullptr);
    EXPECT_TRUE(region->GetTitleBox()->IsVisible());
    EXPECT_EQ(region->OnViewKeyDown(kKeyEscape, 0, 0, &view_), 1);
    // An index of -1 means no cursor is shown.
    EXPECT_EQ(region->GetCursorIndex(), -1);
    EXPECT_FALSE(region->GetTitleBox()->IsVisible());
    EXPECT_EQ(GetPublicData()->chartOptions & kChartOptionCrosshair, 0u);
    const int level = region->GetZoomLevel();
    EXPECT_EQ(region->OnViewKeyDown(kKeyF11, 0, 0, &view_), 0);
    EXPECT_EQ(region->GetZoomLevel(), level);
}

// Cursor, range zoom, cross-hair and pan are all active at once, so the first Escape shows which
// one takes precedence.
TEST_F(TechRegionTest, EscapeEndsThePagePanAndKeepsCursorAndZoom) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    CQXBase page;
    view_.SetPageObject(&page);
    region->OnViewKeyDown(kKeyLeft, 0, 0, &view_);
    ZoomToTwentyBars(region.get());
    const int cursor = region->GetCursorIndex();
    ASSERT_GE(cursor, 0);
    page.AddStyle(0x8000 | 0x20000 | 0x10000);
    GetPublicData()->chartOptions |= kChartOptionCrosshair;
    // A count taken just before the key, so repaints from the earlier setup do not satisfy the
    // check.
    const int repaints = view_.invalidated;
    EXPECT_EQ(region->OnViewKeyDown(kKeyEscape, 0, 0, &view_), 1);
    // The pan and its pending press end; what the moved flag says stays with the page.
    EXPECT_EQ(page.TestStyle(0x8000 | 0x20000), 0u);
    EXPECT_NE(page.TestStyle(0x10000), 0u);
    EXPECT_GT(view_.invalidated, repaints);  // the panes settle where the pan left them
    EXPECT_EQ(region->GetCursorIndex(), cursor);
    EXPECT_EQ(region->GetZoomDepth(), 1u);
    EXPECT_NE(GetPublicData()->chartOptions & kChartOptionCrosshair, 0u);
    // Without the pan Escape is the ordinary one again.
    EXPECT_EQ(region->OnViewKeyDown(kKeyEscape, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetZoomDepth(), 0u);
    EXPECT_EQ(GetPublicData()->chartOptions & kChartOptionCrosshair, 0u);
    // The page is a local of this test, so the view must let go of it before it is destroyed.
    view_.SetPageObject(nullptr);
}

}  // namespace
