// The buy condition's operators and the exit rules, bar by bar.
#include <gtest/gtest.h>

#include "formula/backtest_request.h"
#include "formula_tester/backtest_engine.h"
#include "tester_test_support.h"

namespace {

// Checks two decisions of the backtest engine one bar at a time: whether the buy condition holds,
// and which exit rule closes a held position. The first fixture writes values straight into the
// line buffers and asks IsBuy about one bar. The second puts a single hand-made buy into the
// engine's deal flow, builds bars from a list of closes and asks GetSellType about the last one.
// Both helpers overwrite what the previous call left, so one test can run many cases on the same
// engine.
constexpr double kNone = FormulaValueCell::kNoValue;

class SignalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tester_test::ResetSharedTables();
        engine_ = std::make_unique<CExchCalcMain>();
        engine_->SetHost(nullptr);
        // The buffer size, the request's capacity and the fill loop in IsBuy must stay equal; the
        // case at bar 16 counts on being the first index past the end.
        lines_.Allocate(16);
        request_.capacity = 16;
        request_.lines = &lines_;
    }
    // Line 0 holds `values`; operand 1 and 2 as given (numbers, or line names taking lines 1, 2).
    int IsBuy(uint8_t op, std::vector<double> values, int bar, std::string op1, std::string op2 = "0",
              std::vector<double> line1 = {}) {
        TExchBuy buy;
        buy.condition = {op, op1, op2};
        engine_->SetHead(&buy);
        for (int i = 0; i < 16; ++i) {
            // Cells past the given values are reset, or a short case would still see the numbers
            // of a longer one before it.
            lines_.cells[0][i] = i < int(values.size()) ? values[size_t(i)] : kNone;
            lines_.cells[1][i] = i < int(line1.size()) ? line1[size_t(i)] : kNone;
        }
        lines_.count[0] = int(values.size());
        // The operands go in twice, in the buy condition and in the request, and the two must
        // agree.
        request_.operand1 = op1;
        request_.operand2 = op2;
        return engine_->IsBuy(request_, bar);
    }

    tester_test::ProgramFolder folder_;
    std::unique_ptr<CExchCalcMain> engine_;
    BacktestLineBuffers lines_;
    TCaclTemp request_;
};

TEST_F(SignalsTest, Operators) {
    struct Case {
        uint8_t op;
        std::vector<double> line;
        int bar;
        // A threshold for the comparisons, the lower bound for between, the number of bars for the
        // stay operators, or a line name.
        const char* op1;
        // The upper bound for between and the level for the stay operators: "3" and "10" ask for
        // bars 1 and 2 below 10 before bar 3 reaches it.
        const char* op2;
        int expected;
    } cases[] = {
        {kBuyAbove, {6}, 0, "5", "0", 1},
        {kBuyAbove, {5}, 0, "5", "0", 0},
        {kBuyBelow, {4}, 0, "5", "0", 1},
        {kBuyEqual, {5.00005}, 0, "5", "0", 1},
        {kBuyEqual, {3}, 0, "5", "0", 0},
        {kBuyBetween, {7}, 0, "5", "10", 1},
        {kBuyBetween, {12}, 0, "5", "10", 0},
        {kBuyCrossUp, {4, 6}, 1, "5", "0", 1},
        {kBuyCrossUp, {6, 7}, 1, "5", "0", 0},
        {kBuyCrossUp, {6}, 0, "5", "0", 0},       // no bar before the first
        {kBuyCrossUp, {kNone, 6}, 1, "5", "0", 0},
        {kBuyCrossDown, {6, 4}, 1, "5", "0", 1},
        // stayed below 10 for 3 - 1 bars and is at 10 now
        {kBuyStayThenUp, {1, 2, 3, 10}, 3, "3", "10", 1},
        {kBuyStayThenUp, {1, 12, 3, 10}, 3, "3", "10", 0},
        {kBuyStayThenUp, {2, 10}, 1, "3", "10", 0},  // too few bars
        {kBuyStayThenDown, {20, 15, 11, 10}, 3, "3", "10", 1},
        {kBuySystem, {1}, 0, "EXITLONG", "", 1},
        {kBuySystem, {0.5}, 0, "EXITLONG", "", 0},
        {kBuyCondition, {-2}, 0, "5", "", 1},
        {11, {0}, 0, "5", "", 1},                 // above 10: every bar
        {kBuyAbove, {kNone}, 0, "5", "", 0},      // a bar without value never buys
        {kBuyAbove, {6}, 16, "5", "", 0},         // beyond the capacity
    };
    // The operator is printed as int because a uint8_t would stream as a character.
    for (const Case& c : cases)
        EXPECT_EQ(IsBuy(c.op, c.line, c.bar, c.op1, c.op2), c.expected)
            << int(c.op) << " bar " << c.bar << " " << c.op1 << " " << c.op2;
}

// The comparison is made bar by bar: 6 is above 5 on bar 1 but not above 9 on bar 0, and an
// operand without a value refuses the buy.
TEST_F(SignalsTest, LineOperandsTakeTheOperandLine) {
    EXPECT_EQ(IsBuy(kBuyAbove, {6, 6}, 1, "MA5", "0", {9, 5}), 1);
    EXPECT_EQ(IsBuy(kBuyAbove, {6, 6}, 0, "MA5", "0", {9, 5}), 0);
    EXPECT_EQ(IsBuy(kBuyAbove, {6}, 0, "MA5", "0", {kNone}), 0);
}

// The exit rules over a held position, with bars given directly.
class ExitRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tester_test::ResetSharedTables();
        engine_ = std::make_unique<CExchCalcMain>();
        engine_->SetHost(nullptr);
        engine_->SetFormula(tester_test::AddFormula(1, "LINE", "X:C;"));
        engine_->SetPriceUnit(100);  // the fixture's bars
        // The run entry is created after ClearData and before SellType asks the engine for a flow.
        engine_->ClearData();
        engine_->CreateRunEntry(-1, nullptr, nullptr);
    }
    // A position bought at `price` and held `held` bars; closes of the bars up to `bar`.
    int SellType(const TExchSell& sell, std::vector<double> closes, double price, int held) {
        engine_->SetHead(&sell);
        key_ = CodeInfo(0x6101, "AU9999");
        TDealFlowStock* flow = engine_->GetFlowFormCode(key_);
        // Differs from the -1 that means no exit, so a missing flow cannot pass as a position that
        // is kept.
        if (!flow) return -99;
        // The key is the same on each call, so a buy left from the last one would otherwise join
        // the new position.
        flow->items.clear();
        auto item = std::make_unique<TDealFlowItem>();
        item->kind = kDealBuy;
        item->price = price;
        item->shares = 100;
        // Set directly and not derived from the closes, which lets a test claim 20 held bars with
        // one close.
        item->bars = held;
        flow->items.push_back(std::move(item));
        bars_.clear();
        for (size_t i = 0; i < closes.size(); ++i)
            bars_.push_back(tester_test::FixtureBar(20240102 + int(i), closes[i], 0));
        lines_.Allocate(int(closes.size()));
        lines_.count[0] = int(closes.size());
        TCaclTemp request;
        request.key = &key_;
        request.capacity = int(closes.size());
        request.lines = &lines_;
        // Taken after the last push_back, since growing the vector could move the bars.
        request.bars = bars_.data();
        return engine_->GetSellType(request, int(closes.size()) - 1);
    }

    tester_test::ProgramFolder folder_;
    std::unique_ptr<CExchCalcMain> engine_;
    CodeInfo key_;
    BacktestLineBuffers lines_;
    std::vector<StockDay> bars_;
};

// A close of 11.00 is 10 % above the price paid, yet 1 / 11 is 9.09 % and stays short; 1.12 /
// 11.12 is 10.07 % and sells.
TEST_F(ExitRulesTest, ProfitTargetDividesByTheCurrentClose) {
    TExchSell sell;
    sell.closeAfterOn = 0;
    sell.profitTargetOn = 1;
    sell.targetPercent = 10;
    EXPECT_EQ(SellType(sell, {11.0}, 10, 1), -1);   // 1 / 11 < 10 %
    EXPECT_EQ(SellType(sell, {11.12}, 10, 1), kExitProfitTarget);
    sell.profitTargetOn = 0;
    sell.lossStopOn = 1;
    sell.lossPercent = 4;
    EXPECT_EQ(SellType(sell, {9.62}, 10, 1), -1);   // -0.38 / 9.62 = -3.95 %
    EXPECT_EQ(SellType(sell, {9.61}, 10, 1), kExitLossStop);
}

TEST_F(ExitRulesTest, FallBackAndSidewaysWindows) {
    TExchSell sell;
    // Closing after 20 bars is on by default and would compete with the sideways rule, which is
    // tested at 20 held bars too.
    sell.closeAfterOn = 0;
    sell.fallBackOn = 1;
    sell.fallBackBars = 10;
    sell.fallBackPercent = 4;
    std::vector<double> closes(11, 10.0);
    closes[5] = 10.5;
    closes.back() = 10.0;  // 10.0 / 10.5 - 1 = -4.76 % from the highest close
    EXPECT_EQ(SellType(sell, closes, 10, 10), kExitFallBack);
    EXPECT_EQ(SellType(sell, closes, 10, 11), -1);  // held 11 bars: past the rule
    sell.fallBackOn = 0;
    sell.sidewaysOn = 1;
    sell.sidewaysBars = 20;
    sell.sidewaysPercent = 4;
    // The buy's bar and 20 held ones, all 1 % above the price paid and so inside the 4 % band; the
    // rule fires at exactly 20 bars, not at 19 or 21.
    const std::vector<double> flat(21, 10.1);
    EXPECT_EQ(SellType(sell, flat, 10, 20), kExitSideways);
    EXPECT_EQ(SellType(sell, flat, 10, 19), -1);
    EXPECT_EQ(SellType(sell, flat, 10, 21), -1);
}

TEST_F(ExitRulesTest, CloseAfterNBars) {
    TExchSell sell;  // close after 20 on by default
    EXPECT_EQ(SellType(sell, {10.0}, 10, 19), -1);
    EXPECT_EQ(SellType(sell, {10.0}, 10, 20), kExitAfterBars);
}

}  // namespace
