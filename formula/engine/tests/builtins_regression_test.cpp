// Linear regression over moving windows: SLOPE and FORCAST (x is the bar index).
#include "builtins_test_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class RegressionTest : public BuiltinsTest {};

TEST_F(RegressionTest, SeriesTable) {
    std::vector<double> line, square, period(12, NV);
    for (int k = 0; k < 12; ++k) {
        line.push_back(2.0 * k + 7);
        square.push_back(static_cast<double>(k * k));
    }
    period[10] = 3;
    struct Case {
        const char* formula;
        Columns bars;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"SLOPE(C,5)", {{"C", {7, 9, 11, 13, 15, 17}}}, {NV, NV, NV, NV, 2, 2}},
        {"FORCAST(C,5)", {{"C", {7, 9, 11, 13, 15, 17}}}, {NV, NV, NV, NV, 15, 17}},
        {"SLOPE(C,1)", {{"C", {1, 2, 3}}}, {NV, NV, NV}},
        {"FORCAST(C,0)", {{"C", {1, 2, 3}}}, {NV, NV, NV}},
        // A window that lacks a bar has no line.
        {"SLOPE(C,2)", {{"C", {1, 3, NV, 4, 6}}}, {NV, 2, NV, NV, 2}},
        // A period per bar: bar 10 uses the bars 8..10 (k*k: slope 18, line 99.67 at bar 10).
        {"SLOPE(C,O)",
         {{"C", square}, {"O", period}},
         {NV, NV, NV, NV, NV, NV, NV, NV, NV, NV, 18, NV}},
        {"FORCAST(C,O)",
         {{"C", square}, {"O", period}},
         {NV, NV, NV, NV, NV, NV, NV, NV, NV, NV, 245.0 / 3 + 18, NV}},
        // A fractional constant period divides by N over the truncated windows.
        {"SLOPE(C,2.5)", {{"C", {1, 2, 4, 8}}}, {NV, 4.0 / 3, 8.0 / 7, -1}},
        {"FORCAST(C,2.5)", {{"C", {1, 2, 4, 8}}}, {NV, 2, 26.0 / 7, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Use(c.bars);
        EXPECT_CELLS(Eval(c.formula), (c.expected));
    }
}

TEST_F(RegressionTest, LargeBarIndexes) {
    std::vector<double> close;
    for (int k = 0; k < 300000; ++k) close.push_back(3.0 * k + 1 + (k % 2) * 0.5);
    Use({{"C", close}});
    const Result slope = Eval("SLOPE(C,2)");
    const Result line = Eval("FORCAST(C,4)");
    ASSERT_TRUE(slope.series && line.series);
    EXPECT_NEAR(slope.cells[299999], 3.5, 1e-9);
    EXPECT_NEAR(slope.cells[299998], 2.5, 1e-9);
    // The line through four bars with the half steps: its value at the last bar.
    EXPECT_NEAR(line.cells[299999], close[299999] - 0.1, 1e-6);
}

TEST_F(RegressionTest, NoValueResults) {
    Use({{"C", {1, 2, 3}}});
    EXPECT_EQ(Eval("SLOPE(5,3)").number, NV);
    EXPECT_EQ(Eval("FORCAST(5,3)").number, NV);
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    for (auto callback : {&CSystemFun::Fun_SLOPE, &CSystemFun::Fun_FORCAST}) {
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &empty, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
