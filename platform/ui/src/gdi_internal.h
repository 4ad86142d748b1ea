// Inside the drawing layer: the objects behind the handles, the state of a device context and the
// helpers the dc_*.cpp files share. Qt stays in here and in the .cpp files.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QTextLayout>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/surface.h"

namespace ui::detail {

constexpr int kObjIcon = 12;  // icons share the handle table; not a GDI object type

// 0x00BBGGRR -> the 0xFFRRGGBB of a Format_RGB32 pixel, and back.
inline std::uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF FromPixel(std::uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
inline QColor ToQColor(COLORREF c) { return QColor::fromRgb(ToPixel(c)); }
inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline Rect FromQRect(const QRect& r) {
    return Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

// ---- objects ----

struct GdiObj {
    explicit GdiObj(int k) : kind(k) {}
    virtual ~GdiObj() = default;
    const int kind;
    bool stock = false;
    std::atomic<bool> deleted{false};
};

struct PenObj : GdiObj {
    PenObj() : GdiObj(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct BitmapObj;

struct BrushObj : GdiObj {
    BrushObj() : GdiObj(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern;  // BS_PATTERN: a private copy of the bitmap
    bool monoPattern = false;
    HBITMAP patternHandle = 0;  // for read-back
};

// What a font derived from GBK texts, by text: the newest entries and the generation before
// them, so that a full cache forgets the texts not drawn lately rather than everything.
template <class V>
class TextCache {
  public:
    std::optional<V> Find(std::string_view key) {
        if (auto it = young_.find(key); it != young_.end()) return it->second;
        auto it = old_.find(key);
        if (it == old_.end()) return std::nullopt;
        V value = it->second;
        Put(key, value);
        return value;
    }
    void Put(std::string_view key, V value) {
        if (young_.size() >= kGeneration) {
            old_ = std::move(young_);
            young_.clear();
        }
        young_.insert_or_assign(std::string(key), std::move(value));
    }

  private:
    static constexpr size_t kGeneration = 4096;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Map = std::unordered_map<std::string, V, Hash, std::equal_to<>>;
    Map young_, old_;
};

// A text shaped once for a font, as the painter would shape it for drawText: tables draw the
// same prices and names at every repaint, and shaping is most of the cost of a call.
struct ShapedText {
    QList<QGlyphRun> runs;  // glyph positions relative to the start of the baseline
    // Underlined or struck-out fonts: the laid-out line, drawn with its decorations as drawText
    // draws them (per item, over the items' advances), its baseline `ascent` below its top.
    std::unique_ptr<QTextLayout> layout;
    qreal ascent = 0;
    void Draw(QPainter* p, QPoint baselineStart) const;
};

// A font realised for one device scale: the Qt font and the GDI metrics derived from it.
struct RealFont {
    RealFont();
    std::uint64_t id;  // unique in the process
    QFont font;
    int height = 0;  // cell height = ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int underlinePos = 1;
    std::unique_ptr<QFontMetrics> fm;
    // Advances of single characters (GBK code -> px), for line breaking.
    mutable std::mutex widthsMutex;
    mutable std::map<unsigned, int> charWidths;
    mutable TextCache<int> textWidths;
    int CharWidth(unsigned gbkCode, const QString& text) const;
    // Width of a GBK text, cached: the same labels are measured at every redraw.
    int TextWidth(std::string_view gbk) const;
    // Shaped text gives the same pixels as drawText only for glyphs the raster engine draws
    // from its glyph cache, not for outline-sized fonts.
    bool shapeable = false;
    mutable TextCache<std::shared_ptr<const ShapedText>> shaped;
    // The glyphs of a GBK text, or null where it must be drawn through the painter (controls,
    // right-to-left or surrogate characters, long texts, fonts that are not shapeable).
    std::shared_ptr<const ShapedText> Shape(std::string_view gbk) const;
};

struct FontObj : GdiObj {
    FontObj() : GdiObj(OBJ_FONT) {}
    LOGFONT lf;
    // Realisations by device pixels per logical unit (x1000); 1000 is the plain screen one.
    std::mutex mutex;
    std::map<int, std::unique_ptr<RealFont>> real;
    const RealFont& Realize(int scale1000);
};

// A bitmap is also a Surface, so the window core and tests can reach its pixels.
struct BitmapObj : GdiObj, Surface {
    BitmapObj() : GdiObj(OBJ_BITMAP) {}
    QImage image;  // Format_RGB32, or ARGB32_Premultiplied when it carries alpha
    bool mono = false;
    int bitsPerPixel = 32;
    void* NativeImage() override { return &image; }
    Size GetSize() const override { return Size(image.width(), image.height()); }
    void MarkDirty(const Rect&) override {}
};

struct RegionObj : GdiObj {
    RegionObj() : GdiObj(OBJ_REGION) {}
    QRegion rgn;
};

struct IconObj : GdiObj {
    IconObj() : GdiObj(kObjIcon) {}
    QImage image;  // ARGB32_Premultiplied: transparent where the mask was set
    Point hotspot;
};

// The handle table. Handles: serial << 4 | kind, serials from 0x100 on (so that the small
// numbers window classes use for system-colour brushes never name an object).
HGDIOBJ RegisterObject(std::shared_ptr<GdiObj> obj);
std::shared_ptr<GdiObj> LookupObject(HGDIOBJ h);
template <class T>
std::shared_ptr<T> Lookup(HGDIOBJ h, int kind) {
    if (h == 0 || int(h & 0xF) != kind) return nullptr;
    return std::static_pointer_cast<T>(LookupObject(h));
}
inline std::shared_ptr<PenObj> LookupPen(HGDIOBJ h) { return Lookup<PenObj>(h, OBJ_PEN); }
inline std::shared_ptr<BrushObj> LookupBrush(HGDIOBJ h) { return Lookup<BrushObj>(h, OBJ_BRUSH); }
inline std::shared_ptr<FontObj> LookupFont(HGDIOBJ h) { return Lookup<FontObj>(h, OBJ_FONT); }
inline std::shared_ptr<BitmapObj> LookupBitmap(HGDIOBJ h) {
    return Lookup<BitmapObj>(h, OBJ_BITMAP);
}
inline std::shared_ptr<RegionObj> LookupRegion(HGDIOBJ h) {
    return Lookup<RegionObj>(h, OBJ_REGION);
}
inline std::shared_ptr<IconObj> LookupIcon(HGDIOBJ h) { return Lookup<IconObj>(h, kObjIcon); }

HBITMAP RegisterBitmap(QImage image, bool mono, int bitsPerPixel);
// Icons made here (tagged handles); IconImage also reads resource icons.
HICON RegisterIcon(QImage image, Point hotspot);
QImage IconImage(HICON icon);

// The system colour behind a brush handle of 1..31 (COLOR_x + 1); CLR_INVALID otherwise.
COLORREF SysColorOfBrush(HBRUSH h);
COLORREF SysColor(int index);

// True when a GUI application object exists (fonts need one).
bool HaveGuiApp();

// GBK -> QString, cached for the texts that are drawn again and again.
QString ToQString(std::string_view gbk);

// ---- painting on an image ----

// One painter per image, shared by the contexts that draw on it (Qt allows one active painter
// per device). It ends when the last context lets the image go.
struct PaintTarget {
    QImage* image = nullptr;
    QPainter painter;
    const void* owner = nullptr;  // the DcState whose clip the painter carries
    std::uint64_t fontId = 0;     // the realised font last set on the painter
    const uchar* bits = nullptr;  // the pixels the painter was begun on
    ~PaintTarget();
};
std::shared_ptr<PaintTarget> AcquireTarget(QImage* image);

struct FixedMetrics {
    int charWidth = 8;
    int height = 16;
    int ascent = 13;
};

// Everything SaveDC keeps.
struct DcAttrs {
    HPEN hpen = 0;
    HBRUSH hbrush = 0;
    HFONT hfont = 0;
    std::shared_ptr<PenObj> pen;
    std::shared_ptr<BrushObj> brush;
    std::shared_ptr<FontObj> font;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = 0;
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    Point brushOrg;
    Point cur;
    int mapMode = MM_TEXT;
    Point wOrg, vOrg;
    Size wExt{1, 1}, vExt{1, 1};
    bool hasClip = false;
    QRegion clip;  // device coordinates
};

struct DcState : DcAttrs {
    DcState();
    ~DcState();

    DC* owner = nullptr;
    bool printing = false;
    int dpi = 96;

    // target: a memory bitmap, a surface, or nothing (a context for measuring)
    HBITMAP hbitmap = 0;
    std::shared_ptr<BitmapObj> bitmap;
    Surface* surface = nullptr;  // window surface or the selected bitmap
    bool windowSurface = false;
    bool surfaceUser = false;  // registered as drawing on a window surface
    HWND hwnd = 0;
    QImage* image = nullptr;
    std::shared_ptr<PaintTarget> target;
    // A page that is not a raster image (a printer's): drawn through QPainter only.
    QPaintDevice* device = nullptr;
    std::unique_ptr<QPainter> devicePainter;
    QSize deviceSize;
    std::uint64_t deviceFontId = 0;
    // The realised font the painter carries (per image, or the page's own painter).
    std::uint64_t& PainterFontId() { return target ? target->fontId : deviceFontId; }
    bool CanDraw() const { return image || device; }
    QRect Bounds() const {
        if (image) return image->rect();
        if (device) return QRect(QPoint(0, 0), deviceSize);
        return QRect(0, 0, 1 << 24, 1 << 24);
    }
    bool hasMeta = false;
    QRegion meta;  // the surface clip given at creation (a paint's update area)
    Rect dirty;

    // the clip actually applied: surface bounds, meta clip and clip region together
    QRegion eff;
    QRect effBox;
    bool effIsRect = true;
    bool painterDirty = true;

    std::vector<DcAttrs> saved;
    int styleCounter = 0;

    // recording contexts
    bool fixed = false;
    FixedMetrics metrics;
    std::vector<std::string> log;

    // ---- target and clip ----
    void SetImage(QImage* img);
    // Re-binds the raw pixel pointer and the clip when the image's pixels were replaced.
    void Sync() {
        if (image && image->constBits() != reinterpret_cast<const uchar*>(pix)) Rebind();
    }
    void Rebind();
    void ReleaseImage();
    void UpdateClip();
    QPainter* Painter();
    void Touch(const QRect& deviceRect);
    void Flush();

    // ---- mapping ----
    bool identity = true;  // MM_TEXT: a pure shift
    int offX = 0, offY = 0;
    void UpdateMapping();
    int Xd(int x) const { return identity ? x + offX : MapX(x); }
    int Yd(int y) const { return identity ? y + offY : MapY(y); }
    int MapX(int x) const;
    int MapY(int y) const;
    int UnmapX(int x) const;
    int UnmapY(int y) const;
    int ScaleW(int w) const;  // a logical width to device pixels
    int ScaleH(int h) const;
    int UnscaleW(int w) const;
    int UnscaleH(int h) const;
    int FontScale() const;                          // device pixels per logical unit in y, x1000
    QRect RectD(int l, int t, int r, int b) const;  // mapped and normalised

    // ---- objects ----
    const RealFont* Font();
    // The realisation Font() found last and what it was found for: each text call asks several
    // times.
    std::shared_ptr<FontObj> realOf;
    int realScale = 0;
    const RealFont* real = nullptr;
    QBrush MakeBrush(const BrushObj& b) const;
    bool BrushIsNull(const BrushObj* b) const { return !b || b->style == BS_NULL; }

    // ---- raster primitives (device coordinates) ----
    std::uint32_t DevColor(COLORREF c) const;  // monochrome bitmaps keep black and white
    void RasterLine(int x0, int y0, int x1, int y1, std::uint32_t color, int rop,
                    std::uint32_t gapColor, bool gaps, int style = PS_SOLID);
    void CosmeticLine(int x0, int y0, int x1, int y1);  // with the selected pen
    void PutPixel(int x, int y, std::uint32_t color, int rop);
    bool InClip(int x, int y) const {
        return effIsRect ? effBox.contains(x, y) : eff.contains(QPoint(x, y));
    }
    void SetComposition(QPainter* p, int rop) const;
    void FillDeviceRect(const QRect& r, const QBrush& brush, QPainter::CompositionMode mode);
    void FillSolidDevice(const QRect& r, std::uint32_t color);  // a plain copy of one colour
    // Brushes passed to the fill calls, with the last one remembered (handles are never reused).
    std::shared_ptr<BrushObj> BrushOf(HBRUSH h);
    HBRUSH lastBrushHandle = 0;
    std::shared_ptr<BrushObj> lastBrush;
    void Record(std::string line);
    QRegion MapRegion(const QRegion& logical) const;

    // raw pixels of the image (cached when the image is set)
    std::uint32_t* pix = nullptr;
    qsizetype stride = 0;  // in pixels
};

// The binary raster operation on one pixel (results keep alpha 0xFF).
inline std::uint32_t Rop2(int rop, std::uint32_t d, std::uint32_t p) {
    switch (rop) {
        case R2_COPYPEN:
            return p;
        case R2_XORPEN:
            return (d ^ p) | 0xFF000000u;
        case R2_NOT:
            return ~d | 0xFF000000u;
        case R2_NOTXORPEN:
            return ~(d ^ p) | 0xFF000000u;
        default: {
            unsigned t = unsigned(rop - 1);
            std::uint32_t r = 0;
            if (t & 8) r |= p & d;
            if (t & 4) r |= p & ~d;
            if (t & 2) r |= ~p & d;
            if (t & 1) r |= ~p & ~d;
            return r | 0xFF000000u;
        }
    }
}

// The ternary raster operation of a BitBlt code on one pixel.
inline std::uint32_t Rop3(std::uint32_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    unsigned t = (code >> 16) & 0xFF;
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(t & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r | 0xFF000000u;
}

std::string JoinRecord(const char* name, std::initializer_list<int> values);

// The drawing state behind a DC, for the other parts of the layer.
struct DcAccess {
    static DcState* Of(const DC* dc) { return dc ? dc->s_ : nullptr; }
};

// Draws a picture with alpha at a logical position, scaled to cx x cy logical units (0 keeps
// its size).
bool DrawPicture(DcState& s, int x, int y, int cx, int cy, const QImage& img);

// Makes dc draw on a paint device that is not an image (a printer page, a PDF), with its own
// resolution. The printing code of the layer uses this.
void BindDevice(DC* dc, QPaintDevice* device, int dpi, bool printing);

// The curved figures with the one-pixel pen on a raster image (device coordinates): kind 0
// ellipse, 1 round rectangle with cw x ch corners, 2 arc, 3 pie, 4 chord between the radials
// through r1 and r2 (counter-clockwise).
bool RasterShape(DcState& s, int kind, const QRect& box, int cw, int ch, QPoint r1, QPoint r2);

}  // namespace ui::detail
