// Dialogs from templates: creation in dialog units with the template's font, the modal run with
// its owner disabled, nesting, and the keys of the dialog manager.
#include <gtest/gtest.h>

#include "dlg_test_util.h"
#include "ui/dialog.h"

namespace dlgtest {
namespace {

// Builds dialogs from one template and runs them modeless through CreateIndirect or modal through
// InitModalIndirect and DoModal. Since DoModal blocks until the dialog ends, modal tests start a
// Script first; its steps run inside the message loop, sending keys in one step and checking their
// effect in a later one. KeyDialog records what reaches it, and the dialog's result comes back
// from DoModal or, for a modeless dialog, stays in m_nModalResult.
constexpr int kLabel = 1001, kName = 1002, kCheck = 1003, kRadioA = 1010, kRadioB = 1011,
              kRadioC = 1012, kOff = 1004, kHidden = 1005, kApply = 1006, kNote = 1020;

DialogTemplate KeysTemplate() {
    DialogTemplate t;
    t.id = 700;
    t.caption = "测试对话框";
    // The style leaves out WS_VISIBLE. A modal run shows the dialog by itself at its first idle
    // moment, which is why scripts wait for IsWindowVisible before they send keys.
    t.style = kDialogStyle | DS_CENTER;
    t.cx = 200;
    t.cy = 120;
    t.fontFace = "宋体";
    t.pointSize = 9;
    const std::uint32_t V = WS_VISIBLE;
    // The order carries meaning. The label stands right before the edit that its mnemonic leads
    // to, the WS_GROUP flags fence off the three radios, and one test changes the name edit's
    // style as items[1], so that position must be kept.
    t.items = {
        Control("&Name:", kLabel, kTestStatic, V | WS_GROUP, 7, 7, 40, 8),
        Control("", kName, kTestEdit, V | WS_TABSTOP | WS_BORDER, 50, 6, 100, 12),
        Control("&Check", kCheck, kTestButton, V | WS_TABSTOP | kBsAutoCheck, 7, 24, 60, 10),
        Control("A", kRadioA, kTestButton, V | WS_GROUP | WS_TABSTOP | kBsAutoRadio, 7, 40, 30, 10),
        Control("B", kRadioB, kTestButton, V | kBsAutoRadio, 40, 40, 30, 10),
        Control("C", kRadioC, kTestButton, V | kBsAutoRadio, 73, 40, 30, 10),
        Control("Off", kNote, kTestStatic, V | WS_GROUP, 7, 56, 40, 8),
        Control("", kOff, kTestEdit, V | WS_TABSTOP | WS_DISABLED, 50, 55, 60, 12),
        Control("", kHidden, kTestEdit, WS_TABSTOP, 120, 55, 60, 12, 0, WS_VISIBLE),
        Control("确定", IDOK, kTestButton, V | WS_GROUP | WS_TABSTOP | kBsDefPush, 36, 100, 50, 14),
        Control("取消", IDCANCEL, kTestButton, V | WS_TABSTOP | kBsPush, 90, 100, 50, 14),
        Control("&Apply", kApply, kTestButton, V | WS_TABSTOP | kBsPush, 144, 100, 50, 14),
    };
    return t;
}

// Commands are logged in order, so a test can tell how often Apply was pressed as well as that it
// was. onInit lets a test act inside initialisation, the earliest point at which the controks
// exist.
class KeyDialog : public Dialog {
  public:
    std::vector<int> commands;
    int inits = 0;
    LPARAM initLParam = -1;
    std::function<void()> onInit;

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override {
        ++inits;
        // Read before the base call, while WM_INITDIALOG is still the message being handled; its
        // lParam is the creation parameter.
        const MSG* m = GetCurrentMessage();
        if (m) initLParam = m->lParam;
        const bool r = Dialog::OnInitDialog();
        // Runs after the base class has finished, so the hook can change controls or end the
        // dialog without being overridden by the default setup.
        if (onInit) onInit();
        return r;
    }
    void OnApply() { commands.push_back(kApply); }
};

// Apply is the one command handled here. OK and Cancel fall through to Dialog, whose handlers end
// the dialog.
BEGIN_MESSAGE_MAP(KeyDialog, Dialog)
ON_COMMAND(kApply, OnApply)
END_MESSAGE_MAP()

using DialogCreateTest = DialogTest;

TEST_F(DialogCreateTest, ItemsComeFromTheTemplateInUnitsOfItsFont) {
    ResourceModule* mod = GetResourceModule("DlgTest");
    AddDialogTemplate(mod, KeysTemplate());
    // The lookup by id 700 relies on this scope, so it has to stay alive while the template is
    // being searched for.
    ResourceScope scope(mod);
    ASSERT_NE(FindDialogTemplate(700), nullptr);

    KeyDialog dlg;
    // Only the address matters: it must arrive unchanged as the lParam of WM_INITDIALOG. The value
    // 7 is not read.
    int param = 7;
    ASSERT_TRUE(dlg.CreateIndirect(*FindDialogTemplate(700), nullptr, &param));
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.initLParam, ui::PackPtr(&param));
    // The class name that Windows gives its standard dialogs.
    EXPECT_EQ(dlg.GetClassName(), "#32770");
    EXPECT_EQ(dlg.GetWindowText(), "测试对话框");
    EXPECT_FALSE(dlg.IsWindowVisible());  // the template has no WS_VISIBLE

    // In the Win32 scheme a horizontal dialog unit is a quarter of the base width and a vertical
    // one an eighth of the base height. With a base of 6 by 12, the template's 200 by 120 units
    // would be 300 by 180 pixels.
    const Size u = dlg.GetBaseUnits();
    EXPECT_GT(u.cx, 2);
    EXPECT_GE(u.cy, u.cx);
    EXPECT_EQ(u, GetFontBaseUnits(dlg.GetDialogFont()));

    // Tab order is template order.
    const std::vector<int> ids = {kLabel, kName, kCheck,  kRadioA, kRadioB,  kRadioC,
                                  kNote,  kOff,  kHidden, IDOK,    IDCANCEL, kApply};
    const std::vector<HWND> kids = GetChildWindows(dlg.m_hWnd);
    // An ASSERT, because the loop indexes both lists with the same counter.
    ASSERT_EQ(kids.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(GetDlgCtrlID(kids[i]), ids[i]);

    // Positions and sizes in pixels from dialog units; the template size is the client area.
    Rect client;
    dlg.GetClientRect(&client);
    // Starts out in dialog units; MapDialogRect converts it to pixels in place.
    Rect want(0, 0, 200, 120);
    dlg.MapDialogRect(&want);
    EXPECT_EQ(client.Width(), want.Width());
    EXPECT_EQ(client.Height(), want.Height());
    Rect apply;
    GetWindowRect(GetDlgItem(dlg.m_hWnd, kApply), &apply);
    // GetWindowRect gives screen coordinates, while template positions are relative to the client
    // area, so both must be in client pixels before they are compared.
    dlg.ScreenToClient(&apply);
    Rect applyUnits(144, 100, 144 + 50, 100 + 14);
    dlg.MapDialogRect(&applyUnits);
    EXPECT_EQ(apply.TopLeft(), applyUnits.TopLeft());
    EXPECT_EQ(apply.Width(), applyUnits.Width());

    // Every control has the dialog's font; the first tab stop has the focus, its text selected.
    for (HWND h : kids) EXPECT_EQ(SendMessage(h, WM_GETFONT), LRESULT(dlg.GetDialogFont()));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, kName));
    auto* name = Ctl<TestEdit>(dlg.m_hWnd, kName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->selStart, 0);
    EXPECT_EQ(name->selEnd, -1);
    // The template's default push button is the default.
    EXPECT_EQ(dlg.GetDefID(), std::uint32_t(MAKELONG(IDOK, DC_HASDEFID)));
}

TEST_F(DialogCreateTest, MissingTemplatesAndClassesFailCleanly) {
    Dialog none(4711);
    EXPECT_EQ(none.DoModal(), -1);  // no such template

    wintest::Probe owner;
    ASSERT_TRUE(wintest::MakeTop(owner));
    // No owner is passed to the dialog below, so the main window takes that part, and the test can
    // check that a failed DoModal leaves it enabled.
    SetMainWindow(owner.m_hWnd);
    DialogTemplate t = KeysTemplate();
    // Appended last, so the failure comes after the other items in the list; the zero handle
    // checked below shows that no half-built dialog remains.
    t.items.push_back(Control("", 1099, "NoSuchClass", WS_VISIBLE, 0, 0, 10, 10));
    Dialog bad;
    bad.InitModalIndirect(t);
    EXPECT_EQ(bad.DoModal(), -1);
    EXPECT_TRUE(owner.IsWindowEnabled());  // the owner is given back
    EXPECT_EQ(bad.m_hWnd, 0u);

    // DS_NOFAILCREATE leaves the item out and makes the rest.
    t.style |= DS_NOFAILCREATE;
    Dialog tolerant;
    ASSERT_TRUE(tolerant.CreateIndirect(t));
    EXPECT_EQ(GetDlgItem(tolerant.m_hWnd, 1099), 0u);
    EXPECT_NE(GetDlgItem(tolerant.m_hWnd, kApply), 0u);
    // The owner is a local object, so it must not stay registered as the main window after the
    // test.
    SetMainWindow(0);
}

using DialogKeysTest = DialogTest;

TEST_F(DialogKeysTest, TabArrowsEnterAndMnemonicsDriveTheDialog) {
    KeyDialog dlg;
    dlg.InitModalIndirect(KeysTemplate());
    // Looks the handle up on every call, because dlg.m_hWnd is still zero here and is set only
    // once DoModal creates the window.
    auto item = [&](int id) { return GetDlgItem(dlg.m_hWnd, id); };
    auto focusId = [&] { return GetDlgCtrlID(GetFocus()); };
    // The low four bits of a button's style hold its kind, so the mask leaves just the push or
    // default-push value to compare.
    auto style = [&](int id) { return GetWindowStyle(item(id)) & 0x0F; };
    Script s;
    s.WaitFor([&] { return dlg.IsWindowVisible(); })  // shown at the first idle moment
        .Then([&] {
            EXPECT_EQ(focusId(), kName);
            Key(VK_TAB);
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kCheck);
            Key(VK_TAB);
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kRadioA);
            Key(VK_DOWN);  // arrows stay in the group and check the radio they reach
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kRadioB);
            EXPECT_EQ(dlg.IsDlgButtonChecked(kRadioB), 1u);
            EXPECT_EQ(dlg.IsDlgButtonChecked(kRadioA), 0u);
            // The first Up goes from B to A, the second from A round to C.
            Key(VK_UP);
            Key(VK_UP);  // wraps inside the group
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kRadioC);
            Key(VK_TAB);  // disabled and hidden edits are skipped
        })
        .Then([&] {
            // Tab left the radio group from C. The note has no tab stop and the next two edits
            // cannot take the focus, which makes OK the next stop.
            EXPECT_EQ(focusId(), IDOK);
            Key(VK_TAB);
        })
        .Then([&] {
            // The focused push button shows the default look, the default one gives it up.
            EXPECT_EQ(focusId(), IDCANCEL);
            EXPECT_EQ(style(IDCANCEL), kBsDefPush);
            EXPECT_EQ(style(IDOK), kBsPush);
            // The first Tab goes from Cancel to Apply, the last item, and the second one from
            // there to the name edit.
            Key(VK_TAB);
            Key(VK_TAB);  // wraps to the first tab stop
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kName);
            EXPECT_EQ(style(IDOK), kBsDefPush);
            EXPECT_EQ(style(kApply), kBsPush);
            // Backwards from the first tab stop wraps to the last one, Apply.
            ShiftKey(VK_TAB);
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kApply);
            Key(VK_RETURN);  // Enter presses the focused push button
        })
        .Then([&] {
            EXPECT_EQ(dlg.commands, std::vector<int>{kApply});
            AltKey('C');  // a check box's mnemonic focuses and clicks it
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kCheck);
            EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), 1u);
            Key('A');  // the focus takes no characters: a plain letter is a mnemonic
        })
        .Then([&] {
            // The first entry came from Enter on the focused button, the second from the plain
            // letter A, the mnemonic of Apply.
            EXPECT_EQ(dlg.commands, (std::vector<int>{kApply, kApply}));
            AltKey('N');  // a label hands the focus to its control
        })
        .Then([&] {
            EXPECT_EQ(focusId(), kName);
            Key('X');  // an edit takes its characters
        })
        .Then([&] {
            EXPECT_EQ(dlg.GetDlgItemText(kName), "x");
            // The count is still two, so the typed letter went to the edit and pressed no button.
            EXPECT_EQ(dlg.commands.size(), 2u);
            Key(VK_RETURN);  // from the edit: the default button
        });
    s.Start();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Shows that the run did not end before the last step; otherwise expectations in skipped steps
    // would go unnoticed.
    EXPECT_TRUE(s.Done());
    EXPECT_EQ(dlg.m_hWnd, 0u);
}

TEST_F(DialogKeysTest, EscapeAndTheCloseBoxCancel) {
    {
        KeyDialog dlg;
        dlg.InitModalIndirect(KeysTemplate());
        Script s;
        s.WaitFor([&] { return dlg.IsWindowVisible(); }).Then([] { Key(VK_ESCAPE); });
        s.Start();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    {
        KeyDialog dlg;
        dlg.InitModalIndirect(KeysTemplate());
        Script s;
        // No wait for visibility is needed, because the message is posted to the dialog's own
        // window and does not depend on the focus as keys do.
        s.Then([&] { dlg.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
        s.Start();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    {
        // With the Cancel button disabled the close box does nothing.
        KeyDialog dlg;
        dlg.InitModalIndirect(KeysTemplate());
        // Has to happen in onInit, since the Cancel button does not exist until DoModal has
        // created the dialog.
        dlg.onInit = [&] { ::ui::EnableWindow(GetDlgItem(dlg.m_hWnd, IDCANCEL), false); };
        Script s;
        s.Then([&] { dlg.PostMessage(WM_CLOSE); }).Then([&] {
            EXPECT_TRUE(dlg.IsWindow());
            // A result that no button gives, so 42 proves that this call, not the earlier
            // WM_CLOSE, ended the run.
            dlg.EndDialog(42);
        });
        s.Start();
        EXPECT_EQ(dlg.DoModal(), 42);
    }
    {
        // A multi-line edit keeps Enter only with ES_WANTRETURN; Esc always cancels.
        DialogTemplate t = KeysTemplate();
        // Item 1 is the name edit, which has the focus first, so the Enter sent below goes to it.
        t.items[1].style |= kEsMultiLine | kEsWantReturn;
        KeyDialog dlg;
        dlg.InitModalIndirect(t);
        Script s;
        s.WaitFor([&] { return dlg.IsWindowVisible(); }).Then([] { Key(VK_RETURN); }).Then([&] {
            EXPECT_TRUE(dlg.IsWindow());
            EXPECT_EQ(dlg.GetDlgItemText(kName), "\r");
            Key(VK_ESCAPE);
        });
        s.Start();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

using DialogModalTest = DialogTest;

TEST_F(DialogModalTest, OwnerIsDisabledAndNestedDialogsUnwindInOrder) {
    wintest::Probe owner;
    ASSERT_TRUE(wintest::MakeTop(owner, 10, 10, 400, 300, WS_POPUP | WS_VISIBLE | WS_CAPTION));
    KeyDialog outer, inner;
    outer.InitModalIndirect(KeysTemplate(), &owner);
    // The owners form a chain: owner, outer, inner. While inner runs, both windows above it must
    // be disabled.
    inner.InitModalIndirect(KeysTemplate(), &outer);
    int innerResult = 0;
    bool afterInner = false;
    Script s;
    s.WaitFor([&] { return outer.IsWindowVisible(); })
        .Then([&] {
            EXPECT_FALSE(owner.IsWindowEnabled());
            EXPECT_TRUE(outer.IsWindowEnabled());
            // This step stays on the stack until inner ends; the steps after it are run by inner's
            // message loop, which is how they can check and close that dialog.
            innerResult = inner.DoModal();  // runs while the next steps go on inside it
            afterInner = true;
            // Ending inner gives back only its direct owner; the top window stays disabled because
            // outer is still running.
            EXPECT_TRUE(outer.IsWindowEnabled());
            EXPECT_FALSE(owner.IsWindowEnabled());
        })
        .WaitFor([&] { return inner.IsWindowVisible(); })
        .Then([&] {
            EXPECT_FALSE(outer.IsWindowEnabled());
            EXPECT_FALSE(owner.IsWindowEnabled());
            EXPECT_EQ(GetAncestor(GetFocus(), GA_ROOT), inner.m_hWnd);
            // Ends inner, after which the suspended step resumes and sets afterInner. The next
            // step therefore runs in outer's loop again.
            Key(VK_ESCAPE);
        })
        .Then([&] {
            EXPECT_TRUE(afterInner);
            EXPECT_EQ(innerResult, IDCANCEL);
            // The outer dialog has its focus back where it was.
            EXPECT_EQ(GetFocus(), GetDlgItem(outer.m_hWnd, kName));
            Key(VK_RETURN);
        });
    s.Start();
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_TRUE(s.Done());
    EXPECT_TRUE(owner.IsWindowEnabled());
    // The owner heard of the idle dialog.
    bool idleFromOuter = false;
    // The lParam of WM_ENTERIDLE carries the handle of the idle dialog.
    for (const auto& g : owner.Of(WM_ENTERIDLE)) idleFromOuter |= HWND(g.lParam) != 0;
    EXPECT_TRUE(idleFromOuter);
}

TEST_F(DialogModalTest, EndDialogDuringInitialisationSkipsTheLoop) {
    wintest::Probe owner;
    ASSERT_TRUE(wintest::MakeTop(owner));
    KeyDialog dlg;
    dlg.InitModalIndirect(KeysTemplate(), &owner);
    // The dialog is ended while DoModal is still creating it, so the result has to be kept until
    // DoModal can return it.
    dlg.onInit = [&] { dlg.EndDialog(7); };
    EXPECT_EQ(dlg.DoModal(), 7);
    // An idle message would mean that the message loop had been entered.
    EXPECT_EQ(owner.Count(WM_ENTERIDLE), 0);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

// A frame's commands: what a dialog does not handle goes to its owner.
class CommandOwner : public Window {
  public:
    int got = 0;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnSave() { ++got; }
};
BEGIN_MESSAGE_MAP(CommandOwner, Window)
ON_COMMAND(32771, OnSave)
END_MESSAGE_MAP()

TEST_F(DialogModalTest, UnhandledCommandsGoToTheOwner) {
    CommandOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 100, 100, 0, 0));
    KeyDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(KeysTemplate(), &owner));
    // The id is not in KeyDialog's map, so the command moves on to the owner's map.
    dlg.SendMessage(WM_COMMAND, 32771, 0);
    EXPECT_EQ(owner.got, 1);
    dlg.SendMessage(WM_COMMAND, kApply, 0);  // the dialog's own
    EXPECT_EQ(dlg.commands.size(), 1u);
    // Still one: a command the dialog handles itself is not passed on as well.
    EXPECT_EQ(owner.got, 1);
}

TEST_F(DialogModalTest, ModelessEndDialogHidesAndKeepsTheResult) {
    DialogTemplate t = KeysTemplate();
    // No modal loop is there to show this dialog, so the template has to ask for visibility
    // itself.
    t.style |= WS_VISIBLE;
    KeyDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    EXPECT_TRUE(dlg.IsWindowVisible());
    // Without a loop to leave, Cancel hides the window and stores the result, but the window
    // itself stays.
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_nModalResult, IDCANCEL);
}

using DialogItemsTest = DialogTest;

TEST_F(DialogItemsTest, NumbersChecksAndRadioGroups) {
    KeyDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(KeysTemplate()));
    const HWND h = dlg.m_hWnd;
    struct Case {
        const char* text;
        bool isSigned;
        bool ok;
        UINT value;
    };
    // The same text can pass or fail depending on the sign flag: 2147483648 is one past the signed
    // maximum, while -2147483648 just fits and comes back as the bit pattern 0x80000000. Failures
    // give the value 0, so only the ok flag tells them from a real zero.
    const Case cases[] = {
        {" 42 ", true, true, 42},
        {"-17", true, true, UINT(-17)},
        {"+5", false, true, 5},
        {"-1", false, false, 0},
        {"4294967295", false, true, 0xFFFFFFFFu},
        {"4294967296", false, false, 0},
        {"2147483648", true, false, 0},
        {"-2147483648", true, true, 0x80000000u},
        {"12a", true, false, 0},
        {"", true, false, 0},
        {"1 2", true, false, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemText(h, kName, c.text);
        // Preset to the opposite of the expected answer, so the check fails if the call leaves the
        // flag untouched.
        bool ok = !c.ok;
        EXPECT_EQ(GetDlgItemInt(h, kName, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // UINT(-3) is 4294967293. The flag alone decides whether these same bits are written as -3 or
    // as the large number.
    SetDlgItemInt(h, kName, UINT(-3), true);
    EXPECT_EQ(GetDlgItemText(h, kName), "-3");
    SetDlgItemInt(h, kName, UINT(-3), false);
    EXPECT_EQ(GetDlgItemText(h, kName), "4294967293");

    dlg.CheckRadioButton(kRadioA, kRadioC, kRadioC);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioA, kRadioC), kRadioC);
    dlg.CheckRadioButton(kRadioA, kRadioC, kRadioA);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadioC), 0u);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioA, kRadioC), kRadioA);
    // 2 is the Win32 indeterminate state; it must be stored as given and not reduced to checked.
    dlg.CheckDlgButton(kCheck, 2);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), 2u);
    // An id without a control reads as unchecked, and setting it reports failure.
    EXPECT_EQ(IsDlgButtonChecked(h, 9999), 0u);
    EXPECT_FALSE(CheckDlgButton(h, 9999, 1));
}

}  // namespace
}  // namespace dlgtest
