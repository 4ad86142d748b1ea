// Bars on a real frame window: its layout, routing of updates and commands, the message pane,
// docking through the frame's members; and a picture of a frame with bars on request.
#include <cstdlib>

#include "bars_test_util.h"
#include "ui/frame.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"

namespace barstest {
namespace {

// Records the commands it receives and answers Save's update from saveEnabled, so tests can check
// both routes.
class BarFrame : public FrameWnd {
  public:
    // The frame is a member of the fixture, so it must not delete itself when its window is
    // destroyed.
    BarFrame() { m_bDeleteOnDestroy = false; }
    std::vector<UINT> commands;
    bool saveEnabled = true;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnCommandRange(UINT id) { commands.push_back(id); }
    void OnUpdateSave(CmdUI* ui) { ui->Enable(saveEnabled); }
};

// Ids 100 to 109 are recorded in order of arrival. kCmdNoHandler must not gain an entry, since a
// test expects its button to be grey for want of one.
BEGIN_MESSAGE_MAP(BarFrame, FrameWnd)
ON_COMMAND_RANGE(100, 109, OnCommandRange)
ON_UPDATE_COMMAND_UI(kCmdSave, OnUpdateSave)
END_MESSAGE_MAP()

class BarsFrameTest : public BarsTest {
  protected:
    void SetUp() override {
        BarsTest::SetUp();
        const Rect place(40, 40, 40 + 480, 40 + 320);
        ASSERT_TRUE(frame.CreateFrame("Bars", WS_POPUP | WS_VISIBLE, &place));
        // The pane id makes this child the one the frame gives its leftover room; the 10 by 10
        // start size lasts until RecalcLayout below.
        ASSERT_TRUE(wintest::MakeChild(view, frame, Rect(0, 0, 10, 10), AFX_IDW_PANE_FIRST));
        ASSERT_TRUE(tb.Create(
            &frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY));
        ASSERT_TRUE(tb.LoadToolBar(kStrip));
        ASSERT_TRUE(sb.Create(&frame));
        const UINT ids[] = {ID_SEPARATOR, kPaneState, ID_INDICATOR_CAPS};
        sb.SetIndicators(ids, 3);
        // The layout comes last because the view's place depends on both bars, which must exist by
        // then.
        frame.RecalcLayout();
        ui::test::PumpUntilIdle();
    }
    void TearDown() override {
        // A test may already have destroyed the frame. Otherwise its window goes here, while the
        // bars and the view that live in it are still valid objects.
        if (frame.IsWindow()) frame.DestroyWindow();
        BarsTest::TearDown();
    }
    BarFrame frame;
    Window view;
    ToolBar tb;
    StatusBar sb;
};

TEST_F(BarsFrameTest, FrameLayoutRoutingAndMessageText) {
    Rect client;
    frame.GetClientRect(&client);
    const int tbH = tb.CalcFixedLayout(true, true).cy;
    const int sbH = sb.CalcFixedLayout(true, true).cy;
    EXPECT_EQ(ChildRect(tb), Rect(0, 0, client.right, tbH));
    EXPECT_EQ(ChildRect(sb), Rect(0, client.bottom - sbH, client.right, client.bottom));
    EXPECT_EQ(ChildRect(view), Rect(0, tbH, client.right, client.bottom - sbH));
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_TOOLBAR), &tb);
    EXPECT_EQ(frame.GetMessageBar(), &sb);
    EXPECT_EQ(tb.GetCommandTarget(), &frame);

    frame.saveEnabled = false;
    // One update tests three cases: Save is refused by its handler, kCmdNoHandler has none, and
    // kCmdOpen stays enabled.
    FrameSendIdleUpdate(&frame, true);
    EXPECT_FALSE(tb.IsButtonEnabled(kCmdSave));
    EXPECT_FALSE(tb.IsButtonEnabled(kCmdNoHandler));
    EXPECT_TRUE(tb.IsButtonEnabled(kCmdOpen));

    Rect r;
    tb.GetItemRect(0, &r);
    ui::test::Click(tb.m_hWnd, r.CenterPoint());
    ui::test::PumpUntilIdle();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kCmdOpen});

    frame.SetMessageText(kCmdSave);
    EXPECT_EQ(sb.GetPaneText(0), "Save the file");
    // Bytes above the ASCII range must reach pane 0 unchanged.
    frame.SetMessageText("\xBE\xCD\xD0\xF7");
    EXPECT_EQ(sb.GetPaneText(0), "\xBE\xCD\xD0\xF7");
}

TEST_F(BarsFrameTest, DockingThroughTheFrame) {
    frame.EnableDocking(CBRS_ALIGN_ANY);
    tb.EnableDocking(CBRS_ALIGN_ANY);
    frame.DockControlBar(&tb, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_FALSE(tb.IsHorz());
    Rect client;
    frame.GetClientRect(&client);
    const Rect left = ChildRect(tb);
    EXPECT_EQ(left.left, 0);
    EXPECT_GT(left.Height(), left.Width());
    EXPECT_EQ(ChildRect(view).left, left.right);

    frame.FloatControlBar(&tb, Point(700, 100));
    ASSERT_TRUE(tb.IsFloating());
    // Floating changes the bar's parent, yet updates and clicks must still go to the frame.
    EXPECT_EQ(tb.GetCommandTarget(), &frame);
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_TOOLBAR), &tb);
    EXPECT_EQ(ChildRect(view).left, 0);
    frame.saveEnabled = false;
    FrameSendIdleUpdate(&frame, true);
    EXPECT_FALSE(tb.IsButtonEnabled(kCmdSave));
    Rect r;
    tb.GetItemRect(0, &r);
    ui::test::Click(tb.m_hWnd, r.CenterPoint());
    ui::test::PumpUntilIdle();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kCmdOpen});

    frame.ShowControlBar(&tb, false);
    EXPECT_FALSE(tb.IsVisible());
    // With no side given, the hidden bar returns to the left, where it was before floating; the
    // call below shows it again.
    frame.DockControlBar(&tb);
    EXPECT_FALSE(tb.IsFloating());
    EXPECT_EQ(tb.GetParent(), &frame);
    frame.ShowControlBar(&tb, true);
    EXPECT_EQ(ChildRect(tb).left, 0);
    EXPECT_GT(ChildRect(tb).Height(), ChildRect(tb).Width());  // back on the left side
}

// Not a check: BARS_RENDER_PNG=<path> writes a picture of a frame with its bars.
TEST_F(BarsFrameTest, RenderPicture) {
    const char* path = std::getenv("BARS_RENDER_PNG");
    if (!path) GTEST_SKIP() << "set BARS_RENDER_PNG to write the picture";
    DockingBar dock;
    ASSERT_TRUE(
        dock.Create(&frame, "Orders", 0xE830, WS_CHILD | WS_VISIBLE | CBRS_RIGHT, Size(120, 80)));
    Window held;
    ASSERT_TRUE(wintest::MakeChild(held, frame, Rect(0, 0, 10, 10), 1));
    dock.SetChild(&held);
    tb.SetButtonText(0, "Open");
    tb.SetButtonText(1, "Save");
    tb.SetTextMode(ToolBarTextMode::Labels);
    tb.EnableButton(kCmdNoHandler, false);
    tb.CheckButton(kCmdBold, true);
    sb.SetPaneText(0, "Ready");
    frame.RecalcLayout();
    // The pointer is left over the second button. Its centre is measured here because the labels
    // and the layout above change the button rectangles.
    ui::test::MouseMove(tb.m_hWnd, [&] {
        Rect r;
        tb.GetItemRect(1, &r);
        return r.CenterPoint();
    }());
    // Pending messages are handled before the picture is taken so that it shows the finished
    // state.
    ui::test::PumpUntilIdle();
    const ui::test::Image img = ui::test::RenderWindow(frame.m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, path));
}

}  // namespace
}  // namespace barstest
