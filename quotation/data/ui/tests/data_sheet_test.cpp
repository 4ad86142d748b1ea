// The data build and install sheet run by script inside its modal loop: the requests its pages
// pack and hand to the page frame, and the settings they refuse.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/path.h"
#include "common/calendar.h"
#include "data_ui/data_sheet.h"
#include "gold_market.h"
#include "data_tools_fixture.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "testing/timer_script.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"

namespace {

using datatoolstest::Script;

// A page frame that keeps what the data jobs it is handed ask for.
class JobFrame : public ui::FrameWnd {
  public:
    // Values are copied out while the message is handled, so a test need not hold the request
    // itself. Fields that a kind of request does not carry keep their defaults: an install job
    // still has period -1, a build job format 0.
    struct Job {
        int kind = 0;
        uint16_t flags = 0;
        int start = 0, endOrDays = 0, period = -1;
        std::string path;
        uint8_t format = 0;
        std::vector<CodeInfo> instruments;
    };
    std::vector<Job> jobs;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != shell::SuiteMessageId(shell::SuiteMessage::kDownloadData)) return ui::FrameWnd::WindowProc(m, w, l);
        Job job;
        job.kind = int(w);
        // The pointer is unpacked as the common base type, and the casts then tell the two kinds
        // apart. A request that is neither is still recorded below, with only its kind, so the
        // number of jobs equals the number of messages.
        if (auto* build = dynamic_cast<DataBuildRequest*>(ui::UnpackPtr<DataJobRequest>(l))) {
            job.flags = build->flags;
            job.start = build->startDate;
            job.endOrDays = build->endOrDays;
            job.period = build->period;
            job.path = build->targetPath;
            job.instruments = build->instruments;
        } else if (auto* install = dynamic_cast<DataInstallRequest*>(ui::UnpackPtr<DataJobRequest>(l))) {
            job.flags = install->flags;
            job.path = install->sourcePath;
            job.format = install->formatCode;
        }
        jobs.push_back(job);
        return 0;
    }
    // The fixture's unique_ptr owns this object and still uses it while destroying the window, so
    // the end of the window must not delete it.
    void PostNcDestroy() override {}
};

class DataSheetTest : public datatoolstest::DataToolsTest {
  protected:
    void SetUp() override {
        DataToolsTest::SetUp();
        boxAnswer = ui::IDYES;
        pagestest::RegisterFindableGoldMarket();
        frame_ = UseFrame(std::make_unique<JobFrame>());
    }
    // The base goes first: it clears the script and takes the frame down before the bourses behind
    // the pages are freed.
    void TearDown() override {
        DataToolsTest::TearDown();
        FreeAllBourses();
    }
    // Runs the sheet; the step works on it once it is up, then it is closed if still open.
    void Run(std::function<void(CDownloadData&)> step, const std::string& picture = "") {
        CDownloadData sheet("数据管理", main_);
        sheet.AddPages();
        // The handle is kept apart from the sheet because the step may close the window; IsWindow
        // on the saved value then tells whether a close is still needed.
        auto shown = std::make_shared<ui::HWND>(0);
        // The steps are queued before DoModal, which blocks until the sheet closes. Waiting for
        // the build page's window as well matters because the steps use its controls.
        Script::Get().WaitFirst([&] { return sheet.GetSafeHwnd() && sheet.build.GetSafeHwnd(); });
        Script::Get().Then([&, step, picture, shown] {
            *shown = sheet.GetSafeHwnd();
            if (!picture.empty()) Picture(sheet.GetSafeHwnd(), picture);
            step(sheet);
            // A page that sent its request closed the sheet; any other is closed here.
            if (ui::IsWindow(*shown)) ui::SendMessage(*shown, ui::WM_CLOSE, 0, 0);
        });
        sheet.DoModal();
    }
    JobFrame* frame_ = nullptr;
};

TEST_F(DataSheetTest, TheBuildPagePacksItsRangeAndDays) {
    const int today = GetCurrentDateLong();
    // Dates are yyyymmdd integers, so taking off 10000 goes back one year: 20240305 becomes
    // 20230305.
    const int yearAgo = today - 10000;
    Run(
        [&](CDownloadData& sheet) {
            CDataBuildData& page = sheet.build;
            EXPECT_EQ(page.Ranges().GetItemCount(), 3);  // the gold bourse's sub-types
            page.SetDlgItemText(kDataPath, "\\tmp\\out.dfx");
            page.SetDates(yearAgo, today);
            // The five-minute button gives period 1 in the job; the second run leaves the period
            // alone and gets 0.
            page.CheckRadioButton(kBuildDay, kBuildFiveMinute, kBuildFiveMinute);
            page.OnBuild();
        },
        "data_sheet_build");
    ASSERT_EQ(frame_->jobs.size(), 1u);
    const JobFrame::Job& job = frame_->jobs[0];
    EXPECT_EQ(job.kind, kDownloadBuild);
    EXPECT_EQ(job.flags, kJobBuild);
    EXPECT_EQ(job.start, yearAgo);
    EXPECT_EQ(job.endOrDays, today);
    EXPECT_EQ(job.period, 1);
    EXPECT_EQ(job.path, "\\tmp\\out.dfx");
    EXPECT_EQ(job.instruments.size(), pagestest::GoldInstruments().size());

    // Days mode with nothing typed: from today, 0 days.
    Run([&](CDownloadData& sheet) {
        CDataBuildData& page = sheet.build;
        page.SetDlgItemText(kDataPath, "\\tmp\\out.dfx");
        page.CheckRadioButton(kBuildRangeMode, kBuildDaysMode, kBuildDaysMode);
        // The mode handler is called directly after the button is checked, so the page goes
        // through its mode switch as part of the step.
        page.OnDaysMode();
        page.OnBuild();
    });
    // The frame lives through both runs, so the second request is at index 1. If it is missing,
    // the last message box is printed to show why the page refused.
    ASSERT_EQ(frame_->jobs.size(), 2u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(frame_->jobs[1].start, TimeToDateLong(std::time(nullptr)));
    EXPECT_EQ(frame_->jobs[1].endOrDays, 0);
    EXPECT_EQ(frame_->jobs[1].period, 0);
}

TEST_F(DataSheetTest, TheBuildPageRefusesWhatCannotBeBuilt) {
    const int today = GetCurrentDateLong();
    std::tm next{};
    next.tm_year = today / 10000 - 1900;
    next.tm_mon = today / 100 % 100 - 1;
    // The day may run past the month's end; mktime carries it over, so 20240131 gives day 32 of
    // January and comes out as 20240201. Noon leaves room for an hour's daylight-saving shift
    // without changing the date.
    next.tm_mday = today % 100 + 1;
    next.tm_hour = 12;
    const int tomorrow = TimeToDateLong(std::mktime(&next));
    const struct {
        const char* name;
        std::function<void(CDataBuildData&)> set;
        const char* box;
    } cases[] = {
        {"end tomorrow", [&](CDataBuildData& p) { p.SetDates(today, tomorrow); }, " 设置有误，请重新调整！ "},
        {"start after end", [&](CDataBuildData& p) { p.SetDates(today, today - 10000); }, " 设置有误，请重新调整！ "},
        {"nothing marked",
         [&](CDataBuildData& p) {
             // Valid dates are set first, so the refusal can come only from what OnReset leaves.
             p.SetDates(today - 10000, today);
             p.OnReset();
         },
         " 设置有误，请重新调整！ "},
        {"days before 1987",
         [&](CDataBuildData& p) {
             p.CheckRadioButton(kBuildRangeMode, kBuildDaysMode, kBuildDaysMode);
             // Counted back from mid-2024, 20000 days is nearly 55 years and lands in 1969, well
             // before 1987.
             p.SetDlgItemText(kBuildDays, "20000");
         },
         " 您输入的数值太大,导致了时间越界,请重新调整！ "},
    };
    for (const auto& c : cases) {
        // The boxes gather over the whole test, so they are emptied per case; the comparison below
        // then demands exactly one box with that text.
        boxes.clear();
        Run([&](CDownloadData& sheet) {
            sheet.build.SetDlgItemText(kDataPath, "\\tmp\\out.dfx");
            c.set(sheet.build);
            sheet.build.OnBuild();
        });
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name;
    }
    EXPECT_TRUE(frame_->jobs.empty());

    // A cancelled browse leaves the target empty and builds nothing.
    Run([&](CDownloadData& sheet) {
        // An old name is put in first, so the empty text afterwards shows that the browse cleared
        // it. The fixture's chosenPath is empty, which its dialog hook answers as cancelled.
        sheet.build.SetDlgItemText(kDataPath, "old.dfx");
        sheet.build.OnBrowse();
        EXPECT_EQ(sheet.build.GetDlgItemText(kDataPath), "");
    });
    EXPECT_TRUE(frame_->jobs.empty());
}

TEST_F(DataSheetTest, TheInstallPagePacksTheFormatAndPath) {
    Run([&](CDownloadData& sheet) {
        // Run waits only for the build page, so the install page is made active and messages are
        // pumped before its controls are used.
        sheet.SetActivePage(1);
        Pump();
        CDataSetupData& page = sheet.install;
        page.SendDlgItemMessage(kInstallFormat, ui::CB_SETCURSEL, 1, 0);
        // CB_SETCURSEL sends no selection-change notice, so the handler has to be called by hand
        // for the button's caption to follow.
        page.OnFormatChanged();
        EXPECT_EQ(page.GetDlgItemText(kDataBrowse), "查找路径...");
        Picture(sheet.GetSafeHwnd(), "data_sheet_install");
        page.SendDlgItemMessage(kInstallFormat, ui::CB_SETCURSEL, 2, 0);
        page.OnFormatChanged();
        EXPECT_EQ(page.GetDlgItemText(kDataBrowse), "查找文件...");
        page.SetDlgItemText(kDataPath, "\\tmp\\finance.dat");
        page.OnInstall();
    });
    ASSERT_EQ(frame_->jobs.size(), 1u);
    EXPECT_EQ(frame_->jobs[0].kind, kDownloadInstall);
    EXPECT_EQ(frame_->jobs[0].flags, kJobInstall | kJobFinance);
    // Row 2 of the combo box is packed as format 3, so the format code is not the row index.
    EXPECT_EQ(frame_->jobs[0].format, 3);
    EXPECT_EQ(frame_->jobs[0].path, "\\tmp\\finance.dat");
}

}  // namespace
