// Device contexts: drawing on a window's backing image, on a memory bitmap or (later) on a
// printer page, with the rules of Windows GDI: integer coordinates, no antialiasing, right and
// bottom edges exclusive, LineTo leaving out its end point, XOR drawing that a second identical
// drawing takes away. Text given to a context is GBK.
//
// An HDC is a DC* (ui/types.h). A DC either owns its drawing state or borrows the state of another
// DC (Attach), so that a wrapper class can draw through another context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/gdi.h"
#include "ui/surface.h"
#include "ui/types.h"

namespace ui {

namespace detail {
struct DcState;
struct DcAccess;
}  // namespace detail

class DC {
  public:
    DC();
    virtual ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    static DC* FromHandle(HDC h) { return h; }
    // The context that owns the drawing state (this one unless it borrows).
    HDC GetSafeHdc() const;
    bool IsValid() const { return s_ != nullptr; }

    // A memory context that starts with a 1x1 monochrome bitmap selected, as on Windows;
    // `like` is unused for screen compatibility and may be null.
    bool CreateCompatibleDC(DC* like);
    // A context over a pixel surface (a window's backing image), clipped to `clip` (surface
    // coordinates) when given. MarkDirty is called for what was drawn when the context ends.
    bool CreateSurfaceDC(Surface* surface, const Rect* clip = nullptr);
    // Borrows the state of `other`; the borrowed state is left alone when this context ends.
    bool Attach(HDC other);
    HDC Detach();
    // Ends the owned state (flushing drawing to a window), or drops a borrowed one.
    bool DeleteDC();

    bool IsPrinting() const;
    void SetPrinting(bool printing);
    // The surface drawn on: the selected bitmap of a memory context, the window's image.
    Surface* GetSurface() const;

    // ---- attributes ----
    virtual COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    virtual COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    Point SetBrushOrg(int x, int y);
    Point GetBrushOrg() const;
    // Palettes do not exist on a 32-bit surface: accepted and ignored.
    HPALETTE SelectPalette(HPALETTE pal, bool forceBackground);
    UINT RealizePalette();

    // ---- objects ----
    // Selects a pen, brush, font or bitmap and returns the previous one of that kind (0 on
    // failure). A region becomes the clip region and the answer is its complexity.
    virtual HGDIOBJ SelectObject(HGDIOBJ obj);
    HGDIOBJ SelectObject(const GdiObject& obj) { return SelectObject(obj.GetSafeHandle()); }
    virtual HGDIOBJ SelectStockObject(int id);
    HGDIOBJ GetCurrentObject(int objType) const;
    HPEN GetCurrentPen() const { return GetCurrentObject(OBJ_PEN); }
    HBRUSH GetCurrentBrush() const { return GetCurrentObject(OBJ_BRUSH); }
    HFONT GetCurrentFont() const { return GetCurrentObject(OBJ_FONT); }
    HBITMAP GetCurrentBitmap() const { return GetCurrentObject(OBJ_BITMAP); }

    // ---- save and restore: SaveDC answers the new level; RestoreDC takes a level or -n ----
    int SaveDC();
    bool RestoreDC(int saved);

    // ---- coordinates ----
    int SetMapMode(int mode);
    int GetMapMode() const;
    Point SetWindowOrg(int x, int y);
    Point SetWindowOrg(Point p) { return SetWindowOrg(p.x, p.y); }
    Point GetWindowOrg() const;
    Point OffsetWindowOrg(int dx, int dy);
    Size SetWindowExt(int cx, int cy);
    Size SetWindowExt(Size s) { return SetWindowExt(s.cx, s.cy); }
    Size GetWindowExt() const;
    Point SetViewportOrg(int x, int y);
    Point SetViewportOrg(Point p) { return SetViewportOrg(p.x, p.y); }
    Point GetViewportOrg() const;
    Point OffsetViewportOrg(int dx, int dy);
    Size SetViewportExt(int cx, int cy);
    Size SetViewportExt(Size s) { return SetViewportExt(s.cx, s.cy); }
    Size GetViewportExt() const;
    void LPtoDP(Point* pts, int count = 1) const;
    void LPtoDP(Rect* r) const;
    void LPtoDP(Size* s) const;
    void DPtoLP(Point* pts, int count = 1) const;
    void DPtoLP(Rect* r) const;
    void DPtoLP(Size* s) const;

    // ---- clipping (regions in device coordinates, rectangles in logical ones) ----
    int GetClipBox(Rect* box) const;  // logical; answers the clip complexity
    int SelectClipRgn(HRGN rgn);      // 0 removes the clip region
    int SelectClipRgn(HRGN rgn, int mode);
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(const Rect& r) {
        return IntersectClipRect(r.left, r.top, r.right, r.bottom);
    }
    int ExcludeClipRect(int l, int t, int r, int b);
    int ExcludeClipRect(const Rect& r) { return ExcludeClipRect(r.left, r.top, r.right, r.bottom); }
    int OffsetClipRgn(int dx, int dy);
    // Copies the clip region into rgn: 1 when there is one, 0 when there is none, -1 on error.
    int GetClipRgn(HRGN rgn) const;
    bool PtVisible(int x, int y) const;
    bool RectVisible(const Rect& r) const;

    // ---- lines and shapes ----
    Point MoveTo(int x, int y);
    Point MoveTo(Point p) { return MoveTo(p.x, p.y); }
    Point GetCurrentPosition() const;
    bool LineTo(int x, int y);
    bool LineTo(Point p) { return LineTo(p.x, p.y); }
    bool Polyline(const Point* pts, int count);
    // Runs of one-pixel columns, each what MoveTo(x, top) and LineTo(x, bottom) draw with its
    // pen. No two runs may share a pixel: then the picture does not depend on their order, and
    // runs of neighbouring columns are stored a row at a time. Leaves the last run's pen
    // selected and the current position at its end, as drawing them one by one does.
    struct ColumnRun {
        int x, top, bottom;
        HPEN pen;
    };
    bool DrawColumnRuns(const ColumnRun* runs, size_t count);
    bool Polygon(const Point* pts, int count);
    bool Rectangle(int l, int t, int r, int b);
    bool Rectangle(const Rect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool RoundRect(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight);
    bool Ellipse(int l, int t, int r, int b);
    bool Ellipse(const Rect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    // Counter-clockwise from the radial through (x1, y1) to the radial through (x2, y2).
    bool Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    bool Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    bool Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2);

    // ---- fills ----
    // A brush handle of 1..31 is a system colour + 1, as window classes pass it.
    virtual void FillRect(const Rect& r, HBRUSH brush);
    void FillRect(const Rect& r, const GdiObject& brush) { FillRect(r, brush.GetSafeHandle()); }
    void FrameRect(const Rect& r, HBRUSH brush);
    void FrameRect(const Rect& r, const GdiObject& brush) { FrameRect(r, brush.GetSafeHandle()); }
    void InvertRect(const Rect& r);
    // Fills with the colour and leaves it as the background colour, as GDI does.
    virtual void FillSolidRect(const Rect& r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
        FillSolidRect(Rect(x, y, x + cx, y + cy), color);
    }
    void Draw3dRect(const Rect& r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    bool DrawEdge(Rect* r, UINT edge, UINT flags);
    // XOR dotted frame; drawing it again takes it away.
    void DrawFocusRect(const Rect& r);
    // The drag frame of `size` thickness inverted through a brush (the half-tone one when 0);
    // the previous frame, when given, is inverted back first.
    void DrawDragRect(const Rect& r, Size size, const Rect* last, Size lastSize, HBRUSH brush = 0,
                      HBRUSH lastBrush = 0);
    virtual bool FillRgn(HRGN rgn, HBRUSH brush);
    bool FrameRgn(HRGN rgn, HBRUSH brush, int width, int height);
    bool InvertRgn(HRGN rgn);
    bool PaintRgn(HRGN rgn);  // with the selected brush

    // ---- pixels and blocks ----
    COLORREF SetPixel(int x, int y, COLORREF color);  // CLR_INVALID outside the clip
    bool SetPixelV(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;  // CLR_INVALID outside the surface
    COLORREF GetPixel(Point p) const { return GetPixel(p.x, p.y); }
    bool PatBlt(int x, int y, int w, int h, std::uint32_t rop);
    bool BitBlt(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, std::uint32_t rop);
    bool StretchBlt(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                    std::uint32_t rop);
    // Copies the source except the pixels of `transparent` colour.
    bool TransparentBlt(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                        COLORREF transparent);
    bool AlphaBlend(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                    BLENDFUNCTION blend);
    bool DrawIcon(int x, int y, HICON icon);
    bool DrawIconEx(int x, int y, HICON icon, int cx, int cy);

    // ---- text (GBK) ----
    bool TextOut(int x, int y, std::string_view text);
    bool TextOut(int x, int y, const char* text, int count);
    bool ExtTextOut(int x, int y, UINT options, const Rect* rect, std::string_view text);
    // count -1: up to the NUL. Answers the height of the text (0 on failure).
    int DrawText(std::string_view text, Rect* rect, UINT format);
    int DrawText(const char* text, int count, Rect* rect, UINT format);
    Size GetTextExtent(std::string_view text) const;
    Size GetTextExtent(const char* text, int count) const;
    bool GetTextExtentPoint32(const char* text, int count, Size* size) const;
    bool GetTextMetrics(TEXTMETRIC* tm) const;
    // Widths of the single-byte characters first..last (a double-byte code gives its width).
    bool GetCharWidth(UINT first, UINT last, int* widths) const;

    int GetDeviceCaps(int index) const;

  private:
    // The state, re-bound first if the surface's pixels moved (a window resized meanwhile).
    detail::DcState& S() const;
    // The plain fills used by the composite calls (never the overridable ones).
    void SolidFill(const Rect& r, COLORREF color);
    void BrushFill(const Rect& r, HBRUSH brush);
    bool DrawShape(int kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    bool Blit(int x, int y, int w, int h, DC* src, int xs, int ys, int ws, int hs,
              std::uint32_t rop, bool stretch);
    bool OutputText(int x, int y, UINT options, const Rect* rect, std::string_view text,
                    bool record);

  public:
  protected:
    detail::DcState* state() const { return s_; }
    // Ends the state early (before a derived class finishes its own clean-up); nothing may be
    // drawn afterwards.
    void ReleaseState();

  private:
    friend struct detail::DcState;
    friend struct detail::DcAccess;
    std::unique_ptr<detail::DcState> own_;
    detail::DcState* s_ = nullptr;
};

// The window core calls this before a surface goes away (a window destroyed while a context
// still draws on it): such contexts stay valid objects but draw nowhere from then on.
void ReleaseSurfaceContexts(Surface* surface);

// Point fonts measured on a context: its LOGPIXELSY and its mapping (a printer's resolution in
// print and preview).
HFONT CreatePointFont(int pointSizeTenths, std::string_view face, const DC* dc);
HFONT CreatePointFontIndirect(const LOGFONT& lf, const DC* dc);

// A context over the client area of a window, outside WM_PAINT: what it draws shows at once.
class ClientDC : public DC {
  public:
    explicit ClientDC(HWND hwnd);
    ~ClientDC() override;
    HWND GetWindow() const { return hwnd_; }

  private:
    HWND hwnd_;
};

// The frame of a top-level window belongs to the window manager: the same area as ClientDC.
class WindowDC : public DC {
  public:
    explicit WindowDC(HWND hwnd);
    ~WindowDC() override;

  private:
    HWND hwnd_;
};

// The context of WM_PAINT: clipped to the update region, background erased first when asked.
class PaintDC : public DC {
  public:
    explicit PaintDC(HWND hwnd);
    ~PaintDC() override;
    PAINTSTRUCT m_ps;

  private:
    HWND hwnd_;
};

// Off-screen drawing over the clip box (or the given rectangle) of another context, copied to it
// in one block when this context ends. A printing context is drawn on directly.
class CMemDC : public DC {
  public:
    explicit CMemDC(DC* target, const Rect* rect = nullptr);
    ~CMemDC() override;
    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }

  private:
    DC* target_;
    bool direct_ = false;
    Rect rect_;
    HBITMAP bitmap_ = 0;
    HGDIOBJ oldBitmap_ = 0;
};

// A context for layout tests: fixed text metrics (every text byte `charWidth` pixels wide,
// every line `height` high with `ascent` above the baseline) and a log of the calls, one text
// line per call ("TextOut 10 20 abc"). Shapes are also drawn on its own bitmap, so pixels can be
// read; text is only logged.
class RecordingDC : public DC {
  public:
    RecordingDC(int width, int height, int charWidth = 8, int lineHeight = 16, int ascent = 13);
    ~RecordingDC() override;
    const std::vector<std::string>& Calls() const;
    void ClearCalls();

  private:
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

}  // namespace ui
