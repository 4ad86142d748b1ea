// Turning points and stop-and-reverse: PEAKBARS, SAR and SARTURN.
#include "builtins_test_support.h"
#include "formula/node.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class TurningTest : public BuiltinsTest {};

TEST_F(TurningTest, PeakBars) {
    // The 5% zigzag of these closes turns at bars 0, 1, 2, 3, 4 and 5; the points before a
    // higher one are bars 0, 2 and 4, and the last point (bar 5) is taken too.
    Use({{"C", {10, 12, 11, 13, 10, 14}}, {"O", {10, 10, 10, 10, 10, 10}}});
    EXPECT_CELLS(Eval("PEAKBARS(3,5,1)"), ({NV, 1, 2, 1, 2, 1}));
    EXPECT_CELLS(Eval("PEAKBARS(3,5,2)"), ({NV, NV, NV, 3, 4, 3}));
    EXPECT_CELLS(Eval("PEAKBARS(3,5,4)"), ({NV, NV, NV, NV, NV, NV}));
    // A flat open has no turning point before a higher one.
    EXPECT_EQ(Eval("PEAKBARS(0,5,1)").number, NV);
    EXPECT_EQ(Eval("PEAKBARS(4,5,1)").number, NV);
    EXPECT_EQ(Eval("PEAKBARS(3,5,5)").number, NV);
    EXPECT_EQ(Eval("PEAKBARS(3,5,0)").number, NV);
    // Bars without a close take no part in the zigzag.
    Use({{"C", {NV, 10, 12, NV, 11, 13, 10, 14}}});
    EXPECT_CELLS(Eval("PEAKBARS(3,5,1)"), ({NV, NV, 1, 2, 3, 1, 2, 1}));
}

TEST_F(TurningTest, StopAndReverse) {
    Use({{"H", {10, 11, 12, 13, 12, 10, 9}},
         {"L", {8, 9, 10, 11, 9, 7, 6}},
         {"C", {9, 10, 11, 12, 10, 8, 7}}});
    // Up from bar 2 at the low of the two bars before, accelerating with each new high, reversed
    // at bar 5 where the line passes the low; bar 6 starts down at the high of bars 4 and 5.
    EXPECT_CELLS(Eval("SAR(2,2,20)"), ({NV, NV, 8, 8.08, 8.2768, 8.465728, 12}));
    EXPECT_CELLS(Eval("SAR(2,7,99)"), ({NV, NV, 8, 8.08, 8.2768, 8.465728, 12}));
    EXPECT_CELLS(Eval("SARTURN(2,2,20)"), ({NV, NV, 1, NV, NV, NV, 0}));
    EXPECT_CELLS(Eval("SAR(10,2,20)"), ({NV, NV, NV, NV, NV, NV, NV}));
    EXPECT_EQ(Eval("SAR(0,2,20)").number, NV);
}

TEST_F(TurningTest, FewerThanThreeArguments) {
    Use({{"C", {1, 2}}});
    nodElement one, two;
    one.kind = two.kind = kNodeNumber;
    one.SetNumber(1);
    two.SetNumber(2);
    FormulaNodeList list;
    list.Add(&one);
    list.Add(&two);
    FormulaResultItem item;
    item.source = source();
    for (auto callback :
         {&CSystemFun::Fun_PEAKBARS, &CSystemFun::Fun_SAR, &CSystemFun::Fun_SARTURN}) {
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &list, &item, &status).value(), 0.0);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
