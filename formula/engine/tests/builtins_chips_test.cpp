// The chip distribution WINNER over a data source with tradable shares from the host's finance
// record.
#include "builtins_test_support.h"
#include "data_host_double.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class ChipsTest : public BuiltinsTest {
  protected:
    void SetUp() override {
        BuiltinsTest::SetUp();
        SetFormulaDataHost(&host_);
    }
    void TearDown() override {
        SetFormulaDataHost(nullptr);
        BuiltinsTest::TearDown();
    }
    // Bars of an instrument whose tradable share count is `shares` (finance column 11157,
    // kept in hundreds).
    void UseBars(const Columns& bars, double shares) {
        HisFinanceData record{};
        record.flag = 1;
        record.values[6] = static_cast<float>(shares / 100.0);
        host_.finance["600000"] = record;
        Use(bars);
        SetInstrument(source(), 0x1101, "600000");
    }

    DataHostDouble host_;
};

TEST_F(ChipsTest, Distribution) {
    // One bar: the whole share count lies evenly over 9..11.
    UseBars({{"H", {11}}, {"L", {9}}, {"V", {100}}, {"C", {10}}}, 10000);
    EXPECT_NEAR(Eval("WINNER(C)").cells.at(0), 0.5, 0.01);
    EXPECT_CELLS(Eval("WINNER(1000000)"), ({1}));
    EXPECT_CELLS(Eval("WINNER(0)"), ({0}));

    // A bar whose volume is the share count replaces the histogram: everything lies at 19..21.
    UseBars({{"H", {11, 21}}, {"L", {9, 19}}, {"V", {100, 10000}}, {"C", {15, 20}}}, 10000);
    const Result after = Eval("WINNER(C)");
    ASSERT_TRUE(after.series);
    EXPECT_NEAR(after.cells[1], 0.5, 0.02);
    EXPECT_CELLS(Eval("WINNER(15)"), ({1, 0}));

    // A bar without range leaves the histogram as it was and still gets its value.
    UseBars({{"H", {11, 10}}, {"L", {9, 10}}, {"V", {100, 5000}}, {"C", {10, 10}}}, 10000);
    const Result flat = Eval("WINNER(C)");
    ASSERT_TRUE(flat.series);
    EXPECT_NEAR(flat.cells[1], flat.cells[0], 1e-6);
}

TEST_F(ChipsTest, MissingCells) {
    // A bar without a high does not pin the price range at its cap.
    UseBars({{"H", {11, NV, 11}}, {"L", {9, 9, 9}}, {"V", {100, 100, 100}}, {"C", {10, NV, 10}}},
            10000);
    const Result r = Eval("WINNER(C)");
    ASSERT_TRUE(r.series);
    EXPECT_NEAR(r.cells[0], 0.5, 0.01);
    EXPECT_EQ(r.cells[1], NV);  // no price, no share
    EXPECT_NEAR(r.cells[2], 0.5, 0.01);
}

TEST_F(ChipsTest, NoShares) {
    UseBars({{"H", {11}}, {"L", {9}}, {"V", {100}}, {"C", {10}}}, 0);
    EXPECT_EQ(Eval("WINNER(C)").number, NV);
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    int32_t status = -1;
    EXPECT_EQ(CSystemFun::Fun_WINNER(nullptr, &empty, &item, &status).value(), 0.0);
    EXPECT_EQ(status, 0);
}

}  // namespace
