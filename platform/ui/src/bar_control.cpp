// The control-bar base, the WM_SIZEPARENT layout, idle command updates, and the frame side of
// docking and floating (the floating tool window, bar state in the registry store).
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "bar_internal.h"
#include "base/registry.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/frame.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/surface.h"
#include "ui/system.h"

namespace ui {

namespace {

// Bits of m_nStateFlags for a show or hide request that waits for the next idle update. DelayShow
// clears both before it sets one, so at most one is pending.
constexpr UINT kDelayHide = 0x1;
constexpr UINT kDelayShow = 0x2;

// Guards the DockStyles map; hold it for each lookup or change.
std::mutex& SiteMutex() {
    static std::mutex m;
    return m;
}
// Docking sides enabled per frame (handles are never reused in a run).
std::map<HWND, std::uint32_t>& DockStyles() {
    static std::map<HWND, std::uint32_t> m;
    return m;
}

// While this is null, RecalcFrameLayout falls back on RepositionBars.
RecalcLayoutHandler& Handler() {
    static RecalcLayoutHandler h = nullptr;
    return h;
}

// Gives 0 for an unknown id. FrameLoadBarState uses that to reject a stored side, and
// BarDocking::Dock takes it as a request to choose one.
std::uint32_t AlignOfDockBar(UINT dockBarId) {
    switch (dockBarId) {
        case kDockBarTop:
            return CBRS_ALIGN_TOP;
        case kDockBarLeft:
            return CBRS_ALIGN_LEFT;
        case kDockBarRight:
            return CBRS_ALIGN_RIGHT;
        case kDockBarBottom:
            return CBRS_ALIGN_BOTTOM;
        default:
            return 0;
    }
}

// The reverse of AlignOfDockBar. When several sides are set the first match wins, in the order
// top, bottom, left, right, so a mask of left and right gives kDockBarLeft.
UINT DockBarOfAlign(std::uint32_t align) {
    if (align & CBRS_ALIGN_TOP) return kDockBarTop;
    if (align & CBRS_ALIGN_BOTTOM) return kDockBarBottom;
    if (align & CBRS_ALIGN_LEFT) return kDockBarLeft;
    if (align & CBRS_ALIGN_RIGHT) return kDockBarRight;
    return 0;
}

// The border bit on the side facing the client for each alignment.
std::uint32_t BorderOfAlign(std::uint32_t align) {
    if (align & CBRS_ALIGN_TOP) return CBRS_BORDER_BOTTOM;
    if (align & CBRS_ALIGN_BOTTOM) return CBRS_BORDER_TOP;
    if (align & CBRS_ALIGN_LEFT) return CBRS_BORDER_RIGHT;
    if (align & CBRS_ALIGN_RIGHT) return CBRS_BORDER_LEFT;
    return 0;
}

// Updates one child control of a bar: enable, check for buttons, text.
class ControlCmdUI : public CmdUI {
  public:
    explicit ControlCmdUI(HWND h) : h_(h) {}
    void Enable(bool on) override {
        CmdUI::Enable(on);
        // This has to come before EnableWindow, while the control can still be found holding the
        // focus.
        if (!on && GetFocus() == h_) {
            // Keep the focus out of a control being disabled.
            if (HWND p = GetParent(h_)) SetFocus(p);
        }
        EnableWindow(h_, on);
    }
    void SetCheck(int check) override {
        CmdUI::SetCheck(check);
        // BM_SETCHECK has a meaning for buttons alone, so the window is first asked whether it is
        // one.
        if (SendMessage(h_, WM_GETDLGCODE) & DLGC_BUTTON) {
            SendMessage(h_, BM_SETCHECK, WPARAM(check));
        }
    }
    void SetRadio(bool on) override {
        CmdUI::SetRadio(on);
        SetCheck(on ? 1 : 0);
    }
    void SetText(const std::string& text) override {
        CmdUI::SetText(text);
        // Idle updates come again and again; comparing first avoids a repaint each time when the
        // text has not changed.
        if (GetWindowText(h_) != text) SetWindowText(h_, text);
    }

  private:
    HWND h_;
};

// Null for a handle that has no permanent Window object and for a window that is not a bar.
ControlBar* BarOf(HWND h) { return dynamic_cast<ControlBar*>(Window::FromHandlePermanent(h)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared helpers

namespace bars {

HFONT BarFont() { return HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures without any bar window, so it can be used before one exists. The fallback of 12 keeps
// callers from working with a zero height.
int BarTextHeight() {
    ClientDC dc(0);
    HGDIOBJ old = dc.SelectObject(BarFont());
    const int h = dc.GetTextExtent("Ag").cy;
    dc.SelectObject(old);
    return h > 0 ? h : 12;
}

int BarTextWidth(const std::string& text) {
    if (text.empty()) return 0;
    ClientDC dc(0);
    HGDIOBJ old = dc.SelectObject(BarFont());
    const int w = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return w;
}

bool IsFrameWindow(const Window* w) { return w && w->IsKindOf(FrameWnd::StaticClass()); }

// Turns a client size into the outer size by adding caption and borders, with at least one pixel
// each way. The resize can send WM_SIZE to this window, so BarDocking::Float detaches the bar
// before calling this.
void FloatFrame::FitClient(Size client) {
    Rect r(0, 0, std::max(client.cx, 1), std::max(client.cy, 1));
    AdjustWindowRectEx(&r, GetStyle(), false, GetExStyle());
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT FloatFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            if (bar_ && bar_->m_hWnd) {
                const int cx = LOWORD(lParam), cy = HIWORD(lParam);
                // While a bar is attached, a new size counts as the user's choice and a DockingBar
                // remembers it for later.
                if (auto* db = dynamic_cast<DockingBar*>(bar_)) db->SetFloatingSize(Size(cx, cy));
                bar_->MoveWindow(0, 0, cx, cy);
            }
            break;
        case WM_CLOSE:
            // Closing a floating bar hides it; the frame can show it again.
            if (bar_) {
                Window* site = bar_->m_pDockSite ? bar_->m_pDockSite : GetParent();
                FrameShowControlBar(site, bar_, false);
            }
            // Returning here keeps WM_CLOSE from the default handling, which would destroy the
            // window.
            return 0;
        case WM_IDLEUPDATECMDUI:
            // The bar is a child of this tool window and not of the frame, so it gets the idle
            // update by being handed on from here.
            if (bar_ && bar_->m_hWnd) bar_->SendMessage(WM_IDLEUPDATECMDUI, wParam, lParam);
            return 0;
        case bars::kFloatFrameEmpty:
            // ControlBar::PostNcDestroy posts this message, so the tool window goes after the
            // bar's own destruction has finished. If a bar has been attached by then, the window
            // stays.
            if (!bar_) DestroyWindow();
            return 0;
        case WM_NCDESTROY:
            bar_ = nullptr;
            break;
        default:
            break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

}  // namespace bars

// ---------------------------------------------------------------------------------------------
// Layout

void RepositionBars(Window* parent, UINT first, UINT last, UINT leftOverId, UINT flag,
                    Rect* rectParam, const Rect* clientRect, bool stretch) {
    // Each child in the id range receives the same layout record, takes its strip from layout.rect
    // and leaves the rest to the next. In an 800 by 600 client, a top bar of 30 and then a bottom
    // bar of 20 leave (0, 30, 800, 580). Child order therefore decides which bar gets a corner.
    if (!parent || !parent->IsWindow()) return;
    // reposNoPosLeftOver is a modifier that can accompany a mode, so it is masked out before modes
    // are compared.
    const UINT mode = flag & ~reposNoPosLeftOver;
    SizeParentParams layout;
    layout.bStretch = stretch;
    // In a query the bars work out their space but do not move.
    layout.query = mode == reposQuery;
    if (clientRect) {
        layout.rect = *clientRect;
    } else {
        parent->GetClientRect(&layout.rect);
    }
    HWND leftOver = 0;
    for (HWND child : GetChildWindows(parent->m_hWnd)) {
        // Ids are compared as unsigned 16-bit values, so an id of -1 counts as 0xFFFF.
        const UINT id = UINT(GetDlgCtrlID(child)) & 0xFFFF;
        // Tested before the range, because the left-over pane's id may lie inside it, as it does
        // in the call from RecalcFrameLayout.
        if (id == leftOverId) {
            leftOver = child;
        } else if (id >= first && id <= last) {
            // This must be a send and not a post: the record lives on this stack frame, and the
            // next bar needs the rectangle this one leaves.
            SendMessage(child, WM_SIZEPARENT, 0, PackPtr(&layout));
        }
    }
    if (mode == reposQuery) {
        // A stretched query reports the space that is left over; an unstretched one reports the
        // size the bars need, placed at the origin. Neither moves the left-over pane.
        if (rectParam) {
            if (stretch) {
                *rectParam = layout.rect;
            } else {
                *rectParam = Rect(0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy);
            }
        }
        return;
    }
    if (mode == reposExtra && rectParam) {
        // Here rectParam holds four margins and not a rectangle. With 2 in each field, the
        // remaining area shrinks by 2 pixels on each side.
        layout.rect.left += rectParam->left;
        layout.rect.top += rectParam->top;
        layout.rect.right -= rectParam->right;
        layout.rect.bottom -= rectParam->bottom;
    }
    if (leftOver && !(flag & reposNoPosLeftOver)) {
        Rect r = layout.rect;
        // Margins can exceed what the bars left in a small window. The pane then becomes empty
        // instead of getting a negative size.
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        Rect now;
        GetWindowRect(leftOver, &now);
        // GetWindowRect gives screen coordinates while r is relative to the parent. The two mapped
        // points are the corners of the rectangle.
        MapWindowPoints(0, parent->m_hWnd, reinterpret_cast<Point*>(&now), 2);
        // An unchanged pane is left alone, which avoids needless size messages and repainting.
        if (now != r) MoveWindow(leftOver, r.left, r.top, r.Width(), r.Height(), true);
    }
}

// One handler serves all frames; passing null brings back the default layout.
void SetRecalcLayoutHandler(RecalcLayoutHandler handler) { Handler() = handler; }

void RecalcFrameLayout(Window* frame) {
    if (!frame || !frame->IsWindow()) return;
    if (RecalcLayoutHandler h = Handler()) {
        h(frame);
    } else {
        // Covers the whole 16-bit id range, and the child with kPaneFirstId fills what the bars
        // leave.
        RepositionBars(frame, 0, 0xFFFF, kPaneFirstId);
    }
}

// ---------------------------------------------------------------------------------------------
// ControlBar

ControlBar::ControlBar() = default;

ControlBar::~ControlBar() {
    if (m_pFloatFrame && IsWindow()) {
        // The tool window goes with the bar.
        auto* ff = static_cast<bars::FloatFrame*>(m_pFloatFrame);
        // Both links are cut before any window is destroyed. With m_pFloatFrame null,
        // PostNcDestroy has no tool window to notify, and the tool window no longer refers to a
        // bar that is going away.
        ff->SetBar(nullptr);
        const HWND h = ff->m_hWnd;
        m_pFloatFrame = nullptr;
        DestroyWindow();
        // The tool window is destroyed through the handle saved earlier, after a check that it
        // still exists.
        if (ui::IsWindow(h)) ui::DestroyWindow(h);
    }
}

void ControlBar::PostNcDestroy() {
    // Reached when the bar's window is destroyed while floating. The tool window loses its bar and
    // gets a posted message that makes it destroy itself later.
    if (m_pFloatFrame) {
        if (auto* ff = dynamic_cast<bars::FloatFrame*>(m_pFloatFrame)) {
            ff->SetBar(nullptr);
            ff->PostMessage(bars::kFloatFrameEmpty);
        }
        m_pFloatFrame = nullptr;
    }
    // This must stay last, since no member may be touched once the object has deleted itself.
    if (m_bAutoDelete) delete this;
}

// Stores the style and repaints, but does no layout. After changing the alignment the caller has
// to run RecalcFrameLayout to move the bar.
void ControlBar::SetBarStyle(std::uint32_t style) {
    if (m_dwStyle == style) return;
    m_dwStyle = style;
    if (IsWindow()) Invalidate();
}

void ControlBar::SetBorders(int left, int top, int right, int bottom) {
    m_cxLeftBorder = left;
    m_cyTopBorder = top;
    m_cxRightBorder = right;
    m_cyBottomBorder = bottom;
}

void ControlBar::EnableDocking(std::uint32_t dockStyle) {
    // Bits other than the four sides are dropped. With no side left, a docked bar ignores
    // ToggleDocking and double clicks.
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
}

bool ControlBar::IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }

// The two states treat missing orientation bits differently: a floating bar without them counts as
// horizontal, a docked one does not.
bool ControlBar::IsHorz() const {
    if (IsFloating()) return (m_dwStyle & CBRS_ORIENT_VERT) == 0;
    return (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
}

bool ControlBar::IsVisible() const {
    // Looks at the bar's own visible bit and not at its parents, so a bar in a hidden frame still
    // counts as shown. A floating bar needs its tool window's bit as well.
    if (!IsWindow() || !(GetStyle() & WS_VISIBLE)) return false;
    if (m_pFloatFrame) return (m_pFloatFrame->GetStyle() & WS_VISIBLE) != 0;
    return true;
}

Window* ControlBar::GetDockingFrame() const {
    if (m_pFloatFrame) return m_pFloatFrame;
    return GetParent();
}

Window* ControlBar::GetFloatingFrame() const { return m_pFloatFrame; }

Size ControlBar::CalcFixedLayout(bool stretch, bool horz) {
    Size size;
    if (stretch) {
        // 32767 along the bar's length means as much as there is; OnSizeParent cuts it to the
        // space available.
        size = horz ? Size(32767, 0) : Size(0, 32767);
    }
    // Starting from an empty rectangle, the insets make its size negative, and negating that gives
    // their total. Margins of 2 on the left and 3 on the right give a width of -5, so cx is at
    // least 5.
    Rect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horz);
    // The borders add to a bar of no contents.
    size.cx = std::max(size.cx, -inside.Width());
    size.cy = std::max(size.cy, -inside.Height());
    return size;
}

Size ControlBar::CalcDynamicLayout(int /*length*/, std::uint32_t mode) {
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

// Shrinks the rectangle by one pixel per border bit, then by the margins from SetBorders, then by
// the gripper. It can end with negative sizes, which CalcFixedLayout relies on.
void ControlBar::CalcInsideRect(Rect& rect, bool horz) const {
    const std::uint32_t s = m_dwStyle;
    if (s & CBRS_BORDER_LEFT) rect.left += 1;
    if (s & CBRS_BORDER_TOP) rect.top += 1;
    if (s & CBRS_BORDER_RIGHT) rect.right -= 1;
    if (s & CBRS_BORDER_BOTTOM) rect.bottom -= 1;
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
    // The 6 pixels at the leading edge hold the grip that DrawGripper paints from 2 to 5. Change
    // both together; a floating bar has neither.
    if ((s & CBRS_GRIPPER) && !IsFloating()) {
        if (horz) {
            rect.left += 6;
        } else {
            rect.top += 6;
        }
    }
}

void ControlBar::OnUpdateCmdUI(FrameWnd* target, bool disableIfNoHandler) {
    // UpdateItems accepts any command target, so a derived bar that overrides it works under a
    // frame as well as under a dialog.
    UpdateItems(target, disableIfNoHandler);
}

void ControlBar::UpdateItems(CmdTarget* /*target*/, bool /*disableIfNoHandler*/) {}

// Tries the nearest frame among the parents, then the dock site, then the owner of the tool
// window. A bar in a dialog ends up with its top-level window, so a caller must not assume that
// the result is a frame.
Window* ControlBar::GetCommandTarget() const {
    for (Window* p = GetParent(); p; p = p->GetParent()) {
        if (bars::IsFrameWindow(p)) return p;
    }
    if (m_pDockSite && m_pDockSite->IsWindow()) return m_pDockSite;
    Window* top = GetTopLevelParent();
    if (top && dynamic_cast<bars::FloatFrame*>(top)) {
        if (HWND owner = ui::GetOwner(top->m_hWnd)) return FromHandle(owner);
    }
    return top;
}

void ControlBar::DelayShow(bool show) {
    // Clearing both bits lets the latest request win: a show followed by a hide before the next
    // idle update only hides.
    m_nStateFlags &= ~(kDelayHide | kDelayShow);
    m_nStateFlags |= show ? kDelayShow : kDelayHide;
}

void ControlBar::UpdateChildControls(CmdTarget* target, bool disableIfNoHandler) {
    if (!target) return;
    for (HWND child : GetChildWindows(m_hWnd)) {
        const int id = ui::GetDlgCtrlID(child);
        // Ids 0 and -1, the latter also seen as 0xFFFF in 16 bits, mark controls such as static
        // text that carry no command.
        if (id == 0 || id == -1 || id == 0xFFFF) continue;
        if (BarOf(child)) continue;  // bars on bars update themselves
        ControlCmdUI state(child);
        state.m_nID = UINT(id) & 0xFFFF;
        state.m_pOther = FromHandle(child);
        bool disable = disableIfNoHandler;
        if (disable) {
            // Only push-style buttons go grey for want of a handler; check boxes, radio
            // buttons, group boxes and other controls keep working.
            if (!(ui::SendMessage(child, WM_GETDLGCODE) & DLGC_BUTTON)) {
                disable = false;
            } else {
                // The low four bits hold the button type as a number, not as flags, hence the
                // comparison by equality.
                const std::uint32_t type = GetWindowStyle(child) & 0x0F;
                if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_GROUPBOX ||
                    type == BS_AUTORADIOBUTTON) {
                    disable = false;
                }
            }
        }
        state.DoUpdate(target, disable);
    }
}

void ControlBar::ToggleDocking() {
    Window* site = m_pDockSite;
    if (!site || !site->IsWindow()) return;
    if (IsFloating()) {
        // If no side has been recorded, m_nLastDockBar gives no alignment and Dock picks one.
        FrameDockControlBar(site, this, m_nLastDockBar);
    } else if (m_dwDockStyle) {
        Point pt = m_ptFloat;
        // (-1, -1) stands for no floating position yet. The bar then appears 20 pixels right of
        // and below its present corner, so one at (100, 50) floats at (120, 70).
        if (pt.x == -1 && pt.y == -1) {
            Rect r;
            GetWindowRect(&r);
            pt = Point(r.left + 20, r.top + 20);
        }
        FrameFloatControlBar(site, this, pt, IsHorz() ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    }
}

// Splits the style in two: the CBRS bits stay in m_dwStyle and the rest goes to the window.
// WS_VISIBLE is not added, so the caller must pass it. The window starts with no size and waits
// for the layout.
bool ControlBar::CreateBar(const char* className, std::uint32_t style, Window* parent, UINT nID,
                           std::uint32_t exStyle) {
    if (!parent || !parent->IsWindow() || IsWindow()) return false;
    m_dwStyle = style & CBRS_ALL;
    std::uint32_t ws = (style & ~CBRS_ALL) | WS_CHILD;
    // A dock site that is already set is kept. With a parent that is not a frame it stays null,
    // and docking by double click is then off.
    if (!m_pDockSite) m_pDockSite = bars::IsFrameWindow(parent) ? parent : nullptr;
    return CreateEx(exStyle, className, nullptr, ws, 0, 0, 0, 0, parent->m_hWnd, nID);
}

// Each line drawn shrinks rect, so the side lines fit between top and bottom and the caller gets
// the inner area back. A floating bar has its tool window's frame and draws none.
void ControlBar::DrawBorders(DC* dc, Rect& rect) {
    const std::uint32_t s = m_dwStyle;
    if (IsFloating()) return;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (s & CBRS_BORDER_TOP) {
        dc->FillSolidRect(Rect(rect.left, rect.top, rect.right, rect.top + 1), shadow);
        rect.top += 1;
    }
    if (s & CBRS_BORDER_BOTTOM) {
        dc->FillSolidRect(Rect(rect.left, rect.bottom - 1, rect.right, rect.bottom), shadow);
        rect.bottom -= 1;
    }
    if (s & CBRS_BORDER_LEFT) {
        dc->FillSolidRect(Rect(rect.left, rect.top, rect.left + 1, rect.bottom), hilite);
        rect.left += 1;
    }
    if (s & CBRS_BORDER_RIGHT) {
        dc->FillSolidRect(Rect(rect.right - 1, rect.top, rect.right, rect.bottom), shadow);
        rect.right -= 1;
    }
}

// The grip runs across the bar near its leading edge: a narrow upright strip on a horizontal bar,
// a flat one on a vertical bar.
void ControlBar::DrawGripper(DC* dc, const Rect& rect) {
    if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating()) return;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (IsHorz()) {
        dc->Draw3dRect(Rect(rect.left + 2, rect.top + 2, rect.left + 5, rect.bottom - 2), hilite,
                       shadow);
    } else {
        dc->Draw3dRect(Rect(rect.left + 2, rect.top + 2, rect.right - 2, rect.top + 5), hilite,
                       shadow);
    }
}

void ControlBar::DoPaint(DC* dc) {
    Rect r;
    GetClientRect(&r);
    // The borders come first because they shrink r, which places the gripper inside them.
    DrawBorders(dc, r);
    DrawGripper(dc, r);
}

LRESULT ControlBar::OnSizeParent(SizeParentParams* lp) {
    if (!lp) return 0;
    const std::uint32_t s = m_dwStyle;
    // A bar that is hidden, has no side or floats takes no space and leaves the record as it is.
    if (!(GetStyle() & WS_VISIBLE) || !(s & CBRS_ALIGN_ANY) || (s & CBRS_FLOATING)) return 0;
    Rect rect = lp->rect;
    const Size avail = rect.GetSize();
    const bool horz = (s & CBRS_ORIENT_HORZ) != 0;
    Size size = CalcFixedLayout(lp->bStretch, horz);
    // Cuts the wished size to what earlier bars left. A stretched top bar asking for 32767 by 30
    // in an 800 by 600 area gets 800 by 30, and the area left starts at 30.
    size.cx = std::max(0, std::min(size.cx, avail.cx));
    size.cy = std::max(0, std::min(size.cy, avail.cy));
    if (horz) {
        // Bars stacked in this direction add up their heights, while the total width is that of
        // the widest one.
        lp->sizeTotal.cy += size.cy;
        lp->sizeTotal.cx = std::max(lp->sizeTotal.cx, size.cx);
        if (s & CBRS_ALIGN_TOP) {
            lp->rect.top += size.cy;
        } else {
            // A bottom bar is placed from the far edge inwards. With 600 as the bottom and a
            // height of 20 it starts at 580, and the remaining area ends there.
            rect.top = rect.bottom - size.cy;
            lp->rect.bottom -= size.cy;
        }
    } else {
        lp->sizeTotal.cx += size.cx;
        lp->sizeTotal.cy = std::max(lp->sizeTotal.cy, size.cy);
        if (s & CBRS_ALIGN_LEFT) {
            lp->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            lp->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    if (!lp->query) {
        Rect now;
        GetWindowRect(&now);
        // Brings the window's screen rectangle into the parent's coordinates, the ones rect uses.
        if (Window* p = GetParent()) p->ScreenToClient(&now);
        if (now != rect) {
            MoveWindow(rect);
            Invalidate();
        }
    }
    return 0;
}

LRESULT ControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZEPARENT:
            return OnSizeParent(UnpackPtr<SizeParentParams>(lParam));
        case WM_IDLEUPDATECMDUI: {
            if (m_nStateFlags & (kDelayHide | kDelayShow)) {
                const bool show = (m_nStateFlags & kDelayShow) != 0;
                // The request is cleared before it is carried out, so a nested idle update cannot
                // run it again. The call passes false for delay, since true would merely queue it
                // anew.
                m_nStateFlags &= ~(kDelayHide | kDelayShow);
                Window* site = m_pDockSite ? m_pDockSite : GetCommandTarget();
                FrameShowControlBar(site, this, show, false);
            }
            // Checked after the delayed request, so a bar that has just been shown is updated in
            // the same pass and one just hidden is skipped.
            if (GetStyle() & WS_VISIBLE) {
                // The frame-typed hook only ever sees a real frame; other owners (a dialog, a
                // plain window) update the items directly.
                if (Window* target = GetCommandTarget()) {
                    if (bars::IsFrameWindow(target)) {
                        OnUpdateCmdUI(static_cast<FrameWnd*>(target), wParam != 0);
                    } else {
                        UpdateItems(target, wParam != 0);
                    }
                }
            }
            return 0;
        }
        case WM_PAINT: {
            PaintDC dc(m_hWnd);
            DoPaint(&dc);
            return 0;
        }
        case WM_ERASEBKGND: {
            Rect r;
            GetClientRect(&r);
            // In this message wParam carries a packed DC pointer. The result 1 says that the
            // background is done.
            UnpackPtr<DC>(wParam)->FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
            return 1;
        }
        case WM_SIZE:
            // Borders and gripper depend on the bar's edges, so a new size repaints all of it.
            Invalidate();
            break;
        case WM_LBUTTONDBLCLK:
            if (m_dwDockStyle && m_pDockSite) {
                ToggleDocking();
                return 0;
            }
            break;
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM: {
            // Controls on the bar talk to the bar; what the bar does not handle goes on to the
            // frame.
            LRESULT r = 0;
            if (OnWndMsg(message, wParam, lParam, &r)) return r;
            Window* target = GetCommandTarget();
            // GetCommandTarget can end at the top-level window, which may be this bar itself;
            // sending the message there would recurse without end.
            if (target && target != this) return target->SendMessage(message, wParam, lParam);
            return 0;
        }
        default:
            break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The frame side

struct BarDocking {
    static void Float(Window* frame, ControlBar* bar, Point pos, std::uint32_t style) {
        if (!frame || !frame->IsWindow() || !bar || !bar->IsWindow()) return;
        bar->m_pDockSite = frame;
        bar->m_ptFloat = pos;
        // Vertical needs a left or right bit and neither top nor bottom; a style of 0 gives a
        // horizontal bar.
        const bool horz = (style & CBRS_ORIENT_VERT) == 0 || (style & CBRS_ALIGN_TOP) ||
                          (style & CBRS_ALIGN_BOTTOM);
        const bool wasVisible = (bar->GetStyle() & WS_VISIBLE) != 0;
        if (!bar->IsFloating()) {
            // The side has to be recorded before the alignment bits are cleared below, because
            // ToggleDocking uses it to take the bar back.
            if (UINT side = DockBarOfAlign(bar->m_dwStyle & CBRS_ALIGN_ANY))
                bar->m_nLastDockBar = side;
        }
        bar->m_dwStyle &= ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
        // While the bar floats, the top or left bit records just its orientation, which IsHorz
        // reads. Borders facing the client make no sense in a tool window and were removed above.
        bar->m_dwStyle |= CBRS_FLOATING | (horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
        auto* ff = static_cast<bars::FloatFrame*>(bar->m_pFloatFrame);
        if (!ff) {
            // The tool window takes the bar only once it is sized for it, so that the sizes
            // of its making do not count as the user's.
            ff = new bars::FloatFrame(nullptr);
            std::string title = bar->GetWindowText();
            if (!ff->CreateEx(WS_EX_TOOLWINDOW, nullptr, title.c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, pos.x, pos.y, 100,
                              60, frame->m_hWnd, 0)) {
                delete ff;
                return;
            }
            bar->m_pFloatFrame = ff;
            ui::SetParent(bar->m_hWnd, ff->m_hWnd);
        } else {
            ff->SetWindowPos(nullptr, pos.x, pos.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const Size size = bar->CalcFixedLayout(false, horz);
        // An existing tool window is also detached while it is fitted; otherwise the fitted size
        // would be stored as the user's through SetFloatingSize.
        ff->SetBar(nullptr);
        ff->FitClient(size);
        ff->SetBar(bar);
        // During the fitting no bar was attached to follow the tool window's size, so it is sized
        // here.
        bar->MoveWindow(0, 0, std::max(size.cx, 1), std::max(size.cy, 1));
        // A hidden bar floats without appearing. The show commands do not activate the window, so
        // the user's focus stays where it was.
        if (wasVisible) {
            bar->ShowWindow(SW_SHOWNA);
            ff->ShowWindow(SW_SHOWNOACTIVATE);
        }
        bar->Invalidate();
        // The frame lays out again so that the other bars and the pane take over the strip this
        // bar gave up.
        RecalcFrameLayout(frame);
    }

    static void Dock(Window* frame, ControlBar* bar, UINT dockBarId) {
        if (!frame || !frame->IsWindow() || !bar || !bar->IsWindow()) return;
        std::uint32_t align = AlignOfDockBar(dockBarId);
        // Without a given side, the last one is taken if allowed, then the first allowed of top,
        // bottom, left and right. With left and right allowed and top as the last side, the bar
        // goes left. If none is allowed, a docked bar keeps its side and a floating one returns to
        // its last, or to the top.
        if (!align) {
            const std::uint32_t allowed = bar->m_dwDockStyle & FrameGetDockingStyle(frame);
            const std::uint32_t last = AlignOfDockBar(bar->m_nLastDockBar);
            if (allowed & last) {
                align = last;
            } else {
                for (std::uint32_t a :
                     {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT}) {
                    if (allowed & a) {
                        align = a;
                        break;
                    }
                }
            }
            if (!align && !bar->IsFloating()) align = bar->m_dwStyle & CBRS_ALIGN_ANY;
            if (!align) align = last ? last : CBRS_ALIGN_TOP;
            align = AlignOfDockBar(DockBarOfAlign(align));  // one side only
        }
        bool visible = (bar->GetStyle() & WS_VISIBLE) != 0;
        if (auto* ff = static_cast<bars::FloatFrame*>(bar->m_pFloatFrame)) {
            Rect r;
            ff->GetWindowRect(&r);
            // Keeps the tool window's present corner, which the user may have dragged, as the
            // place for the next float.
            bar->m_ptFloat = r.TopLeft();
            visible = visible && (ff->GetStyle() & WS_VISIBLE);
            ff->SetBar(nullptr);
            bar->m_pFloatFrame = nullptr;
            // Hidden before it changes parents, so it does not show up in the frame at its old
            // place and size before the layout.
            if (visible) bar->ShowWindow(SW_HIDE);
            ui::SetParent(bar->m_hWnd, frame->m_hWnd);
            // The bar must have moved to the frame by now, since destroying a window destroys its
            // children too.
            ff->DestroyWindow();
        } else if (bar->GetParent() != frame) {
            ui::SetParent(bar->m_hWnd, frame->m_hWnd);
        }
        bar->m_pDockSite = frame;
        bar->m_dwStyle &= ~(CBRS_FLOATING | CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
        // The new side brings the border that faces the client: a bar docked at the top gets a
        // line along its bottom.
        bar->m_dwStyle |= align | BorderOfAlign(align);
        bar->m_nLastDockBar = DockBarOfAlign(align);
        if (visible) bar->ShowWindow(SW_SHOWNA);
        bar->Invalidate();
        RecalcFrameLayout(frame);
    }
};

void FrameEnableDocking(Window* frame, std::uint32_t dockStyle) {
    if (!frame) return;
    std::lock_guard<std::mutex> lock(SiteMutex());
    // The map is keyed by window handle, so the frame's window must exist before this call. A
    // second call replaces the earlier sides.
    DockStyles()[frame->m_hWnd] = dockStyle & CBRS_ALIGN_ANY;
}

std::uint32_t FrameGetDockingStyle(Window* frame) {
    if (!frame) return 0;
    std::lock_guard<std::mutex> lock(SiteMutex());
    auto it = DockStyles().find(frame->m_hWnd);
    // A frame that was not registered allows no side.
    return it == DockStyles().end() ? 0 : it->second;
}

void FrameDockControlBar(Window* frame, ControlBar* bar, UINT dockBarId, const Rect* rect) {
    // The rectangle is in screen coordinates and counts just when no side is given.
    if (dockBarId == 0 && rect && frame && frame->IsWindow() && bar) {
        // The side nearest to the rectangle's centre among those allowed.
        Rect client;
        frame->GetClientRect(&client);
        Point c = rect->CenterPoint();
        frame->ScreenToClient(&c);
        // If bar and frame have no side in common, all four are considered, so the search below
        // can still find one.
        const std::uint32_t allowed = (bar->m_dwDockStyle & FrameGetDockingStyle(frame))
                                          ? (bar->m_dwDockStyle & FrameGetDockingStyle(frame))
                                          : CBRS_ALIGN_ANY;
        // Distances from the centre to each client edge. In an 800 by 600 client, a centre at
        // (700, 300) gives 300 to top and bottom, 700 to the left and 100 to the right, so the bar
        // docks right. On a tie the earlier entry wins.
        const std::pair<int, UINT> sides[] = {{c.y - client.top, kDockBarTop},
                                              {client.bottom - c.y, kDockBarBottom},
                                              {c.x - client.left, kDockBarLeft},
                                              {client.right - c.x, kDockBarRight}};
        int best = 0x7FFFFFFF;
        for (const auto& [distance, side] : sides) {
            if ((allowed & AlignOfDockBar(side)) && distance < best) {
                best = distance;
                dockBarId = side;
            }
        }
    }
    BarDocking::Dock(frame, bar, dockBarId);
}

void FrameFloatControlBar(Window* frame, ControlBar* bar, Point screenPos, std::uint32_t style) {
    BarDocking::Float(frame, bar, screenPos, style);
}

// With delay set, the change waits for the bar's next WM_IDLEUPDATECMDUI, and a second request
// before then replaces it.
void FrameShowControlBar(Window* frame, ControlBar* bar, bool show, bool delay) {
    if (!bar || !bar->IsWindow()) return;
    if (delay) {
        bar->DelayShow(show);
        return;
    }
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // A floating bar takes no space from the frame, so showing or hiding its tool window needs no
    // layout. For a docked bar the layout gives or takes back its strip.
    if (Window* ff = bar->GetFloatingFrame()) {
        ff->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    } else if (frame) {
        RecalcFrameLayout(frame);
    }
}

// Collects bars at any depth under the frame first, then those in tool windows the frame owns. The
// pointers stay the property of others and last as long as the bars do.
std::vector<ControlBar*> FrameGetControlBars(Window* frame) {
    std::vector<ControlBar*> out;
    if (!frame || !frame->IsWindow()) return out;
    for (HWND h : GetChildWindows(frame->m_hWnd, true)) {
        if (ControlBar* b = BarOf(h)) out.push_back(b);
    }
    for (HWND top : GetTopLevelWindows()) {
        if (ui::GetOwner(top) != frame->m_hWnd) continue;
        auto* ff = dynamic_cast<bars::FloatFrame*>(Window::FromHandlePermanent(top));
        // A tool window that has been detached from its bar has nothing to report.
        if (ff && ff->GetBar()) out.push_back(ff->GetBar());
    }
    return out;
}

// Compares 16-bit ids and returns the first match, so ids must be unique within a frame for this
// to find a particular bar.
ControlBar* FrameGetControlBar(Window* frame, UINT nID) {
    for (ControlBar* b : FrameGetControlBars(frame)) {
        if ((UINT(b->GetDlgCtrlID()) & 0xFFFF) == nID) return b;
    }
    return nullptr;
}

void FrameSendIdleUpdate(Window* frame, bool disableIfNoHandler) {
    if (!frame || !frame->IsWindow()) return;
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, WPARAM(disableIfNoHandler), 0, true);
    // Tool windows are top-level windows owned by the frame and not its descendants, so the send
    // above misses them. Each passes the message on to its bar.
    for (HWND top : GetTopLevelWindows()) {
        if (ui::GetOwner(top) != frame->m_hWnd) continue;
        if (dynamic_cast<bars::FloatFrame*>(Window::FromHandlePermanent(top))) {
            SendMessage(top, WM_IDLEUPDATECMDUI, WPARAM(disableIfNoHandler), 0);
        }
    }
}

// Bar state: one sub-key per bar id with DWORD values.
namespace {
constexpr std::uint32_t kMaxCoord = 32767;
// Coordinates are stored as unsigned values and read back as signed ones: -20 is kept as
// 4294967276 and passes, while a value such as 40000 is refused.
bool InCoordRange(std::uint32_t v) {
    const auto s = std::int32_t(v);
    return s >= -std::int32_t(kMaxCoord) && s <= std::int32_t(kMaxCoord);
}
}  // namespace

void FrameSaveBarState(Window* frame, const std::string& key) {
    for (ControlBar* bar : FrameGetControlBars(frame)) {
        const UINT id = UINT(bar->GetDlgCtrlID()) & 0xFFFF;
        // The id names the sub-key, so a bar without one has no place to store its state. A bar
        // with id 100 uses "Bar100" under the given key.
        if (!id) continue;
        base::RegistryKey k(base::RegistryRoot::kCurrentUser, key + "\\Bar" + std::to_string(id));
        k.Create();
        k.SetDword("Visible", bar->IsVisible() ? 1 : 0);
        k.SetDword("Floating", bar->IsFloating() ? 1 : 0);
        UINT side = bar->m_nLastDockBar;
        // For a docked bar its present side takes precedence over the recorded one; for a floating
        // bar the recorded side tells where it would return.
        if (!bar->IsFloating()) {
            if (UINT s = DockBarOfAlign(bar->m_dwStyle & CBRS_ALIGN_ANY)) side = s;
        }
        k.SetDword("DockBar", side);
        Point pt = bar->m_ptFloat;
        // The tool window's actual corner is used, since dragging it does not update m_ptFloat.
        if (Window* ff = bar->GetFloatingFrame()) {
            Rect r;
            ff->GetWindowRect(&r);
            pt = r.TopLeft();
        }
        k.SetDword("FloatX", std::uint32_t(pt.x));
        k.SetDword("FloatY", std::uint32_t(pt.y));
        k.SetDword("Horz", bar->IsHorz() ? 1 : 0);
        if (auto* db = dynamic_cast<DockingBar*>(bar)) {
            k.SetDword("ExtentHorz", std::uint32_t(db->GetDockedExtent(true)));
            k.SetDword("ExtentVert", std::uint32_t(db->GetDockedExtent(false)));
            k.SetDword("FloatCX", std::uint32_t(db->GetFloatingSize().cx));
            k.SetDword("FloatCY", std::uint32_t(db->GetFloatingSize().cy));
        }
    }
}

// The bars must have been created already, since stored state is matched to them by id. A bar with
// no saved key stays as it is.
void FrameLoadBarState(Window* frame, const std::string& key) {
    for (ControlBar* bar : FrameGetControlBars(frame)) {
        const UINT id = UINT(bar->GetDlgCtrlID()) & 0xFFFF;
        if (!id) continue;
        base::RegistryKey k(base::RegistryRoot::kCurrentUser, key + "\\Bar" + std::to_string(id));
        if (!k.Exists()) continue;
        // Each value is checked on its own; a missing or out-of-range one keeps the current
        // placement.
        auto flag = [&](const char* name) -> std::optional<bool> {
            auto v = k.GetDword(name);
            if (!v || *v > 1) return std::nullopt;
            return *v == 1;
        };
        auto extent = [&](const char* name) -> std::optional<int> {
            auto v = k.GetDword(name);
            if (!v || *v < 1 || *v > 10000) return std::nullopt;
            return int(*v);
        };
        if (auto* db = dynamic_cast<DockingBar*>(bar)) {
            auto eh = extent("ExtentHorz");
            auto ev = extent("ExtentVert");
            // Sizes are restored before the placement below, which measures the bar through
            // CalcFixedLayout. A missing extent keeps the present one, so one direction can be
            // restored without the other.
            db->SetDockedExtent(eh ? *eh : db->GetDockedExtent(true),
                                ev ? *ev : db->GetDockedExtent(false));
            auto fcx = extent("FloatCX");
            auto fcy = extent("FloatCY");
            // A floating size counts only as a pair; half of one is ignored.
            if (fcx && fcy) db->SetFloatingSize(Size(*fcx, *fcy));
        }
        const auto side = k.GetDword("DockBar");
        const bool sideOk = side && AlignOfDockBar(*side) != 0;
        const auto floating = flag("Floating");
        const auto fx = k.GetDword("FloatX");
        const auto fy = k.GetDword("FloatY");
        const bool posOk = fx && fy && InCoordRange(*fx) && InCoordRange(*fy);
        const auto horz = flag("Horz");
        // Floating needs a usable position and docking a known side. If the needed value is
        // missing, neither branch runs and the bar stays where it is.
        if (floating && *floating && posOk) {
            if (sideOk) bar->m_nLastDockBar = *side;
            FrameFloatControlBar(frame, bar, Point(int(std::int32_t(*fx)), int(std::int32_t(*fy))),
                                 (horz && !*horz) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP);
        } else if (floating && !*floating && sideOk) {
            if (posOk) bar->m_ptFloat = Point(int(std::int32_t(*fx)), int(std::int32_t(*fy)));
            FrameDockControlBar(frame, bar, *side);
        }
        // Visibility comes last because Float and Dock carry over whatever state the bar has when
        // they are called.
        if (auto visible = flag("Visible")) FrameShowControlBar(frame, bar, *visible);
    }
}

}  // namespace ui
