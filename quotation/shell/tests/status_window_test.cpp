/*
 * Sends menu commands and alarm messages to a status window inside a real frame and reads back the
 * effects: a flag in the communication manager, the commands the frame receives and the text of
 * the panes. The fixture creates the frame first, since the status window needs it as parent, and
 * lays it out once both exist.
 */
#include "shell/status_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/comm_manager.h"
#include "shell/command_ids.h"
#include "shell/messages.h"
#include "shell_fixture.h"
#include "ui/frame.h"

namespace {

class Frame : public ui::FrameWnd {
  public:
    std::vector<ui::WPARAM> commands;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == ui::WM_COMMAND) commands.push_back(w);
        return ui::FrameWnd::WindowProc(m, w, l);
    }
};

class StatusWindowTest : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The frame is a member of the fixture, so destroying its window must not delete the
        // object.
        frame.m_bDeleteOnDestroy = false;
        ASSERT_TRUE(frame.CreateFrame("主窗口", ui::kFrameDefaultStyle | ui::WS_VISIBLE));
        ASSERT_TRUE(status.Create(&frame));
        frame.RecalcLayout();
        Pump();
    }
    Frame frame;
    shell::CQXStatusWnd status;
};

TEST_F(StatusWindowTest, ConnectionMenuCommandsReachTheKeepersAndTheFrame) {
    CCommDataManager& manager = GetCommDataManager();
    manager.SetReconnectAllFlag(false);
    status.OnConnectionCommand(shell::kConnReconnectAll, "");
    EXPECT_TRUE(manager.reconnectAllFlag());
    manager.SetReconnectAllFlag(false);

    status.OnConnectionCommand(shell::kConnSettings, "");
    // The whole list is compared, so this also shows that the reconnect command above sent the
    // frame nothing.
    EXPECT_EQ(frame.commands, (std::vector<ui::WPARAM>{shell::kCmdCommunicationLogin}));
    // Without keepers the other commands change nothing and the pane says so.
    status.OnConnectionCommand(shell::kConnDisconnectAll, "");
    status.OnConnectionCommand(0x1000 + 16 + 1, "行情主站");
    EXPECT_EQ(status.GetPaneText(1), "未连接");
    ui::test::SavePng(ui::test::RenderWindow(frame.GetSafeHwnd()),
                      shelltest::PicturePath("status_window"));
}

TEST_F(StatusWindowTest, AnAlarmMakesTheAlertBlinkUntilItIsSeen) {
    const ui::UINT compileData = shell::SuiteMessageId(shell::SuiteMessage::kCompileData);
    EXPECT_EQ(status.SendMessage(compileData, 0, 0), 0);
    EXPECT_TRUE(status.IsAlertBlinking());
    EXPECT_TRUE(ui::test::PumpUntil([&] { return status.GetPaneText(2) == "预警"; }, 2000));
    // A first parameter of 0 started the alert and 1 ends it; the pane must be empty at once, with
    // no messages pumped in between.
    EXPECT_EQ(status.SendMessage(compileData, 1, 0), 0);
    EXPECT_FALSE(status.IsAlertBlinking());
    EXPECT_EQ(status.GetPaneText(2), "");
}

}  // namespace
