#include "dialogs/invest_calculator.h"

#include "calculators_fixture.h"
#include "ui/controls.h"
#include "ui/test_driver.h"

namespace calctest {
namespace {

struct InvestCase {
    const char* what;
    InvestInputs in;
    InvestResults expected;
};

// Each row computed by hand (r = rate / 1000, fees at least the minimum M):
TEST(InvestResults, MatchHandComputations) {
    const InvestCase cases[] = {
        // All 0, r = 0.0055, M = 10: both fees are M; invested 0 + 10, returned 0 - 10, profit -20,
        // ratio -20 * 100 / 10; no quantity gives no break-even.
        {"opening", {0, "5.5", 10}, {"0.000", "10.000", "-10.000", "20.000", "-20.000", "-200.00%", "0.000"}},
        // Q 1000, B 10, S 11: buy fee 55, sell fee 60.5, invested 10055, returned 10939.5, profit
        // 884.5, ratio 8.7966%; break-even 10 * 1.0055 / 0.9945 = 10.1106.
        {"proportional fees", {1000, "5.5", 10, 10, 11},
         {"10.111", "10055.000", "10939.500", "115.500", "884.500", "8.80%", "0.000"}},
        // Q 100, B 10, S 10.5: fees 5.5 and 5.775 are raised to 10; break-even (1000 + 20) / 100;
        // invested 1010, returned 1040, ratio 30 * 100 / 1010 = 2.970%.
        {"minimum fees", {100, "5.5", 10, 10, 10.5f},
         {"10.200", "1010.000", "1040.000", "20.000", "30.000", "2.97%", "0.000"}},
        // No fees: the break-even price is the buy price; invested 0.5 (below one yuan): no ratio.
        {"under one yuan", {1, "0", 0, 0.5f, 0.6f}, {"0.500", "0.500", "0.600", "0.000", "0.100", "0.000", "0.000"}},
    };
    for (const InvestCase& c : cases) {
        SCOPED_TRACE(c.what);
        const InvestResults r = ComputeInvestResults(c.in);
        EXPECT_EQ(r.breakEven, c.expected.breakEven);
        EXPECT_EQ(r.invested, c.expected.invested);
        EXPECT_EQ(r.returned, c.expected.returned);
        EXPECT_EQ(r.totalFees, c.expected.totalFees);
        EXPECT_EQ(r.profit, c.expected.profit);
        EXPECT_EQ(r.ratio, c.expected.ratio);
        EXPECT_EQ(r.exRights, c.expected.exRights);
    }
}

TEST(InvestResults, ExRightsPriceAndItsZeroDivisor) {
    InvestInputs in;
    // (10 - 0.5 + 0.2 * 5) / (1 + 0.3 + 0.2) = 10.5 / 1.5 = 7.
    in.basePrice = 10;
    in.dividend = 0.5f;
    in.bonusShares = 0.3f;
    in.rightsShares = 0.2f;
    in.rightsPrice = 5;
    EXPECT_EQ(ComputeInvestResults(in).exRights, "7.000");
    // 1 + (-0.5) + (-0.5) = 0: no price instead of an infinite one.
    in.bonusShares = -0.5f;
    in.rightsShares = -0.5f;
    EXPECT_EQ(ComputeInvestResults(in).exRights, "0.000");
}

TEST(InvestResults, TextThatIsNoRateCountsAsZeroAndAThousandPerMilleHasNoBreakEven) {
    EXPECT_EQ(InvestFeeRate("abc"), 0.0f);
    EXPECT_FLOAT_EQ(InvestFeeRate("7.5‰"), 0.0075f);
    EXPECT_EQ(InvestBreakEvenPrice(100, 10, 1.0f, 10), 0.0f);
    // A rate that is no number leaves both fees at the minimum.
    EXPECT_EQ(InvestFee(1000, 10, InvestFeeRate("x"), 10), 10.0f);
}

class InvestCalculatorTest : public CalculatorsTest {};

std::string Text(ui::Window* dialog, int id) { return dialog->GetDlgItemText(id); }

TEST_F(InvestCalculatorTest, OpensWithTheProfilesFeesCalculatesAndRemembersThemOnClose) {
    Profile().WriteProfileString("UserData", "PoundAge", "7.5");
    Profile().WriteProfileString("UserData", "MinPound", "5");
    ui::Window* slot = nullptr;
    auto* dialog = new CDlgInvestCalc(nullptr, &slot);
    slot = dialog;
    ASSERT_TRUE(dialog->m_hWnd);
    dialog->ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(Text(dialog, kInvestFeeRate), "7.5");
    EXPECT_EQ(Text(dialog, kInvestMinimumFee), "5");
    // The opening results: both fees are the minimum fee 5.
    EXPECT_EQ(Text(dialog, kInvestTotalFees), "10.000");
    EXPECT_EQ(Text(dialog, kInvestBreakEven), "0.000");
    // Q 1000, B 10, S 11, r 0.0075: fees 75 and 82.5; invested 10075, returned 10917.5.
    dialog->SetDlgItemText(kInvestQuantity, "1000");
    dialog->SetDlgItemText(kInvestBuyPrice, "10");
    dialog->SetDlgItemText(kInvestSellPrice, "11");
    dialog->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    EXPECT_EQ(Text(dialog, kInvestInvested), "10075.000");
    EXPECT_EQ(Text(dialog, kInvestReturned), "10917.500");
    EXPECT_EQ(Text(dialog, kInvestProfit), "842.500");
    EXPECT_EQ(Text(dialog, kInvestProfitRatio), "8.36%");
    Picture(dialog->m_hWnd, "invest_calculator");
    // "重置(&R)" clears the minimum fee too, and closing stores it with three decimals.
    dialog->SendMessage(ui::WM_COMMAND, kInvestReset, 0);
    EXPECT_EQ(Text(dialog, kInvestQuantity), "0");
    EXPECT_EQ(Text(dialog, kInvestFeeRate), "7.5");
    dialog->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Profile().GetProfileString("UserData", "PoundAge"), "7.5");
    EXPECT_EQ(Profile().GetProfileString("UserData", "MinPound"), "0.000");
}

TEST_F(InvestCalculatorTest, AnInvalidNumberIsRefusedAndTheFieldsBeforeItStillCount) {
    ui::Window* slot = nullptr;
    auto* dialog = new CDlgInvestCalc(nullptr, &slot);
    slot = dialog;
    dialog->SetDlgItemText(kInvestQuantity, "100");
    dialog->SetDlgItemText(kInvestBuyPrice, "abc");
    dialog->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(dialog->Inputs().quantity, 100);
    dialog->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
}  // namespace calctest
