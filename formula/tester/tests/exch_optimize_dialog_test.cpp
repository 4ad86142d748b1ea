// The trading-system selection dialog over the formula manager's trading systems, with a host
// that computes them over bars in memory.
#include "formula_tester/exch_optimize_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "formula/backtest_request.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_tester/system_selection_run.h"
#include "formula_tester/tester_ids.h"
#include "tester_test_support.h"
#include "ui/commctrl.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "wizard_test_fixture.h"

namespace {

using namespace optimize_ids;
using wizard_test::PagesTest;

// Drives the system selection dialog through window messages, as a user would. The setup feeds 150
// daily bars of one instrument to the dialog's engine through an in-memory host, stores their date
// range in the backtest settings and then creates the window. The tests tick systems in the list,
// press start and pump messages until the hint text or the calculating engine shows how far the
// run has come. One lets the run finish and looks at its results, the other quits in the middle of
// it.
class SelectionDialog : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        stock_ = tester_test::MakeStock(0x6001, "AUTD", "黄金延期");
        std::vector<StockDay> bars;
        // Starting 200 days back puts the last of the 150 bars 51 days ago, so no date lies in the
        // future.
        const std::time_t now = std::time(nullptr) - 200 * 86400;
        for (int i = 0; i < 150; ++i) {
            const std::time_t t = now + std::time_t(i) * 86400;
            std::tm day{};
            localtime_r(&t, &day);
            // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 becomes 20240305.
            const int32_t date = (day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday;
            // The closes swing between about 8 and 12 in waves of some 44 bars, giving the systems
            // several turns to trade on.
            bars.push_back(tester_test::FixtureBar(date, 10.0 + 2.0 * std::sin(i / 7.0), 0));
        }
        // Read before the bars are moved into the host on the next line.
        const int32_t first = bars.front().date, last = bars.back().date;
        fixture_.AddInstrument(&stock_, std::move(bars));
        host_.active = &stock_;
        dialog_ = std::make_unique<CDlgExchOptimize>(&host_);
        // The dialog and its engine use different hosts: host_ supplies the active instrument,
        // fixture_ its bars.
        dialog_->engine().SetHost(&fixture_);
        // The period of the last backtest the settings hold.
        GetBacktestValues().beginDate = first;
        GetBacktestValues().endDate = last;
        TExchBuy buy = dialog_->engine().GetBuy();
        buy.periodLength = 160;
        buy.lineName = kEnterLongLine;
        buy.condition = {kBuySystem, kExitLongLine, ""};
        dialog_->engine().SetHead(&buy);
        // Must still be in scope when Create loads the dialog template.
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog_->Create(kTemplateExchOptimize, &host_));
        dialog_->ShowWindow(ui::SW_SHOW);
        Pump();
    }
    void TearDown() override {
        // A test may have destroyed the dialog already, and a failed setup may have left it
        // without a window.
        if (dialog_ && dialog_->m_hWnd) dialog_->DestroyWindow();
        dialog_.reset();
        PagesTest::TearDown();
    }
    void Press(int id) {
        // Packs the id and click code into one parameter and the button's handle into the other,
        // as a real button does when it notifies its parent.
        dialog_->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(uint16_t(id), uint16_t(ui::BN_CLICKED)),
                             ui::LPARAM(dialog_->GetDlgItem(id)->m_hWnd));
        Pump();
    }
    int RowOf(const std::string& name) {
        for (int i = 0; i < dialog_->list().GetItemCount(); ++i)
            if (dialog_->list().GetItemText(i, 0) == name) return i;
        // Callers must check for -1 before they use the row.
        return -1;
    }
    void Tick(int row) { dialog_->list().SetCheck(row, true); }

    tester_test::FixtureHost fixture_;
    StockUserInfo stock_;
    std::unique_ptr<CDlgExchOptimize> dialog_;
};

TEST_F(SelectionDialog, ListsTheTradingSystemsAndRunsTheTickedOnes) {
    EXPECT_EQ(dialog_->GetDlgItemText(kStart), "开始");
    EXPECT_FALSE(dialog_->GetDlgItem(kProgress)->IsWindowVisible());
    // The start date can be edited once the all-local choice is clicked, not before.
    EXPECT_FALSE(dialog_->GetDlgItem(kFrom)->IsWindowEnabled());
    dialog_->GetDlgItem(kAllLocal)->SendMessage(ui::BM_CLICK);
    Pump();
    EXPECT_TRUE(dialog_->GetDlgItem(kFrom)->IsWindowEnabled());
    Picture(dialog_->m_hWnd, "selection_dialog");
    const int ma = RowOf("MA交易系统");
    const int macd = RowOf("MACD交易系统");
    // Stops the test here, before a missing system's -1 reaches Tick.
    ASSERT_GE(ma, 0);
    ASSERT_GE(macd, 0);
    Tick(ma);
    Tick(macd);
    // The default choice: the instrument of the host's active page.
    dialog_->GetDlgItem(kDefaultRange)->SendMessage(ui::BM_CLICK);
    Pump();
    Press(kStart);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return dialog_->GetDlgItemText(kHint) == "完成优选!"; }, 60000));
    EXPECT_EQ(dialog_->GetDlgItemText(kStart), "开始");
    EXPECT_TRUE(dialog_->GetDlgItem(kHint)->IsWindowVisible());
    for (const char* name : {"MA交易系统", "MACD交易系统"}) {
        const TExchCaclResult* best = dialog_->engine().GetBest(name);
        ASSERT_NE(best, nullptr) << name;
        EXPECT_FALSE(best->params.empty()) << name;
        // Every combination was backtested over the instrument.
        EXPECT_GT(fixture_.linesAsked, 0);
    }
    EXPECT_NE(dialog_->list().GetItemText(ma, 2), "");
    Picture(dialog_->m_hWnd, "selection_dialog_done");
}

TEST_F(SelectionDialog, ClosingWhileItRunsStopsAndWaits) {
    // Ticking all systems lengthens the run, so that quitting is more likely to catch it at work.
    dialog_->engine().CheckAll(&dialog_->list(), true);
    dialog_->GetDlgItem(kDefaultRange)->SendMessage(ui::BM_CLICK);
    Press(kStart);
    // Without this wait the quit could arrive before the calculation has begun and there would be
    // nothing to stop.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return GetCalculatingEngine() != nullptr; }, 5000));
    Press(kQuit);
    // Checked without further waiting: the engine must have let go by the time the quit press has
    // been handled.
    EXPECT_EQ(GetCalculatingEngine(), nullptr);
    EXPECT_NE(GetSelectState(), kSelectRunning);
    dialog_->DestroyWindow();
    dialog_.reset();
}

}  // namespace
