// Painting: update regions, WM_PAINT bookkeeping and the backing image of every window that
// draws itself. Drawing goes into the image at once; the widget only copies it out.
#include <QPainter>

#include "core.h"
#include "gdi_internal.h"
#include "ui/dc.h"
#include "ui/system.h"

namespace ui::core {

// Both sides are raised to at least 1, so a 0 x 0 client area still gets an image a painter can
// open. The fill comes at once because a new QImage holds undefined pixels.
BackingSurface::BackingSurface(HWND hwnd, Size size, COLORREF fill)
    : hwnd_(hwnd), image_(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32) {
    image_.setDevicePixelRatio(1);
    image_.fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
}

// Runs while image_ still exists, since members are destroyed after the destructor's body; the
// contexts drawing on this surface have to go before their image does.
BackingSurface::~BackingSurface() { ReleaseSurfaceContexts(this); }

// The window is looked up by handle on each call, so a surface whose window can no longer be found
// does nothing here.
void BackingSurface::MarkDirty(const Rect& r) {
    if (auto d = Find(hwnd_)) UpdateWidget(*d, r);
}

// Keeps the pixels that old and new size share, anchored at the top left. Going from 100 x 50 to
// 120 x 40 drops the rows from 40 on and shows the fill colour in columns 100 to 119.
void BackingSurface::Resize(Size size, COLORREF fill) {
    const int w = std::max(1, size.cx), h = std::max(1, size.cy);
    if (w == image_.width() && h == image_.height()) return;
    QImage n(w, h, QImage::Format_RGB32);
    n.fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
    QPainter p(&n);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
    // The painter ends before the assignment: copying a QImage that is still being painted makes a
    // deep copy instead of sharing its data.
    p.end();
    image_ = n;
}

// Creates the surface on first request, with the client size and class brush of that moment. The
// window keeps ownership; callers get a plain pointer, or null for a dead or message-only window.
BackingSurface* SurfaceOf(WindowData& d) {
    if (d.messageOnly || d.dead) return nullptr;
    if (!d.surface) {
        bool has = false;
        COLORREF fill = ClassBrushColor(d, &has);
        d.surface = std::make_unique<BackingSurface>(d.hwnd, ClientRectOf(d).GetSize(), fill);
    }
    return d.surface.get();
}

void InvalidateClient(WindowData& d, const QRegion& region, bool erase) {
    if (d.dead || d.messageOnly) return;
    // Clipping comes first, so a region wholly outside the client area neither asks for a paint
    // nor leaves an erase pending.
    const QRegion r = region.intersected(ToQRect(ClientRectOf(d)));
    if (r.isEmpty()) return;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d.update += r;
        // A request without erase leaves an earlier erase request standing; BeginPaintRegion or a
        // full validation clears it.
        if (erase) d.erasePending = true;
    }
    if (d.queue) AddNeedsPaint(*d.queue, d.hwnd);
}

bool HasPaint(WindowData& d) {
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // Switched-off redraw hides the pending region but does not discard it, so it counts again
        // once redraw is back on.
        if (d.update.isEmpty() || d.redrawOff) return false;
    }
    return IsVisibleChain(d);
}

void ResizeSurface(WindowData& d, Size oldClient, Size newClient, bool redraw) {
    bool has = false;
    const COLORREF fill = ClassBrushColor(d, &has);
    if (d.surface) d.surface->Resize(newClient, fill);
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // Drops the pending parts that now lie outside the client area. This happens even without
        // a redraw, as the early return comes after it.
        d.update &= QRegion(0, 0, newClient.cx, newClient.cy);
    }
    if (!redraw) return;
    const bool widthChanged = oldClient.cx != newClient.cx;
    const bool heightChanged = oldClient.cy != newClient.cy;
    QRegion exposed;
    if (((d.classStyle & CS_HREDRAW) && widthChanged) ||
        ((d.classStyle & CS_VREDRAW) && heightChanged)) {
        exposed = QRegion(0, 0, newClient.cx, newClient.cy);
    } else {
        // Without the class styles just the newly gained area is repainted: from 100 x 50 to 120 x
        // 40 that is the strip from x = 100 to 120, 40 high. A window that shrinks both ways gives
        // an empty region, which InvalidateClient ignores.
        exposed =
            QRegion(0, 0, newClient.cx, newClient.cy) - QRegion(0, 0, oldClient.cx, oldClient.cy);
    }
    InvalidateClient(d, exposed, true);
}

}  // namespace ui::core

namespace ui {

using namespace core;

namespace {
// The table that connects windows to device contexts. Until SetSurfaceDcHooks fills it, BeginPaint
// and GetDC have to cope with missing entries.
SurfaceDcHooks& Hooks() {
    static SurfaceDcHooks hooks;
    return hooks;
}
QRegion RegionOf(const WindowData& d, const Rect* rect) {
    return rect ? QRegion(ToQRect(*rect)) : QRegion(ToQRect(ClientRectOf(d)));
}
}  // namespace

void SetSurfaceDcHooks(const SurfaceDcHooks& hooks) { Hooks() = hooks; }
const SurfaceDcHooks& GetSurfaceDcHooks() { return Hooks(); }

Surface* GetWindowSurface(HWND hwnd) {
    auto d = Find(hwnd);
    return d ? SurfaceOf(*d) : nullptr;
}

bool InvalidateRect(HWND hwnd, const Rect* rect, bool erase) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    InvalidateClient(*d, RegionOf(*d, rect), erase);
    return true;
}

bool ValidateRect(HWND hwnd, const Rect* rect) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (rect) {
        d->update -= QRegion(ToQRect(*rect));
    } else {
        d->update = QRegion();
    }
    // A pending erase lasts as long as some part still waits for painting, so validating one
    // rectangle of several keeps it.
    if (d->update.isEmpty()) d->erasePending = false;
    return true;
}

bool GetUpdateRect(HWND hwnd, Rect* rect, bool /*erase*/) {
    auto d = Find(hwnd);
    if (!d) return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Rect r = FromQRect(d->update.boundingRect());
    if (d->update.isEmpty()) r = Rect();
    if (rect) *rect = r;
    return !d->update.isEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, bool /*erase*/) {
    auto d = Find(hwnd);
    auto region = detail::LookupRegion(rgn);
    if (!d || !region) return RGN_ERROR;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    region->rgn = d->update;
    if (d->update.isEmpty()) return NULLREGION;
    // One rectangle is a simple region; an L shape, which takes two, is reported as complex.
    return d->update.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

bool UpdateWindow(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    // The pending region is tested inside the callable, at the moment it runs, and the window
    // procedure is then called directly instead of through a queued message.
    RunOnOwner(d, [&] {
        if (HasPaint(*d)) CallWindowProc(hwnd, WM_PAINT, 0, 0);
    });
    return true;
}

bool RedrawWindow(HWND hwnd, const Rect* rect, UINT flags) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    // Invalidation comes before validation, so with both flags the rectangle ends up valid.
    // Children follow and the window's own update is last, so with RDW_UPDATENOW the children
    // paint before their parent.
    if (flags & RDW_INVALIDATE) InvalidateClient(*d, RegionOf(*d, rect), (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    if (flags & RDW_ALLCHILDREN) {
        for (HWND k : GetChildWindows(hwnd, false)) {
            if (rect) {
                Rect kr;
                GetWindowRect(k, &kr);
                Point o;
                ClientToScreen(hwnd, &o);
                kr.OffsetRect(-o.x, -o.y);
                Rect hit;
                if (!hit.IntersectRect(kr, *rect)) continue;
                Point ko;
                ClientToScreen(k, &ko);
                // Moves the overlap from the parent's client coordinates to the child's. With the
                // parent's origin at (100, 100) and the child's at (130, 120) the shift is (-30,
                // -20), so a left top of (40, 30) becomes (10, 10).
                hit.OffsetRect(o.x - ko.x, o.y - ko.y);
                RedrawWindow(k, &hit, flags);
            } else {
                RedrawWindow(k, nullptr, flags);
            }
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
    return true;
}

bool ScrollWindowEx(HWND hwnd, int dx, int dy, const Rect* scrollRect, const Rect* clipRect,
                    Rect* updateRect, UINT flags) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return false;
    const Rect client = ClientRectOf(*d);
    Rect area = scrollRect ? *scrollRect : client;
    area.IntersectRect(area, client);
    Rect clip = clipRect ? *clipRect : client;
    clip.IntersectRect(clip, client);
    Rect visible;
    visible.IntersectRect(area, clip);
    Rect moved = visible;
    moved.OffsetRect(dx, dy);
    Rect target;
    target.IntersectRect(moved, visible);
    if (BackingSurface* s = SurfaceOf(*d); s && !visible.IsRectEmpty()) {
        // Source and destination overlap in one image, so the pixels are copied out before they
        // are drawn at their new place.
        QImage copy = s->image().copy(ToQRect(visible));
        QPainter p(&s->image());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(ToQRect(visible));
        p.drawImage(visible.left + dx, visible.top + dy, copy);
        p.end();
        s->MarkDirty(visible);
    }
    // The part that no moved pixel covers. Scrolling a 100 x 50 area by dx = 10 leaves target from
    // x = 10 to 100 and exposes the strip from 0 to 10.
    const QRegion exposed = QRegion(ToQRect(visible)) - QRegion(ToQRect(target));
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // The pending update moves with the pixels inside the scrolled area.
        QRegion inside = d->update & ToQRect(area);
        d->update -= ToQRect(area);
        d->update += inside.translated(dx, dy) & ToQRect(area);
    }
    if (flags & SW_INVALIDATE) InvalidateClient(*d, exposed, (flags & SW_ERASE) != 0);
    if (updateRect) *updateRect = FromQRect(exposed.boundingRect());
    // Scrolling the whole client area takes the children along even without the flag. With a
    // scroll rectangle just those touching it move, though by their full offset.
    if ((flags & SW_SCROLLCHILDREN) || !scrollRect) {
        for (HWND k : GetChildWindows(hwnd, false)) {
            auto kd = Find(k);
            if (!kd) continue;
            Rect kr = kd->rect;
            if (scrollRect) {
                Rect hit;
                if (!hit.IntersectRect(kr, area)) continue;
            }
            SetWindowPosImpl(*kd, 0, kr.left + dx, kr.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, false);
        }
    }
    return true;
}

bool BeginPaintRegion(HWND hwnd, PAINTSTRUCT* ps) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead || !ps) return false;
    Rect rc;
    bool erase;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        rc = d->update.isEmpty() ? Rect() : FromQRect(d->update.boundingRect());
        rc.IntersectRect(rc, ClientRectOf(*d));
        erase = d->erasePending;
        // Region and erase flag are taken and cleared under one lock, before any drawing. What is
        // invalidated during the paint therefore stays pending for the next WM_PAINT.
        d->update = QRegion();
        d->erasePending = false;
    }
    d->painting = true;
    d->paintRect = rc;
    ps->rcPaint = rc;
    ps->fErase = erase;
    return true;
}

void EndPaintRegion(HWND hwnd, const PAINTSTRUCT*) {
    if (auto d = FindOwn(hwnd)) d->painting = false;
}

void SendEraseBackground(HWND hwnd, HDC dc, PAINTSTRUCT* ps) {
    if (!ps || !ps->fErase) return;
    LRESULT r = SendMessage(hwnd, WM_ERASEBKGND, PackPtr<WPARAM>(dc), 0);
    // A zero answer means the background was not erased, so fErase stays set and tells the
    // painting code to do it.
    ps->fErase = r == 0;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!BeginPaintRegion(hwnd, ps)) return nullptr;
    const SurfaceDcHooks& h = Hooks();
    Surface* s = GetWindowSurface(hwnd);
    // The context may be null although the update region is already taken; EndPaint is still
    // needed then to clear the painting flag.
    ps->hdc = (h.create && s) ? h.create(s, &ps->rcPaint) : nullptr;
    if (ps->hdc) {
        SendEraseBackground(hwnd, ps->hdc, ps);
    } else if (ps->fErase) {
        // Without device contexts the class brush still erases.
        ps->fErase = DefWindowProc(hwnd, WM_ERASEBKGND, 0, 0) == 0;
    }
    return ps->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc && Hooks().release) Hooks().release(ps->hdc);
    EndPaintRegion(hwnd, ps);
}

HDC GetDC(HWND hwnd) {
    const SurfaceDcHooks& h = Hooks();
    Surface* s = GetWindowSurface(hwnd);
    return (h.create && s) ? h.create(s, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND /*hwnd*/, HDC dc) {
    if (!dc || !Hooks().release) return 0;
    Hooks().release(dc);
    return 1;
}

}  // namespace ui
