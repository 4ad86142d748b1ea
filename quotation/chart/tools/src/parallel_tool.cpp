/*
 * Draws a line through two anchors, a parallel at a chosen distance, and further parallels at
 * ratios of that distance. Draw turns the data points into rect, from which MainLine and then each
 * handle and segment are derived, so rect has to be current before the others are used. The
 * parallel is stored twice, as a pixel distance and as a data point; GetHandle(3) brings one in
 * line with the other.
 */
#include "tools/parallel_tool.h"

#include <algorithm>

#include "base/archive.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace chart_tools {

namespace {

constexpr int kMinStep = 4;
constexpr int kMaxStep = 30;

}  // namespace

CDrawLParallelLine::CDrawLParallelLine(const ui::Rect& rect, DrawLineFigure* figure)
    : DrawTool(rect, figure, "prline") {
    style |= kLineLeftOpen | kLineRightOpen;
    ReadLineSettings(Section());
    ReadPercentValues(Section(), ratios.data(), kRatioCount);
    SetShapeCached(true);
}

// The buffer must have room for kRatioCount + 3 values; the return value is the number written.
int CDrawLParallelLine::ShapeData(double* out) const {
    std::copy(ratios.begin(), ratios.end(), out);
    out[kRatioCount] = distance;
    out[kRatioCount + 1] = handlePoint.position;
    out[kRatioCount + 2] = handlePoint.value;
    return kRatioCount + 3;
}

CMathLine CDrawLParallelLine::MainLine() const {
    return CMathLine(rect.left, rect.top, rect.right, rect.bottom);
}

// Passes through the main line's own anchor, the left and top of rect, so the handles placed along
// it line up beside the first anchor.
CMathLine CDrawLParallelLine::Perpendicular() const {
    CMathLine perpendicular;
    MainLine().GetPerpendicular(&perpendicular, nullptr);
    return perpendicular;
}

// Handles 1 and 2 are the anchors, 3 is the parallel, and 4 to 15 belong to ratios 0 to 11. The
// point (-1,-1) means that there is no such handle. Although const, the call for handle 3 updates
// distance or handlePoint.
ui::Point CDrawLParallelLine::GetHandle(int n) const {
    if (n == 1 || n == 2) return CornerHandle(n);
    auto* self = const_cast<CDrawLParallelLine*>(this);
    if (n == 3) {
        // A line that is not selected keeps its parallel on the same bars and values.
        if (figure && !(handlePoint.position == -1 && handlePoint.value == -1) &&
            !figure->IsCurrentDrawing(this)) {
            const ui::Point p = figure->DataPointToScreen(handlePoint);
            self->distance = MainLine().GetDistance(p);
            return p;
        }
        ui::Point p;
        Perpendicular().GetPointAtDistance(&p, distance, nullptr);
        // While the line is being edited, or before handlePoint is set, distance is the leading
        // value and the data point follows it.
        if (figure) self->handlePoint = figure->ScreenToDataPoint(p);
        return p;
    }
    if (n >= 4 && n <= 15 && ratios[size_t(n - 4)] > 0) {
        ui::Point p;
        // With distance 40 and ratio 0.5 this handle lies 20 pixels from the main line.
        Perpendicular().GetPointAtDistance(&p, double(ToInt(distance * ratios[size_t(n - 4)])),
                                           nullptr);
        return p;
    }
    return ui::Point(-1, -1);
}

int CDrawLParallelLine::GetHandleCursor(int hit) const {
    if (hit == 1 || hit == 2) return ui::IDC_SIZENWSE;
    return hit < 0 ? ui::IDC_SIZEALL : ui::IDC_SIZENS;
}

CMathBreakLine CDrawLParallelLine::Segment(int i) const {
    if (i == 1 || i == 2) return MakeSegment(A(), B(), style);
    if (!figure) return CMathBreakLine();
    const ui::Point h = GetHandle(i);
    if (h == ui::Point(-1, -1)) return CMathBreakLine();
    // A vertical main line works here too, since its slope is the marker value that the
    // constructor recognises.
    const CMathLine parallel(h.x, h.y, MainLine().slope(), 1);
    ui::Point cross[2];
    if (parallel.ClipToRect(figure->GetAxisRect(), cross) != 2) return CMathBreakLine();
    return CMathBreakLine(cross[0], cross[1]);
}

void CDrawLParallelLine::DrawShape(ui::DC* dc) {
    const int count = CountRatios(ratios) + 3;
    // The order matters: segment 3 refreshes distance through GetHandle, and the ratio segments
    // after it use the new value.
    for (int i = 1; i <= count; ++i) DrawSegment(dc, Segment(i));
}

void CDrawLParallelLine::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!figure || !dc) return;
    const ui::Point a = figure->DataPointToScreen(points[0]);
    const ui::Point b = figure->DataPointToScreen(points[1]);
    // The rectangle is deliberately left unnormalized: left and top belong to the first anchor
    // even if it lies to the right of or below the second.
    rect = ui::Rect(a.x, a.y, b.x, b.y);
    if (!Intersects(clip)) return;
    {
        ui::Pen pen(penStyle, penWidthX, colour);
        const ui::HGDIOBJ oldPen = SelectPen(dc, pen.handle());
        DrawShape(dc);
        if (oldPen) dc->SelectObject(oldPen);
    }
    if (figure->IsCurrentDrawing(this)) DrawTracker(dc, 1, clip);
}

int CDrawLParallelLine::MoveRect(const ui::Rect& box, DrawLineView* view) {
    if (box == rect || !view || !figure) return 0;
    ui::Rect old = rect;
    // Repainting uses a normalized copy, as the anchors may be in either order. The old area is
    // repainted as well, to erase the line there.
    old.NormalizeRect();
    figure->Repaint(old);
    points[0] = figure->ScreenToDataPoint(ui::Point(box.left, box.top));
    points[1] = figure->ScreenToDataPoint(ui::Point(box.right, box.bottom));
    // The box snaps to the figure's bar positions.
    const ui::Point a = figure->DataPointToScreen(points[0]);
    const ui::Point b = figure->DataPointToScreen(points[1]);
    rect = ui::Rect(a.x, a.y, b.x, b.y);
    ui::Rect now = rect;
    now.NormalizeRect();
    figure->Repaint(now);
    return 1;
}

int CDrawLParallelLine::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    if (!figure || !figure->GetPlotRect().PtInRect(ui::Point(x, y))) return 0;
    const ui::Point p(x, y);
    if (hit == 1 || hit == 2) return MoveCornerPair(hit, x, y, view);
    if (hit == 3) {
        if (!view) return 0;
        // Both forms of the parallel are set together, so that GetHandle finds the same place
        // whichever of them it starts from.
        distance = MainLine().GetDistance(p);
        handlePoint = figure->ScreenToDataPoint(p);
        figure->Repaint(figure->GetPlotRect());
        return 1;
    }
    if (hit < 0) return MoveByOffset(hit, x, y, view);
    if (hit >= 4 && hit <= 15 && ratios[size_t(hit - 4)] > 0) {
        if (!view || distance == 0) return 0;
        ratios[size_t(hit - 4)] = double(MainLine().GetDistance(p)) / distance;
        figure->Repaint(figure->GetPlotRect());
        return 1;
    }
    return 0;
}

// Arrow keys move the line by nudgeStep pixels, or just the second anchor with ctrl. The two pairs
// of numeric key codes raise or lower the step by one within 4 to 30. Returns 1 if the key was
// used.
int CDrawLParallelLine::OnViewKeyDown(int key, bool ctrl, DrawLineView* view) {
    if (!figure) return 0;
    int dx = 0, dy = 0;
    switch (key) {
        case ui::VK_LEFT: dx = -nudgeStep; break;
        case ui::VK_UP: dy = -nudgeStep; break;
        case ui::VK_RIGHT: dx = nudgeStep; break;
        case ui::VK_DOWN: dy = nudgeStep; break;
        case 0x6B:
        case 0xBB:
            nudgeStep = std::min(kMaxStep, nudgeStep + 1);
            return 1;
        case 0x6D:
        case 0xBD:
            nudgeStep = std::max(kMinStep, nudgeStep - 1);
            return 1;
        default:
            return 0;
    }
    ui::Rect box = rect;
    if (ctrl) {
        box.right += dx;
        box.bottom += dy;
    } else {
        box.OffsetRect(dx, dy);
    }
    // The parallel's handle gets the same shift, so that it travels with the line; it is read in
    // screen pixels because the step is in pixels.
    ui::Point handle = figure->DataPointToScreen(handlePoint);
    handle.x += dx;
    handle.y += dy;
    ui::Rect old = rect;
    old.NormalizeRect();
    figure->Repaint(old);
    if (view) view->Repaint(old);
    handlePoint = figure->ScreenToDataPoint(handle);
    rect = box;
    TakeDataPoints();
    ui::Rect now = rect;
    now.NormalizeRect();
    figure->Repaint(now);
    return 1;
}

void CDrawLParallelLine::Serialize(base::Archive& ar) {
    CDrawLine::Serialize(ar);
    SerializeRatios(ar, &ratios);
    if (ar.IsStoring()) {
        // The loading branch below must read the same fields in the same order.
        ar << distance << handlePoint.position << handlePoint.value;
        return;
    }
    ar >> distance >> handlePoint.position >> handlePoint.value;
}

}  // namespace chart_tools
