/*
 * Draws tools that divide the range between two anchors by a list of ratios. The periodic and
 * Fibonacci tools place vertical lines at multiples of the bar distance; the percent, wave band
 * and golden tools place horizontal levels between or beyond the two anchor values. In both
 * families Segment turns an index into a line, and DrawShape loops over the indexes and adds
 * labels. The derived tools mainly swap the section name, the default ratios, the labels and the
 * dragging rules.
 */
#include "tools/ratio_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "figures/minute_figure.h"
#include "ui/gdi.h"
#include "ui/input.h"

namespace chart_tools {

namespace {

constexpr RatioList kPeriodic{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr RatioList kFibonacci{1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233};
// Entries not listed are zero, and the percent family treats a ratio of zero or less as an unused
// slot.
constexpr RatioList kPercent{0.125, 0.25, 0.33, 0.375, 0.5, 0.625, 0.667, 0.75, 0.875};
constexpr RatioList kWaveBand{0.25, 0.33, 0.5};
constexpr RatioList kGolden{0.236, 0.382, 0.5, 0.618, 1.618, 2.618};

std::string Printf(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

void DrawLabel(ui::DC* dc, const std::string& text, ui::Rect box, ui::COLORREF colour) {
    const ui::COLORREF old = dc->SetTextColor(colour);
    dc->DrawText(text, &box, ui::DT_LEFT | ui::DT_TOP | ui::DT_SINGLELINE | ui::DT_NOCLIP);
    dc->SetTextColor(old);
}

}  // namespace

// ---- periodic ----

CDrawLPeriodicLine::CDrawLPeriodicLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLPeriodicLine(rect, figure, "dengbi", kPeriodic) {}

// The defaults are in place before ReadPercentValues is handed the array, so the order of these
// steps matters.
CDrawLPeriodicLine::CDrawLPeriodicLine(const ui::Rect& rect, DrawLineFigure* figure,
                                       std::string_view section, const RatioList& defaults)
    : DrawTool(rect, figure, section), ratios(defaults) {
    SetShapeCached(true);
    style |= kLineLeftOpen | kLineRightOpen;
    ReadLineSettings(section);
    ReadPercentValues(section, ratios.data(), kRatioCount);
}

int CDrawLPeriodicLine::GetHandleCursor(int hit) const {
    if (hit == 1 || hit == 2) return ui::IDC_SIZENWSE;
    return hit < 0 ? ui::IDC_SIZEALL : ui::IDC_SIZENS;
}

// Indexes 1 and 2 are the anchors. Later ones start at ratios[1], since a first ratio of 1 would
// only repeat anchor 2. With anchors at bars 10 and 15, index 3 has ratio 2 and lies at bar 20,
// index 4 at bar 25.
CMathBreakLine CDrawLPeriodicLine::Segment(int i) const {
    const LineDataPoint a = A(), b = B();
    double x;
    if (i == 1)
        x = a.position;
    else if (i == 2)
        x = b.position;
    else if (i >= 3 && i - 2 < kRatioCount)
        x = a.position + (b.position - a.position) * ratios[size_t(i - 2)];
    else
        return CMathBreakLine();
    return MakeSegment({x, a.value}, {x, b.value}, style);
}

void CDrawLPeriodicLine::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!figure || !dc) return;
    const ui::Point a = figure->DataPointToScreen(points[0]);
    const ui::Point b = figure->DataPointToScreen(points[1]);
    // The screen rectangle is derived again on each paint, because the data points may map to
    // other pixels after scrolling or zooming.
    rect = ui::Rect(a.x, a.y, b.x, b.y);
    if (!Intersects(clip)) return;
    const int oldBk = dc->SetBkMode(ui::TRANSPARENT);
    {
        ui::Pen pen(penStyle, penWidthX, colour);
        const ui::HGDIOBJ oldPen = SelectPen(dc, pen.handle());
        DrawShape(dc);
        if (oldPen) dc->SelectObject(oldPen);
    }
    if (figure->IsCurrentDrawing(this)) DrawTracker(dc, 1, clip);
    dc->SetBkMode(oldBk);
}

// Only the line through anchor 2 is labelled, with the number of bars between the anchors.
std::string CDrawLPeriodicLine::LabelOf(int i) const {
    if (i != 2) return std::string();
    const int bars = std::abs(ToInt(points[1].position - points[0].position));
    return std::to_string(bars);
}

void CDrawLPeriodicLine::DrawShape(ui::DC* dc) {
    const int n = CountRatios(ratios);
    for (int i = 1; i <= n; ++i) {
        const CMathBreakLine s = Segment(i);
        if (s.IsEmpty()) continue;
        const int x = s.First().x;
        dc->MoveTo(x, s.First().y);
        dc->LineTo(x, s.Second().y);
        const std::string label = LabelOf(i);
        if (label.empty()) continue;
        // Screen y grows downwards, so the larger value is the lower end; the label box takes the
        // 20 pixels above it.
        const int Y = std::max(s.First().y, s.Second().y);
        DrawLabel(dc, label, ui::Rect(x, Y - 20, x + 60, Y), colour);
    }
}

void CDrawLPeriodicLine::Serialize(base::Archive& ar) {
    CDrawLine::Serialize(ar);
    SerializeRatios(ar, &ratios);
}

// ---- Fibonacci ----

CDrawLFibonacciLine::CDrawLFibonacciLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLPeriodicLine(rect, figure, "FeiBoNaQi", kFibonacci) {}

void CDrawLFibonacciLine::Draw(ui::DC* dc, const ui::Rect& clip) {
    // One period is always one bar.
    if (points[1].position != points[0].position + 1) points[1].position = points[0].position + 1;
    CDrawLPeriodicLine::Draw(dc, clip);
}

std::string CDrawLFibonacciLine::LabelOf(int i) const {
    // With the default ratios, index 3 shows 2 and index 11 shows 89.
    if (i < 3 || i > 11) return std::string();
    return std::to_string(ToInt(ratios[size_t(i - 2)]));
}

// Dragging an anchor changes only its height; its x is taken from the data points, which keeps the
// one-bar period. A negative hit moves the whole tool.
int CDrawLFibonacciLine::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    if (!figure) return 0;
    ui::Rect r = rect;
    if (hit == 1) {
        r.top = y;
        r.left = figure->DataPointToScreen(points[0]).x;
    } else if (hit == 2) {
        r.bottom = y;
        LineDataPoint b = points[1];
        // Without this step the two anchors could share a bar and the rectangle would have no
        // width.
        if (b.position == points[0].position) b.position = points[0].position + 1;
        r.right = figure->DataPointToScreen(b).x;
    } else if (hit < 0) {
        OffsetByDrag(&r, x, y);
    } else {
        return 0;
    }
    return MoveRect(r, view);
}

// ---- percent, wave band, golden ----

CDrawLPercentLine::CDrawLPercentLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLPercentLine(rect, figure, "PercentLine", kPercent) {}

CDrawLPercentLine::CDrawLPercentLine(const ui::Rect& rect, DrawLineFigure* figure,
                                     std::string_view section, const RatioList& defaults)
    : DrawTool(rect, figure, section), ratios(defaults) {
    SetShapeCached(true);
    style |= kLineLeftOpen | kLineRightOpen;
    ReadLineSettings(section);
    ReadPercentValues(section, ratios.data(), kRatioCount);
}

// Indexes 1 and 2 are the levels of the two anchors, and 3 to 14 use ratios 0 to 11. With anchor
// values 10 and 20, ratio 0.25 gives the level 12.5. A negative or zero ratio yields an empty
// segment.
CMathBreakLine CDrawLPercentLine::Segment(int i) const {
    // A range without width still draws: anchor 2 moves one bar right and stays there.
    if (points[1].position == points[0].position)
        const_cast<CDrawLPercentLine*>(this)->points[1].position = points[0].position + 1;
    const LineDataPoint a = A(), b = B();
    if (i == 1) return MakeSegment(a, {b.position, a.value}, style);
    if (i == 2) return MakeSegment({a.position, b.value}, b, style);
    if (i >= 3 && i <= 14) {
        const double r = ratios[size_t(i - 3)];
        if (r <= 0) return CMathBreakLine();
        const double y = a.value + r * (b.value - a.value);
        return MakeSegment({a.position, y}, {b.position, y}, style);
    }
    return CMathBreakLine();
}

ui::Point CDrawLPercentLine::RatioHandle(double r) const {
    const LineDataPoint a = A(), b = B();
    const CMathBreakLine diagonal = MakeSegment(a, b, 0);
    const double y = a.value + r * (b.value - a.value);
    const CMathBreakLine level = MakeSegment({a.position, y}, {b.position, y}, 0);
    if (diagonal.IsEmpty() || level.IsEmpty()) return ui::Point(-1, -1);
    ui::Point cross;
    if (!diagonal.Intersect(level, &cross) || !diagonal.HitTest(cross)) return ui::Point(-1, -1);
    return cross;
}

ui::Point CDrawLPercentLine::GetHandle(int n) const {
    if (n == 1 || n == 2) return CornerHandle(n);
    // firstRatioHandle_ is the handle number of ratios[0]; the golden tool sets it to 3.
    const int k = n - firstRatioHandle_;
    if (k < 0 || k >= kRatioCount || ratios[size_t(k)] <= 0) return ui::Point(-1, -1);
    return RatioHandle(ratios[size_t(k)]);
}

int CDrawLPercentLine::GetHandleCursor(int hit) const {
    if (hit == 1 || hit == 2) return ui::IDC_SIZENWSE;
    if (hit == 3) return ui::IDC_ARROW;
    if (hit < 0) return ui::IDC_SIZEALL;
    if (hit >= 4 && hit <= 15 && ratios[size_t(hit - 4)] > 0) return ui::IDC_SIZENS;
    return 0;
}

bool CDrawLPercentLine::LabelsShown() const {
    CQXView* view = View();
    // The option is a negative one, so labels show when it is off, and also when there is no view.
    return !view || !view->TestOption(kViewOptionNoLineLabels);
}

// Draws segments 1 to lines and labels those from index 3 on, as the first two are the anchor
// levels. The format must take exactly one double, the ratio times scale: 0.375 with scale 100
// becomes 37.50%. labelFirst decides whether the line is painted over the text or the text over
// the line.
void CDrawLPercentLine::DrawLines(ui::DC* dc, int lines, bool labelFirst, const char* format,
                                  double scale) {
    const bool labels = LabelsShown();
    for (int i = 1; i <= lines; ++i) {
        const CMathBreakLine s = Segment(i);
        if (s.IsEmpty()) continue;
        const bool labelled = labels && i > 2;
        auto label = [&] {
            const int X = std::min(s.First().x, s.Second().x);
            const int y = s.First().y;
            DrawLabel(dc, Printf(format, ratios[size_t(i - 3)] * scale),
                      ui::Rect(X, y - 20, X + 60, y), colour);
        };
        if (labelled && labelFirst) label();
        DrawSegment(dc, s);
        if (labelled && !labelFirst) label();
    }
}

void CDrawLPercentLine::DrawShape(ui::DC* dc) {
    DrawLines(dc, CountRatios(ratios) + 3, true, "%.2f%%", 100.0);
}

int CDrawLPercentLine::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    if (hit == 1 || hit == 2 || hit < 0) return MoveCornerPair(hit, x, y, view);
    if (hit < 4 || hit > 15 || ratios[size_t(hit - 4)] <= 0) return 0;
    const int top = rect.top, bottom = rect.bottom;
    // Only positions strictly between the anchors are accepted. The new ratio therefore stays
    // above 0 and below 1, does not turn into an unused slot, and the division below cannot be by
    // zero.
    if (top == bottom || y <= std::min(top, bottom) || y >= std::max(top, bottom)) return 0;
    // Works for either order of the anchors, as both differences change sign together. With top
    // 100, bottom 300 and y 150 the ratio is -50 / -200 = 0.25.
    ratios[size_t(hit - 4)] = double(top - y) / double(top - bottom);
    if (figure && View()) figure->Repaint(figure->GetPlotRect());
    return MoveRect(rect, view);
}

void CDrawLPercentLine::Serialize(base::Archive& ar) {
    // The base part comes first and the ratios after it; stored data depends on this order.
    CDrawLine::Serialize(ar);
    SerializeRatios(ar, &ratios);
}

CDrawLWaveBandLine::CDrawLWaveBandLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLPercentLine(rect, figure, "bdline", kWaveBand) {}

// Unlike the percent tool, this one paints its labels after the lines.
void CDrawLWaveBandLine::DrawShape(ui::DC* dc) {
    DrawLines(dc, CountRatios(ratios) + 3, false, "%.2f%%", 100.0);
}

CDrawLGoldenLine::CDrawLGoldenLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLPercentLine(rect, figure, "GoldenLine", kGolden) {
    // Must match the numbering in GetHandle: here handle 3 already stands for ratios[0].
    firstRatioHandle_ = 3;
}

int CDrawLGoldenLine::GetHandleCursor(int hit) const {
    if (hit == 1 || hit == 2) return ui::IDC_SIZENWSE;
    return hit == 3 ? ui::IDC_ARROW : ui::IDC_SIZEALL;
}

void CDrawLGoldenLine::DrawShape(ui::DC* dc) {
    // Shows the plain ratio with three decimals, such as 0.618, rather than a percentage.
    DrawLines(dc, CountRatios(ratios) + 2, false, "%.3f", 1.0);
}

int CDrawLGoldenLine::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    if (hit == 1 || hit == 2) return MoveCornerPair(hit, x, y, view);
    // Every other handle moves the whole line.
    ui::Rect r = rect;
    // The drag shifts a copy, and MoveRect gets the result. The ratios stay as they are, so this
    // tool's levels cannot be dragged one by one.
    OffsetByDrag(&r, x, y);
    return MoveRect(r, view);
}

}  // namespace chart_tools
