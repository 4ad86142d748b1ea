// The docking bar: a sizeable bar holding one window, docked to a side of its frame or
// floating in a tool window; the held window moves with the bar.
#include <algorithm>

#include "bar_internal.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui {

namespace {
constexpr int kEdge = 5;   // the sizing strip on the side facing the client
constexpr int kInset = 2;  // around the held window
// Limits for both docked extents, whether they come from Create, SetDockedExtent or a drag, so the
// bar can't be dragged down to nothing.
constexpr int kMinExtent = 16;
constexpr int kMaxExtent = 4000;
}  // namespace

DockingBar::DockingBar() {
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

DockingBar::~DockingBar() = default;

bool DockingBar::Create(Window* parent, const char* title, UINT nID, std::uint32_t style,
                        Size size) {
    // One size seeds three values: the width when docked left or right, the height when docked at
    // the top or bottom, and the floating size. Later drags change only the docked extents.
    m_cxVert = std::clamp(size.cx, kMinExtent, kMaxExtent);
    m_cyHorz = std::clamp(size.cy, kMinExtent, kMaxExtent);
    m_sizeFloat = Size(m_cxVert, m_cyHorz);
    if (!CreateBar(nullptr, style | WS_CLIPCHILDREN, parent, nID)) return false;
    if (title) SetWindowText(title);
    return true;
}

void DockingBar::SetDockedExtent(int horzHeight, int vertWidth) {
    m_cyHorz = std::clamp(horzHeight, kMinExtent, kMaxExtent);
    m_cxVert = std::clamp(vertWidth, kMinExtent, kMaxExtent);
}

// With extents of 200 across and 100 down, a stretched bar asks for 32767 by 100 at the top and
// 200 by 32767 at the left. Floating ignores both and uses m_sizeFloat.
Size DockingBar::CalcFixedLayout(bool stretch, bool horz) {
    if (IsFloating()) return m_sizeFloat;
    if (horz) return Size(stretch ? 32767 : m_cxVert, m_cyHorz);
    return Size(m_cxVert, stretch ? 32767 : m_cyHorz);
}

// Leaves the held window what remains after the inset and the sizing strip. A client 200 wide
// docked left gives x from 2 to 193, with the strip at 195 to 200; a floating bar gives up
// nothing.
void DockingBar::CalcInsideRect(Rect& rect, bool /*horz*/) const {
    if (IsFloating()) return;
    const std::uint32_t a = m_dwStyle & CBRS_ALIGN_ANY;
    rect.InflateRect(-kInset, -kInset);
    if (a & CBRS_ALIGN_LEFT) rect.right -= kEdge;
    if (a & CBRS_ALIGN_RIGHT) rect.left += kEdge;
    if (a & CBRS_ALIGN_TOP) rect.bottom -= kEdge;
    if (a & CBRS_ALIGN_BOTTOM) rect.top += kEdge;
}

// An empty rectangle means there is nothing to drag: no point hits it and DoPaint skips it. The
// last return serves the bottom side, the only one left by then.
Rect DockingBar::SizingEdge() const {
    Rect r;
    GetClientRect(&r);
    const std::uint32_t a = m_dwStyle & CBRS_ALIGN_ANY;
    if (IsFloating() || !a) return Rect();
    if (a & CBRS_ALIGN_LEFT) return Rect(r.right - kEdge, r.top, r.right, r.bottom);
    if (a & CBRS_ALIGN_RIGHT) return Rect(r.left, r.top, r.left + kEdge, r.bottom);
    if (a & CBRS_ALIGN_TOP) return Rect(r.left, r.bottom - kEdge, r.right, r.bottom);
    return Rect(r.left, r.top, r.right, r.top + kEdge);
}

void DockingBar::PlaceChild() {
    if (!m_child) return;
    // The held window can be destroyed without the bar being told, so a dead handle is dropped
    // here instead of being moved.
    if (!ui::IsWindow(m_child)) {
        m_child = 0;
        return;
    }
    Rect r;
    GetClientRect(&r);
    CalcInsideRect(r, IsHorz());
    // A bar smaller than its inset and strip would give a negative size; the rectangle is closed
    // to zero instead.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    ui::MoveWindow(m_child, r.left, r.top, r.Width(), r.Height(), true);
}

Window* DockingBar::GetChild() const {
    return m_child && ui::IsWindow(m_child) ? Window::FromHandle(m_child) : nullptr;
}

void DockingBar::SetChild(Window* child) { SetChildHandle(child ? child->m_hWnd : 0); }

// Setting the same window again only puts it back in place. Otherwise the old one is released
// first, so passing null, a dead handle or the bar itself leaves the bar empty.
void DockingBar::SetChildHandle(HWND child) {
    if (m_child == child) {
        PlaceChild();
        return;
    }
    if (m_child) ReleaseChild();
    if (!child || !ui::IsWindow(child) || child == m_hWnd) return;
    m_child = child;
    // A top-level window has to lose its caption and frame and become WS_CHILD before it gets its
    // new parent; ReleaseChild undoes this in the opposite order.
    if (!(GetWindowStyle(child) & WS_CHILD)) {
        ui::ModifyStyle(child, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_CHILD,
                        SWP_FRAMECHANGED);
    }
    ui::SetParent(child, m_hWnd);
    PlaceChild();
    ui::ShowWindow(child, SW_SHOWNA);
}

// Hands the window back as a hidden or visible popup, as it was, and returns its handle, or 0 if
// there was none or it has died. The bar no longer places it after this.
HWND DockingBar::ReleaseChild() {
    const HWND h = m_child;
    m_child = 0;
    if (!h || !ui::IsWindow(h)) return 0;
    Rect r;
    // Read in screen coordinates while it is still a child, so the popup can be put exactly where
    // it was seen.
    ui::GetWindowRect(h, &r);
    ui::SetParent(h, 0);
    ui::ModifyStyle(h, WS_CHILD, WS_POPUP, SWP_FRAMECHANGED);
    ui::MoveWindow(h, r.left, r.top, r.Width(), r.Height(), true);
    return h;
}

void DockingBar::DoPaint(DC* dc) {
    const Rect edge = SizingEdge();
    if (!edge.IsRectEmpty()) {
        dc->Draw3dRect(edge, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
}

LRESULT DockingBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            PlaceChild();
            Invalidate();
            break;
        case WM_SETCURSOR:
            // wParam names the window under the cursor, so the held window keeps its own cursor.
            // During a drag the sizing cursor stays even when the pointer is off the strip.
            if (HWND(wParam) == m_hWnd) {
                Point pt;
                GetCursorPos(&pt);
                ScreenToClient(&pt);
                if (SizingEdge().PtInRect(pt) || m_tracking) {
                    SetCursor(LoadCursor(nullptr, IsHorz() ? IDC_SIZENS : IDC_SIZEWE));
                    return 1;
                }
            }
            break;
        case WM_LBUTTONDOWN: {
            const Point pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (SizingEdge().PtInRect(pt)) {
                Point screen = pt;
                // The drag is measured on the screen because the bar moves and resizes under the
                // pointer, which would shift client coordinates.
                ClientToScreen(&screen);
                m_tracking = true;
                m_trackStart = IsHorz() ? screen.y : screen.x;
                m_trackExtent = GetDockedExtent(IsHorz());
                SetCapture();
                return 0;
            }
            break;
        }
        case WM_MOUSEMOVE:
            if (m_tracking) {
                Point screen(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                ClientToScreen(&screen);
                const bool horz = IsHorz();
                int delta = (horz ? screen.y : screen.x) - m_trackStart;
                // Dragging the inner edge away from the frame's side makes the bar larger.
                if (m_dwStyle & (CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM)) delta = -delta;
                // A right-docked bar 200 wide, dragged from screen x 900 to 870, has a delta of
                // -30, turned to 30, and becomes 230 wide. Working from the starting extent keeps
                // rounding and clamping from adding up.
                const int extent = std::clamp(m_trackExtent + delta, kMinExtent, kMaxExtent);
                // The frame is laid out again only when the clamped extent really changes, not on
                // every mouse move.
                if (extent != GetDockedExtent(horz)) {
                    if (horz) {
                        m_cyHorz = extent;
                    } else {
                        m_cxVert = extent;
                    }
                    RecalcFrameLayout(m_pDockSite ? m_pDockSite : GetParent());
                }
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (m_tracking) {
                // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows
                // finds no drag to end.
                m_tracking = false;
                ReleaseCapture();
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window ends the drag; the bar keeps the extent reached
            // so far.
            if (HWND(lParam) != m_hWnd) m_tracking = false;
            break;
        default:
            break;
    }
    return ControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace ui
