/*
 * Checks the bars that separate linked panes: how they move pane edges, how far they may be
 * dragged, and when they show their cursor. Panes belong to a region and are linked to the
 * splitter as lying before or after it; RecalcPosition then carries the splitter's position over
 * to their inner edges. A drag runs inside OnLButtonDown, which takes messages from the queue
 * until one ends it, so the whole mouse sequence has to be posted before that call.
 */
#include "regions/splitters.h"

#include <gtest/gtest.h>

#include "regions/region_base.h"
#include "regions_test_env.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

namespace {

using regions_test::RegionsTest;
using regions_test::WindowView;

// Makes the two adding functions public so that a test can fill a region directly.
class TestRegion : public CCutRegion {
  public:
    using CCutRegion::AddFigure;
    using CCutRegion::AddHelper;
};

// Two panes stacked (100-200 and 204-300) with a horizontal splitter between them.
struct Stack {
    // With a null view the panes and the splitter use the quiet one instead. The region takes
    // ownership of all three objects, and the raw pointers kept here are valid only while it holds
    // them.
    explicit Stack(CQXView* view) {
        top = region.AddFigure(std::make_unique<CQXDrawObj>(ui::Rect(0, 100, 400, 200)));
        bottom = region.AddFigure(std::make_unique<CQXDrawObj>(ui::Rect(0, 204, 400, 300)));
        splitter = static_cast<CDrawYSplitter*>(region.AddHelper(
            std::make_unique<CDrawYSplitter>(ui::Rect(0, 200, 400, 203), view, &region)));
        top->SetView(view ? view : &quiet);
        bottom->SetView(view ? view : &quiet);
        if (!view) splitter->SetView(&quiet);
        splitter->AddVertLinkBefore(top);
        splitter->AddVertLinkAfter(bottom);
    }
    // Declared before the region and therefore destroyed after it, so the figures never outlive
    // the view they point to.
    WindowView quiet;  // a view without a window
    TestRegion region;
    CQXBase* top;
    CQXBase* bottom;
    CDrawYSplitter* splitter;
};

TEST_F(RegionsTest, SplittersMoveTheirNeighboursInnerEdges) {
    WindowView view;
    TestRegion region;
    auto* left = region.AddFigure(std::make_unique<CQXDrawObj>(ui::Rect(0, 0, 150, 100)));
    auto* right = region.AddFigure(std::make_unique<CQXDrawObj>(ui::Rect(250, 0, 400, 100)));
    auto* gone = region.AddFigure(std::make_unique<CQXDrawObj>(ui::Rect(0, 0, 10, 10)));
    for (CQXBase* pane : {left, right, gone}) pane->SetView(&view);
    CDrawXSplitter x(ui::Rect(203, 0, 200, 100), &view, &region);  // given reversed
    // -1 means that nothing is linked on that side; true asks for the side before the splitter and
    // false for the side after it.
    EXPECT_EQ(x.GetFirstLink(true), -1);
    EXPECT_EQ(x.OnLButtonDown(0, 200, 50, nullptr), 0);  // no neighbours: no drag
    x.AddHorzLinkBefore(left);
    x.AddHorzLinkAfter(right);
    x.AddHorzLinkAfter(gone);
    region.Children().pop_back();  // its object is no longer a child: skipped
    x.RecalcPosition();
    // The reversed 203-200 is put in order as 200-203, and the panes end one pixel clear of it:
    // 200 - 1 = 199 and 203 + 1 = 204.
    EXPECT_EQ(left->GetRect(), ui::Rect(0, 0, 199, 100));
    EXPECT_EQ(right->GetRect(), ui::Rect(204, 0, 400, 100));
    EXPECT_EQ(gone->GetRect(), ui::Rect(0, 0, 10, 10));
    EXPECT_EQ(x.GetFirstLink(true), int64_t(left->GetId()));
    EXPECT_TRUE(x.IsLinked(right->GetId(), false));
    EXPECT_FALSE(x.IsLinked(right->GetId(), true));
    EXPECT_EQ(x.GetState(1), 0);  // a vertical splitter takes part only when its owner says so

    Stack s(nullptr);
    EXPECT_EQ(s.splitter->GetState(1), 1);
    s.splitter->RecalcPosition();
    // Here both edges follow the splitter's top: 200 for the pane above and 201 for the one below.
    EXPECT_EQ(s.top->GetRect(), ui::Rect(0, 100, 400, 200));
    EXPECT_EQ(s.bottom->GetRect(), ui::Rect(0, 201, 400, 300));
    // Clearing the links also empties the rectangle and takes the splitter out of the layout, as
    // the state of 0 shows.
    s.splitter->ClearSplitLinks();
    EXPECT_FALSE(s.splitter->HasLinks());
    EXPECT_TRUE(s.splitter->GetRect().IsRectEmpty());
    EXPECT_EQ(s.splitter->GetState(1), 0);
}

TEST_F(RegionsTest, DragBoundsKeepTenPixelsFromTheNeighboursOuterEdges) {
    Stack s(nullptr);
    ui::Rect bounds;
    ASSERT_EQ(s.splitter->GetDragBounds(&bounds, 0, 0), 1);
    EXPECT_EQ(bounds.top, 110);
    EXPECT_EQ(bounds.bottom, 290);
    // Panes too small to leave any room.
    s.top->SetRect(ui::Rect(0, 195, 400, 200));
    // The limits would now be 195 + 10 = 205 and 206 - 10 = 196, which cross, so the answer is 0.
    s.bottom->SetRect(ui::Rect(0, 204, 400, 206));
    s.splitter->SetRect(ui::Rect(0, 200, 400, 200));
    EXPECT_EQ(s.splitter->GetDragBounds(&bounds, 0, 0), 0);
}

TEST_F(RegionsTest, DraggingASplitterMovesItByTheMouseAndKeepsAnEscapedPosition) {
    ui::Window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "page", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 400, 400,
                                0, 0));
    const ui::HWND hwnd = window.GetSafeHwnd();
    // The answer is 1 when the drag leaves the splitter in a new place and 0 when it ends where it
    // began. In the first case the last move wins: 240, not 220.
    const struct {
        std::vector<int> moves;  // y positions of the mouse
        unsigned end;
        int answer;
        int splitterTop;
    } cases[] = {
        {{220, 240}, ui::WM_LBUTTONUP, 1, 240},
        {{150}, ui::WM_KEYDOWN, 1, 150},  // Escape keeps the position reached
        {{210}, ui::WM_RBUTTONDOWN, 0, 200},  // back where it started
        {{}, ui::WM_LBUTTONUP, 0, 200},
    };
    for (const auto& c : cases) {
        WindowView view(hwnd);
        // A new stack for each case puts the splitter back at 200.
        Stack s(&view);
        for (int y : c.moves) {
            ui::PostMessage(hwnd, ui::WM_KEYDOWN, 'A', 0);  // other keys are ignored
            ui::PostMessage(hwnd, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MAKELPARAM(10, uint16_t(y)));
        }
        // For the case ended by the right button, the mouse first returns to the height where it
        // was pressed, so the net movement is zero.
        if (c.answer == 0 && !c.moves.empty())
            ui::PostMessage(hwnd, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MAKELPARAM(10, 200));
        ui::PostMessage(hwnd, c.end, c.end == ui::WM_KEYDOWN ? ui::VK_ESCAPE : 0, 0);
        // Pressed at y 200 on a splitter whose top is 200, so the top ends at the last mouse
        // position.
        EXPECT_EQ(s.splitter->OnLButtonDown(ui::MK_LBUTTON, 10, 200, &view), c.answer);
        EXPECT_EQ(s.splitter->GetRect().top, c.splitterTop);
        EXPECT_EQ(s.top->GetRect().bottom, c.splitterTop);
        // The mouse capture has to be released however the drag ends, or other windows would get
        // no mouse input.
        EXPECT_EQ(ui::GetCapture(), 0u);
    }
    window.DestroyWindow();
}

TEST_F(RegionsTest, SplitterCursorOnlyWhenVisibleAndAsked) {
    Stack s(nullptr);
    EXPECT_EQ(s.splitter->OnSetCursor(0, 0, 0, nullptr), 1);
    EXPECT_NE(ui::GetCursor(), ui::HCURSOR(0));
    // A nonzero first argument declines the cursor even though the splitter is visible.
    EXPECT_EQ(s.splitter->OnSetCursor(1, 0, 0, nullptr), 0);
    s.splitter->AddStyle(kStyleZoomHidden);
    EXPECT_EQ(s.splitter->OnSetCursor(0, 0, 0, nullptr), 0);
}

}  // namespace
