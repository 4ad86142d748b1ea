/*
 * Drives a tabbed page of child views through its calls, key messages, simulated clicks and
 * context menu, and checks which view is current, shown and still alive. A test builds the page
 * with Page(), adds views through factories from Colour(), and reads the strip's labels back with
 * Texts(). Pop-up menus are answered by a hook set through a free function, which is state outside
 * the fixture, so it has to be taken out again before the locals it captures are gone for good.
 */
#include "pages/tab_manager_page.h"

#include "pages/insert_content.h"
#include "pages_fixture.h"
#include "ui/dc.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// A view that fills itself with its colour.
class ColourView : public ui::Window {
  public:
    explicit ColourView(ui::COLORREF colour) : colour_(colour) {}
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::WM_PAINT) {
            ui::PaintDC dc(m_hWnd);
            ui::Rect r;
            GetClientRect(&r);
            dc.FillSolidRect(r, colour_);
            return 0;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }

  private:
    ui::COLORREF colour_;
};

// The returned factory holds the colour by value, so it can run after this call has ended. It
// ignores the parent it is given, and each run yields a new view.
CQXTabManagerView::ViewMaker Colour(ui::COLORREF c) {
    return [c](ui::Window*) { return std::make_unique<ColourView>(c); };
}

class TabManagerTest : public PagesTest {
  protected:
    // The hook goes first because it captures locals of a test body that has ended by now. The
    // page goes next, before the base teardown, since it was created as a child of Host().
    void TearDown() override {
        ui::test::SetMenuTrackHook(nullptr);
        page_.reset();
        PagesTest::TearDown();
    }
    // Each call replaces page_, so a reference from an earlier call dangles. It must run before
    // Texts(), which dereferences page_. The check is an EXPECT because ASSERT needs a function
    // that returns void.
    CQXTabManagerView& Page() {
        page_ = std::make_unique<CQXTabManagerView>();
        EXPECT_TRUE(page_->Create(Host(), ui::Rect(0, 0, 400, 240), 3));
        return *page_;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int i = 0; i < page_->GetTabStrip()->GetItemCount(); ++i)
            texts.push_back(page_->GetTabStrip()->GetItemPtr(i)->text);
        return texts;
    }
    std::unique_ptr<CQXTabManagerView> page_;
};

TEST_F(TabManagerTest, ViewsOfOneTitleAreNumberedAndOneIsShown) {
    CQXTabManagerView& page = Page();
    ui::Window* a1 = page.CreateChildView(Colour(0x0000C0), "报价", true);
    EXPECT_FALSE(page.GetTabStrip()->IsWindowVisible());  // one tab: no strip
    ui::Window* a2 = page.CreateChildView(Colour(0x00C000), "报价", false);
    ui::Window* b = page.CreateChildView(Colour(0xC00000), "走势", false);
    // With two views titled 报价 the first one is numbered too, not just the newcomer; 走势 has no
    // twin and stays bare.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"报价:1", "报价:2", "走势"}));
    EXPECT_TRUE(page.GetTabStrip()->IsWindowVisible());
    // The third argument made a1 current, and the two views added with false leave it so.
    EXPECT_EQ(page.GetCurrentView(), a1);
    EXPECT_TRUE(a1->IsWindowVisible());
    EXPECT_FALSE(a2->IsWindowVisible());
    EXPECT_FALSE(b->IsWindowEnabled());

    // + on the last tab goes to the first, - on the first to the last.
    page.ActivateTab(2);
    // With three tabs, 107 wraps from index 2 to 0, and 109 then wraps from 0 back to 2.
    page.SendMessage(ui::WM_KEYDOWN, 107, 0);
    EXPECT_EQ(page.GetCurrentView(), a1);
    page.SendMessage(ui::WM_KEYDOWN, 109, 0);
    EXPECT_EQ(page.GetCurrentView(), b);
    EXPECT_TRUE(b->IsWindowVisible());
    EXPECT_FALSE(a1->IsWindowVisible());

    // A click on a tab shows its view.
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(page.m_hWnd), PicturePath("tab_manager_page"));
    const ui::Rect& tab = page.GetTabStrip()->GetItemPtr(1)->rect;
    ui::test::Click(page.GetTabStrip()->m_hWnd, ui::Point((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(page.GetCurrentView(), a2);
    // The tab is found by its view and its whole text is replaced, number included: 报价:2 becomes
    // 单元.
    EXPECT_EQ(page.SetAnalysisUnitName("单元", a2), true);
    EXPECT_EQ(Texts()[1], "单元");
}

TEST_F(TabManagerTest, ClosingTabs) {
    CQXTabManagerView& page = Page();
    ui::Window* a = page.CreateChildView(Colour(1), "A", true);
    page.CreateChildView(Colour(2), "B", false);
    ui::Window* c = page.CreateChildView(Colour(3), "C", false);
    // The handle is copied while the view lives, because closing destroys the window and a must
    // not be dereferenced afterwards.
    const ui::HWND first = a->m_hWnd;
    // Closing the first (current) tab shows the new first.
    EXPECT_EQ(page.CloseActiveTab(), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(page.GetCurrentIndex(), 0);
    EXPECT_FALSE(ui::IsWindow(first));
    page.ActivateTab(1);
    EXPECT_EQ(page.GetCurrentView(), c);
    EXPECT_EQ(page.CloseActiveTab(), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B"}));
    EXPECT_FALSE(page.GetTabStrip()->IsWindowVisible());
    // A double click on the only tab closes nothing; closing it leaves no view.
    TabNotifyRecord dbl{kTabDoubleClicked, page.GetTabStrip()};
    EXPECT_EQ(page.RunMenuItem(0, &dbl), 0);
    EXPECT_EQ(page.ViewCount(), 1);
    // CloseActiveTab() answers 1 while a view is left, as twice above, and 0 once the last one has
    // gone.
    EXPECT_EQ(page.CloseActiveTab(), 0);
    EXPECT_EQ(page.ViewCount(), 0);
    EXPECT_EQ(page.GetCurrentView(), nullptr);
    EXPECT_EQ(page.GetTabStrip()->GetItemCount(), 0);
}

TEST_F(TabManagerTest, TheContextMenuMovesTheTabsAndViewsMoveToAnotherPage) {
    CQXTabManagerView& page = Page();
    page.CreateChildView(Colour(1), "A", true);
    page.CreateChildView(Colour(2), "B", false);
    int shown = 0;
    // The hook plays the user: its return value is the command picked from the pop-up. The count
    // shows whether a menu was opened at all.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall&) {
        ++shown;
        return kTabsOnTopCommand;
    });
    page.offersContextMenu = [] { return false; };
    TabNotifyRecord outside{kTabRightClickOutside, page.GetTabStrip()};
    // A veto from offersContextMenu gives 0 and opens no menu, which is why shown is only 1 after
    // both calls. With the callback empty the menu is offered.
    EXPECT_EQ(page.OnTabRightClick(ui::WPARAM(intptr_t(kTabRightClickOutside)), &outside), 0);
    page.offersContextMenu = nullptr;
    EXPECT_EQ(page.OnTabRightClick(ui::WPARAM(intptr_t(kTabRightClickOutside)), &outside), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(page.TabsOnTop());
    EXPECT_EQ(page.GetTabStrip()->GetTabStyle() & 0xF0000, kTabAtTop);
    ui::Rect strip;
    page.GetTabStrip()->GetWindowRect(&strip);
    // The window rectangle is in screen coordinates, so it is converted before its top can be
    // compared with the page's own upper edge.
    page.ScreenToClient(&strip);
    EXPECT_EQ(strip.top, 0);

    CQXTabManagerView target;
    ASSERT_TRUE(target.Create(Host(), ui::Rect(0, 0, 300, 200), 4));
    page.ActivateTab(1);
    // The active tab travels with the views: index 1 was current here and is current in target.
    EXPECT_TRUE(page.MoveViewsTo(target));
    EXPECT_EQ(page.ViewCount(), 0);
    EXPECT_EQ(target.ViewCount(), 2);
    EXPECT_EQ(target.GetCurrentIndex(), 1);
    EXPECT_EQ(target.GetTabStrip()->GetItemPtr(0)->text, "A");
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(TabManagerTest, TheContextMenuOffersTheInsertContentItemsOnceTheyExist) {
    CQXTabManagerView& page = Page();
    page.CreateChildView(Colour(1), "A", true);
    std::vector<std::string> texts;
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        // Cleared for each pop-up, so texts describes the latest menu only. The menu is read
        // inside the hook, while it is being tracked.
        texts.clear();
        for (int i = 0; i < ui::GetMenuItemCount(call.menu); ++i)
            texts.push_back(ui::GetMenuString(call.menu, ui::UINT(i), ui::MF_BYPOSITION));
        return 0u;
    });
    TabNotifyRecord outside{kTabRightClickOutside, page.GetTabStrip()};
    const ui::WPARAM where = ui::WPARAM(intptr_t(kTabRightClickOutside));
    ReleaseInsertContentItems();
    page.OnTabRightClick(where, &outside);
    EXPECT_EQ(texts, (std::vector<std::string>{"返回\tEsc", "", "标签顶部显示", "关闭当前页面"}));
    ui::Menu built;
    ASSERT_TRUE(built.CreatePopupMenu());
    // The built menu is never handed to the page. Building it creates the shared items that the
    // page's next context menu picks up, giving five entries in place of four.
    BuildInsertContentMenu(&built);
    page.OnTabRightClick(where, &outside);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], "插入内容");
    ui::test::SetMenuTrackHook(nullptr);
    ReleaseInsertContentItems();
}

}  // namespace
}  // namespace pagestest
