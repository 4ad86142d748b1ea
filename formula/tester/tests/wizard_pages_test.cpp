// The backtest pages in a wizard frame of the sheet's template, over the formula manager and the
// engine of the fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/code_info.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/manager_ids.h"
#include "formula_tester/page_buy.h"
#include "formula_tester/page_indicator.h"
#include "formula_tester/page_model.h"
#include "formula_tester/page_sell.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/ctl_datetime.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "wizard_test_fixture.h"

namespace {

using wizard_test::PagesTest;

// Puts the four pages into one wizard in the order indicator, buy, sell, model, each loaded from
// its own part of the fixture's engine. A test drives them through window messages and Next or
// Back, then reads what leaving a page stored in the engine or in the shared backtest values.
class Pages : public PagesTest {
  protected:
    // The base SetUp comes first because the pages load from engine_ and the sheet is created
    // under host_. Each raw pointer is taken before std::move, which leaves the local unique_ptr
    // empty.
    void SetUp() override {
        PagesTest::SetUp();
        RegisterTesterTemplates();
        auto indicator = std::make_unique<CWizPageExchSelIndicator>();
        indicator->LoadFromEngine(&engine_->GetExp());
        indicator_ = indicator.get();
        wizard_.AddPage(std::move(indicator), kTemplatePageIndicator);
        auto buy = std::make_unique<CWizPageExchBuy>();
        buy->LoadFromEngine(&engine_->GetBuy());
        buy_ = buy.get();
        wizard_.AddPage(std::move(buy), kTemplatePageBuy);
        auto sell = std::make_unique<CWizPageExchSell>();
        sell->LoadFromEngine(&engine_->GetSell());
        sell_ = sell.get();
        wizard_.AddPage(std::move(sell), kTemplatePageSell);
        auto model = std::make_unique<CWizPageExchModel>();
        model->LoadFromEngine(&engine_->GetModel());
        model_ = model.get();
        wizard_.AddPage(std::move(model), kTemplatePageModel);
        wizard_.SetPlaceholder(sheet_ids::kPlaceholder);
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(wizard_.Create(kTemplateExchSheet, &host_));
        wizard_.ShowWindow(ui::SW_SHOW);
        Pump();
    }
    // The wizard window goes first, while its parent window and the engine behind its pages still
    // exist; the base TearDown removes both. The handle is tested because TearDown also runs when
    // SetUp stopped at a failed assertion.
    void TearDown() override {
        if (wizard_.m_hWnd) wizard_.DestroyWindow();
        PagesTest::TearDown();
    }
    // Sends the page the tree's selection message directly, so the tree itself need not have a
    // selection. A null formula fails here, but the assertion returns from this helper only and
    // the calling test goes on.
    void Choose(CExpression* formula) {
        ASSERT_NE(formula, nullptr);
        indicator_->SendMessage(kMsgTreeSelection, 0x800000, ui::PackPtr(formula));
    }
    void Next() { wizard_.OnWizardNext(); }
    void Back() { wizard_.OnWizardBack(); }
    bool Shown(ui::Window* page, int id) { return page->GetDlgItem(id)->IsWindowVisible(); }
    bool Enabled(ui::Window* page, int id) { return page->GetDlgItem(id)->IsWindowEnabled(); }
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand;
    // without it the page would not react to the new choice.
    void Select(ui::Window* page, int id, int index) {
        page->GetDlgItem(id)->SendMessage(ui::CB_SETCURSEL, ui::WPARAM(index));
        page->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(uint16_t(id), uint16_t(ui::CBN_SELCHANGE)),
                          ui::LPARAM(page->GetDlgItem(id)->m_hWnd));
    }
    // Splits the decimal date into its fields: 20240105 gives year 2024, month 202401 % 100 = 1
    // and day 5. GDT_VALID marks the control as holding a date.
    void SetDate(int id, int32_t yyyymmdd) {
        ui::SYSTEMTIME t;
        t.wYear = uint16_t(yyyymmdd / 10000);
        t.wMonth = uint16_t(yyyymmdd / 100 % 100);
        t.wDay = uint16_t(yyyymmdd % 100);
        buy_->GetDlgItem(id)->SendMessage(ui::DTM_SETSYSTEMTIME, ui::GDT_VALID, ui::PackPtr(&t));
    }
    // Goes through Next instead of activating the buy page directly, so that the formula is stored
    // and the buy page opens for that formula.
    void ToBuyPageWith(CExpression* formula) {
        Choose(formula);
        Next();
        ASSERT_EQ(wizard_.GetActivePage(), buy_);
    }

    // Owns the pages added to it; the pointers below only borrow them and must not be deleted.
    CTavNewWizDialog wizard_{kTemplateExchSheet};
    CWizPageExchSelIndicator* indicator_ = nullptr;
    CWizPageExchBuy* buy_ = nullptr;
    CWizPageExchSell* sell_ = nullptr;
    CWizPageExchModel* model_ = nullptr;
};

// Next without a formula is refused with one box and leaves the page active, while leaving
// backwards is allowed. With a formula chosen, Next stores it together with the period and the
// rights setting.
TEST_F(Pages, FormulaPageNeedsAFormulaForNextOnly) {
    Picture(wizard_.m_hWnd, "page_formula_empty");
    EXPECT_EQ(wizard_.GetWindowText(), "系统评测-选择方法");
    Next();
    EXPECT_EQ(wizard_.GetActivePage(), indicator_);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"评测系统提示|请选择指标!"}));
    EXPECT_TRUE(indicator_->OnLeavePage(WizardDirection::kBack));

    CExpression* system = Formula("MA交易系统", kFormulaSystem);
    // Checks that the tree can find the formula; the page is then told of the choice by message.
    ASSERT_TRUE(indicator_->chooser().tree().SelectFormula(system));
    Choose(system);
    Pump();
    Picture(wizard_.m_hWnd, "page_formula_chosen");
    EXPECT_TRUE(indicator_->params().IsWindowVisible());
    // A new formula makes its parameters the optimisation ranges, none selected.
    EXPECT_EQ(engine_->GetOptimize().GetCount(), 2);
    EXPECT_EQ(engine_->GetOptimize().SelectedCount(), 0);
    // The stored period code is not the list index: index 6 is expected as code 7 below.
    indicator_->GetDlgItem(page134::kPeriod)->SendMessage(ui::CB_SETCURSEL, 6);  // 周线
    indicator_->CheckDlgButton(page134::kExactRights, ui::BST_UNCHECKED);
    Next();
    EXPECT_EQ(wizard_.GetActivePage(), buy_);
    EXPECT_EQ(engine_->GetExp().formula, system);
    EXPECT_EQ(engine_->GetExp().periodCode, 7);
    EXPECT_EQ(engine_->GetExp().exactExRights, 0);
    EXPECT_EQ(wizard_.GetWindowText(), "系统评测-MA交易系统-买入设置");
}

// A trading system brings its own signals, so the condition rows are hidden and leaving the page
// fills the condition with the system's line names.
TEST_F(Pages, TradingSystemHidesTheConditionAndStoresItsSignals) {
    ToBuyPageWith(Formula("MA交易系统", kFormulaSystem));
    Picture(wizard_.m_hWnd, "page_buy_system");
    for (int id : {page135::kLine, page135::kComparison, page135::kFirst, page135::kSecond})
        EXPECT_FALSE(Shown(buy_, id)) << id;
    Next();
    EXPECT_EQ(wizard_.GetActivePage(), sell_);
    const TExchBuy& buy = engine_->GetBuy();
    EXPECT_EQ(buy.condition.op, kBuySystem);
    EXPECT_EQ(buy.lineName, "ENTERLONG");
    EXPECT_EQ(buy.condition.operand1, "EXITLONG");
    EXPECT_EQ(buy.condition.operand2, "");
    // The length counts days while the dates are yyyymmdd numbers. One year apart is 10000 in the
    // dates, as in 20240105 - 20230105, but 365 or 366 in days, hence the loose bound.
    EXPECT_GT(buy.periodLength, 360);
    EXPECT_EQ(GetBacktestValues().endDate - GetBacktestValues().beginDate, 10000);
}

// The second operand, the words around it and the repeat-buy controls depend on the choices above
// them, so each choice is followed by a look at what it changed.
TEST_F(Pages, IndicatorConditionRowsFollowTheComparison) {
    ToBuyPageWith(Formula("MA", kFormulaTech));
    EXPECT_TRUE(Shown(buy_, page135::kLine));
    EXPECT_FALSE(Shown(buy_, page135::kSecond));
    // The enumerators serve as list indexes here, so the order of the list entries must match
    // their values.
    Select(buy_, page135::kComparison, kBuyBetween);
    EXPECT_TRUE(Shown(buy_, page135::kSecond));
    EXPECT_TRUE(Shown(buy_, page135::kBetween));
    EXPECT_EQ(buy_->GetDlgItemText(page135::kWord), "与");
    Select(buy_, page135::kComparison, kBuyStayThenUp);
    EXPECT_EQ(buy_->GetDlgItemText(page135::kWord), "周期后上穿");
    EXPECT_FALSE(Shown(buy_, page135::kBetween));
    Select(buy_, page135::kBuyMethod, kBuyCashPercent);
    EXPECT_EQ(buy_->GetDlgItemText(page135::kAmountUnit), "%的可用资金");
    Select(buy_, page135::kAddMode, kAddMore);
    EXPECT_EQ(buy_->GetDlgItemText(page135::kAddLabel), "较上次递增百分之");
    EXPECT_TRUE(Enabled(buy_, page135::kIgnore));
    Picture(wizard_.m_hWnd, "page_buy_indicator");
    // Buying with all cash leaves nothing to repeat.
    Select(buy_, page135::kBuyMethod, kBuyAllCash);
    for (int id : {page135::kAddMode, page135::kAddPercent, page135::kIgnore, page135::kIgnoreCount})
        EXPECT_FALSE(Enabled(buy_, id)) << id;
    EXPECT_FALSE(Shown(buy_, page135::kAmount));
}

// Calls OnLeavePage directly, so the wizard stays on the buy page and the cases can run one after
// another. Each case sets all the controls it depends on, leaving nothing over from the one
// before.
TEST_F(Pages, BuyPageRefusals) {
    ToBuyPageWith(Formula("MA交易系统", kFormulaSystem));
    struct Case {
        int32_t begin, end;
        bool ignore;
        const char* count;
        const char* box;
    };
    // Equal dates and reversed ones (20240105 to 20240101, -4 days) get the same refusal. An empty
    // ignore count has a message of its own, zero and negative share another, and 1 is the
    // smallest accepted. A null box marks the case that must pass.
    const Case cases[] = {
        {20240105, 20240105, false, "", "测试时间长度不能为0!"},
        {20240105, 20240101, false, "", "测试时间长度不能为0!"},
        {20230105, 20240105, true, "", "请填写忽略周期"},
        {20230105, 20240105, true, "0", "忽略周期必须大于0"},
        {20230105, 20240105, true, "-1", "忽略周期必须大于0"},
        {20230105, 20240105, true, "1", nullptr},
    };
    for (const Case& c : cases) {
        SetDate(page135::kBegin, c.begin);
        SetDate(page135::kEnd, c.end);
        // Set explicitly because buying with all cash disables the ignore controls.
        Select(buy_, page135::kBuyMethod, kBuyFixedAmount);
        Select(buy_, page135::kAddMode, kAddSame);
        buy_->CheckDlgButton(page135::kIgnore, c.ignore ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        buy_->SetDlgItemText(page135::kIgnoreCount, c.count);
        const bool passed = buy_->OnLeavePage(WizardDirection::kNext);
        // Taken before the branch, so that a passing case can be checked for silence and no box
        // reaches the next case.
        const std::vector<std::string> boxes = TakeBoxes();
        if (c.box == nullptr) {
            EXPECT_TRUE(passed);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(engine_->GetBuy().ignoreCount, 1);
            EXPECT_EQ(engine_->GetBuy().periodLength, 365);
        } else {
            EXPECT_FALSE(passed) << c.box;
            EXPECT_EQ(boxes, (std::vector<std::string>{std::string("评测系统提示|") + c.box}));
        }
    }
}

TEST(BuyPageDates, DaysBetweenCalendarDates) {
    struct Case {
        int32_t from, to;
        int days;
    };
    // 2024 is a leap year, so it spans 366 days, and going back from 1 March to 28 February
    // crosses the 29th, giving -2. The sixty years from 1978 to 2038 hold 15 leap days: 60 * 365 +
    // 15 = 21915.
    const Case cases[] = {{20240101, 20240101, 0}, {20230105, 20240105, 365}, {20240101, 20250101, 366},
                          {20240301, 20240228, -2}, {19780101, 20380101, 21915}};
    for (const Case& c : cases) EXPECT_EQ(DaysBetween(c.from, c.to), c.days) << c.from << "-" << c.to;
}

TEST_F(Pages, ExitRulesNeedOneRuleAndKeepDecimalPercents) {
    ToBuyPageWith(Formula("MA交易系统", kFormulaSystem));
    Next();
    ASSERT_EQ(wizard_.GetActivePage(), sell_);
    Picture(wizard_.m_hWnd, "page_sell");
    using namespace page136;
    // Clears every exit rule, whatever the page had checked at the start, so that Next meets the
    // empty case.
    for (int id : {kAfterN, kTarget, kLoss, kFallBack, kSideways}) sell_->CheckDlgButton(id, ui::BST_UNCHECKED);
    Next();
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"评测系统提示|平仓条件不能为空"}));
    EXPECT_EQ(wizard_.GetActivePage(), sell_);

    // The fall-back rule has no value checks: empty values store 0.
    sell_->CheckDlgButton(kFallBack, ui::BST_CHECKED);
    sell_->SetDlgItemText(kFallBackBars, "");
    sell_->SetDlgItemText(kFallBackPercent, "");
    EXPECT_TRUE(sell_->OnLeavePage(WizardDirection::kNext));
    EXPECT_EQ(engine_->GetSell().fallBackOn, 1);
    EXPECT_EQ(engine_->GetSell().fallBackBars, 0);
    EXPECT_EQ(engine_->GetSell().fallBackPercent, 0);

    struct Case {
        int check, edit;
        const char* text;
        const char* box;
    };
    const Case cases[] = {
        {kAfterN, kAfterNBars, "", "平仓周期不能为空"},        {kAfterN, kAfterNBars, "0", "平仓周期必须大于0"},
        {kTarget, kTargetPercent, "", "目标利润止赢不能为空"}, {kTarget, kTargetPercent, "0", "目标利润止赢必须大于0"},
        {kLoss, kLossPercent, "", "损失止损不能为空"},         {kLoss, kLossPercent, "-2", "最大损失止损必须大于0"},
    };
    // Rules stay checked from row to row, so each field gets a valid 10 after its refusal; a bad
    // value left behind would bring up its own box in later rows.
    for (const Case& c : cases) {
        sell_->CheckDlgButton(c.check, ui::BST_CHECKED);
        sell_->SetDlgItemText(c.edit, c.text);
        EXPECT_FALSE(sell_->OnLeavePage(WizardDirection::kNext)) << c.box;
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{std::string("评测系统提示|") + c.box}));
        sell_->SetDlgItemText(c.edit, "10");
    }
    // A target of half a percent stays half a percent.
    sell_->SetDlgItemText(kTargetPercent, "0.5");
    sell_->SetDlgItemText(kLossPercent, "4.5");
    EXPECT_TRUE(sell_->OnLeavePage(WizardDirection::kNext));
    // Reading these texts as integers would give 0 and 4. The 10 periods are the value the loop
    // left in the after-N field.
    EXPECT_FLOAT_EQ(engine_->GetSell().targetPercent, 0.5f);
    EXPECT_FLOAT_EQ(engine_->GetSell().lossPercent, 4.5f);
    EXPECT_FLOAT_EQ(engine_->GetSell().periods, 10.0f);
}

TEST_F(Pages, ModelPageListsInstrumentsOnce) {
    // Added before the page is reached, so that its first request finds this instrument and not
    // the host's fallback, which has the same code under market 0x1101.
    host_.AddStock(0x1201, "000001", "深发展");
    host_.AddStock(0x6001, "AU9999", "黄金9999");
    ToBuyPageWith(Formula("MA交易系统", kFormulaSystem));
    Next();
    Next();
    ASSERT_EQ(wizard_.GetActivePage(), model_);
    // The first use lists the instrument the host has for 0x1201 "000001".
    ASSERT_EQ(model_->instruments().size(), 1u);
    EXPECT_EQ(model_->list().GetItemText(0, 1), "深发展");

    WizardResultData chosen;
    chosen.SetCode(nullptr);
    chosen.code = CodeInfo(0x6001, "AU9999");
    // The page answers 0 both for a new instrument and for one it already lists; only the count
    // and the box tell them apart.
    EXPECT_EQ(model_->SendMessage(GetHostMessages().compileDragData, 0x1000, ui::PackPtr(&chosen)), 0);
    EXPECT_EQ(model_->instruments().size(), 2u);
    EXPECT_EQ(model_->SendMessage(GetHostMessages().compileDragData, 0x1000, ui::PackPtr(&chosen)), 0);
    EXPECT_EQ(model_->instruments().size(), 2u);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"提示...|已包含股票黄金9999."}));
    // A key the host does not know comes back as its default instrument: not added.
    chosen.code = CodeInfo(0x6001, "XX0000");
    EXPECT_EQ(model_->SendMessage(GetHostMessages().compileDragData, 0x1000, ui::PackPtr(&chosen)), -1);
    EXPECT_EQ(model_->instruments().size(), 2u);

    // The page starts in the single-instrument mode.
    EXPECT_EQ(model_->IsDlgButtonChecked(page137::kSingle), ui::BST_CHECKED);
    EXPECT_EQ(model_->IsDlgButtonChecked(page137::kBuyAll), ui::BST_CHECKED);
    // CheckDlgButton changes one button and notifies nobody, so the old mode is cleared by hand
    // and the click is sent separately to make the page switch.
    model_->CheckDlgButton(page137::kSingle, ui::BST_UNCHECKED);
    model_->CheckDlgButton(page137::kWholeMarket, ui::BST_CHECKED);
    model_->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(page137::kWholeMarket, ui::BN_CLICKED),
                        ui::LPARAM(model_->GetDlgItem(page137::kWholeMarket)->m_hWnd));
    EXPECT_TRUE(Shown(model_, page137::kHeld));
    EXPECT_EQ(model_->GetDlgItemText(page137::kCapitalLabel), "全部股票共投入资金:");
    Pump();
    Picture(wizard_.m_hWnd, "page_model_whole_market");
    model_->SetDlgItemText(page137::kCapital, "50000");
    model_->SetDlgItemText(page137::kFee, "0.002");
    EXPECT_TRUE(model_->OnLeavePage(WizardDirection::kNext));
    EXPECT_EQ(engine_->GetModel().singleInstrument, 0);
    EXPECT_EQ(engine_->GetModel().instruments.size(), 2u);
    EXPECT_DOUBLE_EQ(engine_->GetModel().capital, 50000);
    // The fee is checked in the shared backtest values, whereas the capital is in the engine's
    // model.
    EXPECT_DOUBLE_EQ(GetBacktestValues().feeRate, 0.002);

    // Without instruments Next is refused and Back passes.
    model_->list().SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    // Each round selects the first row, lets the click notification make the page remember it, and
    // deletes what was remembered. The index stays 0 because the remaining instrument moves up.
    for (int i = 0; i < 2; ++i) {
        model_->list().SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        ui::NMHDR click;
        click.hwndFrom = model_->list().m_hWnd;
        click.idFrom = page137::kList;
        click.code = ui::UINT(ui::NM_CLICK);
        model_->SendMessage(ui::WM_NOTIFY, page137::kList, ui::PackPtr(&click));
        model_->DeleteRemembered();
    }
    EXPECT_TRUE(model_->instruments().empty());
    EXPECT_FALSE(model_->OnLeavePage(WizardDirection::kNext));
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"评测系统提示|股票不能为空"}));
    EXPECT_TRUE(model_->OnLeavePage(WizardDirection::kBack));
}

}  // namespace
