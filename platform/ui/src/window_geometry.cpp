// Window geometry: the non-client bands and the client area, moving and sizing with their
// messages, z-order, placement, and the window at a point.
#include <algorithm>

#include "core.h"
#include "ui/system.h"

namespace ui::core {

namespace {

// Caption and borders that the style asks for.
Rect FrameBands(std::uint32_t style, std::uint32_t exStyle) {
    // The result holds four band widths, one for each side, and is not a position. Add and the
    // inset functions rely on that reading.
    Rect r;
    int b = 0;
    // The first matching style decides the width and the widths are not summed, so WS_THICKFRAME
    // together with WS_BORDER gives the thick frame only.
    if (style & WS_THICKFRAME) {
        b = GetSystemMetrics(SM_CXFRAME);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        b = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_BORDER) {
        b = GetSystemMetrics(SM_CXBORDER);
    }
    r = Rect(b, b, b, b);
    // WS_CAPTION is made of several bits, so the whole mask is compared; a plain nonzero test
    // would give a caption to a window that has only WS_BORDER. The caption adds to the top band
    // alone: with a frame of 4 and a caption of 20 the result is 4, 24, 4, 4.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                              : GetSystemMetrics(SM_CYCAPTION);
    }
    return r;
}

Rect EdgeBands(std::uint32_t exStyle) {
    // Unlike the frame styles, the two edge styles add up when both are set.
    int e = 0;
    if (exStyle & WS_EX_CLIENTEDGE) e += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) e += GetSystemMetrics(SM_CXBORDER);
    return Rect(e, e, e, e);
}

Rect Add(const Rect& a, const Rect& b) {
    return Rect(a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom);
}

}  // namespace

Rect FrameInsets(const WindowData& d) {
    // Only top-level windows have their frame counted here. For the others InnerInsets adds the
    // same bands, so the sum of the two functions holds the frame exactly once for either kind.
    if (!IsTopLevel(d)) return {};
    // The frame copies of the styles are used, not style and exStyle. A changed border bit
    // therefore has no effect on the geometry until SetWindowPosImpl sees SWP_FRAMECHANGED and
    // copies the styles over.
    return FrameBands(d.frameStyle, d.frameExStyle);
}

Rect InnerInsets(const WindowData& d) {
    // A message-only window has no inner bands, whatever its style bits say.
    if (d.messageOnly) return {};
    Rect r = EdgeBands(d.frameExStyle);
    if (!IsTopLevel(d)) r = Add(r, FrameBands(d.frameStyle, d.frameExStyle));
    r = Add(r, d.ncExtra);
    // Scroll bars take their room on the right and at the bottom, so they shrink the client area
    // without moving its origin.
    if (d.frameStyle & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (d.frameStyle & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

Rect ClientRectOf(const WindowData& d) {
    Rect a = Add(FrameInsets(d), InnerInsets(d));
    // The clamp keeps the client size from going negative when the bands are larger than the
    // window. A 100 by 80 window with bands 4, 24, 4, 4 has a 92 by 52 client area; one only 6
    // wide has a client width of 0.
    int w = std::max(0, d.rect.Width() - a.left - a.right);
    int h = std::max(0, d.rect.Height() - a.top - a.bottom);
    return Rect(0, 0, w, h);
}

Point ClientOriginOnScreen(const WindowData& d) {
    Rect a = Add(FrameInsets(d), InnerInsets(d));
    Point p(d.rect.left + a.left, d.rect.top + a.top);
    // A child's rect is relative to its parent's client area, so the parent's origin is added, and
    // the recursion climbs until a window has no parent or the parent is not found. A child at 10,
    // 20 without bands, in a parent whose client origin is 100, 50, starts at 110, 70.
    if (d.parent) {
        if (auto pd = Find(d.parent)) {
            Point o = ClientOriginOnScreen(*pd);
            p.Offset(o.x, o.y);
        }
    }
    return p;
}

namespace {

// Places hwnd in a sibling list by an insert-after value.
void Reorder(std::vector<HWND>& list, HWND hwnd, HWND after) {
    auto it = std::find(list.begin(), list.end(), hwnd);
    // A window that is not in the list is never added to it.
    if (it == list.end()) return;
    list.erase(it);
    // The front of the list is the top of the z-order.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list.insert(list.begin(), hwnd);
    } else if (after == HWND_BOTTOM) {
        list.push_back(hwnd);
    } else {
        auto at = std::find(list.begin(), list.end(), after);
        // The search runs after hwnd was erased, so the position is right for the shortened list:
        // moving C after A in A, B, C gives A, C, B. If the given sibling is not in the list, hwnd
        // goes to the top.
        list.insert(at == list.end() ? list.begin() : at + 1, hwnd);
    }
}

}  // namespace

bool SetWindowPosImpl(WindowData& d, HWND after, int x, int y, int cx, int cy, UINT flags,
                      bool fromToolkit) {
    if (d.dead) return false;
    WINDOWPOS wp{d.hwnd, after, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The handler gets a pointer to wp and may change position, size, order or flags, so the
        // code below reads wp and not the arguments. It may also destroy the window, hence the
        // second test of dead.
        CallWindowProc(d.hwnd, WM_WINDOWPOSCHANGING, 0, PackPtr(&wp));
        if (d.dead) return false;
    }
    flags = wp.flags;
    // The old geometry has to be taken before rect and the frame styles change, because the resize
    // and the flags of the final message come from comparing old with new.
    const Rect oldRect = d.rect;
    const Rect oldClient = ClientRectOf(d);
    const Rect oldInner = InnerInsets(d);
    Rect nr = oldRect;
    if (!(flags & SWP_NOMOVE)) {
        // Shifting the whole rectangle keeps the size, so a move without a resize needs nothing
        // more.
        nr.OffsetRect(wp.x - nr.left, wp.y - nr.top);
    }
    if (!(flags & SWP_NOSIZE)) {
        nr.right = nr.left + std::max(0, wp.cx);
        nr.bottom = nr.top + std::max(0, wp.cy);
    }
    std::shared_ptr<WindowData> parent = d.parent ? Find(d.parent) : nullptr;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d.rect = nr;
        // This is where pending style changes become part of the frame that the inset functions
        // measure.
        if (flags & SWP_FRAMECHANGED) {
            d.frameStyle = d.style;
            d.frameExStyle = d.exStyle;
        }
        // Only the normal state updates the restore rectangle, so the size of a maximized or
        // minimized window does not overwrite it.
        if (d.showState == SW_SHOWNORMAL) d.normalRect = nr;
        if (!(flags & SWP_NOZORDER)) {
            if (wp.hwndInsertAfter == HWND_TOPMOST) d.exStyle |= WS_EX_TOPMOST;
            if (wp.hwndInsertAfter == HWND_NOTOPMOST) d.exStyle &= ~WS_EX_TOPMOST;
            if (parent) {
                Reorder(parent->children, d.hwnd, wp.hwndInsertAfter);
            } else if (IsTopLevel(d)) {
                Reorder(TopLevels(), d.hwnd, wp.hwndInsertAfter);
            }
        }
        if (flags & SWP_SHOWWINDOW) d.style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW) d.style &= ~WS_VISIBLE;
    }
    const Rect newClient = ClientRectOf(d);
    const Rect newInner = InnerInsets(d);
    const bool clientSized = newClient.GetSize() != oldClient.GetSize();
    // The client area can move while the window stays put, for example when a new caption makes
    // the top band larger.
    const bool clientMoved =
        nr.TopLeft() != oldRect.TopLeft() || newInner.TopLeft() != oldInner.TopLeft();
    if (clientSized || (flags & SWP_FRAMECHANGED)) {
        ResizeSurface(d, oldClient.GetSize(), newClient.GetSize(), !(flags & SWP_NOREDRAW));
    }
    // With fromToolkit set, the new geometry is not pushed back to the widget; stacking and
    // visibility are still synchronised.
    if (!fromToolkit) SyncWidgetGeometry(d);
    if (!(flags & SWP_NOZORDER)) SyncWidgetStacking(d);
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
        if (flags & SWP_SHOWWINDOW) InvalidateClient(d, QRegion(ToQRect(newClient)), true);
        SyncWidgetVisibility(d);
    }
    if (flags & SWP_FRAMECHANGED) {
        if (IsTopLevel(d)) SyncWidgetDecoration(d);
        // The children sit inside the client area, which may have moved in the widget.
        std::vector<HWND> kids;
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            // The handles are copied under the lock so that the calls below run without it, and
            // each one is looked up again before use.
            kids = d.children;
        }
        for (HWND k : kids) {
            if (auto kd = Find(k)) SyncWidgetGeometry(*kd);
        }
        UpdateWidget(d, Rect(-10000, -10000, 10000, 10000));
    }
    // The closing message reports the rectangle really set. Asking for a move to the present
    // position therefore yields SWP_NOMOVE, even if the caller did not pass it. It is sent with
    // SWP_NOSENDCHANGING too, since that flag only holds back the first message.
    WINDOWPOS done{d.hwnd, wp.hwndInsertAfter, nr.left, nr.top, nr.Width(), nr.Height(), flags};
    if (nr.GetSize() == oldRect.GetSize()) done.flags |= SWP_NOSIZE;
    if (nr.TopLeft() == oldRect.TopLeft()) done.flags |= SWP_NOMOVE;
    if (!clientSized) done.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved) done.flags |= SWP_NOCLIENTMOVE;
    CallWindowProc(d.hwnd, WM_WINDOWPOSCHANGED, 0, PackPtr(&done));
    return true;
}

void SetNonClientExtra(HWND hwnd, const Rect& extra) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d->ncExtra = extra;
    }
    // Position, size and order stay as they are; SWP_FRAMECHANGED is what makes the call go
    // through the surface, child and repaint steps.
    SetWindowPosImpl(*d, 0, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED,
                     false);
}

}  // namespace ui::core

namespace ui {

using namespace core;

void Window::CenterWindow(Window* alternateOwner) {
    Rect me, around;
    GetWindowRect(&me);
    HWND ref = alternateOwner ? alternateOwner->m_hWnd : 0;
    // Without a usable alternate, a child is centred on its parent and any other window on its
    // owner.
    if (!ref) ref = (GetStyle() & WS_CHILD) ? ui::GetParent(m_hWnd) : ui::GetOwner(m_hWnd);
    // A hidden or minimized reference has no useful place on screen, so the work area stands in
    // for it.
    if (ref && ui::IsWindowVisible(ref) && !ui::IsIconic(ref)) {
        ui::GetWindowRect(ref, &around);
    } else {
        GetWorkArea(&around);
    }
    Point c = around.CenterPoint();
    // An area from 0, 0 to 1000, 800 has its centre at 500, 400, so a 200 by 100 window goes to
    // 400, 350.
    Point p(c.x - me.Width() / 2, c.y - me.Height() / 2);
    // The point is in screen coordinates so far, while SetWindowPos expects a child's position in
    // its parent's client coordinates.
    if (GetStyle() & WS_CHILD) ui::ScreenToClient(ui::GetParent(m_hWnd), &p);
    SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool AdjustWindowRectEx(Rect* rect, std::uint32_t style, bool menu, std::uint32_t exStyle) {
    if (!rect) return false;
    // This runs the inset sum backwards, from client to window rectangle. Scroll bars and the
    // extra non-client bands are not part of it; a caller who uses them must add their room.
    Rect a = Add(FrameBands(style, exStyle), EdgeBands(exStyle));
    if (menu) a.top += GetSystemMetrics(SM_CYMENU);
    rect->left -= a.left;
    rect->top -= a.top;
    rect->right += a.right;
    rect->bottom += a.bottom;
    return true;
}

bool GetWindowRect(HWND hwnd, Rect* rect) {
    auto d = Find(hwnd);
    if (!d || !rect) return false;
    Rect r;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        r = d->rect;
    }
    // A child's stored rect is relative to the parent's client area and is shifted to the screen
    // here; a top-level rect is returned as stored.
    if (d->parent) {
        if (auto p = Find(d->parent)) {
            Point o = ClientOriginOnScreen(*p);
            r.OffsetRect(o.x, o.y);
        }
    }
    *rect = r;
    return true;
}

bool GetClientRect(HWND hwnd, Rect* rect) {
    auto d = Find(hwnd);
    if (!d || !rect) return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    *rect = ClientRectOf(*d);
    return true;
}

bool ClientToScreen(HWND hwnd, Point* pt) {
    auto d = Find(hwnd);
    if (!d || !pt) return false;
    Point o = ClientOriginOnScreen(*d);
    pt->Offset(o.x, o.y);
    return true;
}

bool ScreenToClient(HWND hwnd, Point* pt) {
    auto d = Find(hwnd);
    if (!d || !pt) return false;
    Point o = ClientOriginOnScreen(*d);
    pt->Offset(-o.x, -o.y);
    return true;
}

int MapWindowPoints(HWND from, HWND to, Point* pts, int count) {
    Point a, b;
    // A zero handle stands for the screen and leaves its origin at 0, 0.
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (int i = 0; i < count; ++i) pts[i].Offset(dx, dy);
    // The shift is packed with dx in the low and dy in the high 16 bits. The 16-bit casts stop the
    // sign of a negative dx from filling the high half. From a client origin of 100, 50 to one of
    // 30, 20 the shift is 70, 30.
    return int(std::uint32_t(std::uint16_t(dx)) | (std::uint32_t(std::uint16_t(dy)) << 16));
}

bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint) {
    return SetWindowPos(hwnd, 0, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool ok = false;
    // The lambda captures locals by reference and ok is read right afterwards, so this relies on
    // RunOnOwner returning only after the work has run.
    RunOnOwner(d, [&] {
        ok = SetWindowPosImpl(*d, insertAfter, x, y, cx, cy, flags, false);
        // Activation needs a successful change, a top-level window and a request to show it;
        // moving or resizing alone does not activate.
        if (ok && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && IsTopLevel(*d)) {
            ActivateTopLevel(Queue(), hwnd, WA_ACTIVE);
        }
    });
    return ok;
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    auto d = Find(hwnd);
    if (!d || !wp) return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    // Hidden takes precedence over the stored state, so a hidden maximized window reports SW_HIDE.
    wp->showCmd = (d->style & WS_VISIBLE) ? std::uint32_t(d->showState) : SW_HIDE;
    wp->ptMinPosition = Point(-1, -1);
    wp->ptMaxPosition = Point(-1, -1);
    wp->rcNormalPosition = d->normalRect;
    return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
    auto d = Find(hwnd);
    if (!d || d->dead || !wp) return false;
    RunOnOwner(d, [&] {
        const Rect& n = wp->rcNormalPosition;
        // In the normal state the rectangle applies at once. Otherwise only the restore rectangle
        // is stored, so the window does not jump while it is maximized or minimized.
        if (d->showState == SW_SHOWNORMAL) {
            SetWindowPosImpl(*d, 0, n.left, n.top, n.Width(), n.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE, false);
        } else {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d->normalRect = n;
        }
        int cmd = int(wp->showCmd);
        if (cmd == SW_HIDE) {
            ShowWindowImpl(*d, SW_HIDE);
        } else if (cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE) {
            ShowWindowImpl(*d, SW_SHOWMINIMIZED);
        } else if (cmd == SW_SHOWMAXIMIZED) {
            ShowWindowImpl(*d, SW_SHOWMAXIMIZED);
        } else {
            // Every command not named above ends up as a normal show.
            ShowWindowImpl(*d, SW_SHOWNORMAL);
        }
    });
    return true;
}

bool BringWindowToTop(HWND hwnd) {
    // SWP_SHOWWINDOW is absent, so SetWindowPos changes the order without reaching its activation
    // step.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

HWND DeepestAt(HWND hwnd, Point screen) {
    for (HWND k : GetChildWindows(hwnd, false)) {
        auto kd = Find(k);
        // A hidden child is skipped together with everything inside it.
        if (!kd || !(kd->style & WS_VISIBLE)) continue;
        Rect r;
        GetWindowRect(k, &r);
        // The first child that contains the point is followed down and its siblings are not tried
        // again. When no child matches, the window itself is the answer.
        if (r.PtInRect(screen)) return DeepestAt(k, screen);
    }
    return hwnd;
}

}  // namespace

HWND WindowFromPoint(Point screen) {
    for (HWND t : GetTopLevelWindows()) {
        auto d = Find(t);
        if (!d || !IsVisibleChain(*d) || d->showState == SW_SHOWMINIMIZED) continue;
        Rect r;
        GetWindowRect(t, &r);
        if (r.PtInRect(screen)) return DeepestAt(t, screen);
    }
    return 0;
}

HWND ChildWindowFromPoint(HWND parent, Point client) {
    Rect c;
    // A point outside the client area gives 0, while a point inside it that no child covers gives
    // the parent.
    if (!GetClientRect(parent, &c) || !c.PtInRect(client)) return 0;
    Point s = client;
    ClientToScreen(parent, &s);
    // Only direct children are tested, and hidden ones count too, unlike in WindowFromPoint.
    for (HWND k : GetChildWindows(parent, false)) {
        Rect r;
        GetWindowRect(k, &r);
        if (r.PtInRect(s)) return k;
    }
    return parent;
}

}  // namespace ui
