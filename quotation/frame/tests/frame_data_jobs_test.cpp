// The data tools' jobs at the page frame: a job runs on the frame's worker while the frame
// answers its progress, the frame answers once it is done, and its log reaches the user.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "common/stock_manager.h"
#include "frame/frame_windows.h"
#include "frame/quote_service.h"
#include "page_frame_fixture.h"
#include "qdata/data_jobs.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "ui/message_box.h"

namespace {

class FrameDataJobs : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return ui::IDNO;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        StopQuoteService();
        FreeAllBourses();
        PageFrameWindow::TearDown();
    }
    ui::LRESULT Send(int kind, void* record) {
        return page_->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kDownloadData),
                                  ui::WPARAM(kind), ui::PackPtr(record));
    }
    std::vector<std::string> boxes;
};

TEST_F(FrameDataJobs, AnInstallJobRunsOnTheWorkerAndTheFrameAnswersWhenItIsDone) {
    // Without the local store there is nothing to run the job.
    DataInstallRequest early;
    early.sourcePath = dir_ + "nothing\\";
    EXPECT_EQ(Send(kDownloadInstall, &early), 0);
    EXPECT_EQ(early.flags.load() & kJobRunning, 0);
    EXPECT_EQ(early.window, ui::HWND(0));

    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    base::MakePath(dir_ + "source\\");
    DataInstallRequest install;
    install.sourcePath = dir_ + "source\\";
    EXPECT_EQ(Send(kDownloadInstall, &install), 0);
    // Done when the frame answered: the worker cleared the running bit, the frame is the job's
    // window for its progress.
    EXPECT_EQ(install.flags.load() & kJobRunning, 0);
    EXPECT_EQ(install.window, page_->GetSafeHwnd());
}

TEST_F(FrameDataJobs, ProgressOpensTheKeepRunningWordAndALogIsShown) {
    DownloadProgressData open;
    open.stage = kProgressOpen;
    auto* word = ui::UnpackPtr<std::atomic<int>>(Send(kDownloadProgress, &open));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->load(), 1);
    DownloadProgressData step;
    step.stage = kProgressStep;
    EXPECT_EQ(Send(kDownloadProgress, &step), 0);
    EXPECT_EQ(Send(kDownloadProgress, nullptr), 0);

    char log[] = "AU9999 没有数据";
    EXPECT_EQ(Send(kDownloadLog, log), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string("错误提示...\r\n\r\n") + log);
}

TEST_F(FrameDataJobs, TheProgressWindowsStopClearsTheKeepRunningWordUntilTheWindowCloses) {
    DownloadProgressData open;
    open.stage = kProgressOpen;
    auto* word = ui::UnpackPtr<std::atomic<int>>(Send(kDownloadProgress, &open));
    ASSERT_NE(word, nullptr);
    StopProgress(ProgressSlot::kCalculation);
    EXPECT_EQ(word->load(), 1) << "another slot's stop";
    StopProgress(ProgressSlot::kDownload);
    EXPECT_EQ(word->load(), 0);
    EXPECT_EQ(shell::DownloadRunningFlag(), 0);
    // A new download runs again; once its window closed a late stop is not its.
    ASSERT_EQ(ui::UnpackPtr<std::atomic<int>>(Send(kDownloadProgress, &open)), word);
    EXPECT_EQ(word->load(), 1);
    DownloadProgressData close;
    close.stage = kProgressClose;
    EXPECT_EQ(Send(kDownloadProgress, &close), 0);
    StopProgress(ProgressSlot::kDownload);
    EXPECT_EQ(word->load(), 1);
}

}  // namespace
