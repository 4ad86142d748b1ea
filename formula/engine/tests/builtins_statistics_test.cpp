// Window statistics: AVEDEV, DEVSQ, STD, STDP, VAR and VARP. Every window is computed whatever
// its values sum to; a window that lacks a bar, or a zero divisor, gives no value.
#include <cmath>

#include "builtins_test_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class StatisticsTest : public BuiltinsTest {};

struct Case {
    const char* formula;
    std::vector<double> close;
    std::vector<double> expected;
};

TEST_F(StatisticsTest, SeriesTable) {
    const double third = 2.0 / 3.0;
    const Case cases[] = {
        {"VAR(C,3)", {1, 2, 3}, {NV, NV, 1}},
        {"STD(C,3)", {1, 2, 3}, {NV, NV, 1}},
        {"STDP(C,3)", {1, 2, 3}, {NV, NV, std::sqrt(third)}},
        {"VARP(C,3)", {1, 2, 3}, {NV, NV, third}},
        {"DEVSQ(C,3)", {1, 2, 3}, {NV, NV, 2}},
        {"AVEDEV(C,3)", {1, 2, 3}, {NV, NV, third}},
        // Equal values: every statistic is 0, and 0 is written.
        {"VAR(C,3)", {5, 5, 5}, {NV, NV, 0}},
        {"STD(C,3)", {5, 5, 5}, {NV, NV, 0}},
        {"DEVSQ(C,3)", {5, 5, 5}, {NV, NV, 0}},
        {"AVEDEV(C,3)", {5, 5, 5}, {NV, NV, 0}},
        // A window that sums to 0 still has its variance.
        {"VAR(C,3)", {-1, 0, 1}, {NV, NV, 1}},
        {"STD(C,3)", {-1, 0, 1}, {NV, NV, 1}},
        {"STDP(C,3)", {-1, 0, 1}, {NV, NV, std::sqrt(third)}},
        {"DEVSQ(C,3)", {-1, 0, 1}, {NV, NV, 2}},
        {"AVEDEV(C,3)", {-1, 0, 1}, {NV, NV, third}},
        {"VARP(C,4)", {1, -1, 1, -1}, {NV, NV, NV, 1}},
        // The first window with every bar: STD and VAR alike.
        {"STD(C,2)", {NV, 2, 4, 6}, {NV, NV, std::sqrt(2.0), std::sqrt(2.0)}},
        {"VAR(C,2)", {NV, 2, 4, 6}, {NV, NV, 2, 2}},
        {"VAR(C,2)", {1, 3, NV, 5, 9}, {NV, 2, NV, NV, 8}},
        // One bar per window: the sample forms divide by 0 and give no value.
        {"VAR(C,1)", {1, 2}, {NV, NV}},
        {"STD(C,1)", {1, 2}, {NV, NV}},
        {"STDP(C,1)", {1, 0}, {0, 0}},
        {"VARP(C,1)", {1, 0, NV}, {0, 0, NV}},
        // A period longer than the bars.
        {"STD(C,5)", {1, 2, 3}, {NV, NV, NV}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Use({{"C", c.close}});
        EXPECT_CELLS(Eval(c.formula), (c.expected));
    }
}

TEST_F(StatisticsTest, LargePricesKeepTheirDigits) {
    // Prices near 100000 moving by 0.001: a variance of the raw sums would lose every digit.
    std::vector<double> close;
    for (int i = 0; i < 3000; ++i) close.push_back(100000.0 + (i % 2 == 0 ? 0.001 : -0.001));
    Use({{"C", close}});
    const Result r = Eval("STDP(C,20)");
    ASSERT_TRUE(r.series);
    for (int i = 19; i < 3000; ++i) EXPECT_NEAR(r.cells[i], 0.001, 1e-9) << i;
}

TEST_F(StatisticsTest, NoValueResults) {
    Use({{"C", {1, 2, 3}}});
    for (const char* formula :
         {"STD(C,0)", "VAR(C,-2)", "STD(5,3)", "VARP(5,3)", "DEVSQ(7,2)", "AVEDEV(C,-1)"}) {
        SCOPED_TRACE(formula);
        const Result r = Eval(formula);
        EXPECT_FALSE(r.series);
        EXPECT_EQ(r.number, NV);
    }
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    for (auto callback : {&CSystemFun::Fun_AVEDEV, &CSystemFun::Fun_DEVSQ, &CSystemFun::Fun_STD,
                          &CSystemFun::Fun_STDP, &CSystemFun::Fun_VAR, &CSystemFun::Fun_VARP}) {
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &empty, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
