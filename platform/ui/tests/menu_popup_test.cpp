// Menus: the model's edits and queries, templates, pop-up tracking with update handlers and the
// command it returns or sends, owner-drawn items, menu bars and accelerators.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "dlg_test_util.h"
#include "menu_internal.h"
#include "ui/dc.h"
#include "ui/menu.h"
#include "ui/system.h"

namespace dlgtest {
namespace {

// Exercises the menu API first on bare handles and templates, then through a live owner window.
// MenuOwner is the shared probe: its message map runs update handlers when a pop-up opens, and it
// logs opened pop-ups, received commands and owner-draw calls for the tests to compare.
// MenuTrackTest clears the tracking hook after each test, so one test can script the chosen id
// while another drives the real pop-up with keys. AccelWindow adds keyboard translation in front
// of the same map. The ids matter as ranges: MenuOwner handles 40001 to 40003 and 40010 to 40011,
// which leaves kFit and kNoHandler without a command handler.
constexpr UINT kOpen = 40001, kSave = 40002, kClose = 40003, kZoomIn = 40010, kZoomOut = 40011,
               kFit = 40012, kNoHandler = 40020;

// The tests rely on this layout: the bar has one pop-up at position 0, and that pop-up has six
// items with the separator at 2 and the zoom sub-menu at 3. Reordering the items breaks the
// GetSubMenu(file, 3) lookup and the count checks.
MenuTemplate FileMenu() {
    MenuTemplate t;
    t.id = 128;
    t.items = {
        Popup("文件(&F)", {MenuItem("打开(&O)...\tCtrl+O", kOpen),
                           MenuItem("保存(&S)\tCtrl+S", kSave), MenuSeparator(),
                           Popup("缩放(&Z)", {MenuItem("放大", kZoomIn), MenuItem("缩小", kZoomOut),
                                              MenuItem("适合", kFit, MF_GRAYED)}),
                           MenuItem("没有处理", kNoHandler), MenuItem("关闭", kClose, MF_DEFAULT)}),
    };
    return t;
}

TEST(MenuModelTest, EditsAndQueries) {
    const HMENU m = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(m));
    EXPECT_TRUE(AppendMenu(m, MF_STRING, kOpen, "打开"));
    EXPECT_TRUE(AppendMenu(m, MF_SEPARATOR, 0));
    const HMENU sub = CreatePopupMenu();
    EXPECT_TRUE(AppendMenu(sub, MF_STRING, kZoomIn, "放大"));
    EXPECT_TRUE(AppendMenu(m, MF_POPUP, sub, "缩放"));
    EXPECT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, kSave, "保存"));
    EXPECT_TRUE(InsertMenu(m, kOpen, MF_BYCOMMAND | MF_STRING, kClose, "关闭"));    // before kOpen
    EXPECT_TRUE(InsertMenu(m, UINT(-1), MF_BYPOSITION | MF_STRING, kFit, "适合"));  // appends
    // 保存, 关闭, 打开, -, 缩放 >, 适合
    ASSERT_EQ(GetMenuItemCount(m), 6);
    EXPECT_EQ(GetMenuItemID(m, 0), kSave);
    EXPECT_EQ(GetMenuItemID(m, 1), kClose);
    EXPECT_EQ(GetMenuItemID(m, 2), kOpen);
    EXPECT_EQ(GetMenuItemID(m, 3), 0u);        // separator
    // A sub-menu entry and a position past the end both answer UINT(-1), while a separator answers
    // 0, so an id of 0 does not mean that the position is missing.
    EXPECT_EQ(GetMenuItemID(m, 4), UINT(-1));  // sub-menu
    EXPECT_EQ(GetMenuItemID(m, 9), UINT(-1));
    EXPECT_EQ(GetSubMenu(m, 4), sub);
    EXPECT_EQ(GetMenuString(m, kZoomIn, MF_BYCOMMAND), "放大");  // found inside the sub-menu
    // For an item that opens a sub-menu the high byte of the state holds the sub-menu's item
    // count. Here sub has one item, hence 1 << 8.
    EXPECT_EQ(GetMenuState(m, 4, MF_BYPOSITION), (1u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(m, 12345, MF_BYCOMMAND), kMenuStateError);

    // States.
    EXPECT_EQ(CheckMenuItem(m, kOpen, MF_CHECKED), MF_UNCHECKED);
    // The return value is the state before the call: the first call reports unchecked, this one
    // reports the check that the first call set.
    EXPECT_EQ(CheckMenuItem(m, kOpen, MF_UNCHECKED), MF_CHECKED);
    // The id is looked up through the parent, yet the item lives in sub; the next check reads the
    // state from sub itself to show that the nested item changed.
    EXPECT_EQ(EnableMenuItem(m, kZoomIn, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(sub, kZoomIn, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m, 77, MF_GRAYED), kMenuStateError);
    // The group is the id range 40001 to 40003, so it covers all three file commands wherever they
    // stand in the menu.
    EXPECT_TRUE(CheckMenuRadioItem(m, kOpen, kClose, kClose, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(m, kClose, MF_BYCOMMAND) & (MF_CHECKED | MFT_RADIOCHECK),
              MF_CHECKED | MFT_RADIOCHECK);
    // The same group by position: 0 to 2 are kSave, kClose and kOpen, so choosing position 2 moves
    // the mark from kClose to kOpen.
    EXPECT_TRUE(CheckMenuRadioItem(m, 0, 2, 2, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(m, kClose, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(m, kOpen, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_TRUE(SetMenuDefaultItem(m, kSave, false));
    EXPECT_EQ(GetMenuDefaultItem(m, false, 0), kSave);
    // With true the answer is a position instead of an id; kSave stands first, so it is 0.
    EXPECT_EQ(GetMenuDefaultItem(m, true, 0), 0u);
    EXPECT_TRUE(SetMenuDefaultItem(m, UINT(-1), false));
    EXPECT_EQ(GetMenuDefaultItem(m, false, 0), UINT(-1));

    // Modify keeps the place; remove keeps a sub-menu alive, delete destroys it.
    EXPECT_TRUE(ModifyMenu(m, kSave, MF_BYCOMMAND | MF_STRING, kSave, "另存为"));
    EXPECT_EQ(GetMenuString(m, 0, MF_BYPOSITION), "另存为");
    // Position 4 is the sub-menu entry. Removing it leaves five items, and sub has to survive
    // because it is inserted again below.
    EXPECT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(m), 5);
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_POPUP, sub, "缩放"));
    EXPECT_TRUE(DeleteMenu(m, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(DeleteMenu(m, kOpen, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(m, kOpen, MF_BYCOMMAND));
    // Five items were left after the removal; the sub-menu went in and out again, and deleting
    // kOpen makes it four.
    EXPECT_EQ(GetMenuItemCount(m), 4);
    EXPECT_FALSE(AppendMenu(m, MF_POPUP, 999999, "坏的"));  // not a menu
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    // A destroyed handle answers -1, which sets it apart from an empty menu with a count of 0.
    EXPECT_EQ(GetMenuItemCount(m), -1);
}

TEST(MenuModelTest, TemplatesAndMenuObjects) {
    ResourceModule* mod = GetResourceModule("MenuTest");
    AddMenuTemplate(mod, FileMenu());
    // The LoadMenu(128) call below names no module, so it depends on this scope to find the
    // template added to mod.
    ResourceScope scope(mod);
    // Declared outside the block so that the handle can still be checked after bar has gone out of
    // scope.
    HMENU popup = 0;
    {
        Menu bar;
        ASSERT_TRUE(bar.LoadMenu(128));
        EXPECT_EQ(bar.GetMenuItemCount(), 1);
        Menu* file = bar.GetSubMenu(0);
        ASSERT_NE(file, nullptr);
        popup = file->m_hMenu;
        EXPECT_EQ(file->GetMenuItemCount(), 6);
        std::string text;
        file->GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(text, "打开(&O)...\tCtrl+O");
        EXPECT_EQ(file->GetDefaultItem(0), kClose);
        EXPECT_EQ(file->GetMenuState(kFit, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
        EXPECT_EQ(Menu::FromHandle(popup), file);  // the same temporary object
        // The wrapper made by GetSubMenu is temporary, so the permanent lookup does not find it
        // although FromHandle does.
        EXPECT_EQ(Menu::FromHandlePermanent(popup), nullptr);
    }
    EXPECT_FALSE(IsMenu(popup));  // the object owned the menu
    EXPECT_EQ(LoadMenu(mod, 4711), 0u);
}

// An owner that runs the update handlers when a pop-up opens, as frames do.
class MenuOwner : public Window {
  public:
    // Read by OnUpdateSave at each update pass; changing it has no effect on a menu until the next
    // pass runs.
    bool canSave = false;
    bool zoomed = false;
    std::vector<UINT> commands;
    std::vector<HMENU> popups;
    int measured = 0, drawn = 0;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnInitMenuPopup(Menu* popup, UINT, bool) {
        // Logged before the update pass, so the vector gives the order in which pop-ups were
        // opened, parents before sub-menus.
        popups.push_back(popup->m_hMenu);
        // This pass calls the two update handlers and greys items that have neither an update nor
        // a command handler. Without it canSave and zoomed would never reach the menu.
        UpdateMenuCmdUI(this, popup->m_hMenu, true);
    }
    void OnUpdateSave(CmdUI* ui) { ui->Enable(canSave); }
    void OnUpdateZoomIn(CmdUI* ui) {
        ui->SetCheck(zoomed ? 1 : 0);
        // Both texts are set explicitly, because the menu keeps the last text it was given and
        // must get the plain one back when zoomed is false.
        ui->SetText(zoomed ? "放大 (已放大)" : "放大");
    }
    void OnCommandId(UINT id) { commands.push_back(id); }
    // The owner must fill in the size; the owner-draw test then expects the menu to be at least
    // 120 wide and 24 high.
    void OnMeasureItem(int, MEASUREITEMSTRUCT* mis) {
        ++measured;
        mis->itemWidth = 120;
        mis->itemHeight = 24;
    }
    // Pure red is the marker that the owner-draw test searches for in the grabbed image.
    void OnDrawItem(int, DRAWITEMSTRUCT* dis) {
        ++drawn;
        Brush red(RGB(255, 0, 0));
        dis->hDC->FillRect(dis->rcItem, red);
        Default();
    }
};
BEGIN_MESSAGE_MAP(MenuOwner, Window)
ON_WM_INITMENUPOPUP()
ON_UPDATE_COMMAND_UI(kSave, OnUpdateSave)
ON_UPDATE_COMMAND_UI(kZoomIn, OnUpdateZoomIn)
ON_COMMAND_RANGE(kOpen, kClose, OnCommandId)
ON_COMMAND_RANGE(kZoomIn, kZoomOut, OnCommandId)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class MenuTrackTest : public wintest::UiTest {
  protected:
    // The hook is shared between tests, and the one installed below captures locals of its test by
    // reference. Leaving it set would let a later menu call into a finished stack frame and would
    // keep the key-driven test from seeing a real pop-up.
    void TearDown() override {
        ui::test::SetMenuTrackHook(nullptr);
        wintest::UiTest::TearDown();
    }
};

TEST_F(MenuTrackTest, UpdateHandlersRunAndTheChosenCommandIsReturnedOrSent) {
    MenuOwner owner;
    ASSERT_TRUE(wintest::MakeTop(owner));
    const HMENU bar = LoadMenuIndirect(FileMenu());
    const HMENU file = GetSubMenu(bar, 0);
    const HMENU zoom = GetSubMenu(file, 3);
    UINT answer = 0;
    bool trackingSeen = false;
    // The hook stands in for the user: the id it returns counts as the chosen item. It captures
    // answer by reference, so each step below sets answer first and then tracks.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& c) {
        trackingSeen = IsMenuTracking();
        EXPECT_EQ(c.menu, file);
        EXPECT_EQ(c.screen, Point(50, 60));
        return answer;
    });

    // Save has an update handler that disables it: choosing it gives nothing.
    answer = kSave;
    // The update pass comes before the choice is judged: canSave is false, kSave turns grey, and
    // the hook's answer is refused with 0.
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_RIGHTBUTTON, 50, 60, owner.m_hWnd), 0);
    EXPECT_TRUE(trackingSeen);
    EXPECT_FALSE(IsMenuTracking());
    // Only the file pop-up was announced: kSave sits directly in it, so the zoom sub-menu had no
    // reason to open.
    EXPECT_EQ(owner.popups, std::vector<HMENU>{file});
    EXPECT_EQ(GetMenuState(file, kSave, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // An item with neither an update nor a command handler is disabled by the update pass.
    EXPECT_EQ(GetMenuState(file, kNoHandler, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // kOpen has no update handler either, but its command handler is enough to keep it enabled.
    EXPECT_EQ(GetMenuState(file, kOpen, MF_BYCOMMAND) & MF_GRAYED, 0u);

    owner.canSave = true;
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 50, 60, owner.m_hWnd), int(kSave));
    EXPECT_TRUE(owner.commands.empty());  // returned, not sent

    // Without TPM_RETURNCMD the command is posted to the owner.
    answer = kOpen;
    EXPECT_NE(TrackPopupMenu(file, 0, 50, 60, owner.m_hWnd), 0);
    EXPECT_TRUE(owner.commands.empty());
    // The command waits in the message queue when TrackPopupMenu returns, so the log stays empty
    // until the queue is pumped.
    ui::test::PumpUntilIdle();
    EXPECT_EQ(owner.commands, std::vector<UINT>{kOpen});

    // An item in a sub-menu: the sub-menu is opened (and updated) on the way.
    owner.popups.clear();
    owner.zoomed = true;
    answer = kZoomIn;
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 50, 60, owner.m_hWnd), int(kZoomIn));
    EXPECT_EQ(owner.popups, (std::vector<HMENU>{file, zoom}));
    EXPECT_EQ(GetMenuState(zoom, kZoomIn, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuString(zoom, kZoomIn, MF_BYCOMMAND), "放大 (已放大)");
    // A grayed item is no choice; nor is a command that is not in the menu.
    answer = kFit;
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 50, 60, owner.m_hWnd), 0);
    answer = 55555;
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 50, 60, owner.m_hWnd), 0);
    // TPM_NONOTIFY: no WM_INITMENUPOPUP.
    owner.popups.clear();
    answer = kOpen;
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 50, 60, owner.m_hWnd), int(kOpen));
    EXPECT_TRUE(owner.popups.empty());
    // Destroying the bar also destroys the file and zoom menus below it, so they need no calls of
    // their own.
    DestroyMenu(bar);
}

TEST_F(MenuTrackTest, TheToolkitMenuChoosesByKeys) {
    MenuOwner owner;
    ASSERT_TRUE(wintest::MakeTop(owner, 10, 10, 200, 150, WS_POPUP | WS_VISIBLE | WS_CAPTION));
    const HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, kNoHandler, "没有处理");
    AppendMenu(m, MF_STRING, kOpen, "打开");
    AppendMenu(m, MF_STRING, kSave, "保存");
    // The menu loop is the toolkit's: keys go to its pop-up.
    auto press = [](int key) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return false;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(popup, &down);
        return true;
    };
    int tries = 0;
    // Held in a named std::function so that it can schedule itself again. It polls every 10 ms and
    // gives up after 200 tries, about two seconds. The captured locals stay alive because
    // TrackPopupMenu runs its loop inside this test.
    std::function<void()> drive = [&] {
        if (!press(Qt::Key_Down)) {
            if (++tries < 200) QTimer::singleShot(10, drive);
            return;
        }
        press(Qt::Key_Return);
    };
    // Must be scheduled before TrackPopupMenu, which does not return until the menu closes.
    QTimer::singleShot(10, drive);
    // With kSave enabled as well, kOpen has to be reached as the first enabled item, not as the
    // only one.
    owner.canSave = true;
    // The update pass disables the item without a handler; the toolkit skips it.
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 40, 40, owner.m_hWnd), int(kOpen));
    EXPECT_EQ(owner.popups, std::vector<HMENU>{m});
    DestroyMenu(m);
}

TEST_F(MenuTrackTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    MenuOwner owner;
    ASSERT_TRUE(wintest::MakeTop(owner));
    const HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_OWNERDRAW, kOpen, "", 0x1234);
    EXPECT_EQ(GetMenuItemData(m, kOpen, MF_BYCOMMAND), 0x1234u);
    QMenu qm;
    UINT chosen = 0;
    // Fills a plain QMenu directly, without a tracking loop, so that it can be measured and
    // painted in place.
    menu::FillQMenu(&qm, m, owner.m_hWnd, false, [&](UINT id) { chosen = id; });
    qm.ensurePolished();
    const QSize size = qm.sizeHint();
    EXPECT_EQ(owner.measured, 1);
    // Lower bounds only, since the style may add frames and margins around the owner's size.
    EXPECT_GE(size.height(), 24);
    EXPECT_GE(size.width(), 120);
    // grab() renders the widget without showing it, and that painting is what triggers OnDrawItem.
    const QImage shot = qm.grab().toImage();
    EXPECT_GE(owner.drawn, 1);
    // The owner's red fills its item.
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y) {
        for (int x = 0; x < shot.width() && !red; ++x)
            red = shot.pixelColor(x, y) == QColor(255, 0, 0);
    }
    EXPECT_TRUE(red);
    DestroyMenu(m);
}

TEST_F(MenuTrackTest, AMenuBarTakesItsBandFromTheClientArea) {
    MenuOwner owner;
    ASSERT_TRUE(wintest::MakeTop(owner, 10, 10, 300, 200, WS_POPUP | WS_VISIBLE | WS_CAPTION));
    Rect before, after, window;
    owner.GetClientRect(&before);
    owner.GetWindowRect(&window);
    const HMENU bar = LoadMenuIndirect(FileMenu());
    ASSERT_TRUE(SetMenu(owner.m_hWnd, bar));
    EXPECT_EQ(GetMenu(owner.m_hWnd), bar);
    owner.GetClientRect(&after);
    // The bar's height comes out of the client area; the window rectangle, compared next, must
    // stay the same.
    EXPECT_EQ(after.Height(), before.Height() - GetSystemMetrics(SM_CYMENU));
    Rect window2;
    owner.GetWindowRect(&window2);
    EXPECT_EQ(window2, window);
    EXPECT_TRUE(DrawMenuBar(owner.m_hWnd));
    // Alt and the mnemonic open the bar's menu, which is updated first.
    SetFocus(owner.m_hWnd);
    // F is the mnemonic in the template's "文件(&F)" caption.
    AltKey('F');
    // The key is handled through the event loop, so wait for the pop-up to be logged, for at most
    // 2000 ms.
    ui::test::PumpUntil([&] { return !owner.popups.empty(); }, 2000);
    EXPECT_EQ(owner.popups, std::vector<HMENU>{GetSubMenu(bar, 0)});
    EXPECT_TRUE(IsMenuTracking());
    EXPECT_TRUE(EndMenu());
    // Tracking is over only once the closing has been processed, hence the pump before the check.
    ui::test::PumpUntilIdle();
    EXPECT_FALSE(IsMenuTracking());
    EXPECT_TRUE(SetMenu(owner.m_hWnd, 0));
    owner.GetClientRect(&after);
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_EQ(GetMenu(owner.m_hWnd), 0u);
    EXPECT_TRUE(IsMenu(bar));  // taken off, not destroyed
    DestroyMenu(bar);
}

// A window that translates its accelerators in pre-translation.
class AccelWindow : public MenuOwner {
  public:
    // Zero means no table: PreTranslateMessage then leaves each message alone.
    HACCEL accel = 0;
    std::vector<int> codes;  // of the WM_COMMANDs received
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // Logged ahead of the message map, so the code is kept even for commands that no handler
        // takes.
        if (m == WM_COMMAND) codes.push_back(HIWORD(w));
        return MenuOwner::WindowProc(m, w, l);
    }
    bool PreTranslateMessage(MSG* msg) override {
        // True means that the key was used up as an accelerator and must not be dispatched as
        // ordinary input too.
        return accel && TranslateAccelerator(m_hWnd, accel, msg);
    }
};

TEST_F(MenuTrackTest, AcceleratorsSendCommandsAndHonourTheMenu) {
    AccelWindow w;
    ASSERT_TRUE(wintest::MakeTop(w, 10, 10, 200, 150, WS_POPUP | WS_VISIBLE | WS_CAPTION));
    AcceleratorTemplate t;
    t.id = 5;
    // The first three entries match virtual keys with exact modifiers. The last has no FVIRTKEY,
    // so it matches the typed character 'z' rather than a key.
    t.entries = {{FVIRTKEY | FCONTROL, 'O', std::uint16_t(kOpen)},
                 {FVIRTKEY | FCONTROL, 'S', std::uint16_t(kSave)},
                 {FVIRTKEY | FSHIFT, VK_F5, std::uint16_t(kClose)},
                 {0, 'z', std::uint16_t(kZoomIn)}};
    AddAcceleratorTemplate(GetResourceModule("MenuTest"), t);
    w.accel = LoadAccelerators(GetResourceModule("MenuTest"), 5);
    ASSERT_NE(w.accel, 0u);
    SetFocus(w.m_hWnd);
    ui::test::Activate(w.m_hWnd);

    CtrlKey('O');
    ui::test::PumpUntilIdle();
    EXPECT_EQ(w.commands, std::vector<UINT>{kOpen});
    EXPECT_EQ(w.codes, std::vector<int>{1});  // an accelerator's WM_COMMAND has code 1
    Key('O');                                 // no Ctrl: no match
    ShiftKey(VK_F5);
    Key('Z');  // the character 'z'
    ui::test::PumpUntilIdle();
    // The log was not cleared, so kOpen from the first step still leads.
    EXPECT_EQ(w.commands, (std::vector<UINT>{kOpen, kClose, kZoomIn}));

    // With a menu bar the command is updated first; a disabled item sends nothing.
    ASSERT_TRUE(SetMenu(w.m_hWnd, LoadMenuIndirect(FileMenu())));
    w.commands.clear();
    w.canSave = false;
    CtrlKey('S');
    ui::test::PumpUntilIdle();
    EXPECT_TRUE(w.commands.empty());
    // The logged pop-up shows that the accelerator ran the menu's update pass, which is where
    // kSave was found disabled.
    EXPECT_FALSE(w.popups.empty());
    w.canSave = true;
    CtrlKey('S');
    ui::test::PumpUntilIdle();
    EXPECT_EQ(w.commands, std::vector<UINT>{kSave});
    // A modeless dialog over the window leaves the owner's accelerators working; a modal one
    // (the owner disabled) does not.
    RegisterTestControls();
    DialogTemplate t2;
    t2.caption = "无模式";
    t2.style = kDialogStyle | WS_VISIBLE;
    t2.cx = 100;
    t2.cy = 40;
    t2.items = {Control("", 10, kTestEdit, WS_VISIBLE | WS_TABSTOP, 5, 5, 80, 12)};
    Dialog modeless;
    ASSERT_TRUE(modeless.CreateIndirect(t2, &w));
    w.commands.clear();
    CtrlKey('O');
    ui::test::PumpUntilIdle();
    // Focus is in the dialog's edit control, so the Ctrl+O that gave kOpen was not typed into the
    // owner itself.
    EXPECT_EQ(GetFocus(), GetDlgItem(modeless.m_hWnd, 10));
    EXPECT_EQ(w.commands, std::vector<UINT>{kOpen});
    modeless.DestroyWindow();
    Dialog modal;
    // Starts hidden, so the script's wait for visibility is met only once the dialog has been
    // shown.
    t2.style &= ~WS_VISIBLE;
    modal.InitModalIndirect(t2, &w);
    Script s;
    s.WaitFor([&] { return modal.IsWindowVisible(); }).Then([] { CtrlKey('O'); }).Then([&] {
        modal.EndDialog(IDOK);
    });
    // Started before DoModal, which blocks until the script's last step ends the dialog with IDOK.
    s.Start();
    w.commands.clear();
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(w.commands.empty());

    MSG m;
    m.hwnd = w.m_hWnd;
    m.message = WM_CHAR;
    // The table's only character entry is 'z', so 'q' is not translated.
    m.wParam = 'q';
    EXPECT_FALSE(TranslateAccelerator(w.m_hWnd, w.accel, &m));
    EXPECT_TRUE(DestroyAcceleratorTable(w.accel));
    EXPECT_FALSE(TranslateAccelerator(w.m_hWnd, w.accel, &m));
    // w still exists, so its pre-translation must stop using the destroyed table.
    w.accel = 0;
    // The bar was loaded inline in the SetMenu call, so its handle is fetched back from the
    // window.
    DestroyMenu(GetMenu(w.m_hWnd));
}

}  // namespace
}  // namespace dlgtest
