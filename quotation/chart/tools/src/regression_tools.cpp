/*
 * Fits a least-squares line to the closing prices between a drawing's two anchors and draws it
 * alone or inside a band. Moving a handle sets the anchors, then RecalcFit calls Fit, which takes
 * the bar range from the anchor positions and writes new anchor values. Drawing, handles and
 * stored records work from fitted, and for a band also from upper and lower. In a band, points
 * ends up holding the outer box, so it differs from fitted.
 */
#include "tools/regression_tools.h"

#include <algorithm>

#include "base/archive.h"
#include "figures/tech_kline.h"

namespace chart_tools {

namespace {

int PutLine(const DataLine& line, double* out) {
    out[0] = line.a.position;
    out[1] = line.a.value;
    out[2] = line.b.position;
    out[3] = line.b.value;
    return 4;
}

void SerializeLine(base::Archive& ar, DataLine* line) {
    if (ar.IsStoring()) {
        ar << line->a.position << line->a.value << line->b.position << line->b.value;
        return;
    }
    ar >> line->a.position >> line->a.value >> line->b.position >> line->b.value;
}

}  // namespace

CDrawLRecursiveLine::CDrawLRecursiveLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLRecursiveLine(rect, figure, "HGLine") {}

CDrawLRecursiveLine::CDrawLRecursiveLine(const ui::Rect& rect, DrawLineFigure* figure,
                                         std::string_view section)
    : DrawTool(rect, figure, section) {
    ReadLineSettings(section);
    fitted = DataLine{points[0], points[1]};
    SetShapeCached(true);
}

int CDrawLRecursiveLine::ShapeData(double* out) const { return PutLine(fitted, out); }

CMathBreakLine CDrawLRecursiveLine::Segment(int) const {
    return MakeSegment(fitted.a, fitted.b, 0);
}

// Handles sit on the fitted line; the corners of rect stand in while that segment is empty.
ui::Point CDrawLRecursiveLine::GetHandle(int n) const {
    const CMathBreakLine s = MakeSegment(fitted.a, fitted.b, 0);
    if (n == 1) return s.IsEmpty() ? ui::Point(rect.left, rect.top) : s.First();
    if (n == 2) return s.IsEmpty() ? ui::Point(rect.right, rect.bottom) : s.Second();
    return ui::Point(0, 0);
}

void CDrawLRecursiveLine::DrawShape(ui::DC* dc) { DrawSegment(dc, Segment(1)); }

// The anchors must move first because Fit reads its range from them. RecalcFit changes only points
// here, so without the copy the drawing would keep its old line.
int CDrawLRecursiveLine::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    ui::Rect r;
    if (!CornerPairBox(hit, x, y, &r)) return 0;
    MoveRect(r, view);
    RecalcFit();
    fitted = DataLine{points[0], points[1]};
    return 1;
}

// Closes 10, 12, 14, 16, 18 on bars 0 to 4 give sk = 10, skk = 30, sc = 70, skc = 160 and D = 50,
// hence slope 2, intercept 10 and anchor values 10 and 18. On failure the anchor values and the
// output arguments stay as they were.
bool CDrawLRecursiveLine::Fit(int* first, int* last, double* slope, double* intercept) {
    auto* kline = dynamic_cast<CDrawTechKLine*>(figure);
    if (!kline || !kline->GetAnalysisObj()) return false;
    const StockDay* bars = kline->GetDayRecords();
    const int count = kline->GetDataCount();
    if (!bars || count <= 0) return false;
    const int g = std::max(0, ToInt(points[0].position));
    const int h = ToInt(points[1].position);
    if (h < 0 || g >= h) {
        points[1].position = points[0].position;
        return false;
    }
    double sk = 0, skk = 0, sc = 0, skc = 0;
    int m = 0;
    // k starts at 0 on bar g, which makes the intercept the line's value at that bar. The count
    // test covers a second anchor beyond the last bar.
    for (int i = g; i <= h && i < count; ++i, ++m) {
        const double k = m, c = bars[i].close;
        sk += k;
        skk += k * k;
        sc += c;
        skc += k * c;
    }
    const double D = m * skk - sk * sk;
    // A single bar has k = 0 and so D = 0, which would divide by zero below.
    if (m == 0 || D == 0) return false;
    const double a = (m * skc - sk * sc) / D;
    const double b = sc / m - a * sk / m;
    points[0].value = b;
    points[1].value = b + a * (h - g);
    *first = g;
    *last = h;
    *slope = a;
    *intercept = b;
    return true;
}

void CDrawLRecursiveLine::RecalcFit() {
    int g = 0, h = 0;
    double a = 0, b = 0;
    Fit(&g, &h, &a, &b);
}

void CDrawLRecursiveLine::Serialize(base::Archive& ar) {
    CDrawLine::Serialize(ar);
    SerializeLine(ar, &fitted);
}

CDrawLRecursiveStrip::CDrawLRecursiveStrip(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLRecursiveStrip(rect, figure, "HGDLine") {}

CDrawLRecursiveStrip::CDrawLRecursiveStrip(const ui::Rect& rect, DrawLineFigure* figure,
                                           std::string_view section)
    : CDrawLRecursiveLine(rect, figure, section) {}

// Writes 12 numbers, so out needs room for three lines.
int CDrawLRecursiveStrip::ShapeData(double* out) const {
    const int n = PutLine(fitted, out);
    return n + PutLine(upper, out + n) + PutLine(lower, out + 2 * n);
}

CMathBreakLine CDrawLRecursiveStrip::Segment(int i) const {
    // A band never fitted (or on a figure without bars) has no outer lines.
    switch (i) {
        case 1: return MakeSegment(fitted.a, fitted.b, 0);
        case 2: return upper.IsZero() ? CMathBreakLine() : MakeSegment(upper.a, upper.b, outerFlags_ ? style : 0);
        case 3: return lower.IsZero() ? CMathBreakLine() : MakeSegment(lower.a, lower.b, outerFlags_ ? style : 0);
        default: return CMathBreakLine();
    }
}

void CDrawLRecursiveStrip::DrawShape(ui::DC* dc) {
    for (int i = 1; i <= 3; ++i) {
        const CMathBreakLine s = Segment(i);
        if (s.IsEmpty()) break;
        DrawSegment(dc, s);
    }
}

// fitted is not copied from points as in the single line: after RecalcFit, points holds the band's
// box, and its diagonal is not the fit.
int CDrawLRecursiveStrip::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    ui::Rect r;
    if (!CornerPairBox(hit, x, y, &r)) return 0;
    MoveRect(r, view);
    RecalcFit();
    return 1;
}

void CDrawLRecursiveStrip::RecalcFit() {
    int g = 0, h = 0;
    double a = 0, b = 0;
    // A failed fit keeps the previous band. A successful one proves that the figure is a K-line
    // with bars, so the cast below needs no check.
    if (!Fit(&g, &h, &a, &b)) return;
    auto* kline = dynamic_cast<CDrawTechKLine*>(figure);
    const StockDay* bars = kline->GetDayRecords();
    const int count = kline->GetDataCount();
    // Closes 10, 20, 10 fit a level line at 13.333; highs 12, 23, 11 and lows 9, 18, 8 then give
    // above = 9.667 and below = 5.333, a band from 23 to 8.
    above = 0;
    below = 0;
    for (int i = g; i <= h && i < count; ++i) {
        const double f = (i - g) * a + b;
        above = std::max(above, bars[i].high - f);
        below = std::max(below, f - bars[i].low);
    }
    const double x1 = points[0].position, x2 = points[1].position, y2 = points[1].value;
    fitted = DataLine{{x1, b}, {x2, y2}};
    upper = DataLine{{x1, b + above}, {x2, y2 + above}};
    lower = DataLine{{x1, b - below}, {x2, y2 - below}};
    // The box spans the band; the handles stay on the fitted line.
    points[0].value = b + above;
    points[1].value = y2 - below;
}

void CDrawLRecursiveStrip::Serialize(base::Archive& ar) {
    CDrawLine::Serialize(ar);
    SerializeLine(ar, &fitted);
    if (ar.IsStoring())
        ar << above << below;
    else
        ar >> above >> below;
    SerializeLine(ar, &upper);
    SerializeLine(ar, &lower);
}

CDrawLRecursiveChunnel::CDrawLRecursiveChunnel(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLRecursiveStrip(rect, figure, "HGChannel") {
    style |= kLineRightOpen;
    outerFlags_ = 1;
    // The base constructor read the section before the right side was opened, so it is read again
    // to let the section have the last word.
    ReadLineSettings(Section());
}

}  // namespace chart_tools
