// The main window's tab panels: their page lists from the user's settings, the tabs they build,
// the order panel's button and double click, and a picture.
#include <gtest/gtest.h>

#include "base/profile.h"
#include "shell_ui_fixture.h"
#include "trading/req_handler.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/tab_panels.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"

namespace {
// Turns a pointer into an integer so that it can travel in a message's wParam.
template <class T>
std::uintptr_t PtrValue(T* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}
}  // namespace

using namespace trading::shell;

namespace {

// A plain page window that notes each message number before the normal handling, so a test can ask
// afterwards whether a message arrived.
class Page : public ui::Window {
  public:
    std::vector<ui::UINT> got;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        got.push_back(m);
        return ui::Window::WindowProc(m, w, l);
    }
};

// Plays the main window's part for the panels: it supplies the pages and the order panel, keeps
// ownership of both, and counts the requests to float the order panel.
class Host : public TabPanelHost {
  public:
    explicit Host(ui::Window& owner, std::string ini) : owner_(owner), ini_(std::move(ini)) {}
    std::vector<TabPage> PagesFor(const std::string& tabSet) override {
        std::vector<TabPage> out;
        // The titles are read from the settings file on every call, so a rebuild sees changes made
        // since the panel was created.
        for (const std::string& title : PanelPageTitles(ini_, tabSet)) {
            auto& p = pages[title];
            // A page is made once per title and then reused, so a rebuild gets the same window
            // back and pointers held by a test stay good.
            if (!p) {
                p = std::make_unique<Page>();
                // The page starts without WS_VISIBLE; showing the selected one is the panel's
                // work.
                p->CreateEx(0, nullptr, title.c_str(), ui::WS_CHILD, 0, 0, 10, 10, owner_.m_hWnd, 0);
            }
            out.push_back({p.get(), title});
        }
        return out;
    }
    ui::Window* CreateOrderPanel(ui::Window* parent) override {
        order = std::make_unique<Page>();
        order->CreateEx(0, nullptr, "下单", ui::WS_CHILD, 0, 0, 10, 10, parent->m_hWnd, 0);
        return order.get();
    }
    void FloatOrderPanel() override { ++floats; }
    std::map<std::string, std::unique_ptr<Page>> pages;
    std::unique_ptr<Page> order;
    int floats = 0;

  private:
    // Only a reference is kept, so the owner window must outlive this host.
    ui::Window& owner_;
    std::string ini_;
};

class TabPanelsTest : public shelltest::ShellUiTest {
  protected:
    std::string Ini() { return dir_ + "demo.ini"; }
};

}  // namespace

TEST_F(TabPanelsTest, PageListsFollowTheSettingsAndTheStyle) {
    // Nothing has been written to the file yet, so this is the built-in list.
    EXPECT_EQ(PanelPageTitles(Ini(), "DownLeftTab"), (std::vector<std::string>{"持仓", "库存", "资金"}));
    // Each title ends with ^, and the last one must not produce an extra empty page.
    base::ProfileFile(Ini()).WriteString("Display", "DownLeftTab", "资金^持仓^");
    EXPECT_EQ(PanelPageTitles(Ini(), "DownLeftTab"), (std::vector<std::string>{"资金", "持仓"}));
    base::ProfileFile(Ini()).WriteString("Display", "UIStyle", "1");
    EXPECT_EQ(PanelPageTitles(Ini(), "UpRightTab").size(), 7u);
    // The list written above is still in the file, but style 1 overrides it and leaves the lower
    // panels empty.
    EXPECT_TRUE(PanelPageTitles(Ini(), "DownLeftTab").empty());
    EXPECT_TRUE(PanelPageTitles(Ini(), "DownRightTab").empty());
}

TEST_F(TabPanelsTest, ListPanelShowsItsPagesAndMarksWorkingOrders) {
    // The setting is written before the panel is created, because the tabs are built from it then.
    base::ProfileFile(Ini()).WriteString("Display", "DownLeftTab", "资金^持仓^");
    Host pages(host, Ini());
    CDownLeftPanel panel(pages);
    ASSERT_TRUE(panel.CreatePanel(&host));
    panel.MoveWindow(0, 0, 500, 200);
    panel.ShowWindow(ui::SW_SHOW);
    Pump();
    ASSERT_EQ(panel.Tabs().PageCount(), 2);
    EXPECT_EQ(panel.Tabs().Page(0), pages.pages["资金"].get());  // funds first, no storage
    EXPECT_TRUE(ui::IsWindowVisible(pages.pages["资金"]->m_hWnd));
    EXPECT_FALSE(ui::IsWindowVisible(pages.pages["持仓"]->m_hWnd));
    // The page was created with the bare title; the panel added two spaces on either side, so a
    // lookup by window text must allow for them.
    EXPECT_EQ(pages.pages["资金"]->GetWindowText(), "  资金  ");
    // A page with a working order marks its tab; null is refused; an unknown page changes nothing.
    Page* posi = pages.pages["持仓"].get();
    // The wParam is the page's address and the lParam sets the mark with 1 or clears it with 0;
    // the positions page is at tab 1.
    EXPECT_EQ(panel.Tabs().SendMessage(trading::kMsgActiveOrderMark, ui::WPARAM(PtrValue(posi)), 1), 0);
    EXPECT_EQ(panel.Tabs().TabColour(1), TabHighlightColour());
    EXPECT_EQ(panel.Tabs().SendMessage(trading::kMsgActiveOrderMark, 0, 1), -1);
    // A real window that the panel was never given, so the mark has no tab to go to.
    Page stranger;
    stranger.CreateEx(0, nullptr, "", ui::WS_CHILD, 0, 0, 1, 1, host.m_hWnd, 0);
    panel.Tabs().SendMessage(trading::kMsgActiveOrderMark, ui::WPARAM(PtrValue(&stranger)), 1);
    EXPECT_NE(panel.Tabs().TabColour(0), TabHighlightColour());
    panel.Tabs().SendMessage(trading::kMsgActiveOrderMark, ui::WPARAM(PtrValue(posi)), 0);
    EXPECT_NE(panel.Tabs().TabColour(1), TabHighlightColour());
    panel.Tabs().SetCurSel(1);
    // Setting the selection from code only moves the tab; this call then shows its page and hides
    // the previous one.
    panel.Tabs().ShowSelectedPage();
    EXPECT_TRUE(ui::IsWindowVisible(posi->m_hWnd));
    EXPECT_FALSE(ui::IsWindowVisible(pages.pages["资金"]->m_hWnd));
}

TEST_F(TabPanelsTest, RebuildingReplacesTheTabsAndFillsTheStripAtOnce) {
    Host pages(host, Ini());
    CDownLeftPanel panel(pages);
    ASSERT_TRUE(panel.CreatePanel(&host));
    panel.MoveWindow(0, 0, 500, 200);
    panel.ShowWindow(ui::SW_SHOW);
    Pump();
    ASSERT_EQ(panel.Tabs().GetItemCount(), 3);
    // The last tab is selected so that finding index 0 afterwards proves the rebuild reset it.
    panel.Tabs().SetCurSel(2);
    // The same list again: the same three tabs, the first selected and filling the page area.
    panel.Rebuild();
    ASSERT_EQ(panel.Tabs().GetItemCount(), 3);
    EXPECT_EQ(panel.Tabs().GetCurSel(), 0);
    ui::Rect area;
    panel.Tabs().GetClientRect(&area);
    // This turns the control's whole client area into the part left for pages below the tab strip,
    // which the first page must fill exactly.
    panel.Tabs().AdjustRect(false, &area);
    ui::Rect first;
    pages.pages["持仓"]->GetClientRect(&first);
    // No messages are pumped after the rebuild, so the page must already have its size when the
    // call returns.
    EXPECT_EQ(first.Width(), area.Width());
    EXPECT_EQ(first.Height(), area.Height());
    EXPECT_TRUE(ui::IsWindowVisible(pages.pages["持仓"]->m_hWnd));
    // The compact style gives the lower panels no pages: every tab goes.
    base::ProfileFile(Ini()).WriteString("Display", "UIStyle", "1");
    panel.Rebuild();
    EXPECT_EQ(panel.Tabs().GetItemCount(), 0);
}

TEST_F(TabPanelsTest, UpperLeftPanelCarriesTheOrderPanelAndItsMenuButton) {
    Host pages(host, Ini());
    CUpLeftPanel panel(pages);
    ASSERT_TRUE(panel.CreatePanel(&host));
    panel.MoveWindow(0, 0, 400, 300);
    panel.ShowWindow(ui::SW_SHOW);
    Pump();
    ASSERT_NE(panel.OrderPanel(), nullptr);
    // Creating the panel must also register the order panel as the session's single window number
    // 0.
    EXPECT_EQ(SessionManager().Windows().FindWnd(0), panel.OrderPanel()->m_hWnd);
    ui::Rect b;
    panel.MenuButton().GetWindowRect(&b);
    panel.ScreenToClient(&b);
    // The button is 50 by 18 and keeps 3 pixels from the right edge: 400 - 3 = 397, and 397 - 50 =
    // 347.
    EXPECT_EQ(b, ui::Rect(347, 1, 397, 19));
    panel.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kOrderMenuButton, ui::BN_CLICKED),
                      ui::LPARAM(panel.MenuButton().m_hWnd));
    Pump();
    // The menu button opens nothing itself; it sends the order panel a right click, so the panel
    // shows its own menu.
    EXPECT_NE(std::find(pages.order->got.begin(), pages.order->got.end(), ui::WM_RBUTTONDOWN),
              pages.order->got.end());
    // A double click on the panel must reach the host as one request to float the order panel.
    panel.SendMessage(ui::WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(pages.floats, 1);
    const ui::test::Image img = ui::test::RenderWindow(panel.m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("tab_panel_upper_left")));
    shelltest::ExpectTextIn(img, b, ui::RGB(0, 0, 0));
    // The registration belongs to the shared session, so it is cleared here before the order
    // panel's window goes away.
    SessionManager().SetSingleWnd(0, 0);
}
