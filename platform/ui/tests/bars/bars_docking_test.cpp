// Docking bars holding a window: docked, floating, docked again, hidden, sized; bar state;
// the rebar and the dialog bar.
#include "bars_test_util.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"

namespace barstest {
namespace {

// Layout state is saved per bar under this id in decimal: 0xE830 gives the registry subkey
// Bar59440.
constexpr UINT kDockId = 0xE830;

// Each test starts with a 400 by 300 client area, the bar docked on the left holding a former
// top-level window, and the view in the remaining 280 by 300.
class BarsDockingTest : public BarsTest {
  protected:
    void SetUp() override {
        BarsTest::SetUp();
        MakeFrame(frame, view);
        FrameEnableDocking(&frame, CBRS_ALIGN_ANY);
        // The two extents are used by side: 120 is the width at the left or right, 90 the height
        // at the bottom, so the bottom place starts at 300 - 90 = 210 and the right one at 400 -
        // 120 = 280.
        ASSERT_TRUE(bar.Create(&frame, "Orders", kDockId, WS_CHILD | WS_VISIBLE | CBRS_LEFT,
                               Size(120, 90)));
        // The top is left out; DockingRectanglePicksTheNearestAllowedSide depends on that refusal.
        bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM);
        // The window starts as a captioned popup, so SetChild has to turn it into a child, and
        // ReleaseChild has a top-level form to go back to.
        ASSERT_TRUE(wintest::MakeTop(held, 500, 500, 160, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        bar.SetChild(&held);
        RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    }
    TestFrame frame;
    Window view;
    DockingBar bar;
    wintest::Probe held;
};

TEST_F(BarsDockingTest, HeldWindowFollowsDockFloatDock) {
    // The held window is a child filling the bar's inside.
    EXPECT_EQ(held.GetParent(), &bar);
    EXPECT_TRUE(held.GetStyle() & WS_CHILD);
    EXPECT_EQ(ChildRect(bar), Rect(0, 0, 120, 300));
    Rect inside;
    bar.GetClientRect(&inside);
    bar.CalcInsideRect(inside, false);
    EXPECT_EQ(ChildRect(held), inside);

    FrameFloatControlBar(&frame, &bar, Point(600, 200));
    EXPECT_TRUE(bar.IsFloating());
    Window* ff = bar.GetFloatingFrame();
    ASSERT_NE(ff, nullptr);
    EXPECT_EQ(bar.GetParent(), ff);
    EXPECT_EQ(bar.GetDockingFrame(), ff);
    // The tool window is owned by the frame rather than being its child, so the bar's parent
    // changes while its link to the frame remains.
    EXPECT_EQ(GetOwner(ff->m_hWnd), frame.m_hWnd);
    EXPECT_TRUE(ff->GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ff->IsWindowVisible());
    Rect client;
    ff->GetClientRect(&client);
    // The floating size measures the tool window's client area, without caption and borders.
    EXPECT_EQ(client.GetSize(), bar.GetFloatingSize());
    EXPECT_TRUE(held.IsWindow());
    EXPECT_EQ(held.GetParent(), &bar);
    EXPECT_EQ(held.GetTopLevelParent(), ff);
    // The pane takes the room the bar left.
    EXPECT_EQ(ChildRect(view), Rect(0, 0, 400, 300));
    EXPECT_EQ(FrameGetControlBar(&frame, kDockId), &bar);

    // Docked again on the side it came from.
    const HWND ffHandle = ff->m_hWnd;
    FrameDockControlBar(&frame, &bar);
    ui::test::PumpUntilIdle();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.GetParent(), &frame);
    EXPECT_FALSE(IsWindow(ffHandle));
    EXPECT_TRUE(held.IsWindow());
    EXPECT_EQ(held.GetParent(), &bar);
    EXPECT_EQ(ChildRect(bar), Rect(0, 0, 120, 300));
    EXPECT_EQ(ChildRect(view), Rect(120, 0, 400, 300));

    // To the bottom, then to the right by id.
    FrameDockControlBar(&frame, &bar, kDockBarBottom);
    EXPECT_EQ(ChildRect(bar), Rect(0, 210, 400, 300));
    FrameDockControlBar(&frame, &bar, kDockBarRight);
    EXPECT_EQ(ChildRect(bar), Rect(280, 0, 400, 300));
    EXPECT_EQ(held.GetParent(), &bar);
}

TEST_F(BarsDockingTest, HideShowAndClosingTheToolWindow) {
    FrameShowControlBar(&frame, &bar, false);
    // No RepositionBars call follows: showing and hiding must lay out the frame again themselves,
    // giving the view its 120 pixels back or taking them.
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_EQ(ChildRect(view), Rect(0, 0, 400, 300));
    FrameShowControlBar(&frame, &bar, true);
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(ChildRect(view), Rect(120, 0, 400, 300));

    // A delayed hide happens at the next idle update.
    FrameShowControlBar(&frame, &bar, false, true);
    EXPECT_TRUE(bar.IsVisible());
    FrameSendIdleUpdate(&frame, true);
    EXPECT_FALSE(bar.IsVisible());
    FrameShowControlBar(&frame, &bar, true);

    // Closing the floating window hides the bar; the held window lives on.
    FrameFloatControlBar(&frame, &bar, Point(600, 200));
    Window* ff = bar.GetFloatingFrame();
    ASSERT_NE(ff, nullptr);
    // The tool window treats the close as a hide and survives it, which is why showing the bar
    // below can bring back the same window.
    ff->SendMessage(WM_CLOSE);
    EXPECT_TRUE(ff->IsWindow());
    EXPECT_FALSE(ff->IsWindowVisible());
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_TRUE(held.IsWindow());
    FrameShowControlBar(&frame, &bar, true);
    EXPECT_TRUE(ff->IsWindowVisible());
    // Docking a hidden floating bar keeps it hidden.
    FrameShowControlBar(&frame, &bar, false);
    FrameDockControlBar(&frame, &bar, kDockBarLeft);
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_EQ(ChildRect(view), Rect(0, 0, 400, 300));
}

TEST_F(BarsDockingTest, DockingRectanglePicksTheNearestAllowedSide) {
    FrameFloatControlBar(&frame, &bar, Point(600, 200));
    Rect fr;
    frame.GetWindowRect(&fr);
    // Near the frame's bottom edge.
    Rect drop(fr.left + 150, fr.bottom - 20, fr.left + 250, fr.bottom - 10);
    // Side 0 leaves the choice to the rectangle, which is in screen coordinates; this one lies 10
    // to 20 pixels above the frame's bottom edge.
    FrameDockControlBar(&frame, &bar, 0, &drop);
    EXPECT_EQ(ChildRect(bar), Rect(0, 210, 400, 300));
    // Near the top, which the bar does not allow: the nearest allowed side instead.
    drop = Rect(fr.right - 30, fr.top + 2, fr.right - 10, fr.top + 12);
    // The rectangle is 2 pixels below the top edge and 10 from the right one. With the top
    // refused, the right side wins and the bar starts at 400 - 120 = 280.
    FrameDockControlBar(&frame, &bar, 0, &drop);
    EXPECT_EQ(ChildRect(bar), Rect(280, 0, 400, 300));
}

TEST_F(BarsDockingTest, FrameDestroyedWhileTheBarFloats) {
    FrameFloatControlBar(&frame, &bar, Point(600, 200));
    // The handle is taken first because GetFloatingFrame returns null once the frame has gone.
    const HWND ff = bar.GetFloatingFrame()->m_hWnd;
    frame.DestroyWindow();
    ui::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(ff));
    EXPECT_FALSE(bar.IsWindow());
    EXPECT_FALSE(held.IsWindow());
    EXPECT_EQ(bar.GetFloatingFrame(), nullptr);
}

TEST_F(BarsDockingTest, BarDestroyedWhileFloatingTakesItsToolWindow) {
    FrameFloatControlBar(&frame, &bar, Point(600, 200));
    const HWND ff = bar.GetFloatingFrame()->m_hWnd;
    bar.DestroyWindow();
    ui::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(ff));
    EXPECT_EQ(FrameGetControlBar(&frame, kDockId), nullptr);
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    EXPECT_EQ(ChildRect(view), Rect(0, 0, 400, 300));
}

TEST_F(BarsDockingTest, ReleaseGivesTheWindowBackAsATopLevel) {
    EXPECT_EQ(bar.ReleaseChild(), held.m_hWnd);
    EXPECT_EQ(bar.GetChild(), nullptr);
    EXPECT_EQ(held.GetParent(), nullptr);
    EXPECT_FALSE(held.GetStyle() & WS_CHILD);
    EXPECT_TRUE(held.IsWindow());
    EXPECT_EQ(bar.ReleaseChild(), 0u);
    // A held window destroyed on its own is forgotten.
    bar.SetChild(&held);
    held.DestroyWindow();
    // The width goes from 120 to 130, so the bar has to size its content while the held window no
    // longer exists.
    bar.MoveWindow(0, 0, 130, 300);
    EXPECT_EQ(bar.GetChild(), nullptr);
}

TEST_F(BarsDockingTest, SizingEdgeDragChangesTheExtent) {
    ui::test::PumpUntilIdle();
    Rect r;
    bar.GetClientRect(&r);
    // A bar docked left is sized at its right edge. The press lands at x = 118, inside that edge,
    // and the move of 30 makes the width 120 + 30 = 150.
    const Point edge(r.right - 2, 150);
    ui::test::MouseDown(bar.m_hWnd, edge);
    ui::test::MouseMove(bar.m_hWnd, Point(edge.x + 30, 150));
    ui::test::MouseUp(bar.m_hWnd, Point(edge.x + 30, 150));
    ui::test::PumpUntilIdle();
    EXPECT_EQ(bar.GetDockedExtent(false), 150);
    EXPECT_EQ(ChildRect(bar), Rect(0, 0, 150, 300));
    EXPECT_EQ(ChildRect(view), Rect(150, 0, 400, 300));
}

TEST_F(BarsDockingTest, BarStateRoundTripAndDamagedValues) {
    const std::string key = "Software\\BarsTest\\Layout";
    // The first value is the height for top or bottom docking, the second the width for left or
    // right, so 70 later gives a top of 230 and 140 is what GetDockedExtent(false) returns.
    bar.SetDockedExtent(70, 140);
    FrameFloatControlBar(&frame, &bar, Point(600, 220));
    bar.GetFloatingFrame()->SendMessage(WM_SIZE, 0, MAKELPARAM(210, 130));
    FrameSaveBarState(&frame, key);

    FrameDockControlBar(&frame, &bar, kDockBarBottom);
    bar.SetDockedExtent(40, 40);
    bar.SetFloatingSize(Size(50, 50));
    FrameLoadBarState(&frame, key);
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.GetDockedExtent(false), 140);
    EXPECT_EQ(bar.GetFloatingSize(), Size(210, 130));
    Rect wr;
    bar.GetFloatingFrame()->GetWindowRect(&wr);
    EXPECT_EQ(wr.TopLeft(), Point(600, 220));
    EXPECT_TRUE(held.IsWindow());
    EXPECT_EQ(held.GetParent(), &bar);
    // It remembers where it was docked before floating.
    FrameDockControlBar(&frame, &bar);
    EXPECT_EQ(ChildRect(bar).top, 300 - 70);

    // Damaged values are ignored one by one; nothing moves for them.
    base::RegistryKey k(base::RegistryRoot::kCurrentUser, key + "\\Bar" + std::to_string(kDockId));
    // Each value is bad in its own way: a flag that is neither 0 nor 1, an unknown side, a zero
    // extent, and text where a number belongs. The bar keeps its present state for each.
    ASSERT_TRUE(k.SetDword("Floating", 7));
    ASSERT_TRUE(k.SetDword("DockBar", 12345));
    ASSERT_TRUE(k.SetDword("ExtentVert", 0));
    ASSERT_TRUE(k.SetString("Visible", "yes"));
    FrameLoadBarState(&frame, key);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(bar.GetDockedExtent(false), 140);
    EXPECT_EQ(ChildRect(bar).top, 300 - 70);
    // A floating place far off every screen is refused too.
    ASSERT_TRUE(k.SetDword("Floating", 1));
    ASSERT_TRUE(k.SetDword("FloatX", 0x7FFFFFFF));
    FrameLoadBarState(&frame, key);
    EXPECT_FALSE(bar.IsFloating());
    // Hidden state comes back.
    ASSERT_TRUE(k.SetDword("Visible", 0));
    FrameLoadBarState(&frame, key);
    EXPECT_FALSE(bar.IsVisible());
}

TEST_F(BarsDockingTest, ReBarHoldsBarsAndControls) {
    // The fixture's bar would take 120 pixels at the left, and the rebar is expected to span all
    // 400.
    FrameShowControlBar(&frame, &bar, false);
    ReBar rebar;
    ASSERT_TRUE(rebar.Create(&frame));
    ToolBar tb;
    ASSERT_TRUE(tb.Create(&frame));
    ASSERT_TRUE(tb.LoadToolBar(kStrip));
    Window combo;
    ASSERT_TRUE(wintest::MakeChild(combo, frame, Rect(0, 0, 80, 20), 1001));
    ASSERT_TRUE(rebar.AddBar(&tb));
    ASSERT_TRUE(rebar.AddBar(&combo, nullptr, RBBS_BREAK));
    EXPECT_EQ(rebar.GetBandCount(), 2);
    EXPECT_EQ(tb.GetParent(), &rebar);
    EXPECT_FALSE(rebar.AddBar(nullptr));
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    const int tbH = tb.CalcFixedLayout(false, true).cy;
    Rect band0, band1;
    rebar.GetBandRect(0, &band0);
    rebar.GetBandRect(1, &band1);
    EXPECT_EQ(band1.top, band0.bottom + 2);  // the break starts a second row
    const Rect rr = ChildRect(rebar);
    EXPECT_EQ(rr.top, 0);
    EXPECT_EQ(rr.Width(), 400);
    EXPECT_EQ(rr.Height(), band1.bottom);
    EXPECT_EQ(ChildRect(view).top, rr.bottom);
    EXPECT_EQ(ChildRect(tb).Height(), tbH);
    // The tool bar in its band still gets its updates and sends commands to the frame.
    frame.saveEnabled = false;
    // The tool bar is now a child of the rebar, so the update has to reach it one level deeper
    // than a bar placed directly in the frame.
    FrameSendIdleUpdate(&frame, true);
    EXPECT_FALSE(tb.IsButtonEnabled(kCmdSave));
    ui::test::PumpUntilIdle();
    Rect b0;
    tb.GetItemRect(0, &b0);
    ui::test::Click(tb.m_hWnd, b0.CenterPoint());
    ui::test::PumpUntilIdle();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kCmdOpen});
    // Hiding a band closes its row.
    rebar.ShowBand(1, false);
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    EXPECT_EQ(ChildRect(rebar).Height(), band0.bottom);
}

TEST_F(BarsDockingTest, DialogBarFromATemplate) {
    FrameShowControlBar(&frame, &bar, false);
    DialogTemplate t;
    t.id = 7200;
    t.style = WS_CHILD | DS_SETFONT;
    t.cx = 200;
    t.cy = 20;
    t.fontFace = "\xCB\xCE\xCC\xE5";  // GBK "宋体"
    t.items = {
        PushButton("Open", kCmdOpen, 2, 2, 40, 14), PushButton("Go", kCmdNoHandler, 46, 2, 40, 14),
        AutoCheckBox("Auto", 1150, 90, 2, 40, 14), LText("Label", IDC_STATIC, 140, 4, 40, 8)};
    AddDialogTemplate(TestModule(), t);
    DialogBar db;
    // No template has id 4242 here, so creation fails, and the same object must still be usable
    // for the next attempt.
    EXPECT_FALSE(db.Create(&frame, 4242, WS_CHILD | WS_VISIBLE | CBRS_TOP, kDialogBarId));
    ASSERT_TRUE(db.Create(&frame, 7200, WS_CHILD | WS_VISIBLE | CBRS_TOP, kDialogBarId));
    ASSERT_NE(db.GetDlgItem(kCmdOpen), nullptr);
    ASSERT_NE(db.GetDlgItem(1150), nullptr);
    EXPECT_EQ(db.GetDlgItem(kCmdOpen)->GetClassName(), "Button");
    // The template's 20 is in dialog units, eighths of the font's height, and m_sizeDefault is in
    // pixels: a 16-pixel font would give 40.
    EXPECT_GT(db.m_sizeDefault.cy, 20);
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    EXPECT_EQ(ChildRect(db), Rect(0, 0, 400, db.m_sizeDefault.cy));
    EXPECT_EQ(ChildRect(view).top, db.m_sizeDefault.cy);

    // Push buttons without a handler go grey; check boxes stay.
    FrameSendIdleUpdate(&frame, true);
    EXPECT_TRUE(db.GetDlgItem(kCmdOpen)->IsWindowEnabled());
    EXPECT_FALSE(db.GetDlgItem(kCmdNoHandler)->IsWindowEnabled());
    EXPECT_TRUE(db.GetDlgItem(1150)->IsWindowEnabled());
    // A button's click reaches the frame's command handler.
    db.SendMessage(WM_COMMAND, MAKEWPARAM(kCmdOpen, BN_CLICKED),
                   LPARAM(db.GetDlgItem(kCmdOpen)->m_hWnd));
    EXPECT_EQ(frame.commands, std::vector<UINT>{kCmdOpen});
}

}  // namespace
}  // namespace barstest
