/*
 * Feeds pointer input to the chart region, by direct calls or as messages queued on a test's own
 * window, and checks what follows: drop targets, pane layout, context menu, bar cursor, current
 * pane. Points are taken mostly from the figures' laid-out rectangles, so a region must be opened
 * and laid out before a point is computed. A press leaves state behind that later calls use, such
 * as the context figure for a command or the handle for a drag, and so the order of calls within a
 * test matters.
 */
#include <gtest/gtest.h>

#include "figures/tech_kline.h"
#include "tech_region_fixture.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace {

using regions_test::SimulatedExchange;
using regions_test::WindowView;
using tech_test::TechRegionTest;

TEST_F(TechRegionTest, DropTargetsOfADraggedFigure) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const ui::Rect main = region->FindFigure(kMainPaneId)->GetRect();
    const ui::Rect volume = region->FindFigure(kVolumePaneId)->GetRect();
    const ui::Rect macd = region->FindFigure(kThirdPaneId)->GetRect();
    const int x = 300;
    const int dragged = int(kThirdPaneId);
    // A pane's body names that pane without insertion, while a header names the pane above it with
    // insertion: the header over MACD answers with the volume pane, even though MACD itself is
    // dragged. The first header and the last foot have no such neighbour and get codes of their
    // own.
    const struct {
        const char* where;
        int y;
        int target;
        bool insert;
    } cases[] = {
        {"main header", main.top + 5, kDropFirstPaneHeader, false},
        {"main body", main.CenterPoint().y, int(kMainPaneId), false},
        // From below, a header inserts above the pane over it.
        {"volume header", volume.top + 5, int(kMainPaneId), true},
        {"volume body", volume.CenterPoint().y, int(kVolumePaneId), false},
        {"own header", macd.top + 5, int(kVolumePaneId), true},
        {"own body", macd.CenterPoint().y, int(kThirdPaneId), false},
        {"last pane foot", macd.bottom - 5, kDropLastPaneFoot, false},
        {"below the region", macd.bottom + 5, -1, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the call leaves it
        // unwritten.
        bool insert = !c.insert;
        EXPECT_EQ(region->HitTestDropTarget(x, c.y, dragged, &insert), c.target) << c.where;
        EXPECT_EQ(insert, c.insert) << c.where;
    }
    // An id that belongs to no figure yields -1 even at a spot that is a valid target for a real
    // one.
    EXPECT_EQ(region->HitTestDropTarget(x, main.top + 5, 12345, nullptr), -1);

    // A tool dragged over the page: the title band, the time axis, else a figure of the pane.
    EXPECT_EQ(region->HitTestPaneAt(ui::Point(x, 19), false, -1, nullptr), kDropFirstPaneHeader);
    const int atTop = region->HitTestPaneAt(ui::Point(x, 20), false, -1, nullptr);
    EXPECT_TRUE(region->GetPane(0)->IsMember(uint32_t(atTop))) << atTop;
    EXPECT_EQ(region->HitTestPaneAt(ui::Point(x, volume.CenterPoint().y), false, -1, nullptr),
              int(kVolumePaneId));
    EXPECT_EQ(region->HitTestPaneAt(ui::Point(x, page_.bottom - 10), false, -1, nullptr),
              kDropLastPaneFoot);
}

TEST_F(TechRegionTest, DraggingAFigureJoinsDeletesOrLeavesIt) {
    // DragFigure runs to its end within one call, so the whole gesture is queued beforehand and
    // the call reads it from the window's queue.
    ui::Window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "page", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0,
                                page_.Width(), page_.Height(), 0, 0));
    const ui::HWND hwnd = window.GetSafeHwnd();
    const struct {
        const char* what;
        std::vector<int> moves;  // y positions; x stays at 300
        int answer;
        PaneLayout layout;
    } cases[] = {
        {"no move", {}, 0, {{"KLINE", "MA"}, {"VOL"}, {"MACD"}}},
        {"onto its own pane", {0}, 0, {{"KLINE", "MA"}, {"VOL"}, {"MACD"}}},
        {"onto the K-line", {-1}, 1, {{"KLINE", "MA", "VOL"}, {"MACD"}}},
        {"out of the view", {-1, page_.bottom + 30}, 1, {{"KLINE", "MA"}, {"MACD"}}},
    };
    for (const auto& c : cases) {
        // Each case gets a new region, as a drag that succeeds changes the pane layout.
        SimulatedExchange exchange;
        WindowView view(hwnd);
        view.viewRect = page_;
        exchange.page = &view;
        CCutTechAnalysis region(page_, &view, exchange.Instrument(tech_test::kSpot, "AU9999"), 3,
                                kPeriodDayBars, 0, 0);
        region.AttachView(&view, 1);
        region.RecalcLayout(page_, &view, 0);
        const ui::Point start = region.FindFigure(kVolumePaneId)->GetRect().CenterPoint();
        const int kline = region.FindFigure(kMainPaneId)->GetRect().CenterPoint().y;
        for (int y : c.moves) {
            // 0 means three pixels under the start, still in the volume pane, and -1 the middle of
            // the K-line pane; other values are positions as they are. The last move decides: the
            // case that passes over the K-line before leaving the view deletes the figure instead
            // of joining it.
            const int at = y == 0 ? start.y + 3 : y == -1 ? kline : y;
            ui::PostMessage(hwnd, ui::WM_KEYDOWN, 'A', 0);  // other keys are ignored
            ui::PostMessage(hwnd, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MAKELPARAM(300, uint16_t(at)));
        }
        // The release must come last: it ends the drag, and with no moves before it the figure
        // stays where it is.
        ui::PostMessage(hwnd, ui::WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(region.DragFigure(int(kVolumePaneId), start.x, start.y), c.answer) << c.what;
        EXPECT_EQ(region.GetPaneLayout(), c.layout) << c.what;
        EXPECT_EQ(ui::GetCapture(), 0u);
    }
    window.DestroyWindow();
}

TEST_F(TechRegionTest, RightClickChoosesTheFigureOfTheCommands) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const ui::Point in = region->FindFigure(kThirdPaneId)->GetRect().CenterPoint();
    // The chart's menu, and on the time axis of the lowest pane the period menu.
    EXPECT_EQ(region->GetContextMenuId(in.x, in.y), 24400);
    EXPECT_EQ(region->GetContextMenuId(in.x, page_.bottom - 3), 26033);
    // Small pages: their own menus over the panes, the period menu on the time axis.
    const StockSourceItem ordinary = *view_.GetPageParam();
    StockSourceItem small = ordinary;
    small.word = 2;
    view_.SetPageParam(small);
    EXPECT_EQ(region->GetContextMenuId(in.x, in.y), 31900);
    EXPECT_EQ(region->GetContextMenuId(in.x, page_.bottom - 3), 26033);
    // Put back first, so that the styled page object is the only thing that changes the next menu.
    view_.SetPageParam(ordinary);
    CQXBase styled;
    styled.AddStyle(0x1000000);  // a page object styled compact
    view_.SetPageObject(&styled);
    EXPECT_EQ(region->GetContextMenuId(in.x, in.y), 24410);
    view_.SetPageObject(nullptr);
    // The command carries no position; it acts on the figure under this press, MACD, so the layout
    // loses only that pane.
    region->OnRButtonDown(0, in.x, in.y, &view_);
    EXPECT_EQ(region->OnCommand(kCommandDeleteFigure, nullptr), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}}));
}

TEST_F(TechRegionTest, ARightClickTheFigureTakesAsksForItsReleaseWhichOpensItsMenu) {
    ui::Window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "page", ui::WS_POPUP, 0, 0, page_.Width(),
                                page_.Height(), 0, 0));
    const ui::HWND hwnd = window.GetSafeHwnd();
    struct MenuView : WindowView {
        using WindowView::WindowView;
        // Keeps the menu numbers passed up from figures, so the test can count the requests.
        int NotifyFromFigure(int, int, int, CQXBase*, int menu) override {
            menus.push_back(menu);
            return 1;
        }
        std::vector<int> menus;
    } view(hwnd);
    view.viewRect = page_;
    SimulatedExchange exchange;
    exchange.page = &view;
    CCutTechAnalysis region(page_, &view, exchange.Instrument(tech_test::kSpot, "AU9999"), 3,
                            kPeriodDayBars, 0, 0);
    region.AttachView(&view, 1);
    region.RecalcLayout(page_, &view, 0);
    const ui::Point in = region.FindFigure(kThirdPaneId)->GetRect().CenterPoint();
    ui::MSG msg;
    // Empties the queue first, so the release found below can only come from the press that
    // follows.
    while (ui::PeekMessage(&msg, hwnd, 0, 0, ui::PM_REMOVE)) {}
    region.OnRButtonDown(0, in.x, in.y, &view);
    ASSERT_TRUE(ui::PeekMessage(&msg, hwnd, ui::WM_RBUTTONUP, ui::WM_RBUTTONUP, ui::PM_REMOVE));
    EXPECT_EQ(ui::GET_X_LPARAM(msg.lParam), in.x);
    EXPECT_EQ(ui::GET_Y_LPARAM(msg.lParam), in.y);
    // The release goes to the context figure, which names its menu.
    EXPECT_EQ(region.OnRButtonUp(1, in.x, in.y, &view), 1);
    EXPECT_EQ(view.menus.size(), 1u);
    // Without a figure under a later press, the release finds none that takes it.
    region.OnRButtonDown(0, -50, -50, &view);
    // Had the region kept the earlier figure, this release would reach it and answer 1 again.
    EXPECT_EQ(region.OnRButtonUp(0, -50, -50, &view), 0);
    EXPECT_EQ(region.DoLineCommand(&view, 0, 0), 0);
    window.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(TechRegionTest, APressPutsTheCursorOnItsBarAndADragOrTheCrosshairMovesIt) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    uint64_t& options = GetPublicData()->chartOptions;
    // The options are shared data and the press below switches the cross-hair on, so the test
    // starts with it off and clears it again at the end.
    options &= ~kChartOptionCrosshair;
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    const int first = main->GetFirstVisible();
    auto xOf = [&](int i) { return int(main->GetBarX(i) + 0.5f); };
    const int y = main->Scale()->GetScaleRect().CenterPoint().y;
    ASSERT_GT(xOf(first + 9), 0);
    // Without the cross-hair the pointer alone moves nothing.
    const int shown = region->GetCursorIndex();
    region->HitTest(xOf(first + 5), y, &view_, 0);
    EXPECT_EQ(region->GetCursorIndex(), shown);

    const int press = region->HitTest(xOf(first + 5), y, &view_, 1);
    // The handle of a bar is its index plus one, so bar first + 5 gives first + 6; the cursor
    // itself keeps the plain index.
    EXPECT_EQ(press, first + 6);
    EXPECT_EQ(region->GetCursorIndex(), first + 5);
    EXPECT_NE(options & kChartOptionCrosshair, 0u);
    EXPECT_EQ(region->GetHandleCursor(press), 28550);
    // The handle from the press carries the drag; x picks the bar, and the ten pixels of y must
    // not matter.
    region->MoveHandleTo(press, xOf(first + 9), y + 10, &view_);
    EXPECT_EQ(region->GetCursorIndex(), first + 9);
    // The same kind of hit test without a press did nothing above; with the cross-hair on now it
    // moves the cursor.
    region->HitTest(xOf(first + 2), y, &view_, 0);
    EXPECT_EQ(region->GetCursorIndex(), first + 2);
    {
        figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
        for (const auto& f : region->Figures())
            static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
        region->Draw(canvas.dc(), page_);
        if (region->GetTitleBox() && region->GetTitleBox()->IsVisible())
            region->GetTitleBox()->Draw(canvas.dc(), page_);
        ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), tech_test::OutPath("regions_kline_pressed.png")));
    }

    // A press by the region's corner drags no edge of the region.
    const ui::Rect before = region->GetRect();
    const int corner = region->HitTest(before.left + 1, before.top + 1, &view_, 1);
    region->MoveHandleTo(corner, before.left + 200, before.top + 150, &view_);
    EXPECT_EQ(region->GetRect(), before);
    options &= ~kChartOptionCrosshair;
}

}  // namespace

namespace {

// A press on a pane's value axis makes that pane the current one (the main pane's axis stands
// for the lowest pane); a press in a plot leaves it as it was.
TEST_F(TechRegionTest, APressOnAValueAxisMakesItsPaneCurrent) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    // The value axis on the side the options put it.
    const uint32_t side =
        (GetPublicData()->chartOptions & kOptionAxisRight) ? kScaleRightMargin : kScaleLeftMargin;
    auto axis = [&](uint32_t id) {
        const ui::Rect strip = region->FindFigure(id)->Scale()->GetSideRect(side);
        // ASSERT cannot stand in a lambda that returns a value, while EXPECT can; a strip without
        // width would put the point on an edge, and the press would not test the axis.
        EXPECT_GT(strip.Width(), 0);
        return strip.CenterPoint();
    };
    auto plot = [&](uint32_t id) { return region->FindFigure(id)->Scale()->GetScaleRect().CenterPoint(); };
    // Collects all current panes, so comparing with one id also shows that no second pane stayed
    // current.
    auto current = [&] {
        std::vector<uint32_t> ids;
        for (const auto& f : region->Figures())
            if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()); figure && figure->IsCurrentFigure())
                ids.push_back(figure->GetId());
        return ids;
    };
    // The rows share one region and build on each other: the plot row expects volume only because
    // the row before made it current, and the main axis row shows a change because volume was
    // current until then.
    const struct {
        const char* where;
        ui::Point point;
        std::vector<uint32_t> current;
    } cases[] = {
        {"volume axis", axis(kVolumePaneId), {kVolumePaneId}},
        {"volume plot", plot(kVolumePaneId), {kVolumePaneId}},
        {"main axis", axis(kMainPaneId), {kThirdPaneId}},
        {"third axis", axis(kThirdPaneId), {kThirdPaneId}},
        {"volume axis again", axis(kVolumePaneId), {kVolumePaneId}},
    };
    for (const auto& c : cases) {
        region->OnLButtonDown(ui::MK_LBUTTON, c.point.x, c.point.y, &view_);
        EXPECT_EQ(current(), c.current) << c.where;
    }
}

// The time axis shows its cursor, except while the page pans and over the period label.
TEST_F(TechRegionTest, TheTimeAxisCursorGivesWayToAPanningPage) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const CDrawTechKLine* bottom = region->FindFigure(kThirdPaneId);
    ASSERT_EQ(region->GetBottomFigure(), bottom);
    const int y = bottom->GetRect().bottom - 3;
    const int x = bottom->GetRect().left + 150;
    EXPECT_EQ(region->OnSetCursor(0, x, y, &view_), 1);
    EXPECT_EQ(region->OnSetCursor(0, bottom->GetRect().right - 50, y, &view_), 0);
    // Same point as the first check, so the style bit alone turns the answer from 1 to 0.
    view_.topRegionStyle = 0x8000;
    EXPECT_EQ(region->OnSetCursor(0, x, y, &view_), 0);
    view_.topRegionStyle = 0;
}

}  // namespace
