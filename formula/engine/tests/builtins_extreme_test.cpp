// Highest and lowest values: HHV, LLV, HHVBARS and LLVBARS with constant and per-bar periods.
#include <cmath>
#include <random>
#include <string>

#include "builtins_test_support.h"

using namespace builtins_test;

namespace {

class ExtremeTest : public BuiltinsTest {};

TEST_F(ExtremeTest, SeriesTable) {
    struct Case {
        const char* formula;
        Columns bars;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // Short windows at the beginning.
        {"HHV(C,3)", {{"C", {1, 5, 2, 3, 4}}}, {1, 5, 5, 5, 4}},
        {"LLV(C,3)", {{"C", {4, 1, 2, 3, 5}}}, {4, 1, 1, 1, 2}},
        // The BARS forms have no short windows.
        {"HHVBARS(C,3)", {{"C", {1, 5, 2, 3, 4}}}, {NV, NV, 1, 2, 0}},
        // Bars without value are skipped by the extremes and counted by the BARS forms.
        {"HHV(C,2)", {{"C", {3, NV, 5}}}, {3, 3, 5}},
        {"LLV(C,2)", {{"C", {3, NV, 5}}}, {3, 3, 5}},
        {"LLVBARS(C,3)", {{"C", {3, 1, NV, 2}}}, {NV, NV, 1, 2}},
        // Equal extremes keep the earliest.
        {"HHVBARS(C,3)", {{"C", {5, 2, 5}}}, {NV, NV, 2}},
        // A period of 0: from bar 0.
        {"HHV(C,0)", {{"C", {1, 5, 2, 3, 4}}}, {1, 5, 5, 5, 5}},
        {"HHVBARS(C,0)", {{"C", {1, 5, 2}}}, {0, 0, 1}},
        {"LLV(C,O)", {{"C", {4, 1, 3}}, {"O", {2, 2, 2}}}, {4, 1, 1}},
        {"HHV(C,O)", {{"C", {4, 1, 3, 2}}, {"O", {1, NV, 0, 2}}}, {4, NV, 4, 3}},
        // A series that starts late.
        {"LLV(C,2)", {{"C", {NV, NV, 6, 4}}}, {NV, NV, 6, 4}},
        {"HHV(7,O)", {{"O", {2, 2}}}, {7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Use(c.bars);
        EXPECT_CELLS(Eval(c.formula), (c.expected));
    }
    Use({{"C", {1, 2}}});
    EXPECT_EQ(Eval("HHV(7,3)").number, NV);
    EXPECT_FALSE(Eval("HHV(7,3)").series);
}

TEST_F(ExtremeTest, ConstantAndPerBarPeriodsAgree) {
    // A constant period takes a block or queue form or a scan by its length, a per-bar period a
    // scan of each window: all must give the same cells, also with gaps and repeated values, and
    // keep the earliest of 0 and -0 (C*0 gives both).
    std::mt19937 random(7);
    std::vector<double> close(3000);
    for (double& v : close) v = static_cast<double>(random() % 40) - 20.0;
    for (int i = 0; i < 3000; i += 97) close[i] = NV;
    for (const double period : {1.0, 2.0, 3.0, 5.0, 9.0, 16.0, 2.5, 7.5, 17.0, 50.0}) {
        Use({{"C", close}, {"O", std::vector<double>(close.size(), period)}});
        const std::string p = std::to_string(period);
        for (const char* name : {"HHV", "LLV", "HHVBARS", "LLVBARS"}) {
            for (const char* x : {"C", "C*0"}) {
                SCOPED_TRACE(std::string(name) + "(" + x + "," + p + ")");
                const Result constant = Eval(std::string(name) + "(" + x + "," + p + ")");
                const Result perBar = Eval(std::string(name) + "(" + x + ",O)");
                ASSERT_TRUE(constant.series);
                EXPECT_TRUE(CellsNear(constant.cells, perBar.cells, 0.0));
                ASSERT_EQ(constant.cells.size(), perBar.cells.size());
                for (size_t i = 0; i < constant.cells.size(); ++i) {
                    ASSERT_EQ(std::signbit(constant.cells[i]), std::signbit(perBar.cells[i]))
                        << "bar " << i;
                }
            }
        }
    }
}

}  // namespace
