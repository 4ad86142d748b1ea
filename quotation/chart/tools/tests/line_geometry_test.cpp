// The pixel geometry of the drawing tools: lines, crossings with the plot's borders, distances
// and the 3-pixel nearness of every hit test.
#include "tools/line_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(LineGeometryTest, VerticalAndHorizontalLinesAnswerOnlyTheirOwnAxis) {
    const CMathLine vertical(10, 5, 10, 50);
    int v = -7;
    EXPECT_TRUE(vertical.IsVertical());
    EXPECT_EQ(vertical.slope(), CMathLine::kVerticalSlope);
    EXPECT_EQ(vertical.GetY(10, &v), 0);
    ASSERT_EQ(vertical.GetX(999, &v), 1);
    EXPECT_EQ(v, 10);

    const CMathLine horizontal(0, 7, 40, 7);
    EXPECT_EQ(horizontal.GetX(7, &v), 0);
    ASSERT_EQ(horizontal.GetY(-300, &v), 1);
    EXPECT_EQ(v, 7);

    // A slope of the largest double from the point-and-slope form is vertical too.
    EXPECT_TRUE(CMathLine(3, 4, CMathLine::kVerticalSlope, 1).IsVertical());
    EXPECT_NEAR(CMathLine(0, 0, 0.7853981633974483, 0).slope(), 1.0, 1e-12);
}

TEST(LineGeometryTest, Crossings) {
    ui::Point p;
    struct Case {
        CMathLine a, b;
        int result;
        ui::Point point;
    } cases[] = {
        {CMathLine(0, 0, 10, 10), CMathLine(0, 10, 10, 0), 1, {5, 5}},
        {CMathLine(0, 0, 10, 10), CMathLine(0, 5, 10, 15), 0, {}},   // parallel
        {CMathLine(0, 0, 10, 10), CMathLine(0, 0, 10, 10), 0, {}},   // itself
        {CMathLine(4, 0, 4, 9), CMathLine(8, 0, 8, 9), 0, {}},       // two vertical
        {CMathLine(4, 0, 4, 9), CMathLine(0, 1, 10, 21), 1, {4, 9}}, // one vertical
        {CMathLine(0, 0, 3, 1), CMathLine(0, 2, 3, 0), 1, {2, 0}},   // truncated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersect(c.b, &p), c.result);
        if (c.result) {
            EXPECT_EQ(p, c.point);
        }
    }
}

TEST(LineGeometryTest, ClipToRectCountsTheBordersInTheirOrder) {
    const ui::Rect r(0, 0, 100, 100);
    ui::Point out[2];
    // The diagonal through two corners: the left and the top border both count the top-left.
    ASSERT_EQ(CMathLine(0, 0, 100, 100).ClipToRect(r, out), 2);
    EXPECT_EQ(out[0], ui::Point(0, 0));
    EXPECT_EQ(out[1], ui::Point(0, 0));
    // Touching only the bottom-left corner: the left border counts it, the bottom does not.
    ASSERT_EQ(CMathLine(0, 100, -50, 50).ClipToRect(r, out), 1);
    EXPECT_EQ(out[0], ui::Point(0, 100));
    EXPECT_EQ(out[1], ui::Point(0, 100));
    EXPECT_EQ(CMathLine(200, 0, 300, 50).ClipToRect(r, out), 0);
    // A sloped line through the inside: left then right border.
    ASSERT_EQ(CMathLine(0, 20, 100, 60).ClipToRect(r, out), 2);
    EXPECT_EQ(out[0], ui::Point(0, 20));
    EXPECT_EQ(out[1], ui::Point(100, 60));
    ASSERT_EQ(CMathLine(0, 30, 50, 30).ClipToRect(r, out), 2);
    EXPECT_EQ(out[0], ui::Point(0, 30));
    EXPECT_EQ(out[1], ui::Point(100, 30));
    EXPECT_EQ(CMathLine(0, 130, 50, 130).ClipToRect(r, out), 0);
    ASSERT_EQ(CMathLine(40, 0, 40, 5).ClipToRect(r, out), 2);
    EXPECT_EQ(out[0], ui::Point(40, 0));
    EXPECT_EQ(out[1], ui::Point(40, 100));
}

TEST(LineGeometryTest, SegmentHitsWithinThreePixelsInsideItsRanges) {
    const CMathBreakLine flat(10, 50, 90, 50);
    EXPECT_TRUE(flat.HitTest(ui::Point(50, 52)));
    EXPECT_FALSE(flat.HitTest(ui::Point(50, 53)));
    EXPECT_TRUE(flat.HitTest(ui::Point(50, 48)));
    const CMathBreakLine sloped(0, 0, 40, 40);
    EXPECT_TRUE(sloped.HitTest(ui::Point(20, 21)));
    // On the line's extension beyond both ends: outside both ranges.
    EXPECT_FALSE(sloped.HitTest(ui::Point(60, 60)));
    EXPECT_FALSE(sloped.HitTest(ui::Point(-5, -5)));
    EXPECT_TRUE(CMathBreakLine().IsEmpty());
    EXPECT_FALSE(CMathBreakLine(0, 0, 0, 1).IsEmpty());
}

TEST(LineGeometryTest, SignedDistanceAndPointsAlongALine) {
    const CMathLine flat(0, 50, 100, 50);
    EXPECT_EQ(flat.GetDistance(ui::Point(30, 60)), 10);   // below
    EXPECT_EQ(flat.GetDistance(ui::Point(30, 40)), -10);  // above
    const CMathLine vertical(20, 0, 20, 100);
    EXPECT_EQ(vertical.GetDistance(ui::Point(25, 3)), 5);
    const CMathLine sloped(0, 0, 100, 100);
    // The sign follows the point's x against the foot of the perpendicular.
    EXPECT_GT(sloped.GetDistance(ui::Point(60, 40)), 0);
    EXPECT_LT(sloped.GetDistance(ui::Point(40, 60)), 0);
    EXPECT_EQ(sloped.GetDistance(ui::Point(60, 40)), 14);

    ui::Point p;
    flat.GetPointAtDistance(&p, 20, nullptr);
    EXPECT_EQ(p, ui::Point(20, 50));
    vertical.GetPointAtDistance(&p, -7, nullptr);
    EXPECT_EQ(p, ui::Point(20, -7));
    // A start point on the line is taken; one 3 or more pixels off it is not.
    const ui::Point on(40, 51), off(40, 53);
    flat.GetPointAtDistance(&p, 10, &on);
    EXPECT_EQ(p, ui::Point(50, 51));
    flat.GetPointAtDistance(&p, 10, &off);
    EXPECT_EQ(p, ui::Point(10, 50));

    CMathLine perpendicular;
    flat.GetPerpendicular(&perpendicular, nullptr);
    EXPECT_TRUE(perpendicular.IsVertical());
    vertical.GetPerpendicular(&perpendicular, nullptr);
    EXPECT_EQ(perpendicular.slope(), 0.0);
    sloped.GetPerpendicular(&perpendicular, nullptr);
    EXPECT_DOUBLE_EQ(perpendicular.slope(), -1.0);
}

TEST(LineGeometryTest, MarkerIconIndex) {
    const struct {
        uint8_t kind;
        uint16_t flags;
        int index;
    } cases[] = {{0, 0, 91}, {1, 0, 92}, {2, 0, 93}, {0, 0x100, 94}, {1, 0x100, 95},
                 {2, 0x1FF, 96}, {7, 0x100, 91}, {3, 0, 91}};
    for (const auto& c : cases) EXPECT_EQ(GetMarkerIconIndex(c.kind, c.flags), c.index);
}

}  // namespace
