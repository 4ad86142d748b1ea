// Counting, summing and reference built-ins: BARSCOUNT, BARSLAST, BARSSINCE, BACKSET, COUNT,
// SUM, REF and SUMBARS.
#include "builtins_test_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class CountTest : public BuiltinsTest {};

struct Case {
    const char* formula;
    Columns bars;
    std::vector<double> expected;
};

TEST_F(CountTest, SeriesTable) {
    const Case cases[] = {
        {"BARSLAST(C)", {{"C", {0, 0, 1, 0, 0, 1, 0}}}, {0, 0, 1, 2, 3, 1, 2}},
        {"BARSLAST(C)", {{"C", {0, 1, NV, 0}}}, {0, 1, NV, 2}},
        {"BARSSINCE(C)", {{"C", {0, 0, 1, 0, 1}}}, {NV, NV, 0, 1, 2}},
        {"BARSSINCE(C)", {{"C", {NV, 2, NV, 0}}}, {NV, 0, NV, 1}},
        {"BARSCOUNT(C)", {{"C", {NV, 5, NV, 7}}}, {NV, 1, NV, 2}},
        {"BACKSET(C,3)", {{"C", {0, 0, 0, 1, 0}}}, {0, 1, 1, 1, 0}},
        // A window that would start before bar 0 writes nothing.
        {"BACKSET(C,3)", {{"C", {1, 0, 0}}}, {NV, 0, 0}},
        {"BACKSET(C,O)", {{"C", {0, 0, 1, 0}}, {"O", {2, 2, 2, NV}}}, {0, 1, 1, NV}},
        // A constant period: bars start at the first bar + N - 1, N bars per window.
        {"COUNT(C,3)", {{"C", {1, 1, 0, 1, 1}}}, {NV, NV, 2, 2, 2}},
        // A period per bar spans N + 1 bars, i - N .. i.
        {"COUNT(C,O)", {{"C", {1, 1, 0, 1, 1}}, {"O", {3, 3, 3, 3, 3}}}, {NV, NV, NV, 3, 3}},
        // No bar met: no value, never 0.
        {"COUNT(C,0)", {{"C", {0, 0, 0}}}, {NV, NV, NV}},
        {"COUNT(C,0)", {{"C", {0, 1, NV, 1}}}, {NV, 1, 1, 2}},
        {"COUNT(C,O)", {{"C", {1, 1, 1}}, {"O", {NV, 0, 1}}}, {NV, 2, 2}},
        // SUM(X, 1) is the running total, not X itself.
        {"SUM(C,1)", {{"C", {1, 2, 3}}}, {1, 3, 6}},
        {"SUM(C,0)", {{"C", {NV, 2, NV, 3}}}, {NV, 2, 2, 5}},
        {"SUM(C,2)", {{"C", {1, 2, 3, 4}}}, {NV, 3, 5, 7}},
        // A moving sum whose window lacks a bar has no value.
        {"SUM(C,2)", {{"C", {1, 2, NV, 4, 5}}}, {NV, 3, NV, NV, 9}},
        {"SUM(C,O)", {{"C", {1, 2, 3, 4}}, {"O", {1, 1, 0, 2}}}, {NV, 3, 6, 9}},
        {"SUM(C,2)", {{"C", {-1, 1, 0}}}, {NV, 0, 1}},
        {"REF(C,1)", {{"C", {1, 2, 3, 4, 5}}}, {NV, 1, 2, 3, 4}},
        {"REF(C,-1)", {{"C", {1, 2, 3, 4, 5}}}, {2, 3, 4, 5, NV}},
        {"REF(C,O)", {{"C", {1, 2, 3, 4}}, {"O", {0, 1, NV, 3}}}, {1, 1, NV, 1}},
        {"REF(C,1.9)", {{"C", {1, NV, 3}}}, {NV, 1, NV}},
        {"REF(5,O)", {{"O", {0, 1}}}, {5, 5}},
        {"SUMBARS(C,10)", {{"C", {4, 4, 4, 4}}}, {NV, NV, 3, 3}},
        // Only valid bars count; with A <= 0 a bar without value still gets 0.
        {"SUMBARS(C,6)", {{"C", {5, NV, 1, 6}}}, {NV, NV, 2, 1}},
        {"SUMBARS(C,O)", {{"C", {5, NV, 1}}, {"O", {1, 0, NV}}}, {1, 0, NV}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Use(c.bars);
        EXPECT_CELLS(Eval(c.formula), (c.expected));
    }
}

TEST_F(CountTest, NoValueResults) {
    Use({{"C", {1, 2, 3}}});
    for (const char* formula : {"BARSCOUNT(5)", "BARSLAST(1)", "COUNT(1,2)", "SUM(5,3)", "REF(5,1)",
                                "SUMBARS(4,1)", "BACKSET(1,2)"}) {
        SCOPED_TRACE(formula);
        const Result r = Eval(formula);
        EXPECT_FALSE(r.series);
        EXPECT_EQ(r.number, NV);
    }
    // REF with a constant period without value writes nothing.
    EXPECT_CELLS(Eval("REF(C,1/0)"), ({NV, NV, NV}));
}

TEST_F(CountTest, MissingArguments) {
    Use({{"C", {1, 2, 3}}});
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    for (auto callback :
         {&CSystemFun::Fun_BARSCOUNT, &CSystemFun::Fun_BARSLAST, &CSystemFun::Fun_BARSSINCE,
          &CSystemFun::Fun_BACKSET, &CSystemFun::Fun_COUNT, &CSystemFun::Fun_SUM,
          &CSystemFun::Fun_REF, &CSystemFun::Fun_SUMBARS}) {
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &empty, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
    }
}

TEST_F(CountTest, SumbarsWithoutReachIsQuick) {
    // Every bar's history stays below A: no bar walks back to bar 0 (200000 bars).
    std::vector<double> close(200000, 1.0);
    Use({{"C", close}});
    const Result r = Eval("SUMBARS(C,1000000)");
    ASSERT_TRUE(r.series);
    EXPECT_EQ(r.cells.back(), NV);
}

}  // namespace
