// The page frame's "Compile Data" codes of the block, statistics and alarm windows, and the
// dialog entry points it owns: each reaches its dialog through the frame windows' factory and
// does nothing without one.
#include "formula/backtest_request.h"
#include "frame/frame_dialog_codes.h"

#include <gtest/gtest.h>

#include "formula/select_calc_param.h"

#include <string>
#include <vector>

#include "chart/block_files.h"
#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "frame/frame_calc_jobs.h"
#include "frame/frame_windows.h"
#include "page_frame_fixture.h"
#include "quote_server/quote_server.h"
#include "shell/messages.h"

namespace {

// Shared log of the doubles below. They keep a raw pointer to it, so the fixture that holds it
// must drop them before it goes. Progress texts and positions have their own lists, so tests can
// compare the whole of calls as one ordered list.
struct Seen {
    std::vector<std::string> calls;
    std::vector<std::string> texts;
    std::vector<float> positions;
    ui::Window* progressParent = nullptr;
};

// Stands in for the progress window: each text and fraction the frame sets lands in Seen, where a
// test can clear them and look at one step alone.
class ProgressDouble : public ProgressWindow {
  public:
    explicit ProgressDouble(Seen* seen) : seen_(seen) {}
    void SetText(const std::string& text) override { seen_->texts.push_back(text); }
    void SetPos(float fraction) override { seen_->positions.push_back(fraction); }
    void CancelWithoutQuestion() override {}

  private:
    Seen* seen_;
};

// Stands in for the block membership dialog, with a real popup window behind GetWindow. SetStock
// and FindIncludingBlocks log separately, so the order of the two shows.
class IncludeDouble : public BlockIncludeDialog {
  public:
    IncludeDouble(Seen* seen, ui::Window* parent) : seen_(seen) {
        window_.CreateEx(0, nullptr, "所属板块", ui::WS_POPUP, 0, 0, 100, 80, parent->GetSafeHwnd(), 0);
    }
    ui::Window* GetWindow() override { return &window_; }
    void SetStock(const StockUserInfo* stock) override {
        // A null stock is a permitted input and is logged as "stock -".
        seen_->calls.push_back("stock " + (stock ? stock->codeInfo.GetCode() : std::string("-")));
    }
    void FindIncludingBlocks() override { seen_->calls.push_back("find"); }

  private:
    Seen* seen_;
    ui::Window window_;
};

// The factory the tests install. It logs each opening, and the two block dialogs also log whether
// the parent they got was the expected one, so a wrong parent shows up as " other" in the compared
// text.
class Dialogs : public FrameWindowFactory {
  public:
    explicit Dialogs(Seen* seen) : seen_(seen) {}
    std::unique_ptr<ProgressWindow> MakeProgressWindow(ProgressSlot, int kind, ui::Window* parent) override {
        seen_->calls.push_back("progress " + std::to_string(kind));
        seen_->progressParent = parent;
        return std::make_unique<ProgressDouble>(seen_);
    }
    int RunBlockManager(ui::Window* parent, int mode) override {
        seen_->calls.push_back("manager " + std::to_string(mode) + (parent == expectedParent ? " asking" : " other"));
        return 1;
    }
    int RunIncludedStocks(ui::Window* asking, int mode) override {
        seen_->calls.push_back("included " + std::to_string(mode) + (asking == expectedParent ? " asking" : " other"));
        return 1;
    }
    std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialog(ui::Window* parent) override {
        seen_->calls.push_back("include dialog");
        return std::make_unique<IncludeDouble>(seen_, parent);
    }
    // What the input dialog answers. The text is written even on a cancel, so an empty result from
    // ShowPublicInput proves that the entry looked at the answer and not just at the text.
    int inputResult = ui::IDOK;
    int RunPublicInput(const PublicInputRequest& request, std::string* text) override {
        seen_->calls.push_back("input " + request.caption + " " + request.initial);
        *text = "新名称";
        return inputResult;
    }
    int RunDataServerSettings() override {
        seen_->calls.push_back("server settings");
        return ui::IDOK;
    }
    // Set this before asking for a block dialog; while it is null, only a null parent counts as "
    // asking".
    ui::Window* expectedParent = nullptr;

  private:
    Seen* seen_;
};

// A window of the formula library: records the codes it gets and answers `reply`.
class LibraryWindow : public ui::Window {
  public:
    LibraryWindow() { CreateEx(0, nullptr, "", ui::WS_POPUP, 0, 0, 50, 50, 0, 0); }
    // The window is destroyed here, while this class's WindowProc and its members still exist for
    // the messages that destruction sends.
    ~LibraryWindow() override {
        if (IsWindow()) DestroyWindow();
    }
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == shell::SuiteMessageId(shell::SuiteMessage::kCompileData)) {
            codes.push_back(w);
            // Only code 0 with a nonzero lParam sets this, so later codes do not overwrite it. It
            // is kept as a bare value to compare: what it points to may be gone once the message
            // returns.
            if (w == 0 && l) lastData = l;
            return reply;
        }
        return ui::Window::WindowProc(m, w, l);
    }
    std::vector<ui::WPARAM> codes;
    ui::LPARAM lastData = 0;
    ui::LRESULT reply = 0;
};

// Fixture for the dialog codes: Ask sends a code to the page frame as the library would,
// UseDialogs installs the recording factory, and seen collects what the doubles were told.
class DialogCodes : public frametest::PageFrameWindow {
  protected:
    void TearDown() override {
        // The order matters: the sound is stopped through the page, so it comes before the base
        // TearDown destroys that. The dialogs and the factory point at seen and are held outside
        // the fixture, so they have to go before it does.
        Ask(kCodeStopAlarmSound, 0);
        DestroyBlockIncludeDialog();
        CloseProgressWindow(ProgressSlot::kCalculation);
        SetFrameWindowFactory(nullptr);
        PageFrameWindow::TearDown();
    }
    // Ownership passes to the frame windows; the returned pointer is good only until the factory
    // is replaced, at the latest in TearDown.
    Dialogs* UseDialogs() {
        auto dialogs = std::make_unique<Dialogs>(&seen);
        Dialogs* d = dialogs.get();
        SetFrameWindowFactory(std::move(dialogs));
        return d;
    }
    // What lParam means depends on the code: a window handle, a packed pointer or a plain number.
    ui::LRESULT Ask(ui::WPARAM code, ui::LPARAM lParam) {
        return Send(shell::SuiteMessage::kCompileData, code, lParam);
    }
    Seen seen;
};

TEST_F(DialogCodes, WithoutTheDialogsNothingOpensAndTheEntriesAnswerEmpty) {
    LibraryWindow asking;
    EXPECT_EQ(Ask(kCodeBlockManager, ui::LPARAM(asking.GetSafeHwnd())), 0);
    EXPECT_EQ(Ask(kCodeIncludedStocks, ui::LPARAM(asking.GetSafeHwnd())), 0);
    EXPECT_FALSE(ShowBlockIncludeDialog(nullptr, page_.get()));
    EXPECT_EQ(ShowPublicInput({"新建板块", "名称", "板块1", {}, 0}), "");
    EXPECT_EQ(ShowDataServerSettings(), 0);
    EXPECT_TRUE(asking.codes.empty());
}

TEST_F(DialogCodes, TheBlockDialogsOpenOverTheAskingWindowAndTheEntriesGiveTheirResults) {
    Dialogs* dialogs = UseDialogs();
    LibraryWindow asking;
    dialogs->expectedParent = &asking;
    // The doubles return 1, yet the frame answers 0: a block dialog's result does not reach the
    // asking window.
    EXPECT_EQ(Ask(kCodeBlockManager, ui::LPARAM(asking.GetSafeHwnd())), 0);
    EXPECT_EQ(Ask(kCodeIncludedStocks, ui::LPARAM(asking.GetSafeHwnd())), 0);
    dialogs->expectedParent = page_.get();
    EXPECT_EQ(Ask(kCodeBlockManager, 0), 0) << "without an asking window the frame is the parent";
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"manager 64 asking", "included 0 asking", "manager 64 asking"}));

    seen.calls.clear();
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    ASSERT_TRUE(ShowBlockIncludeDialog(&gold, page_.get()));
    // The second call makes no new dialog: "include dialog" is logged once, while the stock is set
    // and the search run again.
    ASSERT_TRUE(ShowBlockIncludeDialog(nullptr, page_.get()));
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"include dialog", "stock AU9999", "find", "stock -", "find"}))
        << "one dialog, told again";

    seen.calls.clear();
    EXPECT_EQ(ShowPublicInput({"新建板块", "名称", "板块1", {"自选板块"}, 0}), "新名称");
    dialogs->inputResult = ui::IDCANCEL;
    EXPECT_EQ(ShowPublicInput({"新建板块", "名称", "板块1", {}, 0}), "");
    EXPECT_EQ(ShowDataServerSettings(), ui::IDOK);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"input 新建板块 板块1", "input 新建板块 板块1", "server settings"}));
}

TEST_F(DialogCodes, TheStatisticsProgressShowsItsTextsAndAGoneWindowCancelsTheStatistics) {
    UseDialogs();
    LibraryWindow statistics;
    // Code 22 tells the frame which window is the statistics window; the progress window is later
    // owned by it and a cancel is sent to it.
    Ask(22, ui::LPARAM(statistics.GetSafeHwnd()));
    // Asked before any text has opened the progress window, so the frame takes the window as gone
    // and sends code 3 to the statistics window.
    EXPECT_EQ(Ask(kCodeStatisticsProgress, 10), 0);
    EXPECT_EQ(statistics.codes, (std::vector<ui::WPARAM>{3})) << "no window: the statistics stop";
    char text[] = "准备...";
    EXPECT_EQ(Ask(kCodeStatisticsText, ui::PackPtr(text)), 0);
    EXPECT_EQ(seen.progressParent, &statistics) << "owned by the statistics window";
    // One number carries two phases: below 100 it is the percentage of the single stocks, from 100
    // on that of the blocks after taking 100 off. So 99 shows 99% at 0.99, 100 starts again at 0%,
    // and 150 shows 50% at 0.5.
    struct Case {
        ui::LPARAM value;
        const char* text;
        float pos;
    } cases[] = {{0, "单股计算...0%", 0.f}, {99, "单股计算...99%", 0.99f}, {100, "板块统计...0%", 0.f},
                 {150, "板块统计...50%", 0.5f}};
    for (const Case& c : cases) {
        seen.texts.clear();
        seen.positions.clear();
        Ask(kCodeStatisticsProgress, c.value);
        ASSERT_EQ(seen.texts.size(), 1u) << c.value;
        EXPECT_EQ(seen.texts[0], c.text);
        EXPECT_FLOAT_EQ(seen.positions.at(0), c.pos);
    }
    seen.texts.clear();
    // A null text ends the run: the closing words are still shown, then the progress window is
    // closed.
    EXPECT_EQ(Ask(kCodeStatisticsText, 0), 0);
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"终止..."}));
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kCalculation), nullptr);
    EXPECT_EQ(Ask(kCodeFreeStatistics, 0), 0);
    EXPECT_EQ(page_->BlockStatisticsWindow(), ui::HWND(0));
}

TEST_F(DialogCodes, AnAlarmHitGoesToItsWindowWhoseReplyRingsAndKeepsWatching) {
    LibraryWindow hits;
    int hit = 7;
    EXPECT_EQ(Ask(kCodeAlarmHit, 0), -1);
    EXPECT_EQ(Ask(kCodeAlarmHit, ui::PackPtr(&hit)), 0) << "no hit window: stop watching";
    // Code 28 makes this the hit window; until then a hit has nowhere to go and is answered 0.
    Ask(28, ui::LPARAM(hits.GetSafeHwnd()));
    // Two bits of the reply count, independently: 0x8 makes the answer 1, so watching goes on, and
    // 0x2 rings. 0xA has both, so it answers 1 and rings; 0x10002 has only 0x2 of them, so it
    // rings and answers 0.
    struct Case {
        ui::LRESULT reply;
        ui::LRESULT answer;
        bool rings;
    } cases[] = {{0x0, 0, false}, {0x8, 1, false}, {0x2, 0, true}, {0xA, 1, true}, {0x10002, 0, true}};
    for (const Case& c : cases) {
        // Without this stop, the ring of the 0x2 case would still be playing and the 0xA case
        // would pass without ringing itself. lastData is cleared below for the same reason.
        Ask(kCodeStopAlarmSound, 0);
        hits.reply = c.reply;
        hits.lastData = 0;
        EXPECT_EQ(Ask(kCodeAlarmHit, ui::PackPtr(&hit)), c.answer) << c.reply;
        EXPECT_EQ(hits.lastData, ui::PackPtr(&hit));
        EXPECT_EQ(IsAlarmSoundPlaying(), c.rings) << c.reply;
    }
    Ask(kCodeStopAlarmSound, 0);
    EXPECT_FALSE(IsAlarmSoundPlaying());

    // 33: the visible hit window is shown; else the library's alarm manager (none here).
    hits.codes.clear();
    hits.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(Ask(kCodeShowAlarmHits, 0), 0);
    EXPECT_EQ(hits.codes, (std::vector<ui::WPARAM>{5}));
    // A hidden hit window is not told again: the count of its codes stays at one.
    hits.ShowWindow(ui::SW_HIDE);
    EXPECT_EQ(Ask(kCodeShowAlarmHits, 0), 0);
    EXPECT_EQ(hits.codes.size(), 1u);
    EXPECT_EQ(page_->AlarmManagerWindow(), ui::HWND(0));
}

TEST_F(DialogCodes, ABlocksMembersFillTheArrayWhenTheyFitAndTheNamesGoToTheAskingWindow) {
    // The stock tables outlive a single test, so they are emptied and filled from the sample
    // markets before any record is looked up; the member pointers below point to those records.
    FreeAllBourses();
    const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
    ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(), nullptr), 0);
    CPublicData* data = GetPublicData();
    ASSERT_NE(data, nullptr);
    const CodeInfo au(0x6101, "AU9999"), ag(0x6101, "AGTD");
    const std::vector<const StockUserInfo*> members{FindStock(&au, false), FindStock(&ag, false)};
    ASSERT_NE(members[0], nullptr);
    ASSERT_EQ(data->EditBlock("贵金属", BlockEdit::kCreate, {}, "", false), 1);
    ASSERT_EQ(data->EditBlock("贵金属", BlockEdit::kAddList, members, "", false), 2);

    char name[] = "贵金属";
    EXPECT_EQ(Ask(kCodeBlockMemberCount, ui::PackPtr(name)), 2);
    char missing[] = "没有";
    EXPECT_EQ(Ask(kCodeBlockMemberCount, ui::PackPtr(missing)), 0);
    EXPECT_EQ(Ask(kCodeBlockMemberCount, 0), 0);
    StockUserInfo* array[2] = {nullptr, nullptr};
    // The last field is the room in the array. With room for 1 and two members the answer is 0 and
    // nothing is written, not even the first; with room for 2 the answer is 1, which means filled
    // and is not the member count.
    BlockMembersRequest small{name, array, 1};
    EXPECT_EQ(Ask(kCodeBlockMembers, ui::PackPtr(&small)), 0);
    EXPECT_EQ(array[0], nullptr) << "too many: the array is left alone";
    BlockMembersRequest fits{name, array, 2};
    EXPECT_EQ(Ask(kCodeBlockMembers, ui::PackPtr(&fits)), 1);
    EXPECT_EQ(array[0], members[0]);
    EXPECT_EQ(array[1], members[1]);
    EXPECT_EQ(Ask(kCodeBlockMembers, 0), 0);

    LibraryWindow asking;
    EXPECT_EQ(Ask(kCodeBlockNames, ui::LPARAM(asking.GetSafeHwnd())), 0);
    ASSERT_EQ(asking.codes, (std::vector<ui::WPARAM>{0}));
    // The names were the window's to read while it was told; the list named the new block.
    std::vector<std::string> names;
    data->GetBlockNameList(kBlockListAll, &names, nullptr, {});
    EXPECT_NE(std::find(names.begin(), names.end(), "贵金属"), names.end());
    // The public data is not this test's own, so the block is taken out again and later tests do
    // not find it.
    data->EditBlock("贵金属", BlockEdit::kDelete, {}, "", false);
}

}  // namespace

namespace {

// Stands in for the calculations and logs the calls that reach it. The tests set startResult,
// where 0 means not started, and alarmResult, where 1 means it ran already.
class JobsDouble : public FrameCalcJobs {
  public:
    std::vector<std::string> calls;
    int startResult = 1;
    int alarmResult = 0;
    // Only its address matters: it is the list BuildRangeStockList hands back, and the frame must
    // return that same pointer.
    int listed = 0;
    void StopBatchCalculation() override { calls.push_back("stop batch"); }
    int StartBatchCalculation(void*) override {
        calls.push_back("start batch");
        return startResult;
    }
    int StartAlarmCalculation(void*) override {
        calls.push_back("start alarm");
        return alarmResult;
    }
    void StopAlarmCalculation() override { calls.push_back("stop alarm"); }
    const void* BuildRangeStockList(const void*) override {
        calls.push_back("ranges");
        return &listed;
    }
    // Differs from the 1 and 101 the frame answers by itself, so getting 103 shows the request
    // went through the jobs. It is not logged, so the expected call list has no entry for it.
    int ExchangeCalc(void*) override { return 103; }
};

class CalcCodes : public DialogCodes {
  protected:
    // The jobs pass to the frame; the pointer is good until TearDown sets them to null.
    JobsDouble* UseJobs() {
        auto jobs = std::make_unique<JobsDouble>();
        JobsDouble* j = jobs.get();
        SetFrameCalcJobs(std::move(jobs));
        return j;
    }
    void TearDown() override {
        SetFrameCalcJobs(nullptr);
        DialogCodes::TearDown();
    }
};

TEST_F(CalcCodes, WithoutTheCalculationNothingRunsAndTheRequestsAnswerAsNotStarted) {
    SelectCalcParam record;
    for (ui::WPARAM code : {kCodeStopBatchCalc, kCodeStartBatchCalc, kCodeStartAlarmCalc, kCodeStopAlarmCalc,
                            kCodeRangeInstruments})
        EXPECT_EQ(Ask(code, ui::PackPtr(&record)), 0) << code;
    // The tester's request is the frame's own: one without an instrument has nothing to compute.
    TCaclTemp request;
    EXPECT_EQ(Ask(kCodeExchangeCalc, ui::PackPtr(&request)), 1);
    EXPECT_EQ(Ask(kCodeExchangeCalc, 0), 101);
}

// Needs both doubles: the jobs decide whether a batch starts, and the factory supplies the
// progress window that a started one shows.
TEST_F(CalcCodes, TheCodesStartAndStopTheCalculationsAndAStartedBatchShowsItsProgress) {
    UseDialogs();
    JobsDouble* jobs = UseJobs();
    SelectCalcParam record;
    EXPECT_EQ(Ask(kCodeStartBatchCalc, 0), 0);
    EXPECT_TRUE(jobs->calls.empty()) << "no record, nothing";
    jobs->startResult = 0;
    // The range list is built before the start is tried, so even this refused start leaves
    // "ranges" and "start batch" in the log.
    EXPECT_EQ(Ask(kCodeStartBatchCalc, ui::PackPtr(&record)), 0);
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kCalculation), nullptr) << "not started: no progress";
    jobs->startResult = 1;
    EXPECT_EQ(Ask(kCodeStartBatchCalc, ui::PackPtr(&record)), 0);
    EXPECT_NE(GetProgressWindow(ProgressSlot::kCalculation), nullptr);
    EXPECT_EQ(seen.texts.back(), "进行中...");
    EXPECT_EQ(Ask(kCodeStopBatchCalc, 0), 0);

    EXPECT_EQ(Ask(kCodeStartAlarmCalc, 0), 0);
    EXPECT_EQ(Ask(kCodeStartAlarmCalc, ui::PackPtr(&record)), 0);
    jobs->alarmResult = 1;
    EXPECT_EQ(Ask(kCodeStartAlarmCalc, ui::PackPtr(&record)), 1) << "ran already";
    EXPECT_EQ(Ask(kCodeStopAlarmCalc, 5), 0);
    EXPECT_EQ(Ask(kCodeStopAlarmCalc, 0), 0);
    EXPECT_EQ(Ask(kCodeRangeInstruments, 0), 0);
    EXPECT_EQ(Ask(kCodeRangeInstruments, ui::PackPtr(&record)), ui::PackPtr(&jobs->listed));
    EXPECT_EQ(Ask(kCodeExchangeCalc, ui::PackPtr(&record)), 103);
    // Asks with a null record leave no trace here: two "start alarm" for three asks, and one
    // "ranges" at the end for two. The two stop requests for the alarm, with 5 and with 0, give a
    // single "stop alarm".
    EXPECT_EQ(jobs->calls, (std::vector<std::string>{"ranges", "start batch", "ranges", "start batch", "stop batch",
                                                     "start alarm", "start alarm", "stop alarm", "ranges"}));
}

}  // namespace
