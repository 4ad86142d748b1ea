// The status bar: its panes from the session, the system-state and push-connection notices,
// the server list, and a picture.
#include <gtest/gtest.h>

#include "shell_ui_fixture.h"
#include "trading/notices.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/status_bars.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"

using namespace trading::shell;

namespace {

// Stands in for the session behind the status bar. The fields are public so that a test can read
// or change what the bar is told, and a connection request takes effect at once by moving the
// current index.
class FakeSources : public StatusSources {
  public:
    std::string date = "20261225";
    std::string state = "2";
    std::vector<std::string> servers = {"上海电信主站", "北京联通备用站"};
    int current = 0;
    // Every index the bar asked to connect to, in order; an empty list proves that no reconnection
    // was requested.
    std::vector<int> connects;
    std::string ExchangeDate() const override { return date; }
    std::string SystemStateName(const std::string& code) const override {
        if (code == "2") return "开市";
        // This name is much longer than the others so that the pane has to grow to show it.
        if (code == "9") return "系统已进入日终清算处理阶段";
        return "闭市";
    }
    std::string SystemState() const override { return state; }
    std::string Agency() const override { return "贵金属交易中心"; }
    std::vector<std::string> ServerNames() const override { return servers; }
    int CurrentServer() const override { return current; }
    bool ConnectServer(int index) override {
        connects.push_back(index);
        // The index moves before the call returns, so a bar that reads its sources again shows the
        // new server's name.
        current = index;
        return true;
    }
};

// Puts the fake sources in place around each test and makes bars on the fixture's host window.
class StatusBarTest : public shelltest::ShellUiTest {
  protected:
    void SetUp() override {
        ShellUiTest::SetUp();
        // The sources must be set before a bar is made, because the panes are filled from them.
        SetStatusSources(&sources);
        CHJStatusBar::RegisterWindowClass();
    }
    void TearDown() override {
        // The base teardown runs while the sources are still set; only then are they taken away,
        // before the fixture that owns them is destroyed.
        ShellUiTest::TearDown();
        SetStatusSources(nullptr);
    }
    // Creates the bar by its window class name, as a dialog or frame would, and then looks up the
    // object behind the handle. The result is null if the window was not made or is of another
    // type, so callers must check it first.
    CHJStatusBar* MakeBar(int width) {
        ui::HWND h = ui::CreateWindowEx(0, "MyStatusBar", "", ui::WS_CHILD | ui::WS_VISIBLE, 0,
                                        300, width, 22, host.m_hWnd, 1312);
        ui::MoveWindow(h, 0, 300, width, 22);
        auto* bar = dynamic_cast<CHJStatusBar*>(ui::Window::FromHandlePermanent(h));
        if (bar) bar->BuildPanes();
        Pump();
        return bar;
    }
    FakeSources sources;
};

}  // namespace

TEST_F(StatusBarTest, PanesComeFromTheSessionAndFollowItsNotices) {
    CHJStatusBar* bar = MakeBar(700);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Panes().size(), 5u);
    // The session gives the date as eight digits, and the pane adds the dashes: 20261225 becomes
    // 2026-12-25.
    EXPECT_EQ(bar->FindPane("TradeDate")->text, "交易日期：2026-12-25");
    EXPECT_EQ(bar->FindPane("SysState")->text, "系统状态：开市");
    EXPECT_EQ(bar->FindPane("Branch")->text, "所属代理机构：贵金属交易中心");
    EXPECT_EQ(bar->FindPane("Server")->text, "服务器：上海电信主站");
    EXPECT_EQ(bar->FindPane("HQState")->text, "行情连接状态：连接");
    // The bar must have entered itself in the session's window list under this kind, since that
    // list is how system-state notices find their windows.
    const auto kinds = trading::shell::SessionManager().Windows().Handles(trading::wndkind::kSysState);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), bar->m_hWnd), kinds.end());

    // A longer state widens its pane; a shorter one keeps the width.
    const int before = bar->FindPane("SysState")->width;
    trading::SysStateInfo info;
    info.exch_date = "20261226";
    // The fake sources still say state 2 and the old date, so the new texts below can only come
    // from the notice itself.
    info.m_sys_stat = "9";
    // The notice carries the address of a local record, which is valid here because SendMessage
    // returns only after the bar has handled it.
    EXPECT_EQ(bar->SendMessage(trading::kMsgSysState, ui::PackPtr(&info)), 1);
    EXPECT_EQ(bar->FindPane("SysState")->text, "系统状态：系统已进入日终清算处理阶段");
    EXPECT_EQ(bar->FindPane("TradeDate")->text, "交易日期：2026-12-26");
    EXPECT_GT(bar->FindPane("SysState")->width, before);
    const int wide = bar->FindPane("SysState")->width;
    info.m_sys_stat = "2";
    bar->SendMessage(trading::kMsgSysState, ui::PackPtr(&info));
    // The text is short again, but the pane keeps its widest size so far, so the panes beside it
    // do not jump back and forth.
    EXPECT_EQ(bar->FindPane("SysState")->width, wide);

    // The wParam is the connection state: 2 shows the pane as disconnected, 1 as connected.
    bar->SendMessage(trading::kMsgPushConnState, 2);
    EXPECT_EQ(bar->FindPane("HQState")->text, "行情连接状态：断开");
    bar->SendMessage(trading::kMsgPushConnState, 1);
    EXPECT_EQ(bar->FindPane("HQState")->text, "行情连接状态：连接");

    // The handle is copied first, so the search after the destruction does not have to read the
    // bar object.
    const ui::HWND h = bar->m_hWnd;
    ui::DestroyWindow(h);
    const auto after = trading::shell::SessionManager().Windows().Handles(trading::wndkind::kSysState);
    EXPECT_EQ(std::find(after.begin(), after.end(), h), after.end());
}

TEST_F(StatusBarTest, ServerListSwitchesOnlyToAnotherServer) {
    CHJStatusBar* bar = MakeBar(700);
    ASSERT_NE(bar, nullptr);
    const ui::Rect server = bar->FindPane("Server")->rect;
    // The click lands five pixels inside the server pane, using the rectangle the bar itself laid
    // out.
    ui::test::Click(bar->m_hWnd, ui::Point(server.left + 5, 10));
    Pump();
    ui::ComboBox& list = bar->ServerList();
    ASSERT_TRUE(list.m_hWnd);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetCurSel(), 0);
    // The current server again: no reconnection, the list closes.
    bar->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kServerListId, ui::CBN_SELCHANGE),
                     ui::LPARAM(list.m_hWnd));
    EXPECT_TRUE(sources.connects.empty());
    EXPECT_FALSE(ui::IsWindowVisible(list.m_hWnd));
    // The first choice closed the list, so it is opened again before another server is picked.
    bar->ShowServerList();
    // On Windows, a selection set from code sends no CBN_SELCHANGE, so the notice is sent by hand
    // afterwards.
    list.SetCurSel(1);
    bar->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kServerListId, ui::CBN_SELCHANGE),
                     ui::LPARAM(list.m_hWnd));
    // Exactly one request, for index 1: the earlier choice of the current server must have left
    // nothing here.
    EXPECT_EQ(sources.connects, std::vector<int>{1});
    EXPECT_EQ(bar->FindPane("Server")->text, "服务器：北京联通备用站");
    EXPECT_FALSE(ui::IsWindowVisible(list.m_hWnd));
}

// A wide bar shares its spare width among the panes, while a narrow one gives each pane its plain
// size and lets the rest run off the edge.
TEST_F(StatusBarTest, PictureSpreadsPanesAndCutsANarrowBar) {
    CHJStatusBar* bar = MakeBar(900);
    ASSERT_NE(bar, nullptr);
    ui::test::Image img = ui::test::RenderWindow(bar->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("status_bar")));
    int right = 0;
    for (const StatusPane& p : bar->Panes()) {
        shelltest::ExpectTextIn(img, p.rect, ui::RGB(0, 0, 0));
        // The text width plus 20 pixels is the least a pane may have; on this wide bar it may be
        // more.
        EXPECT_GE(p.rect.Width(), p.width + 20);
        right = p.rect.right;
    }
    // Up to 10 of the 900 pixels may stay unused at the right end, and no pane may pass it.
    EXPECT_GE(right, 890);  // the panes share the whole width
    EXPECT_LE(right, 900);

    CHJStatusBar* narrow = MakeBar(300);
    ASSERT_NE(narrow, nullptr);
    img = ui::test::RenderWindow(narrow->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("status_bar_narrow")));
    // At 300 pixels there is nothing to share, so every pane is exactly its text width plus 20,
    // even where that goes past the bar.
    for (const StatusPane& p : narrow->Panes()) EXPECT_EQ(p.rect.Width(), p.width + 20);
}
