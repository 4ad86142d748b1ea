// The splitter: clamping, the default position, and a resize keeping the fixed pane's size.
#include "trading/shell/splitter.h"

#include <gtest/gtest.h>

#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace {

using namespace trading::shell;

// Both functions work on plain numbers, so the limits can be checked without a window: the
// arguments end with the total length and the least sizes of the two panes.
TEST(SplitterTest, ClampAndDefaultPositions) {
    // The upper bound is 250 - 110 = 140, which lies under the lower bound of 200, so no position
    // can satisfy both panes and 230 comes back as 200.
    EXPECT_EQ(ClampSplit(230, 250, 200, 110), 200);  // too small: the lower bound wins
    EXPECT_EQ(ClampSplit(10, 1000, 200, 110), 200);
    // The second pane must keep 110, so the furthest position is 1000 - 110 = 890.
    EXPECT_EQ(ClampSplit(950, 1000, 200, 110), 890);
    EXPECT_EQ(DefaultSplit(true, 3, -1, 1000, 200, 110), 400);
    EXPECT_EQ(DefaultSplit(true, 0, 300, 1000, 200, 110), 300);
    // The same 300 now belongs to the second pane: 1000 - 300 = 700.
    EXPECT_EQ(DefaultSplit(true, 1, 300, 1000, 200, 110), 700);
    // With false, rule 0 gives 1000 - 280 = 720 and rule 1 gives 280 itself, the reverse of the
    // calls with true.
    EXPECT_EQ(DefaultSplit(false, 0, 280, 1000, 100, 110), 720);  // rules count from the other side
    EXPECT_EQ(DefaultSplit(false, 1, 280, 1000, 100, 110), 280);
    EXPECT_EQ(DefaultSplit(false, 7, 0, 1000, 100, 110), 500);
}

TEST(SplitterTest, ResizeKeepsTheLeftWidthAndTheBottomHeight) {
    ui::test::InitHeadless();
    ui::Window parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "p", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 1000, 600, 0, 0));
    ui::Window left, right, top, bottom;
    // The 10 by 10 size is only a placeholder; the splitter lays the panes out when it is created
    // over them.
    for (ui::Window* w : {&left, &right, &top, &bottom})
        ASSERT_TRUE(w->Create(nullptr, "", ui::WS_VISIBLE, ui::Rect(0, 0, 10, 10), &parent, 1));
    CSSplitter vertical;
    vertical.SetDefaultPos(0, 300);
    ASSERT_TRUE(vertical.Create(kSplitVertical, &parent, &left, &right, 4711,
                                ui::Rect(0, 0, 1000, 300), 100, 100));
    // The width falls from 1000 to 800, and the left pane must still be 300, so the right pane
    // bears the whole loss.
    vertical.MoveWindow(0, 0, 800, 300);
    ui::Rect r;
    left.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 300);
    CSSplitter horizontal;
    horizontal.SetDefaultPos(1, 200);  // bottom height 200
    ASSERT_TRUE(horizontal.Create(kSplitHorizontal, &parent, &top, &bottom, 4712,
                                  ui::Rect(0, 300, 1000, 600), 50, 50));
    horizontal.MoveWindow(0, 300, 1000, 280);
    bottom.GetWindowRect(&r);
    EXPECT_EQ(r.Height(), 200);
    horizontal.ShowBottomOnly();
    EXPECT_FALSE(top.IsWindowVisible());
    bottom.GetWindowRect(&r);
    // With the top pane hidden, the bottom one takes all 280 pixels, leaving no room for a bar.
    EXPECT_EQ(r.Height(), 280);
    parent.DestroyWindow();
}

TEST(SplitterTest, DraggingTheBarMovesThePanesAndEscapeLeavesThem) {
    ui::test::InitHeadless();
    ui::Window parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "p", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 600, 300, 0, 0));
    ui::Window left, right;
    for (ui::Window* w : {&left, &right})
        ASSERT_TRUE(w->Create(nullptr, "", ui::WS_VISIBLE, ui::Rect(0, 0, 10, 10), &parent, 1));
    CSSplitter splitter;
    splitter.SetDefaultPos(0, 200);
    ASSERT_TRUE(splitter.Create(kSplitVertical, &parent, &left, &right, 4713,
                                ui::Rect(0, 0, 600, 300), 100, 100));
    // The width is read from the window at each call, so it shows what the pane really got and not
    // what the splitter reports.
    auto leftWidth = [&] {
        ui::Rect r;
        left.GetWindowRect(&r);
        return r.Width();
    };
    ASSERT_EQ(leftWidth(), 200);
    // A mouse message carries x in the low word and y in the high word; y stays at 150, halfway
    // down the 300 pixel bar.
    auto at = [](int x) { return ui::MAKELPARAM(std::uint16_t(x), 150); };
    // Escape while dragging: nothing moves.
    splitter.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, at(201));
    splitter.SendMessage(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, at(350));
    // Escape comes before the button is released, so the release at 350 that follows must find no
    // drag to finish.
    splitter.SendMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    splitter.SendMessage(ui::WM_LBUTTONUP, 0, at(350));
    EXPECT_EQ(leftWidth(), 200);
    // A drag to 350 gives the left pane that width; one past the right minimum stops there.
    splitter.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, at(201));
    splitter.SendMessage(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, at(350));
    // The bar stood at 200 and was grabbed at 201, one pixel in, so a release at 351 must give 351
    // - 1 = 350.
    splitter.SendMessage(ui::WM_LBUTTONUP, 0, at(351));
    EXPECT_EQ(splitter.Position(), 350);
    splitter.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, at(351));
    // No mouse move comes before this release, so the release alone must set the position; 590 is
    // cut to 499, which leaves the right pane its 100.
    splitter.SendMessage(ui::WM_LBUTTONUP, 0, at(590));
    EXPECT_EQ(splitter.Position(), 600 - 100 - 1);
    parent.DestroyWindow();
}

}  // namespace
