// The seam between windows and drawing.
//
// NOTE TO THE DRAWING SIDE (dc.h / gdi headers): this header is the whole contract between the
// window core and the device contexts; please coordinate changes through it.
//  - A Surface is a pixel target: a window's backing image (owned by the window core) or a memory
//    bitmap (owned by the drawing side, which may implement Surface too). NativeImage() is a
//    QImage* (Format_RGB32, device pixel ratio 1), to be cast only inside platform/ui sources.
//  - Take the surface anew for every DC: a window's image is replaced when the window is resized
//    and dies with it. Surface coordinates are client coordinates of the window.
//  - After drawing, call MarkDirty with the touched rectangle (or the DC's clip box); the window
//    shows the pixels at its next frame. Drawing outside WM_PAINT (GetDC) works the same way.
//  - The drawing side registers SurfaceDcHooks once (a static initialiser in its dc.cpp): the core
//    makes the DCs of BeginPaint, GetDC and the HDC of WM_ERASEBKGND through them. HDC is DC*
//    (ui/types.h forward-declares class ui::DC).
//  - Paint DC classes that wrap a window may use either BeginPaint/EndPaint (DC made by the hooks)
//    or the lower pair BeginPaintRegion/EndPaintRegion with a DC of their own over
//    GetWindowSurface (then send WM_ERASEBKGND themselves when ps.fErase is set, by
//    SendEraseBackground).
#pragma once

#include "ui/types.h"

namespace ui {

class Surface {
  public:
    virtual ~Surface() = default;
    // QImage* (Format_RGB32); only platform/ui sources look inside.
    virtual void* NativeImage() = 0;
    virtual Size GetSize() const = 0;
    // Pixels in r (surface coordinates) changed; a window schedules them for display.
    virtual void MarkDirty(const Rect& r) = 0;
    // The window that owns the surface, 0 for a memory surface.
    virtual HWND GetWindow() const { return 0; }
};

struct SurfaceDcHooks {
    // A DC drawing on `surface`, clipped to `clip` (surface coordinates) unless clip is null.
    HDC (*create)(Surface* surface, const Rect* clip) = nullptr;
    // Ends drawing (marks the dirty area) and deletes a DC made by create.
    void (*release)(HDC dc) = nullptr;
};
void SetSurfaceDcHooks(const SurfaceDcHooks& hooks);
const SurfaceDcHooks& GetSurfaceDcHooks();

// The backing image of a window, made on first use at the client size; null for a dead handle or
// a message-only window. Draw on the owning thread (the core does not lock the pixels).
Surface* GetWindowSurface(HWND hwnd);

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;  // the background still has to be erased
    Rect rcPaint;         // bounding box of the update region, client coordinates
};

// Low level: fills ps from the update region and validates it; no DC is made (ps->hdc stays).
// Returns false for a dead handle.
bool BeginPaintRegion(HWND hwnd, PAINTSTRUCT* ps);
void EndPaintRegion(HWND hwnd, const PAINTSTRUCT* ps);
// Sends WM_ERASEBKGND(dc) and clears ps->fErase when the window erased.
void SendEraseBackground(HWND hwnd, HDC dc, PAINTSTRUCT* ps);

// High level (DCs from the hooks; null when no hooks are registered).
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);        // client area, outside WM_PAINT
HDC GetWindowDC(HWND hwnd);  // the same surface: the frame belongs to the window manager
int ReleaseDC(HWND hwnd, HDC dc);

}  // namespace ui
