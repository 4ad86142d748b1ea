// The engine's sections, settings file and calculation thread.
#include <gtest/gtest.h>

#include <functional>

#include "base/archive.h"
#include "base/clock.h"
#include "base/file.h"
#include "base/path.h"
#include "formula/expression.h"
#include "formula_tester/backtest_engine.h"
#include "tester_test_support.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// Receives the engine's notifications on this (the user-interface) thread.
class NotifyWindow : public ui::Window {
  public:
    // Equal names give the same message number within a session; MakeEngine passes this number to
    // the engine as its notification message.
    NotifyWindow() : message(ui::RegisterWindowMessage("Compile Data")) {}
    ui::UINT message;
    // Code and value pairs in order of arrival; the tests read the first and last entries as start
    // and end.
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> got;
    // Runs inside the notification itself, which lets a test stop or restart the calculation at an
    // exact point.
    std::function<void(ui::WPARAM, ui::LPARAM)> onNotify;

    // The entry is recorded before onNotify runs, so a handler that looks at got already finds it.
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != message) return ui::Window::WindowProc(m, w, l);
        got.emplace_back(w, l);
        if (onNotify) onNotify(w, l);
        return 1;
    }
    // Serves messages until the calculation ended (7773 or 7774), at most a few seconds.
    bool WaitForEnd() {
        // An end that has already arrived returns without waiting. Otherwise 1000 turns of 10 ms
        // give about 10 seconds.
        for (int i = 0; i < 1000; ++i) {
            for (const auto& [code, value] : got)
                if (code == kExchFinished || code == kExchFailed) return true;
            base::Sleep(10);
        }
        return false;
    }
    int Count(ui::WPARAM code) const {
        int n = 0;
        for (const auto& g : got) n += g.first == code;
        return n;
    }
};

class EngineTest : public ::testing::Test {
  protected:
    // The backtest values are shared by the whole process, so they are saved here and put back in
    // TearDown.
    void SetUp() override {
        tester_test::ResetSharedTables();
        ASSERT_TRUE(window_.CreateMessageOnly());
        saved_ = GetBacktestValues();
        GetBacktestValues().beginDate = 20240101;
        GetBacktestValues().endDate = 20241231;
        host_.AddInstrument(&au_, Bars());
    }
    // The engine goes first: its thread may still notify the window, and its destructor writes
    // settings that include the shared values.
    void TearDown() override {
        engine_.reset();
        window_.DestroyWindow();
        GetBacktestValues() = saved_;
    }
    // Rising and falling closes with a buy signal every 10 bars and a sell 5 bars later.
    static std::vector<StockDay> Bars() {
        std::vector<StockDay> bars;
        for (int i = 0; i < 120; ++i) {
            // Of 120 bars, 0, 10, up to 110 carry the buy signal 1 and 5, 15, up to 115 the sell
            // signal 2, which makes 12 complete trades.
            const int signal = i % 10 == 0 ? 1 : (i % 10 == 5 ? 2 : 0);
            // Using 28 days per month keeps every date valid: bar 27 is 20240128, bar 28 is
            // 20240201 and bar 119 is 20240508.
            bars.push_back(tester_test::FixtureBar(20240101 + (i / 28) * 100 + i % 28, 10 + (i % 7) * 0.1, signal));
        }
        return bars;
    }
    // Without the formula the engine still has its host, target, model and buy sections, so the
    // missing formula is the only reason for a failure.
    void MakeEngine(bool withFormula = true) {
        engine_ = std::make_unique<CExchCalcMain>();
        engine_->SetHost(&host_);
        engine_->SetNotifyTarget(window_.GetSafeHwnd(), window_.message);
        TExchModel model;
        model.instruments = {&au_};
        engine_->SetHead(&model);
        TExchBuy buy;
        buy.periodLength = 366;
        buy.lineName = kEnterLongLine;
        buy.condition = {kBuySystem, kExitLongLine, ""};
        engine_->SetHead(&buy);
        if (withFormula) {
            // The formula reads the signal from OPEN: 1 opens a position and 2 closes it. N runs
            // from 1 to 10 in steps of 1 with 5 as its default, and N>0 holds for all of these, so
            // the parameter changes the label of a run but not its trades.
            system_ = tester_test::AddFormula(4, "SYS", "ENTERLONG:OPEN>0.5 AND OPEN<1.5 AND N>0;EXITLONG:OPEN>1.5 AND OPEN<2.5;",
                                              {{"N", 1, 10, 5, 1}});
            engine_->SetFormula(system_);
        }
    }
    // The range 1 to 10 with step 1 gives ten combinations, so each run accounts for 10 % of the
    // progress. A failed assertion leaves only this helper, not the test that called it.
    void OptimizeTenRuns() {
        TExchOptimize o;
        ASSERT_TRUE(o.InitFromFormula(system_, true));
        ASSERT_EQ(o.CombinationCount(), 10);
        engine_->SetHead(&o);
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the engine,
    // which writes its settings file there.
    tester_test::ProgramFolder folder_;
    NotifyWindow window_;
    tester_test::FixtureHost host_;
    StockUserInfo au_ = tester_test::MakeStock(0x6101, "AU9999");
    BacktestValues saved_;
    std::unique_ptr<CExchCalcMain> engine_;
    CExpression* system_ = nullptr;
};

// Starting succeeds, since the failure is reported by notification: exactly one arrives, with no
// start message before it.
TEST_F(EngineTest, WithoutAFormulaTheCalculationFailsAtOnce) {
    MakeEngine(false);
    ASSERT_EQ(StartExchCalc(engine_.get()), 0);
    ASSERT_TRUE(window_.WaitForEnd());
    ASSERT_EQ(window_.got.size(), 1u);
    EXPECT_EQ(window_.got[0], std::make_pair(ui::WPARAM(kExchFailed), ui::LPARAM(kExchNoData)));
    EXPECT_TRUE(engine_->GetRuns().empty());
    EXPECT_TRUE(IsCalcState(kCalcIdle));
}

TEST_F(EngineTest, PlainRunReportsStartProgressAndEnd) {
    MakeEngine();
    ASSERT_EQ(StartExchCalc(engine_.get()), 0);
    ASSERT_TRUE(window_.WaitForEnd());
    // The results are read only after this wait, not merely after the end message.
    WaitExchCalc(engine_.get());
    EXPECT_EQ(window_.got.front().first, ui::WPARAM(kExchStarted));
    EXPECT_EQ(window_.got.back().first, ui::WPARAM(kExchFinished));
    EXPECT_GT(window_.Count(kExchProgress), 1);
    ASSERT_EQ(engine_->GetRuns().size(), 1u);
    EXPECT_EQ(engine_->FindSummary(-1)->trades, 12);  // 12 buy signals, each sold 5 bars later
    // A plain run uses the default of N, which is 5.
    EXPECT_EQ(engine_->FindRun(-1)->GetLabel(), "(5)");
}

// Runs 0, 1 and 2 use N = 1, 2 and 3, which is why run 2 must hold the parameter 3. Complete runs
// make the stopped optimisation end as finished, and index -1 finds the last of them.
TEST_F(EngineTest, StopBetweenOptimisationRunsKeepsTheRunsDone) {
    MakeEngine();
    OptimizeTenRuns();
    // The third run ends at 30 %: a stop then ends the loop before the fourth.
    window_.onNotify = [](ui::WPARAM code, ui::LPARAM value) {
        if (code == kExchProgress && value >= 30) StopExchCalc();
    };
    ASSERT_EQ(StartExchCalc(engine_.get()), 0);
    ASSERT_TRUE(window_.WaitForEnd());
    WaitExchCalc(engine_.get());
    EXPECT_EQ(window_.got.back().first, ui::WPARAM(kExchFinished));
    ASSERT_EQ(engine_->GetRuns().size(), 3u);
    EXPECT_EQ(engine_->FindRun(2)->params, std::vector<double>{3});
    EXPECT_EQ(engine_->FindRun(-1)->runIndex, 2);
}

// A plain calculation has a single run, so a stop at 10 % falls inside it. No run is complete, and
// the end is a failure with the stopped code.
TEST_F(EngineTest, StopInsideARunFailsWithStopped) {
    MakeEngine();
    window_.onNotify = [](ui::WPARAM code, ui::LPARAM value) {
        if (code == kExchProgress && value >= 10) StopExchCalc();
    };
    ASSERT_EQ(StartExchCalc(engine_.get()), 0);
    ASSERT_TRUE(window_.WaitForEnd());
    WaitExchCalc(engine_.get());
    EXPECT_EQ(window_.got.back(), std::make_pair(ui::WPARAM(kExchFailed), ui::LPARAM(kExchStopped)));
    EXPECT_TRUE(engine_->GetRuns().empty());
}

TEST_F(EngineTest, StartingAgainStopsTheRunningCalculation) {
    MakeEngine();
    OptimizeTenRuns();
    // The value -1 means not tried yet, so only the first progress message attempts a nested
    // start.
    int nestedStart = -1;
    window_.onNotify = [&](ui::WPARAM code, ui::LPARAM) {
        // Inside a notification of a running calculation a start is refused, not waited for.
        if (code == kExchProgress && nestedStart == -1) nestedStart = StartExchCalc(engine_.get());
    };
    ASSERT_EQ(StartExchCalc(engine_.get()), 0);
    ASSERT_EQ(StartExchCalc(engine_.get()), 0);  // stops the first, waits, starts again
    // WaitForEnd would already return at the end of the first calculation, so this loop waits up
    // to 5 seconds for two ends.
    for (int i = 0; i < 500 && window_.Count(kExchFinished) + window_.Count(kExchFailed) < 2; ++i)
        base::Sleep(10);
    WaitExchCalc(engine_.get());
    EXPECT_EQ(nestedStart, 1);
    EXPECT_EQ(window_.Count(kExchStarted), 2);
    // The first calculation may end as finished or as failed, depending on when the stop reaches
    // it, so only the sum is fixed.
    EXPECT_EQ(window_.Count(kExchFinished) + window_.Count(kExchFailed), 2);
    EXPECT_EQ(window_.got.back().first, ui::WPARAM(kExchFinished));
    // Ten and not more: the runs of the stopped calculation are not kept beside the new ones.
    EXPECT_EQ(engine_->GetRuns().size(), 10u);
}

// No end message is awaited before the reset, so the destructor itself has to bring the
// calculation to the idle state.
TEST_F(EngineTest, DestroyingTheEngineWhileItRunsStopsAndWaits) {
    MakeEngine();
    OptimizeTenRuns();
    ASSERT_EQ(StartExchCalc(engine_.get()), 0);
    engine_.reset();  // must not leave the thread on a dead engine
    EXPECT_TRUE(IsCalcState(kCalcIdle));
    EXPECT_EQ(GetCalculatingEngine(), nullptr);
}

// The first part shows that capital in the model section also sets the initial and the shared cash
// of the backtest values.
TEST_F(EngineTest, SectionsAreRefusedWhileClosedOrRunning) {
    MakeEngine();
    TExchModel model;
    model.capital = 50000;
    EXPECT_EQ(engine_->SetHead(&model), 1);
    EXPECT_EQ(GetBacktestValues().initialCapital, 50000);
    EXPECT_EQ(GetBacktestValues().sharedCash, 50000);
    // While the settings are closed SetHead still returns 1 but ignores the section, so the
    // capital stays at 50000 instead of 70000. The return value alone does not show that a section
    // was taken.
    engine_->SetSettingsOpen(false);
    model.capital = 70000;
    EXPECT_EQ(engine_->SetHead(&model), 1);
    EXPECT_EQ(engine_->GetModel().capital, 50000);
    EXPECT_EQ(engine_->SetHead(nullptr), 1);
    engine_->SetSettingsOpen(true);
    TExchBuy buy;
    buy.excludeForcedClose = 1;
    engine_->SetHead(&buy);
    // The flag is inverted on its way: excluding forced closes sets counting them to 0.
    EXPECT_EQ(GetBacktestValues().countForcedCloses, 0);
}

// Destroying the engine writes the settings file and constructing the next one reads it, so the
// test needs no explicit save or load call.
TEST_F(EngineTest, SettingsFileRoundTrip) {
    const std::string path = folder_.setting + "exchsetting.cfg";
    MakeEngine();
    EXPECT_EQ(engine_->GetSell().periods, 20.0f);  // no file: the defaults
    TExchSell sell;
    sell.lossStopOn = 1;
    sell.lossPercent = 4.5f;
    // 4.5 is exactly representable as a float, so the value can be compared for equality after
    // reading.
    engine_->SetHead(&sell);
    engine_->InitOptimizeFromFormula(system_, true);
    GetBacktestValues().feeRate = 0.001;
    engine_.reset();
    ASSERT_TRUE(base::PathExists(path));

    // A different rate is set in between; finding 0.001 afterwards proves that it came from the
    // file and was not left in memory.
    GetBacktestValues().feeRate = 0.0035;
    auto back = std::make_unique<CExchCalcMain>();
    EXPECT_EQ(back->GetExp().formula, system_);  // found again by kind and name
    EXPECT_EQ(back->GetSell().lossStopOn, 1);
    EXPECT_EQ(back->GetSell().lossPercent, 4.5f);
    EXPECT_EQ(back->GetBuy().lineName, kEnterLongLine);
    EXPECT_EQ(back->GetOptimize().CombinationCount(), 10);
    EXPECT_EQ(GetBacktestValues().feeRate, 0.001);
    // Without a host window no instrument is known: the model reads back without them.
    EXPECT_EQ(back->GetInstrumentCount(), 0);
    GetBacktestValues().feeRate = 0.0035;
}

// The sell section lies before the cut, so it must survive although reading fails further on.
TEST_F(EngineTest, BrokenSettingsKeepWhatWasRead) {
    MakeEngine();
    TExchSell sell;
    sell.sidewaysOn = 1;
    engine_->SetHead(&sell);
    engine_.reset();
    const std::string path = folder_.setting + "exchsetting.cfg";
    std::string bytes = tester_test::ReadBytes(path);
    // Makes sure that cutting 30 bytes leaves more than half of the file.
    ASSERT_GT(bytes.size(), 60u);
    bytes.resize(bytes.size() - 30);  // the model and the ranges are cut off
    base::AtomicReplaceFile(path, bytes);
    CExchCalcMain back;
    EXPECT_EQ(back.GetSell().sidewaysOn, 1);
}

// The win rates 50, 60 and 60 contain a tie, which the earlier run 1 wins. The net profit rates
// 10, 9 and 8 make run 0 the best, and by run index the highest, 2, wins.
TEST_F(EngineTest, BestRunAndComparisons) {
    MakeEngine();
    const double rates[] = {50, 60, 60};
    for (int i = 0; i < 3; ++i) {
        TExchCaclResult* run = engine_->CreateRunEntry(-1, nullptr, nullptr);
        run->runIndex = i;
        run->summary->winRate = rates[i];
        run->summary->netProfitRate = 10 - i;
    }
    EXPECT_EQ(engine_->FindBestRun(kCriterionWinRate)->runIndex, 1);
    EXPECT_EQ(engine_->FindBestRun(kCriterionProfitRate)->runIndex, 0);
    EXPECT_EQ(engine_->FindBestRun(kCriterionRunIndex)->runIndex, 2);
    EXPECT_EQ(engine_->CompareRuns(1, 2, kCriterionWinRate), 0);
    EXPECT_EQ(engine_->CompareRuns(0, 1, kCriterionWinRate), -1);
    // Run 7 does not exist. It compares as greater from either side, so an ascending sort puts
    // unknown runs last.
    EXPECT_EQ(engine_->CompareRuns(7, 1, kCriterionWinRate), 1);
    EXPECT_EQ(engine_->CompareRuns(1, 7, kCriterionWinRate), -1);
    EXPECT_EQ(engine_->Notify(kExchProgress, 1), 1);
    // Without a target window Notify still returns 1, the same as when the window answered.
    engine_->SetNotifyTarget(0, 0);
    EXPECT_EQ(engine_->Notify(kExchProgress, 1), 1);
}

// Whole numbers appear without decimals, fractions keep theirs, and the values are joined by
// commas without spaces. An empty list gives a fixed text instead of empty brackets.
TEST(RunLabelTest, Labels) {
    TExchCaclResult run;
    EXPECT_EQ(run.GetLabel(), "无参数");
    run.params = {5, 10.5, 20};
    EXPECT_EQ(run.GetLabel(), "(5,10.5,20)");
    run.params = {5, 2.5};
    EXPECT_EQ(run.GetLabel(), "(5,2.5)");
}

}  // namespace
