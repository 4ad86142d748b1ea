/*
 * Lets the user drag a bar between panes and resizes the panes linked on either side of it. The
 * links are child ids in two lists, first_ for the panes left of or above the bar and second_ for
 * those right of or below it, looked up through the parent at each use. A button press runs its
 * own message loop until the drag ends, then moves rect_ and calls RecalcPosition to fit the
 * linked panes to it. The two derived classes fix the orientation and fill the lists, and without
 * links a press does nothing.
 */
#include "regions/splitters.h"

#include <algorithm>

#include "chart/base_dc.h"
#include "chart/chart_view.h"
#include "chart/region_base.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/window.h"

namespace {

// Works on a copy. A bar moved past a pane's far edge would give that pane swapped sides, so left
// 120 and right 90 become left 90 and right 120.
ui::Rect Normalized(ui::Rect r) {
    r.NormalizeRect();
    return r;
}

// One cursor per kind, loaded from the program's resources on first use; the system sizing
// cursor when the program has none.
ui::HCURSOR LoadSplitterCursor(bool vertical) {
    static ui::HCURSOR cursors[2] = {0, 0};
    ui::HCURSOR& cursor = cursors[vertical ? 0 : 1];
    // An empty slot means not loaded yet, so if both loads fail the next call tries again.
    if (!cursor) {
        cursor = ui::LoadCursor(ui::GetResourceHandle(),
                                vertical ? kCursorSplitterX : kCursorSplitterY);
        if (!cursor) cursor = ui::LoadCursor(nullptr, vertical ? ui::IDC_SIZEWE : ui::IDC_SIZENS);
    }
    return cursor;
}

}  // namespace

CDrawSplitter::CDrawSplitter(const ui::Rect& rect, CQXView* view, CCutBase* parent, bool vertical)
    : CQXDrawObj(rect), vertical_(vertical) {
    view_ = view;
    parent_ = parent;
    SetKind(vertical ? 0 : 1);
    LoadSplitterCursor(vertical);
}

ui::HCURSOR CDrawSplitter::Cursor() const { return LoadSplitterCursor(vertical_); }

void CDrawSplitter::DeleteContents() {
    first_.clear();
    second_.clear();
}

// Drops the links and empties the rectangle, where DeleteContents leaves the rectangle as it is.
void CDrawSplitter::ClearSplitLinks() {
    DeleteContents();
    rect_ = ui::Rect();
}

// Gives null for an id the parent no longer knows, and callers skip such ids, so a stale link does
// not leave a dangling pointer.
CQXBase* CDrawSplitter::Neighbour(uint32_t id) const {
    return parent_ ? parent_->FindChildById(id) : nullptr;
}

bool CDrawSplitter::IsLinked(uint32_t id, bool firstSide) const {
    const auto& side = firstSide ? first_ : second_;
    return std::find(side.begin(), side.end(), id) != side.end();
}

// The 64-bit result keeps -1 apart from real ids: id 0xFFFFFFFF comes back as 4294967295, not as
// -1.
int64_t CDrawSplitter::GetFirstLink(bool firstSide) const {
    const auto& side = firstSide ? first_ : second_;
    return side.empty() ? -1 : int64_t(side.front());
}

// Moves only the pane edge that faces the bar. A vertical bar from 200 to 204 ends the first panes
// at 199 and starts the second ones at 205. A horizontal bar uses its top alone: with top 100 the
// upper panes end at 100 and the lower ones start at 101.
void CDrawSplitter::RecalcPosition() {
    rect_.NormalizeRect();
    for (uint32_t id : first_) {
        CQXBase* n = Neighbour(id);
        if (!n) continue;
        ui::Rect r = n->GetRect();
        if (vertical_)
            r.right = rect_.left - 1;
        else
            r.bottom = rect_.top;
        n->SetRect(Normalized(r));
    }
    for (uint32_t id : second_) {
        CQXBase* n = Neighbour(id);
        if (!n) continue;
        ui::Rect r = n->GetRect();
        if (vertical_)
            r.left = rect_.right + 1;
        else
            r.top = rect_.top + 1;
        n->SetRect(Normalized(r));
    }
}

int CDrawSplitter::GetDragBounds(ui::Rect* out, int, int) {
    // Starting from the bar's own rectangle means the bounds can only grow, and across the bar
    // they keep its extent. With several first panes the one reaching furthest out decides: left
    // edges at 0 and 50 allow a drag to kSplitterMargin from 0.
    ui::Rect bound = rect_;
    for (uint32_t id : first_) {
        CQXBase* n = Neighbour(id);
        if (!n) continue;
        const ui::Rect r = n->GetRect();
        if (vertical_ && r.left + kSplitterMargin < bound.left) bound.left = r.left + kSplitterMargin;
        if (!vertical_ && r.top + kSplitterMargin < bound.top) bound.top = r.top + kSplitterMargin;
    }
    for (uint32_t id : second_) {
        CQXBase* n = Neighbour(id);
        if (!n) continue;
        const ui::Rect r = n->GetRect();
        if (vertical_) {
            if (bound.right < r.right - kSplitterMargin) bound.right = r.right - kSplitterMargin;
        } else {
            // Of the panes below only the first one found bounds the drag.
            if (bound.bottom < r.bottom - kSplitterMargin) bound.bottom = r.bottom - kSplitterMargin;
            break;
        }
    }
    // No room to move in the drag direction refuses the drag, and out stays unwritten.
    if (vertical_ ? bound.left >= bound.right : bound.top >= bound.bottom) return 0;
    CQXView* view = GetView();
    if (view) {
        // The bounds go from logical to client to screen coordinates, because ClipCursor takes
        // screen coordinates.
        view->LogicalToDeviceRect(&bound);
        if (const ui::HWND hwnd = view->GetSafeHwnd()) {
            ui::Point a(bound.left, bound.top), b(bound.right, bound.bottom);
            ui::ClientToScreen(hwnd, &a);
            ui::ClientToScreen(hwnd, &b);
            bound = ui::Rect(a.x, a.y, b.x, b.y);
        }
    }
    if (out) *out = bound;
    return 1;
}

void CDrawSplitter::DrawTracking(ui::DC* dc) {
    if (!dc) return;
    CQXBaseDC print;
    print.Attach(dc->GetSafeHdc());
    print.FillSolidRect(rect_, ui::RGB(255, 255, 255));
}

int CDrawSplitter::OnSetCursor(unsigned flags, int, int, CQXView*) {
    if (!IsVisible() || flags != 0) return 0;
    ui::SetCursor(Cursor());
    return 1;
}

// Runs the whole drag before returning. The result is 1 only if the bar was moved, and 0 if the
// drag could not start or ended with no distance.
int CDrawSplitter::OnLButtonDown(unsigned, int x, int y, CQXView* view) {
    CQXView* v = view ? view : GetView();
    ui::Rect bounds;
    if (!HasLinks() || !v || !v->GetSafeHwnd() || !GetDragBounds(&bounds, x, y)) return 0;
    const ui::HWND hwnd = v->GetSafeHwnd();
    ui::SetCapture(hwnd);
    ui::ClipCursor(&bounds);

    const int pressed = vertical_ ? x : y;
    int distance = 0;
    ui::Rect track = rect_;
    v->LogicalToDeviceRect(&track);
    {
        ui::ClientDC dc(hwnd);
        const ui::COLORREF back = CQXView::GetBackgroundColor();
        ui::Pen pen(ui::PS_SOLID, 1,
                    ui::RGB(255 - ui::GetRValue(back), 255 - ui::GetGValue(back),
                            255 - ui::GetBValue(back)));
        ui::HGDIOBJ oldPen = dc.SelectObject(pen.GetSafeHandle());
        // R2_NOT inverts the pixels under the line, so a second pass over the same place restores
        // them without a repaint.
        const int oldRop = dc.SetROP2(ui::R2_NOT);
        int drawn = -1;  // device position of the line on the screen, -1 none
        auto line = [&](int at) {
            if (vertical_) {
                dc.MoveTo(at, track.top);
                dc.LineTo(at, track.bottom);
            } else {
                dc.MoveTo(track.left, at);
                dc.LineTo(track.right, at);
            }
        };
        ui::MSG msg;
        // Losing the capture to another window also ends the drag, since the loop runs only while
        // this window holds it.
        while (ui::GetCapture() == hwnd && ui::GetMessage(&msg, 0, 0, 0)) {
            if (msg.message == ui::WM_LBUTTONUP || msg.message == ui::WM_RBUTTONDOWN ||
                (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::WPARAM(ui::VK_ESCAPE)))
                break;
            if (msg.message == ui::WM_KEYDOWN) continue;
            if (msg.message != ui::WM_MOUSEMOVE) {
                // Other messages are still dispatched, so painting and timers go on during the
                // drag.
                ui::DispatchMessage(&msg);
                continue;
            }
            ui::Point at(ui::GET_X_LPARAM(msg.lParam), ui::GET_Y_LPARAM(msg.lParam));
            v->DeviceToLogicalPoint(&at);
            // Measured from the point of the press and not from the last move, so rounding does
            // not add up over many moves.
            distance = (vertical_ ? at.x : at.y) - pressed;
            const int device = (vertical_ ? track.left : track.top) + distance;
            line(device);
            if (drawn >= 0) line(drawn);
            drawn = device;
        }
        if (drawn >= 0) line(drawn);  // drawing it again takes the line away
        dc.SetROP2(oldRop);
        dc.SelectObject(oldPen);
    }
    // The capture is released only if it is still ours, while the cursor clip is lifted in every
    // case, or the pointer would stay confined after the drag.
    if (ui::GetCapture() == hwnd) ui::ReleaseCapture();
    ui::ClipCursor(nullptr);
    if (distance == 0) return 0;
    ui::Rect moved = rect_;
    if (vertical_)
        moved.OffsetRect(distance, 0);
    else
        moved.OffsetRect(0, distance);
    // The bar must have its new rectangle first, because RecalcPosition derives the pane edges
    // from rect_.
    SetRect(moved);
    RecalcPosition();
    return 1;
}

CDrawXSplitter::CDrawXSplitter(const ui::Rect& rect, CQXView* view, CCutBase* parent)
    : CDrawSplitter(rect, view, parent, true) {}

// Stores the object's id and not its pointer. Duplicates are not checked, and a null object is
// refused with 0. The other three link methods work the same way.
int CDrawXSplitter::AddHorzLinkBefore(CQXBase* object) {
    if (!object) return 0;
    first_.push_back(object->GetId());
    return 1;
}

int CDrawXSplitter::AddHorzLinkAfter(CQXBase* object) {
    if (!object) return 0;
    second_.push_back(object->GetId());
    return 1;
}

CDrawYSplitter::CDrawYSplitter(const ui::Rect& rect, CQXView* view, CCutBase* parent)
    : CDrawSplitter(rect, view, parent, false) {}

int CDrawYSplitter::AddVertLinkBefore(CQXBase* object) {
    if (!object) return 0;
    first_.push_back(object->GetId());
    return 1;
}

int CDrawYSplitter::AddVertLinkAfter(CQXBase* object) {
    if (!object) return 0;
    second_.push_back(object->GetId());
    return 1;
}
