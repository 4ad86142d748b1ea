// The tool bar base: commands to the main window, tips, the customise answers and the layout in
// the registry store, a damaged saved layout included.
#include "common/ui/toolbar_base.h"

#include <base/registry.h>
#include <ui/message_box.h>

#include "common/ui/dialog_bar_base.h"
#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// Drives a three-button tool bar with clicks and with WM_NOTIFY messages sent to its parent, then
// reads the outcome from the bar, the parent's command list and the registry. Customising is a
// pair of steps: TBN_BEGINADJUST stores the current layout and TBN_RESET brings the stored one
// back, or the default when none can be used. The main window handle and the registry key outlive
// a test, so SetUp and TearDown both put them in order.
constexpr UINT kStrip = 26200;
// Each id also names the string resource that holds the button's text.
constexpr UINT kCmdA = 32801, kCmdB = 32802, kCmdC = 32803;

class MainBar : public CTavToolBarBase {
  public:
    // The ids are set before Create runs, and their order is the order of the buttons from left to
    // right.
    MainBar() { m_commandIds = {kCmdA, kCmdB, kCmdC}; }
};

class ToolBarBaseTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        // Three 16 x 15 images: red, green, blue.
        PixelImage strip;
        strip.width = 48;
        strip.height = 15;
        strip.pixels.resize(48 * 15);
        // Columns 0-15 are red, 16-31 green and 32-47 blue, one image per button, so LooksRight
        // can tell the buttons apart by colour.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 48; ++x)
                strip.pixels[std::size_t(y) * 48 + x] =
                    x < 16 ? 0xFFC00000u : x < 32 ? 0xFF00A000u : 0xFF0000C0u;
        GetResourceHandle()->AddBitmap(kStrip, strip);
        // One text with a line break, one without, and one longer than a tip can hold.
        GetResourceHandle()->AddStrings({{kCmdA, "新建页面\n新建"},
                                         {kCmdB, "打开页面"},
                                         {kCmdC, std::string(100, 'x').c_str()}});
        ASSERT_TRUE(main.CreateEx(0, nullptr, "主窗口", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, 0, 0));
        // Read before it is replaced, so TearDown can put the previous handle back.
        saved_ = GetMainWindow();
        SetMainWindow(main.m_hWnd);
        // A layout left by an earlier run must not reach these tests.
        base::RegistryKey(base::RegistryRoot::kCurrentUser, kToolBarStateKey).Delete();
        // Needs the bitmap and strings added above. 59392 is the control id that Notify uses
        // again.
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, Rect(0, 0, 300, 28), &main, 59392,
                               kStrip, 16, 15, 23, 22));
        ui::test::PumpUntilIdle(200);
    }
    void TearDown() override {
        // The recording window dies with the fixture, so its handle must not stay registered as
        // the main window.
        SetMainWindow(saved_);
        ui::test::SetMessageBoxHook(nullptr);
        base::RegistryKey(base::RegistryRoot::kCurrentUser, kToolBarStateKey).Delete();
        DialogBaseTest::TearDown();
    }
    Point Centre(int index) {
        Rect r;
        bar.GetItemRect(index, &r);
        return r.CenterPoint();
    }
    std::vector<int> Layout() {
        std::vector<int> ids;
        for (int i = 0; i < bar.GetButtonCount(); ++i) ids.push_back(int(bar.GetItemID(i)));
        return ids;
    }
    // Sends a notification to the parent as the control itself would and returns the answer. Only
    // the header is filled here; the caller sets the other fields its code needs.
    LRESULT Notify(int code, NMTOOLBARA* nm) {
        nm->hdr.hwndFrom = bar.m_hWnd;
        nm->hdr.idFrom = 59392;
        nm->hdr.code = code;
        return main.SendMessage(WM_NOTIFY, 59392, LPARAM(nm));
    }

    // Declared before the bar, so it is destroyed after it.
    CommandRecorder main;
    MainBar bar;
    HWND saved_ = 0;
};

TEST_F(ToolBarBaseTest, ClickSendsItsCommandToTheMainWindowOnce) {
    EXPECT_EQ(Layout(), (std::vector<int>{int(kCmdA), int(kCmdB), int(kCmdC)}));
    // HitTest answers with the command id, not the index, and with -1 where there is no button.
    EXPECT_EQ(bar.HitTest(Centre(1)), int(kCmdB));
    ui::test::Click(bar.m_hWnd, Centre(1));
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(main.commands, (std::vector<UINT>{kCmdB}));
    main.commands.clear();
    Rect last;
    bar.GetItemRect(2, &last);
    // Three buttons 23 px wide fill only part of the 300 px bar, so 20 px past the last one is
    // still bar but no button.
    ui::test::Click(bar.m_hWnd, Point(last.right + 20, last.top + 3));
    ui::test::PumpUntilIdle(100);
    EXPECT_TRUE(main.commands.empty());
    EXPECT_EQ(bar.HitTest(Point(last.right + 20, last.top + 3)), -1);
}

TEST_F(ToolBarBaseTest, TipsAreTheTextBeforeTheLineBreak) {
    EXPECT_EQ(bar.GetButtonTipText(kCmdA), "新建页面");
    EXPECT_EQ(bar.GetButtonTipText(kCmdB), "打开页面");
    // The 100-character text is cut to 79 characters.
    EXPECT_EQ(bar.GetButtonTipText(kCmdC), std::string(79, 'x'));
    EXPECT_EQ(bar.GetTipText(kCmdA), "新建页面");  // what the bar shows
}

TEST_F(ToolBarBaseTest, ButtonInfoForTheCustomiseDialog) {
    char text[64] = {};
    NMTOOLBARA nm;
    nm.iItem = 0;
    nm.pszText = text;
    nm.cchText = sizeof(text);
    EXPECT_EQ(Notify(TBN_GETBUTTONINFOA, &nm), 1);
    // The customise dialog gets the whole resource text, line break included, unlike the tips.
    EXPECT_STREQ(text, "新建页面\n新建");
    EXPECT_EQ(nm.tbButton.idCommand, int(kCmdA));
    // Valid indexes are 0 to 2. Answering 0 for the next one tells the control that the list of
    // buttons has ended.
    nm.iItem = 3;
    EXPECT_EQ(Notify(TBN_GETBUTTONINFOA, &nm), 0);
    EXPECT_EQ(Notify(TBN_QUERYINSERT, &nm), 1);
    EXPECT_EQ(Notify(TBN_QUERYDELETE, &nm), 1);
    std::vector<std::string> boxes;
    // The hook answers the box at once; without it the modal box would wait for a user.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return IDOK;
    });
    Notify(TBN_CUSTHELP, &nm);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Help not implemented!"}));
}

TEST_F(ToolBarBaseTest, ResetReturnsToTheLayoutTheCustomisingStartedWith) {
    // The order becomes C, A, B, so a reset to the stored layout can be told from a reset to the
    // default A, B, C.
    bar.MoveButton(2, 0);  // the user's earlier layout
    const std::vector<int> before = Layout();
    NMTOOLBARA nm;
    Notify(TBN_BEGINADJUST, &nm);
    EXPECT_TRUE(base::RegistryKey(base::RegistryRoot::kCurrentUser, kToolBarStateKey)
                    .GetBinary(kToolBarStateValue));
    // Deleting index 1 leaves C, B and the move makes it B, C. The reset must bring back both the
    // missing button and the order.
    bar.DeleteButton(1);
    bar.MoveButton(0, 1);
    EXPECT_NE(Layout(), before);
    EXPECT_EQ(Notify(TBN_RESET, &nm), 1);
    EXPECT_EQ(Layout(), before);
}

TEST_F(ToolBarBaseTest, DamagedSavedLayoutFallsBackToTheDefault) {
    // Leaves B, C, so a reset that does nothing would fail the check.
    bar.DeleteButton(0);
    const base::RegistryKey key(base::RegistryRoot::kCurrentUser, kToolBarStateKey);
    // Nine bytes: two control bytes and the seven letters, without the terminator.
    ASSERT_TRUE(key.SetBinary(kToolBarStateValue, "\x01\x02garbage", 9));
    NMTOOLBARA nm;
    EXPECT_EQ(Notify(TBN_RESET, &nm), 1);
    EXPECT_EQ(Layout(), (std::vector<int>{int(kCmdA), int(kCmdB), int(kCmdC)}));
    // And without any saved layout.
    key.Delete();
    // The bar has three buttons again after the first reset, so index 2 exists.
    bar.DeleteButton(2);
    Notify(TBN_RESET, &nm);
    EXPECT_EQ(Layout().size(), 3u);
}

TEST_F(ToolBarBaseTest, LooksRight) {
    const ui::test::Image image = ui::test::RenderWindow(bar.m_hWnd);
    SavePicture(image, "toolbar_base");
    int red = 0, green = 0, blue = 0;
    for (COLORREF c : image.pixels) {
        red += c == RGB(0xC0, 0, 0);
        green += c == RGB(0, 0xA0, 0);
        blue += c == RGB(0, 0, 0xC0);
    }
    // An image has 16 * 15 = 240 pixels; more than 100 must arrive in their exact colour.
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
    EXPECT_GT(blue, 100);
}

TEST_F(ToolBarBaseTest, DialogBarPaintsNoFrame) {
    CDialogBarBase dialogBar;
    // No window is created: the message goes straight to the procedure, which answers 0 without a
    // handle.
    EXPECT_EQ(dialogBar.WindowProc(WM_NCPAINT, 1, 0), 0);
}

}  // namespace
}  // namespace dlgbase
