// Moving averages: MA, EMA, SMA and DMA over bars with and without gaps.
#include "builtins_test_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class AverageTest : public BuiltinsTest {};

struct Case {
    const char* formula;
    Columns bars;
    std::vector<double> expected;
};

TEST_F(AverageTest, SeriesTable) {
    const Case cases[] = {
        {"MA(C,3)", {{"C", {1, 2, 3, 4, 5}}}, {NV, NV, 2, 3, 4}},
        // The first bar with a value starts the first window.
        {"MA(C,3)", {{"C", {NV, 2, 3, 4, 5}}}, {NV, NV, NV, 3, 4}},
        // A window that lacks a bar has no average (not a third of a sum).
        {"MA(C,3)", {{"C", {3, NV, 3, 3, 3, 3}}}, {NV, NV, NV, NV, 3, 3}},
        {"MA(C,1)", {{"C", {1, NV, 3}}}, {1, NV, 3}},
        {"MA(C,0)", {{"C", {1, NV, 3}}}, {1, NV, 3}},
        // A fractional period divides by itself over the truncated windows.
        {"MA(C,2.5)", {{"C", {1, 2, 3, 4}}}, {NV, 3 / 2.5, 6 / 2.5, 9 / 2.5}},
        // A period per bar: the window of each bar; a period of 1 or none copies X.
        {"MA(C,O)", {{"C", {4, 6, 8}}, {"O", {2, 2, 2}}}, {NV, 5, 7}},
        {"MA(C,O)", {{"C", {4, 6, 8, 10}}, {"O", {NV, 1, NV, 3}}}, {NV, 6, 8, 8}},
        // An average of an average starts where its whole window has values.
        {"MA(MA(C,5),3)", {{"C", {1, 2, 3, 4, 5, 6, 7, 8}}}, {NV, NV, NV, NV, NV, NV, 4, 5}},
        {"EMA(C,3)", {{"C", {10, 20, 30}}}, {NV, 15, 22.5}},
        // Bars without value are skipped; the running value goes on.
        {"EMA(C,3)", {{"C", {NV, 10, NV, 20}}}, {NV, NV, NV, 15}},
        {"SMA(C,3,1)", {{"C", {10, 20, 30}}}, {NV, 40.0 / 3, (30 + 2 * 40.0 / 3) / 3}},
        {"SMA(C,2,2)", {{"C", {10, 20, 30}}}, {NV, 20, 30}},
        {"DMA(C,0.5)", {{"C", {10, 20}}}, {10, 15}},
        // A weight per bar; a bar whose weight has no value stays without value.
        {"DMA(C,O)", {{"C", {10, 20, 30}}, {"O", {0.5, NV, 0.5}}}, {10, NV, 20}},
        // A constant X with a period series behaves as a series holding it.
        {"MA(7,O)", {{"O", {2, 2, 2}}}, {NV, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Use(c.bars);
        EXPECT_CELLS(Eval(c.formula), (c.expected));
    }
}

TEST_F(AverageTest, NoValueResults) {
    Use({{"C", {1, 2, 3, 4}}});
    for (const char* formula : {"MA(5,3)", "EMA(C,0)", "EMA(5,3)", "SMA(C,3,4)", "SMA(C,0,0)",
                                "SMA(C,3,0)", "DMA(5,0.5)"}) {
        SCOPED_TRACE(formula);
        const Result r = Eval(formula);
        EXPECT_FALSE(r.series);
        EXPECT_EQ(r.number, NV);
    }
}

TEST_F(AverageTest, MissingArgumentsAndSource) {
    Use({{"C", {1, 2, 3}}});
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    for (auto callback :
         {&CSystemFun::Fun_MA, &CSystemFun::Fun_EMA, &CSystemFun::Fun_SMA, &CSystemFun::Fun_DMA}) {
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &empty, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
        status = -1;
        EXPECT_EQ(callback(nullptr, nullptr, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
    }
    // Without bars nothing is computed.
    Use({});
    EXPECT_EQ(Eval("MA(C,3)").number, NV);
    EXPECT_EQ(Eval("EMA(C,3)").number, NV);
}

TEST_F(AverageTest, LongSeriesKeepsItsDigits) {
    // Large values followed by small ones: the moving sum must not carry the rounding of the
    // large ones into the small windows.
    std::vector<double> close, expected;
    for (int i = 0; i < 2000; ++i) close.push_back(i < 1000 ? 1e9 + i * 0.37 : 0.1);
    Use({{"C", close}});
    const Result r = Eval("MA(C,5)");
    ASSERT_TRUE(r.series);
    for (int i = 1010; i < 2000; ++i) EXPECT_DOUBLE_EQ(r.cells[i], 0.1) << i;
}

TEST_F(AverageTest, GapInALongSeries) {
    // Long series take a faster way while their cells all hold numbers; a bar without value
    // anywhere (in the first window, or thousands of bars on) must still leave exactly the
    // windows that hold it without an average.
    for (const int gap : {2, 5000, 9000}) {
        SCOPED_TRACE(gap);
        std::vector<double> close;
        for (int i = 0; i < 12000; ++i) close.push_back(1000 + (i * 7919 % 1000) * 0.01);
        close[gap] = NV;
        Use({{"C", close}});
        const Result r = Eval("MA(C,5)");
        ASSERT_TRUE(r.series);
        ASSERT_EQ(r.cells.size(), close.size());
        for (int i = 0; i < 12000; ++i) {
            if (i < 4 || (i >= gap && i < gap + 5)) {
                EXPECT_EQ(r.cells[i], NV) << i;
                continue;
            }
            const double mean =
                (close[i] + close[i - 1] + close[i - 2] + close[i - 3] + close[i - 4]) / 5;
            EXPECT_NEAR(r.cells[i], mean, 1e-9) << i;
        }
    }
}

}  // namespace
