// The base of the user drawing tools.
#include "chart/user_line_base.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/archive.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "ui/keys.h"

namespace {

// Limits in pixels for the arrow-key step, which the plus and minus keys change by one.
constexpr int kMinStep = 4;
constexpr int kMaxStep = 30;

ui::Rect Normalized(ui::Rect r) {
    r.NormalizeRect();
    return r;
}

// The comparisons are strict, so rectangles that merely touch, or have no width or height, may not
// count as meeting. Intersects widens its rectangle for that reason.
bool Meets(const ui::Rect& a, const ui::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// A point hits within 3 pixels. The distance formula measures to the endless line, so the box test
// first rules out points beyond the ends. For a segment from 0,0 to 100,0 the point 50,3 gives 300
// / 100 = 3, just a hit.
bool SegmentHit(const LineSegment& s, ui::Point p) {
    if (s.empty) return false;
    const bool inX = p.x >= std::min(s.a.x, s.b.x) - 3 && p.x <= std::max(s.a.x, s.b.x) + 3;
    const bool inY = p.y >= std::min(s.a.y, s.b.y) - 3 && p.y <= std::max(s.a.y, s.b.y) + 3;
    if (!inX || !inY) return false;
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double length = std::hypot(dx, dy);
    // Both ends coincide, so there is no direction to divide by and the plain distance is used.
    if (length == 0) return std::hypot(p.x - s.a.x, p.y - s.a.y) <= 3;
    return std::fabs(dy * (p.x - s.a.x) - dx * (p.y - s.a.y)) / length <= 3;
}

// Treats a and b as an endless line and returns how many distinct border points it found, at most
// 2. They come in the order left, right, top, bottom, not in the direction from a to b.
int IntersectLineWithRect(ui::Point a, ui::Point b, const ui::Rect& r, ui::Point out[2]) {
    int n = 0;
    auto add = [&](double x, double y) {
        const ui::Point p(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom) return;
        // A line through a corner meets two edges at one point; counting it twice would fill both
        // places and lose the far crossing.
        for (int i = 0; i < n; ++i)
            if (out[i] == p) return;
        if (n < 2) out[n++] = p;
    };
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return 0;
    if (dx != 0) {
        for (int x : {r.left, r.right}) add(x, a.y + dy * (x - a.x) / dx);
    }
    if (dy != 0) {
        for (int y : {r.top, r.bottom}) add(a.x + dx * (y - a.y) / dy, y);
    }
    return n;
}

CDrawLine::CDrawLine(const ui::Rect& r, DrawLineFigure* f) : rect(r), figure(f) {
    if (figure) TakeDataPoints();
}

// The data points are what lasts: Draw rebuilds the rectangle from them. A change to rect that is
// not followed by this call is lost at the next draw.
void CDrawLine::TakeDataPoints() {
    points[0] = figure->ScreenToDataPoint(ui::Point(rect.left, rect.top));
    points[1] = figure->ScreenToDataPoint(ui::Point(rect.right, rect.bottom));
    double high = 0, low = 0;
    figure->GetValueRange(&high, &low);
    valueHigh = static_cast<int32_t>(high);
    valueLow = static_cast<int32_t>(low);
}

// The rectangle is left unnormalized on purpose of this lookup: left and top are the first end
// even when it lies to the right of or below the second.
ui::Point CDrawLine::GetHandle(int n) const {
    return n == 1 ? ui::Point(rect.left, rect.top) : ui::Point(rect.right, rect.bottom);
}

// The far edges lie outside a hit test, so + 4 gives 3 pixels on each side of the handle.
ui::Rect CDrawLine::GetHandleRect(int n) const {
    const ui::Point p = GetHandle(n);
    return ui::Rect(p.x - 3, p.y - 3, p.x + 4, p.y + 4);
}

// An open end is pushed to the plot edge it points at, so a line drawn from right to left opens to
// the right at its first end. The result can be reversed and needs normalizing before a
// comparison.
void CDrawLine::GetDisplayRect(ui::Rect* out) const {
    *out = rect;
    if (!figure) return;
    const ui::Rect plot = figure->GetPlotRect();
    if (style & kLineLeftOpen) {
        out->left = out->right < out->left ? plot.right : plot.left;
        out->top = out->bottom < out->top ? plot.bottom : plot.top;
    }
    if (style & kLineRightOpen) {
        out->right = out->right < out->left ? plot.left : plot.right;
        out->bottom = out->bottom < out->top ? plot.top : plot.bottom;
    }
}

void CDrawLine::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!figure || !dc) return;
    const ui::Point a = figure->DataPointToScreen(points[0]);
    const ui::Point b = figure->DataPointToScreen(points[1]);
    // Scrolling or rescaling moves the data on screen, so the rectangle must be refreshed before
    // the clip test.
    rect = ui::Rect(a.x, a.y, b.x, b.y);
    if (!Intersects(clip)) return;
    const ui::HFONT font = GetPublicData()->GetFont(kFontFigureText);
    const ui::HGDIOBJ oldFont = font ? dc->SelectObject(font) : 0;
    {
        ui::Pen pen(penStyle, penWidthX, colour);
        const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
        DrawShape(dc);
        // The former pen goes back before the block ends and destroys the new one.
        if (oldPen) dc->SelectObject(oldPen);
    }
    if (figure->IsCurrentDrawing(this)) DrawTracker(dc, 1, clip);
    if (oldFont) dc->SelectObject(oldFont);
}

// Drawing the same shape twice in XOR mode restores the pixels, so a second identical call erases
// the first. A pen style of 5 stands for the tool's own style.
void CDrawLine::DrawXor(ui::DC* dc, int penStyleOr5) {
    if (!dc) return;
    const int styleUsed = penStyleOr5 == 5 ? penStyle : penStyleOr5;
    ui::Pen pen(styleUsed, penWidthX,
                ui::InvertColor(GetPublicData()->GetColor(kColorBackground)));
    const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
    const int oldMix = dc->SetROP2(ui::R2_XORPEN);
    const int oldBk = dc->SetBkMode(ui::TRANSPARENT);
    DrawShape(dc);
    dc->SetBkMode(oldBk);
    dc->SetROP2(oldMix);
    if (oldPen) dc->SelectObject(oldPen);
}

// The marks are inverted, so a repeated call removes them. States 1 to 3 are handled alike.
void CDrawLine::DrawTracker(ui::DC* dc, int state, const ui::Rect& clip) {
    if (!dc || !Intersects(clip) || !(style & kLineMarkHandles)) return;
    if (state < 1 || state > 3) return;
    const ui::Rect plot = figure ? figure->GetPlotRect() : ui::Rect();
    for (int n = 1; n <= GetHandleCount(); ++n) {
        const ui::Point p = GetHandle(n);
        if (figure && !plot.PtInRect(p)) continue;
        dc->InvertRect(ui::Rect(p.x - 2, p.y - 2, p.x + 3, p.y + 3));
    }
}

bool CDrawLine::Intersects(const ui::Rect& area) const {
    if (style & kLineHidden) return false;
    ui::Rect display;
    GetDisplayRect(&display);
    display.NormalizeRect();
    // A level or upright line has no height or width; one pixel on each side lets it meet the
    // area.
    display.InflateRect(1, 1);
    return Meets(display, Normalized(area));
}

// Returns n for a handle, -n for a segment and 0 for a miss. Handles are tried first because they
// lie on the line and would otherwise be taken for its body.
int CDrawLine::HitTest(int x, int y, bool startDrag) {
    const ui::Point p(x, y);
    for (int n = 1; n <= GetHandleCount(); ++n)
        if (GetHandleRect(n).PtInRect(p)) return n;
    lastHit = p;
    for (int n = 1; n <= GetHandleCount(); ++n) {
        LineSegment segment;
        if (!GetSegment(&segment, n) || !SegmentHit(segment, p)) continue;
        if (startDrag) dragOffset = ui::Point(x - rect.left, y - rect.top);
        return -n;
    }
    return 0;
}

// The old place is repainted before the rectangle changes and the new one after it, or traces
// would remain. Returns 0 when nothing moved.
int CDrawLine::MoveRect(const ui::Rect& newRect, DrawLineView* view) {
    if (newRect == rect || !view || !figure) return 0;
    figure->Repaint(Normalized(rect));
    rect = newRect;
    TakeDataPoints();
    figure->Repaint(Normalized(rect));
    return 1;
}

int CDrawLine::MoveHandleTo(int hit, int x, int y, DrawLineView* view) {
    ui::Rect r = rect;
    if (hit == 1) {
        r.left = x;
        r.top = y;
    } else {
        r.right = x;
        r.bottom = y;
    }
    return MoveRect(r, view);
}

// Returns 1 when the key was used. With Ctrl only the second end moves, which reshapes the line;
// otherwise both ends shift together. The step keys work even without a figure.
int CDrawLine::OnViewKeyDown(int key, bool ctrl, DrawLineView* view) {
    int dx = 0, dy = 0;
    switch (key) {
        case 0x25: dx = -nudgeStep; break;
        case 0x26: dy = -nudgeStep; break;
        case 0x27: dx = nudgeStep; break;
        case 0x28: dy = nudgeStep; break;
        case 0x6B:
        case 0xBB:
            if (nudgeStep < kMaxStep) ++nudgeStep;
            return 1;
        case 0x6D:
        case 0xBD:
            if (nudgeStep > kMinStep) --nudgeStep;
            return 1;
        default:
            return 0;
    }
    if (!figure) return 0;
    ui::Rect moved = rect;
    if (ctrl) {
        moved.right += dx;
        moved.bottom += dy;
    } else {
        moved.OffsetRect(dx, dy);
    }
    if (view) view->Repaint(Normalized(rect));
    rect = moved;
    TakeDataPoints();
    if (view) view->Repaint(Normalized(rect));
    return 1;
}

// Loading must read the fields in exactly the order and widths in which they were stored, so
// change both halves together.
void CDrawLine::Serialize(base::Archive& ar) {
    SerializeBase(ar);
    if (ar.IsStoring()) {
        ar << penStyle << penWidthX << penWidthY << static_cast<uint32_t>(colour);
        ar << static_cast<int32_t>(lastHit.x) << static_cast<int32_t>(lastHit.y);
        ar << points[0].position << points[0].value << points[1].position << points[1].value;
        ar << nudgeStep;
        ar.Write(toolText, sizeof toolText);
        ar << toolCommand << valueHigh << valueLow;
        return;
    }
    uint32_t c = 0;
    int32_t hx = 0, hy = 0;
    ar >> penStyle >> penWidthX >> penWidthY >> c >> hx >> hy;
    colour = c;
    lastHit = ui::Point(hx, hy);
    ar >> points[0].position >> points[0].value >> points[1].position >> points[1].value;
    ar >> nudgeStep;
    ar.CheckCount(sizeof toolText, 1);
    ar.Read(toolText, sizeof toolText);
    ar >> toolCommand >> valueHigh >> valueLow;
    transient = 0;
}

// A key that is absent leaves its setting alone. For the two open flags, any value other than 1
// clears the flag.
void CDrawLine::ReadLineSettings(std::string_view section) {
    std::string value;
    if (ReadIniString(section, "PenStyle", &value, "", "")) penStyle = std::atoi(value.c_str());
    if (ReadIniString(section, "PenWidth", &value, "", "")) {
        penWidthX = std::atoi(value.c_str());
        penWidthY = 0;
    }
    if (ReadIniString(section, "PenColor", &value, "", ""))
        colour = static_cast<ui::COLORREF>(std::strtol(value.c_str(), nullptr, 10));
    if (ReadIniString(section, "LeftOpen", &value, "", ""))
        style = value == "1" ? (style | kLineLeftOpen) : (style & ~kLineLeftOpen);
    if (ReadIniString(section, "RightOpen", &value, "", ""))
        style = value == "1" ? (style | kLineRightOpen) : (style & ~kLineRightOpen);
}

// The result reports only the last write. The colour is written as a decimal number, which is how
// ReadLineSettings parses it.
int CDrawLine::WriteLineSettings(std::string_view section) {
    WriteIniString(section, "PenStyle", base::Format("%d", penStyle), "", "");
    WriteIniString(section, "PenWidth", base::Format("%d", penWidthX), "", "");
    WriteIniString(section, "PenColor", base::Format("%d", static_cast<int32_t>(colour)), "", "");
    WriteIniString(section, "LeftOpen", (style & kLineLeftOpen) ? "1" : "0", "", "");
    return WriteIniString(section, "RightOpen", (style & kLineRightOpen) ? "1" : "0", "", "");
}

void CDrawLine::ReadPercentValues(std::string_view section, double* values, int count) {
    if (!values) return;
    std::string text;
    // Without a list of its own the tool keeps its defaults.
    if (!ReadIniString(section, "Percent", &text, "", "") || text.empty()) return;
    // Clearing first means a short list leaves zeros behind: 23.6;38.2 with a count of 4 gives
    // 23.6, 38.2, 0, 0.
    std::fill(values, values + std::max(count, 0), 0.0);
    int i = 0;
    for (const std::string& part : base::Tokenize(text, ";")) {
        if (i >= count) break;
        values[i++] = std::atof(part.c_str());
    }
}

// Zero and negative values are dropped, so later ones move up: 10, 0, 50 is read back as 10, 50,
// 0.
void CDrawLine::WritePercentValues(std::string_view section, const double* values, int count) {
    std::string text;
    for (int i = 0; values && i < count; ++i)
        if (values[i] > 0) text += base::Format("%lf;", values[i]);
    WriteIniString(section, "Percent", text, "", "");
}

// Returns the visible part of the line through two data points, with open ends carried to the axis
// border. An empty segment means that nothing is to be drawn.
LineSegment CDrawLine::GetExtendedSegment(const LineDataPoint& d1, const LineDataPoint& d2,
                                          uint32_t bits) const {
    LineSegment none;
    if (!figure) return none;
    ui::Point p1 = figure->DataPointToScreen(d1);
    ui::Point p2 = figure->DataPointToScreen(d2);
    const ui::Rect axis = figure->GetAxisRect();
    ui::Point cross[2];
    if (IntersectLineWithRect(p1, p2, axis, cross) < 2) return none;
    ui::Point a = cross[0], b = cross[1];
    // Puts the crossings in the line's own direction. From 8,5 to 2,5 in an axis 0 to 10 wide they
    // arrive as 0,5 and 10,5; the product is negative, so they swap and a lies on the first
    // point's side.
    if ((p2.x - p1.x) * (b.x - a.x) < 0 || (p2.y - p1.y) * (b.y - a.y) < 0) std::swap(a, b);
    const bool startOpen = (bits & kLineLeftOpen) != 0;
    const bool endOpen = (bits & kLineRightOpen) != 0;
    if (startOpen) p1 = a;
    if (endOpen) p2 = b;
    // PtInRect leaves out the right and bottom edges, where crossings may lie, so the test area is
    // one larger.
    ui::Rect wide = axis;
    wide.right += 1;
    wide.bottom += 1;
    const bool in1 = wide.PtInRect(p1), in2 = wide.PtInRect(p2);
    if (!in1 && !in2) return none;
    if (in1 || startOpen) {
        // A closed end outside the axis is cut back to the border crossing on its side; the else
        // branch does the same for the first point.
        if (!in2 && !endOpen) p2 = b;
    } else {
        p1 = a;
    }
    if (!wide.PtInRect(p1) || !wide.PtInRect(p2)) return none;
    return LineSegment{p1, p2, false};
}
