/*
 * Drives a skinned scroll bar through a base-class reference and reads the results back from the
 * bar itself. Range and page are set first, since both decide how far the position may go
 * afterwards. A mouse press then has to arrive at the overridden notification, and the enabled and
 * visible states have to follow their calls in both directions.
 */
#include "shell/skin_scroll_bar.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "ui/commctrl.h"
#include "ui/test_driver.h"

namespace {

class NotingBar : public shell::CTavSkinScrollBarEx {
  public:
    std::vector<ui::Point> downs;
    void OnLButtonDownNotify(ui::UINT, ui::Point point) override { downs.push_back(point); }
};

using SkinScrollBarTest = shelltest::ShellTest;

TEST_F(SkinScrollBarTest, TheViewsCallsWorkOnTheBarsOwnScrollInformation) {
    ui::Window host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 200, 240, 0, 0));
    NotingBar bar;
    ASSERT_TRUE(bar.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::SBS_VERT, ui::Rect(), &host, 258));
    bar.MoveWindow(ui::Rect(10, 10, 25, 210));
    shell::CTavSkinScrollBarEx& calls = bar;  // as a table window holds it

    calls.SetScrollRange(0, 99, false);
    ui::SCROLLINFO page{};
    page.fMask = ui::SIF_PAGE;
    page.nPage = 10;
    EXPECT_TRUE(calls.SetScrollInfo(&page, false));
    struct Step {
        int pos, before, after;
    } steps[] = {{50, 0, 50}, {500, 50, 90}, {-3, 90, 0}};
    // With the range 0 to 99 and a page of 10 the last position is 99 - 10 + 1 = 90, so 500 ends
    // at 90 and -3 at 0. Each call returns the position before it.
    for (const Step& s : steps) {
        EXPECT_EQ(calls.SetScrollPos(s.pos), s.before) << s.pos;
        EXPECT_EQ(bar.GetInfo().nPos, s.after) << s.pos;
    }
    EXPECT_EQ(bar.GetInfo().nMax, 99);
    EXPECT_EQ(bar.GetInfo().nPage, 10u);
    EXPECT_FALSE(calls.SetScrollInfo(nullptr));

    ui::test::MouseDown(bar.GetSafeHwnd(), ui::Point(7, 100));
    ui::test::MouseUp(bar.GetSafeHwnd(), ui::Point(7, 100));
    Pump();
    ASSERT_EQ(bar.downs.size(), 1u);
    EXPECT_EQ(bar.downs[0], ui::Point(7, 100));

    EXPECT_TRUE(calls.EnableScrollBar(ui::ESB_DISABLE_BOTH));
    EXPECT_FALSE(bar.IsWindowEnabled());
    EXPECT_TRUE(calls.EnableScrollBar());
    EXPECT_TRUE(bar.IsWindowEnabled());
    calls.ShowScrollBar(false);
    EXPECT_FALSE(bar.IsWindowVisible());
    calls.ShowScrollBar();
    EXPECT_TRUE(bar.IsWindowVisible());
    host.DestroyWindow();
}

}  // namespace
