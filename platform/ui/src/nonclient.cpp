// The caption of child windows (MDI child frames): drawn in the classic look, hit-tested, and
// the default mouse handling of its buttons and of the caption and border drags.
#include "nonclient.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "gdi_internal.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/loop.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui::core {
namespace {

// Works out frame, caption band and button positions from a window's styles and width in LayoutOf,
// and uses that one layout for painting, for hit-testing and for the default minimum size of a
// drag, so that they agree. A press enters through OwnCaptionButtonDown and runs in a nested loop,
// TrackMoveSize or TrackButton, which pulls input itself until the drag or press ends. Button
// commands leave as posted WM_SYSCOMMAND messages. Which captions are active and which one button
// is down is shared by all windows and kept in a single CaptionState behind its mutex. Painting
// reads that state back, so TrackButton and SetCaptionActive ask for a repaint after changing it.
struct CaptionState {
    std::mutex mu;
    std::unordered_set<HWND> active;
    // pressedWnd and pressedHit change together under the mutex; 0 in both means that no button is
    // down.
    HWND pressedWnd = 0;
    int pressedHit = 0;
};

// Allocated on first use and never freed, so a call made while statics are being destroyed still
// finds a live mutex and set.
CaptionState& State() {
    static auto* s = new CaptionState;
    return *s;
}

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QColor Sys(int index) { return ToColor(GetSysColor(index)); }

// Where everything sits, in window coordinates.
struct Layout {
    int border = 0;  // frame width on each side
    int band = 0;    // caption band height including its bottom line
    Rect caption;    // the coloured part
    // A rectangle that LayoutOf does not set keeps its default; drawing tests for that with
    // IsRectEmpty.
    Rect icon, close, max, min;
};

// The order matters: WS_CAPTION contains both WS_BORDER and WS_DLGFRAME, so a captioned window
// without a thick frame gets the dialog width and never reaches the WS_BORDER test. The one width
// serves all four sides.
int FrameWidth(const WindowData& d) {
    if (d.frameStyle & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((d.frameStyle & WS_DLGFRAME) || (d.frameExStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (d.frameStyle & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// With a border of 4, a band of 19 and w = 200, the caption is (4, 4, 196, 22), one row short of
// the band to leave its bottom line free. Buttons are then 16 x 14 from y = 6: close spans x 178
// to 194, max 160 to 176 and min 144 to 160.
Layout LayoutOf(const WindowData& d, int w) {
    Layout l;
    l.border = FrameWidth(d);
    const bool tool = (d.frameExStyle & WS_EX_TOOLWINDOW) != 0;
    l.band = tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    const int b = l.border;
    l.caption = Rect(b, b, w - b, b + l.band - 1);
    // Without a system menu there are no buttons and no icon, only the caption bar.
    if (!(d.frameStyle & WS_SYSMENU)) return l;
    const int bh = std::max(1, l.caption.Height() - 4);
    const int bw = bh + 2;
    const int top = l.caption.top + 2;
    l.close = Rect(l.caption.right - 2 - bw, top, l.caption.right - 2, top + bh);
    // Either style lays out both buttons; the one whose style is absent is painted greyed and
    // ignores presses.
    if (d.frameStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
        l.max = Rect(l.close.left - 2 - bw, top, l.close.left - 2, top + bh);
        l.min = Rect(l.max.left - bw, top, l.max.left, top + bh);
    }
    if (!tool && (d.iconSmall || d.iconBig)) {
        const int s = GetSystemMetrics(SM_CXSMICON);
        // Centred in the caption; an icon taller than the caption starts at its top instead of
        // above it.
        const int y = l.caption.top + std::max(0, (l.caption.Height() - s) / 2);
        l.icon = Rect(l.caption.left + 2, y, l.caption.left + 2 + s, y + s);
    }
    return l;
}

QRect Q(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// A raised (or sunken) two-pixel edge around r, the way 3-D buttons and frames look.
void DrawEdge(QPainter& p, const Rect& r, bool sunken) {
    // Right and bottom are exclusive, so the last painted column and row are one less.
    const int x0 = r.left, y0 = r.top, x1 = r.right - 1, y1 = r.bottom - 1;
    auto hline = [&p](int x, int y, int len, const QColor& c) { p.fillRect(x, y, len, 1, c); };
    auto vline = [&p](int x, int y, int len, const QColor& c) { p.fillRect(x, y, 1, len, c); };
    const QColor outerTL = sunken ? Sys(COLOR_3DSHADOW) : Sys(COLOR_3DLIGHT);
    const QColor outerBR = sunken ? Sys(COLOR_3DHILIGHT) : Sys(COLOR_3DDKSHADOW);
    const QColor innerTL = sunken ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_3DHILIGHT);
    const QColor innerBR = sunken ? Sys(COLOR_3DLIGHT) : Sys(COLOR_3DSHADOW);
    hline(x0, y0, x1 - x0 + 1, outerTL);
    vline(x0, y0, y1 - y0 + 1, outerTL);
    // Drawn after the top and left lines, so the corners they share, top right and bottom left,
    // take the bottom-right colour.
    hline(x0, y1, x1 - x0 + 1, outerBR);
    vline(x1, y0, y1 - y0 + 1, outerBR);
    // Less than 4 pixels either way leaves no room for the inner lines; only the outer edge is
    // drawn.
    if (x1 - x0 < 3 || y1 - y0 < 3) return;
    hline(x0 + 1, y0 + 1, x1 - x0 - 1, innerTL);
    vline(x0 + 1, y0 + 1, y1 - y0 - 1, innerTL);
    hline(x0 + 1, y1 - 1, x1 - x0 - 1, innerBR);
    vline(x1 - 1, y0 + 1, y1 - y0 - 1, innerBR);
}

using Glyph = CaptionGlyph;

// A glyph of 9 x 8 pixels with its top left at (x, y).
void DrawGlyph(QPainter& p, Glyph g, int x, int y, const QColor& c) {
    switch (g) {
        case Glyph::Close:
            // Two strokes, each 2 pixels wide, cross over seven rows: row 0 fills columns 1-2 and
            // 6-7, row 3 fills 3-5, and row 6 fills 7-8 and 0-1.
            for (int i = 0; i < 7; ++i) {
                p.fillRect(x + 1 + i, y + i, 2, 1, c);
                p.fillRect(x + 6 - i, y + i, 2, 1, c);
            }
            break;
        case Glyph::Max:
            p.fillRect(x, y, 9, 2, c);
            p.fillRect(x, y + 7, 9, 1, c);
            p.fillRect(x, y, 1, 8, c);
            p.fillRect(x + 8, y, 1, 8, c);
            break;
        case Glyph::Restore:
            // The window behind, then the one in front over it.
            p.fillRect(x + 3, y - 1, 6, 2, c);
            p.fillRect(x + 8, y - 1, 1, 5, c);
            p.fillRect(x + 6, y + 3, 3, 1, c);
            p.fillRect(x, y + 2, 6, 2, c);
            p.fillRect(x, y + 7, 6, 1, c);
            p.fillRect(x, y + 2, 1, 6, c);
            p.fillRect(x + 5, y + 2, 1, 6, c);
            break;
        case Glyph::Min:
            p.fillRect(x + 1, y + 6, 6, 2, c);
            break;
    }
}

// Accepts an empty rectangle and draws nothing, so PaintCaption can pass all three buttons without
// checking which ones exist.
void DrawButton(QPainter& p, const Rect& r, Glyph g, bool pressed, bool enabled) {
    if (r.IsRectEmpty()) return;
    p.fillRect(Q(r), Sys(COLOR_3DFACE));
    DrawEdge(p, r, pressed);
    const int off = pressed ? 1 : 0;
    // Centres the 9 x 8 glyph: in a 16 x 14 button it starts 3 pixels in from the left and the
    // top, or 4 when pressed.
    const int gx = r.left + (r.Width() - 9) / 2 + off;
    const int gy = r.top + (r.Height() - 8) / 2 + off;
    if (enabled) {
        DrawGlyph(p, g, gx, gy, Sys(COLOR_BTNTEXT));
    } else {
        // The light copy goes first, one pixel down and right, so that the shadow copy covers it
        // except along its lower right edges. That gives the engraved, greyed look.
        DrawGlyph(p, g, gx + 1, gy + 1, Sys(COLOR_3DHILIGHT));
        DrawGlyph(p, g, gx, gy, Sys(COLOR_3DSHADOW));
    }
}

QFont CaptionFont() {
    // Made once, on the first call, as the bold form of the default GUI font; later calls reuse
    // the handle.
    static HFONT font = [] {
        LOGFONT lf;
        GetObject(GetStockObject(DEFAULT_GUI_FONT), &lf);
        lf.lfWeight = FW_BOLD;
        return CreateFontIndirect(lf);
    }();
    if (auto f = detail::LookupFont(font)) return f->Realize(1000).font;
    QFont q;
    q.setBold(true);
    return q;
}

// Qt widgets may only be touched from their own thread, so a call from another thread does
// nothing. update() only schedules a paint, so several calls in a row can end in one.
void Repaint(const WindowData& d) {
    if (d.widget && d.tid == ui::GetCurrentThreadId()) d.widget->update();
}

// Gives 0 when the button that is down belongs to another window.
int PressedHit(HWND hwnd) {
    CaptionState& s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.pressedWnd == hwnd ? s.pressedHit : 0;
}

// A hit of 0 clears the pair whatever window it named, so a window is never recorded without a
// hit.
void SetPressed(HWND hwnd, int hit) {
    CaptionState& s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    s.pressedWnd = hit ? hwnd : 0;
    s.pressedHit = hit;
}

// Reads the window's rectangle anew on each call. A window that is gone gives HTNOWHERE, which
// TrackButton takes as the pointer being off the button.
int HitAtScreen(HWND hwnd, Point screen) {
    auto d = Find(hwnd);
    if (!d) return HTNOWHERE;
    Rect w;
    if (!ui::GetWindowRect(hwnd, &w) || !w.PtInRect(screen)) return HTNOWHERE;
    return OwnCaptionHitTest(*d, Point(screen.x - w.left, screen.y - w.top));
}

// Relies on the eight sizing codes being consecutive, from HTLEFT (10) to HTBOTTOMRIGHT (17).
bool IsSizingHit(int hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

// The rectangle a border drag by (dx, dy) asks for, within the tracking limits.
Rect SizedRect(const Rect& start, int hit, int dx, int dy, const MINMAXINFO& mm) {
    Rect r = start;
    // The maximum is raised to at least the minimum, because std::clamp is undefined when its
    // lower bound exceeds its upper one.
    const int minW = std::max(0, mm.ptMinTrackSize.x), maxW = std::max(minW, mm.ptMaxTrackSize.x);
    const int minH = std::max(0, mm.ptMinTrackSize.y), maxH = std::max(minH, mm.ptMaxTrackSize.y);
    const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    // Only the dragged edge moves and the opposite one stays fixed. With left = 100, right = 300
    // and a minimum width of 112, dragging left by 150 asks for 250 but is held at 188.
    if (left) r.left = std::clamp(start.left + dx, start.right - maxW, start.right - minW);
    if (right) r.right = std::clamp(start.right + dx, start.left + minW, start.left + maxW);
    if (top) r.top = std::clamp(start.top + dy, start.bottom - maxH, start.bottom - minH);
    if (bottom) r.bottom = std::clamp(start.bottom + dy, start.top + minH, start.top + maxH);
    return r;
}

void PlaceAt(HWND hwnd, const Rect& r) {
    // SWP_NOZORDER makes the 0 passed as the insert-after window irrelevant.
    ui::SetWindowPos(hwnd, 0, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The move or size loop of a caption or border drag: live, ended by the button's release, Esc
// or a right click (both put the window back) or the loss of the capture.
void TrackMoveSize(HWND hwnd, int hit, Point start) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return;
    // Each step is computed from this starting rectangle plus the whole pointer offset, so
    // clamping never accumulates. It is also what a cancelled drag goes back to.
    const Rect from = d->rect;
    MINMAXINFO mm;
    const Size screen = GetScreenSize();
    mm.ptMaxSize = Point(screen.cx, screen.cy);
    const Layout l = LayoutOf(*d, from.Width());
    // The default minimum height leaves both borders and the caption band: 27 for a border of 4
    // and a band of 19.
    mm.ptMinTrackSize = Point(GetSystemMetrics(SM_CXMIN), 2 * l.border + l.band);
    mm.ptMaxTrackSize = Point(32767, 32767);
    if (hit != HTCAPTION) {
        // The window may change the limits in mm through the pointer. A caption drag skips this,
        // as it never changes the size.
        ui::SendMessage(hwnd, WM_GETMINMAXINFO, 0, PackPtr(&mm));
    }
    ui::SetCapture(hwnd);
    ui::SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    // A caption press moves nothing until the pointer leaves the drag threshold.
    bool dragging = hit != HTCAPTION;
    bool cancel = false;
    MSG m;
    // The messages sent below can run handlers that destroy the window, so it is checked again
    // before each wait.
    while (ui::IsWindow(hwnd) && GetInputMessage(hwnd, &m)) {
        if (m.message == WM_MOUSEMOVE) {
            const int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
            if (!dragging) {
                // Both offsets must stay under their thresholds for the press to count as still.
                // Once dragging is set, coming back near the start moves the window too.
                if (std::abs(dx) < GetSystemMetrics(SM_CXDRAG) &&
                    std::abs(dy) < GetSystemMetrics(SM_CYDRAG))
                    continue;
                dragging = true;
            }
            Rect r = from;
            if (hit == HTCAPTION) {
                r.OffsetRect(dx, dy);
                // Sent before the window is placed, so that a handler can adjust r; the adjusted
                // rectangle is the one used below.
                ui::SendMessage(hwnd, WM_MOVING, 0, PackPtr(&r));
            } else {
                r = SizedRect(from, hit, dx, dy, mm);
                // Turns the hit code into the WMSZ_ edge number: HTLEFT gives 1 (WMSZ_LEFT) and
                // HTBOTTOMRIGHT gives 8 (WMSZ_BOTTOMRIGHT).
                ui::SendMessage(hwnd, WM_SIZING, WPARAM(hit - HTLEFT + 1), PackPtr(&r));
            }
            Rect now;
            // Compared with the window's present rectangle, so moves that change nothing, such as
            // pulling on past a size limit, do not place it again.
            if (auto cur = Find(hwnd)) now = cur->rect;
            if (r != now) PlaceAt(hwnd, r);
        } else if (m.message == WM_LBUTTONUP) {
            break;
        } else if (m.message == WM_RBUTTONDOWN ||
                   ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) &&
                    m.wParam == WPARAM(VK_ESCAPE))) {
            cancel = true;
            break;
        }
    }
    // Released only if still held here; by now the capture may belong to another window.
    if (ui::GetCapture() == hwnd) ui::ReleaseCapture();
    if (!ui::IsWindow(hwnd)) return;
    // Put back before WM_EXITSIZEMOVE, so its handler already sees the final position.
    if (cancel) PlaceAt(hwnd, from);
    ui::SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// A system button: pressed while the pointer stays on it; its command is posted only when the
// button is released on it.
void TrackButton(HWND hwnd, int hit, Point start) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return;
    const std::uint32_t style = d->style;
    if ((hit == HTMINBUTTON && !(style & WS_MINIMIZEBOX)) ||
        (hit == HTMAXBUTTON && !(style & WS_MAXIMIZEBOX))) {
        return;  // drawn greyed: it does nothing
    }
    bool inside = true;
    SetPressed(hwnd, hit);
    Repaint(*d);
    ui::SetCapture(hwnd);
    Point last = start;
    MSG m;
    while (ui::IsWindow(hwnd) && GetInputMessage(hwnd, &m)) {
        if (m.message == WM_MOUSEMOVE) {
            const bool now = HitAtScreen(hwnd, m.pt) == hit;
            // State and painting change only when the pointer crosses the button's edge, not on
            // every move.
            if (now != inside) {
                inside = now;
                SetPressed(hwnd, inside ? hit : 0);
                if (auto cur = Find(hwnd)) Repaint(*cur);
            }
        } else if (m.message == WM_LBUTTONUP) {
            // Tested again at the release point, which can differ from that of the last move
            // handled.
            inside = HitAtScreen(hwnd, m.pt) == hit;
            last = m.pt;
            break;
        } else if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) &&
                   m.wParam == WPARAM(VK_ESCAPE)) {
            inside = false;
            break;
        }
    }
    if (ui::GetCapture() == hwnd) ui::ReleaseCapture();
    SetPressed(hwnd, 0);
    // Looked up again because the window may have gone or changed its show state during the loop.
    auto cur = Find(hwnd);
    if (!cur || cur->dead) return;
    Repaint(*cur);
    if (!inside) return;
    // Stands for HTCLOSE; the next two lines replace it for the other buttons. A button whose
    // state is already in force posts SC_RESTORE, matching the glyph PaintCaption shows.
    UINT cmd = SC_CLOSE;
    if (hit == HTMAXBUTTON) cmd = cur->showState == SW_SHOWMAXIMIZED ? SC_RESTORE : SC_MAXIMIZE;
    if (hit == HTMINBUTTON) cmd = cur->showState == SW_SHOWMINIMIZED ? SC_RESTORE : SC_MINIMIZE;
    // Posted, so the command runs after this loop has returned. Each coordinate is cut to 16 bits:
    // x = -5 travels as 65531, and the receiver has to read it as signed.
    ui::PostMessage(hwnd, WM_SYSCOMMAND, cmd,
                    MAKELPARAM(std::uint16_t(last.x), std::uint16_t(last.y)));
}

}  // namespace

bool HasOwnCaption(const WindowData& d) {
    // WS_CAPTION is two bits, so the whole mask is compared; WS_BORDER alone would pass a plain
    // non-zero test.
    return d.parent && !d.messageOnly && (d.frameStyle & WS_CAPTION) == WS_CAPTION;
}

// The Rect holds the thickness taken off each side, not a position: a border of 4 and a band of 19
// give (4, 23, 4, 4). The band must be chosen as in LayoutOf, or the client area and the painted
// caption would disagree.
Rect OwnCaptionBands(const WindowData& d) {
    const int b = FrameWidth(d);
    const bool tool = (d.frameExStyle & WS_EX_TOOLWINDOW) != 0;
    const int band = tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    return Rect(b, b + band, b, b);
}

// p is relative to the window's top left. The border is tested before the caption band, so the top
// rows of the frame size the window and do not drag it.
int OwnCaptionHitTest(const WindowData& d, Point p) {
    const int w = d.rect.Width(), h = d.rect.Height();
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return HTNOWHERE;
    const Layout l = LayoutOf(d, w);
    const int b = l.border;
    const bool onBorder = p.x < b || p.y < b || p.x >= w - b || p.y >= h - b;
    if (onBorder) {
        // Only a thick frame in the normal state can be sized; otherwise the whole border is
        // inert.
        if (!(d.frameStyle & WS_THICKFRAME) || d.showState != SW_SHOWNORMAL) return HTBORDER;
        // Corners reach along the edges as far as a caption is high.
        const int k = b + l.band;
        // With a border of 4 and a band of 19, k is 23: on the left border, y = 15 gives HTTOPLEFT
        // and y = 40 gives HTLEFT. Corners are tested before edges for this reason.
        const bool left = p.x < k, right = p.x >= w - k;
        const bool top = p.y < k, bottom = p.y >= h - k;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (p.y < b) return HTTOP;
        if (p.y >= h - b) return HTBOTTOM;
        return p.x < b ? HTLEFT : HTRIGHT;
    }
    if (p.y < b + l.band) {
        // Gaps around the buttons fall through to HTCAPTION and drag the window. Greyed buttons
        // still report their own code; TrackButton is what ignores them.
        if (l.close.PtInRect(p)) return HTCLOSE;
        if (l.max.PtInRect(p)) return HTMAXBUTTON;
        if (l.min.PtInRect(p)) return HTMINBUTTON;
        if (l.icon.PtInRect(p)) return HTSYSMENU;
        return HTCAPTION;
    }
    return HTNOWHERE;  // the bands inside the frame: the caller decides
}

namespace {

void PaintCaption(QPainter& p, const WindowData& d, int w, int h, bool active) {
    const Layout l = LayoutOf(d, w);
    const int b = l.border;
    // A frame of 2 pixels or more gets the raised edge, one of a single pixel a flat line, and a
    // window without a border neither.
    if (b >= 2) {
        DrawEdge(p, Rect(0, 0, w, h), false);
    } else if (b == 1) {
        p.setPen(Sys(COLOR_WINDOWFRAME));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, w - 1, h - 1);
    }
    p.fillRect(Q(l.caption), Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    int textLeft = l.caption.left + 2;
    if (!l.icon.IsRectEmpty()) {
        const PixelImage* img = GetIconImage(d.iconSmall ? d.iconSmall : d.iconBig);
        if (img && img->IsValid()) {
            // QImage wraps these pixels without copying them, so they must stay alive until
            // drawImage has returned.
            QImage q(reinterpret_cast<const uchar*>(img->pixels.data()), img->width, img->height,
                     QImage::Format_ARGB32);
            p.drawImage(Q(l.icon), q);
        }
        // The space is kept even if the image could not be drawn, so the text does not depend on
        // it.
        textLeft = l.icon.right + 2;
    }
    int textRight = l.caption.right - 2;
    // Text ends 2 pixels before the leftmost button present: with min starting at 144, it stops at
    // 142.
    for (const Rect* r : {&l.min, &l.max, &l.close}) {
        if (!r->IsRectEmpty()) {
            textRight = std::min(textRight, r->left - 2);
        }
    }
    std::string text;
    {
        // The text is copied under the registry lock, so the lock is not held while fonts are made
        // and text is drawn.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        text = d.text;
    }
    if (!text.empty() && textRight > textLeft) {
        const QFont font = CaptionFont();
        p.setFont(font);
        p.setPen(Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        const QRect box(textLeft, l.caption.top, textRight - textLeft, l.caption.Height());
        const QString shown =
            QFontMetrics(font).elidedText(ToQt(text), Qt::ElideRight, box.width());
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    // Read once, so all three buttons are drawn from the same state.
    const int pressed = PressedHit(d.hwnd);
    DrawButton(p, l.close, Glyph::Close, pressed == HTCLOSE, true);
    const bool zoomed = d.showState == SW_SHOWMAXIMIZED;
    const bool iconic = d.showState == SW_SHOWMINIMIZED;
    // Whether the button exists comes from frameStyle through the layout, but greying follows
    // style, the same field TrackButton checks.
    DrawButton(p, l.max, zoomed ? Glyph::Restore : Glyph::Max, pressed == HTMAXBUTTON,
               (d.style & WS_MAXIMIZEBOX) != 0);
    DrawButton(p, l.min, iconic ? Glyph::Restore : Glyph::Min, pressed == HTMINBUTTON,
               (d.style & WS_MINIMIZEBOX) != 0);
}

}  // namespace

void PaintOwnCaption(QPainter& p, const WindowData& d, int w, int h) {
    PaintCaption(p, d, w, h, IsCaptionActive(d.hwnd));
}

// The caller says whether the caption is active; the shared active set is not consulted. The
// pressed button still comes from the shared state.
void PaintTopLevelCaption(QPainter& p, const WindowData& d, int w, int h, bool active) {
    PaintCaption(p, d, w, h, active);
}

void DrawCaptionButton(QPainter& p, const Rect& r, CaptionGlyph glyph, bool pressed) {
    DrawButton(p, r, glyph, pressed, true);
}

void SetCaptionActive(WindowData& d, bool active) {
    {
        // The lock ends with this block, before the repaint is requested.
        CaptionState& s = State();
        std::lock_guard<std::mutex> lock(s.mu);
        if (active) {
            s.active.insert(d.hwnd);
        } else {
            s.active.erase(d.hwnd);
        }
    }
    Repaint(d);
}

bool IsCaptionActive(HWND hwnd) {
    CaptionState& s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.active.count(hwnd) != 0;
}

// Clears everything kept under this handle; an entry left behind would go on reporting it as
// active or pressed.
void ForgetCaption(HWND hwnd) {
    CaptionState& s = State();
    std::lock_guard<std::mutex> lock(s.mu);
    s.active.erase(hwnd);
    if (s.pressedWnd == hwnd) s.pressedWnd = 0, s.pressedHit = 0;
}

void RepaintOwnCaption(const WindowData& d) {
    if (HasOwnCaption(d)) Repaint(d);
}

// Does not return until the drag or button press has ended, since both run their own input loop.
// Hits not named here, such as HTSYSMENU and HTBORDER, do nothing.
void OwnCaptionButtonDown(HWND hwnd, int hit, Point screen) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return;
    const bool zoomed = d->showState == SW_SHOWMAXIMIZED;
    if (hit == HTCAPTION) {
        // A maximized window stays put; a minimized one can still be moved by its caption.
        if (!zoomed) TrackMoveSize(hwnd, hit, screen);
    } else if (IsSizingHit(hit)) {
        if (d->showState == SW_SHOWNORMAL && (d->frameStyle & WS_THICKFRAME))
            TrackMoveSize(hwnd, hit, screen);
    } else if (hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON) {
        TrackButton(hwnd, hit, screen);
    }
}

// On the caption, a maximized or minimized window is restored whatever its boxes, while a normal
// one is maximized only if it has WS_MAXIMIZEBOX.
void OwnCaptionDoubleClick(HWND hwnd, int hit) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return;
    if (hit == HTSYSMENU) {
        ui::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (hit == HTCAPTION) {
        if (d->showState != SW_SHOWNORMAL) {
            ui::PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        } else if (d->style & WS_MAXIMIZEBOX) {
            ui::PostMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
    }
}

// Opposite edges and opposite corners share a cursor. 0 means the hit is not a sizing one.
int SizingCursorOf(int hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            return IDC_SIZEWE;
        case HTTOP:
        case HTBOTTOM:
            return IDC_SIZENS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return IDC_SIZENWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return IDC_SIZENESW;
        default:
            return 0;
    }
}

}  // namespace ui::core
