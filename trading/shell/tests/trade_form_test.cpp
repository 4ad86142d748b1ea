// The main trading form: its tab areas from the settings, and docked, the "系统" button with
// the main window's commands.
#include "trading/shell/trade_form.h"

#include "shell_ui_fixture.h"
#include "trading/shell/app_settings.h"
#include "ui/menu.h"

using namespace trading::shell;

namespace {

class TradeFormTest : public shelltest::ShellUiTest {
  protected:
    void TearDown() override {
        ui::test::SetMenuTrackHook(nullptr);
        AppSettings().SetStartMode(mode_);
        ui::SetMainWindow(main_);
        shelltest::ShellUiTest::TearDown();
    }
    int mode_ = AppSettings().StartMode();
    ui::HWND main_ = ui::GetMainWindow();
};

ui::Rect RectIn(ui::HWND hwnd, ui::HWND parent) {
    ui::Rect r;
    ui::GetWindowRect(hwnd, &r);
    ui::Point origin(0, 0);
    ui::ClientToScreen(parent, &origin);
    r.OffsetRect(-origin.x, -origin.y);
    return r;
}

}  // namespace

TEST_F(TradeFormTest, DockedFormCarriesTheSystemMenuAndPassesItsCommandsOn) {
    AppSettings().SetStartMode(4);
    // The main window the commands go to.
    ui::SetMainWindow(host.m_hWnd);
    CZQTradeForm2Dlg form;
    ASSERT_TRUE(form.CreateIn(&host));
    form.MoveWindow(0, 0, 900, 400);
    form.ShowWindow(ui::SW_SHOW);
    Pump();
    ui::test::SavePng(ui::test::RenderWindow(form.m_hWnd), shelltest::PicturePath("trade_form_docked"));

    ASSERT_TRUE(form.SystemButton().IsWindowVisible());
    EXPECT_EQ(RectIn(form.SystemButton().m_hWnd, form.m_hWnd), ui::Rect(0, 0, 22, 50));
    EXPECT_EQ(RectIn(form.MainPanel().m_hWnd, form.m_hWnd), ui::Rect(20, 0, 900, 400));
    // The tab areas of the default settings: orders above, positions, storage, funds and deals
    // below.
    EXPECT_EQ(form.MainPanel().Down().DownLeft().Tabs().GetItemCount(), 3);
    EXPECT_EQ(form.MainPanel().Down().DownRight().Tabs().GetItemCount(), 1);
    EXPECT_NE(form.FindTabWindow("报单流水"), nullptr);
    EXPECT_EQ(form.FindTabWindow("不存在"), nullptr);

    int items = 0;
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        items = ui::GetMenuItemCount(call.menu);
        return ui::UINT(1096);  // today's deals
    });
    form.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kFormSystemButton, ui::BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(items, 19);
    ASSERT_EQ(host.Count(ui::WM_COMMAND), 1);
    EXPECT_EQ(ui::LOWORD(host.Of(ui::WM_COMMAND)[0].wParam), 1096u);
    // Leaving goes through the main window's questions.
    form.SendMessage(ui::WM_COMMAND, 1109, 0);
    Pump();
    EXPECT_EQ(host.Count(ui::WM_CLOSE), 1);
}

TEST_F(TradeFormTest, StandAloneFormHasNoSystemButtonAndItsPanelFillsIt) {
    AppSettings().SetStartMode(0);
    CZQTradeForm2Dlg form;
    ASSERT_TRUE(form.CreateIn(&host));
    form.MoveWindow(0, 0, 900, 400);
    form.ShowWindow(ui::SW_SHOW);
    Pump();
    EXPECT_FALSE(form.SystemButton().IsWindowVisible());
    EXPECT_EQ(RectIn(form.MainPanel().m_hWnd, form.m_hWnd), ui::Rect(0, 0, 900, 400));
}
