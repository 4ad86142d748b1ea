// The main trading form: its tab areas from the settings, and docked, the "系统" button with
// the main window's commands.
#include "trading/shell/trade_form.h"

#include <memory>

#include "base/app_profile.h"
#include "base/path.h"
#include "shell_ui_fixture.h"
#include "trading/shell/app_settings.h"
#include "ui/menu.h"
#include "ui/win_app.h"

using namespace trading::shell;

namespace {

// Remembers the start mode and the main window when the fixture is built, before a test changes
// them, and puts both back afterwards. The menu hook is removed first because it refers to a
// test's local variables.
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

// Gives a window's rectangle in its parent's client coordinates: the screen position of the
// parent's client origin is subtracted from the window's screen rectangle.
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
    // Mode 4 is the docked one; it is set before the form is created so that the layout follows
    // it.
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
    // The panel starts at 20 although the button is 22 wide, so the two overlap by 2 pixels.
    EXPECT_EQ(RectIn(form.MainPanel().m_hWnd, form.m_hWnd), ui::Rect(20, 0, 900, 400));
    // The tab areas of the default settings: orders above, positions, storage, funds and deals
    // below.
    EXPECT_EQ(form.MainPanel().Down().DownLeft().Tabs().GetItemCount(), 3);
    EXPECT_EQ(form.MainPanel().Down().DownRight().Tabs().GetItemCount(), 1);
    EXPECT_NE(form.FindTabWindow("报单流水"), nullptr);
    // An unknown title gives null and does not fall back to another tab.
    EXPECT_EQ(form.FindTabWindow("不存在"), nullptr);

    int items = 0;
    // The hook takes the place of the popup menu: it counts the items and returns a command as if
    // the user had picked it, so the test does not wait for input.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        items = ui::GetMenuItemCount(call.menu);
        return ui::UINT(1096);  // today's deals
    });
    form.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kFormSystemButton, ui::BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(items, 19);
    // Exactly one command must reach the main window, with the number picked from the menu in its
    // low word.
    ASSERT_EQ(host.Count(ui::WM_COMMAND), 1);
    EXPECT_EQ(ui::LOWORD(host.Of(ui::WM_COMMAND)[0].wParam), 1096u);
    // Leaving goes through the main window's questions.
    form.SendMessage(ui::WM_COMMAND, 1109, 0);
    Pump();
    // Command 1109 reaches the main window as a WM_CLOSE, so it can still ask before the program
    // ends.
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
    // Without the button, the panel starts at 0 and not at 20.
    EXPECT_EQ(RectIn(form.MainPanel().m_hWnd, form.m_hWnd), ui::Rect(0, 0, 900, 400));
}

// The stored text is the flags, the show command, the two corner points and the normal rectangle,
// ten numbers in that order.
TEST(TradeFormPlacement, StoredShownOrMaximisedAndItsLeastHeight) {
    ui::WINDOWPLACEMENT p;
    p.flags = 0;
    p.showCmd = ui::SW_SHOWMINIMIZED;
    p.ptMinPosition = ui::Point(-1, -1);
    p.ptMaxPosition = ui::Point(-8, -8);
    p.rcNormalPosition = ui::Rect(10, 20, 810, 620);
    EXPECT_EQ(TradeFormPlacementText(p), "0,5,-1,-1,-8,-8,10,20,810,620");  // minimised: shown
    p.flags = ui::WPF_RESTORETOMAXIMIZED;
    // The window is still minimised, but the flag says it would come back maximised, so the stored
    // command is 3 and not 5.
    EXPECT_EQ(TradeFormPlacementText(p), "2,3,-1,-1,-8,-8,10,20,810,620");
    p.flags = 0;
    p.showCmd = ui::SW_SHOWNORMAL;
    // A window that is not minimised keeps its own show command, here 1.
    EXPECT_EQ(TradeFormPlacementText(p), "0,1,-1,-1,-8,-8,10,20,810,620");
    EXPECT_EQ(TradeFormMinHeight(0), 380);
    EXPECT_EQ(TradeFormMinHeight(1), 280);
}

TEST_F(TradeFormTest, AsksItsLeastHeightAndStoresItsPlacementWhenDestroyed) {
    AppSettings().SetStartMode(0);
    // The program's application profile, where the placement goes.
    std::unique_ptr<ui::WinApp> app;
    // An application object is made only if the process has none yet; the pointer then keeps it
    // alive until the end of the test.
    if (!ui::GetApp()) app = std::make_unique<ui::WinApp>("Korvane");
    ui::GetApp()->SetProfile(base::MakeIniProfile(base::ProgramFolder() + "trade_form_app.ini"));
    // A null value removes the entry, so text left by an earlier run cannot satisfy the check
    // below.
    ui::GetApp()->WriteProfileString("TradeForm", "WindowPos", nullptr);
    {
        CZQTradeForm2Dlg form;
        ASSERT_TRUE(form.CreateIn(&host));
        form.MoveWindow(5, 6, 700, 400);
        ui::MINMAXINFO info{};
        form.SendMessage(ui::WM_GETMINMAXINFO, 0, ui::PackPtr(&info));
        EXPECT_EQ(info.ptMinTrackSize.y, TradeFormMinHeight(AppSettings().Options().UIStyle));
        // The placement is written while the window is being destroyed, so it must be read back
        // only after this.
        form.DestroyWindow();
    }
    const std::string stored = ui::GetApp()->GetProfileString("TradeForm", "WindowPos", "");
    // The rectangle is stored as edges, not as a size: 5 + 700 = 705 and 6 + 400 = 406. Only this
    // last part is compared, as the fields before it depend on the window's state.
    EXPECT_NE(stored.find(",5,6,705,406"), std::string::npos) << stored;
    ui::GetApp()->WriteProfileString("TradeForm", "WindowPos", nullptr);
}
