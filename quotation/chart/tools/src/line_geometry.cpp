/*
 * Does the pixel geometry for the line tools: crossings, clipping, signed distances and hit tests.
 * A line is an anchor point plus a slope, with kVerticalSlope and a flag marking the vertical
 * case, which the formulas handle apart. Results are computed in double and cut to whole pixels by
 * Trunc. GetDistance and GetPointAtDistance share one sign convention, so a distance measured from
 * a line can be laid off again along its perpendicular.
 */
#include "tools/line_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Pixels far beyond any screen are kept at this distance, so that sums of them never overflow.
constexpr double kPixelLimit = 1 << 29;

int Trunc(double v) {
    // Only NaN differs from itself. The clamp has to come before the cast, as converting a double
    // outside the int range is undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

bool Between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

CMathLine::CMathLine(int x1, int y1, int x2, int y2) : anchorX_(x1), anchorY_(y1) {
    if (x1 == x2) {
        vertical_ = 1;
        slope_ = kVerticalSlope;
    } else {
        slope_ = double(y2 - y1) / double(x2 - x1);
    }
}

// The value is a slope if isSlope is set, otherwise an angle in radians. Passing kVerticalSlope
// yields a vertical line, so a slope read from one line can build a parallel one.
CMathLine::CMathLine(int x, int y, double value, int isSlope) : anchorX_(x), anchorY_(y) {
    slope_ = isSlope ? value : std::tan(value);
    vertical_ = slope_ == kVerticalSlope ? 1 : 0;
}

int CMathLine::GetY(int x, int* y) const {
    if (vertical_) return 0;
    *y = Trunc(double(x - anchorX_) * slope_ + anchorY_);
    return 1;
}

int CMathLine::GetX(int y, int* x) const {
    if (vertical_) {
        *x = anchorX_;
        return 1;
    }
    if (slope_ == 0.0) return 0;
    *x = Trunc(double(y - anchorY_) / slope_ + anchorX_);
    return 1;
}

int CMathLine::Intersect(const CMathLine& o, ui::Point* out) const {
    if (vertical_ && o.vertical_) return 0;
    if (vertical_ || o.vertical_) {
        const CMathLine& v = vertical_ ? *this : o;
        const CMathLine& other = vertical_ ? o : *this;
        int y = 0;
        other.GetY(v.anchorX_, &y);
        *out = ui::Point(v.anchorX_, y);
        return 1;
    }
    if (slope_ == o.slope_) return 0;
    const double k1 = slope_, k2 = o.slope_;
    // Solves k1 * (X - x1) + y1 = k2 * (X - x2) + y2 for X. Slope 1 through (0,0) and slope -1
    // through (10,0) give X = 10 / 2 = 5 and Y = 5.
    const double X = (k1 * anchorX_ - k2 * o.anchorX_ + double(o.anchorY_ - anchorY_)) / (k1 - k2);
    const double Y = k1 * (X - anchorX_) + anchorY_;
    *out = ui::Point(Trunc(X), Trunc(Y));
    return 1;
}

int CMathLine::ClipToRect(const ui::Rect& r, ui::Point out[2]) const {
    if (!vertical_ && slope_ == 0.0) {
        if (anchorY_ < std::min(r.top, r.bottom) || anchorY_ > std::max(r.top, r.bottom)) return 0;
        out[0] = ui::Point(r.left, anchorY_);
        out[1] = ui::Point(r.right, anchorY_);
        return 2;
    }
    if (vertical_) {
        if (anchorX_ < std::min(r.left, r.right) || anchorX_ > std::max(r.left, r.right)) return 0;
        out[0] = ui::Point(anchorX_, r.top);
        out[1] = ui::Point(anchorX_, r.bottom);
        return 2;
    }
    // Each border is tested in turn. For the rectangle 0,0 to 100,50 and slope 0.5 through (0,20),
    // the left border gives (0,20) and the bottom one (60,50).
    int found = 0;
    auto take = [&](ui::Point p) {
        if (found < 2) out[found] = p;
        ++found;
    };
    int v = 0;
    if (GetY(r.left, &v) && Between(v, r.top, r.bottom)) take(ui::Point(r.left, v));
    if (GetX(r.top, &v) && Between(v, r.left, r.right)) take(ui::Point(v, r.top));
    if (GetY(r.right, &v) && Between(v, r.top, r.bottom)) take(ui::Point(r.right, v));
    // The bottom border leaves out its low end, which the left or right border counted.
    if (GetX(r.bottom, &v) && v > std::min(r.left, r.right) && v <= std::max(r.left, r.right))
        take(ui::Point(v, r.bottom));
    if (found == 1) out[1] = out[0];
    return std::min(found, 2);
}

// The result is signed: positive below a horizontal line, and to the right of a vertical or
// slanted one. For slope 1 through the origin, (10,0) has its foot at (5,5) and the distance 7.
int CMathLine::GetDistance(ui::Point p) const {
    if (!vertical_ && slope_ == 0.0) return p.y - anchorY_;
    if (vertical_) return p.x - anchorX_;
    const CMathLine perpendicular(p.x, p.y, -1.0 / slope_, 1);
    ui::Point foot;
    if (!Intersect(perpendicular, &foot)) return 0;
    const double dx = double(foot.x - p.x), dy = double(foot.y - p.y);
    double d = std::sqrt(dx * dx + dy * dy);
    if (p.x < foot.x) d = -d;
    return Trunc(d);
}

bool CMathLine::IsNearPoint(ui::Point p) const { return std::abs(GetDistance(p)) < kNearPixels; }

void CMathLine::GetPerpendicular(CMathLine* out, const ui::Point* through) const {
    const ui::Point p = through ? *through : ui::Point(anchorX_, anchorY_);
    double k;
    if (!vertical_ && slope_ == 0.0)
        k = kVerticalSlope;
    else if (vertical_)
        k = 0.0;
    else
        k = -1.0 / slope_;
    *out = CMathLine(p.x, p.y, k, 1);
}

void CMathLine::GetPointAtDistance(ui::Point* out, double d, const ui::Point* from) const {
    const ui::Point start =
        from && IsNearPoint(*from) ? *from : ui::Point(anchorX_, anchorY_);
    if (vertical_) {
        *out = ui::Point(start.x, start.y + Trunc(d));
        return;
    }
    // A step of t in x covers t * sqrt(1 + slope * slope) along the line. Distance 5 at slope 0.75
    // gives t = 4, a move of 4 right and 3 down.
    double t = std::sqrt(d * d / (slope_ * slope_ + 1.0));
    if (d < 0) t = -t;
    *out = ui::Point(start.x + Trunc(t + 0.5), start.y + Trunc(t * slope_ + 0.5));
}

CMathBreakLine::CMathBreakLine(int x1, int y1, int x2, int y2)
    : CMathLine(x1, y1, x2, y2), ends_(x1, y1, x2, y2) {}

bool CMathBreakLine::HitTest(ui::Point p) const {
    const bool inX = Between(p.x, ends_.left, ends_.right);
    const bool inY = Between(p.y, ends_.top, ends_.bottom);
    // One matching range is enough, since a nearly vertical segment has almost no width and would
    // otherwise miss points just beside it.
    return (inX || inY) && IsNearPoint(p);
}

int GetMarkerIconIndex(uint8_t kind, uint16_t flags) {
    if (kind > 2) return 91;
    // Gives 91 to 93, or 94 to 96 when bit 0x100 is set.
    return 91 + kind + ((flags & 0x100) ? 3 : 0);
}
