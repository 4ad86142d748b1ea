// Drawing objects: pens, brushes, fonts, bitmaps and regions, with the numeric constants the
// drawing code compares (all with their Windows values).
//
// Objects live in a process-wide table and are named by handles (pointer-sized integers whose low
// four bits give the object type). A handle is never reused within a run, so a deleted handle is
// simply unknown afterwards: selecting, filling with or deleting it does nothing. An object that is
// deleted while a device context still uses it stays alive until the context lets it go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace ui {

using HGDIOBJ = std::uintptr_t;
using HPEN = std::uintptr_t;
using HBRUSH = std::uintptr_t;
using HBITMAP = std::uintptr_t;
using HRGN = std::uintptr_t;
using HPALETTE = std::uintptr_t;
// HFONT and HICON come from ui/types.h (also pointer-sized integers).

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// Inverse colour as the Parts compute it: the byte complement.
constexpr COLORREF InvertColor(COLORREF c) { return ~c & 0x00FFFFFF; }

// Object types (GetObjectType).
enum : int {
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_PAL = 5,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    OBJ_MEMDC = 10,
};

// Pen styles.
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

// Brush styles and hatches.
enum : UINT {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = 1,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
};
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
};

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Binary raster operations (SetROP2).
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Ternary raster operations (BitBlt, StretchBlt, PatBlt).
enum : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// Polygon fill modes.
enum : int { ALTERNATE = 1, WINDING = 2 };

// Stretch modes (accepted; stretching always picks the nearest pixel).
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// Text alignment (SetTextAlign).
enum : UINT {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// ExtTextOut options.
enum : UINT { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };

// DrawText formats.
enum : UINT {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

// DrawEdge edges and sides.
enum : UINT {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    BDR_OUTER = 0x3,
    BDR_INNER = 0xC,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_TOPLEFT = BF_TOP | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

// Mapping modes.
enum : int { MM_TEXT = 1, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8 };

// Device capabilities.
enum : int {
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};
enum : int { DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
enum : int {
    RC_BITBLT = 0x1,
    RC_BITMAP64 = 0x8,
    RC_DI_BITMAP = 0x80,
    RC_PALETTE = 0x100,
    RC_DIBTODEV = 0x200,
    RC_STRETCHBLT = 0x800,
    RC_STRETCHDIB = 0x2000,
};

// Regions: combine modes and the complexity answers.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// Font weights, character sets, qualities, pitch and family.
enum : int {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_EXTRALIGHT = 200,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_EXTRABOLD = 800,
    FW_HEAVY = 900,
};
enum : std::uint8_t {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    GB2312_CHARSET = 134,
    OUT_DEFAULT_PRECIS = 0,
    CLIP_DEFAULT_PRECIS = 0,
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50,
};

constexpr int LF_FACESIZE = 32;

// The logical-font record. It is stored in files (font templates), so its layout is fixed:
// 5 x int32, 8 bytes, then the GBK face name of 32 bytes, NUL-terminated.
struct LOGFONT {
    std::int32_t lfHeight = 0;  // < 0: character height, > 0: cell height, 0: default
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;  // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;  // 0 counts as 400
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONT) == 60, "LOGFONT layout");

// Copies a GBK face name into the record, cut at a character boundary so it stays terminated.
void SetFaceName(LOGFONT* lf, std::string_view face);

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    Point lopnWidth;  // x is the width
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0;  // hatch style, or the pattern bitmap
};

struct BITMAP {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    std::uint16_t bmPlanes = 1;
    std::uint16_t bmBitsPixel = 0;
    void* bmBits = nullptr;
};

struct TEXTMETRIC {
    std::int32_t tmHeight = 0;
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;
    std::int32_t tmAveCharWidth = 0;
    std::int32_t tmMaxCharWidth = 0;
    std::int32_t tmWeight = 0;
    std::int32_t tmOverhang = 0;
    std::int32_t tmDigitizedAspectX = 96;
    std::int32_t tmDigitizedAspectY = 96;
    std::uint8_t tmFirstChar = 0x20;
    std::uint8_t tmLastChar = 0xFF;
    std::uint8_t tmDefaultChar = 0x1F;
    std::uint8_t tmBreakChar = 0x20;
    std::uint8_t tmItalic = 0;
    std::uint8_t tmUnderlined = 0;
    std::uint8_t tmStruckOut = 0;
    std::uint8_t tmPitchAndFamily = 0;
    std::uint8_t tmCharSet = 0;
};

struct BLENDFUNCTION {
    std::uint8_t BlendOp = 0;  // AC_SRC_OVER
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 255;
    std::uint8_t AlphaFormat = 0;  // AC_SRC_ALPHA: per-pixel alpha, premultiplied
};
enum : std::uint8_t { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };

// ---- Creation and deletion (0 on failure) ----------------------------------------------------

// style PS_SOLID..PS_INSIDEFRAME; width 0 is the cosmetic one-pixel pen. Any other style fails.
// Wider pens draw solid whatever their style, as on Windows.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN& lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// An 8x8 (or any size) pattern; a monochrome bitmap takes the text colour for 0 bits and the
// background colour for 1 bits of the context that paints with it.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH& lb);
// The 50 % grey checkerboard (a monochrome pattern).
HBRUSH CreateHalftoneBrush();

HFONT CreateFontIndirect(const LOGFONT& lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 std::uint8_t italic, std::uint8_t underline, std::uint8_t strikeOut,
                 std::uint8_t charSet, std::uint8_t outPrecision, std::uint8_t clipPrecision,
                 std::uint8_t quality, std::uint8_t pitchAndFamily, std::string_view face);
// Height in tenths of a point against `logPixelsY` (96 on screen; a printer's own resolution).
HFONT CreatePointFont(int pointSizeTenths, std::string_view face, int logPixelsY = 96);
HFONT CreatePointFontIndirect(const LOGFONT& lf, int logPixelsY = 96);
// The face names a font can be made from (GBK): the faces the system asks for by name, then the
// installed families.
std::vector<std::string> GetFontFamilies();

// A colour bitmap of 32 bits per pixel (bitsPerPixel 24 or 32) or a monochrome one (1).
// `bits`, when given, holds top-down rows in the Windows layout of that depth (rows padded to
// two bytes for monochrome, as CreateBitmap expects; 4 bytes per pixel B, G, R, x for 32).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                     const void* bits = nullptr);
// A bitmap to draw into through a memory DC, black; 0 when the size is not positive or too
// large to allocate. Every bitmap here is 32-bit colour, whatever `dc` holds (null: the screen).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A 32-bit bitmap from pixels B, G, R, A (4 bytes per pixel, rows of width * 4 bytes). With
// `hasAlpha` the alpha channel is kept (premultiplied, for AlphaBlend).
HBITMAP CreateBitmapFromPixels(int width, int height, const void* pixels, bool bottomUp,
                               bool hasAlpha);
// A copy of the bitmap (or of a part of it; an empty rectangle means all of it).
HBITMAP CopyBitmap(HBITMAP bitmap, const Rect& part = Rect());
// Reads the pixels of a bitmap as 32-bit B, G, R, A rows, top-down, width * 4 bytes each.
bool GetBitmapPixels(HBITMAP bitmap, std::string* pixels);
Size GetBitmapDimension(HBITMAP bitmap);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const Rect& r);
HRGN CreatePolygonRgn(const Point* points, int count, int fillMode);
// Region operations answer NULLREGION, SIMPLEREGION, COMPLEXREGION or RGN_ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, Rect* box);
bool SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
bool PtInRegion(HRGN rgn, int x, int y);
bool RectInRegion(HRGN rgn, const Rect& r);
bool EqualRgn(HRGN a, HRGN b);

HGDIOBJ GetStockObject(int id);
// False for 0, an unknown handle or a stock object (stock objects are never deleted).
bool DeleteObject(HGDIOBJ obj);
int GetObjectType(HGDIOBJ obj);  // OBJ_..., 0 for none
bool IsStockObject(HGDIOBJ obj);

// Read-back of an object's data; false when the handle is not of that kind.
bool GetObject(HGDIOBJ obj, LOGFONT* out);
bool GetObject(HGDIOBJ obj, LOGPEN* out);
bool GetObject(HGDIOBJ obj, LOGBRUSH* out);
bool GetObject(HGDIOBJ obj, BITMAP* out);

// ---- Owning wrappers --------------------------------------------------------------------------

// Owns one handle and deletes it when destroyed (stock objects are left alone).
class GdiObject {
  public:
    GdiObject() = default;
    explicit GdiObject(HGDIOBJ h) : handle_(h) {}
    ~GdiObject() { DeleteObject(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& o) noexcept : handle_(o.Detach()) {}
    GdiObject& operator=(GdiObject&& o) noexcept {
        if (this != &o) Attach(o.Detach());
        return *this;
    }

    HGDIOBJ GetSafeHandle() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }
    // Takes ownership of h (deleting what it held before).
    bool Attach(HGDIOBJ h) {
        DeleteObject();
        handle_ = h;
        return h != 0;
    }
    HGDIOBJ Detach() {
        HGDIOBJ h = handle_;
        handle_ = 0;
        return h;
    }
    bool DeleteObject() {
        HGDIOBJ h = Detach();
        return h != 0 && ui::DeleteObject(h);
    }

  protected:
    HGDIOBJ handle_ = 0;
};

class Pen : public GdiObject {
  public:
    Pen() = default;
    Pen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color) {
        return Attach(ui::CreatePen(style, width, color));
    }
    bool CreatePenIndirect(const LOGPEN& lp) { return Attach(ui::CreatePenIndirect(lp)); }
    bool GetLogPen(LOGPEN* out) const { return GetObject(handle_, out); }
    HPEN handle() const { return handle_; }
};

class Brush : public GdiObject {
  public:
    Brush() = default;
    explicit Brush(COLORREF color) { CreateSolidBrush(color); }
    Brush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    bool CreateSolidBrush(COLORREF color) { return Attach(ui::CreateSolidBrush(color)); }
    bool CreateHatchBrush(int hatch, COLORREF color) {
        return Attach(ui::CreateHatchBrush(hatch, color));
    }
    bool CreatePatternBrush(HBITMAP bitmap) { return Attach(ui::CreatePatternBrush(bitmap)); }
    bool CreateBrushIndirect(const LOGBRUSH& lb) { return Attach(ui::CreateBrushIndirect(lb)); }
    bool GetLogBrush(LOGBRUSH* out) const { return GetObject(handle_, out); }
    HBRUSH handle() const { return handle_; }
};

class Font : public GdiObject {
  public:
    Font() = default;
    bool CreateFontIndirect(const LOGFONT& lf) { return Attach(ui::CreateFontIndirect(lf)); }
    bool CreatePointFont(int tenths, std::string_view face, int logPixelsY = 96) {
        return Attach(ui::CreatePointFont(tenths, face, logPixelsY));
    }
    bool CreatePointFontIndirect(const LOGFONT& lf, int logPixelsY = 96) {
        return Attach(ui::CreatePointFontIndirect(lf, logPixelsY));
    }
    bool GetLogFont(LOGFONT* out) const { return GetObject(handle_, out); }
    HFONT handle() const { return handle_; }
};

class Bitmap : public GdiObject {
  public:
    Bitmap() = default;
    bool CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits = nullptr) {
        return Attach(ui::CreateBitmap(w, h, planes, bpp, bits));
    }
    bool CreateCompatibleBitmap(DC* dc, int w, int h) {
        return Attach(ui::CreateCompatibleBitmap(dc, w, h));
    }
    bool GetBitmap(BITMAP* out) const { return GetObject(handle_, out); }
    Size GetBitmapDimension() const { return ui::GetBitmapDimension(handle_); }
    HBITMAP handle() const { return handle_; }
};

class Region : public GdiObject {
  public:
    Region() = default;
    bool CreateRectRgn(int l, int t, int r, int b) { return Attach(ui::CreateRectRgn(l, t, r, b)); }
    bool CreateRectRgnIndirect(const Rect& r) { return Attach(ui::CreateRectRgnIndirect(r)); }
    bool CreatePolygonRgn(const Point* pts, int n, int mode) {
        return Attach(ui::CreatePolygonRgn(pts, n, mode));
    }
    int CombineRgn(HRGN a, HRGN b, int mode) { return ui::CombineRgn(handle_, a, b, mode); }
    int OffsetRgn(int dx, int dy) { return ui::OffsetRgn(handle_, dx, dy); }
    int GetRgnBox(Rect* box) const { return ui::GetRgnBox(handle_, box); }
    bool PtInRegion(int x, int y) const { return ui::PtInRegion(handle_, x, y); }
    HRGN handle() const { return handle_; }
};

}  // namespace ui
