// The options window and its pages, driven headless: the tree and the start page, Apply on the
// pages' change notice 1120, validation, storing on OK, the sound lists, and a picture.
#include <gtest/gtest.h>

#include "base/profile.h"
#include "shell_ui_fixture.h"
#include "trading/shell/options_dialog.h"
#include "trading/shell/option_pages.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/message_box.h"

using namespace trading::shell;

namespace {

// Runs the options window headless against an in-memory store and checks what its pages save. The
// fixture installs the store, the effect counters, the page makers and the message box hook before
// a test builds a COption, and removes them afterwards. A test selects a page by key, changes
// controls, sends the WM_COMMAND a user's action would cause and pumps the queue. Results are read
// from three sides: the ini file through Key, the options in the store, and the calls counted by
// Effects.
class MemoryOptions : public OptionStore {
  public:
    trading::UserOptions options;
    std::string ini;
    bool preOrder = true;
    bool stopPL = false;
    trading::UserOptions Get() const override { return options; }
    void Set(const trading::UserOptions& o) override { options = o; }
    std::string UserIni() const override { return ini; }
    bool PreOrderFeature() const override { return preOrder; }
    bool StopPLFeature() const override { return stopPL; }
};

class Effects : public OptionEffects {
  public:
    // style starts at -1 so that RelayoutMainPanel(0) can be told from no call at all.
    int swaps = 0, relayouts = 0, upper = 0, style = -1;
    void SwapOrderPane() override { ++swaps; }
    void RelayoutMainPanel(int s) override {
        ++relayouts;
        style = s;
    }
    void RelayoutUpperPanel() override { ++upper; }
};

// A column page as the column editor would be: it remembers what it edits.
class FakeColumnPage : public CModelessBaseDlg {
  public:
    explicit FakeColumnPage(ui::Window* parent) : CModelessBaseDlg(147, parent) {}
    void SetSubject(const std::string& s) override { subject = s; }
    std::string subject;
};

class OptionsDialogTest : public shelltest::ShellUiTest {
  protected:
    // The base SetUp has to run first: it fills dir_, from which the ini path is built.
    void SetUp() override {
        ShellUiTest::SetUp();
        store.ini = dir_ + "demo.ini";
        SetOptionStore(&store);
        SetOptionEffects(&effects);
        SetOptionPageMakers({[](ui::Window* p) { return new FakeColumnPage(p); }, nullptr});
        // Answers each box with OK at once, so that none waits for a user, and keeps its text.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& c) {
            boxes.push_back(c.text);
            return ui::IDOK;
        });
    }
    // The hooks point into this fixture object, so they must be gone before it is destroyed. They
    // are cleared ahead of the base TearDown, which destroys the windows still open.
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        SetOptionStore(nullptr);
        SetOptionEffects(nullptr);
        SetOptionPageMakers({});
        ShellUiTest::TearDown();
    }
    std::string Key(const char* section, const char* key) {
        return base::ProfileFile(store.ini).GetString(section, key, "<none>");
    }
    // Packs the message as a real button does: id in the low word, BN_CLICKED in the high word,
    // the button's handle in lParam. SendMessage returns once the handler has run; Pump then
    // delivers what was posted meanwhile.
    void ClickButton(COption& dlg, int id) {
        dlg.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(std::uint16_t(id), ui::BN_CLICKED),
                        ui::LPARAM(dlg.GetDlgItem(id)->m_hWnd));
        Pump();
    }
    MemoryOptions store;
    Effects effects;
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(OptionsDialogTest, StartPageSelectsItsItemAndMakesItsPage) {
    COption dlg("持仓-服务器", &host);
    ASSERT_TRUE(dlg.CreateModeless());
    Pump();
    EXPECT_EQ(dlg.SelectedKey(), "持仓-服务器");
    ui::HTREEITEM item = dlg.Tree().GetSelectedItem();
    // The label is shorter than the key, so an item cannot be found by its text alone.
    EXPECT_EQ(dlg.Tree().GetItemText(item), "持仓");
    EXPECT_EQ(dlg.Tree().GetItemText(dlg.Tree().GetParentItem(item)), "客户信息");
    auto* page = dynamic_cast<FakeColumnPage*>(dlg.CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->subject, "DeferPosi2");
    EXPECT_EQ(page->NotifyMessage(), 1133u);
    EXPECT_FALSE(dlg.ApplyEnabled());
    // No stop-loss item while the feature is off; an unknown key shows nothing.
    COption other("止盈止损", &host);
    // stopPL is false by default in MemoryOptions. The window is still created without a start
    // item.
    ASSERT_TRUE(other.CreateModeless());
    Pump();
    EXPECT_EQ(other.CurrentPage(), nullptr);
    EXPECT_EQ(other.SelectedKey(), "");
}

TEST_F(OptionsDialogTest, ApplyStoresTheCurrentPageAtOnce) {
    COption dlg("显示", &host);
    ASSERT_TRUE(dlg.CreateModeless());
    Pump();
    auto* page = dynamic_cast<COptionDisplay*>(dlg.CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(dlg.ApplyEnabled());  // loading the page changes nothing
    ui::DlgItemRef<ui::ComboBox> combo(page, 1047);
    EXPECT_EQ(combo->GetCount(), 2);
    // In Win32 a selection set from code raises no CBN_SELCHANGE, so the test sends that notice
    // itself.
    combo->SetCurSel(1);
    page->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1047, ui::CBN_SELCHANGE), ui::LPARAM(combo->m_hWnd));
    Pump();
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(dlg.ApplyEnabled());  // message 1120
    ClickButton(dlg, kOptionApply);
    // Index 1 of the combo travels to all three places: "1" in the ini file, 1 in the store, and
    // RelayoutMainPanel(1).
    EXPECT_EQ(Key("Display", "UIStyle"), "1");
    EXPECT_EQ(store.options.UIStyle, 1);
    EXPECT_EQ(effects.relayouts, 1);
    EXPECT_EQ(effects.style, 1);
    EXPECT_EQ(effects.swaps, 0);
    EXPECT_FALSE(dlg.ApplyEnabled());
    EXPECT_FALSE(page->IsModified());
    dlg.DestroyWindow();  // Cancel: what was applied stays
    EXPECT_EQ(Key("Display", "UIStyle"), "1");
}

TEST_F(OptionsDialogTest, LockTimeIsValidatedBeforeLeavingThePage) {
    COption dlg("显示", &host);
    ASSERT_TRUE(dlg.CreateModeless());
    Pump();
    ui::Window* page = dlg.CurrentPage();
    ASSERT_NE(page, nullptr);
    page->SetDlgItemText(1045, "");
    // SelectKey itself runs the page's check and returns false, leaving the selection where it
    // was.
    EXPECT_FALSE(dlg.SelectKey("下单"));  // the page keeps the user
    EXPECT_EQ(dlg.SelectedKey(), "显示");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "自动锁屏时间不能为空！");
    page->SetDlgItemText(1045, "10000");
    // Emptied so that the count below covers the OK attempt alone.
    boxes.clear();
    ClickButton(dlg, ui::IDOK);
    EXPECT_TRUE(ui::IsWindow(dlg.m_hWnd));  // OK does not close
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Key("Display", "ScreenTimeout"), "<none>");
    // The limit lies between the two values tried: 10000 is refused, 9999 passes.
    page->SetDlgItemText(1045, "9999");
    EXPECT_TRUE(dlg.SelectKey("下单"));
    EXPECT_NE(dynamic_cast<COptionOrder*>(dlg.CurrentPage()), nullptr);
}

TEST_F(OptionsDialogTest, OkStoresEveryVisitedPageAndTheSideEffects) {
    store.preOrder = false;
    store.options.ShowDeferMode = false;
    COption dlg("显示", &host);
    ASSERT_TRUE(dlg.CreateModeless());
    Pump();
    ASSERT_TRUE(dlg.SelectKey("下单"));
    Pump();
    ui::Window* order = dlg.CurrentPage();
    ASSERT_NE(order, nullptr);
    // Without the pre-order feature its two boxes are hidden but stored unchanged.
    EXPECT_FALSE(ui::IsWindowVisible(order->GetDlgItem(1052)->m_hWnd));
    EXPECT_FALSE(ui::IsWindowVisible(order->GetDlgItem(1060)->m_hWnd));
    // No click notice goes with this change, so OK has to store the box's state without one.
    ui::CheckDlgButton(order->m_hWnd, 1057, 0);  // "AlwayShowBS5" off
    ClickButton(dlg, ui::IDOK);
    // The display page was not edited, yet its values are written too: a visit is enough.
    EXPECT_EQ(Key("Display", "ScreenTimeout"), "0");
    EXPECT_EQ(Key("Display", "OrderPosition"), "1");
    EXPECT_EQ(Key("Display", "UIStyle"), "0");
    EXPECT_EQ(Key("Order", "ConfirmOrder"), "1");
    EXPECT_EQ(Key("Order", "ShowDeferMode"), "0");
    EXPECT_EQ(Key("Order", "PreOrderConfirm"), "1");
    EXPECT_EQ(Key("Order", "AlwayShowBS5"), "0");
    EXPECT_EQ(Key("Order", "ChiCnag_Click"), "0");  // the default: a click fills the panel
    EXPECT_EQ(Key("OrderModify", "ConfirmUnorder"), "<none>");  // never visited
    EXPECT_EQ(effects.upper, 1);
    // UIStyle was stored with the value it already had, so the main panel is not laid out again.
    EXPECT_EQ(effects.relayouts, 0);
}

TEST_F(OptionsDialogTest, SoundListsKeepAFilePathAsThirdItem) {
    // The stored text decides the selection: a path selects index 2, "s" index 1, and the
    // untouched match sound index 0.
    store.options.SoundAskSus = "/home/u/ding.wav";
    store.options.SoundAskFail = "s";
    // Takes the place of the file dialog: returning true means that a file was chosen, and path
    // carries it back.
    COptionTips::SetSoundFileChooser([](const std::string& folder, std::string& path) {
        EXPECT_NE(folder.find("Trade\\sounds\\"), std::string::npos);
        path = "/home/u/new.wav";
        return true;
    });
    COption dlg("提示及反馈", &host);
    ASSERT_TRUE(dlg.CreateModeless());
    Pump();
    ui::Window* page = dlg.CurrentPage();
    ASSERT_NE(page, nullptr);
    ui::DlgItemRef<ui::ComboBox> ask(page, 1303);
    ui::DlgItemRef<ui::ComboBox> fail(page, 1304);
    ui::DlgItemRef<ui::ComboBox> match(page, 1305);
    ASSERT_EQ(ask->GetCount(), 4);
    EXPECT_EQ(ask->GetLBText(2), "/home/u/ding.wav");
    EXPECT_EQ(ask->GetCurSel(), 2);
    EXPECT_EQ(fail->GetCurSel(), 1);
    EXPECT_EQ(match->GetCurSel(), 0);
    ask->SetCurSel(0);  // 不发声
    // Choosing a file for another event puts it third and selects it.
    match->SetCurSel(2);
    // Before a path is listed, index 2 is the entry that asks for a file. The chosen path takes
    // that index, which gives four items.
    page->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1305, ui::CBN_SELCHANGE), ui::LPARAM(match->m_hWnd));
    Pump();
    EXPECT_EQ(match->GetCount(), 4);
    EXPECT_EQ(match->GetCurSel(), 2);
    ClickButton(dlg, ui::IDOK);
    // The chooser is static and would otherwise stay set for later tests.
    COptionTips::SetSoundFileChooser(nullptr);
    EXPECT_EQ(Key("Order", "SoundAskSus"), "");
    EXPECT_EQ(Key("Order", "SoundAskFail"), "s");
    EXPECT_EQ(Key("Order", "SoundOrderMatch"), "/home/u/new.wav");
    EXPECT_EQ(store.options.SoundOrderMatch, "/home/u/new.wav");
    EXPECT_EQ(Key("Order", "TipsAskSus"), "1");
}

TEST_F(OptionsDialogTest, PictureOfTheOrderPage) {
    COption dlg("下单", &host);
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.ShowWindow(ui::SW_SHOW);
    Pump();
    const ui::test::Image img = ui::test::RenderWindow(dlg.m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("options_order")));
    ui::Rect apply;
    dlg.GetDlgItem(kOptionApply)->GetWindowRect(&apply);
    // GetWindowRect gives screen coordinates; the picture is searched in the dialog's client
    // coordinates.
    dlg.ScreenToClient(&apply);
    ui::Rect treeRect;
    dlg.Tree().GetWindowRect(&treeRect);
    dlg.ScreenToClient(&treeRect);
    EXPECT_LE(treeRect.bottom, apply.top);  // the tree and the buttons do not overlap
    // Passes when more than 8 pixels are near black but fewer than 70 % of the area. A part of 100
    // by 20 has 2000 pixels, so 9 to 1399 will do.
    shelltest::ExpectTextIn(img, treeRect, ui::RGB(0, 0, 0));
    ui::Window* page = dlg.CurrentPage();
    ASSERT_NE(page, nullptr);
    ui::Rect box;
    page->GetDlgItem(1053)->GetWindowRect(&box);
    dlg.ScreenToClient(&box);
    shelltest::ExpectTextIn(img, box, ui::RGB(0, 0, 0));
    page->GetDlgItem(1055)->GetWindowRect(&box);  // the radios inside their frame show
    dlg.ScreenToClient(&box);
    shelltest::ExpectTextIn(img, box, ui::RGB(0, 0, 0));
    ASSERT_TRUE(dlg.SelectKey("提示及反馈"));
    Pump();
    const ui::test::Image tips = ui::test::RenderWindow(dlg.m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(tips, shelltest::PicturePath("options_tips")));
    // The page is fetched again, because SelectKey has changed the current one since page was set.
    dlg.CurrentPage()->GetDlgItem(1302)->GetWindowRect(&box);
    dlg.ScreenToClient(&box);
    shelltest::ExpectTextIn(tips, box, ui::RGB(0, 0, 0));
    ASSERT_TRUE(dlg.SelectKey("显示"));
    Pump();
    ASSERT_TRUE(ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd),
                                  shelltest::PicturePath("options_display")));
}
