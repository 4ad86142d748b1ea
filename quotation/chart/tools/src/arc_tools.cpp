#include "tools/arc_tools.h"

#include <algorithm>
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

// Half of the axis-parallel ellipse around (cx, cy), the lower (screen) half or the upper one,
// from its left end to its right end as a polyline of a few pixels a step.
void DrawHalfEllipse(ui::DC* dc, int cx, int cy, int rx, int ry, bool lower) {
    if (rx <= 0 && ry <= 0) return;
    const int steps = int(std::clamp((static_cast<long long>(rx) + ry) / 3, 8LL, 720LL));
    const double pi = 3.14159265358979323846;
    dc->MoveTo(cx - rx, cy);
    for (int i = 1; i <= steps; ++i) {
        const double t = pi - pi * i / steps;
        const int x = cx + int(std::lround(std::cos(t) * rx));
        const int dy = int(std::lround(std::sin(t) * ry));
        dc->LineTo(x, lower ? cy + dy : cy - dy);
    }
}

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
    // The half on anchor 2's side of anchor 1's level: from anchor 1 through anchor 2 to anchor
    // 1 mirrored about anchor 2's x.
    DrawHalfEllipse(dc, bx, ay, std::abs(dx), std::abs(dy), dy >= 0);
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
        const int f = ToInt(R * r);
        DrawHalfEllipse(dc, ax, ay, f, f, dy >= 0);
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
