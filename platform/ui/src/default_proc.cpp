// The layer's default processing of messages (what a window does with what nobody handled).
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include "base/text.h"
#include "core.h"
#include "nonclient.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui {

using namespace core;

namespace {

LRESULT ToParent(const WindowData& d, UINT message, WPARAM wParam, LPARAM lParam, LRESULT none) {
    if ((d.style & WS_CHILD) && d.parent) return SendMessage(d.parent, message, wParam, lParam);
    return none;
}

void EraseWithClassBrush(WindowData& d) {
    bool has = false;
    const COLORREF c = ClassBrushColor(d, &has);
    if (!has) return;
    BackingSurface* s = SurfaceOf(d);
    if (!s) return;
    Rect r = d.painting ? d.paintRect : ClientRectOf(d);
    QPainter p(&s->image());
    p.fillRect(ToQRect(r), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    p.end();
    s->MarkDirty(r);
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = FindOwn(hwnd);
    if (!d) return 0;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = UnpackPtr<const CREATESTRUCT>(lParam);
            if (cs && cs->lpszName) {
                std::lock_guard<std::mutex> lock(RegistryMutex());
                d->text = cs->lpszName;
            }
            SyncWidgetTitle(*d);
            return 1;
        }
        case WM_CREATE:
            return 0;
        case WM_SETTEXT: {
            const char* t = UnpackPtr<const char>(lParam);
            {
                std::lock_guard<std::mutex> lock(RegistryMutex());
                d->text = t ? t : "";
            }
            SyncWidgetTitle(*d);
            RepaintOwnCaption(*d);
            return 1;
        }
        case WM_GETTEXT: {
            char* buf = UnpackPtr<char>(lParam);
            const std::size_t max = std::size_t(wParam);
            if (!buf || max == 0) return 0;
            std::string t;
            {
                std::lock_guard<std::mutex> lock(RegistryMutex());
                t = d->text;
            }
            // Never half a double-byte character.
            const std::size_t n = base::CharBoundary(t, max - 1);
            std::memcpy(buf, t.data(), n);
            buf[n] = 0;
            return LRESULT(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            return LRESULT(d->text.size());
        }
        case WM_SETFONT:
            d->font = HFONT(wParam);
            if (LOWORD(std::uint32_t(lParam))) InvalidateRect(hwnd, nullptr, true);
            return 0;
        case WM_GETFONT:
            return LRESULT(d->font);
        case WM_SETICON: {
            HICON old = wParam ? d->iconBig : d->iconSmall;
            (wParam ? d->iconBig : d->iconSmall) = HICON(lParam);
            RepaintOwnCaption(*d);
            return LRESULT(old);
        }
        case WM_GETICON:
            return LRESULT(wParam ? d->iconBig : d->iconSmall);
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            bool has = false;
            ClassBrushColor(*d, &has);
            if (!has) return 0;
            EraseWithClassBrush(*d);
            return 1;
        }
        case WM_WINDOWPOSCHANGED: {
            auto* wp = UnpackPtr<const WINDOWPOS>(lParam);
            if (!wp) return 0;
            if (!(wp->flags & SWP_NOCLIENTMOVE)) {
                Point o = ClientOriginOnScreen(*d);
                if (d->parent) {
                    if (auto p = Find(d->parent)) {
                        Point po = ClientOriginOnScreen(*p);
                        o.Offset(-po.x, -po.y);
                    }
                }
                SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(std::uint16_t(o.x), std::uint16_t(o.y)));
            }
            if (!(wp->flags & SWP_NOCLIENTSIZE) && d->showState != SW_SHOWMINIMIZED) {
                Rect c = ClientRectOf(*d);
                const UINT kind = d->showState == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
                SendMessage(hwnd, WM_SIZE, kind,
                            MAKELPARAM(std::uint16_t(c.Width()), std::uint16_t(c.Height())));
            }
            return 0;
        }
        case WM_SETREDRAW:
            d->redrawOff = wParam == 0;
            if (!d->redrawOff) AddNeedsPaint(*d->queue, hwnd);
            return 0;
        case WM_NCHITTEST: {
            Point p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            Rect w;
            GetWindowRect(hwnd, &w);
            if (!w.PtInRect(p)) return HTNOWHERE;
            if (HasOwnCaption(*d)) {
                const int hit = OwnCaptionHitTest(*d, Point(p.x - w.left, p.y - w.top));
                if (hit != HTNOWHERE) return hit;
            }
            ScreenToClient(hwnd, &p);
            Rect c = ClientRectOf(*d);
            if (c.PtInRect(p)) return HTCLIENT;
            if ((d->frameStyle & WS_VSCROLL) && p.x >= c.right) return HTVSCROLL;
            if ((d->frameStyle & WS_HSCROLL) && p.y >= c.bottom) return HTHSCROLL;
            return HTBORDER;
        }
        case WM_SETCURSOR: {
            // The parent may decide first; then the class cursor over the client area.
            if ((d->style & WS_CHILD) && d->parent &&
                SendMessage(d->parent, WM_SETCURSOR, wParam, lParam)) {
                return 1;
            }
            const int hit = int(std::int16_t(LOWORD(std::uint32_t(lParam))));
            if (hit == HTCLIENT) {
                if (d->classCursor) SetCursor(d->classCursor);
                return d->classCursor ? 1 : 0;
            }
            if (const int shape = SizingCursorOf(hit)) {
                SetCursor(LoadSystemCursor(shape));
                return 1;
            }
            SetCursor(LoadSystemCursor(IDC_ARROW));
            return 0;
        }
        case WM_MOUSEACTIVATE: {
            const LRESULT r = ToParent(*d, message, wParam, lParam, 0);
            return r ? r : MA_ACTIVATE;
        }
        case WM_MOUSEWHEEL:
            return ToParent(*d, message, wParam, lParam, 0);
        case WM_CONTEXTMENU:
            return ToParent(*d, message, wParam, lParam, 0);
        case WM_RBUTTONUP: {
            Point p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ClientToScreen(hwnd, &p);
            SendMessage(hwnd, WM_CONTEXTMENU, WPARAM(hwnd),
                        MAKELPARAM(std::uint16_t(p.x), std::uint16_t(p.y)));
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            if ((wParam == WPARAM(VK_F10) && shift) || wParam == WPARAM(VK_APPS)) {
                SendMessage(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), LPARAM(std::int32_t(-1)));
                return 0;
            }
            if (message == WM_SYSKEYDOWN && wParam == WPARAM(VK_F4) &&
                (std::uint32_t(lParam) & (1u << 29))) {
                HWND top = GetAncestor(hwnd, GA_ROOT);
                PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        }
        case WM_IME_CHAR: {
            // A double-byte character becomes its two bytes, lead first.
            const unsigned lead = (unsigned(wParam) >> 8) & 0xFF;
            const unsigned trail = unsigned(wParam) & 0xFF;
            if (lead) SendMessage(hwnd, WM_CHAR, lead, lParam);
            SendMessage(hwnd, WM_CHAR, trail, lParam);
            return 0;
        }
        case WM_SYSCOMMAND:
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
                    if (d->widget && d->widget->windowHandle())
                        d->widget->windowHandle()->startSystemMove();
                    return 0;
                default:
                    return 0;
            }
        case WM_NCLBUTTONDOWN:
            if (HasOwnCaption(*d)) {
                // A child's caption and frame are ours: move, size and button loops.
                OwnCaptionButtonDown(hwnd, int(wParam),
                                     Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
                return 0;
            }
            if (int(wParam) == HTCAPTION) {
                HWND top = GetAncestor(hwnd, GA_ROOT);
                if (auto td = Find(top); td && td->widget && td->widget->windowHandle()) {
                    td->widget->windowHandle()->startSystemMove();
                }
            }
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(std::uint32_t(wParam)) != WA_INACTIVE) {
                ThreadQueue& q = Queue();
                if (q.focus != hwnd && !IsChild(hwnd, q.focus)) SetFocus(hwnd);
            }
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (HasOwnCaption(*d)) OwnCaptionDoubleClick(hwnd, int(wParam));
            return 0;
        case WM_NCACTIVATE:
            if (HasOwnCaption(*d)) SetCaptionActive(*d, wParam != 0);
            return 1;
        case WM_NCDESTROY:
            ForgetCaption(hwnd);
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_COPYDATA:
            return 0;
        default:
            return 0;
    }
}

}  // namespace ui
