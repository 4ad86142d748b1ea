// The shared behaviour of the drawing tools and the four simple ones: hit codes by a table of
// points, open ends, the drag kinds, arrows of a fixed size and the pens kept per tool.
#include <gtest/gtest.h>

#include "chart/window_styles.h"
#include "tools/draw_tool.h"
#include "tools/simple_tools.h"
#include "tools_test_env.h"
#include "ui/input.h"

namespace tools_test {
namespace {

using namespace chart_tools;

struct HitCase {
    int command;
    ui::Rect box;
    ui::Point point;
    int hit;
};

TEST_F(ToolsTest, HitCodesOfHandlesSegmentsAndMisses) {
    const HitCase cases[] = {
        // A trend line: its two handles (3 pixels around, borders included), its body, a miss
        // and a point on its extension.
        {kCmdTrendLine, {100, 100, 200, 150}, {103, 97}, 1},
        {kCmdTrendLine, {100, 100, 200, 150}, {198, 153}, 2},
        {kCmdTrendLine, {100, 100, 200, 150}, {150, 126}, -1},
        {kCmdTrendLine, {100, 100, 200, 150}, {150, 130}, 0},
        {kCmdTrendLine, {100, 100, 200, 150}, {260, 180}, 0},
        // The long line reaches the borders, so the extension hits.
        {kCmdLongLine, {100, 100, 200, 150}, {260, 180}, -1},
        // A rectangle: a middle handle, its right and bottom edges, the inside misses.
        {kCmdRect, {100, 100, 200, 150}, {150, 100}, 2},
        {kCmdRect, {100, 100, 200, 150}, {201, 130}, -3},
        {kCmdRect, {100, 100, 200, 150}, {130, 151}, -5},
        {kCmdRect, {100, 100, 200, 150}, {150, 125}, 0},
        // An arrow is hit anywhere in its box (left and top included, right and bottom not).
        {kCmdUpArrow, {50, 50, 62, 68}, {55, 60}, -1},
        {kCmdUpArrow, {50, 50, 62, 68}, {50, 50}, -1},
        {kCmdUpArrow, {50, 50, 62, 68}, {64, 70}, 5},
        {kCmdUpArrow, {50, 50, 62, 68}, {70, 80}, 0},
        // An arc is hit on its whole ellipse, the undrawn half included.
        {kCmdArc, {100, 200, 150, 250}, {150, 150}, -1},
        {kCmdArc, {100, 200, 150, 250}, {300, 200}, 0},
    };
    for (const HitCase& c : cases) {
        auto line = Make(c.command, c.box);
        EXPECT_EQ(line->HitTest(c.point.x, c.point.y, true), c.hit)
            << c.command << " at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(ToolsTest, HitTestsFollowEveryChangeOfTheShape) {
    auto line = Make<DrawTool>(kCmdLongLine, {100, 100, 200, 100});
    EXPECT_EQ(line->HitTest(350, 101, true), -1);
    // Other anchors (as a load or a scroll gives them).
    line->points[0] = {100, 200};
    line->points[1] = {200, 200};
    EXPECT_EQ(line->HitTest(350, 101, true), 0);
    EXPECT_EQ(line->HitTest(350, 199, true), -1);
    // A smaller plot: the line ends at its border.
    figure_.plot = ui::Rect(0, 0, 300, 300);
    EXPECT_EQ(line->HitTest(350, 199, true), 0);
    EXPECT_EQ(line->HitTest(350, 200, true), -1);  // a level line hits along its row
    auto rect = Make<DrawTool>(kCmdRect, {100, 100, 200, 150});
    EXPECT_EQ(rect->HitTest(130, 151, true), -5);
    rect->points[1].value = 170;
    rect->rect.bottom = 170;
    EXPECT_EQ(rect->HitTest(130, 151, true), 0);
    EXPECT_EQ(rect->HitTest(130, 171, true), -5);
}

TEST_F(ToolsTest, OpenEndsReachThePlotBorder) {
    WriteIniString("trendline", "RightOpen", "1", "", "");
    auto ray = Make<DrawTool>(kCmdTrendLine, {100, 100, 200, 150});
    EXPECT_TRUE(ray->style & kLineRightOpen);
    CMathBreakLine s = ray->Segment(1);
    EXPECT_EQ(s.First(), ui::Point(100, 100));
    EXPECT_EQ(s.Second(), ui::Point(400, 250));

    // Anchors with one screen x: from the top to the bottom of the plot.
    auto vertical = Make<DrawTool>(kCmdLongLine, {120, 50, 120, 90});
    s = vertical->Segment(1);
    EXPECT_EQ(s.First(), ui::Point(120, 0));
    EXPECT_EQ(s.Second(), ui::Point(120, 300));

    // A segment with both ends off the plot is empty, even across it.
    WriteIniString("trendline", "RightOpen", "0", "", "");
    auto plain = Make<DrawTool>(kCmdTrendLine, {-50, 100, 500, 120});
    EXPECT_TRUE(plain->Segment(1).IsEmpty());
    // One end inside: the other is cut back to the border.
    auto half = Make<DrawTool>(kCmdTrendLine, {200, 100, 500, 100});
    EXPECT_EQ(half->Segment(1).Second(), ui::Point(400, 100));
}

TEST_F(ToolsTest, DragKinds) {
    // Rectangle: handle 2 moves the top edge only; handle 5 past the left-top corner turns the
    // box over, which is drawn the same way.
    auto rect = Make(kCmdRect, {100, 100, 200, 150});
    EXPECT_EQ(rect->MoveHandleTo(2, 130, 80, &side_), 1);
    EXPECT_EQ(rect->rect, ui::Rect(100, 80, 200, 150));
    rect->MoveHandleTo(5, 60, 40, &side_);
    EXPECT_EQ(rect->rect, ui::Rect(100, 80, 60, 40));
    EXPECT_EQ(rect->points[1].position, 60);

    // A body hit moves the whole box by the mouse's movement since the hit.
    auto trend = Make(kCmdTrendLine, {100, 100, 200, 150});
    ASSERT_EQ(trend->HitTest(150, 125, true), -1);
    trend->MoveHandleTo(-1, 160, 105, &side_);
    EXPECT_EQ(trend->rect, ui::Rect(110, 80, 210, 130));
    EXPECT_EQ(trend->MoveHandleTo(3, 0, 0, &side_), 0);

    // The long line's body keeps the click offset.
    auto longLine = Make(kCmdLongLine, {100, 100, 200, 150});
    ASSERT_EQ(longLine->HitTest(150, 125, true), -1);
    longLine->MoveHandleTo(-1, 60, 35, &side_);
    EXPECT_EQ(longLine->rect, ui::Rect(10, 10, 110, 60));

    // An arrow drawn with a 100-pixel drag keeps its size; every handle moves it.
    auto arrow = Make(kCmdDownArrow, {50, 50, 62, 68});
    EXPECT_EQ(arrow->MoveHandleTo(5, 150, 150, &side_), 0);  // no hit yet
    ASSERT_EQ(arrow->HitTest(55, 60, true), -1);
    arrow->MoveHandleTo(5, 155, 160, &side_);
    EXPECT_EQ(arrow->rect, ui::Rect(150, 150, 162, 168));
    MemoryCanvas canvas(400, 300);
    arrow->Draw(canvas.dc(), ui::Rect(0, 0, 400, 300));
    EXPECT_EQ(arrow->rect.Width(), 12);
    EXPECT_EQ(arrow->rect.Height(), 18);
}

// The bounding box of the pixels of a colour.
ui::Rect PaintedBox(const figures_test::MemoryCanvas& canvas, ui::COLORREF colour, int w, int h) {
    ui::Rect box(w, h, -1, -1);
    const ui::test::Image image = canvas.Picture();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.pixels[size_t(y * w + x)] == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

TEST_F(ToolsTest, ArrowPolygonsInTheirBox) {
    for (int command : {kCmdUpArrow, kCmdDownArrow}) {
        auto arrow = Make(command, {100, 100, 112, 118});
        arrow->colour = ui::RGB(255, 255, 0);
        MemoryCanvas canvas(300, 300);
        arrow->Draw(canvas.dc(), ui::Rect(0, 0, 300, 300));
        const ui::Rect box = PaintedBox(canvas, ui::RGB(255, 255, 0), 300, 300);
        // The up arrow within x 0 to 12 and y 4 to 14 of its box, the down arrow x 1 to 11 and
        // y 2 to 11 (the polygon's far edges are not filled).
        if (command == kCmdUpArrow) {
            EXPECT_GE(box.left, 100);
            EXPECT_LE(box.right, 112);
            EXPECT_GE(box.top, 104);
            EXPECT_LE(box.bottom, 114);
            EXPECT_GE(box.bottom, 112);
        } else {
            EXPECT_GE(box.left, 101);
            EXPECT_LE(box.right, 111);
            EXPECT_GE(box.top, 102);
            EXPECT_LE(box.bottom, 111);
            EXPECT_GE(box.bottom, 109);
        }
    }
}

TEST_F(ToolsTest, CursorsByHitCode) {
    auto trend = Make(kCmdTrendLine, {0, 0, 10, 10});
    auto rect = Make(kCmdRect, {0, 0, 10, 10});
    auto arrow = Make(kCmdUpArrow, {0, 0, 12, 18});
    const struct {
        CDrawLine* line;
        int hit;
        int cursor;
    } cases[] = {
        {trend.get(), 1, ui::IDC_SIZENWSE}, {trend.get(), -1, ui::IDC_SIZEALL},
        {trend.get(), 3, 0},                {rect.get(), 2, ui::IDC_SIZENS},
        {rect.get(), 7, ui::IDC_SIZENESW},  {rect.get(), 8, ui::IDC_SIZEWE},
        {rect.get(), 9, 0},                 {arrow.get(), 4, ui::IDC_SIZEALL},
        {arrow.get(), 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line->GetHandleCursor(c.hit), c.cursor) << c.hit;
}

class AcceptingSheet : public LinePropertySheet {
  public:
    bool Edit(std::string_view section, LineProperties* p) override {
        sections.emplace_back(section);
        *p = chosen;
        return true;
    }
    LineProperties chosen{ui::PS_DOT, 2, ui::RGB(0, 0, 255)};
    std::vector<std::string> sections;
};

TEST_F(ToolsTest, ThePenConfirmedForOneToolIsTheNextOnesDefault) {
    AcceptingSheet sheet;
    SetLinePropertySheet(&sheet);
    figures_test::TestView view;
    CQXMinuteFigure owner;
    owner.SetView(&view);
    auto first = chart_tools::MakeDrawLine(kCmdTrendLine, {10, 10, 50, 50}, &owner);
    first->OnDblClkHandle(-1);
    ASSERT_EQ(sheet.sections, std::vector<std::string>{"trendline"});
    EXPECT_EQ(first->colour, ui::RGB(0, 0, 255));
    // The next trend line, and one made after a restart (from the same settings file).
    auto next = Make(kCmdTrendLine, {10, 10, 50, 50});
    EXPECT_EQ(next->colour, ui::RGB(0, 0, 255));
    EXPECT_EQ(next->penWidthX, 2);
    EXPECT_EQ(next->penStyle, ui::PS_DOT);
    // Another class keeps its own default.
    EXPECT_EQ(Make(kCmdRect, {10, 10, 50, 50})->colour, 255u);
    // Without a view nothing opens.
    auto loose = Make(kCmdTrendLine, {10, 10, 50, 50});
    loose->OnDblClkHandle(-1);
    EXPECT_EQ(sheet.sections.size(), 1u);
    SetLinePropertySheet(nullptr);
}

TEST_F(ToolsTest, ArrowKeysMoveByTheStep) {
    auto trend = Make(kCmdTrendLine, {100, 100, 200, 150});
    EXPECT_EQ(trend->OnViewKeyDown(ui::VK_RIGHT, false, &side_), 1);
    EXPECT_EQ(trend->rect, ui::Rect(104, 100, 204, 150));
    EXPECT_EQ(trend->OnViewKeyDown(ui::VK_DOWN, true, &side_), 1);
    EXPECT_EQ(trend->rect, ui::Rect(104, 100, 204, 154));
    for (int i = 0; i < 40; ++i) trend->OnViewKeyDown(0x6B, false, &side_);
    EXPECT_EQ(trend->nudgeStep, 30);
    EXPECT_EQ(trend->OnViewKeyDown('A', false, &side_), 0);
}

}  // namespace
}  // namespace tools_test
