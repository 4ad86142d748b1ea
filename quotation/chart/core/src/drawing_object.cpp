/*
 * Gives a rectangular chart object its geometry, visibility, hit testing and selection marks, and
 * keeps its own copy of an instrument record. New rectangles pass through MoveRect: SetSize and
 * MoveHandleTo only work out the rectangle and hand it on. The sizing handles are numbered
 * clockwise from 1 at the top left corner, and GetHandle, GetHandleCursor and MoveHandleTo must
 * agree on that numbering. DrawTracker and HitTest walk the same numbers up to GetHandleCount.
 */
#include "chart/drawing_object.h"

#include "chart/chart_view.h"
#include "common/stock_user_info.h"
#include "ui/dc.h"

namespace {
// System cursors of the sizing arrows.
constexpr int kCursorSizeNwse = 32642;
constexpr int kCursorSizeNesw = 32643;
constexpr int kCursorSizeWe = 32644;
constexpr int kCursorSizeNs = 32645;
}  // namespace

CQXDrawObj::CQXDrawObj() = default;
CQXDrawObj::CQXDrawObj(const ui::Rect& rect) : CQXBase(rect) {}
CQXDrawObj::~CQXDrawObj() = default;

void CQXDrawObj::Serialize(base::Archive& ar) {
    CQXBase::Serialize(ar);
    // The document comes from the archive object and not from the stored data, so nothing is
    // written for it when saving.
    if (ar.IsLoading()) document_ = ar.GetDocument();
}

int CQXDrawObj::MoveRect(const ui::Rect& rect, CQXView* view) {
    if (!view) {
        rect_ = rect;
        return 1;
    }
    // invalid_ has to be set before each InvalidateObject call: first to the area being left, then
    // to the area being entered.
    invalid_ = rect_;
    view->InvalidateObject(this);
    rect_ = rect;
    invalid_ = rect_;
    view->InvalidateObject(this);
    return 1;
}

void CQXDrawObj::ShowObject(bool show, CQXView* view) {
    // An object already in the wanted state stops here, so its children are not visited either.
    if ((show ? 1 : 0) == GetVisibleByte()) return;
    SetVisibleByte(show ? 1 : 0);
    // Children get the view as it was passed, even if null, so each of them falls back to its own
    // view_.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (*it) (*it)->ShowObject(show, view);
    CQXView* v = view ? view : view_;
    if (!v) return;
    invalid_ = rect_;
    v->InvalidateObject(this);
}

// More than a test: on a match the stored record is also refreshed from the given one.
int CQXDrawObj::IsSameStock(const StockUserInfo* instrument) {
    if (!stock_ || !instrument) return 0;
    if (!(stock_->codeInfo == instrument->codeInfo)) return 0;
    stock_->CopyFrom(instrument);
    return 1;
}

// The object keeps its own record, made on first use; a null argument leaves the earlier one in
// place.
void CQXDrawObj::SetStock(const StockUserInfo* instrument) {
    if (!instrument) return;
    if (!stock_) stock_ = std::make_unique<StockUserInfo>();
    stock_->CopyFrom(instrument);
}

ui::Point CQXDrawObj::GetHandle(int handle) const {
    const ui::Rect& r = rect_;
    // Integer halves round towards the left edge: left 10 and right 21 give 10 + 11 / 2 = 15.
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    switch (handle) {
        case 2: return {cx, r.top};
        case 3: return {r.right, r.top};
        case 4: return {r.right, cy};
        case 5: return {r.right, r.bottom};
        case 6: return {cx, r.bottom};
        case 7: return {r.left, r.bottom};
        case 8: return {r.left, cy};
        default: return {r.left, r.top};
    }
}

int CQXDrawObj::GetHandleCursor(int handle) const {
    switch (handle) {
        case 1: case 5: return kCursorSizeNwse;
        case 2: case 6: return kCursorSizeNs;
        case 3: case 7: return kCursorSizeNesw;
        case 4: case 8: return kCursorSizeWe;
        default: return 0;
    }
}

ui::Rect CQXDrawObj::GetHandleRect(int handle, CQXView* view) const {
    ui::Point p = GetHandle(handle);
    if (p == kNoHandle) return ui::Rect();
    if (view) view->LogicalToDevicePoint(&p);
    // The box is built in device units, so it stays 6 units wide at any scale: a handle at 100,50
    // gives 97,47 to 103,53. It is then converted back, because HitTest compares it with logical
    // coordinates.
    ui::Rect r(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    if (view) view->DeviceToLogicalRect(&r);
    return r;
}

void CQXDrawObj::DrawTracker(ui::DC* dc, int state, const ui::Rect& clip) {
    if (!dc || !Intersects(clip) || !TestStyle(kStyleSelected) || (state != 1 && state != 2))
        return;
    for (int h = 1; h <= GetHandleCount(); ++h) {
        const ui::Point p = GetHandle(h);
        if (p == kNoHandle) continue;
        // Inverting the 5 by 5 square a second time restores the pixels, so the same call both
        // draws and erases a mark.
        dc->PatBlt(p.x - 2, p.y - 2, 5, 5, ui::DSTINVERT);
    }
}

void CQXDrawObj::SetSize(ui::Size size, CQXView* view) {
    MoveRect(ui::Rect(rect_.TopLeft(), size), view);
}

int CQXDrawObj::HitTest(int x, int y, CQXView* view, int) {
    // Where handle boxes overlap on a small object the lowest number wins; 0 is free to mean no
    // hit because handles start at 1.
    for (int h = 1; h <= GetHandleCount(); ++h)
        if (GetHandleRect(h, view).PtInRect({x, y})) return h;
    return 0;
}

bool CQXDrawObj::Intersects(const ui::Rect& rect) const {
    if (TestStyle(kStyleNoIntersect) || !IsVisible()) return false;
    ui::Rect given = rect;
    given.NormalizeRect();
    // Normalizing works on copies, since rect_ itself may be reversed and keeps its orientation.
    ui::Rect own = rect_;
    own.NormalizeRect();
    if (own.IsRectEmpty()) return false;
    ui::Rect out;
    return out.IntersectRect(given, own);
}

// Edges may cross here: dragging handle 4 of a rectangle from 20 to 50 to x = 5 stores left 20 and
// right 5. Intersects allows for this.
void CQXDrawObj::MoveHandleTo(int handle, int x, int y, CQXView* view) {
    ui::Rect r = rect_;
    switch (handle) {
        case 2: r.top = y; break;
        case 3: r.right = x; r.top = y; break;
        case 4: r.right = x; break;
        case 5: r.right = x; r.bottom = y; break;
        case 6: r.bottom = y; break;
        case 7: r.left = x; r.bottom = y; break;
        case 8: r.left = x; break;
        default: r.left = x; r.top = y; break;
    }
    MoveRect(r, view);
}
