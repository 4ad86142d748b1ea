// The drawing toolkit: conversions, the log scales' handling of values at or below zero, range
// setters, primitives, fonts, number formats and unit labels.
#include "figures/graphics.h"

#include <gtest/gtest.h>

#include "figures/linear_scale.h"
#include "formula/shared_records.h"
#include "figures/minute_figure.h"
#include "figures_test_env.h"

namespace figures_test {
namespace {

class GraphicsTest : public FiguresTest {
  protected:
    // A scale whose plot is (100, 50)-(300, 250) with the linear range of its pixels.
    void Layout(CQXLinear* scale) {
        scale->SetStyle(0);
        scale->SetMargins(Margins{});
        scale->SetRect(ui::Rect(100, 50, 300, 250));
        scale->SetRange(0, 0, 200, 200);
    }
};

TEST_F(GraphicsTest, ValueToOffsetByScaleKind) {
    CQXLinear scale(nullptr);
    Layout(&scale);
    scale.SetValueRange(100, 200, -1, -1, -1, -1, -1);
    EXPECT_EQ(scale.ValueToOffset(150), 100);
    EXPECT_EQ(scale.ValueToOffset(100), 0);
    scale.SetScaleKind(kScaleGeometric);
    scale.SetValueRange(10, 1000, -1, -1, -1, -1, -1);
    EXPECT_EQ(scale.ValueToOffset(100), 100);  // one decade of two
    // Equal bounds: the unscaled logarithm difference plus 0.5.
    scale.SetValueRange(10, 10, -1, -1, -1, -1, -1);
    EXPECT_EQ(scale.ValueToOffset(100), 200);
}

TEST_F(GraphicsTest, LogScalesPutValuesAtOrBelowZeroOnTheBottom) {
    CQXLinear scale(nullptr);
    Layout(&scale);
    for (int kind : {kScaleGeometric, kScaleLogarithm}) {
        scale.SetScaleKind(kind);
        scale.SetValueRange(10, 1000, -1, -1, -1, -1, -1);
        EXPECT_EQ(scale.ValueToOffset(0), 0) << kind;
        EXPECT_EQ(scale.ValueToOffset(-5), 0) << kind;
        // A bound at or below zero leaves nothing to take the logarithm of.
        scale.SetValueRange(-10, 1000, -1, -1, -1, -1, -1);
        EXPECT_EQ(scale.ValueToOffset(100), 0) << kind;
        scale.SetValueRange(0, 0, -1, -1, -1, -1, -1);
        EXPECT_EQ(scale.ValueToOffset(100), 0) << kind;
    }
}

TEST_F(GraphicsTest, ValueToPointStaysOffTheEdges) {
    CQXLinear scale(nullptr);
    Layout(&scale);
    EXPECT_EQ(scale.ValueToPoint(0, 200).y, 51);   // top of the range: one inside
    EXPECT_EQ(scale.ValueToPoint(0, 0).y, 249);    // bottom: one inside
    EXPECT_EQ(scale.ValueToPoint(0, -50).y, 249);
    EXPECT_EQ(scale.ValueToPoint(50, 100), ui::Point(150, 150));
    // No width: every x is 0.
    scale.SetRect(ui::Rect(100, 50, 100, 250));
    scale.SetRange(0, 0, 0, 200);
    EXPECT_EQ(scale.ValueToPoint(50, 100).x, 0);
}

TEST_F(GraphicsTest, SetValueRangeKeepsWhatIsMarkedAsKept) {
    CQXLinear scale(nullptr);
    scale.SetValueRange(1, 2, 0.5, 1.5, 100, 2, 0);
    scale.SetValueRange(3, 4, -1.0, kNoValueDouble, -1, -1, -1);
    EXPECT_EQ(scale.GetBottomValue(), 3);
    EXPECT_EQ(scale.GetTopValue(), 4);
    EXPECT_EQ(scale.GetValueStep(), 0.5);
    EXPECT_EQ(scale.GetReference(), 1.5);
    EXPECT_EQ(scale.GetValueUnit(), 100);
    EXPECT_EQ(scale.GetValueDecimals(), 2);
}

TEST_F(GraphicsTest, DottedLinesNeedAColourAndStepOneWay) {
    CQXLinear scale(nullptr);
    Layout(&scale);
    MemoryCanvas canvas(320, 280);
    scale.BeginDraw(canvas.dc());
    const ColorProperty white{1, 0xFFFFFF, 0, 1, "w"};
    scale.DrawLine(110, 60, 150, 60, 4, nullptr);  // a step without an item draws nothing
    EXPECT_EQ(canvas.Count(ui::Rect(110, 60, 151, 61), 0xFFFFFF), 0);
    scale.DrawLine(110, 60, 150, 60, 4, &white);
    EXPECT_EQ(canvas.Count(ui::Rect(110, 60, 151, 61), 0xFFFFFF), 11);
    // A slanted line with a step is stepped vertically only, at its first x.
    scale.DrawLine(200, 100, 240, 120, 5, &white);
    EXPECT_EQ(canvas.Count(ui::Rect(200, 100, 201, 121), 0xFFFFFF), 5);
    EXPECT_EQ(canvas.Count(ui::Rect(201, 100, 241, 121), 0xFFFFFF), 0);
    scale.EndDraw();
}

TEST_F(GraphicsTest, HitTestLeavesMarkerStylesToTheCaller) {
    CQXLinear scale(nullptr);
    Layout(&scale);
    for (uint32_t flags : {0x10u, 0x20u, 0x40u})
        EXPECT_EQ(scale.CGraphics::HitTest(flags, ui::Point(0, 0), ui::Rect(), 0), 2);
    EXPECT_EQ(scale.CGraphics::HitTest(0x4, ui::Point(120, 70), ui::Rect(130, 80, 100, 60), 0), 1);
    EXPECT_EQ(scale.CGraphics::HitTest(0, ui::Point(150, 155), ui::Rect(100, 100, 200, 200), 0), 1);
    EXPECT_EQ(scale.CGraphics::HitTest(0, ui::Point(150, 180), ui::Rect(100, 100, 200, 200), 0), 0);
}

// An output line of five cells 50..90 at x 120..200 on a scale whose values are its pixels.
TEST_F(GraphicsTest, HitTestFormulaLineByStyle) {
    CQXLinear scale(nullptr);
    Layout(&scale);
    scale.SetValueRange(0, 200, -1, -1, -1, -1, -1);
    BarSlot slots[5];
    for (int i = 0; i < 5; ++i) slots[i].x = float(120 + 20 * i);
    CLineProperty line;
    line.Resize(5, 0);
    for (int i = 0; i < 5; ++i) line.cells[i] = 50.0 + 10 * i;
    struct Case {
        uint32_t flags;
        ui::Point point;
        int gap;  // the cell left without value, -1 none
        int expected;
    };
    const Case cases[] = {
        {0, {150, 185}, -1, 2},               // on the segment from cell 1 to cell 2
        {0, {150, 120}, -1, -1},              // far above it
        {0, {150, 185}, 1, -1},               // a gap breaks the line: no segment 1-2
        {0x10, {150, 185}, -1, -1},           // markers are never hit
        {0x20, {140, 190}, -1, -1},
        {0x40, {140, 190}, -1, -1},
        {0x4, {161, 200}, -1, 2},             // inside the column of cell 2
        {0x4, {150, 200}, -1, -1},            // between two columns
        {0x1, {140, 220}, -1, 1},             // on the stick of cell 1
        {0x8, {140, 220}, -1, 1},             // the stick first ...
        {0x8, {150, 185}, -1, 2},             // ... then the segment before it
        {kLineNotDrawn, {150, 185}, -1, -1},  // a line not drawn
        {kLineHitBands, {150, 185}, -1, -1},  // bands without day records
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) line.cells[i] = i == c.gap ? kNoValueDouble : 50.0 + 10 * i;
        scale.SetSelectedLine(-1);
        EXPECT_EQ(scale.HitTestFormulaLine(c.flags, slots, 5, line, 0, 5, 10, c.point.x, c.point.y,
                                           3, nullptr),
                  c.expected)
            << std::hex << c.flags << " at " << std::dec << c.point.x << "," << c.point.y;
        // A hit selects the line by its own index, so that it is drawn with its marks.
        EXPECT_EQ(scale.GetSelectedLine(), c.expected >= 0 ? 3 : -1) << std::hex << c.flags;
    }
    for (int i = 0; i < 5; ++i) line.cells[i] = 50.0 + 10 * i;
    scale.SetSelectedLine(-1);
    EXPECT_EQ(scale.HitTestFormulaLine(0x4000, slots, 5, line, 0, 5, 10, 150, 185, 3, nullptr), 2);
    EXPECT_EQ(scale.GetSelectedLine(), -1);  // 0x4000 only asks
    EXPECT_EQ(scale.HitTestFormulaLine(0, slots, 5, line, 5, 5, 10, 150, 185, 3, nullptr), -1);
}

TEST_F(GraphicsTest, FontHeightsFollowTheSmallerExtent) {
    CQXLinear scale(nullptr);
    scale.SetStyle(0);
    scale.SetMargins(Margins{});
    scale.SetRect(ui::Rect(0, 0, 100, 100));
    EXPECT_EQ(scale.CalcFontHeight(0), -15);
    scale.SetRect(ui::Rect(0, 0, 600, 600));
    EXPECT_EQ(scale.CalcFontHeight(0), -40);
}

TEST_F(GraphicsTest, NumberFormatsAndUnitTexts) {
    EXPECT_EQ(CGraphics::FormatNumber(0, 12.7), "13");
    EXPECT_EQ(CGraphics::FormatNumber(2, 3.14159), "3.14");
    EXPECT_EQ(CGraphics::UnitText(10000), "x万");
    EXPECT_EQ(CGraphics::UnitText(100000), "x10万");
    EXPECT_EQ(CGraphics::UnitText(10000000000LL), "越界");
}

TEST_F(GraphicsTest, ValidityAndSegmentChecks) {
    EXPECT_TRUE(AllIntsValid(1, 2, 3));
    EXPECT_FALSE(AllIntsValid(1, kNoValueInt));
    EXPECT_FALSE(AllIntsValid(kEmptyMaxInt));
    EXPECT_FALSE(AllFloatsValid(2147483647.0f));
    EXPECT_TRUE(IsNearEndpoint({10, 10}, {50, 50}, {11, 9}));
    EXPECT_FALSE(IsNearEndpoint({10, 10}, {50, 50}, {12, 10}));
    EXPECT_TRUE(IsNearSegment({0, 0}, {100, 100}, {50, 55}));
    EXPECT_FALSE(IsNearSegment({0, 0}, {100, 100}, {50, 60}));
    EXPECT_TRUE(IsNearSegment({5, 0}, {5, 100}, {5, 40}));
    EXPECT_FALSE(IsNearSegment({5, 0}, {5, 100}, {6, 40}));
}

TEST_F(GraphicsTest, ValueTextAtARow) {
    CQXLinear scale(nullptr);
    Layout(&scale);
    scale.SetValueRange(400000, 500000, 1, 0, 1000, 2, 0);
    std::string text;
    EXPECT_EQ(scale.ValueTextAtY(&text, ui::Point(150, 150)), 1);
    EXPECT_EQ(text, "450.00");
    EXPECT_EQ(scale.ValueTextAtY(&text, ui::Point(150, 260)), 0);  // below the plot
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace figures_test
