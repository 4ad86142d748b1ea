// The tools placed by ratio lists: periodic and Fibonacci lines, percent, wave band and golden
// lines, the Gann and speed fans, the parallel line and the arcs.
#include <gtest/gtest.h>

#include "chart/window_styles.h"
#include "tools/arc_tools.h"
#include "tools/fan_tools.h"
#include "tools/parallel_tool.h"
#include "tools/ratio_tools.h"
#include "tools_test_env.h"

namespace tools_test {
namespace {

using namespace chart_tools;

std::vector<int> SegmentXs(const DrawTool& tool, int count) {
    std::vector<int> xs;
    for (int i = 1; i <= count; ++i) {
        const CMathBreakLine s = tool.Segment(i);
        xs.push_back(s.IsEmpty() ? -1 : s.First().x);
    }
    return xs;
}

TEST_F(ToolsTest, PeriodicLinesStandAtMultiplesOfThePeriod) {
    figure_.plot = ui::Rect(0, 0, 400, 300);
    auto forward = Make<CDrawLPeriodicLine>(kCmdPeriodicLine, {100, 50, 105, 80});
    ASSERT_EQ(forward->GetHandleCount(), 12);
    EXPECT_EQ(SegmentXs(*forward, 12),
              (std::vector<int>{100, 105, 110, 115, 120, 125, 130, 135, 140, 145, 150, 155}));
    // Open both ways: each spans the plot.
    EXPECT_EQ(forward->Segment(3).First().y, 0);
    EXPECT_EQ(forward->Segment(3).Second().y, 300);
    auto back = Make<CDrawLPeriodicLine>(kCmdPeriodicLine, {105, 50, 100, 80});
    EXPECT_EQ(SegmentXs(*back, 4), (std::vector<int>{105, 100, 95, 90}));

    WriteIniString("dengbi", "Percent", "1;3;7;", "", "");
    auto three = Make<CDrawLPeriodicLine>(kCmdPeriodicLine, {100, 50, 110, 80});
    ASSERT_EQ(three->GetHandleCount(), 3);
    EXPECT_EQ(SegmentXs(*three, 3), (std::vector<int>{100, 110, 130}));
}

TEST_F(ToolsTest, FibonacciLinesKeepOneBarPerPeriod) {
    auto fib = Make<CDrawLFibonacciLine>(kCmdFibonacciLine, {10, 50, 60, 80});
    MemoryCanvas canvas(400, 300);
    fib->Draw(canvas.dc(), ui::Rect(0, 0, 400, 300));
    EXPECT_EQ(fib->points[1].position, 11);
    EXPECT_EQ(SegmentXs(*fib, 12),
              (std::vector<int>{10, 11, 12, 13, 15, 18, 23, 31, 44, 65, 99, 154}));
    // The handles move the anchors up and down only.
    fib->MoveHandleTo(2, 300, 120, &side_);
    EXPECT_EQ(fib->rect, ui::Rect(10, 50, 11, 120));
}

TEST_F(ToolsTest, PercentLinesAndTheirRatioHandles) {
    // Equal x: anchor 2 moves one bar right and stays there.
    auto flat = Make<CDrawLPercentLine>(kCmdPercentLine, {100, 100, 100, 200});
    EXPECT_FALSE(flat->Segment(1).IsEmpty());
    EXPECT_EQ(flat->points[1].position, 101);

    auto percent = Make<CDrawLPercentLine>(kCmdPercentLine, {100, 100, 180, 200});
    ASSERT_EQ(percent->GetHandleCount(), 12);
    EXPECT_EQ(percent->GetHandle(3), ui::Point(-1, -1));
    // The 50 % handle (the fifth ratio) sits on the diagonal at its line's height.
    EXPECT_EQ(percent->GetHandle(8), ui::Point(140, 150));
    EXPECT_EQ(percent->Segment(7).First().y, 150);
    // Dragged to a quarter of the way it becomes 25 %; the box stays.
    EXPECT_EQ(percent->MoveHandleTo(8, 140, 125, &side_), 0);
    EXPECT_DOUBLE_EQ(percent->ratios[4], 0.25);
    EXPECT_EQ(percent->rect, ui::Rect(100, 100, 180, 200));
    // Outside the band nothing changes.
    EXPECT_EQ(percent->MoveHandleTo(8, 140, 250, &side_), 0);
    EXPECT_DOUBLE_EQ(percent->ratios[4], 0.25);

    auto golden = Make<CDrawLGoldenLine>(kCmdGoldenLine, {100, 100, 180, 150});
    ASSERT_EQ(golden->GetHandleCount(), 8);
    // 1.618 and 2.618 lie beyond anchor 2.
    EXPECT_EQ(golden->Segment(7).First().y, 180);
    EXPECT_EQ(golden->Segment(8).First().y, 230);
    // Any ratio handle moves the whole line.
    ASSERT_NE(golden->HitTest(100, 100, true), 0);
    golden->lastHit = ui::Point(140, 125);
    golden->MoveHandleTo(5, 150, 135, &side_);
    EXPECT_EQ(golden->rect, ui::Rect(110, 110, 190, 160));
}

TEST_F(ToolsTest, GannFanDivisionsAndRays) {
    // From (bar 10, value 100) to (bar 30, value 60), values as pixels.
    auto gann = Make<CDrawLGannLine>(kCmdGannLine, {10, 100, 30, 60});
    const int n = 4;
    ASSERT_EQ(gann->GetHandleCount(), 21);
    const int divisions[] = {95, 90, 86, 80};
    for (int k = 0; k < n; ++k) EXPECT_EQ(gann->Segment(5 + k).First().y, divisions[k]);
    const int columns[] = {12, 15, 16, 20};
    for (int k = 0; k < n; ++k) EXPECT_EQ(gann->Segment(n + 5 + k).First().x, columns[k]);
    // The rays run through (30, 95) on to the plot border; the diagonal ends at anchor 2.
    const CMathBreakLine ray = gann->Segment(2 * n + 5);
    EXPECT_EQ(ray.First(), ui::Point(10, 100));
    EXPECT_EQ(ray.Second().x, 400);
    EXPECT_EQ(gann->Segment(4 * n + 5).Second(), ui::Point(30, 60));
    EXPECT_TRUE(gann->Segment(4 * n + 6).IsEmpty());
    // Points outside the plot are ignored while it is dragged.
    EXPECT_EQ(gann->MoveHandleTo(2, 500, 50, &side_), 0);

    WriteIniString("spline", "Percent", "0.5;", "", "");
    EXPECT_EQ(Make<CDrawLGannLine>(kCmdGannLine, {10, 100, 30, 60})->GetHandleCount(), 9);

    auto speed = Make<CDrawLSpeedLine>(kCmdSpeedLine, {10, 100, 60, 100});
    // Level anchors: every ray on one horizontal line.
    for (int i : {2 * 2 + 5, 2 * 2 + 6, 4 * 2 + 5}) EXPECT_EQ(speed->Segment(i).Second().y, 100);
    EXPECT_TRUE(speed->Segment(1).IsEmpty());
    EXPECT_EQ(speed->MoveHandleTo(2, 500, 50, &side_), 1);
}

TEST_F(ToolsTest, ParallelLineAndItsHandles) {
    auto flat = Make<CDrawLParallelLine>(kCmdParallelLine, {100, 100, 200, 100});
    EXPECT_EQ(flat->GetHandle(3), ui::Point(100, 120));  // below a horizontal line
    auto upright = Make<CDrawLParallelLine>(kCmdParallelLine, {100, 100, 100, 200});
    EXPECT_EQ(upright->GetHandle(3), ui::Point(120, 100));  // right of a vertical one
    // The parallel runs through the handle across the plot.
    const CMathBreakLine parallel = flat->Segment(3);
    EXPECT_EQ(parallel.First(), ui::Point(0, 120));
    EXPECT_EQ(parallel.Second(), ui::Point(400, 120));

    // Handle 3 dragged to a point: the parallel passes through it, on either side.
    figure_.current = flat.get();
    EXPECT_EQ(flat->MoveHandleTo(3, 150, 70, &side_), 1);
    EXPECT_EQ(flat->distance, -30);
    EXPECT_EQ(flat->Segment(3).First().y, 70);

    WriteIniString("prline", "Percent", "0.5;2;", "", "");
    auto ratios = Make<CDrawLParallelLine>(kCmdParallelLine, {100, 100, 200, 100});
    ASSERT_EQ(ratios->GetHandleCount(), 5);
    EXPECT_EQ(ratios->GetHandle(4), ui::Point(100, 110));
    EXPECT_EQ(ratios->GetHandle(5), ui::Point(100, 140));
    EXPECT_EQ(ratios->MoveHandleTo(5, 100, 160, &side_), 1);
    EXPECT_DOUBLE_EQ(ratios->ratios[1], 3.0);

    // Deselected, the parallel keeps its place in data coordinates.
    figure_.current = nullptr;
    EXPECT_EQ(flat->GetHandle(3), ui::Point(100, 70));
    // Ctrl+Right turns the main line and shifts the handle point by the step.
    flat->OnViewKeyDown(ui::VK_RIGHT, true, &side_);
    EXPECT_EQ(flat->rect, ui::Rect(100, 100, 204, 100));
    EXPECT_EQ(flat->handlePoint.position, 104);
}

TEST_F(ToolsTest, RadiusArcHitsOnlyItsPositiveRatios) {
    auto arc = Make<CDrawLRadiusArc>(kCmdRadiusArc, {100, 100, 100, 200});
    // On the line, on the 50-pixel semicircle, near the centre (no zero ratio among the first five).
    EXPECT_EQ(arc->HitTest(100, 150, true), -1);
    EXPECT_EQ(arc->HitTest(150, 101, true), -1);
    EXPECT_EQ(arc->HitTest(90, 100, true), 0);
    WriteIniString("ArcLine2", "Percent", "0.5;", "", "");
    auto one = Make<CDrawLRadiusArc>(kCmdRadiusArc, {100, 100, 100, 200});
    EXPECT_EQ(one->HitTest(90, 101, true), 0);
    EXPECT_EQ(one->HitTest(135, 135, true), -1);
    one->MoveHandleTo(2, 160, 180, &side_);
    EXPECT_DOUBLE_EQ(one->radius, 100.0);
}

}  // namespace
}  // namespace tools_test
