// Condition, comparison and arithmetic built-ins: IF, ISUP, ISDOWN, ISEQUAL, ABS, MAX and MIN,
// in series and single-bar mode.
#include "builtins_test_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class ConditionTest : public BuiltinsTest {};

TEST_F(ConditionTest, SeriesTable) {
    struct Case {
        const char* formula;
        std::vector<double> expected;
    };
    Use({{"C", {0, NV, 5, 3}}, {"O", {4, 6, NV, 3}}});
    const Case cases[] = {
        {"IF(C,1,2)", {2, 2, 1, 1}},
        // A constant condition picks a whole series, cells without value included.
        {"IF(1,C,O)", {0, NV, 5, 3}},
        {"IF(0,C,O)", {4, 6, NV, 3}},
        {"IF(1/0,C,O)", {4, 6, NV, 3}},
        {"IF(C>O,C,O)", {4, 6, NV, 3}},
        {"ISUP", {0, NV, NV, 0}},
        {"ISDOWN", {1, NV, NV, 0}},
        {"ISEQUAL", {0, NV, NV, 1}},
        {"ABS(C-4)", {4, NV, 1, 1}},
        {"MAX(C,2)", {2, NV, 5, 3}},
        {"MIN(C,2)", {0, NV, 2, 2}},
        {"MAX(C,O)", {4, NV, NV, 3}},
        {"MIN(O,C)", {0, NV, NV, 3}},
        // A constant without value leaves every bar without value.
        {"MAX(C,1/0)", {NV, NV, NV, NV}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_CELLS(Eval(c.formula), (c.expected));
    }
}

TEST_F(ConditionTest, NumbersAndSingleBar) {
    Use({{"C", {3, NV, 7}}, {"O", {3, 5, 8}}});
    struct Case {
        const char* formula;
        int index;  // -1: series mode
        double expected;
    };
    const Case cases[] = {
        {"IF(1,2,3)", -1, 2}, {"IF(0,2,3)", -1, 3}, {"ABS(-3)", -1, NV},    {"ABS(-3)", 0, 3},
        {"MAX(3,4)", -1, 4},  {"MIN(3,4)", -1, 3},  {"MAX(3,1/0)", -1, NV}, {"MAX(C,5)", 0, 5},
        {"MAX(C,5)", 1, NV},  {"MIN(C,O)", 2, 7},   {"IF(C>O,1,2)", 2, 2},  {"IF(C,C,O)", 1, 5},
        {"ISEQUAL", 0, 1},    {"ISUP", 1, NV},      {"ISDOWN", 2, 1},       {"ISUP", 3, NV},
        {"ABS(C-8)", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " at " + std::to_string(c.index));
        const Result r = Eval(c.formula, c.index);
        EXPECT_FALSE(r.series);
        EXPECT_EQ(r.number, c.expected);
    }
}

TEST_F(ConditionTest, MissingArgumentsAndSource) {
    FormulaNodeList empty;
    FormulaResultItem item;
    for (auto callback :
         {&CSystemFun::Fun_IF, &CSystemFun::Fun_ABS, &CSystemFun::Fun_MAX, &CSystemFun::Fun_MIN}) {
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &empty, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
    }
    // The open and close tests need bars.
    Use({});
    EXPECT_EQ(Eval("ISUP").number, NV);
}

}  // namespace
