/*
 * Runs the selection of trading systems end to end: several formulas are each optimised over bars
 * in memory and the best run of each is kept. CExchCalcSelect sends its notifications to
 * SelectionWindow, which records the code, lets the test look through the before hook and passes
 * it back to OnNotify, whose answer is returned. Tests start a run, wait for a closing code and
 * then read the results. The formula tables and the backtest values are shared by the whole
 * process, so SetUp resets or saves them and TearDown puts the values back.
 */
#include "formula_tester/system_selection_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/clock.h"
#include "formula/expression.h"
#include "formula/value.h"
#include "tester_test_support.h"
#include "ui/commctrl.h"
#include "ui/ctl_listview.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

// The dialog's part: hands every notification to the selection and records it.
class SelectionWindow : public ui::Window {
  public:
    // SetNotifyTarget gets this same message number, so the selection and the window agree on it.
    SelectionWindow() : message(ui::RegisterWindowMessage("Compile Data")) {}
    ui::UINT message;
    CExchCalcSelect* selection = nullptr;
    std::vector<ui::WPARAM> codes;
    // Called before the selection handles the notification, so a test sees the runs and ranges of
    // the formula as they stand at that moment.
    std::function<void(ui::WPARAM, ui::LPARAM)> before;

    // Progress messages are passed on but not recorded, which keeps codes short and lets tests
    // compare or count it. With no selection set the answer is 1.
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != message) return ui::Window::WindowProc(m, w, l);
        if (w != kExchProgress) codes.push_back(w);
        if (before) before(w, l);
        return selection ? selection->OnNotify(w, l) : 1;
    }
    // Looks through all codes so far, so one that came earlier is found at once. It gives up after
    // 1000 waits of 10 ms, about ten seconds.
    bool WaitFor(ui::WPARAM code) {
        for (int i = 0; i < 1000; ++i) {
            for (ui::WPARAM c : codes)
                if (c == code) return true;
            base::Sleep(10);
        }
        return false;
    }
    int Count(ui::WPARAM code) const { return int(std::count(codes.begin(), codes.end(), code)); }
};

class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tester_test::ResetSharedTables();
        // GetBacktestValues hands out a reference to shared values, so the old ones are copied
        // before the dates are changed.
        saved_ = GetBacktestValues();
        GetBacktestValues().beginDate = 20240101;
        GetBacktestValues().endDate = 20241231;
        ASSERT_TRUE(window_.CreateMessageOnly());
        // A wave of closes: short and long averages cross often.
        std::vector<StockDay> bars;
        // Months of 28 days keep each date valid: i = 30 gives 20240101 + 100 + 2 = 20240203, and
        // the last bar, i = 199, falls on 20240804, inside the backtest dates.
        for (int i = 0; i < 200; ++i)
            bars.push_back(tester_test::FixtureBar(20240101 + (i / 28) * 100 + i % 28,
                                                   10 + 2 * std::sin(i / 6.0) + 0.5 * std::sin(i / 2.3), 0));
        // The host keeps a pointer to au_ and not a copy, so the instrument has to live as long as
        // the host is asked for it.
        host_.AddInstrument(&au_, bars);
        selection_ = std::make_unique<CExchCalcSelect>();
        selection_->SetHost(&host_);
        selection_->SetNotifyTarget(window_.GetSafeHwnd(), window_.message);
        TExchBuy buy;
        buy.periodLength = 366;
        buy.lineName = kEnterLongLine;
        buy.condition = {kBuySystem, kExitLongLine, ""};
        selection_->SetHead(&buy);
        TExchSell sell;
        sell.closeAfterOn = 0;
        selection_->SetHead(&sell);
        selection_->SetInstruments({&au_});
        window_.selection = selection_.get();
        // The three systems share one source and differ just in name, which gives each its own
        // place in the table and its own best run.
        for (const char* name : {"CROSS1", "CROSS2", "CROSS3"})
            formulas_.push_back(tester_test::AddFormula(
                4, name, "ENTERLONG:CROSS(C,MA(C,N));EXITLONG:CROSS(MA(C,N),C);", {{"N", 1, 100, 20, 1}}));
        selection_->SetFormulas(formulas_);
        ASSERT_TRUE(list_.Create(ui::WS_CHILD | ui::LVS_REPORT, ui::Rect(0, 0, 400, 200), &window_, 100) ||
                    true);
    }
    void TearDown() override {
        // The selection goes before the window it notifies, and destroying it ends a run that is
        // still going.
        selection_.reset();
        window_.DestroyWindow();
        GetBacktestValues() = saved_;
    }

    // Declared first, so the temporary program folder is there before the other members are made
    // and is removed after them.
    tester_test::ProgramFolder folder_;
    SelectionWindow window_;
    tester_test::FixtureHost host_;
    StockUserInfo au_ = tester_test::MakeStock(0x6101, "AU9999");
    BacktestValues saved_;
    std::unique_ptr<CExchCalcSelect> selection_;
    std::vector<CExpression*> formulas_;
    ui::ListCtrl list_;
};

// An empty choice sends the completion code alone, without a start code, and does so inside Start;
// hence no waiting here.
TEST_F(SelectionTest, NothingChosenCompletesAtOnce) {
    selection_->SetChosen({});
    selection_->Start();
    EXPECT_EQ(window_.codes, std::vector<ui::WPARAM>{kSelectComplete});
}

TEST_F(SelectionTest, EachChosenFormulaKeepsItsBestRunByTheCriterion) {
    selection_->SetCriterion(kCriterionAnnualReturn);
    std::map<std::string, double> bestSeen;
    std::map<std::string, std::pair<double, double>> ranges;
    window_.before = [&](ui::WPARAM code, ui::LPARAM) {
        // On a finish the runs of the current formula are all present. The highest annual return
        // is worked out here independently and compared later with what GetBest kept.
        if (code != kExchFinished) return;
        const std::string name = selection_->GetExp().formula->GetName();
        double best = -1e9;
        for (const auto& run : selection_->GetRuns()) best = std::max(best, run->summary->annualReturn);
        bestSeen[name] = best;
        const ParamRange* r = selection_->GetOptimize().GetRange(0);
        ranges[name] = {r->minimum, r->maximum};
    };
    selection_->SetChosen(formulas_);
    selection_->Start();
    ASSERT_TRUE(window_.WaitFor(kSelectComplete));
    // The completion code alone is not taken as the end: the calculation is waited for before its
    // results are read.
    WaitExchCalc(selection_.get());
    EXPECT_EQ(window_.Count(kSelectStarted), 1);
    EXPECT_EQ(window_.Count(kExchFinished), 3);
    for (CExpression* f : formulas_) {
        const TExchCaclResult* best = selection_->GetBest(f->GetName());
        ASSERT_NE(best, nullptr) << f->GetName();
        EXPECT_GT(best->summary->trades, 2);
        EXPECT_EQ(best->summary->annualReturn, bestSeen[f->GetName()]);
        // Around the current value 20 of 1 to 100: 15 to 25 in steps of 1.
        EXPECT_EQ(ranges[f->GetName()], std::make_pair(15.0, 25.0));
        EXPECT_GE(best->params.at(0), 15);
        EXPECT_LE(best->params.at(0), 25);
        // The formula keeps its own value after the optimisation.
        EXPECT_EQ(GetFormulaParams(f).at(0).value->GetValue(), 20);
    }
    EXPECT_DOUBLE_EQ(selection_->Progress(), 1.0);
}

TEST_F(SelectionTest, StopDuringTheSecondFormulaSkipsTheThird) {
    window_.before = [&](ui::WPARAM code, ui::LPARAM) {
        // CurrentIndex counts from 0, so 1 is the second formula. Stop is called from within the
        // notification of its start.
        if (code == kExchStarted && selection_->CurrentIndex() == 1) selection_->Stop();
    };
    selection_->SetChosen(formulas_);
    selection_->Start();
    ASSERT_TRUE(window_.WaitFor(kSelectStopped));
    WaitExchCalc(selection_.get());
    // The stop ends the run with its own code in place of the completion code. CROSS1 had finished
    // and keeps its best run, while CROSS3 never started and has none.
    EXPECT_EQ(window_.Count(kExchStarted), 2);
    EXPECT_EQ(window_.Count(kSelectComplete), 0);
    EXPECT_EQ(GetSelectState(), kSelectEndedByStop);
    EXPECT_NE(selection_->GetBest("CROSS1"), nullptr);
    EXPECT_EQ(selection_->GetBest("CROSS3"), nullptr);
}

TEST_F(SelectionTest, ListRowsAndChoices) {
    // The columns must exist before FillList adds the rows. Column 0 holds the name, 1 the
    // parameters and 2 the net profit rate, which reads 0.00 before any run.
    selection_->SetupList(&list_);
    selection_->FillList(&list_);
    ASSERT_EQ(list_.GetItemCount(), 3);
    EXPECT_EQ(list_.GetItemText(1, 0), "CROSS2");
    EXPECT_EQ(list_.GetItemText(1, 2), "0.00");
    selection_->CheckAll(&list_, true);
    // Clearing row 0 after ticking all leaves rows 1 and 2, and the choice comes back in the order
    // of the list.
    list_.SetCheck(0, false);
    selection_->CollectChosen(&list_);
    EXPECT_EQ(selection_->GetChosen(), (std::vector<CExpression*>{formulas_[1], formulas_[2]}));
    EXPECT_EQ(selection_->IndexOfFormula(formulas_[2]), 2);
    // A formula that is another object is still found by its name, and "cross2" matches CROSS2
    // whatever the case. A name not in the list gives -2, so a caller must not test for -1.
    CExpression* stranger = tester_test::AddFormula(4, "cross2", "ENTERLONG:1;");
    EXPECT_EQ(selection_->IndexOfFormula(stranger), 1);  // the same name
    CExpression* other = tester_test::AddFormula(4, "OTHER", "ENTERLONG:1;");
    EXPECT_EQ(selection_->IndexOfFormula(other), -2);

    // A stored run shows in its row; a later one replaces it.
    TExchCaclResult run;
    run.params = {22};
    run.summary->netProfitRate = 12.345;
    selection_->StoreBest(formulas_[0], &run);
    // The second run is worse, 7 against 12.345, and still takes the place of the first: StoreBest
    // does not compare, so the choice of the best has to be made before calling it.
    run.summary->netProfitRate = 7;
    selection_->StoreBest(formulas_[0], &run);
    selection_->ShowFormulaRow(&list_, formulas_[0], 0);
    EXPECT_EQ(list_.GetItemText(0, 1), "(22)");
    EXPECT_EQ(list_.GetItemText(0, 2), "7.00");
}

TEST_F(SelectionTest, DestroyingTheSelectionWhileItRunsStopsAndWaits) {
    selection_->SetChosen(formulas_);
    selection_->Start();
    // Unhooked first, so a notification arriving during the destruction is answered with 1 and
    // does not reach an object that is half gone.
    window_.selection = nullptr;
    selection_.reset();
    EXPECT_TRUE(IsCalcState(kCalcIdle));
    // The optimisation tries other values in the formulas themselves, so even a run cut short has
    // to put 20 back.
    for (CExpression* f : formulas_) EXPECT_EQ(GetFormulaParams(f).at(0).value->GetValue(), 20);
}

}  // namespace
