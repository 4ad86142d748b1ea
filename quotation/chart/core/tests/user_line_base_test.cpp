// The base of the user drawing tools on a figure that maps data points one to one.
#include "chart/user_line_base.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/archive.h"
#include "base/file.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "chart_test_env.h"
#include "ui/keys.h"

namespace {

// Exercises the base of the drawn lines through a minimal concrete line, on a figure whose data
// points equal its screen points, so expected coordinates can be worked out by hand. A line takes
// its data points and value range from the figure, and key presses and moves change its rectangle
// and data points together. GoogleTest builds a new fixture for each test, so the repaint counters
// start at zero every time.
class IdentityFigure : public DrawLineFigure {
  public:
    LineDataPoint ScreenToDataPoint(ui::Point p) override { return {double(p.x), double(p.y)}; }
    ui::Point DataPointToScreen(const LineDataPoint& d) override {
        return ui::Point(int(d.position), int(d.value));
    }
    void GetValueRange(double* high, double* low) const override {
        *high = 120.7;
        *low = 10.2;
    }
    ui::Rect GetPlotRect() const override { return ui::Rect(0, 0, 200, 100); }
    ui::Rect GetAxisRect() const override { return ui::Rect(0, 0, 200, 100); }
    bool IsCurrentDrawing(const CDrawLine*) const override { return false; }
    void Repaint(const ui::Rect&) override { ++repaints; }
    int repaints = 0;
};

class CountingView : public DrawLineView {
  public:
    void Repaint(const ui::Rect&) override { ++repaints; }
    int repaints = 0;
};

class TrendLine : public CDrawLine {
  public:
    using CDrawLine::CDrawLine;
    bool GetSegment(LineSegment* out, int n) const override {
        // Segments are numbered from 1 and this line has just one, so any other number answers
        // false.
        if (n != 1) return false;
        *out = LineSegment{ui::Point(rect.left, rect.top), ui::Point(rect.right, rect.bottom), false};
        return true;
    }
    void DrawShape(ui::DC* dc) override {
        dc->MoveTo(rect.left, rect.top);
        dc->LineTo(rect.right, rect.bottom);
    }
};

class UserLineTest : public ChartCoreTest {
  protected:
    IdentityFigure figure_;
    CountingView view_;
};

TEST_F(UserLineTest, NewLineDefaultsAndDataPoints) {
    TrendLine line(ui::Rect(10, 20, 60, 70), &figure_);
    EXPECT_EQ(line.colour, 0x0000FFu);
    EXPECT_EQ(line.penStyle, ui::PS_SOLID);
    EXPECT_EQ(line.penWidthX, 1);
    EXPECT_EQ(line.nudgeStep, 4);
    EXPECT_FALSE(line.style & (kLineLeftOpen | kLineRightOpen));
    // The second data point is the rectangle's right bottom corner, (60, 70), passed through the
    // figure.
    EXPECT_EQ(line.points[1].position, 60);
    EXPECT_EQ(line.valueHigh, 120);
    EXPECT_EQ(line.valueLow, 10);
}

TEST_F(UserLineTest, KeysMoveStretchAndStep) {
    TrendLine line(ui::Rect(10, 20, 60, 70), &figure_);
    // Forty presses are more than the range needs, so the step must stop at its upper limit of 30;
    // the same number of the opposite key brings it back to the floor of 4.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(line.OnViewKeyDown(0x6B, false, &view_), 1);
    EXPECT_EQ(line.nudgeStep, 30);
    for (int i = 0; i < 40; ++i) line.OnViewKeyDown(0xBD, false, &view_);
    EXPECT_EQ(line.nudgeStep, 4);
    // With the flag set, the right arrow shifts the end point alone by the step of 4, from 60 to
    // 64.
    EXPECT_EQ(line.OnViewKeyDown(0x27, true, &view_), 1);
    EXPECT_EQ(line.rect, ui::Rect(10, 20, 64, 70));  // only the end point
    EXPECT_EQ(line.points[1].position, 64);
    // Without the flag the up arrow carries the whole line: top 20 becomes 16 and bottom 70
    // becomes 66.
    EXPECT_EQ(line.OnViewKeyDown(0x26, false, &view_), 1);
    EXPECT_EQ(line.rect, ui::Rect(10, 16, 64, 66));
    EXPECT_EQ(line.OnViewKeyDown(0x41, false, &view_), 0);
    // A line without a figure has nothing to map its points with, and the key is reported as not
    // handled.
    TrendLine loose(ui::Rect(1, 1, 5, 5), nullptr);
    EXPECT_EQ(loose.OnViewKeyDown(0x25, false, &view_), 0);
}

TEST_F(UserLineTest, HitsHandlesSegmentsAndHiddenLines) {
    TrendLine line(ui::Rect(10, 10, 110, 60), &figure_);
    // The answers tell the parts apart: 1 is the start handle, 2 the end handle, -1 the body
    // between them and 0 a miss.
    EXPECT_EQ(line.HitTest(11, 11, false), 1);
    EXPECT_EQ(line.HitTest(109, 59, false), 2);
    // The line falls one pixel for every two across, so x = 60 gives y = 10 + 50 / 2 = 35, a point
    // on the body. The drag offset is measured from the start point: (60 - 10, 35 - 10).
    EXPECT_EQ(line.HitTest(60, 35, true), -1);
    EXPECT_EQ(line.dragOffset, ui::Point(50, 25));
    // At x = 60 the line is at y = 35, so this point is 15 pixels below it, too far for a hit.
    EXPECT_EQ(line.HitTest(60, 50, false), 0);
    EXPECT_TRUE(line.Intersects(ui::Rect(0, 0, 20, 20)));
    line.style |= kLineHidden;
    EXPECT_FALSE(line.Intersects(ui::Rect(0, 0, 200, 100)));
}

TEST_F(UserLineTest, OpenEndsReachThePlotEdge) {
    TrendLine line(ui::Rect(50, 50, 100, 75), &figure_);
    line.style |= kLineRightOpen;
    ui::Rect display;
    line.GetDisplayRect(&display);
    // The display rectangle runs to the plot's far corner, which is more than the line itself
    // covers.
    EXPECT_EQ(display, ui::Rect(50, 50, 200, 100));
    const LineSegment s = line.GetExtendedSegment(line.points[0], line.points[1], kLineRightOpen);
    ASSERT_FALSE(s.empty);
    EXPECT_EQ(s.a, ui::Point(50, 50));
    // The slope is 25 / 50, so y reaches the bottom edge of 100 at x = 150, before the right edge
    // of 200 is met.
    EXPECT_EQ(s.b, ui::Point(150, 100));
    const LineSegment both =
        line.GetExtendedSegment(line.points[0], line.points[1], kLineLeftOpen | kLineRightOpen);
    // Extended backwards, the line meets the left edge at y = 50 - 50 / 2 = 25.
    EXPECT_EQ(both.a, ui::Point(0, 25));
    // Both points lie beyond the 200 by 100 plot and no end is open, so nothing is left to draw.
    const LineSegment outside = line.GetExtendedSegment({300, 300}, {400, 350}, 0);
    EXPECT_TRUE(outside.empty);
}

TEST_F(UserLineTest, SavingAndLoadingRestoresTheFields) {
    TrendLine line(ui::Rect(10, 20, 60, 70), &figure_);
    line.penStyle = ui::PS_DOT;
    line.colour = 0x123456;
    line.nudgeStep = 9;
    std::strcpy(line.toolText, "文字");
    line.toolCommand = 30112;
    line.transient = 5;
    std::string bytes;
    {
        base::Archive ar(&bytes);
        line.Serialize(ar);
        // The archive is closed before the bytes are read back, so that the stored image is
        // complete.
        ar.Close();
    }
    // The copy has no figure, so its points and value range can come from the archive alone.
    TrendLine copy(ui::Rect(), nullptr);
    // A value other than 0 is planted here to show that loading resets this field; neither the 7
    // nor the saved 5 may survive.
    copy.transient = 7;
    base::Archive in{std::string_view(bytes)};
    copy.Serialize(in);
    EXPECT_EQ(copy.penStyle, ui::PS_DOT);
    EXPECT_EQ(copy.colour, 0x123456u);
    EXPECT_EQ(copy.points[1].value, 70);
    EXPECT_EQ(copy.nudgeStep, 9);
    EXPECT_STREQ(copy.toolText, "文字");
    EXPECT_EQ(copy.toolCommand, 30112);
    EXPECT_EQ(copy.valueHigh, 120);
    EXPECT_EQ(copy.transient, 0);
    // Forty bytes are less than a whole line, and a load that runs out of data must throw instead
    // of ending quietly.
    base::Archive cut{std::string_view(bytes).substr(0, 40)};
    EXPECT_THROW(copy.Serialize(cut), base::ArchiveException);
}

TEST_F(UserLineTest, ProfileSettingsAndRatios) {
    ASSERT_TRUE(base::AtomicReplaceFile(GetPrivateProfilePath(), "[trendline]\r\nLeftOpen=2\r\n"));
    TrendLine line(ui::Rect(10, 20, 60, 70), &figure_);
    // The flag is set beforehand, so the read has to clear it and not just leave it alone.
    line.style |= kLineLeftOpen;
    line.ReadLineSettings("trendline");
    EXPECT_FALSE(line.style & kLineLeftOpen);  // only "1" opens it
    line.colour = 255;
    line.style |= kLineRightOpen;
    EXPECT_EQ(line.WriteLineSettings("trendline"), 1);
    TrendLine other(ui::Rect(), nullptr);
    other.ReadLineSettings("trendline");
    EXPECT_EQ(other.colour, 255u);
    EXPECT_TRUE(other.style & kLineRightOpen);

    const double ratios[3] = {0.382, 0, 0.618};
    line.WritePercentValues("trendline", ratios, 3);
    // The nines mark unread slots. The zero ratio is dropped, 0.618 closes the gap into slot 1,
    // and the remaining slots are set to 0.
    double read[4] = {9, 9, 9, 9};
    line.ReadPercentValues("trendline", read, 4);
    EXPECT_DOUBLE_EQ(read[0], 0.382);
    EXPECT_DOUBLE_EQ(read[1], 0.618);
    EXPECT_EQ(read[2], 0);
    EXPECT_EQ(read[3], 0);
    // A section without a list of its own leaves the defaults.
    double defaults[2] = {0.5, 0.75};
    line.ReadPercentValues("LongLine", defaults, 2);
    EXPECT_DOUBLE_EQ(defaults[0], 0.5);
    EXPECT_DOUBLE_EQ(defaults[1], 0.75);
}

TEST_F(UserLineTest, DrawsIntoTheFigureAndMoves) {
    TrendLine line(ui::Rect(10, 10, 110, 60), &figure_);
    ui::DC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ui::Bitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 200, 100));
    dc.SelectObject(bitmap.handle());
    line.Draw(&dc, ui::Rect(0, 0, 200, 100));
    EXPECT_EQ(dc.GetPixel(60, 35), 0x0000FFu);
    line.style |= kLineHidden;
    // Wipes the first drawing, otherwise its red pixel would still be there after the hidden line
    // is skipped.
    dc.FillSolidRect(ui::Rect(0, 0, 200, 100), 0);
    line.Draw(&dc, ui::Rect(0, 0, 200, 100));
    EXPECT_EQ(dc.GetPixel(60, 35), 0u);

    // A move to the same rectangle, or one without a view, is refused and answers 0.
    EXPECT_EQ(line.MoveRect(line.rect, &view_), 0);
    EXPECT_EQ(line.MoveRect(ui::Rect(0, 0, 50, 50), nullptr), 0);
    EXPECT_EQ(line.MoveRect(ui::Rect(0, 0, 50, 50), &view_), 1);
    EXPECT_EQ(line.points[1].position, 50);
    // Moves repaint through the figure, not the view passed in; the count covers the whole test,
    // so a repaint by a refused move would show here too.
    EXPECT_EQ(figure_.repaints, 2);
}

}  // namespace
