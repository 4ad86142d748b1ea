// The shared message box: its layout, its buttons and keys, the "do not show again" memory in
// again.ini, the modeless form and its look.
#include "common/ui/message_box.h"

#include <base/profile.h>
#include <ui/commctrl.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/menu.h>
#include <ui/message_box.h>
#include <ui/system.h>

#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// Tests the box in two ways: CTavDialogTemplate is examined without any window, and TavMessageBox
// is run for real with its user's actions scripted beforehand through OnBox.
class MessageBoxTest : public DialogBaseTest {
  protected:
    void TearDown() override {
        // A hook may hold references to a test's local variables, so it must not stay in place for
        // the next test.
        ui::test::SetMessageBoxHook(nullptr);
        DialogBaseTest::TearDown();
    }
    // Returns the first visible top-level window whose caption matches exactly, or 0. Hidden
    // windows are passed over.
    static HWND FindBox(const std::string& caption) {
        for (HWND h : GetTopLevelWindows())
            if (IsWindowVisible(h) && GetWindowText(h) == caption) return h;
        return 0;
    }
    // Runs `steps` on the box once it shows.
    static void OnBox(const std::string& caption, std::function<void(HWND)> steps) {
        // Call OnBox before TavMessageBox, since the modal call returns only once the box is
        // closed. Caption and steps are captured by value because OnBox itself has returned long
        // before they are used. If no box is found, the ASSERT keeps the steps from running on
        // window 0.
        Script::Get().Then([caption, steps] {
            const HWND box = FindBox(caption);
            ASSERT_NE(box, 0u) << caption;
            steps(box);
        }, 150);
    }
    // Sends the command a click on the button would cause. The box need not have a button with
    // that id, which the Escape test uses to send IDCANCEL to a box without Cancel.
    static void Press(HWND box, int id) {
        SendMessage(box, WM_COMMAND, WPARAM(id), LPARAM(GetDlgItem(box, id)));
    }
    // The pointer leads into the template's own item list, so use it only while the template
    // exists; nullptr means there is no such item.
    static const DialogItemDesc* Item(const CTavDialogTemplate& t, int id) {
        for (const DialogItemDesc& i : t.Items())
            if (i.id == id) return &i;
        return nullptr;
    }
};

TEST_F(MessageBoxTest, LayoutOfTheRemindAgainBox) {
    // 0x2000000 brings in the check box and 0x30 is the standard exclamation icon; the button set
    // is 0, a single OK.
    CTavDialogTemplate t("短", 0x2000030, false);
    const DialogItemDesc* icon = Item(t, kMbIconId);
    const DialogItemDesc* text = Item(t, kMbTextId);
    const DialogItemDesc* ok = Item(t, IDOK);
    const DialogItemDesc* check = Item(t, kMbCheckId);
    ASSERT_TRUE(icon && text && ok && check);
    // With a system icon of 32 by 32 the rectangle is (8, 8, 42, 42), two pixels larger each way
    // than the icon.
    EXPECT_EQ(icon->rect, Rect(8, 8, GetSystemMetrics(SM_CXICON) + 10, GetSystemMetrics(SM_CYICON) + 10));
    EXPECT_EQ(text->rect.left, 16 + GetSystemMetrics(SM_CXICON) + 8);
    EXPECT_EQ(check->text, "下次不再提示!");
    // The heights below the text are all measured from the button row. If that row starts at 50,
    // the check box runs from 85 to 101 and the dialog ends at 109, 8 pixels further down.
    const int rowTop = ok->rect.top;
    // The buttons sit 8 pixels below whichever reaches lower, text or icon, so a short text cannot
    // pull them up into the icon.
    EXPECT_EQ(rowTop, std::max(text->rect.bottom, icon->rect.bottom) + 8);
    EXPECT_EQ(check->rect, Rect(17, rowTop + 35, 137, rowTop + 51));
    EXPECT_EQ(t.DialogRect().bottom, rowTop + 59);
    // 137 is the right edge of the check box: a short text must not make the box too narrow for
    // it.
    EXPECT_GE(t.DialogRect().Width(), 137);
    EXPECT_EQ(ok->rect.Width(), 75);
    // The row is centred in the box as wide as it was before the check box.
    CTavDialogTemplate wide(std::string(60, 'W'), MB_OKCANCEL, false);
    const DialogItemDesc* first = Item(wide, IDOK);
    // Two buttons take 2 * 81 - 6 = 156 pixels, since the gap after the last one does not count.
    // In a box 500 wide the first would start at (500 - 156) / 2 = 172.
    EXPECT_EQ(first->rect.left, (wide.DialogRect().Width() - (2 * 81 - 6)) / 2);
    EXPECT_EQ(t.Style(), 0x90C80880u);
    EXPECT_FALSE(t.HasCancel());
    // A short text without icon or check box still makes a box 70 pixels high.
    CTavDialogTemplate plain("x", MB_OK, false);
    EXPECT_GE(plain.DialogRect().Height(), 70);
    EXPECT_EQ(CTavDialogTemplate("x", MB_SYSTEMMODAL, false).Style(), 0x90C80882u);
    // "下次不再询问!" wins over "下次不再提示!".
    EXPECT_EQ(Item(CTavDialogTemplate("x", 0x3000000, false), kMbCheckId)->text, "下次不再询问!");
}

// Checks that each button set gives the right buttons in the right order. An unknown set such as 7
// falls back to a single OK, and Help is counted as a button when the default is chosen.
TEST_F(MessageBoxTest, ButtonSetsAndTheDefaultButton) {
    struct Case {
        UINT type;
        std::vector<int> ids;
        int def;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO},
        {MB_YESNO | MB_DEFBUTTON4, {IDYES, IDNO}, IDYES},  // beyond the buttons: the first
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
        {8, {IDCONTINUE, IDABORT}, IDCONTINUE},
        {MB_OK | MB_HELP | MB_DEFBUTTON2, {IDOK, kMbHelpId}, kMbHelpId},
        {7, {IDOK}, IDOK},
    };
    for (const Case& c : cases) {
        CTavDialogTemplate t("文字", c.type, false);
        std::vector<int> ids;
        // Any real position is greater than -1, so the first button passes the order check and the
        // spacing check starts with the second.
        int left = -1;
        for (const DialogItemDesc& i : t.Items()) {
            if (i.kind != CTavDialogTemplate::kItemButton) continue;
            ids.push_back(i.id);
            EXPECT_GT(i.rect.left, left);
            // 75 pixels of button and 6 of gap.
            if (left >= 0) EXPECT_EQ(i.rect.left - left, 81);
            left = i.rect.left;
        }
        EXPECT_EQ(ids, c.ids) << c.type;
        EXPECT_EQ(t.DefaultButtonId(), c.def) << c.type;
    }
}

// The last argument names the section in again.ini. Ticking the check box stores "0" there, and
// later calls with the same section and flags are answered from the file.
TEST_F(MessageBoxTest, CheckedRemindAgainIsRememberedInAgainIni) {
    OnBox("提示", [](HWND box) {
        EXPECT_NE(GetDlgItem(box, kMbCheckId), 0u);
        EXPECT_EQ(GetWindowText(GetDlgItem(box, kMbCheckId)), "下次不再提示!");
        CheckDlgButton(box, kMbCheckId, 1);
        Press(box, IDOK);
    });
    EXPECT_EQ(TavMessageBox(0, "已切换到全屏状态。", "提示", 0x2000030, 0, false, "切换到全屏状态"),
              0x2000001);
    // The key is the flag 0x2000000 written in decimal; the icon bits 0x30 are not part of it.
    EXPECT_EQ(base::ReadProfileText("切换到全屏状态", "33554432", "", AgainFilePath()), "0");
    // The next call answers at once without a box.
    EXPECT_EQ(TavMessageBox(0, "已切换到全屏状态。", "提示", 0x2000030, 0, false, "切换到全屏状态"), 2);
    // Another key of the same section still shows.
    OnBox("提示", [](HWND box) { Press(box, IDOK); });
    // The flags 0x6000000 lead to another key, so the stored answer does not apply. The check box
    // is left alone this time and the result is plain IDOK.
    EXPECT_EQ(TavMessageBox(0, "x", "提示", 0x6000030, 0, false, "切换到全屏状态"), IDOK);
    // Without a section nothing is read or written.
    OnBox("提示", [](HWND box) {
        CheckDlgButton(box, kMbCheckId, 1);
        Press(box, IDOK);
    });
    // The flag for a ticked check box is still added to IDOK, giving 0x2000001, though there is
    // nowhere to remember it.
    EXPECT_EQ(TavMessageBox(0, "x", "提示", 0x2000000, 0, false, nullptr), 0x2000001);
}

TEST_F(MessageBoxTest, EscapeNeedsACancelButton) {
    OnBox("确认", [](HWND box) {
        Press(box, IDCANCEL);  // no Cancel: ignored
        EXPECT_TRUE(IsWindowVisible(box));
        // The close box in the title bar has to be off as well, as it would be another way out
        // without an answer.
        EXPECT_FALSE(IsSystemCloseEnabled(box));
        Press(box, IDOK);
    });
    EXPECT_EQ(TavMessageBox(0, "继续吗?", "确认", MB_OK | 0x1000000, 0, false, nullptr), IDOK);
    OnBox("确认", [](HWND box) {
        CheckDlgButton(box, kMbCheckId, 1);
        // KeyPress goes to the window with the focus, so the focus is first put inside the box.
        SetFocus(GetDlgItem(box, IDYES));
        ui::test::KeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(TavMessageBox(0, "继续吗?", "确认", MB_YESNOCANCEL | 0x1000000, 0, false, nullptr),
              IDCANCEL | 0x1000000);
}

TEST_F(MessageBoxTest, StopBoxThatIsSystemModalIsTheSystemsAndSkipsAgainIni) {
    std::vector<ui::test::MessageBoxCall> calls;
    // The hook answers in place of the system's box, so no window opens and no scripted steps are
    // needed.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& c) {
        calls.push_back(c);
        return IDOK;
    });
    EXPECT_EQ(TavMessageBox(0, "严重错误", "错误", MB_ICONHAND | MB_SYSTEMMODAL | 0x2000000, 0,
                            false, "严重"),
              IDOK);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "严重错误");
    // A section and the 0x2000000 flag were both passed, yet nothing may have been written.
    EXPECT_EQ(ReadSetting("again.ini"), "");
}

TEST_F(MessageBoxTest, EmptyCaptionIsTheApplicationTitle) {
    // The box is looked up by this very text, so the scripted press only succeeds if the empty
    // caption was replaced by the string 0xE000.
    GetResourceHandle()->AddString(0xE000, "行情分析系统");
    OnBox("行情分析系统", [](HWND box) { Press(box, IDOK); });
    EXPECT_EQ(TavMessageBox(0, "x", "", MB_OK), IDOK);
}

TEST_F(MessageBoxTest, ModelessBoxAnswersItsWindowAndOwnsItsFont) {
    // In the modeless form the return value is the window handle as an int, not a button id, and
    // the call returns while the box is still open.
    const int handle = TavMessageBox(0, "正在下载数据……", "下载", MB_OK | MB_ICONASTERISK, 0, true);
    const HWND box = HWND(handle);
    ASSERT_TRUE(IsWindow(box));
    ui::test::PumpUntilIdle(200);
    // The call has returned; the box still draws with its own font.
    const HFONT font = HFONT(SendMessage(GetDlgItem(box, kMbTextId), WM_GETFONT, 0, 0));
    LOGFONT lf;
    ASSERT_TRUE(GetObject(font, &lf));
    EXPECT_STREQ(lf.lfFaceName, "宋体");
    Press(box, IDOK);
    // The box may need pending messages to finish closing, so these are handled before the window
    // is checked.
    ui::test::PumpUntilIdle(100);
    EXPECT_FALSE(IsWindow(box));
}

TEST_F(MessageBoxTest, LooksRight) {
    ui::test::Image image;
    // Filled in by the steps while the box is open and examined afterwards. Capturing by reference
    // is sound because TavMessageBox returns only after the steps have run.
    Rect iconRect, okRect;
    OnBox("行情提示", [&](HWND box) {
        ui::test::PumpUntilIdle(100);
        // Everything has to be taken before Press, which closes the box and its controls.
        image = ui::test::RenderWindow(box);
        EXPECT_EQ(GetWindowText(GetDlgItem(box, kMbTextId)),
                  "伦敦金价格已突破您设定的预警价 2050.00，\r\n请注意风险。");
        GetWindowRect(GetDlgItem(box, kMbIconId), &iconRect);
        GetWindowRect(GetDlgItem(box, IDOK), &okRect);
        // The rectangles come in screen coordinates while the picture is searched in those of the
        // box. Each corner is converted as a point of its own, the first starting at left and the
        // second at right.
        ScreenToClient(box, reinterpret_cast<Point*>(&iconRect.left));
        ScreenToClient(box, reinterpret_cast<Point*>(&iconRect.right));
        ScreenToClient(box, reinterpret_cast<Point*>(&okRect.left));
        ScreenToClient(box, reinterpret_cast<Point*>(&okRect.right));
        Press(box, IDOK);
    });
    TavMessageBox(0, "伦敦金价格已突破您设定的预警价 2050.00，\r\n请注意风险。", "行情提示", 0x2000030);
    ASSERT_GT(image.width, 0);
    SavePicture(image, "message_box");
    EXPECT_GT(ColourCount(image), 4u);
    int iconPixels = 0;
    for (int y = iconRect.top; y < iconRect.bottom; ++y)
        for (int x = iconRect.left; x < iconRect.right; ++x)
            if (image.Pixel(x, y) != GetSysColor(COLOR_3DFACE)) ++iconPixels;
    EXPECT_GT(iconPixels, 50);  // the icon is drawn
    EXPECT_LE(okRect.right, image.width);
    EXPECT_LE(okRect.bottom, image.height);
}

}  // namespace
}  // namespace dlgbase
