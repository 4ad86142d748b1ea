// Status bars: indicators, pane texts and widths, the message pane, update handlers, and the
// status bar as a control of a dialog template.
#include "bars_test_util.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"

namespace barstest {
namespace {

class BarsStatusTest : public BarsTest {
  protected:
    void SetUp() override {
        BarsTest::SetUp();
        MakeFrame(frame, view);
        ASSERT_TRUE(sb.Create(&frame));
    }
    TestFrame frame;
    Window view;
    StatusBar sb;
};

TEST_F(BarsStatusTest, IndicatorsTextsAndPaneRects) {
    const UINT ids[] = {ID_SEPARATOR, kPaneState, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    ASSERT_TRUE(sb.SetIndicators(ids, 4));
    ASSERT_EQ(sb.GetCount(), 4);
    EXPECT_EQ(sb.GetPaneText(1), "STATE-PANE");
    EXPECT_EQ(sb.GetPaneText(2), "CAP");
    EXPECT_EQ(sb.CommandToIndex(ID_INDICATOR_NUM), 3);
    EXPECT_EQ(sb.GetItemID(1), kPaneState);
    EXPECT_EQ(sb.GetPaneStyle(0) & SBPS_STRETCH, SBPS_STRETCH);

    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    Rect r0, r1, r3, client;
    sb.GetClientRect(&client);
    sb.GetItemRect(0, &r0);
    sb.GetItemRect(1, &r1);
    sb.GetItemRect(3, &r3);
    // The stretching pane takes what the others leave; the last pane ends at the right.
    EXPECT_EQ(r0.left, 0);
    EXPECT_GT(r1.left, r0.right - 1);
    EXPECT_EQ(r3.right, client.right);
    EXPECT_GT(r0.Width(), r1.Width());

    // Widths and styles by SetPaneInfo.
    sb.SetPaneInfo(1, kPaneState, SBPS_POPOUT, 150);
    UINT id, style;
    int width;
    sb.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, kPaneState);
    EXPECT_EQ(style, SBPS_POPOUT);
    EXPECT_EQ(width, 150);
    sb.GetItemRect(1, &r1);
    EXPECT_EQ(r1.Width(), 150 + 6);

    EXPECT_TRUE(sb.SetPaneText(2, "\xB4\xF3\xD0\xB4"));  // GBK "大写"
    EXPECT_EQ(sb.GetPaneText(2), "\xB4\xF3\xD0\xB4");
    EXPECT_FALSE(sb.SetPaneText(9, "x"));
    EXPECT_EQ(sb.GetPaneText(-1), "");

    // An indicator without a string is reported; the pane is still there.
    const UINT missing[] = {ID_SEPARATOR, 4711};
    EXPECT_FALSE(sb.SetIndicators(missing, 2));
    EXPECT_EQ(sb.GetCount(), 2);
    EXPECT_EQ(sb.GetPaneText(1), "");
}

TEST_F(BarsStatusTest, MessageStringsGoToPaneZero) {
    const UINT ids[] = {ID_SEPARATOR, kPaneState};
    sb.SetIndicators(ids, 2);
    sb.SendMessage(WM_SETMESSAGESTRING, kCmdOpen, 0);
    EXPECT_EQ(sb.GetPaneText(0), "Open a file");  // the prompt part only
    const char* text = "\xBE\xCD\xD0\xF7";        // GBK "就绪"
    sb.SendMessage(WM_SETMESSAGESTRING, 0, LPARAM(text));
    EXPECT_EQ(sb.GetPaneText(0), text);
    sb.SendMessage(WM_SETMESSAGESTRING, 4711, 0);  // no such string: empty
    EXPECT_EQ(sb.GetPaneText(0), "");
    sb.SetWindowText("via text");
    EXPECT_EQ(sb.GetPaneText(0), "via text");
    EXPECT_EQ(sb.GetPaneText(1), "STATE-PANE");
}

TEST_F(BarsStatusTest, UpdateHandlersSetPaneTexts) {
    const UINT ids[] = {ID_SEPARATOR, kPaneState, ID_INDICATOR_CAPS};
    sb.SetIndicators(ids, 3);
    frame.stateText = "\xC1\xAC\xBD\xD3";  // GBK "连接"
    FrameSendIdleUpdate(&frame, true);
    EXPECT_EQ(sb.GetPaneText(1), frame.stateText);
    // A pane without a handler is never disabled for it.
    EXPECT_EQ(sb.GetPaneStyle(2) & SBPS_DISABLED, 0u);
    frame.stateText = "x";
    FrameSendIdleUpdate(&frame, true);
    EXPECT_EQ(sb.GetPaneText(1), "x");
}

TEST_F(BarsStatusTest, StatusBarAsADialogControl) {
    ASSERT_TRUE(RegisterStatusBarControlClass());
    EXPECT_FALSE(RegisterStatusBarControlClass(""));
    DialogTemplate t;
    t.id = 7150;
    t.caption = "Main";
    t.cx = 200;
    t.cy = 100;
    t.items = {Control("", 1312, "MyStatusBar", 0, 0, 88, 200, 12)};
    Dialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t, &frame));
    Window* item = dlg.GetDlgItem(1312);
    ASSERT_NE(item, nullptr);
    auto* bar = dynamic_cast<StatusBar*>(Window::FromHandlePermanent(item->m_hWnd));
    ASSERT_NE(bar, nullptr);
    const UINT ids[] = {ID_SEPARATOR, kPaneState};
    EXPECT_TRUE(bar->SetIndicators(ids, 2));
    bar->SetPaneText(0, "TradeDate");
    EXPECT_EQ(bar->GetPaneText(0), "TradeDate");
    // It keeps the template's place; it is no frame bar.
    Rect r = ChildRect(*bar);
    EXPECT_GT(r.top, 0);
    dlg.DestroyWindow();
    UnregisterClass("MyStatusBar");
}

}  // namespace
}  // namespace barstest
