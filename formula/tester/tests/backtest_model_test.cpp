/*
 * Checks the data sections a backtest is set up from: parameter ranges, the optimisation over
 * them, and the buy, sell and model sections. The range tests come first, because the optimisation
 * tests count and number combinations from the values those ranges give. Formulas and the backtest
 * values are shared state: the formula tests reset the shared tables first, and the archive test
 * changes the shared fee rate and sets it again at its end. Archives are written into a string and
 * read back from it, with instruments passing as codes that a loader turns into pointers.
 */
#include "formula_tester/backtest_model.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/archive.h"
#include "formula/expression.h"
#include "formula_tester/backtest_statistics.h"
#include "tester_test_support.h"

namespace {

using tester_test::AddFormula;

ParamRange Range(double minimum, double maximum, double step) {
    ParamRange r;
    r.minimum = minimum;
    r.maximum = maximum;
    r.step = step;
    return r;
}

// The count is the number of whole steps that fit, plus one for the minimum. 5 to 20 by 5 gives 5,
// 10, 15 and 20; 0 to 1 by 0.3 gives 0, 0.3, 0.6 and 0.9, so the maximum itself need not be
// reached.
TEST(ParamRangeTest, ValueCountsAndValues) {
    struct Case {
        ParamRange range;
        int64_t count;
    } cases[] = {
        {Range(5, 20, 5), 4},
        {Range(1, 3, 0), 3},     // a step of 0 counts as 1
        {Range(10, 1, 1), 1},    // reversed: the minimum alone
        {Range(1, 10, -1), 1},   // a negative step likewise
        {Range(0, 1, 0.3), 4},
    };
    // Two rows share the minimum 1, but their expected counts of 3 and 1 tell them apart in a
    // failure message.
    for (const Case& c : cases) EXPECT_EQ(c.range.ValueCount(), c.count) << c.range.minimum;
    const ParamRange r = Range(5, 20, 5);
    EXPECT_EQ(r.ValueAt(0), 5);
    EXPECT_EQ(r.ValueAt(3), 20);
    EXPECT_EQ(r.ValueAt(7), 20);  // capped at the maximum
    // Step -2 would be 5 - 10 = -5; an index below 0 gives the minimum instead.
    EXPECT_EQ(r.ValueAt(-2), 5);
}

TEST(ParamRangeTest, NamesAreCutAtACharacterBoundary) {
    ParamRange r;
    // With the terminator at name[63], one byte is left after the 62 letters. Half a character
    // would fit there, so the whole character has to go.
    r.SetName(std::string(62, 'A') + "长度");  // a double-byte character would end at byte 64
    EXPECT_EQ(r.GetName(), std::string(62, 'A'));
    EXPECT_EQ(r.name[63], '\0');
}

// Builds three ranges of three values each, so n selected ranges give 3 to the power n
// combinations. The string holds one letter per range, 'y' for selected, and must have at least
// three letters because the loop reads that many.
TExchOptimize ThreeRanges(const char* selection) {
    TExchOptimize o;
    // Capacity comes before count: a count above the capacity is what the archive test below
    // treats as damage.
    o.Allocate(3);
    o.SetCount(3);
    *o.GetRange(0) = Range(1, 3, 1);
    *o.GetRange(1) = Range(10, 30, 10);
    *o.GetRange(2) = Range(100, 300, 100);
    for (int i = 0; i < 3; ++i) o.Select(i, selection[i] == 'y');
    return o;
}

TEST(OptimizeTest, CombinationsAreAMixedRadixNumberWithTheLastSelectedRangeLowest) {
    TExchOptimize o = ThreeRanges("nyy");
    EXPECT_EQ(o.SelectedCount(), 2);
    EXPECT_EQ(o.SelectedIndex(0), 1);
    EXPECT_EQ(o.SelectedIndex(1), 2);
    // The argument counts selected ranges, not ranges. With two selected there is no third one,
    // hence -1.
    EXPECT_EQ(o.SelectedIndex(2), -1);
    EXPECT_EQ(o.CombinationCount(), 9);
    std::vector<double> values = {7, 10, 100};
    // Combination 4 is 1 * 3 + 1, so both selected ranges take their second value, 20 and 200. The
    // 7 belongs to the unselected range and stays.
    ASSERT_TRUE(o.ApplyCombination(4, &values));
    EXPECT_EQ(values, (std::vector<double>{7, 20, 200}));
    // Higher digits that are 0 are not written.
    values = {7, 11, 111};
    // Combination 2 is 0 * 3 + 2: the last range takes 300 and the 11 is left as it was. A caller
    // that wants the minimum there must put it in before the call.
    ASSERT_TRUE(o.ApplyCombination(2, &values));
    EXPECT_EQ(values, (std::vector<double>{7, 11, 300}));
    // Nine combinations are numbered 0 to 8, so 9 is the first one refused.
    EXPECT_FALSE(o.ApplyCombination(9, &values));
    EXPECT_FALSE(o.ApplyCombination(-1, &values));
}

TEST(OptimizeTest, NothingSelectedOrInvalidGivesNoCombinations) {
    // The ranges are there and valid, yet with none selected the count is 0 and not the 1 of an
    // empty product.
    EXPECT_EQ(ThreeRanges("nnn").CombinationCount(), 0);
    TExchOptimize empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.CombinationCount(), 0);
    EXPECT_FALSE(empty.IsSelected(0));
}

TEST(OptimizeTest, CombinationCountSaturatesInsteadOfWrapping) {
    TExchOptimize o;
    o.Allocate(4);
    o.SetCount(4);
    for (int i = 0; i < 4; ++i) {
        *o.GetRange(i) = Range(0, 70000, 1);  // 70001 values each: 2.4e19 in all
        o.Select(i, true);
    }
    // The product is above the 9.2e18 an int64 can hold, and even above the 1.8e19 of an unsigned
    // one, so a plain multiplication would give a meaningless smaller number.
    EXPECT_EQ(o.CombinationCount(), std::numeric_limits<int64_t>::max());
}

TEST(OptimizeTest, ArchiveRoundTripAndDamagedCounts) {
    TExchOptimize o = ThreeRanges("yny");
    o.GetRange(0)->SetName("N1");
    std::string bytes;
    {
        base::Archive ar(&bytes);
        o.Serialize(ar);
    }
    TExchOptimize back;
    {
        // The braces matter: with round brackets this line would declare a function named ar. A
        // string_view opens the archive for reading, a string pointer for writing.
        base::Archive ar{std::string_view(bytes)};
        back.Serialize(ar);
    }
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetRange(0)->GetName(), "N1");
    EXPECT_EQ(back.GetRange(2)->maximum, 300);
    EXPECT_TRUE(back.IsSelected(0));
    EXPECT_FALSE(back.IsSelected(1));
    // Ranges 0 and 2 are selected with three values each, 3 * 3 = 9, so ranges and selection both
    // survived.
    EXPECT_EQ(back.CombinationCount(), 9);

    // count above capacity, capacity above 64: damaged, and nothing kept.
    for (auto [count, capacity] : {std::pair{3, 2}, std::pair{1, 65}, std::pair{-1, 3}}) {
        std::string bad;
        {
            base::Archive ar(&bad);
            ar << int32_t(count) << int32_t(capacity);
        }
        // Count and capacity are the first two 32-bit fields. Eight bytes are replaced and the
        // rest of the good archive follows, so the counts are the sole damage.
        bad += bytes.substr(8);
        TExchOptimize r = ThreeRanges("yyy");
        base::Archive ar{std::string_view(bad)};
        EXPECT_THROW(r.Serialize(ar), base::ArchiveException) << count << "/" << capacity;
    }
}

class FormulaModelTest : public ::testing::Test {
  protected:
    void SetUp() override { tester_test::ResetSharedTables(); }
};

// A parameter is given as name, minimum, maximum, value and an optional step. N has the value 50
// in 1 to 100 and is narrowed to 45 to 55, where a tenth of the width is the step 1. K keeps its
// own step 0.5 instead of the derived 0.2.
TEST_F(FormulaModelTest, RangesFromParametersNarrowWideOnesAroundTheValue) {
    CExpression* f = AddFormula(4, "SYS", "ENTERLONG:CROSS(C,MA(C,N));EXITLONG:CROSS(MA(C,N),C);",
                                {{"N", 1, 100, 50}, {"M", 1, 5, 3}, {"K", 0, 2, 1, 0.5}});
    TExchOptimize o;
    ASSERT_TRUE(o.InitFromFormula(f, true));
    ASSERT_EQ(o.GetCount(), 3);
    EXPECT_EQ(o.GetRange(0)->GetName(), "N");
    EXPECT_EQ(o.GetRange(0)->minimum, 45);
    EXPECT_EQ(o.GetRange(0)->maximum, 55);
    EXPECT_EQ(o.GetRange(0)->step, 1);
    // 1 to 5 is not wide: own limits, step (5 - 1) / 10 without an own step.
    EXPECT_EQ(o.GetRange(1)->minimum, 1);
    EXPECT_EQ(o.GetRange(1)->maximum, 5);
    EXPECT_DOUBLE_EQ(o.GetRange(1)->step, 0.4);
    EXPECT_EQ(o.GetRange(2)->step, 0.5);
    EXPECT_TRUE(o.IsSelected(2));

    // The same object is filled again. With false the full limits are kept and the earlier
    // selection is gone.
    ASSERT_TRUE(o.InitFromFormula(f, false));
    EXPECT_EQ(o.GetRange(0)->minimum, 1);
    EXPECT_EQ(o.GetRange(0)->maximum, 100);
    EXPECT_EQ(o.SelectedCount(), 0);

    // Without a formula the call still answers true but leaves the section invalid, so callers
    // need IsValid() as well as the result.
    ASSERT_TRUE(o.InitFromFormula(nullptr, true));
    EXPECT_FALSE(o.IsValid());
}

TEST_F(FormulaModelTest, BuyResetTakesTheLastOutputLineName) {
    CExpression* f = AddFormula(1, "MACD2", "DIF:C-MA(C,5);DEA:MA(C,10);");
    TExchBuy buy;
    // Starts from values that differ from the expected ones, so the reset has to write the
    // operator and both operands.
    buy.condition = {kBuyBetween, "1", "2"};
    buy.ResetForFormula(f, kFirstLineName);
    EXPECT_EQ(buy.lineName, "DEA");
    EXPECT_EQ(buy.condition.op, kBuyAbove);
    EXPECT_EQ(buy.condition.operand1, "5");
    EXPECT_EQ(buy.condition.operand2, "5");
    buy.lineName = "X";
    // A null formula leaves the line name alone.
    buy.ResetForFormula(nullptr, kFirstLineName);
    EXPECT_EQ(buy.lineName, "X");
}

TEST(ModelArchiveTest, InstrumentsGoThroughTheLoader) {
    StockUserInfo a = tester_test::MakeStock(0x6101, "AU9999");
    StockUserInfo b = tester_test::MakeStock(0x6101, "AG");
    TExchModel model;
    model.singleInstrument = 0;
    model.capital = 50000;
    // The null entry stands between two real ones to show that writing skips it without losing the
    // one behind it.
    model.instruments = {&a, nullptr, &b};
    // The fee rate lives in the shared backtest values but travels with the model: it is written
    // as 0.002, changed to 0.0035 below, and reading brings 0.002 back.
    GetBacktestValues().feeRate = 0.002;
    std::string bytes;
    {
        base::Archive ar(&bytes);
        model.Serialize(ar);
    }
    GetBacktestValues().feeRate = 0.0035;

    // Without a host the loader answers null: no instruments.
    TExchModel noHost;
    // The loader has to be set before Serialize, which calls it while reading.
    noHost.loader = [](const CodeInfo&) -> StockUserInfo* { return nullptr; };
    {
        base::Archive ar{std::string_view(bytes)};
        noHost.Serialize(ar);
    }
    EXPECT_TRUE(noHost.instruments.empty());
    EXPECT_EQ(noHost.singleInstrument, 0);
    EXPECT_EQ(noHost.capital, 50000);
    EXPECT_EQ(GetBacktestValues().feeRate, 0.002);

    std::vector<CodeInfo> asked;
    TExchModel loaded;
    loaded.loader = [&](const CodeInfo& key) -> StockUserInfo* {
        asked.push_back(key);
        return key.GetCode() == "AG" ? &b : &a;
    };
    {
        base::Archive ar{std::string_view(bytes)};
        loaded.Serialize(ar);
    }
    ASSERT_EQ(asked.size(), 2u);  // only existing instruments were written
    EXPECT_EQ(asked[0].marketType, 0x6101);
    EXPECT_EQ(asked[0].GetCode(), "AU9999");
    // Compares pointers: the loaded model refers to the loader's own objects, in the order
    // written.
    EXPECT_EQ(loaded.instruments, (std::vector<StockUserInfo*>{&a, &b}));
    // Reading set the shared fee rate to 0.002 again; later tests in this process should not see
    // that.
    GetBacktestValues().feeRate = 0.0035;
}

TEST(ModelDefaultsTest, NewSectionsHaveTheirDefaults) {
    TExchSell sell;
    EXPECT_EQ(sell.closeAfterOn, 1);
    // Adding the four switches checks them together: one that is on makes the sum differ from 0.
    EXPECT_EQ(sell.profitTargetOn + sell.lossStopOn + sell.fallBackOn + sell.sidewaysOn, 0);
    EXPECT_EQ(sell.periods, 20.0f);
    TExchModel model;
    EXPECT_EQ(model.GetKind(), ExchHeadKind::kModel);
    EXPECT_EQ(model.capital, 100000.0);
    EXPECT_EQ(model.maxHeld, 30);
    TExchBuy buy;
    EXPECT_EQ(buy.ignoreCount, 10);
    EXPECT_EQ(buy.initialAmount, 30.0f);
}

}  // namespace
