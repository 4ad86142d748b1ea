// Cross, logic and arithmetic built-ins: CROSS, NOT, REVERSE, SGN, MOD, POW, LN, LOG, FILTER and
// REFX.
#include <cmath>

#include "builtins_test_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

// Evaluates short formulas over hand-made columns and compares the answers bar by bar or as one
// number. CrossTest holds no state of its own: Use sets the bars and Eval then reads them, so Use
// has to come first for each new set of columns. The last test bypasses the formula text and calls
// the callbacks directly with an empty argument list.
class CrossTest : public BuiltinsTest {};

TEST_F(CrossTest, SeriesTable) {
    struct Case {
        const char* formula;
        Columns bars;
        std::vector<double> expected;
    };
    // Signals stand at bars 2, 3, 4 and 7. With a period of 3 the one at bar 2 clears bars 3 to 5,
    // so bar 7 is the next to pass.
    const std::vector<double> signals = {0, 0, 1, 1, 1, 0, 0, 1, 0, 0};
    // CROSS needs the first operand strictly below the second on the previous bar and strictly
    // above it on this one: 1, 2, 3 against 2 fails at bar 1 on the equal value and at bar 2 on
    // the equal predecessor. MOD truncates both operands, so a divisor of 0.5 becomes 0 and gives
    // no value; the sign follows the dividend, so 10 by -4 gives 2.
    const Case cases[] = {
        {"CROSS(C,O)", {{"C", {1, 3, 2, 4}}, {"O", {2, 2, 3, 3}}}, {NV, 1, 0, 1}},
        // Touching never crosses.
        {"CROSS(C,O)", {{"C", {1, 2, 3}}, {"O", {2, 2, 2}}}, {NV, 0, 0}},
        // The first computed bar is one after both have values.
        {"CROSS(C,O)", {{"C", {1, 3, 1, 3}}, {"O", {NV, 2, 2, 2}}}, {NV, NV, 0, 1}},
        {"CROSS(5,C)", {{"C", {6, 4, 6, 3}}}, {NV, 1, 0, 1}},
        {"CROSS(C,5)", {{"C", {4, 6, NV, 6}}}, {NV, 1, NV, NV}},
        {"CROSS(C,1/0)", {{"C", {4, 6}}}, {NV, NV}},
        {"NOT(C>O)", {{"C", {1, 3, NV}}, {"O", {2, 2, 2}}}, {1, 0, NV}},
        {"REVERSE(C)", {{"C", {1, NV, -2}}}, {-1, NV, 2}},
        {"SGN(C)", {{"C", {3, 0, NV, -1}}}, {1, 0, NV, -1}},
        {"MOD(C,3)", {{"C", {7, -7, NV, 7.9}}}, {1, -1, NV, 1}},
        {"MOD(C,0.5)", {{"C", {7, 8}}}, {NV, NV}},
        {"MOD(10,C)", {{"C", {3, 0, -4}}}, {1, NV, 2}},
        {"POW(C,2)", {{"C", {3, NV, -2}}}, {9, NV, 4}},
        // The power is truncated to a whole number.
        {"POW(C,1.9)", {{"C", {3, NV, 5}}}, {3, NV, 5}},
        // 0 to a negative power has no value (never an infinity).
        {"POW(C,-1)", {{"C", {2, 0}}}, {0.5, NV}},
        {"LN(C)", {{"C", {1, NV, 0, std::exp(1.0)}}}, {0, NV, NV, 1}},
        {"LOG(C)", {{"C", {1000, 100, -1, 0.01}}}, {3, 2, NV, -2}},
        // FILTER clears the N bars after a signal, for a constant and a per-bar period alike.
        {"FILTER(C,3)", {{"C", signals}}, {0, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
        {"FILTER(C,O)",
         {{"C", signals}, {"O", std::vector<double>(10, 3)}},
         {0, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
        {"FILTER(C,2)", {{"C", {1, 1, 1, 1, NV, 1}}}, {1, 0, 0, 1, 0, 0}},
        {"FILTER(C,1)", {{"C", {1, 1, NV, 0}}}, {1, 1, NV, 0}},
        {"FILTER(C,O)", {{"C", {1, 1, 1, 1}}, {"O", {NV, 2, 1, 1}}}, {NV, 1, 0, 0}},
        {"REFX(C,1)", {{"C", {1, 2, 3}}}, {2, 3, NV}},
        {"REFX(C,-1)", {{"C", {1, 2, 3}}}, {NV, 1, 2}},
        {"REFX(C,O)", {{"C", {1, 2, 3}}, {"O", {2, NV, 0.5}}}, {3, NV, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Use(c.bars);
        EXPECT_CELLS(Eval(c.formula), (c.expected));
    }
}

TEST_F(CrossTest, Numbers) {
    Use({{"C", {5, 9}}});
    struct Case {
        const char* formula;
        int index;
        double expected;
    };
    // MOD(7.9,2.5) is worked out as 7 by 2, and POW(9,0.5) as 9 to the power 0. NOT, REVERSE, SGN,
    // CROSS, REFX and FILTER give no value for plain numbers, while LN and LOG compute them.
    const Case cases[] = {
        {"MOD(-7,3)", -1, -1},   {"MOD(7.9,2.5)", -1, 1}, {"MOD(7,0.9)", -1, NV},
        {"MOD(C,4)", 1, 1},      {"POW(2,3)", -1, 8},     {"POW(2,-1)", -1, 0.5},
        {"POW(9,0.5)", -1, 1},   {"POW(0,-2)", -1, NV},   {"POW(1/0,2)", -1, NV},
        {"LN(0)", -1, NV},       {"LOG(-1)", -1, NV},     {"LOG(100)", -1, 2},
        {"LN(1)", -1, 0},        {"NOT(1)", -1, NV},      {"REVERSE(3)", -1, NV},
        {"SGN(3)", -1, NV},      {"CROSS(1,2)", -1, NV},  {"REFX(5,1)", -1, NV},
        {"FILTER(1,2)", -1, NV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const Result r = Eval(c.formula, c.index);
        EXPECT_FALSE(r.series);
        // Exact comparison works for NV too, which equals itself, unlike a NaN.
        EXPECT_EQ(r.number, c.expected);
    }
    // LOG is the base-10 logarithm in double precision.
    EXPECT_EQ(Eval("LOG(100)").number, 2.0);
    EXPECT_DOUBLE_EQ(Eval("LOG(2)").number, std::log10(2.0));
}

TEST_F(CrossTest, MissingArguments) {
    Use({{"C", {1}}});
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    for (auto callback :
         {&CSystemFun::Fun_CROSS, &CSystemFun::Fun_NOT, &CSystemFun::Fun_REVERSE,
          &CSystemFun::Fun_SGN, &CSystemFun::Fun_MOD, &CSystemFun::Fun_POW, &CSystemFun::Fun_LN,
          &CSystemFun::Fun_LOG, &CSystemFun::Fun_FILTER, &CSystemFun::Fun_REFX}) {
        // Starts at -1 so that the 0 expected below shows that the callback wrote it.
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &empty, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
    }
    // All but MOD need bars.
    Use({});
    // With bars the same formula gives 2, so the lack of bars explains the missing value.
    EXPECT_EQ(Eval("LOG(100)").number, NV);
    EXPECT_EQ(Eval("MOD(7,3)").number, 1);
}

}  // namespace
