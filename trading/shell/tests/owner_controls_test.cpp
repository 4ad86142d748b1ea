// The owner-drawn buttons and label, the code combo box and the list-window base.
#include <gtest/gtest.h>

#include "base/profile.h"
#include "shell_ui_fixture.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/code_combo.h"
#include "trading/shell/list_window_base.h"
#include "trading/shell/owner_buttons.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/system.h"

using namespace trading::shell;

// Checks the owner-drawn button, the code combo box and the list-window base as real child windows
// of the fixture's host. The button test moves the mouse and compares both the reported colours
// and the rendered pixels. The combo test refills one box several times, so each step depends on
// the selection left by the one before. The list test writes a column set to an ini file, then
// follows it through reload, the registry's message and the context menu.
class OwnerControlsTest : public shelltest::ShellUiTest {
  protected:
    // Takes a point in w's client area, since SetCursorPos wants screen coordinates.
    static void CursorAt(ui::Window& w, int x, int y) {
        ui::Point p(x, y);
        w.ClientToScreen(&p);
        ui::SetCursorPos(p.x, p.y);
    }
};

TEST_F(OwnerControlsTest, ColourButtonHoversAndShowsItsStates) {
    CGuiColorButton buy;
    ASSERT_TRUE(buy.Create("买入", ui::WS_VISIBLE | ui::BS_PUSHBUTTON,
                           ui::Rect(10, 10, 110, 40), &host, 500));
    buy.SetNormalColors(ui::RGB(220, 40, 40), ui::RGB(255, 255, 255));
    buy.SetHoverColors(ui::RGB(255, 90, 90), ui::RGB(255, 255, 0));
    CGuiColorButton radio;
    ASSERT_TRUE(radio.Create("开仓", ui::WS_VISIBLE | ui::BS_AUTORADIOBUTTON,
                             ui::Rect(120, 10, 220, 40), &host, 501));
    radio.SetCheck(1);
    Pump();
    EXPECT_EQ(buy.FaceColour(), ui::RGB(220, 40, 40));
    // A checked radio button shows the pressed colour without any hover.
    EXPECT_EQ(radio.FaceColour(), radio.pressedBackColor);

    ui::test::Image img = ui::test::RenderWindow(host.m_hWnd);
    // The part is the button's rectangle drawn in by 4 on each side, 92 by 22 or 2024 pixels.
    // Asking for 500 leaves room for the caption.
    EXPECT_GT(shelltest::CountColour(img, ui::Rect(14, 14, 106, 36), ui::RGB(220, 40, 40)), 500);

    CursorAt(host, 50, 25);
    // Both calls name the same spot: the button's corner is at 10,10 in the host, so the host's
    // 50,25 is the button's 40,15.
    ui::test::MouseMove(buy.m_hWnd, ui::Point(40, 15));
    Pump();
    EXPECT_TRUE(buy.IsHovered());
    EXPECT_EQ(buy.FaceColour(), ui::RGB(255, 90, 90));
    EXPECT_EQ(buy.TextColour(), ui::RGB(255, 255, 0));
    img = ui::test::RenderWindow(host.m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("colour_buttons")));
    EXPECT_GT(shelltest::CountColour(img, ui::Rect(14, 14, 106, 36), ui::RGB(255, 90, 90)), 500);
    // Leaving: the 10 ms poll restores the normal look.
    ui::test::MouseMove(host.m_hWnd, ui::Point(400, 300));
    // The wait ends on the condition or after 500 ms; the check after it tells which.
    ui::test::PumpUntil([&] { return !buy.IsHovered(); }, 500);
    EXPECT_FALSE(buy.IsHovered());

    buy.EnableWindow(false);  // disabled: the system colours whatever else holds
    EXPECT_EQ(buy.FaceColour(), ui::GetSysColor(ui::COLOR_BTNFACE));
    EXPECT_EQ(buy.TextColour(), ui::GetSysColor(ui::COLOR_GRAYTEXT));
}

TEST_F(OwnerControlsTest, CodeComboCarriesCodes) {
    CDataComb combo;
    ASSERT_TRUE(combo.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL,
                             ui::Rect(10, 10, 210, 200), &host, 600));
    EXPECT_EQ(combo.GetSelectedCode(), "");
    // Index -1 appends, as in Win32, so the items keep this order.
    combo.InsertCodeItem(-1, "黄金T+D", "Au(T+D)");
    combo.InsertCodeItem(-1, "白银T+D", "Ag(T+D)");
    combo.InsertCodeItem(-1, "黄金T+D(重复)", "Au(T+D)");
    EXPECT_TRUE(combo.SelectByCode("Au(T+D)"));
    EXPECT_EQ(combo.GetCurSel(), 0);  // the first of two
    EXPECT_EQ(combo.GetSelectedCode(), "Au(T+D)");
    // A code that is not found leaves the old selection alone.
    EXPECT_FALSE(combo.SelectByCode("Pt99.95"));
    EXPECT_EQ(combo.GetCurSel(), 0);
    // Items narrower than the box drop down at the box's width.
    combo.FitDropWidth();
    // The box was made from x 10 to x 210, hence 200.
    EXPECT_EQ(combo.GetDroppedWidth(), 200);

    FillOrderInstrCombo(combo, 3, false);
    EXPECT_EQ(combo.GetCount(), 6);
    combo.SelectByCode("4");
    // Filling replaces the items and then looks for the code chosen before.
    FillOrderInstrCombo(combo, 2, false);  // "4" is gone: back to "0"
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetSelectedCode(), "0");
    // Clears the selection as well, so the next fill has no earlier code to restore.
    combo.ResetItems();
    FillOrderInstrCombo(combo, 1, true);  // nothing chosen before and an empty item: none
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurSel(), -1);
    FillIdTypeCombo(combo, true);
    EXPECT_EQ(combo.GetCount(), 7);
    EXPECT_TRUE(combo.SelectByCode("h"));
    EXPECT_EQ(combo.GetLBText(combo.GetCurSel()), "护照");
}

namespace {

class QuoteList : public CListBaseDlg {
  public:
    // The set name picks the ini file with the columns; the page name is what the context menu
    // passes to openOptions.
    explicit QuoteList(ui::Window* parent) : CListBaseDlg(parent) {
        columnSetName = "Quotation";
        optionsPageName = "行情设置列";
    }
    int refills = 0;

  protected:
    // The base calls this after each column reload, so the count shows how many reloads took
    // place.
    void RefillRows() override { ++refills; }
};

// The hooks below are lambdas without captures, so they report through these globals.
std::vector<std::string> g_menu;
std::string g_opened;

}  // namespace

TEST_F(OwnerControlsTest, ListWindowReloadsItsColumnsAndOffersTheColumnPage) {
    AppSettings().SetAppDir(dir_);
    base::ProfileFile f(AppSettings().GetQueryConfigPath("Quotation"));
    // The folder must exist before the first WriteString can create the file in it.
    base::MakePath(dir_ + "QueryConfig");
    f.WriteString("Info", "AllColumnIDs", "instID∧name∧last∧");
    f.WriteString("Info", "AllColumnNames", "合约∧名称∧最新价∧");
    f.WriteString("Info", "AllColumnWidths", "60∧80∧70∧");
    f.WriteString("Info", "AllColumnAligns", "0∧0∧1∧");
    // Positions in the AllColumn lists, counted from 0: 0 and 2 pick instID and last. Each entry
    // ends with the separator.
    f.WriteString("Info", "UserColumnIndexs", "0∧2∧");

    // Both hooks are static and shared by all list windows, so they are put back at the end.
    const auto savedTrack = CListBaseDlg::trackMenu;
    const auto savedOpen = CListBaseDlg::openOptions;
    g_menu.clear();
    // Records the menu's texts and returns the column command as if the user had picked it, so no
    // menu loop runs.
    CListBaseDlg::trackMenu = [](ui::HMENU menu, ui::Point, ui::HWND) -> ui::UINT {
        for (int i = 0; i < ui::GetMenuItemCount(menu); ++i) g_menu.push_back(ui::GetMenuString(menu, ui::UINT(i), ui::MF_BYPOSITION));
        return kCmdChooseColumns;
    };
    CListBaseDlg::openOptions = [](ui::Window*, const std::string& page) { g_opened = page; };

    auto list = std::make_unique<QuoteList>(&host);
    ASSERT_TRUE(list->CreateList(&host));
    list->ReloadColumns("Quotation");
    EXPECT_EQ(list->Grid().ShownColumnIds(), (std::vector<std::string>{"instID", "last"}));
    EXPECT_EQ(list->refills, 1);
    f.WriteString("Info", "UserColumnIndexs", "1∧");
    // The column editor's message through the registry.
    shelltest::SendToKind(trading::wndkind::kColumnChooser, kMsgQuotationColumnsSaved, 0, 0);
    EXPECT_EQ(list->Grid().ShownColumnIds(), (std::vector<std::string>{"name"}));
    EXPECT_EQ(list->refills, 2);
    // An unknown set leaves no columns, but the rows are still refilled.
    list->ReloadColumns("NoSuchSet");
    EXPECT_TRUE(list->Grid().ShownColumnIds().empty());
    EXPECT_EQ(list->refills, 3);

    list->ShowContextMenu(ui::Point(100, 100));
    EXPECT_EQ(g_menu, std::vector<std::string>{"设置显示列"});
    EXPECT_EQ(g_opened, "行情设置列");

    // Kept for the search below, because the window is gone by then.
    const ui::HWND h = list->m_hWnd;
    list->DestroyWindow();
    // The registry must have dropped the handle, or later notices would go to a destroyed window.
    const auto left = SessionManager().Windows().Handles(trading::wndkind::kColumnChooser);
    EXPECT_EQ(std::find(left.begin(), left.end(), h), left.end());
    CListBaseDlg::trackMenu = savedTrack;
    CListBaseDlg::openOptions = savedOpen;
}
