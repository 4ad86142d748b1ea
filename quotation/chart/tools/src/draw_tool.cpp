/*
 * Gives chart drawing tools their shared geometry: hit testing, dragging, segment clipping and pen
 * editing. A tool is anchored by two data points and a screen rectangle, and MakeSegment turns
 * data points into screen lines cut to the axis area. HitTest answers with a positive handle
 * number, a negative segment number or 0, and the Move methods take that number as hit. Dragging a
 * line relies on lastHit or dragOffset, which HitTest leaves behind, so the hit test has to come
 * first. Tools with a cached shape reuse their handles and segments until the ShapeKey changes.
 */
#include "tools/draw_tool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/archive.h"
#include "chart/base_dc.h"
#include "chart/chart_view.h"
#include "figures/minute_figure.h"
#include "ui/input.h"

namespace chart_tools {

namespace {

// One pointer shared by all tools, null until it is set. Nothing here deletes the sheet, so
// whoever sets it must keep it alive.
LinePropertySheet*& Sheet() {
    static LinePropertySheet* sheet = nullptr;
    return sheet;
}

// Inside the rectangle with its right and bottom borders.
bool InClosed(const ui::Rect& r, ui::Point p) {
    // MakeSegment puts cut ends on the borders, so a test that excluded the right and bottom edges
    // would reject them.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

void SetLinePropertySheet(LinePropertySheet* sheet) { Sheet() = sheet; }
LinePropertySheet* GetLinePropertySheet() { return Sheet(); }

// Slots at zero or below count as unused: 0.5, 0.75, 0, 0 gives 2.
int CountRatios(const RatioList& ratios) {
    return int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 0; }));
}

DrawTool::DrawTool(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section)
    : CDrawLine(rect, figure), section_(section) {}

// Null both without a figure and with a figure of another type, so callers have to test the
// result.
CQXMinuteFigure* DrawTool::Figure() const { return dynamic_cast<CQXMinuteFigure*>(figure); }

CQXView* DrawTool::View() const {
    CQXMinuteFigure* f = Figure();
    return f ? f->GetOwnView() : nullptr;
}

// Converts two data points to the screen and cuts the line to the axis area; an open end is first
// pushed out to the crossing on its side. With an area of 0 to 100 both ways, points (20,20) and
// (40,40) and kLineRightOpen, the crossings are (0,0) and (100,100) and the result runs from
// (20,20) to (100,100).
CMathBreakLine DrawTool::MakeSegment(const LineDataPoint& d1, const LineDataPoint& d2,
                                     uint32_t flags) const {
    if (!figure) return CMathBreakLine();
    ui::Point p1 = figure->DataPointToScreen(d1);
    ui::Point p2 = figure->DataPointToScreen(d2);
    const ui::Rect axis = figure->GetAxisRect();
    ui::Point cross[2];
    if (CMathLine(p1.x, p1.y, p2.x, p2.y).ClipToRect(axis, cross) != 2) return CMathBreakLine();
    // The crossings in the direction from point 1 to point 2.
    const long long along = (long long)(cross[1].x - cross[0].x) * (p2.x - p1.x) +
                            (long long)(cross[1].y - cross[0].y) * (p2.y - p1.y);
    // A negative dot product means the crossings came in the opposite order; left so, an open end
    // would grow through the other point to the wrong side.
    if (along < 0) std::swap(cross[0], cross[1]);
    if (flags & kLineLeftOpen) p1 = cross[0];
    if (flags & kLineRightOpen) p2 = cross[1];
    const bool in1 = InClosed(axis, p1), in2 = InClosed(axis, p2);
    if (!in1 && !in2) return CMathBreakLine();
    if (!in1) p1 = cross[0];
    if (!in2) p2 = cross[1];
    if (!InClosed(axis, p1) || !InClosed(axis, p2)) return CMathBreakLine();
    return CMathBreakLine(p1, p2);
}

// On an empty segment *out is left untouched, so it may be read only after true.
bool DrawTool::GetSegment(LineSegment* out, int n) const {
    const CMathBreakLine s = Segment(n);
    if (s.IsEmpty()) return false;
    *out = LineSegment{s.First(), s.Second(), false};
    return true;
}

bool DrawTool::NearHandle(ui::Point h, ui::Point p) {
    return p.x >= h.x - 3 && p.x <= h.x + 3 && p.y >= h.y - 3 && p.y <= h.y + 3;
}

namespace {

// Far outside ordinary screen coordinates, yet two such values still add up within a 32-bit int.
constexpr int kFar = 1 << 29;

// Where a point can hit a segment: within its x range or its y range and near its line. A level
// line is hit anywhere along its row, an upright one anywhere down its column.
ui::Rect ReachOf(const CMathBreakLine& s) {
    const ui::Rect e = s.GetEndPoints();
    ui::Rect r(std::min(e.left, e.right), std::min(e.top, e.bottom), std::max(e.left, e.right),
               std::max(e.top, e.bottom));
    // A margin above the 3-pixel tolerance covers the truncations of the distance.
    constexpr double kMargin = 5.0;
    if (s.IsVertical()) return ui::Rect(r.left - 5, -kFar, r.right + 5, kFar);
    const double k = std::fabs(s.slope());
    if (k == 0.0) return ui::Rect(-kFar, r.top - 5, kFar, r.bottom + 5);
    // A distance of 5 across the line is 5*sqrt(1+k*k) measured vertically, and that divided by k
    // horizontally. For a slope of 0.75 this is 6.25 and 8.33, so the box grows by 7 rows and 9
    // columns.
    const double across = kMargin * std::sqrt(1.0 + k * k);
    // The cap comes before the cast because a nearly level line gives a quotient too large for
    // int, and such a conversion is undefined.
    const int mx = int(std::min(double(kFar), across / k)) + 1;
    const int my = int(std::min(double(kFar), across)) + 1;
    return ui::Rect(r.left - mx, r.top - my, r.right + mx, r.bottom + my);
}

void Widen(ui::Rect* into, const ui::Rect& r) {
    into->left = std::min(into->left, r.left);
    into->top = std::min(into->top, r.top);
    into->right = std::max(into->right, r.right);
    into->bottom = std::max(into->bottom, r.bottom);
}

bool Within(const ui::Rect& r, ui::Point p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

// The points and extra values are compared bit by bit, so a NaN equals itself and does not force a
// rebuild on each call. Of data, just the first count entries take part.
bool DrawTool::ShapeKey::SameAs(const ShapeKey& o) const {
    return a == o.a && b == o.b && axis == o.axis && box == o.box && style == o.style &&
           current == o.current && count == o.count &&
           std::memcmp(points, o.points, sizeof points) == 0 &&
           std::memcmp(data, o.data, sizeof(double) * size_t(count)) == 0;
}

// Needs a figure; RefreshShape tests for it first. The screen positions of both points are part of
// the key, so a change of the figure's scale that moves them invalidates the shape even when the
// data points stay put.
DrawTool::ShapeKey DrawTool::MakeShapeKey() const {
    ShapeKey key;
    key.a = figure->DataPointToScreen(points[0]);
    key.b = figure->DataPointToScreen(points[1]);
    key.axis = figure->GetAxisRect();
    key.box = rect;
    key.style = style;
    key.points[0] = points[0];
    key.points[1] = points[1];
    key.current = figure->IsCurrentDrawing(this);
    key.count = std::clamp(ShapeData(key.data), 0, kShapeData);
    return key;
}

// Rebuilds handles_ and segments_ when the key has changed. Handle or segment n is stored at index
// n-1. False means there is no figure, and HitTest then computes the shape directly.
bool DrawTool::RefreshShape() {
    if (!figure) return false;
    const ShapeKey key = MakeShapeKey();
    if (shapeValid_ && key.SameAs(shapeKey_)) return true;
    const int count = GetHandleCount();
    handles_.assign(size_t(std::max(count, 0)), ui::Point(-1, -1));
    segments_.assign(size_t(std::max(count, 0)), CachedSegment());
    // An inside-out rectangle: the first Widen replaces it entirely, and if nothing is added it
    // contains no point.
    reach_ = ui::Rect(kFar, kFar, -kFar, -kFar);
    for (int i = 1; i <= count; ++i) {
        const ui::Point h = GetHandle(i);
        handles_[size_t(i - 1)] = h;
        if (h != ui::Point(-1, -1)) Widen(&reach_, ui::Rect(h.x - 3, h.y - 3, h.x + 3, h.y + 3));
        CachedSegment& c = segments_[size_t(i - 1)];
        c.line = Segment(i);
        if (c.line.IsEmpty()) continue;
        c.reach = ReachOf(c.line);
        Widen(&reach_, c.reach);
    }
    // Taking the shape may fix up what it depends on (a percent line moves anchor 2, a parallel
    // places its handle).
    shapeKey_ = MakeShapeKey();
    shapeValid_ = true;
    return true;
}

// Handles are tried before segments, so a handle lying on a line wins. The cached and the direct
// path must give the same numbers: the segment at index 0 is returned as -1, and -n is what the
// Move methods expect.
int DrawTool::HitTest(int x, int y, bool startDrag) {
    const ui::Point p(x, y);
    if (shapeCached_ && RefreshShape()) {
        for (size_t i = 0; i < handles_.size(); ++i)
            if (handles_[i] != ui::Point(-1, -1) && NearHandle(handles_[i], p)) return int(i) + 1;
        // Set on a miss too, but not on a handle hit; OffsetByDrag measures the next movement from
        // here.
        lastHit = p;
        if (!Within(reach_, p)) return 0;
        for (size_t i = 0; i < segments_.size(); ++i) {
            const CachedSegment& c = segments_[i];
            if (c.line.IsEmpty() || !Within(c.reach, p) || !c.line.HitTest(p)) continue;
            // Remembers where inside the rectangle the line was grabbed, for MoveByOffset.
            if (startDrag) dragOffset = ui::Point(x - rect.left, y - rect.top);
            return -int(i) - 1;
        }
        return 0;
    }
    const int count = GetHandleCount();
    for (int i = 1; i <= count; ++i) {
        const ui::Point h = GetHandle(i);
        if (h == ui::Point(-1, -1)) continue;
        if (NearHandle(h, p)) return i;
    }
    lastHit = p;
    for (int i = 1; i <= count; ++i) {
        const CMathBreakLine s = Segment(i);
        if (s.IsEmpty() || !s.HitTest(p)) continue;
        if (startDrag) dragOffset = ui::Point(x - rect.left, y - rect.top);
        return -i;
    }
    return 0;
}

// Shifts the box by the mouse movement since lastHit, then makes the new position the reference.
// From (10,10) to (14,7) the box moves by (4,-3).
void DrawTool::OffsetByDrag(ui::Rect* box, int x, int y) {
    // The last mouse point may come from a stored drawing: its distance is kept in range.
    auto delta = [](int to, int from) {
        return int(std::clamp<long long>((long long)to - from, -kFar, kFar));
    };
    box->OffsetRect(delta(x, lastHit.x), delta(y, lastHit.y));
    lastHit = ui::Point(x, y);
}

// The box may come out inverted when a corner is dragged past the other one; it is not normalized
// here. False means hit names neither a corner nor a line.
bool DrawTool::CornerPairBox(int hit, int x, int y, ui::Rect* box) {
    *box = rect;
    if (hit == 1) {
        box->left = x;
        box->top = y;
    } else if (hit == 2) {
        box->right = x;
        box->bottom = y;
    } else if (hit < 0) {
        OffsetByDrag(box, x, y);
    } else {
        return false;
    }
    return true;
}

int DrawTool::MoveCornerPair(int hit, int x, int y, DrawLineView* view) {
    ui::Rect r;
    return CornerPairBox(hit, x, y, &r) ? MoveRect(r, view) : 0;
}

// Places the rectangle from the grab offset instead of adding up steps. With left at 100 and the
// line grabbed at 130, dragOffset.x is 30; a mouse at 150 moves the box by 20.
int DrawTool::MoveByOffset(int hit, int x, int y, DrawLineView* view) {
    if (hit >= 0) return MoveCornerPair(hit, x, y, view);
    ui::Rect r = rect;
    r.OffsetRect(x - dragOffset.x - rect.left, y - dragOffset.y - rect.top);
    return MoveRect(r, view);
}

// Handles run clockwise from the top left corner, in the same numbering as BoxHandle; the two have
// to change together. Any negative hit moves the whole box.
int DrawTool::MoveBoxHandle(int hit, int x, int y, DrawLineView* view) {
    ui::Rect r = rect;
    switch (hit) {
        case 1: r.left = x; r.top = y; break;
        case 2: r.top = y; break;
        case 3: r.right = x; r.top = y; break;
        case 4: r.right = x; break;
        case 5: r.right = x; r.bottom = y; break;
        case 6: r.bottom = y; break;
        case 7: r.left = x; r.bottom = y; break;
        case 8: r.left = x; break;
        default:
            if (hit >= 0) return 0;
            OffsetByDrag(&r, x, y);
    }
    return MoveRect(r, view);
}

int DrawTool::MoveWhole(int hit, int x, int y, DrawLineView* view) {
    // (-1,-1) stands for no earlier mouse point, so there is no distance to move by.
    if (lastHit == ui::Point(-1, -1)) return 0;
    if (hit == 0 || hit > 8) return 0;
    ui::Rect r = rect;
    OffsetByDrag(&r, x, y);
    return MoveRect(r, view);
}

// Repaints the old area before rect changes and the new one after, so that both are refreshed.
// Returns 1 when the box was applied, 0 when it is unchanged or the view or figure is null.
int DrawTool::MoveRectKeepingSnapshot(const ui::Rect& box, DrawLineView* view) {
    if (box == rect || !view || !figure) return 0;
    ui::Rect old = rect;
    // Normalized copies serve the repaint; rect itself keeps its orientation, so left and top stay
    // with points[0].
    old.NormalizeRect();
    figure->Repaint(old);
    points[0] = figure->ScreenToDataPoint(ui::Point(box.left, box.top));
    points[1] = figure->ScreenToDataPoint(ui::Point(box.right, box.bottom));
    rect = box;
    ui::Rect now = rect;
    now.NormalizeRect();
    figure->Repaint(now);
    return 1;
}

void DrawTool::DrawSegment(ui::DC* dc, const CMathBreakLine& s) {
    if (s.IsEmpty()) return;
    dc->MoveTo(s.First());
    dc->LineTo(s.Second());
}

ui::HGDIOBJ DrawTool::SelectPen(ui::DC* dc, ui::HPEN pen) {
    if (auto* qx = dynamic_cast<CQXBaseDC*>(dc)) return qx->SelectPen(pen);
    return dc->SelectObject(pen);
}

// (-1,-1) marks a handle that does not exist; HitTest skips it.
ui::Point DrawTool::CornerHandle(int n) const {
    if (n == 1) return ui::Point(rect.left, rect.top);
    if (n == 2) return ui::Point(rect.right, rect.bottom);
    return ui::Point(-1, -1);
}

// Any number outside 2 to 8 gives the top left corner, not the (-1,-1) marker.
ui::Point DrawTool::BoxHandle(int n) const {
    const int mx = rect.left + (rect.right - rect.left) / 2;
    const int my = rect.top + (rect.bottom - rect.top) / 2;
    switch (n) {
        case 2: return ui::Point(mx, rect.top);
        case 3: return ui::Point(rect.right, rect.top);
        case 4: return ui::Point(rect.right, my);
        case 5: return ui::Point(rect.right, rect.bottom);
        case 6: return ui::Point(mx, rect.bottom);
        case 7: return ui::Point(rect.left, rect.bottom);
        case 8: return ui::Point(rect.left, my);
        default: return ui::Point(rect.left, rect.top);
    }
}

int DrawTool::CornerCursor(int hit) {
    if (hit == 1 || hit == 2) return ui::IDC_SIZENWSE;
    return hit < 0 ? ui::IDC_SIZEALL : 0;
}

// No count is stored, so loading reads as many values as RatioList holds. Changing its size would
// shift whatever follows in saved drawings.
void DrawTool::SerializeRatios(base::Archive& ar, RatioList* ratios) {
    if (ar.IsStoring()) {
        for (double r : *ratios) ar << r;
        return;
    }
    for (double& r : *ratios) ar >> r;
}

void DrawTool::OnDblClkHandle(int) {
    LinePropertySheet* sheet = GetLinePropertySheet();
    if (!figure || !View() || !sheet) return;
    LineProperties properties{penStyle, penWidthX, colour};
    // Editing works on a copy, so a refused dialog leaves the tool as it was.
    if (!sheet->Edit(section_, &properties)) return;
    penStyle = properties.penStyle;
    penWidthX = properties.penWidth;
    penWidthY = 0;
    colour = properties.colour;
    // The pen chosen becomes the default of the next tool of the class.
    WriteLineSettings(section_);
    ui::Rect all = figure->GetPlotRect();
    figure->Repaint(all);
}

}  // namespace chart_tools
