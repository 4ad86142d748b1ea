/*
 * Draws fans of ratio lines between two anchor points. Segment maps a number to one line, computed
 * in data coordinates, and drawing and hit testing both go through that numbering. The speed line
 * reuses the Gann line's numbering, settings and storage but fills fewer of its slots.
 */
#include "tools/fan_tools.h"

#include "base/archive.h"
#include "ui/input.h"

namespace chart_tools {

namespace {

constexpr RatioList kGann{0.125, 0.25, 0.333, 0.5};
constexpr RatioList kSpeed{0.5, 0.75};

}  // namespace

CDrawLGannLine::CDrawLGannLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLGannLine(rect, figure, "spline", kGann) {}

// The defaults are in place before the stored percentages are read over them. Shape caching is
// switched on here, so the speed line gets it too.
CDrawLGannLine::CDrawLGannLine(const ui::Rect& rect, DrawLineFigure* figure,
                               std::string_view section, const RatioList& defaults)
    : DrawTool(rect, figure, section), ratios(defaults) {
    SetShapeCached(true);
    style |= kLineRightOpen;
    ReadLineSettings(section);
    ReadPercentValues(section, ratios.data(), kRatioCount);
}

int CDrawLGannLine::GetHandleCursor(int hit) const {
    if (hit == 1 || hit == 2) return ui::IDC_SIZENWSE;
    return hit < 0 ? ui::IDC_SIZEALL : ui::IDC_ARROW;
}

// With n used ratios the numbers are: 1 to 4 the box, then n levels, n uprights, n rays to the
// side at x2, n rays to the side at y2, and the diagonal. For n = 4 the last is 21, and number 14
// is the ray with r(1). Used ratios must come first in the list, since n is a count and not a
// position.
CMathBreakLine CDrawLGannLine::Segment(int i) const {
    const int n = CountRatios(ratios);
    const double x1 = points[0].position, y1 = points[0].value;
    const double x2 = points[1].position, y2 = points[1].value;
    const double dx = x2 - x1, dy = y2 - y1;
    auto r = [&](int k) { return k >= 0 && k < kRatioCount ? ratios[size_t(k)] : 0.0; };
    switch (i) {
        case 1: return MakeSegment({x1, y1}, {x2, y1}, 0);
        case 2: return MakeSegment({x2, y1}, {x2, y2}, 0);
        case 3: return MakeSegment({x2, y2}, {x1, y2}, 0);
        case 4: return MakeSegment({x1, y2}, {x1, y1}, 0);
        default: break;
    }
    if (i >= 5 && i <= n + 4) {
        const double y = y1 + r(i - 5) * dy;
        return MakeSegment({x1, y}, {x2, y}, 0);
    }
    if (i >= n + 5 && i <= 2 * n + 4) {
        const double x = x1 + r(i - n - 5) * dx;
        return MakeSegment({x, y1}, {x, y2}, 0);
    }
    // Passing style lets the rays run on past the box; the box, grid lines and diagonal pass 0 and
    // end at their points.
    if (i >= 2 * n + 5 && i <= 3 * n + 4)
        return MakeSegment({x1, y1}, {x2, y1 + r(i - 2 * n - 5) * dy}, style);
    if (i >= 3 * n + 5 && i <= 4 * n + 4)
        return MakeSegment({x1, y1}, {x1 + r(i - 3 * n - 5) * dx, y2}, style);
    if (i == 4 * n + 5) return MakeSegment({x1, y1}, {x2, y2}, 0);
    return CMathBreakLine();
}

void CDrawLGannLine::DrawShape(ui::DC* dc) {
    const int count = 4 * CountRatios(ratios) + 5;
    for (int i = 1; i <= count; ++i) DrawSegment(dc, Segment(i));
}

// A position outside the plot is refused before lastHit is touched, so a line drag catches up with
// the whole distance once the mouse is back inside.
int CDrawLGannLine::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    if (!figure || !figure->GetPlotRect().PtInRect(ui::Point(x, y))) return 0;
    return MoveCornerPair(hit, x, y, view);
}

void CDrawLGannLine::Serialize(base::Archive& ar) {
    CDrawLine::Serialize(ar);
    SerializeRatios(ar, &ratios);
}

CDrawLSpeedLine::CDrawLSpeedLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLGannLine(rect, figure, "JqrSpeedLine", kSpeed) {}

// Keeps the Gann numbering but leaves the unused slots empty: with two ratios, 9 and 10 are the
// rays and 13 is the main line, which here follows style and can extend.
CMathBreakLine CDrawLSpeedLine::Segment(int i) const {
    const int n = CountRatios(ratios);
    const LineDataPoint a = A(), b = B();
    if (i >= 2 * n + 5 && i <= 3 * n + 4) {
        const int k = i - 2 * n - 5;
        return MakeSegment(a, {b.position, a.value + ratios[size_t(k)] * (b.value - a.value)},
                           style);
    }
    if (i == 4 * n + 5) return MakeSegment(a, b, style);
    return CMathBreakLine();
}

void CDrawLSpeedLine::DrawShape(ui::DC* dc) {
    const int count = 4 * CountRatios(ratios) + 5;
    // Number 0 matches no slot, so it gives an empty line that DrawSegment skips.
    for (int i = 0; i <= count; ++i) DrawSegment(dc, Segment(i));
}

}  // namespace chart_tools
