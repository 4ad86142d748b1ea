// The layer's default processing of messages (what a window does with what nobody handled).
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include "base/text.h"
#include "core.h"
#include "message_table.h"
#include "nonclient.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui {

using namespace core;

namespace {

// Hands the message to the parent and returns the parent's answer; a window without WS_CHILD or
// without a parent gets `none` instead. A parent that also leaves the message to DefWindowProc
// forwards it again, so it climbs one level at a time until some window handles it or a non-child
// window is reached.
LRESULT ToParent(const WindowData& d, UINT message, WPARAM wParam, LPARAM lParam, LRESULT none) {
    if ((d.style & WS_CHILD) && d.parent) return SendMessage(d.parent, message, wParam, lParam);
    return none;
}

// Fills the window's backing image with the class brush colour. Does nothing when the class has no
// brush or the window has no surface.
void EraseWithClassBrush(WindowData& d) {
    bool has = false;
    const COLORREF c = ClassBrushColor(d, &has);
    if (!has) return;
    BackingSurface* s = SurfaceOf(d);
    if (!s) return;
    // During a paint cycle only the rectangle being painted is filled, so pixels outside it keep
    // what was drawn before; otherwise the whole client area is filled.
    Rect r = d.painting ? d.paintRect : ClientRectOf(d);
    QPainter p(&s->image());
    p.fillRect(ToQRect(r), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    // Painting on the image ends before the changed rectangle is reported to the surface.
    p.end();
    s->MarkDirty(r);
}

// The messages the layer answers itself, one handler each (see the table in DefWindowProc).

LRESULT OnNcCreate(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                   WPARAM /*wParam*/, LPARAM lParam) {
    auto* cs = UnpackPtr<const CREATESTRUCT>(lParam);
    if (cs && cs->lpszName) {
        // The window text is read and written under the registry mutex. The lock ends with this
        // block, so the title is synchronised without holding it.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d->text = cs->lpszName;
    }
    SyncWidgetTitle(*d);
    // By the Win32 convention a nonzero answer lets creation go on; zero here would abort it.
    return 1;
}

LRESULT OnCreate(HWND /*hwnd*/, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                 WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // Zero lets creation continue; -1 would be the refusal.
    return 0;
}

LRESULT OnSetText(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                  WPARAM /*wParam*/, LPARAM lParam) {
    const char* t = UnpackPtr<const char>(lParam);
    {
        // The inner block limits the lock to the assignment, so the title and caption updates
        // below run with the mutex released.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // A null pointer clears the text.
        d->text = t ? t : "";
    }
    SyncWidgetTitle(*d);
    RepaintOwnCaption(*d);
    return 1;
}

LRESULT OnGetText(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                  WPARAM wParam, LPARAM lParam) {
    char* buf = UnpackPtr<char>(lParam);
    const std::size_t max = std::size_t(wParam);
    // Besides refusing a missing buffer, this keeps max - 1 below from wrapping round when the
    // size is zero.
    if (!buf || max == 0) return 0;
    // Works on a copy, so the caller's buffer is filled after the mutex is released.
    std::string t;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        t = d->text;
    }
    // Never half a double-byte character.
    const std::size_t n = base::CharBoundary(t, max - 1);
    // The size passed in includes the terminator, so at most max - 1 bytes are copied. With two
    // single-byte characters followed by a double-byte one and max 4, the limit of 3 falls inside
    // the last character, so n is 2. The result counts bytes without the terminator.
    std::memcpy(buf, t.data(), n);
    buf[n] = 0;
    return LRESULT(n);
}

LRESULT OnGetTextLength(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                        WPARAM /*wParam*/, LPARAM /*lParam*/) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // Length in bytes without the terminator, so a caller needs a buffer one byte larger to get
    // the whole text.
    return LRESULT(d->text.size());
}

LRESULT OnSetFont(HWND hwnd, const std::shared_ptr<WindowData>& d, UINT /*message*/, WPARAM wParam,
                  LPARAM lParam) {
    d->font = HFONT(wParam);
    // The low word of lParam is the redraw flag; without it the new font shows only at the next
    // repaint.
    if (LOWORD(std::uint32_t(lParam))) InvalidateRect(hwnd, nullptr, true);
    return 0;
}

LRESULT OnGetFont(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                  WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return LRESULT(d->font);
}

LRESULT OnSetIcon(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                  WPARAM wParam, LPARAM lParam) {
    // A nonzero wParam means the big icon, zero the small one. The previous handle goes back to
    // the sender and is not destroyed here.
    HICON old = wParam ? d->iconBig : d->iconSmall;
    (wParam ? d->iconBig : d->iconSmall) = HICON(lParam);
    RepaintOwnCaption(*d);
    return LRESULT(old);
}

LRESULT OnGetIcon(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                  WPARAM wParam, LPARAM /*lParam*/) {
    return LRESULT(wParam ? d->iconBig : d->iconSmall);
}

LRESULT OnClose(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // A window that wants to refuse closing, or to ask first, must handle WM_CLOSE itself and not
    // pass it on.
    DestroyWindow(hwnd);
    return 0;
}

LRESULT OnQueryEndSession(HWND /*hwnd*/, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                          WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // Nonzero agrees to the end of the session.
    return 1;
}

LRESULT OnPaint(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // An empty paint cycle. As in Win32, it is BeginPaint that takes the pending update away;
    // without the pair the window would keep being asked to paint.
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnEraseBackground(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                          WPARAM /*wParam*/, LPARAM /*lParam*/) {
    bool has = false;
    ClassBrushColor(*d, &has);
    // Zero tells the sender that the background is still unerased.
    if (!has) return 0;
    EraseWithClassBrush(*d);
    return 1;
}

LRESULT OnWindowPosChanged(HWND hwnd, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                           WPARAM /*wParam*/, LPARAM lParam) {
    auto* wp = UnpackPtr<const WINDOWPOS>(lParam);
    if (!wp) return 0;
    // WM_MOVE and WM_SIZE are derived here, so a window that handles WM_WINDOWPOSCHANGED without
    // passing it on gets neither from this handler.
    if (!(wp->flags & SWP_NOCLIENTMOVE)) {
        // WM_MOVE carries the client origin, relative to the parent's client area if there is a
        // parent. With the client at (130, 90) on screen and the parent's client at (100, 50), the
        // message says (30, 40).
        Point o = ClientOriginOnScreen(*d);
        if (d->parent) {
            if (auto p = Find(d->parent)) {
                Point po = ClientOriginOnScreen(*p);
                o.Offset(-po.x, -po.y);
            }
        }
        // The casts keep the low 16 bits, so negative positions survive the packing: -5 travels as
        // 0xFFFB and GET_X_LPARAM reads it back as -5.
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(std::uint16_t(o.x), std::uint16_t(o.y)));
    }
    // A minimized window gets no WM_SIZE from here; its state is tested separately from the flag.
    if (!(wp->flags & SWP_NOCLIENTSIZE) && d->showState != SW_SHOWMINIMIZED) {
        Rect c = ClientRectOf(*d);
        const UINT kind = d->showState == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind,
                    MAKELPARAM(std::uint16_t(c.Width()), std::uint16_t(c.Height())));
    }
    return 0;
}

LRESULT OnSetRedraw(HWND hwnd, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                    WPARAM wParam, LPARAM /*lParam*/) {
    d->redrawOff = wParam == 0;
    // Queues a paint whenever redraw is switched on, so changes made while it was off become
    // visible.
    if (!d->redrawOff) AddNeedsPaint(*d->queue, hwnd);
    return 0;
}

LRESULT OnNcHitTest(HWND hwnd, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                    WPARAM /*wParam*/, LPARAM lParam) {
    // The point arrives in screen coordinates. The tests go from the outside in: window rectangle,
    // the layer's own caption, client area, scroll bars, and the border for what remains.
    Point p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    Rect w;
    GetWindowRect(hwnd, &w);
    if (!w.PtInRect(p)) return HTNOWHERE;
    if (HasOwnCaption(*d)) {
        // The caption test wants a point relative to the window's corner. HTNOWHERE from it means
        // the point is not on the caption or frame, so the search goes on.
        const int hit = OwnCaptionHitTest(*d, Point(p.x - w.left, p.y - w.top));
        if (hit != HTNOWHERE) return hit;
    }
    // From here on p is in client coordinates, to match the client rectangle.
    ScreenToClient(hwnd, &p);
    Rect c = ClientRectOf(*d);
    if (c.PtInRect(p)) return HTCLIENT;
    // Space right of the client area counts as the vertical bar and space below it as the
    // horizontal one. The vertical test comes first, so with both styles the corner where they
    // meet reports HTVSCROLL.
    if ((d->frameStyle & WS_VSCROLL) && p.x >= c.right) return HTVSCROLL;
    if ((d->frameStyle & WS_HSCROLL) && p.y >= c.bottom) return HTHSCROLL;
    return HTBORDER;
}

LRESULT OnSetCursor(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                    WPARAM wParam, LPARAM lParam) {
    // The parent may decide first; then the class cursor over the client area.
    if ((d->style & WS_CHILD) && d->parent &&
        SendMessage(d->parent, WM_SETCURSOR, wParam, lParam)) {
        return 1;
    }
    // The low word holds the hit-test code. It is sign-extended because some codes, such as
    // HTERROR, are negative.
    const int hit = int(std::int16_t(LOWORD(std::uint32_t(lParam))));
    if (hit == HTCLIENT) {
        // Without a class cursor the current cursor is left alone and zero is returned.
        if (d->classCursor) SetCursor(d->classCursor);
        return d->classCursor ? 1 : 0;
    }
    // A zero shape means that the hit code is not a sizing edge.
    if (const int shape = SizingCursorOf(hit)) {
        SetCursor(LoadSystemCursor(shape));
        return 1;
    }
    // Zero is returned although the arrow is set, so a child that asked its parent first still
    // goes on to choose its own cursor.
    SetCursor(LoadSystemCursor(IDC_ARROW));
    return 0;
}

LRESULT OnMouseActivate(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT message,
                        WPARAM wParam, LPARAM lParam) {
    const LRESULT r = ToParent(*d, message, wParam, lParam, 0);
    // A zero from the parent counts as no decision, and the click then activates the window.
    return r ? r : MA_ACTIVATE;
}

LRESULT OnMouseWheel(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT message,
                     WPARAM wParam, LPARAM lParam) {
    return ToParent(*d, message, wParam, lParam, 0);
}

LRESULT OnContextMenu(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT message,
                      WPARAM wParam, LPARAM lParam) {
    // wParam is passed on unchanged, so an ancestor can still see which window the menu was asked
    // for.
    return ToParent(*d, message, wParam, lParam, 0);
}

LRESULT OnRButtonUp(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                    WPARAM /*wParam*/, LPARAM lParam) {
    Point p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // WM_CONTEXTMENU carries screen coordinates, while the button message carries client ones.
    ClientToScreen(hwnd, &p);
    SendMessage(hwnd, WM_CONTEXTMENU, WPARAM(hwnd),
                MAKELPARAM(std::uint16_t(p.x), std::uint16_t(p.y)));
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT message, WPARAM wParam,
                  LPARAM lParam) {
    // The high bit of the key state means that the key is down.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if ((wParam == WPARAM(VK_F10) && shift) || wParam == WPARAM(VK_APPS)) {
        // An lParam of -1 marks a menu asked for from the keyboard, with no mouse position.
        SendMessage(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), LPARAM(std::int32_t(-1)));
        return 0;
    }
    // Bit 29 of lParam is set while Alt is held.
    if (message == WM_SYSKEYDOWN && wParam == WPARAM(VK_F4) &&
        (std::uint32_t(lParam) & (1u << 29))) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        // Posted rather than sent, so the key message is finished before closing starts.
        // OnSysCommand turns it into WM_CLOSE, and OnClose destroys the window unless it handles
        // one of these itself.
        PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return 0;
}

LRESULT OnImeChar(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                  WPARAM wParam, LPARAM lParam) {
    // A double-byte character becomes its two bytes, lead first.
    const unsigned lead = (unsigned(wParam) >> 8) & 0xFF;
    const unsigned trail = unsigned(wParam) & 0xFF;
    // 0xB0A1 sends 0xB0 and then 0xA1; a single-byte 0x41 has no lead and sends just one WM_CHAR.
    if (lead) SendMessage(hwnd, WM_CHAR, lead, lParam);
    SendMessage(hwnd, WM_CHAR, trail, lParam);
    return 0;
}

LRESULT OnSysCommand(HWND hwnd, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                     WPARAM wParam, LPARAM /*lParam*/) {
    // The system uses the low four bits of the command for itself, so they are masked off: 0xF012
    // becomes 0xF010, which is SC_MOVE.
    switch (UINT(wParam) & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_MOVE:
            // The move is left to the platform and needs a widget that already has a native
            // window; otherwise the command does nothing.
            if (d->widget && d->widget->windowHandle())
                d->widget->windowHandle()->startSystemMove();
            return 0;
        default:
            return 0;
    }
}

LRESULT OnNcLButtonDown(HWND hwnd, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                        WPARAM wParam, LPARAM lParam) {
    if (HasOwnCaption(*d)) {
        // A child's caption and frame are ours: move, size and button loops.
        OwnCaptionButtonDown(hwnd, int(wParam), Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    }
    if (int(wParam) == HTCAPTION) {
        // A caption hit on any window moves its whole root window, so a child can serve as a drag
        // handle by answering HTCAPTION to the hit test.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (auto td = Find(top); td && td->widget && td->widget->windowHandle()) {
            td->widget->windowHandle()->startSystemMove();
        }
    }
    return 0;
}

LRESULT OnActivate(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                   WPARAM wParam, LPARAM /*lParam*/) {
    // The low word alone holds the activation state; the high word tells whether the window is
    // minimized.
    if (LOWORD(std::uint32_t(wParam)) != WA_INACTIVE) {
        ThreadQueue& q = Queue();
        // Focus already on this window or on one of its children stays where it is.
        if (q.focus != hwnd && !IsChild(hwnd, q.focus)) SetFocus(hwnd);
    }
    return 0;
}

LRESULT OnNcLButtonDblClk(HWND hwnd, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                          WPARAM wParam, LPARAM /*lParam*/) {
    if (HasOwnCaption(*d)) OwnCaptionDoubleClick(hwnd, int(wParam));
    return 0;
}

LRESULT OnNcActivate(HWND /*hwnd*/, const std::shared_ptr<WindowData>& d, UINT /*message*/,
                     WPARAM wParam, LPARAM /*lParam*/) {
    if (HasOwnCaption(*d)) SetCaptionActive(*d, wParam != 0);
    // Nonzero lets the change of activation proceed; zero could hold back a deactivation.
    return 1;
}

LRESULT OnNcDestroy(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                    WPARAM /*wParam*/, LPARAM /*lParam*/) {
    ForgetCaption(hwnd);
    return 0;
}

LRESULT OnCancelMode(HWND hwnd, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                     WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // Capture held by another window is left alone.
    if (GetCapture() == hwnd) ReleaseCapture();
    return 0;
}

LRESULT OnCopyData(HWND /*hwnd*/, const std::shared_ptr<WindowData>& /*d*/, UINT /*message*/,
                   WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // Zero tells the sender that nobody took the data.
    return 0;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The shared pointer keeps the window's data alive for the whole call, even when a handler
    // destroys the window, as OnClose does.
    auto d = FindOwn(hwnd);
    if (!d) return 0;
    using Handler = LRESULT (*)(HWND, const std::shared_ptr<WindowData>&, UINT, WPARAM, LPARAM);
    // Built once, on the first call. Both key-down messages share OnKeyDown, which tells them
    // apart by its message argument. A message without a row here is answered with zero.
    static const MessageTable<Handler> kTable = {
        {WM_NCCREATE, OnNcCreate},
        {WM_CREATE, OnCreate},
        {WM_SETTEXT, OnSetText},
        {WM_GETTEXT, OnGetText},
        {WM_GETTEXTLENGTH, OnGetTextLength},
        {WM_SETFONT, OnSetFont},
        {WM_GETFONT, OnGetFont},
        {WM_SETICON, OnSetIcon},
        {WM_GETICON, OnGetIcon},
        {WM_CLOSE, OnClose},
        {WM_QUERYENDSESSION, OnQueryEndSession},
        {WM_PAINT, OnPaint},
        {WM_ERASEBKGND, OnEraseBackground},
        {WM_WINDOWPOSCHANGED, OnWindowPosChanged},
        {WM_SETREDRAW, OnSetRedraw},
        {WM_NCHITTEST, OnNcHitTest},
        {WM_SETCURSOR, OnSetCursor},
        {WM_MOUSEACTIVATE, OnMouseActivate},
        {WM_MOUSEWHEEL, OnMouseWheel},
        {WM_CONTEXTMENU, OnContextMenu},
        {WM_RBUTTONUP, OnRButtonUp},
        {WM_KEYDOWN, OnKeyDown},
        {WM_SYSKEYDOWN, OnKeyDown},
        {WM_IME_CHAR, OnImeChar},
        {WM_SYSCOMMAND, OnSysCommand},
        {WM_NCLBUTTONDOWN, OnNcLButtonDown},
        {WM_ACTIVATE, OnActivate},
        {WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk},
        {WM_NCACTIVATE, OnNcActivate},
        {WM_NCDESTROY, OnNcDestroy},
        {WM_CANCELMODE, OnCancelMode},
        {WM_COPYDATA, OnCopyData},
    };
    if (const Handler handler = kTable.Find(message))
        return handler(hwnd, d, message, wParam, lParam);
    return 0;
}

}  // namespace ui
