// The Gann square's numbering and prices, the hexagon's rings, marks and seasonal angle, the
// zoom and drag of both and the parameters they take.
#include <gtest/gtest.h>

#include "tools/gann_tools.h"
#include "tools_test_env.h"

namespace tools_test {
namespace {

using namespace chart_tools;

// Draws the Gann square and hexagon off screen, then checks the numbers, prices, marks and angles
// they hold. Most tests run in one order: set a tool's public fields, lay it out with one draw,
// then read cells, rings or title. Clicks are aimed at the centre of a rectangle taken from the
// tool itself, so they depend on that draw. The last test goes through the shared maker instead
// and checks only kinds, menu ids and the help key.
class GannToolsTest : public ToolsTest {
  protected:
    // The canvas is gone when this returns, so whatever a test reads afterwards is state kept by
    // the tool. Fields must be set before the call to count in the layout.
    void Lay(GannToolBase& tool) {
        MemoryCanvas canvas(500, 500);
        tool.Draw(canvas.dc(), ui::Rect(0, 0, 480, 500));
    }
    // The cell number at a column and row.
    static int At(const CDrawGannSquare& s, int x, int y) { return s.NumberAt(x, y); }
};

// Rows count downwards, so the spiral turns right, up, left, then down. Each ring ends at its
// lower right corner on an odd square: 9 at (5, 5), 25 at (6, 6), 81 at (8, 8).
TEST_F(GannToolsTest, SquareSpiralPricesAndPercents) {
    CDrawGannSquare square;
    square.startPrice = 100;
    Lay(square);
    EXPECT_EQ(At(square, 4, 4), 1);
    EXPECT_EQ(At(square, 5, 4), 2);   // right of the centre
    EXPECT_EQ(At(square, 5, 3), 3);   // above it
    EXPECT_EQ(At(square, 4, 3), 4);   // above the centre
    EXPECT_EQ(At(square, 3, 3), 5);
    EXPECT_EQ(At(square, 3, 5), 7);
    EXPECT_EQ(At(square, 5, 5), 9);
    EXPECT_EQ(At(square, 6, 5), 10);
    EXPECT_EQ(At(square, 6, 6), 25);
    EXPECT_EQ(At(square, 8, 8), 81);
    const auto* centre = square.Cell(1);
    ASSERT_NE(centre, nullptr);
    EXPECT_STREQ(centre->priceText, "100.000");
    EXPECT_STREQ(square.Cell(2)->priceText, "100.100");
    const auto* last = square.Cell(81);
    // Cell n is priced at start + (n - 1) x 0.1, so cell 81 gives 100 + 80 x 0.1 = 108. The 28.80
    // degrees below are the same 8 % taken of 360.
    EXPECT_STREQ(last->priceText, "108.000");
    EXPECT_EQ(last->GetTipText(), "编号：81\r\n数据：108.000\r\n度数：28.80\r\n百分比：8.00%");

    CDrawGannSquare support;
    support.startPrice = 100;
    // Support counts down from the start price: 100 - 80 x 0.1 = 92.
    support.support = 1;
    Lay(support);
    EXPECT_STREQ(support.Cell(81)->priceText, "92.000");
    EXPECT_NEAR(support.Cell(81)->percent, -8.0, 1e-4);

    // A start price of 0 cannot be the divisor of a percentage. The expected values fit a base of
    // 1: cell 1 at 0 is -100 %, cell 11 at 10 x 0.1 = 1 is 0 %.
    CDrawGannSquare zero;
    Lay(zero);
    EXPECT_NEAR(zero.Cell(1)->percent, -100.0, 1e-4);
    EXPECT_NEAR(zero.Cell(11)->percent, 0.0, 1e-4);
}

TEST_F(GannToolsTest, SquareInColumnsAndItsParameters) {
    CDrawGannSquare square;
    GannSquareParams p{0, 0.1, 7, 1, 0, 0};
    EXPECT_EQ(square.ApplyParams(p), 1);
    Lay(square);
    // Here each column fills from the bottom up, then the next begins: number = x * 7 + 7 - y, so
    // (1, 6) is 7 + 1 = 8.
    EXPECT_EQ(At(square, 0, 6), 1);
    EXPECT_EQ(At(square, 0, 0), 7);
    EXPECT_EQ(At(square, 1, 6), 8);
    EXPECT_EQ(At(square, 6, 0), 49);
    // Only odd counts from 7 to 25 are taken.
    for (int count : {8, 5, 27, 625, -1}) {
        p.count = count;
        square.ApplyParams(p);
        EXPECT_EQ(square.columns, 7) << count;
    }
    p.count = 25;
    square.ApplyParams(p);
    EXPECT_EQ(square.columns, 25);
    EXPECT_EQ(square.rows, 25);
    EXPECT_EQ(square.ApplyParams(p), 0);  // nothing changed
    EXPECT_NE(square.GetTitleText().find("格数:25   阻力位   普通排列"), std::string::npos);
}

TEST_F(GannToolsTest, ZoomLimitsAndSelection) {
    CDrawGannSquare square;
    square.startPrice = 100;
    Lay(square);
    // Twenty steps overrun the range, which shows that the size stops at the limit.
    for (int i = 0; i < 20; ++i) square.StepCellSize(true);
    EXPECT_EQ(square.scale(), kGannCellMax);
    for (int i = 0; i < 20; ++i) square.StepCellSize(false);
    EXPECT_EQ(square.scale(), kGannCellMin);
    // The last flag restores the cell size, the one before it the offset. Both are back at their
    // defaults before cell 12 is clicked.
    square.MoveOrigin(0, 0, false, true);
    EXPECT_EQ(square.scale(), kGannCellDefault);
    square.MoveOrigin(5, -3, false, false);
    EXPECT_EQ(square.offset(), ui::Point(5, -3));
    square.MoveOrigin(0, 0, true, false);
    EXPECT_EQ(square.offset(), ui::Point(0, 0));

    // A double click on a cell selects it; in the title band it asks for the parameters.
    const auto* cell = square.Cell(12);
    const ui::Point middle = cell->rect.CenterPoint();
    square.OnLButtonDblClk(0, middle.x, middle.y, nullptr);
    EXPECT_EQ(square.selected, 12);
    GannPointTip tip;
    ASSERT_TRUE(square.GetPointTip(middle, &tip));
    EXPECT_EQ(tip.title, "江恩工具");
    EXPECT_FALSE(square.GetPointTip(ui::Point(600, 600), &tip));
}

TEST_F(GannToolsTest, HexagonRingsMarksAndSeasons) {
    // Ring r starts at 1 + 3r(r + 1), so ring 15 starts at 1 + 3 x 15 x 16 = 721.
    EXPECT_EQ(CDrawGannHexagon::GetRingFirstNumber(6, 0), 1);
    EXPECT_EQ(CDrawGannHexagon::GetRingFirstNumber(6, 1), 7);
    EXPECT_EQ(CDrawGannHexagon::GetRingFirstNumber(6, 2), 19);
    EXPECT_EQ(CDrawGannHexagon::GetRingFirstNumber(6, 15), 721);

    CDrawGannHexagon hexagon;
    hexagon.startPrice = 100;
    hexagon.startDate = 20260321;
    Lay(hexagon);
    EXPECT_EQ(hexagon.seasonalAngle(), 0);
    const auto& ring1 = hexagon.Ring(1);
    ASSERT_EQ(ring1.sides[0].numbers.size(), 2u);
    EXPECT_EQ(ring1.sides[0].numbers[0].number, 7);
    // Ring 1 holds 7 to 18, two numbers on each of six sides, so side 5 starts at 7 + 5 x 2 = 17.
    EXPECT_EQ(hexagon.Ring(1).sides[5].numbers[1].number, 18);
    // The number nearest start price x step is the current one.
    EXPECT_TRUE(hexagon.Ring(1).sides[1].numbers[1].flags & CDrawGannHexagon::kCurrent);
    EXPECT_FALSE(hexagon.Ring(1).sides[1].numbers[0].flags & CDrawGannHexagon::kCurrent);
    // Ring 15 keeps its sides but draws no numbers: their boxes stay empty.
    EXPECT_TRUE(hexagon.Ring(15).sides[0].numbers[0].box.IsRectEmpty());

    // Three double clicks on one number: first mark, second mark, none.
    const ui::Rect box = hexagon.Ring(8).sides[0].numbers[8].box;
    ASSERT_FALSE(box.IsRectEmpty());
    const ui::Point p = box.CenterPoint();
    // Returns -1 for a number not found, which keeps it apart from 0, an unmarked one. The mask
    // leaves out kCurrent, or marked() would stop at number 10.
    auto markOf = [&](int number) {
        for (int r = 0; r < CDrawGannHexagon::kRings; ++r)
            for (const auto& side : hexagon.Ring(r).sides)
                for (const auto& n : side.numbers)
                    if (n.number == number) return n.flags & 0xF;
        return -1;
    };
    auto marked = [&] {
        for (int r = 0; r < CDrawGannHexagon::kRings; ++r)
            for (const auto& side : hexagon.Ring(r).sides)
                for (const auto& n : side.numbers)
                    if (n.flags & 0xF) return n.number;
        return 0;
    };
    ASSERT_EQ(hexagon.SelectAt(1, p.x, p.y), 1);
    // The number is found by its new mark, not assumed from the ring and index clicked.
    const int number = marked();
    ASSERT_GT(number, 0);
    EXPECT_EQ(markOf(number), CDrawGannHexagon::kFirstMark);
    hexagon.SelectAt(1, p.x, p.y);
    EXPECT_EQ(markOf(number), CDrawGannHexagon::kSecondMark);
    hexagon.SelectAt(1, p.x, p.y);
    EXPECT_EQ(markOf(number), 0);
    EXPECT_EQ(hexagon.SelectAt(1, 2000, 2000), 0);

    CDrawGannHexagon winter;
    winter.startDate = 20260101;
    Lay(winter);
    // The angle fits months of 30 degrees and days of one, counted from 21 March: (1 - 3) x 30 +
    // (1 - 21) = -80, though 79 days lie between.
    EXPECT_EQ(winter.seasonalAngle(), -80);
    CDrawGannHexagon summer;
    summer.startDate = 20260621;
    Lay(summer);
    EXPECT_EQ(summer.seasonalAngle(), 90);
    EXPECT_NE(summer.GetTitleText().find("起始时间:20260621"), std::string::npos);
}

TEST_F(GannToolsTest, TheRegionMakesBothTools) {
    GannToolMaker& maker = GetGannTools();
    auto square = maker.MakeTool(GannToolKind::Square, nullptr);
    auto hexagon = maker.MakeTool(GannToolKind::Hexagon, nullptr);
    EXPECT_EQ(square->GetToolKind(), GannToolKind::Square);
    EXPECT_EQ(hexagon->GetToolKind(), GannToolKind::Hexagon);
    EXPECT_EQ(square->GetContextMenuId(0, 0), 26091);
    EXPECT_EQ(hexagon->GetContextMenuId(0, 0), 26090);
    EXPECT_EQ(square->GetHelpKey(), "[江恩正方]");
}

}  // namespace
}  // namespace tools_test
