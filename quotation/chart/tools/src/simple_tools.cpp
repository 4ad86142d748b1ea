/*
 * Draws the plain two-anchor tools: a trend line, a long line open at both ends, a rectangle and
 * two small arrows. Lines and rectangles turn their anchors into numbered segments, which
 * DrawShape passes on for drawing. The arrows derive from the rectangle but replace its drawing
 * with a filled polygon of fixed size, placed at the first anchor, and treat a hit inside it as a
 * grip on the whole drawing.
 */
#include "tools/simple_tools.h"

#include "chart/chart_view.h"
#include "figures/minute_figure.h"
#include "ui/gdi.h"
#include "ui/input.h"

namespace chart_tools {

// ---- trend line ----

CDrawLTrendLine::CDrawLTrendLine(const ui::Rect& rect, DrawLineFigure* figure,
                                 std::string_view section)
    : DrawTool(rect, figure, section) {
    SetShapeCached(true);
    ReadLineSettings(section);
}

ui::Point CDrawLTrendLine::GetHandle(int n) const {
    if (n == 1) return ui::Point(rect.left, rect.top);
    if (n == 2) return ui::Point(rect.right, rect.bottom);
    return ui::Point(0, 0);
}

CMathBreakLine CDrawLTrendLine::Segment(int) const { return MakeSegment(A(), B(), style); }

void CDrawLTrendLine::DrawShape(ui::DC* dc) { DrawSegment(dc, Segment(1)); }

CDrawLLongLine::CDrawLLongLine(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLTrendLine(rect, figure, "LongLine") {
    // Open on both sides unless its section says otherwise.
    style |= kLineLeftOpen | kLineRightOpen;
    // A second read is needed because the base constructor read the section before these flags
    // were added, and they would otherwise override it.
    ReadLineSettings(Section());
}

// ---- rectangle ----

CDrawLRect::CDrawLRect(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section)
    : DrawTool(rect, figure, section) {
    SetShapeCached(true);
    ReadLineSettings(section);
}

// Handles run around the box from corner 1, with odd numbers on corners and even ones on sides. A
// negative hit means the body, which moves as a whole.
int CDrawLRect::GetHandleCursor(int hit) const {
    switch (hit) {
        case 1: case 5: return ui::IDC_SIZENWSE;
        case 2: case 6: return ui::IDC_SIZENS;
        case 3: case 7: return ui::IDC_SIZENESW;
        case 4: case 8: return ui::IDC_SIZEWE;
        default: return hit < 0 ? ui::IDC_SIZEALL : 0;
    }
}

// Each side has the number of the corner where it starts, so just 1, 3, 5 and 7 exist; other
// numbers give an empty segment.
CMathBreakLine CDrawLRect::Segment(int i) const {
    const LineDataPoint a = A(), b = B();
    switch (i) {
        case 1: return MakeSegment(a, {b.position, a.value}, style);
        case 3: return MakeSegment({b.position, a.value}, b, style);
        case 5: return MakeSegment(b, {a.position, b.value}, style);
        case 7: return MakeSegment({a.position, b.value}, a, style);
        default: return CMathBreakLine();
    }
}

void CDrawLRect::DrawShape(ui::DC* dc) {
    for (int i : {1, 3, 5, 7}) DrawSegment(dc, Segment(i));
}

// ---- arrows ----

CDrawLArrow::CDrawLArrow(const ui::Rect& rect, DrawLineFigure* figure, int command)
    : CDrawLRect(rect, figure, command == kCmdUpArrow ? "UpArrow" : "DownArrow") {
    toolCommand = command;
}

void CDrawLArrow::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!figure || !dc) return;
    const ui::Point a = figure->DataPointToScreen(points[0]);
    const ui::Point b = figure->DataPointToScreen(points[1]);
    // Rebuilt from the anchors at each draw, so the arrow follows its bar and value when the chart
    // scrolls or rescales.
    rect = ui::Rect(a.x, a.y, b.x, b.y);
    if (!Intersects(clip)) return;
    // The picture is the arrow's own size at anchor 1, whatever anchor 2.
    rect = ui::Rect(rect.left, rect.top, rect.left + kWidth, rect.top + kHeight);
    DrawArrow(dc);
    if (figure->IsCurrentDrawing(this)) DrawTracker(dc, 1, clip);
}

void CDrawLArrow::DrawArrow(ui::DC* dc) {
    static constexpr ui::Point kUp[7] = {{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}};
    static constexpr ui::Point kDown[7] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    const bool up = IsUp();
    // The shapes differ in height, so each has its own offset: the up arrow covers 4 to 14 below
    // rect.top and the down arrow 2 to 11.
    const int top = rect.top + (up ? 4 : 2);
    ui::Point shape[7];
    for (int i = 0; i < 7; ++i) {
        const ui::Point& p = up ? kUp[i] : kDown[i];
        shape[i] = ui::Point(rect.left + p.x, top + p.y);
    }
    ui::Region region;
    if (!region.CreatePolygonRgn(shape, 7, ui::ALTERNATE)) return;
    ui::Brush brush(colour);
    dc->FillRgn(region.handle(), brush.handle());
}

int CDrawLArrow::HitTest(int x, int y, bool startDrag) {
    CQXView* view = View();
    if (view && view->IsLastMouseMessage(0x0202) && figure) figure->Repaint(figure->GetPlotRect());
    // The picture is tested before the handles, so a press anywhere on it returns -1 and takes the
    // whole arrow.
    if (rect.PtInRect(ui::Point(x, y))) {
        lastHit = ui::Point(x, y);
        return -1;
    }
    return DrawTool::HitTest(x, y, startDrag);
}

// Handles show the move cursor too, since the size is fixed and there is nothing to stretch.
int CDrawLArrow::GetHandleCursor(int hit) const {
    return (hit >= 1 && hit <= 8) || hit < 0 ? ui::IDC_SIZEALL : 0;
}

}  // namespace chart_tools
