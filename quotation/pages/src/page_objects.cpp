/*
 * Draws a page's objects and turns mouse, key and tool commands into selection, moves and handle
 * drags. Objects live in hundredths of an inch while the mouse speaks in pixels, so handlers
 * convert with ToLogical and repaints convert back with ToDevice. A press sets drag_, handle_ and
 * the anchor, moves act on them, and the release ends the drag and the drawing tool. Stacking
 * follows the order of objects_, and selection_ holds pointers to the same objects.
 */
#include "pages/page_objects.h"

#include <algorithm>

#include "chart/drawing_object.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

constexpr int kLogicalPerInch = 100;

// a * b / c rounded to the nearest, as the mapping modes scale.
int Scale(int a, int b, int c) {
    // The product is taken in 64 bits so that large coordinates cannot overflow before the
    // division.
    const int64_t n = int64_t(a) * b;
    // Half the divisor is added away from zero: 15 pixels at 96 per inch give (1500 + 48) / 96 =
    // 16, and -15 gives -16.
    return int((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

// Equality, not a bit test: a button held together with Shift or Ctrl does not count.
bool ExactlyButton(unsigned flags) { return flags == ui::MK_LBUTTON || flags == ui::MK_RBUTTON; }

}  // namespace

// Any hook may be left empty; the methods test a hook before they call it.
PageObjects::PageObjects(ui::Window* window, CQXView* view, PageObjectHooks hooks)
    : window_(window), view_(view), hooks_(std::move(hooks)) {}

// One rectangle shared by all pages, in logical units; OnMouseMove writes it whenever it moves an
// object.
ui::Rect& PageObjects::LastMovedObjectRect() {
    static ui::Rect rect;
    return rect;
}

int PageObjects::LogicalPerInchX() const {
    ui::ClientDC dc(window_ && window_->m_hWnd ? window_->m_hWnd : 0);
    // At least 1, because ToLogical divides by this value.
    return std::max(1, dc.GetDeviceCaps(ui::LOGPIXELSX));
}

int PageObjects::LogicalPerInchY() const {
    ui::ClientDC dc(window_ && window_->m_hWnd ? window_->m_hWnd : 0);
    return std::max(1, dc.GetDeviceCaps(ui::LOGPIXELSY));
}

// At 96 pixels per inch, 48 pixels become 50 units, and ToDevice turns 50 units back into 48
// pixels.
ui::Point PageObjects::ToLogical(ui::Point p) const {
    return {Scale(p.x, kLogicalPerInch, LogicalPerInchX()),
            Scale(p.y, kLogicalPerInch, LogicalPerInchY())};
}

ui::Rect PageObjects::ToLogical(const ui::Rect& r) const {
    const ui::Point a = ToLogical(r.TopLeft()), b = ToLogical(r.BottomRight());
    ui::Rect out(a.x, a.y, b.x, b.y);
    out.NormalizeRect();
    return out;
}

ui::Rect PageObjects::ToDevice(const ui::Rect& r) const {
    const int dx = LogicalPerInchX(), dy = LogicalPerInchY();
    ui::Rect out(Scale(r.left, dx, kLogicalPerInch), Scale(r.top, dy, kLogicalPerInch),
                 Scale(r.right, dx, kLogicalPerInch), Scale(r.bottom, dy, kLogicalPerInch));
    out.NormalizeRect();
    return out;
}

// The hook takes system cursors negated and our own resources as they are.
int PageObjects::HookCursor(int handleCursor) {
    return handleCursor >= ui::IDC_ARROW ? -handleCursor : handleCursor;
}

void PageObjects::SetCursor(int cursor) const {
    if (hooks_.setCursor) hooks_.setCursor(cursor);
}

void PageObjects::Draw(ui::DC& dc, const ui::Rect& clip, bool printing) {
    // Later objects paint over earlier ones, which is why HitTest walks the list backwards to find
    // the topmost.
    for (CQXDrawObj* object : objects_) {
        if (!object->IsVisible()) continue;
        object->Draw(&dc, clip);
        if (active_ && !printing && IsSelected(object)) object->DrawTracker(&dc, 1, clip);
    }
}

CQXDrawObj* PageObjects::HitTest(ui::Point p) const {
    // A point is tested as a rectangle one unit wide and high, since Intersects takes a rectangle.
    const ui::Rect probe(p.x, p.y, p.x + 1, p.y + 1);
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->Intersects(probe) && (*it)->IsVisible()) return *it;
    return nullptr;
}

bool PageObjects::IsSelected(const CQXDrawObj* object) const {
    return std::find(selection_.begin(), selection_.end(), object) != selection_.end();
}

// A null object without add just clears the selection. An object already selected is not entered
// twice.
void PageObjects::SelectObject(CQXDrawObj* object, bool add) {
    if (!add) {
        // Objects leaving the selection are not repainted (the next paint drops their marks).
        for (CQXDrawObj* o : selection_) o->RemoveStyle(kStyleSelected);
        selection_.clear();
    }
    if (!object || IsSelected(object)) return;
    // The object joins selection_ before the repaint, because InvalidateObject widens the area of
    // selected objects.
    selection_.push_back(object);
    object->AddStyle(kStyleSelected);
    InvalidateObject(object);
}

void PageObjects::SelectObjectsInRect(const ui::Rect& device, bool add) {
    if (!add) SelectObject(nullptr, false);
    const ui::Rect logical = ToLogical(device);
    for (CQXDrawObj* object : objects_)
        if (object->Intersects(logical)) SelectObject(object, true);
}

// Drops the pointer from both lists and does not delete the object. Leaving it in selection_ would
// let later mouse and key events reach it.
void PageObjects::Forget(CQXDrawObj* object) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
    selection_.erase(std::remove(selection_.begin(), selection_.end(), object), selection_.end());
}

void PageObjects::InvalidateObject(CQXDrawObj* object) {
    if (!window_ || !window_->m_hWnd || !window_->IsWindowVisible() || !object ||
        !object->IsVisible())
        return;
    ui::Rect logical = object->GetInvalidRect();
    logical.NormalizeRect();
    if (logical.IsRectEmpty()) return;
    InvalidationCache& cache = cache_;
    ui::Rect device;
    if (cache.valid && cache.logical == logical) {
        device = cache.device;
    } else {
        cache.logical = logical;
        device = ToDevice(logical);
        // Selected objects need room for their marks. Together with the inflation below, a left
        // edge at 100 goes to 92 and a right edge at 200 to 209, before clipping to the client
        // area.
        if (active_ && IsSelected(object)) {
            device.left -= 4;
            device.top -= 5;
            device.right += 5;
            device.bottom += 4;
        }
        device.InflateRect(4, 4);
    }
    ui::Rect client;
    window_->GetClientRect(&client);
    device.IntersectRect(device, client);
    cache.device = device;
    cache.valid = true;
    window_->InvalidateRect(&device, false);
}

// Zero means no handle was hit, or that the selection is not exactly one object.
int PageObjects::SingleSelectedHit(ui::Point logical, int extra, unsigned) const {
    if (selection_.size() != 1) return 0;
    return selection_.front()->HitTest(logical.x, logical.y, view_, extra);
}

void PageObjects::DrawFocus(const ui::Rect& device) const {
    if (!window_ || !window_->m_hWnd) return;
    ui::ClientDC dc(window_->m_hWnd);
    ui::Rect r = device;
    r.NormalizeRect();
    // DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it. The
    // rubber band relies on such pairs.
    dc.DrawFocusRect(r);
}

void PageObjects::OnLButtonDown(unsigned flags, ui::Point device) {
    if (!active_) return;
    const ui::Point logical = ToLogical(device);
    if (Panning())
        SetCursor(kCursorPan);
    else if (window_ && window_->m_hWnd)
        window_->SetCapture();
    downFlags_ = flags;
    anchor_ = current_ = device;
    lastLogical_ = logical;
    drag_ = DragState::kNone;
    CQXDrawObj* hit = HitTest(logical);
    // A sole selected object is asked for a handle first. If the point is on none of its handles,
    // the press goes on as a move below.
    if (selection_.size() == 1 && selection_.front() == hit) {
        handle_ = hit->HitTest(logical.x, logical.y, view_, 1);
        if (handle_) drag_ = DragState::kHandle;
        if (handle_ == kHandleDrawingLine && hooks_.viewStyle)
            hooks_.viewStyle() ^= kViewStyleLineHandle;
    }
    if (drag_ == DragState::kNone && hit && hit->IsVisible()) {
        drag_ = DragState::kMoving;
        // Pressing on an object that is already selected leaves the selection alone, so several
        // objects can be dragged together.
        if (!IsSelected(hit)) SelectObject(hit, (flags & ui::MK_SHIFT) != 0);
        handle_ = hit->HitTest(logical.x, logical.y, view_, 1);
        if (handle_) drag_ = DragState::kHandle;
    }
    if (drag_ == DragState::kNone && drawTool_ == 0) {
        // Shift keeps the old selection, and the band's objects are added to it on release.
        if (!(flags & ui::MK_SHIFT)) SelectObject(nullptr, false);
        drag_ = DragState::kRubberBand;
        // Starts with an empty band at the anchor, so the first move has a matching rectangle to
        // erase.
        DrawFocus(ui::Rect(device.x, device.y, device.x, device.y));
    }
}

void PageObjects::OnMouseMove(unsigned flags, ui::Point device, bool insideClient) {
    // A repeated message for the same position is dropped; OnLButtonDblClk resets lastMove_ to get
    // past this test.
    if (device == lastMove_) return;
    lastMove_ = device;
    if (!active_) {
        SetCursor(0);
        return;
    }
    if (!insideClient) return;
    const ui::Point logical = ToLogical(device);
    // Hovering over an object while nothing is selected selects it.
    if (selection_.empty()) {
        CQXDrawObj* hit = HitTest(logical);
        if (hit && hit->IsVisible()) {
            SelectObject(hit, (flags & ui::MK_SHIFT) != 0);
            handle_ = hit->HitTest(logical.x, logical.y, view_, 0);
            if (handle_) drag_ = DragState::kHandle;
            return;
        }
    }
    if (Panning()) {
        SetCursor(ExactlyButton(flags) ? kCursorPan : -kCursorPan);
        if (SingleSelectedHit(logical, 0, flags)) return;
        for (CQXDrawObj* o : selection_)
            if ((o->GetStyle() & kObjectHandlesMove) && handle_)
                o->MoveHandleTo(handle_, logical.x, logical.y, view_);
        return;
    }
    // True means the current tool wants no further handling of the move.
    if (UpdateToolCursor()) return;
    // Capture is taken on the press, so holding it means a drag is under way in this window.
    const bool captured = window_ && window_->m_hWnd && ui::GetCapture() == window_->m_hWnd;
    if ((handle_ == kHandleDrawingLine || drawTool_ != 0) && !captured) {
        if (const int code = SingleSelectedHit(logical, 0, flags)) {
            SetCursor(HookCursor(selection_.front()->GetHandleCursor(code)));
            return;
        }
        current_ = device;
        if (drawTool_ == 0) SetCursor(0);
        return;
    }
    if (!captured) {
        if (const int code = SingleSelectedHit(logical, 0, flags))
            SetCursor(HookCursor(selection_.front()->GetHandleCursor(code)));
        else
            SetCursor(0);
        return;
    }
    if (drag_ == DragState::kRubberBand) {
        // The first call erases the old band and the second draws the new one; current_ must then
        // follow, or the next erase would miss.
        DrawFocus(ui::Rect(anchor_.x, anchor_.y, current_.x, current_.y));
        DrawFocus(ui::Rect(anchor_.x, anchor_.y, device.x, device.y));
        current_ = device;
        if (drawTool_ == 0) SetCursor(0);
        return;
    }
    const int dx = logical.x - lastLogical_.x, dy = logical.y - lastLogical_.y;
    // Works on a copy, so that a change to selection_ made during these calls cannot upset the
    // loop.
    for (CQXDrawObj* o : std::vector<CQXDrawObj*>(selection_)) {
        ui::Rect r = o->GetBoundRect();
        if (drag_ == DragState::kMoving) {
            // Moves go by the step since the last event: from 50 to 60 a rectangle at 100..200
            // goes to 110..210. Handles take the absolute point instead.
            r.OffsetRect(dx, dy);
            if (o->GetStyle() & kObjectMovable) {
                o->MoveRect(r, view_);
                LastMovedObjectRect() = r;
            }
        } else if (handle_ && (o->GetStyle() & kObjectHandlesMove)) {
            o->MoveHandleTo(handle_, logical.x, logical.y, view_);
        }
    }
    // Without this update the next step would include this one again.
    lastLogical_ = logical;
    current_ = device;
    if (drag_ == DragState::kHandle && !selection_.empty())
        SetCursor(HookCursor(selection_.front()->GetHandleCursor(handle_)));
    else if (drawTool_ == 0)
        SetCursor(0);
}

void PageObjects::OnLButtonUp(unsigned, ui::Point) {
    if (!active_) return;
    if (Panning()) {
        SetCursor(-kCursorPan);
        return;
    }
    // Read before the release below, which would make the test false.
    const bool captured = window_ && window_->m_hWnd && ui::GetCapture() == window_->m_hWnd;
    if (captured && drawTool_ == 0 && drag_ == DragState::kRubberBand) {
        const ui::Rect band(anchor_.x, anchor_.y, current_.x, current_.y);
        // Drawn once more to erase the band from the screen.
        DrawFocus(band);
        ui::Rect normal = band;
        normal.NormalizeRect();
        // Adds to the selection, since the press has already cleared it unless Shift was down.
        SelectObjectsInRect(normal, true);
    }
    drawTool_ = 0;  // a tool serves one drawing
    if (captured) ui::ReleaseCapture();
    if (handle_ == kHandleDrawingLine) {
        // Frees the pointer from any confining rectangle before the drawings are saved.
        ui::ClipCursor(nullptr);
        if (hooks_.viewStyle) hooks_.viewStyle() &= ~kViewStyleLineDrag;
        if (!selection_.empty()) InvalidateObject(selection_.front());
        if (hooks_.saveDrawings) hooks_.saveDrawings();
    }
    drag_ = DragState::kNone;
}

bool PageObjects::OnLButtonDblClk(unsigned flags, ui::Point device) {
    lastMove_.x = -1;  // the next move is always processed
    if (!active_) return true;
    if (selection_.size() != 1) return false;
    const ui::Point logical = ToLogical(device);
    // The handle under the point is passed to the object in place of the mouse flags.
    handle_ = selection_.front()->HitTest(logical.x, logical.y, view_, 1);
    selection_.front()->OnLButtonDblClk(unsigned(handle_), logical.x, logical.y, view_);
    (void)flags;
    return true;
}

// Selected objects get the key first, then all visible ones; the first nonzero answer ends the
// search and 0 means nobody took it. An answer of 1 from a selected object also saves the
// drawings. Both loops run over copies, so a handler may change the lists.
int PageObjects::RouteKey(int key, int repeat, int flags) {
    for (CQXDrawObj* o : std::vector<CQXDrawObj*>(selection_)) {
        if (!o->IsVisible()) continue;
        const int r = o->OnViewKeyDown(unsigned(key), unsigned(repeat), unsigned(flags), view_);
        if (r == 0) continue;
        if (r == 1 && hooks_.saveDrawings) hooks_.saveDrawings();
        return r;
    }
    for (CQXDrawObj* o : std::vector<CQXDrawObj*>(objects_)) {
        if (!o->IsVisible()) continue;
        if (const int r = o->OnViewKeyDown(unsigned(key), unsigned(repeat), unsigned(flags), view_))
            return r;
    }
    return 0;
}

void PageObjects::OnDrawToolCommand(ui::UINT id) {
    if (id >= kDrawToolFirst && id <= kDrawToolLast) {
        if (Panning()) {
            if (hooks_.showMessage) hooks_.showMessage("在平移状态下不能画线!");
            return;
        }
        drawTool_ = int(id);
        return;
    }
    if (id < kLineCommandFirst || id > kLineCommandLast) return;
    static const int kLineCommands[] = {4, 3, 0, 1, 2, -1, 2};  // 30114 .. 30120
    // 30116 has index 2 and sends command 0. 30119 maps to -1, so it sends no command but still
    // saves below.
    const int command = kLineCommands[id - kLineCommandFirst];
    if (command >= 0 && hooks_.lineCommand) hooks_.lineCommand(command);
    if ((id == 30115 || id >= 30118) && hooks_.saveDrawings) hooks_.saveDrawings();
}

// Returns true for the tools that end OnMouseMove at once; otherwise it sets the tool's cursor, if
// it has one, and lets the move go on.
bool PageObjects::UpdateToolCursor() {
    switch (drawTool_) {
        case 1:
        case 2:
        case 4:
            return true;
        case kToolModeClickSwallow:
            clickArmed_ = false;
            SetCursor(kCursorClickMode);
            return false;
        default:
            break;
    }
    if (drawTool_ >= 30095 && drawTool_ <= 30110) {
        SetCursor(kCursorDrawLine);
    } else if (drawTool_ == int(kDrawLineText)) {
        SetCursor(kCursorDrawText);
    }
    return false;
}
