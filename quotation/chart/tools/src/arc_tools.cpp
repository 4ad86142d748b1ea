#include "tools/arc_tools.h"

#include <cmath>
#include <cstdlib>

#include "base/archive.h"

namespace chart_tools {

namespace {

constexpr RatioList kRadius{0.666666, 0.611111, 0.5, 0.388888, 0.333333};
// The tolerance of the ellipse test, in its product space.
constexpr long long kEllipseTolerance = 10000000;
// The tolerance of a semicircle test, in squared pixels.
constexpr double kCircleTolerance = 200;

}  // namespace

CDrawLArc::CDrawLArc(const ui::Rect& rect, DrawLineFigure* figure)
    : DrawTool(rect, figure, "ArcLine1") {
    ReadLineSettings(Section());
}

CMathBreakLine CDrawLArc::Segment(int) const { return MakeSegment(A(), B(), style); }

void CDrawLArc::DrawShape(ui::DC* dc) {
    const CMathBreakLine s = Segment(1);
    if (s.IsEmpty()) return;
    const int ax = s.First().x, ay = s.First().y, bx = s.Second().x, by = s.Second().y;
    const int dx = bx - ax, dy = by - ay;
    const int rx = std::abs(dx), ry = std::abs(dy);
    const int left = std::min(ax, bx + dx), right = std::max(ax, bx + dx);
    // Counter-clockwise: left to right through the bottom, or right to left through the top.
    if (dy >= 0)
        dc->Arc(bx - rx, ay - ry, bx + rx, ay + ry, left, ay, right, ay);
    else
        dc->Arc(bx - rx, ay - ry, bx + rx, ay + ry, right, ay, left, ay);
}

int CDrawLArc::HitTest(int x, int y, bool) {
    const ui::Point p(x, y);
    for (int i = 1; i <= 2; ++i)
        if (NearHandle(GetHandle(i), p)) return i;
    lastHit = p;
    const CMathBreakLine s = Segment(1);
    if (s.IsEmpty()) return 0;
    const long long ax = s.First().x, ay = s.First().y, bx = s.Second().x, by = s.Second().y;
    const long long dx = bx - ax, dy = by - ay;
    const long long e = dx * dx * dy * dy;
    const long long v = (x - bx) * (x - bx) * dy * dy + (y - ay) * (y - ay) * dx * dx;
    return e - kEllipseTolerance < v && v < e + kEllipseTolerance ? -1 : 0;
}

CDrawLRadiusArc::CDrawLRadiusArc(const ui::Rect& rect, DrawLineFigure* figure)
    : DrawTool(rect, figure, "ArcLine2"), ratios(kRadius) {
    ReadLineSettings(Section());
    ReadPercentValues(Section(), ratios.data(), kRatioCount);
}

CMathBreakLine CDrawLRadiusArc::Segment(int i) const {
    if (i != 1 && i != 2) return CMathBreakLine();
    return MakeSegment(A(), B(), style);
}

void CDrawLRadiusArc::DrawShape(ui::DC* dc) {
    const CMathBreakLine s = Segment(1);
    if (s.IsEmpty()) return;
    DrawSegment(dc, s);
    const int ax = s.First().x, ay = s.First().y;
    const double dx = s.Second().x - ax, dy = s.Second().y - ay;
    const int R = int(std::sqrt(dx * dx + dy * dy));
    for (double r : ratios) {
        if (r <= 0) continue;
        const int f = int(R * r);
        if (dy >= 0)
            dc->Arc(ax - f, ay - f, ax + f, ay + f, ax - f, ay, ax + f, ay);
        else
            dc->Arc(ax - f, ay - f, ax + f, ay + f, ax + f, ay, ax - f, ay);
    }
}

int CDrawLRadiusArc::HitTest(int x, int y, bool) {
    const ui::Point p(x, y);
    for (int i = 1; i <= 2; ++i)
        if (NearHandle(GetHandle(i), p)) return i;
    lastHit = p;
    const CMathBreakLine s = Segment(1);
    if (s.IsEmpty()) return 0;
    if (s.HitTest(p)) return -1;
    const long long ax = s.First().x, ay = s.First().y;
    const long long dx = s.Second().x - ax, dy = s.Second().y - ay;
    const double R2 = double(dx * dx + dy * dy);
    const double d2 = double((x - ax) * (x - ax) + (y - ay) * (y - ay));
    // The semicircles of the first five ratios; a ratio that is not positive draws none and
    // is not hit.
    for (int k = 0; k < 5; ++k) {
        const double r = ratios[size_t(k)];
        if (r <= 0) continue;
        const double c = r * r * R2;
        if (c - kCircleTolerance < d2 && d2 < c + kCircleTolerance) return -1;
    }
    return 0;
}

int CDrawLRadiusArc::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    ui::Rect r;
    if (!CornerPairBox(hit, x, y, &r)) return 0;
    const double w = r.left - r.right, h = r.top - r.bottom;
    radius = std::sqrt(w * w + h * h);
    return MoveRect(r, view);
}

void CDrawLRadiusArc::Serialize(base::Archive& ar) {
    CDrawLine::Serialize(ar);
    SerializeRatios(ar, &ratios);
    if (ar.IsStoring())
        ar << radius;
    else
        ar >> radius;
}

}  // namespace chart_tools
