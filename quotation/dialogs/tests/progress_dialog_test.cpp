/*
 * Drives the progress dialog through its ways of ending and through its reports, first directly
 * and then through the frame's slots. The cancel command is the stop: depending on the kind of
 * operation and the flags it may ask a question, then runs the stop action and closes, or leaves
 * things as they were. Downloads and calculations are tied to the dialog by two process-wide
 * values, the download-running flag and the calculation job's state. Tests set these before
 * sending the cancel and read them afterwards.
 */
#include "dialogs/progress_dialog.h"

#include <cstdlib>

#include "calculators_fixture.h"
#include "frame/frame_windows.h"
#include "shell/process_values.h"
#include "ui/message_queue.h"

namespace calctest {
namespace {

class ProgressDialogTest : public CalculatorsTest {
  protected:
    // Both values belong to the process and outlive the dialog, so a test that left them set would
    // change the next one's outcome.
    void TearDown() override {
        shell::DownloadRunningFlag() = 0;
        shell::CalcJobState() = 0;
        CalculatorsTest::TearDown();
    }
};

TEST_F(ProgressDialogTest, EachKindStopsItsOwnWay) {
    struct Case {
        const char* what;
        int kind;
        int download;  // the download-running flag before the stop
        int answer;    // to the question, when one is asked
        // Nonzero skips the question, so the last case closes although its answer would have been
        // no.
        int noQuestion;
        bool closes;
        std::vector<std::string> asked;
        int downloadAfter;
    };
    const Case cases[] = {
        {"connection", kProgressConnection, 1, ui::IDYES, 0, true, {}, 1},
        {"download without one running", kProgressDownload, 0, ui::IDNO, 0, true, {}, 0},
        {"download kept", kProgressDownload, 1, ui::IDNO, 0, false, {"当前正在处理，是否终止？"}, 1},
        {"download stopped", kProgressDownload, 1, ui::IDYES, 0, true, {"当前正在处理，是否终止？"}, 0},
        {"partial calculation kept", kProgressPartialCalculation, 1, ui::IDNO, 0, false,
         {"这将导致计算结果不完整甚至错误!\n确实要停止吗?"}, 1},
        {"partial calculation without question", kProgressPartialCalculation, 1, ui::IDNO, 1, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        answer = c.answer;
        shell::DownloadRunningFlag() = c.download;
        int stops = 0;
        {
            // The inner block ends the dialog's life before the flag is read once more below, so
            // that check also covers what the destructor does.
            CProgressDlg dialog(0, nullptr, false);
            dialog.operationKind = c.kind;
            dialog.noQuestion = c.noQuestion;
            dialog.onStop = [&] { ++stops; };
            dialog.ShowWindow(ui::SW_SHOW);
            dialog.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
            EXPECT_EQ(dialog.IsClosed(), c.closes);
            // The stop action runs once when the window closes and not at all when the user keeps
            // the operation going.
            EXPECT_EQ(stops, c.closes ? 1 : 0);
            EXPECT_EQ(boxes, c.asked);
            // A connection or calculation window going leaves a running download alone.
            EXPECT_EQ(shell::DownloadRunningFlag().load(), c.downloadAfter);
        }
        // Download windows are left out here, so what their destructor does to the flag is not
        // fixed by this test.
        if (c.kind != kProgressDownload) {
            EXPECT_EQ(shell::DownloadRunningFlag().load(), c.downloadAfter);
        }
    }
}

TEST_F(ProgressDialogTest, AStopNotAllowedLeavesEverythingAndACalculationIsAskedToStop) {
    CProgressDlg dialog(0, nullptr, false);
    dialog.operationKind = kProgressCalculation;
    // With stopAllowed at 0 the cancel command changes nothing. The job below is running, so a
    // stop that slipped through would show in its state.
    dialog.stopAllowed = 0;
    shell::CalcJobState() = shell::kCalcJobRunning;
    dialog.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_FALSE(dialog.IsClosed());
    EXPECT_EQ(shell::CalcJobState().load(), shell::kCalcJobRunning);
    dialog.stopAllowed = 1;
    dialog.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_TRUE(dialog.IsClosed());
    // The window closes at once, but the job is only asked: its state becomes stop requested, not
    // 0.
    EXPECT_EQ(shell::CalcJobState().load(), shell::kCalcJobStopRequested);
    // A job that is not running is not touched.
    shell::CalcJobState() = 0;
    EXPECT_FALSE(RequestCalcJobStop());
    EXPECT_EQ(shell::CalcJobState().load(), 0);
}

TEST_F(ProgressDialogTest, MessagesGoToTheLineAndTheHistoryAndTheBarFollowsTheReports) {
    CProgressDlg dialog(7, nullptr, true);
    dialog.ShowWindow(ui::SW_SHOW);
    ui::Rect collapsed;
    dialog.GetWindowRect(&collapsed);
    dialog.SetText("连接服务器...");
    dialog.SetText("初始化数据...");
    EXPECT_EQ(dialog.GetDlgItemText(kProgressMessage), "初始化数据...");
    // The line shows the latest message alone, while the history keeps both, each ended by a line
    // break.
    EXPECT_EQ(dialog.GetDlgItemText(kProgressHistory), "连接服务器...\r\n初始化数据...\r\n");
    // 3 of 4 puts the bar at 0.75, and the result 1 says the window is still there.
    EXPECT_EQ(dialog.ReportProgress({3, 4, 0, ""}), 1);
    EXPECT_FLOAT_EQ(dialog.Position(), 0.75f);
    dialog.ReportProgress({1, 0, 0, ""});  // no total: the bar stays
    EXPECT_FLOAT_EQ(dialog.Position(), 0.75f);
    // The third field sends the bar back to 0. It works although the total is 0, which in the
    // report before left the bar in place.
    dialog.ReportProgress({0, 0, 1, ""});
    EXPECT_FLOAT_EQ(dialog.Position(), 0.0f);
    dialog.SetPos(0.4f);
    // "详细信息(&M)" shows the history below, and hides it again.
    dialog.SendMessage(ui::WM_COMMAND, kProgressDetails, 0);
    ui::Rect expanded;
    dialog.GetWindowRect(&expanded);
    EXPECT_GT(expanded.Height(), collapsed.Height());
    EXPECT_EQ(dialog.GetDlgItemText(ui::IDCANCEL), "关闭");
    Picture(dialog.m_hWnd, "progress_dialog_details");
    dialog.SendMessage(ui::WM_COMMAND, kProgressDetails, 0);
    ui::Rect again;
    dialog.GetWindowRect(&again);
    // Cut just above the history this time (5 pixels above its top).
    EXPECT_LT(again.Height(), expanded.Height());
    // Folding back does not have to give the very first height; up to 10 pixels of difference is
    // accepted.
    EXPECT_LE(std::abs(again.Height() - collapsed.Height()), 10);
    Picture(dialog.m_hWnd, "progress_dialog");
    dialog.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    // The dialog object is a local and outlives its window, so a late report can still be
    // answered, with 0.
    EXPECT_EQ(dialog.ReportProgress({1, 2, 0, "x"}), 0);  // the sender learns the window went
}

TEST_F(ProgressDialogTest, TheFramesSlotForgetsAWindowTheUserClosed) {
    SetFrameWindowFactory(nullptr);
    // The frame makes its windows through this factory, so the slots get the real dialog.
    // SetFrameWindowFactory takes ownership of it.
    struct Factory : FrameWindowFactory {
        std::unique_ptr<ProgressWindow> MakeProgressWindow(ProgressSlot slot, int kind, ui::Window* parent) override {
            return MakeProgressDialogWindow(slot, kind, parent);
        }
    };
    SetFrameWindowFactory(std::make_unique<Factory>());
    bool stopped = false;
    shell::DownloadRunningFlag() = 1;
    ProgressWindow* window = OpenProgressWindow(ProgressSlot::kDownload, kProgressDownload, nullptr, "下载中...");
    ASSERT_NE(window, nullptr);
    // The action is tied to the slot and has to be set before the window is cancelled, since the
    // cancel runs it.
    SetProgressStopAction(ProgressSlot::kDownload, [&] { stopped = true; });
    window->SetPos(0.5f);
    // The flag is set and the kind is a download, so the cancel will ask; without a yes the window
    // would stay.
    answer = ui::IDYES;
    ui::HWND shown = 0;
    // The window is found among the visible top-level ones by its history control, so that the
    // cancel reaches it as a user's click would.
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kProgressHistory)) shown = h;
    ASSERT_TRUE(shown);
    ui::SendMessage(shown, ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(shell::DownloadRunningFlag().load(), 0);
    // The slot is empty once the user has closed the window, so the pointer got from
    // OpenProgressWindow must not be used from here on.
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kDownload), nullptr);
    // The frame's own cancel of a calculation asks nothing.
    boxes.clear();
    shell::CalcJobState() = shell::kCalcJobRunning;
    ProgressWindow* calc = OpenProgressWindow(ProgressSlot::kCalculation, kProgressPartialCalculation, nullptr, "");
    ASSERT_NE(calc, nullptr);
    // An ordinary cancel of a partial calculation asks first, as the table above shows. This call
    // skips the question but still requests the stop and empties the slot.
    calc->CancelWithoutQuestion();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(shell::CalcJobState().load(), shell::kCalcJobStopRequested);
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kCalculation), nullptr);
    // Takes the local factory out again, so that later tests do not get their windows from it.
    SetFrameWindowFactory(nullptr);
}

}  // namespace
}  // namespace calctest
