// The pixel geometry of the drawing tools: an infinite straight line and a segment, in integer
// screen pixels (y downwards) with a floating-point slope. Hit tests of drawn lines, the
// extension of a line to the plot's borders, crossings, perpendiculars and parallels.
#pragma once

#include <cstdint>

#include "ui/types.h"

class CMathLine {
  public:
    // The slope a vertical line holds.
    static constexpr double kVerticalSlope = 1.7976931348623157e308;
    // The distance below which a point lies on a line: the one hit tolerance of drawn lines.
    static constexpr int kNearPixels = 3;

    // The empty line: horizontal through the origin.
    CMathLine() = default;
    // The line through two points, anchored at the first.
    CMathLine(int x1, int y1, int x2, int y2);
    // The line through a point with a slope (isSlope) or an angle in radians.
    CMathLine(int x, int y, double value, int isSlope);

    int anchorX() const { return anchorX_; }
    int anchorY() const { return anchorY_; }
    double slope() const { return slope_; }
    bool IsVertical() const { return vertical_ != 0; }

    // 0 for a vertical line.
    int GetY(int x, int* y) const;
    // 0 for a horizontal line.
    int GetX(int y, int* x) const;
    // 0 for parallel (and identical) lines.
    int Intersect(const CMathLine& other, ui::Point* out) const;
    // The crossings with the rectangle's borders, tried left, top, right, bottom; the first two
    // are stored (one found: both the same). The number found, at most 2.
    int ClipToRect(const ui::Rect& rect, ui::Point out[2]) const;
    // Signed: below a horizontal line, right of a vertical one, else by x against the foot of
    // the perpendicular.
    int GetDistance(ui::Point p) const;
    bool IsNearPoint(ui::Point p) const;
    // Through the point (null: the anchor) at right angles.
    void GetPerpendicular(CMathLine* out, const ui::Point* through) const;
    // The point `distance` pixels along the line from `from` (when it lies on the line) or the
    // anchor.
    void GetPointAtDistance(ui::Point* out, double distance, const ui::Point* from) const;

  protected:
    int32_t anchorX_ = 0;
    int32_t anchorY_ = 0;
    double slope_ = 0.0;
    int32_t vertical_ = 0;
};

class CMathBreakLine : public CMathLine {
  public:
    // The empty segment.
    CMathBreakLine() = default;
    CMathBreakLine(int x1, int y1, int x2, int y2);
    CMathBreakLine(ui::Point a, ui::Point b) : CMathBreakLine(a.x, a.y, b.x, b.y) {}

    ui::Rect GetEndPoints() const { return ends_; }
    ui::Point First() const { return ui::Point(ends_.left, ends_.top); }
    ui::Point Second() const { return ui::Point(ends_.right, ends_.bottom); }
    bool IsEmpty() const {
        return ends_.left == 0 && ends_.top == 0 && ends_.right == 0 && ends_.bottom == 0;
    }
    // Within the segment's x range or its y range (ends included), and near the line.
    bool HitTest(ui::Point p) const;

  private:
    ui::Rect ends_;
};

// The picture of a chart marker in the chart's image list: kinds 0, 1 and 2 give 91 to 93, each
// 3 more with flag 0x100; any other kind 91.
int GetMarkerIconIndex(uint8_t kind, uint16_t flags);
