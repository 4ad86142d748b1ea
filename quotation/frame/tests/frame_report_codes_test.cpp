// The "Compile Data" codes the page frame passes on to the block statistics and the report
// pages: the block groups (10) and their calculation (11), the ranking request (70) and the
// indicator reports' jobs (29881, 29882), over doubles of the groups, the report page's table,
// the calculation module and the progress window.
#include <gtest/gtest.h>

#include "formula/select_calc_param.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "frame/child_frame.h"
#include "frame/frame_calc_jobs.h"
#include "frame/frame_dialog_codes.h"
#include "frame/frame_windows.h"
#include "frame/report_analysis.h"
#include "page_frame_fixture.h"

namespace {

// What the doubles note and how they are told to behave. They hold pointers to one Seen owned by
// the fixture, so a test reads here in which order the frame used the groups, the table, the jobs
// and the progress window.
struct Seen {
    std::vector<std::string> progressTexts;
    int progressWindows = 0;
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> toStatistics;  // codes and values
    std::vector<std::string> groupNames;                         // what code 0 carried
    std::vector<int> loaded;
    std::vector<int> calculated;
    int freed = 0;
    // The completion handed to StartGroupCalculation. The test calls it by hand to choose when the
    // calculation ends: false leads to code 1 with the group's index, true to code 3 with 0.
    std::function<void(bool)> done;
    bool startGroups = true;
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> toTable;
    std::vector<const void*> rangeLists;
    std::vector<std::pair<void*, ui::HWND>> reportJobs;
    // The answer of StartReportCalculation; 0 stands for a job that did not start.
    int reportStarts = 1;
    int openedForFrame = 0;
};

class ProgressDouble : public ProgressWindow {
  public:
    // Counting here, not in SetText, tells how many windows were opened even if one was closed
    // again later.
    explicit ProgressDouble(Seen* seen) : seen_(seen) { ++seen_->progressWindows; }
    void SetText(const std::string& text) override { seen_->progressTexts.push_back(text); }
    void SetPos(float) override {}
    void CancelWithoutQuestion() override {}

  private:
    Seen* seen_;
};

class ProgressFactory : public FrameWindowFactory {
  public:
    explicit ProgressFactory(Seen* seen) : seen_(seen) {}
    std::unique_ptr<ProgressWindow> MakeProgressWindow(ProgressSlot, int, ui::Window*) override {
        return std::make_unique<ProgressDouble>(seen_);
    }

  private:
    Seen* seen_;
};

class GroupsDouble : public BlockStatisticsGroups {
  public:
    explicit GroupsDouble(Seen* seen) : seen_(seen) {}
    BlockTypeInfos* Groups() override {
        // The list is a member, so the pointer returned stays good for as long as the double
        // lives; code 0 carries such a pointer to the statistics.
        groups_.resize(3);
        groups_[0].name = "所有板块";
        groups_[1].name = "行业板块";
        groups_[2].name = "自定义";
        return &groups_;
    }
    bool LoadGroup(int index) override {
        seen_->loaded.push_back(index);
        // Indexes 0 to 2 exist. Index 7 is noted and then refused, which lets the test tell a
        // failed load from one that was never tried.
        return index < 3;
    }
    bool StartGroupCalculation(int index, std::function<void(bool)> done) override {
        seen_->calculated.push_back(index);
        // Refused after the index is noted, and without touching done, which would still hold the
        // completion of an earlier run.
        if (!seen_->startGroups) return false;
        seen_->done = std::move(done);
        return true;
    }
    void FreeGroups() override { ++seen_->freed; }

  private:
    Seen* seen_;
    BlockTypeInfos groups_;
};

class JobsDouble : public FrameCalcJobs {
  public:
    explicit JobsDouble(Seen* seen) : seen_(seen) {}
    const void* BuildRangeStockList(const void* ranges) override {
        seen_->rangeLists.push_back(ranges);
        // The ranges themselves serve as the built list, so the test can compare addresses to see
        // that the job's own ranges were passed.
        return ranges;
    }
    int StartReportCalculation(void* job, ui::HWND reply) override {
        seen_->reportJobs.push_back({job, reply});
        return seen_->reportStarts;
    }

  private:
    Seen* seen_;
};

// A window that notes the "Compile Data" it gets; the report's table answers its job record
// for the indicator codes.
class Recipient : public ui::Window {
  public:
    // The table passes null for seen, because only the statistics window may read the value of
    // code 0 as a list of groups.
    Recipient(std::vector<std::pair<ui::WPARAM, ui::LPARAM>>* codes, Seen* seen) : codes_(codes), seen_(seen) {}
    void* job = nullptr;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != shell::SuiteMessageId(shell::SuiteMessage::kCompileData)) return ui::Window::WindowProc(m, w, l);
        codes_->push_back({w, l});
        // The names are copied while the message is being handled, as the value is a pointer to
        // the sender's list.
        if (w == 0 && seen_) {
            seen_->groupNames.clear();
            for (const BlockTypeInfo& group : *ui::UnpackPtr<BlockTypeInfos>(l)) seen_->groupNames.push_back(group.name);
        }
        // The frame reads this answer as a pointer to the job record the table has filled; a null
        // job means there is nothing to run.
        if (IsReportAnalysisCommand(ui::UINT(w))) return ui::PackPtr(job);
        // An answer other than 0, so the test can tell that the table's own result comes back
        // through the frame.
        if (w == kCodePhaseSort) return 1;
        return 0;
    }

  private:
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>>* codes_;
    Seen* seen_;
};

class TableDouble : public ReportAnalysisPages {
  public:
    TableDouble(Seen* seen, ui::HWND table) : seen_(seen), table_(table) {}
    ui::HWND OpenReportAnalysisTable(CQXChildFrame*) override {
        // Counted to show that a request refused early does not open the report page.
        ++seen_->openedForFrame;
        return table_;
    }

  private:
    Seen* seen_;
    ui::HWND table_;
};

class FrameReportCodes : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        // Both recipients are popups without a parent, so they do not depend on the page frame's
        // windows and are destroyed by hand in TearDown.
        ASSERT_TRUE(statistics_.CreateEx(0, nullptr, "板块统计", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
        ASSERT_TRUE(table_.CreateEx(0, nullptr, "报表", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
    }
    void TearDown() override {
        // The progress double goes first, then the modules. These are set program-wide and point
        // into seen, so they must be gone before the fixture's members are, and before the next
        // test starts without modules.
        CloseProgressWindow(ProgressSlot::kCalculation);
        SetFrameWindowFactory(nullptr);
        SetBlockStatisticsGroups(nullptr);
        SetReportAnalysisPages(nullptr);
        SetFrameCalcJobs(nullptr);
        statistics_.DestroyWindow();
        table_.DestroyWindow();
        PageFrameWindow::TearDown();
    }
    void UseDoubles() {
        SetFrameWindowFactory(std::make_unique<ProgressFactory>(&seen));
        SetBlockStatisticsGroups(std::make_unique<GroupsDouble>(&seen));
        SetReportAnalysisPages(std::make_unique<TableDouble>(&seen, table_.GetSafeHwnd()));
        SetFrameCalcJobs(std::make_unique<JobsDouble>(&seen));
        // Code 22 names the window that gets the later answers to 10 and 11; code 12 forgets it
        // again.
        Ask(22, ui::LPARAM(statistics_.GetSafeHwnd()));
    }
    ui::LRESULT Ask(ui::WPARAM code, ui::LPARAM lParam) {
        return Send(shell::SuiteMessage::kCompileData, code, lParam);
    }
    using Codes = std::vector<std::pair<ui::WPARAM, ui::LPARAM>>;
    // Declared ahead of the recipients, which keep pointers into it, and therefore destroyed after
    // them.
    Seen seen;
    Recipient statistics_{&seen.toStatistics, &seen};
    Recipient table_{&seen.toTable, nullptr};
};

TEST_F(FrameReportCodes, WithoutTheModulesTheCodesAnswerNothingAndTheStatisticsHearOfNoGroup) {
    Ask(22, ui::LPARAM(statistics_.GetSafeHwnd()));
    // With 0 the statistics get code 0 and an empty list, with 1 there is no group to load and
    // nothing is sent, and code 11 ends at once with code 3.
    EXPECT_EQ(Ask(10, 0), 0);
    EXPECT_EQ(Ask(10, 1), 0);
    EXPECT_EQ(Ask(11, 1), 0);
    int request = 0;
    EXPECT_EQ(Ask(70, ui::PackPtr(&request)), 0);
    EXPECT_EQ(Ask(29881, -12), 0);
    EXPECT_EQ(Ask(29882, -12), 0);
    // An empty list of groups, no loaded group, and a calculation that could not start.
    EXPECT_EQ(seen.toStatistics, (Codes{{0, seen.toStatistics[0].second}, {3, 0}}));
    // The pointer sent with code 0 is compared with itself above, so this is the real check that
    // the list was empty.
    EXPECT_TRUE(seen.groupNames.empty());
}

TEST_F(FrameReportCodes, TheStatisticsGetTheGroupsALoadedGroupAndItsComputedValues) {
    UseDoubles();
    EXPECT_EQ(Ask(10, 0), 0);
    EXPECT_EQ(seen.groupNames, (std::vector<std::string>{"所有板块", "行业板块", "自定义"}));
    EXPECT_EQ(Ask(10, 2), 0);
    EXPECT_EQ(Ask(10, 7), 0);  // no such group: nothing to tell
    EXPECT_EQ(seen.loaded, (std::vector<int>{2, 7}));
    ASSERT_EQ(seen.toStatistics.size(), 2u);
    // Code 2 carries the index of the group that was loaded. The failed load of 7 added no third
    // entry.
    EXPECT_EQ(seen.toStatistics[1], (std::pair<ui::WPARAM, ui::LPARAM>{2, 2}));

    seen.toStatistics.clear();
    EXPECT_EQ(Ask(11, 2), 0);
    EXPECT_EQ(seen.calculated, std::vector<int>{2});
    EXPECT_EQ(seen.progressTexts, std::vector<std::string>{"准备..."});
    EXPECT_TRUE(seen.toStatistics.empty()) << "told only when the values are there";
    // The calculation finished: code 1 carries the index asked for with 11, here 2, and the
    // progress window is closed.
    seen.done(false);
    EXPECT_EQ(seen.toStatistics, (Codes{{1, 2}}));
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kCalculation), nullptr);

    seen.toStatistics.clear();
    Ask(11, 1);
    // The other ending: code 3 with 0 and no index, the same answer as for a calculation that
    // could not start.
    seen.done(true);
    EXPECT_EQ(seen.toStatistics, (Codes{{3, 0}}));

    // A calculation that cannot start ends at once; 12 frees the groups and forgets the window.
    seen.toStatistics.clear();
    seen.startGroups = false;
    Ask(11, 1);
    EXPECT_EQ(seen.toStatistics, (Codes{{3, 0}}));
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kCalculation), nullptr);
    seen.startGroups = true;
    // This calculation starts and its completion stays pending while 12 frees the groups. The late
    // completion below must therefore send nothing to the window.
    Ask(11, 2);
    Ask(12, 0);
    EXPECT_EQ(seen.freed, 1);
    seen.toStatistics.clear();
    seen.done(false);  // the window was forgotten meanwhile
    EXPECT_TRUE(seen.toStatistics.empty());
}

TEST_F(FrameReportCodes, TheRankingRequestGoesToTheReportPagesTable) {
    UseDoubles();
    int request = 0;
    EXPECT_EQ(Ask(70, ui::PackPtr(&request)), 1) << "the table's answer";
    EXPECT_EQ(seen.toTable, (Codes{{70, ui::PackPtr(&request)}}));
    // A null request is answered before the table is opened, so the count stays at the one opening
    // made for the request above.
    EXPECT_EQ(Ask(70, 0), 0);
    EXPECT_EQ(seen.openedForFrame, 1);
}

TEST_F(FrameReportCodes, AnIndicatorReportsJobCollectsItsInstrumentsAndRunsForTheTable) {
    UseDoubles();
    StockAreaList ranges;
    SelectCalcParam job;
    job.ranges = &ranges;
    table_.job = &job;
    int formula = 0;
    // The table gets the code with the formula and answers its job, the job's ranges go to
    // BuildRangeStockList, and the job then starts with the table as its reply window. The 1 is
    // the answer for a started job.
    EXPECT_EQ(Ask(29881, ui::PackPtr(&formula)), 1);
    EXPECT_EQ(seen.toTable, (Codes{{29881, ui::PackPtr(&formula)}}));
    EXPECT_EQ(seen.rangeLists, std::vector<const void*>{&ranges});
    ASSERT_EQ(seen.reportJobs.size(), 1u);
    EXPECT_EQ(seen.reportJobs[0].first, &job);
    EXPECT_EQ(seen.reportJobs[0].second, table_.GetSafeHwnd());
    EXPECT_EQ(seen.progressTexts, std::vector<std::string>{"进行中..."});

    // A job that does not start opens no progress; a table that fills no job starts none.
    CloseProgressWindow(ProgressSlot::kCalculation);
    seen.reportStarts = 0;
    EXPECT_EQ(Ask(29882, -12), 0);
    // Still the window of the first run: the double counts openings, so a window opened and closed
    // again would show here as 2.
    EXPECT_EQ(seen.progressWindows, 1);
    table_.job = nullptr;
    seen.reportStarts = 1;
    EXPECT_EQ(Ask(29882, -12), 0);
    // The 29881 run and the 29882 run that refused to start both reached StartReportCalculation;
    // the null job did not.
    EXPECT_EQ(seen.reportJobs.size(), 2u);
}

}  // namespace

namespace {

// The report commands of the menus take the same road, without a formula; the other commands
// of their range are left to the page.
TEST_F(FrameReportCodes, TheReportCommandsRunTheirReportsJobAndLeaveTheOtherCommands) {
    UseDoubles();
    StockAreaList ranges;
    SelectCalcParam job;
    job.ranges = &ranges;
    table_.job = &job;
    // The first six are report commands. The last four must not reach the table; 29906, 29923 and
    // 29929 sit right beside report commands, so a range drawn one too wide would show.
    for (ui::UINT command : {29881u, 29882u, 29907u, 29908u, 29924u, 29928u, 29894u, 29906u, 29923u, 29929u})
        page_->SendMessage(ui::WM_COMMAND, command, 0);
    // The value is 0 for each, because a menu command brings no formula.
    Codes expected;
    for (ui::UINT command : {29881u, 29882u, 29907u, 29908u, 29924u, 29928u}) expected.push_back({command, 0});
    EXPECT_EQ(seen.toTable, expected);
    EXPECT_EQ(seen.reportJobs.size(), 6u);
}

}  // namespace

namespace {

// A ranking report's table: it answers "Compile Data" 3 with its ranges.
class RankingTable : public ui::Window {
  public:
    StockAreaList ranges;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // The ranges belong to the table, so the pointer is good only while the table object
        // lives.
        if (m == shell::SuiteMessageId(shell::SuiteMessage::kCompileData) && w == 3) return ui::PackPtr(&ranges);
        return ui::Window::WindowProc(m, w, l);
    }
};

class ShownTable : public ReportAnalysisPages {
  public:
    explicit ShownTable(ui::HWND table) : table_(table) {}
    ui::HWND ShownRankingReportTable(CQXChildFrame*) override { return table_; }

  private:
    ui::HWND table_;
};

// One opening of the prepared ranking. The ranges are kept as a copy, and an empty optional means
// that the dialog was given none, which is different from an empty list.
struct PreparedRun {
    ui::Window* parent = nullptr;
    PhaseSortPreparation prepared;
    std::optional<StockAreaList> ranges;
};

class PreparedRankingFactory : public FrameWindowFactory {
  public:
    explicit PreparedRankingFactory(std::vector<PreparedRun>* runs) : runs_(runs) {}
    int RunPhaseSort(ui::Window*) override {
        // Fails the test if the command takes the plain ranking dialog instead of the prepared
        // one.
        ADD_FAILURE() << "the unprepared ranking opened";
        return 0;
    }
    int RunPreparedPhaseSort(ui::Window* parent, const PhaseSortPreparation& prepared) override {
        PreparedRun run{parent, prepared, std::nullopt};
        // Copied during the call, and the stored pointer is cleared afterwards, so the checks made
        // after the table's end cannot follow it.
        if (prepared.ranges) run.ranges = *prepared.ranges;
        run.prepared.ranges = nullptr;
        runs_->push_back(run);
        return ui::IDOK;
    }

  private:
    std::vector<PreparedRun>* runs_;
};

// Dates are numbers of the form year, month, day: 20240301 splits into 2024, 3 and 1. Going
// through calendar days counts month ends rightly, so 20240228 to 20240301 gives 2 and not 73. The
// result is negative when from is the later date.
int DaysBetween(int from, int to) {
    auto day = [](int d) {
        return std::chrono::sys_days(std::chrono::year(d / 10000) / std::chrono::month(unsigned(d / 100 % 100)) /
                                     std::chrono::day(unsigned(d % 100)));
    };
    return int((day(to) - day(from)).count());
}

// "区间分析报表" opens the range ranking over the main window on the 30 days up to the weekday
// before today, taking the ranges of the ranking report the page shows; without one the
// dialog keeps its own.
TEST_F(FrameReportCodes, ThePreparedRankingTakesTheLastThirtyDaysAndTheShownReportsRanges) {
    RankingTable table;
    ASSERT_TRUE(table.CreateEx(0, nullptr, "排名", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
    // Three entries of different kinds, so that the checks below on a name and on a kind can tell
    // a full copy from a partial one.
    table.ranges = {{"", 0x1101}, {"自选股", StockArea::kBlockByName}, {"AU9999", StockArea::kSingleCode}};
    std::vector<PreparedRun> runs;
    SetFrameWindowFactory(std::make_unique<PreparedRankingFactory>(&runs));
    // The first round has a ranking report on the page, the second has none; runs keeps them in
    // this order.
    for (ui::HWND shown : {table.GetSafeHwnd(), ui::HWND(0)}) {
        SetReportAnalysisPages(std::make_unique<ShownTable>(shown));
        page_->SendMessage(ui::WM_COMMAND, kCmdPreparedPhaseSort, 0);
    }
    table.DestroyWindow();
    ASSERT_EQ(runs.size(), 2u);
    const int today = GetCurrentDateLong();
    for (const PreparedRun& run : runs) {
        EXPECT_EQ(run.parent, static_cast<ui::Window*>(main_));
        EXPECT_EQ(run.prepared.endDate, GetPrevWorkday(today));
        // One day at least, as today itself is left out, and three at most: on a Monday the
        // weekday before is the Friday.
        EXPECT_GE(DaysBetween(run.prepared.endDate, today), 1);
        EXPECT_LE(DaysBetween(run.prepared.endDate, today), 3);
        // Calendar days, weekends included, counted back from the end date and not from today.
        EXPECT_EQ(DaysBetween(run.prepared.startDate, run.prepared.endDate), 30);
    }
    ASSERT_TRUE(runs[0].ranges.has_value());
    EXPECT_EQ(runs[0].ranges->size(), 3u);
    EXPECT_EQ((*runs[0].ranges)[1].name, "自选股");
    EXPECT_EQ((*runs[0].ranges)[2].kind, StockArea::kSingleCode);
    EXPECT_FALSE(runs[1].ranges.has_value());
}

}  // namespace
