// What the technical-analysis region shows beside its bars: the data window of F1 and F2, the
// tips that follow the mouse, the after-hours information tip and the corner's period menu.
#include "regions/tech_analysis.h"

#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "figures/draw_tip.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window.h"
#include "figure_fixtures.h"
#include "recording_view.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::kSpot;
using tech_test::TechRegionTest;

// Runs the region against a view that records the tips, data windows and menus it is sent. The
// view_ declared here hides the one of the base class, whose OpenRegion would still use its own,
// so these tests open their regions with Open.
class TechTipsTest : public TechRegionTest {
  protected:
    void TearDown() override {
        // The options are global and would otherwise carry over into later tests.
        GetPublicData()->chartOptions = saved_;
        TechRegionTest::TearDown();
    }
    std::unique_ptr<CCutTechAnalysis> Open(SimulatedExchange& exchange, uint8_t mode = 0) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutTechAnalysis>(
            page_, &view_, exchange.Instrument(kSpot, "AU9999"), 3, kPeriodDayBars, 0, mode);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        // Net-value mode asks for nothing.
        if (mode == 1) return region;
        const int before = exchange.sent;
        region->RequestData();
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function that returns void.
        EXPECT_TRUE(exchange.WaitForRequests(before + 1));
        exchange.DeliverAnswers(&view_);
        return region;
    }
    // Read while the fixture is constructed, before a test body can change the options.
    uint64_t saved_ = GetPublicData()->chartOptions;
    tech_test::RecordingView view_;
};

TEST_F(TechTipsTest, FunctionKeysOpenTheDataWindowOnTheShownBars) {
    SimulatedExchange exchange;
    auto region = Open(exchange);
    const AnalisysObjData* main = region->GetRecord(0);
    ASSERT_FALSE(main->working.empty());
    for (unsigned key : {kKeyF1, kKeyF2}) {
        // Emptied for each key, so F2 cannot pass on what F1 left behind.
        view_.window = DataWindowRecord();
        EXPECT_EQ(region->OnKeyDown(key, 0, 0, &view_), 1) << key;
        EXPECT_EQ(view_.window.kind, kDataWindowDayBars);
        // The pointers are compared: the window is given the region's own bar array, not a copy of
        // it.
        EXPECT_EQ(view_.window.bars, main->working.data());
        EXPECT_EQ(view_.window.count, int32_t(main->working.size()));
        ASSERT_NE(view_.window.instrument, nullptr);
        EXPECT_EQ(view_.window.instrument->codeInfo, main->code);
    }
}

TEST_F(TechTipsTest, IndicatorUnderThePointerTitlesTheTipAndTheInfoTipKeepsIt) {
    SimulatedExchange exchange;
    auto region = Open(exchange);
    // Nothing said yet: the after-hours information tip.
    EXPECT_EQ(region->ShowInfoMine(0), 1);
    EXPECT_EQ(view_.Count(kViewMessageDataTip), 1);
    // With no pointer move so far, the tip has the general after-hours title.
    EXPECT_EQ(view_.tip.title, "盘后信息地雷");

    CDrawTechKLine* macd = region->FindFigure(kThirdPaneId);
    ASSERT_NE(macd, nullptr);
    // The title line is as long as it was drawn.
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    // Drawing has to come before GetTitleRect, which reports the extent of the title as last
    // drawn.
    macd->Draw(canvas.dc(), page_);
    ui::Rect title;
    macd->GetTitleRect(&title);
    ASSERT_FALSE(title.IsRectEmpty());
    // Four pixels into the title and halfway down it, so the pointer is surely on the text.
    EXPECT_EQ(region->OnMouseMove(0, title.left + 4, (title.top + title.bottom) / 2, &view_), 1);
    EXPECT_EQ(region->GetTipRecord().title, "MACD 智能提示");
    region->ShowInfoMine(0);
    // ShowInfoMine sends the title left by the mouse move instead of going back to the after-hours
    // one.
    EXPECT_EQ(view_.tip.title, "MACD 智能提示");
}

TEST_F(TechTipsTest, TimeTipFollowsThePointerAndTheRegionsOwnMovesStopEarly) {
    SimulatedExchange exchange;
    auto region = Open(exchange);
    // With the cross-hair on, a move made by the region would not end early; TearDown puts the
    // option back.
    GetPublicData()->chartOptions &= ~kChartOptionCrosshair;
    // The key sets a bar cursor, which supplies the date text for the time tip.
    region->OnViewKeyDown(kKeyLeft, 0, 0, &view_);
    ASSERT_GE(region->GetCursorIndex(), 0);
    ASSERT_FALSE(region->GetCursorDateText().empty());
    CDrawTip* tip = region->GetTimeTip();
    ASSERT_NE(tip, nullptr);
    const ui::Rect bottom = region->GetBottomFigure()->GetRect();
    const struct {
        int x, left;
    } cases[] = {{200, 200}, {bottom.right - 10, bottom.right - 100}};
    // The tip starts at the pointer unless it would run past the right edge, where it is held 100
    // pixels inside. With an edge at 900, a pointer at 200 gives 200 and one at 890 gives 800.
    for (const auto& c : cases) {
        // A move the region makes itself ends after the time tip while there is no cross-hair.
        EXPECT_EQ(region->OnMouseMove(kMouseMoveFromRegion, c.x, 300, &view_), 0);
        EXPECT_TRUE(tip->IsVisible());
        EXPECT_EQ(tip->GetRect().left, c.left) << c.x;
        EXPECT_EQ(tip->GetRect().bottom, bottom.bottom);
    }
}

TEST_F(TechTipsTest, CornerOfTheValueAndTimeAxesOpensThePeriodMenuOutsideNetValueMode) {
    SimulatedExchange exchange;
    auto region = Open(exchange);
    auto* bottom = static_cast<CDrawTechKLine*>(region->GetBottomFigure());
    const ui::Rect r = bottom->GetRect();
    const ui::Rect plot = bottom->Scale()->GetScaleRect();
    // Right of the plot and just above the foot of the pane, where the value axis and the time
    // axis meet.
    const ui::Point corner(plot.right + 5, r.bottom - 3);
    const struct {
        ui::Point at;
        bool inside;
    } cases[] = {
        {corner, true},
        {{plot.right + 5, plot.bottom - 20}, false},  // the value axis above the band
        {{plot.left + 50, r.bottom - 3}, false},      // the time axis under the bars
        {{r.right - 1, r.bottom - 3}, false},         // the frame's own pixel
    };
    for (const auto& c : cases)
        EXPECT_EQ(region->InCornerBox(bottom, c.at), c.inside) << c.at.x << "," << c.at.y;

    constexpr unsigned kLeftButton = 1;
    region->OnLButtonDown(kLeftButton, corner.x, corner.y, &view_);
    // The full list is compared, so the press must open this menu once and no other.
    EXPECT_EQ(view_.menus, std::vector<int>{kMenuCornerPeriods});
    // Net-value mode has no periods to choose.
    view_.menus.clear();
    auto netValue = Open(exchange, 1);
    auto* foot = static_cast<CDrawTechKLine*>(netValue->GetBottomFigure());
    const ui::Point at(foot->Scale()->GetScaleRect().right + 5, foot->GetRect().bottom - 3);
    // Shows that the point does lie in the corner box, so the missing menu below is due to the
    // mode and not to a press beside the box.
    ASSERT_TRUE(netValue->InCornerBox(foot, at));
    netValue->OnLButtonDown(kLeftButton, at.x, at.y, &view_);
    EXPECT_TRUE(view_.menus.empty());
}

TEST_F(TechTipsTest, DragCursorsShowWhereTheDraggedFigureWouldLand) {
    // The drag takes its mouse and key input from the message queue, so it needs a real window to
    // which messages can be posted.
    ui::Window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "page", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0,
                                page_.Width(), page_.Height(), 0, 0));
    const ui::HWND hwnd = window.GetSafeHwnd();
    // Cursors that tell the four apart.
    ui::HCURSOR* cursors = GetPublicData()->cursors;
    const int slots[] = {kCursorSlotDrag, kCursorSlotInsert, kCursorSlotJoin, kCursorSlotOutside};
    const int pictures[] = {ui::IDC_SIZEALL, ui::IDC_UPARROW, ui::IDC_CROSS, ui::IDC_NO};
    ui::HCURSOR saved[4];
    for (int i = 0; i < 4; ++i) {
        // The cursor table is shared, so the old handles are kept and put back after the loop.
        saved[i] = cursors[slots[i]];
        cursors[slots[i]] = ui::LoadSystemCursor(pictures[i]);
    }
    enum Where { kOwnPane, kKLine, kFirstHeader, kOutside };
    const struct {
        Where where;
        int slot;
    } cases[] = {{kOwnPane, kCursorSlotDrag},
                 {kKLine, kCursorSlotJoin},
                 {kFirstHeader, kCursorSlotInsert},
                 {kOutside, kCursorSlotOutside}};
    // Each target gets its own region, view and exchange, so no case depends on where an earlier
    // drag ended. The bars are not loaded, as the layout alone decides the landing place.
    for (const auto& c : cases) {
        SimulatedExchange exchange;
        regions_test::WindowView view(hwnd);
        view.viewRect = page_;
        exchange.page = &view;
        CCutTechAnalysis region(page_, &view, exchange.Instrument(kSpot, "AU9999"), 3,
                                kPeriodDayBars, 0, 0);
        region.AttachView(&view, 1);
        region.RecalcLayout(page_, &view, 0);
        const ui::Point start = region.FindFigure(kVolumePaneId)->GetRect().CenterPoint();
        const ui::Rect kline = region.FindFigure(kMainPaneId)->GetRect();
        // Three pixels down stays inside the volume pane, the centre of the K-line means joining
        // it, five pixels below its top is its header, and 30 below the page is outside. With the
        // page ending at 640, that last point is 670.
        const int y = c.where == kOwnPane       ? start.y + 3
                      : c.where == kKLine       ? kline.CenterPoint().y
                      : c.where == kFirstHeader ? kline.top + 5
                                                : page_.bottom + 30;
        // Both messages are posted before DragFigure is called, because the call returns only when
        // the drag is over; the move must come first, so that the cursor is set before Escape ends
        // it.
        ui::PostMessage(hwnd, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MAKELPARAM(300, uint16_t(y)));
        // Escape ends the drag where it is: nothing changes, the cursor stays.
        ui::PostMessage(hwnd, ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
        region.DragFigure(int(kVolumePaneId), start.x, start.y);
        // The cursor left by the last move tells which landing place the drag had recognised.
        EXPECT_EQ(ui::GetCursor(), cursors[c.slot]) << c.where;
    }
    for (int i = 0; i < 4; ++i) cursors[slots[i]] = saved[i];
    window.DestroyWindow();
}

}  // namespace
