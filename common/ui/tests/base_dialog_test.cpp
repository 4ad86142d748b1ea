// The common base dialog: modal runs on its own loop, show requests that make a modeless dialog
// modal, the modeless lifetime guarded by the creator's int, keys, the help key and the help
// glyph, shaded push buttons, and its look with Chinese texts.
#include "common/ui/base_dialog.h"

#include <ui/commctrl.h>
#include <ui/ddx.h>
#include <ui/dc.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/system.h>

#include "common/ui/context_help.h"
#include "common/ui/edit_base.h"
#include "common/ui/help_glyph.h"
#include "common/ui/shade_button.h"
#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

constexpr UINT kTemplateId = 26001;
constexpr UINT kHelpTemplateId = 26002;
constexpr int kPlain = 1003, kCheck = 1004, kRadio = 1005, kGroup = 1006, kFlat = 1007,
              kLabel = 1008;

DialogTemplate BaseTemplate(UINT id, std::uint32_t extraStyle = 0, std::uint32_t exStyle = 0) {
    DialogTemplate t;
    t.id = id;
    t.caption = "行情设置";
    t.style = kDialogStyle | extraStyle;
    t.exStyle = exStyle;
    t.cx = 200;
    t.cy = 110;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {
        LText("伦敦金价格提醒：", kLabel, 8, 8, 120, 10),
        GroupBox("提醒方式", kGroup, 8, 22, 120, 50),
        AutoCheckBox("下次不再提示!", kCheck, 14, 34, 100, 10),
        AutoRadioButton("声音提醒", kRadio, 14, 48, 100, 10),
        PushButton("应用", kPlain, 140, 22, 50, 14),
        PushButton("平面", kFlat, 140, 40, 50, 14, BS_FLAT),
        DefPushButton("确定", IDOK, 84, 88, 50, 14),
        PushButton("取消", IDCANCEL, 140, 88, 50, 14),
    };
    return t;
}

class BaseDialogTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        AddDialogTemplate(GetResourceHandle(), BaseTemplate(kTemplateId));
        AddDialogTemplate(GetResourceHandle(),
                          BaseTemplate(kHelpTemplateId, WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                       WS_EX_CONTEXTHELP));
    }
};

// Tells when it is deleted.
class SelfDeletingDialog : public CTavBaseDialog {
  public:
    SelfDeletingDialog(int* flag, bool* deleted) : CTavBaseDialog(kTemplateId), deleted_(deleted) {
        m_pModelessFlag = flag;
    }
    ~SelfDeletingDialog() override { *deleted_ = true; }

  private:
    bool* deleted_;
};

TEST_F(BaseDialogTest, ModalRunEndsWithTheButtonAndShadesOnlyPlainPushButtons) {
    CTavBaseDialog dlg(kTemplateId);
    bool checked = false;
    Script::Get().Then([&] {
        checked = true;
        EXPECT_TRUE(dlg.m_nFlags & WF_MODALLOOP);
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));  // shown at the first idle moment
        // Plain push buttons are shaded; the others keep their look.
        EXPECT_EQ(dlg.m_ctrlManager.GetCount(), 3u);
        EXPECT_NE(dlg.m_ctrlManager.Find(GetDlgItem(dlg.m_hWnd, kPlain)), nullptr);
        EXPECT_NE(dlg.m_ctrlManager.Find(GetDlgItem(dlg.m_hWnd, IDOK)), nullptr);
        for (int id : {kCheck, kRadio, kGroup, kFlat})
            EXPECT_EQ(dlg.m_ctrlManager.Find(GetDlgItem(dlg.m_hWnd, id)), nullptr) << id;
        EXPECT_EQ(GetWindowStyle(GetDlgItem(dlg.m_hWnd, IDOK)) & 0x0F, BS_OWNERDRAW);
        EXPECT_NE(SendMessage(dlg.m_hWnd, WM_GETICON, 1, 0), 0);
        SendMessage(dlg.m_hWnd, WM_COMMAND, IDOK, LPARAM(GetDlgItem(dlg.m_hWnd, IDOK)));
    }, 300);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dlg.m_hWnd, 0u);
    // A missing template creates nothing.
    CTavBaseDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(BaseDialogTest, ShowDialogMakesAModelessDialogModalUntilEnded) {
    CTavBaseDialog dlg(kTemplateId);
    ASSERT_TRUE(dlg.Create(kTemplateId));
    // Returns at once; the loop starts when the posted message is dispatched.
    EXPECT_EQ(dlg.ShowDialog(SW_SHOW), 0);
    EXPECT_FALSE(dlg.m_nFlags & WF_MODALLOOP);
    bool inLoop = false, ended = false;
    Script::Get().Then([&] {
        inLoop = (dlg.m_nFlags & WF_MODALLOOP) != 0;
        EXPECT_EQ(dlg.ShowDialog(kShowDialogOK), 0);
    });
    Script::Get().Then([&] { ended = true; }, 50);
    ASSERT_TRUE(Pump([&] { return ended; }));
    EXPECT_TRUE(inLoop);
    EXPECT_EQ(dlg.m_nModalResult, IDOK);
    EXPECT_FALSE(dlg.m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL));
    EXPECT_TRUE(dlg.IsWindow());  // the window stays
    // Once ended by a show request, the next show destroys the window right after showing it.
    EXPECT_EQ(dlg.ShowDialog(SW_SHOW), 0);
    EXPECT_FALSE(IsWindow(dlg.m_hWnd));
}

TEST_F(BaseDialogTest, ShowDialogCodes) {
    CTavBaseDialog dlg(kTemplateId);
    ASSERT_TRUE(dlg.Create(kTemplateId));
    const std::uint32_t style = dlg.GetStyle();
    for (int code : {7, 17, 19, 272, 274, -1}) EXPECT_EQ(dlg.ShowDialog(code), 0) << code;
    EXPECT_EQ(dlg.GetStyle(), style);
    // Cancel ends a running loop with 2; hide ends it at its next message.
    dlg.ShowDialog(SW_SHOW);
    bool ended = false;
    Script::Get().Then([&] { dlg.ShowDialog(kShowDialogCancel); });
    Script::Get().Then([&] { ended = true; }, 50);
    ASSERT_TRUE(Pump([&] { return ended; }));
    EXPECT_EQ(dlg.m_nModalResult, IDCANCEL);

    CTavBaseDialog hidden(kTemplateId);
    ASSERT_TRUE(hidden.Create(kTemplateId));
    hidden.ShowDialog(SW_SHOW);
    ended = false;
    Script::Get().Then([&] { hidden.ShowDialog(SW_HIDE); });
    Script::Get().Then([&] { ended = true; }, 50);
    ASSERT_TRUE(Pump([&] { return ended; }));
    EXPECT_FALSE(hidden.IsWindowVisible());
    EXPECT_FALSE(hidden.m_nFlags & WF_MODALLOOP);
    EXPECT_TRUE(hidden.IsWindow());

    // Without a window the show request runs the dialog modally.
    CTavBaseDialog modal(kTemplateId);
    Script::Get().Then([&] { modal.ShowDialog(kShowDialogOK); });
    EXPECT_EQ(modal.ShowDialog(SW_SHOW), IDOK);
}

TEST_F(BaseDialogTest, LeaveModalLoopWakesAndEndsTheLoop) {
    CTavBaseDialog dlg(kTemplateId);
    ASSERT_TRUE(dlg.Create(kTemplateId));
    dlg.ShowDialog(SW_SHOWNORMAL);
    bool ended = false;
    Script::Get().Then([&] { dlg.LeaveModalLoop(0); });
    Script::Get().Then([&] { ended = true; }, 50);
    ASSERT_TRUE(Pump([&] { return ended; }));
    EXPECT_EQ(dlg.m_nFlags, 0u);
    EXPECT_TRUE(dlg.IsWindow());
}

TEST_F(BaseDialogTest, ModelessOkClearsTheCreatorsFlagAndDeletesTheDialog) {
    int flag = 1;
    bool deleted = false;
    auto* dlg = new SelfDeletingDialog(&flag, &deleted);
    ASSERT_TRUE(dlg->Create(kTemplateId));
    const HWND hwnd = dlg->m_hWnd;
    SendMessage(hwnd, WM_COMMAND, IDOK, LPARAM(GetDlgItem(hwnd, IDOK)));
    Pump([&] { return deleted; });
    EXPECT_TRUE(deleted);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(IsWindow(hwnd));

    // With the flag already 0 the object is left to its owner.
    int zero = 0;
    bool gone = false;
    {
        SelfDeletingDialog owned(&zero, &gone);
        ASSERT_TRUE(owned.Create(kTemplateId));
        owned.DestroyWindow();
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}

// Records the F1 key messages that reach it.
class KeyDialog : public CTavBaseDialog {
  public:
    KeyDialog() : CTavBaseDialog(kTemplateId) {}
    int f1 = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_KEYDOWN && w == VK_F1) ++f1;
        return CTavBaseDialog::WindowProc(m, w, l);
    }
};

TEST_F(BaseDialogTest, F1AloneIsSwallowedShiftF1PassesOn) {
    KeyDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    MSG f1;
    f1.hwnd = dlg.m_hWnd;
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    EXPECT_TRUE(dlg.PreTranslateMessage(&f1));
    MSG keyf1 = f1;
    keyf1.message = WM_KEYF1;
    EXPECT_TRUE(dlg.PreTranslateMessage(&keyf1));
    EXPECT_EQ(dlg.f1, 0);
    {
        KeyStateOverride shift(VK_SHIFT, true);
        dlg.PreTranslateMessage(&f1);  // the dialog's own key handling dispatches it
    }
    EXPECT_EQ(dlg.f1, 1);
    // WM_HELP is consumed.
    EXPECT_EQ(SendMessage(dlg.m_hWnd, WM_HELP, 0, 0), 1);
}

TEST_F(BaseDialogTest, AnswersItsHelpKeyThroughOpenDataTip) {
    CTavBaseDialog dlg(kTemplateId);
    ASSERT_TRUE(dlg.Create(kTemplateId));
    std::string key;
    const LRESULT r = SendMessage(dlg.m_hWnd, GetOpenDataTipMessage(), 0, LPARAM(&key));
    EXPECT_EQ(r, LPARAM(&key));
    EXPECT_EQ(key, GetModuleHelpName() + "-26001");
    EXPECT_EQ(GetModuleHelpName(), "common_ui_tests");
    EXPECT_EQ(SendMessage(dlg.m_hWnd, GetOpenDataTipMessage(), 0, 0), 0);
}

TEST_F(BaseDialogTest, HelpGlyphClickShowsTheHelpTextAndCollectsNewKeys) {
    CTavBaseDialog plain(kTemplateId);
    ASSERT_TRUE(plain.Create(kTemplateId));
    EXPECT_FALSE(WantsHelpGlyph(plain.m_hWnd));

    CTavBaseDialog dlg(kHelpTemplateId);
    ASSERT_TRUE(dlg.Create(kHelpTemplateId));
    dlg.ShowWindow(SW_SHOW);
    ui::test::PumpUntilIdle(300);
    HWND glyph = 0;
    for (HWND h : GetChildWindows(dlg.m_hWnd))
        if (GetClassName(h) == "TavHelpGlyph") glyph = h;
    ASSERT_NE(glyph, 0u);
    EXPECT_TRUE(IsWindowVisible(glyph));
    Rect client, glyphRect;
    dlg.GetClientRect(&client);
    GetWindowRect(glyph, &glyphRect);
    dlg.ScreenToClient(&glyphRect);
    EXPECT_EQ(glyphRect.right, client.right - 2);
    EXPECT_EQ(glyphRect.Width(), 16);

    const std::string key = "[" + GetModuleHelpName() + "-26002]";
    WriteSetting("HelpID.cfg", "");
    ui::test::Click(glyph, Point(8, 8));
    ui::test::PumpUntilIdle(300);
    CQXDataTip* tip = GetActiveDataTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsWindowVisible());
    EXPECT_TRUE(tip->IsLocked());
    EXPECT_EQ(tip->m_strText, kNoHelpText);
    EXPECT_EQ(ReadSetting("HelpID.cfg"), "\r\n" + key + "\r\n");
    // A second click finds the key with no text: the same answer, nothing appended.
    tip->Hide();
    ui::test::Click(glyph, Point(8, 8));
    ui::test::PumpUntilIdle(300);
    EXPECT_EQ(ReadSetting("HelpID.cfg"), "\r\n" + key + "\r\n");
    // With a text the tip shows it.
    GetActiveDataTip()->Hide();
    WriteSetting("HelpID.cfg", key + "\r\n设置行情提醒的方式。\r\n[other]\r\nx");
    ui::test::Click(glyph, Point(8, 8));
    ui::test::PumpUntilIdle(300);
    ASSERT_NE(GetActiveDataTip(), nullptr);
    EXPECT_EQ(GetActiveDataTip()->m_strText, "设置行情提醒的方式。\r\n");
}

TEST_F(BaseDialogTest, ClicksOutsideTheHelpStripeGetDefaultProcessing) {
    CTavBaseDialog dlg(kHelpTemplateId);
    ASSERT_TRUE(dlg.Create(kHelpTemplateId));
    Rect w;
    dlg.GetWindowRect(&w);
    // In the stripe 74..58 pixels left of the right edge: help.
    SendMessage(dlg.m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION,
                MAKELPARAM(std::uint16_t(w.right - 60), std::uint16_t(w.top + 5)));
    ASSERT_NE(GetActiveDataTip(), nullptr);
    GetActiveDataTip()->Hide();
    // Just outside it: no help.
    SendMessage(dlg.m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION,
                MAKELPARAM(std::uint16_t(w.right - 58), std::uint16_t(w.top + 5)));
    EXPECT_EQ(GetActiveDataTip(), nullptr);
}

// Attaches its members to the template's items.
class ExchangeDialog : public CTavBaseDialog {
  public:
    ExchangeDialog() : CTavBaseDialog(kTemplateId) {}
    CTavShadeButton apply;
    CTavEdit plainCheck;  // any other control is plainly subclassed
    CTavShadeButton spare;
    int missingId = 0;
    void DoDataExchange(DataExchange* pDX) override {
        DDX_TavControl(pDX, kPlain, apply);
        DDX_TavControl(pDX, kCheck, plainCheck);
        if (missingId) DDX_TavControl(pDX, missingId, spare);
    }
};

TEST_F(BaseDialogTest, DataExchangeAttachesMembersOnce) {
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    EXPECT_EQ(dlg.apply.m_hWnd, GetDlgItem(dlg.m_hWnd, kPlain));
    EXPECT_EQ(GetWindowStyle(dlg.apply.m_hWnd) & 0x0F, BS_OWNERDRAW);
    EXPECT_EQ(dlg.plainCheck.m_hWnd, GetDlgItem(dlg.m_hWnd, kCheck));
    // The member took the button first: the manager leaves it alone.
    EXPECT_EQ(dlg.m_ctrlManager.Find(dlg.apply.m_hWnd), nullptr);
    EXPECT_TRUE(dlg.UpdateData(false));  // a second exchange attaches nothing again
    // A missing item is refused.
    dlg.missingId = 4711;
    DataExchange dx(&dlg, false);
    EXPECT_THROW(dlg.DoDataExchange(&dx), NotSupportedException);
}

TEST_F(BaseDialogTest, LooksRightWithChineseTexts) {
    CTavBaseDialog dlg(kHelpTemplateId);
    ASSERT_TRUE(dlg.Create(kHelpTemplateId));
    dlg.ShowWindow(SW_SHOW);
    dlg.GetDlgItem(kPlain)->SetFocus();
    ui::test::PumpUntilIdle(500);
    const ui::test::Image image = ui::test::RenderWindow(dlg.m_hWnd);
    SavePicture(image, "base_dialog");
    ASSERT_GT(image.width, 0);
    EXPECT_GT(ColourCount(image), 5u);
    // The shaded OK button: a black frame, the face colour inside.
    Rect ok;
    GetWindowRect(GetDlgItem(dlg.m_hWnd, IDOK), &ok);
    dlg.ScreenToClient(&ok);
    EXPECT_EQ(image.Pixel(ok.left, ok.top + ok.Height() / 2), RGB(0, 0, 0));
    EXPECT_EQ(image.Pixel(ok.right - 1, ok.top + 2), RGB(0, 0, 0));
    EXPECT_EQ(image.Pixel(ok.left + 2, ok.top + 2), GetSysColor(COLOR_BTNFACE));
    // The focused button is filled with the info-tip colour.
    Rect plain;
    GetWindowRect(GetDlgItem(dlg.m_hWnd, kPlain), &plain);
    dlg.ScreenToClient(&plain);
    EXPECT_EQ(image.Pixel(plain.left + 2, plain.top + 2), GetSysColor(COLOR_INFOBK));
    // Each caption drew dark pixels inside its button.
    auto darkInside = [&](const Rect& r) {
        int dark = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (image.Pixel(x, y) == GetSysColor(COLOR_BTNTEXT)) ++dark;
        return dark;
    };
    EXPECT_GT(darkInside(ok), 10);
    EXPECT_GT(darkInside(plain), 10);
}

}  // namespace
}  // namespace dlgbase
