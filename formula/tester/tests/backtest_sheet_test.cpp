// The backtest sheet over the formula manager, with a host that computes the formula over bars in
// memory: the tab strip, the running state, a plain run, an optimisation with its run list, and
// closing while a calculation runs.
#include "formula_tester/backtest_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "formula/backtest_request.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_tester/page_buy.h"
#include "formula_tester/page_indicator.h"
#include "formula_tester/page_model.h"
#include "formula_tester/page_result.h"
#include "formula_tester/page_run_list.h"
#include "formula_tester/backtest_result_dialog.h"
#include "formula_tester/tester_ids.h"
#include "tester_test_support.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "wizard_test_fixture.h"

namespace {

using wizard_test::PagesTest;

// A wave of closes, so that the moving averages cross now and then.
// The first of January of this year: the sheet's default period is the last year.
int32_t ThisNewYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900. The result is a date as a number, year * 10000 + 101 for the first
    // of January.
    return (local.tm_year + 1900) * 10000 + 101;
}

// Makes one bar per day with closes swinging by 2 around a slowly rising 10. A full swing takes
// about 57 bars, so 300 bars hold several turns in each direction.
std::vector<StockDay> Wave(int32_t firstDate, int count, double phase) {
    std::vector<StockDay> bars;
    int y = firstDate / 10000, m = firstDate / 100 % 100, d = firstDate % 100;
    for (int i = 0; i < count; ++i) {
        const double close = 10.0 + 2.0 * std::sin(i / 9.0 + phase) + 0.01 * i;
        bars.push_back(tester_test::FixtureBar(y * 10000 + m * 100 + d, close, 0));
        // Months have 28 days here, which keeps each date valid without a calendar. From the first
        // of January, 300 bars end on 20 November and so stay within one year.
        if (++d > 28) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    return bars;
}

class Sheet : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        stocks_[0] = tester_test::MakeStock(0x6001, "AUTD", "黄金延期");
        stocks_[1] = tester_test::MakeStock(0x6001, "AGTD", "白银延期");
        stocks_[2] = tester_test::MakeStock(0x6001, "PT9995", "铂金");
        fixture_.priceUnit = 100;
        fixture_.AddInstrument(&stocks_[0], Wave(ThisNewYear(), 300, 0));
        fixture_.AddInstrument(&stocks_[1], Wave(ThisNewYear(), 300, 1.5));
        // This instrument is known to the host but has no bars; the failing run uses it.
        fixture_.AddInstrument(&stocks_[2], {});
        sheet_ = std::make_unique<CSheetExchMain>(&host_);
        // The resource scope has to be in force while Create looks up the sheet's template.
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(sheet_->Create(kTemplateExchSheet, &host_));
        // Set after Create, so that calculations take their bars from the fixture.
        sheet_->engine().SetHost(&fixture_);
        sheet_->ShowWindow(ui::SW_SHOW);
        Pump();
    }
    void TearDown() override {
        // A test may have destroyed the sheet or its window already, so both are checked before
        // the window is closed.
        if (sheet_ && sheet_->m_hWnd) sheet_->DestroyWindow();
        sheet_.reset();
        PagesTest::TearDown();
    }
    // Sends the click notification straight to the sheet, even when the button is disabled.
    // Whether a button may be used has to be checked with Enabled().
    void Press(int id) {
        sheet_->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(uint16_t(id), uint16_t(ui::BN_CLICKED)),
                            ui::LPARAM(sheet_->GetDlgItem(id)->m_hWnd));
        Pump();
    }
    bool Enabled(int id) { return sheet_->GetDlgItem(id)->IsWindowEnabled(); }
    std::string Execute() { return sheet_->GetDlgItemText(kIdWizardExecute); }
    CTavNewWizPage* Active() { return sheet_->GetActivePage(); }
    void ChooseSystem() {
        CExpression* system = Formula("MA交易系统", kFormulaSystem);
        ASSERT_NE(system, nullptr);
        // The first parameter tells what the pointer is: 0x1002 goes with a formula, 0x1000 in
        // AddStocks with a chosen instrument.
        sheet_->SendMessage(GetHostMessages().compileDragData, 0x1002, ui::PackPtr(system));
    }
    void AddStocks(std::initializer_list<int> which) {
        for (int i : which) {
            WizardResultData chosen;
            chosen.code = stocks_[i].codeInfo;
            // SendMessage returns after the sheet has handled the message, so a pointer to the
            // local variable is valid. A posted message would arrive after it is gone.
            sheet_->SendMessage(GetHostMessages().compileDragData, 0x1000, ui::PackPtr(&chosen));
        }
    }
    // Formula, then Next to the model page, instruments, Next to the settings report.
    void WalkToReport(std::initializer_list<int> which) {
        ChooseSystem();
        // Three steps lead from tab 0 to the model page on tab 3. The formula has to be chosen
        // first, since the first page refuses to be left without one.
        for (int i = 0; i < 3; ++i) Press(kIdWizardNext);
        ASSERT_EQ(Active()->pageId(), ui::UINT(kTemplatePageModel));
        AddStocks(which);
        Press(kIdWizardNext);
        ASSERT_EQ(Active()->pageId(), ui::UINT(kTemplatePageResult));
    }
    bool WaitIdle() {
        // Waits for the button to leave its stop text and for the calculating engine to be gone,
        // as one may happen before the other. Messages are pumped meanwhile so the sheet can
        // react.
        return ui::test::PumpUntil([&] { return Execute() != "停止" && GetCalculatingEngine() == nullptr; }, 20000);
    }

    tester_test::FixtureHost fixture_;
    StockUserInfo stocks_[3];
    std::unique_ptr<CSheetExchMain> sheet_;
};

TEST_F(Sheet, OpensOnTheFormulaPageWithItsTabStrip) {
    Picture(sheet_->m_hWnd, "sheet_first_page");
    EXPECT_EQ(sheet_->GetWindowText(), "系统评测-选择方法");
    EXPECT_FALSE(Enabled(kIdWizardBack));
    EXPECT_TRUE(Enabled(kIdWizardNext));
    EXPECT_FALSE(Enabled(kIdWizardExecute));
    EXPECT_EQ(sheet_->tabs().GetSelectedIndex(), 0);
    EXPECT_TRUE(sheet_->tabs().IsWindowVisible());
    EXPECT_FALSE(sheet_->progress().IsWindowVisible());
    EXPECT_EQ(GetCurrentSheetEngine(), &sheet_->engine());
}

TEST_F(Sheet, TabJumpsAskThePageThatIsLeft) {
    // Forward from the formula page without a formula: refused, the tab stays.
    EXPECT_EQ(CSheetExchMain::OnTabClicked(sheet_.get(), 3, kTemplatePageModel), 1);
    EXPECT_EQ(Active()->pageId(), ui::UINT(kTemplatePageIndicator));
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"评测系统提示|请选择指标!"}));
    // Clicking the tab of the page already shown gives 1 as well: no page change takes place.
    EXPECT_EQ(CSheetExchMain::OnTabClicked(sheet_.get(), 0, kTemplatePageIndicator), 1);

    ChooseSystem();
    // With a formula chosen, a jump over the pages between is allowed; 0 means the page was
    // changed.
    EXPECT_EQ(CSheetExchMain::OnTabClicked(sheet_.get(), 4, kTemplatePageResult), 0);
    EXPECT_EQ(Active()->pageId(), ui::UINT(kTemplatePageResult));
    EXPECT_TRUE(Enabled(kIdWizardBack));
    EXPECT_FALSE(Enabled(kIdWizardNext));
    EXPECT_TRUE(Enabled(kIdWizardExecute));
    // Back to page 137 needs no check; Enter acts as Next there.
    EXPECT_EQ(CSheetExchMain::OnTabClicked(sheet_.get(), 3, kTemplatePageModel), 0);
    EXPECT_EQ(Active()->pageId(), ui::UINT(kTemplatePageModel));
    AddStocks({0});
    sheet_->SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    Pump();
    EXPECT_EQ(Active()->pageId(), ui::UINT(kTemplatePageResult));
    EXPECT_EQ(sheet_->tabs().GetSelectedIndex(), 4);
    EXPECT_TRUE(Enabled(kIdWizardBack));
    EXPECT_FALSE(Enabled(kIdWizardNext));
    EXPECT_TRUE(Enabled(kIdWizardExecute));
    // Leaving the model page with one instrument puts that choice into the engine's model section.
    EXPECT_EQ(sheet_->engine().GetModel().singleInstrument, 1);
    Picture(sheet_->m_hWnd, "sheet_settings_report");
}

TEST_F(Sheet, APlainRunShowsItsResultWindow) {
    WalkToReport({0});
    Press(kIdWizardExecute);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(TakeBoxes().empty());
    ASSERT_NE(sheet_->resultDialog(), nullptr);
    EXPECT_TRUE(sheet_->resultDialog()->IsWindowVisible());
    EXPECT_EQ(Execute(), "执行");
    EXPECT_TRUE(sheet_->tabs().IsWindowVisible());
    ASSERT_EQ(sheet_->engine().GetRuns().size(), 1u);
    // The waves make the two averages cross, so a run without trades would mean that the bars did
    // not reach the formula.
    EXPECT_GT(sheet_->engine().GetRuns()[0]->summary->trades, 0);
    // The parameters are back at their values.
    Picture(sheet_->resultDialog()->m_hWnd, "sheet_result_single");
}

TEST_F(Sheet, AFailedRunSaysWhyAndGoesIdle) {
    WalkToReport({2});  // the host has no bars for it
    // In the whole-market model an instrument list without data fails the run.
    TExchModel model = sheet_->engine().GetModel();
    model.singleInstrument = 0;
    ASSERT_EQ(sheet_->engine().SetHead(&model), 1);
    Press(kIdWizardExecute);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"评测系统提示|计算失败:没有用于计算的数据!"}));
    EXPECT_EQ(Execute(), "执行");
    // A failure code without a text shows nothing.
    sheet_->SendMessage(GetHostMessages().compileData, kExchFailed, 42);
    EXPECT_TRUE(TakeBoxes().empty());
}

// Takes an optimisation through its whole course: run, list of runs, opening one of them, and back
// to the settings.
TEST_F(Sheet, AnOptimisationListsItsRunsAndOpensOne) {
    WalkToReport({0, 1});
    // Two parameters: SHORT 4..6 and LONG 18..20, nine runs.
    TExchOptimize ranges = sheet_->engine().GetOptimize();
    ASSERT_EQ(ranges.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        ParamRange* r = ranges.GetRange(i);
        r->minimum = i == 0 ? 4 : 18;
        r->maximum = r->minimum + 2;
        r->step = 1;
        ranges.Select(i, true);
    }
    ASSERT_EQ(sheet_->engine().SetHead(&ranges), 1);
    auto* report = dynamic_cast<CWizPageExchResult*>(Active());
    ASSERT_NE(report, nullptr);
    // The ranges were changed behind the page's back while it was on show, so it is told to build
    // its report again.
    report->OnShowPage();
    Press(kIdWizardExecute);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Active()->pageId(), ui::UINT(kTemplatePageRunList));
    EXPECT_EQ(Execute(), "详情");
    auto* runs = dynamic_cast<CWizPageUnionExchCaclResult*>(Active());
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->list().GetItemCount(), 9);
    EXPECT_EQ(sheet_->GetWindowText(), "系统评测-MA交易系统-参数优化");
    // Sorted by profit rate twice: still the best first.
    for (int i = 0; i < 2; ++i) runs->SortByColumn(1);
    const TExchCaclResult* best = sheet_->engine().FindBestRun(1);
    ASSERT_NE(best, nullptr);
    // Each row carries its run index as item data, which ties the first row to the best run
    // whatever the sort order.
    EXPECT_EQ(int64_t(runs->list().GetItemData(0)), best->runIndex);
    Picture(sheet_->m_hWnd, "sheet_run_list");
    // "详情" opens the selected run.
    runs->list().SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    Press(kIdWizardExecute);
    ASSERT_NE(sheet_->resultDialog(), nullptr);
    EXPECT_TRUE(sheet_->resultDialog()->IsWindowVisible());
    // Back removes the run list and shows the settings report.
    Press(kIdWizardBack);
    EXPECT_EQ(Active()->pageId(), ui::UINT(kTemplatePageResult));
    // The run list page exists only while there are results to show; going back removes it, and
    // the button returns to its execute text.
    EXPECT_EQ(sheet_->FindPage(kTemplatePageRunList), nullptr);
    EXPECT_EQ(Execute(), "执行");
}

TEST_F(Sheet, ClosingWhileItRunsStopsAndWaitsForTheThread) {
    WalkToReport({0, 1});
    TExchOptimize ranges = sheet_->engine().GetOptimize();
    for (int i = 0; i < 2; ++i) {
        ParamRange* r = ranges.GetRange(i);
        // 2 to 60 gives 59 values, so two parameters make 59 * 59 = 3481 runs, enough to be still
        // running when the sheet is closed.
        r->minimum = 2;
        r->maximum = 60;
        r->step = 1;
        ranges.Select(i, true);
    }
    sheet_->engine().SetHead(&ranges);
    Press(kIdWizardExecute);
    // Closing before the run has started would test nothing, so the stop text is awaited first.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return Execute() == "停止"; }, 5000));
    // While it runs the sections are the calculation's: a formula choice does not reset them.
    const std::string line = sheet_->engine().GetBuy().lineName;
    sheet_->SendMessage(GetHostMessages().compileData, 7779, ui::PackPtr(Formula("MA", kFormulaTech)));
    EXPECT_EQ(sheet_->engine().GetBuy().lineName, line);
    Press(sheet_ids::kClose);
    // Checked without WaitIdle: closing has to come back with the calculation already ended, as
    // the thread works on the engine that belongs to the sheet.
    EXPECT_EQ(GetCalculatingEngine(), nullptr);
    // Destroys the sheet within the test; TearDown then finds null and skips it.
    sheet_.reset();
}

}  // namespace
