// The frame's batch calculation over the data store's jobs: the instruments of a request's
// ranges, and a condition selection whose progress and end reach the request's reply window on
// the user-interface thread.
#include "calc_jobs_fixture.h"
#include "frame/batch_calc_jobs.h"
#include "shell/messages.h"
#include "ui/test_driver.h"

namespace {

using calc_test::CalcJobsTest;

std::vector<std::string> CodesOf(const std::vector<StockUserInfo*>& list) {
    std::vector<std::string> codes;
    for (const StockUserInfo* s : list) codes.push_back(s->GetCode());
    return codes;
}

TEST_F(CalcJobsTest, RangesGiveEachInstrumentOnceInRangeOrder) {
    // The 0x6101 range gives the first three codes, so the later single AU9999 is dropped as a
    // duplicate. The 0x1200 range adds the last two, and the unknown code adds nothing and stops
    // nothing.
    const StockAreaList ranges{{"现货", 0x6101}, {"600004", StockArea::kSingleCode}, {"AU9999", StockArea::kSingleCode},
                               {"深圳", 0x1200}, {"nothing", StockArea::kSingleCode}};
    EXPECT_EQ(CodesOf(CollectRangeInstruments(ranges)),
              (std::vector<std::string>{"AU9999", "AG9999", "AUTD", "600004", "2A01", "000001"}));
    EXPECT_TRUE(CollectRangeInstruments({}).empty());
}

// Notes the "Compile Data" codes it gets and on which thread.
class ReplyWindow : public ui::Window {
  public:
    std::vector<int> codes;
    std::vector<std::string> selected;
    bool offThread = false;
    // Taken at construction, so the window must be made on the thread that is to receive the
    // replies.
    const std::thread::id uiThread = std::this_thread::get_id();
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != shell::SuiteMessageId(shell::SuiteMessage::kCompileData)) return ui::Window::WindowProc(m, w, l);
        // Once set the flag stays set, so one message on a wrong thread is enough to fail the
        // test.
        offThread = offThread || std::this_thread::get_id() != uiThread;
        codes.push_back(int(w));
        // Only a progress reply is read as carrying a record. The code is copied out at once, so
        // the test keeps no pointer into the calculation.
        if (w == kCalcReplyProgress)
            if (const auto* p = ui::UnpackPtr<const FormulaCalcProgress>(l); p && p->result)
                selected.push_back(p->result->instrument->GetCode());
        return 0;
    }
};

TEST_F(CalcJobsTest, AStartedSelectionRepliesToItsWindowOnItsThread) {
    ReplyWindow reply;
    ASSERT_TRUE(reply.CreateMessageOnly());
    std::unique_ptr<FrameCalcJobs> jobs = MakeBatchCalcJobs();
    auto condition = Condition("CLOSEONLY", 1, "", 0, "115");
    SelectCalcParam job;
    job.flags = kJobSingle;
    job.ranges = &ranges_;
    // The job only borrows the condition and the ranges, so both stay alive until the done reply
    // has come.
    job.single = condition.get();
    job.replyWindow = reply.GetSafeHwnd();
    ASSERT_NE(jobs->BuildRangeStockList(job.ranges), nullptr);
    ASSERT_EQ(jobs->StartReportCalculation(&job, 0), 1);
    // The loop has to pump messages for the replies to be handled on this thread; the limit keeps
    // a lost reply from hanging the test.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !reply.codes.empty() && reply.codes.back() == kCalcReplyDone; }, 20000));
    EXPECT_FALSE(reply.offThread);
    EXPECT_EQ(reply.selected, std::vector<std::string>{"AU9999"});
    // Three progress replies but one selected code: the other two carried no result.
    EXPECT_EQ(std::count(reply.codes.begin(), reply.codes.end(), kCalcReplyProgress), 3);
    reply.DestroyWindow();
}

}  // namespace
