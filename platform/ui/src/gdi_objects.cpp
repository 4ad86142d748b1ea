// The handle table and the pens, brushes, bitmaps and regions behind the handles.
#include <QGuiApplication>
#include <cstring>
#include <unordered_map>

#include "base/text.h"
#include "gdi_internal.h"
#include "ui/system.h"

namespace ui {

namespace detail {
namespace {

// Turns pens, brushes, bitmaps and regions into integer handles and back. A creating function
// checks its arguments, fills a shared object and registers it under a handle built from a serial
// and the object's kind; later calls look the handle up and work on the object through a shared
// reference, so it outlives a deletion that happens meanwhile. One process-wide table holds the
// objects, and its mutex guards the map and the serial counter but not what is inside an object.
// Stock objects are built together at the first request, take serials from a reserved low range
// and are refused by DeleteObject. Failure is reported as handle 0, false or RGN_ERROR.
struct Table {
    std::mutex mutex;
    std::unordered_map<HGDIOBJ, std::shared_ptr<GdiObj>> objects;
    HGDIOBJ nextSerial = 0x100;
};

Table& table() {
    static Table* t = new Table;  // never destroyed: handles may be released during exit
    return *t;
}

// The kind goes into the low four bits, where Lookup tests it before touching the table: serial
// 0x100 with kind 12 gives 0x100C. Serials must be unique per kind, because emplace keeps an entry
// that already exists and would drop the new object.
HGDIOBJ RegisterWithSerial(std::shared_ptr<GdiObj> obj, HGDIOBJ serial) {
    // Reads the kind before obj is moved into the map below, after which the pointer is null.
    HGDIOBJ h = (serial << 4) | HGDIOBJ(obj->kind);
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.objects.emplace(h, std::move(obj));
    return h;
}

}  // namespace

HGDIOBJ RegisterObject(std::shared_ptr<GdiObj> obj) {
    Table& t = table();
    HGDIOBJ serial;
    {
        // The lock covers just the counter and is released before RegisterWithSerial takes it
        // again; a std::mutex locked twice by one thread would hang. The serial taken here belongs
        // to this call, so the gap between the two locks cannot produce a duplicate handle.
        std::lock_guard<std::mutex> lock(t.mutex);
        serial = t.nextSerial++;
    }
    return RegisterWithSerial(std::move(obj), serial);
}

std::shared_ptr<GdiObj> LookupObject(HGDIOBJ h) {
    if (h == 0) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(h);
    // The shared pointer is copied while the lock is held, so a DeleteObject on another thread
    // cannot free the object between the find and the copy.
    return it == t.objects.end() ? nullptr : it->second;
}

HBITMAP RegisterBitmap(QImage image, bool mono, int bitsPerPixel) {
    // A null image becomes handle 0 here, which lets callers such as CopyBitmap pass on the result
    // of an image operation without testing it.
    if (image.isNull()) return 0;
    auto b = std::make_shared<BitmapObj>();
    b->image = std::move(image);
    b->mono = mono;
    b->bitsPerPixel = bitsPerPixel;
    return RegisterObject(std::move(b));
}

bool HaveGuiApp() {
    // Gives false both when no application object exists and when it is a plain QCoreApplication
    // without a GUI.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

COLORREF SysColor(int index) { return GetSysColor(index); }

COLORREF SysColorOfBrush(HBRUSH h) {
    // Brush value 1 is colour index 0 and 31 is index 30. Table handles cannot fall in this range:
    // the lowest stock serial, 0x40, already gives at least 0x400.
    if (h >= 1 && h <= 31) return SysColor(int(h) - 1);
    return CLR_INVALID;
}

// ---- stock objects ----

namespace {

// A stock serial is this base plus the stock id, so ids must stay below 0xC0 to keep clear of the
// ordinary serials that start at 0x100.
constexpr HGDIOBJ kStockBase = 0x40;

// The lambdas fill obj and the switch picks one of them by id. The serial is derived from the id
// instead of the counter, so a stock handle has the same value in every run.
HGDIOBJ MakeStock(int id) {
    std::shared_ptr<GdiObj> obj;
    auto pen = [&](int style, COLORREF c) {
        auto p = std::make_shared<PenObj>();
        p->style = style;
        p->color = c;
        obj = p;
    };
    auto brush = [&](UINT style, COLORREF c) {
        auto b = std::make_shared<BrushObj>();
        b->style = style;
        b->color = c;
        obj = b;
    };
    auto font = [&](int height, int weight, uint8_t charset, uint8_t pitch, const char* face) {
        auto f = std::make_shared<FontObj>();
        f->lf.lfHeight = height;
        f->lf.lfWeight = weight;
        f->lf.lfCharSet = charset;
        f->lf.lfPitchAndFamily = pitch;
        SetFaceName(&f->lf, face);
        obj = f;
    };
    switch (id) {
        case WHITE_BRUSH:
            brush(BS_SOLID, 0xFFFFFF);
            break;
        case LTGRAY_BRUSH:
            brush(BS_SOLID, 0xC0C0C0);
            break;
        case GRAY_BRUSH:
            brush(BS_SOLID, 0x808080);
            break;
        case DKGRAY_BRUSH:
            brush(BS_SOLID, 0x404040);
            break;
        case BLACK_BRUSH:
            brush(BS_SOLID, 0x000000);
            break;
        case NULL_BRUSH:
            brush(BS_NULL, 0);
            break;
        case WHITE_PEN:
            pen(PS_SOLID, 0xFFFFFF);
            break;
        case BLACK_PEN:
            pen(PS_SOLID, 0x000000);
            break;
        case NULL_PEN:
            pen(PS_NULL, 0);
            break;
        case OEM_FIXED_FONT:
            font(12, FW_NORMAL, GB2312_CHARSET, FIXED_PITCH, "Terminal");
            break;
        case ANSI_FIXED_FONT:
            font(12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH, "Courier");
            break;
        case ANSI_VAR_FONT:
            font(12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH, "MS Sans Serif");
            break;
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            font(16, FW_BOLD, GB2312_CHARSET, VARIABLE_PITCH, "System");
            break;
        case SYSTEM_FIXED_FONT:
            font(16, FW_NORMAL, GB2312_CHARSET, FIXED_PITCH, "Fixedsys");
            break;
        case DEFAULT_GUI_FONT:
            // By the LOGFONT convention a negative height asks for a character height, here 12,
            // while the positive heights above ask for a cell height that includes internal
            // leading.
            font(-12, FW_NORMAL, GB2312_CHARSET, VARIABLE_PITCH, "宋体");
            break;
        default:
            return 0;
    }
    // Set before registration, so the object is never reachable through the table without the mark
    // that protects it from DeleteObject.
    obj->stock = true;
    return RegisterWithSerial(std::move(obj), kStockBase + HGDIOBJ(id));
}

struct Stock {
    HGDIOBJ handles[DEFAULT_GUI_FONT + 1] = {};
    Stock() {
        // Ids in the range that name no object leave 0 in their slot, which GetStockObject then
        // returns as its failure value.
        for (int i = 0; i <= DEFAULT_GUI_FONT; ++i) handles[i] = MakeStock(i);
    }
};

const Stock& stock() {
    // The first caller builds the whole set; initialisation of a local static is thread-safe, so
    // two threads asking at once still get one set.
    static const Stock s;
    return s;
}

}  // namespace
}  // namespace detail

using namespace detail;

void SetFaceName(LOGFONT* lf, std::string_view face) {
    // The limit leaves one byte of the field for the terminating zero, which the memset supplies
    // along with clearing the rest of a longer earlier name. face itself needs no terminator,
    // since its length is known.
    size_t n = base::CharBoundary(face, LF_FACESIZE - 1);
    std::memset(lf->lfFaceName, 0, sizeof(lf->lfFaceName));
    std::memcpy(lf->lfFaceName, face.data(), n);
}

HGDIOBJ GetStockObject(int id) {
    if (id < 0 || id > DEFAULT_GUI_FONT) return 0;
    return stock().handles[id];
}

bool IsStockObject(HGDIOBJ obj) {
    auto o = LookupObject(obj);
    return o && o->stock;
}

// The handle stops resolving at once, but a context that has the object selected holds its own
// reference and can go on using it until it lets go. Stock objects, unknown handles and handles
// already deleted give false.
bool DeleteObject(HGDIOBJ obj) {
    if (obj == 0) return false;
    Table& t = table();
    std::shared_ptr<GdiObj> dying;  // released outside the lock
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.objects.find(obj);
        if (it == t.objects.end() || it->second->stock) return false;
        // Moved out before the erase so that the last reference, and with it perhaps a large
        // image, is dropped at the end of the function and not while other threads wait for the
        // table.
        dying = std::move(it->second);
        t.objects.erase(it);
    }
    // Tells remaining holders that the handle is gone. The flag is atomic because they may read it
    // on another thread without the table's lock.
    dying->deleted = true;
    return true;
}

int GetObjectType(HGDIOBJ obj) {
    auto o = LookupObject(obj);
    if (!o || o->kind == kObjIcon) return 0;
    return o->kind;
}

// ---- pens ----

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    auto p = std::make_shared<PenObj>();
    p->style = style;
    p->width = width < 0 ? 0 : width;
    // Keeps the stored colour in plain 0x00BBGGRR form: 0xFFFFFFFF, for example, is stored as
    // white, 0xFFFFFF.
    p->color = color & 0x00FFFFFF;
    return RegisterObject(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN& lp) {
    return CreatePen(int(lp.lopnStyle), lp.lopnWidth.x, lp.lopnColor);
}

bool GetObject(HGDIOBJ obj, LOGPEN* out) {
    auto p = LookupPen(obj);
    // A handle of another kind fails in LookupPen by its low bits, so this overload also serves as
    // a test for a pen.
    if (!p || !out) return false;
    out->lopnStyle = UINT(p->style);
    out->lopnWidth = Point(p->width, 0);
    out->lopnColor = p->color;
    return true;
}

// ---- brushes ----

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<BrushObj>();
    b->style = BS_SOLID;
    b->color = color & 0x00FFFFFF;
    return RegisterObject(std::move(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    auto b = std::make_shared<BrushObj>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0x00FFFFFF;
    return RegisterObject(std::move(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto bmp = LookupBitmap(bitmap);
    if (!bmp || bmp->image.isNull()) return 0;
    auto b = std::make_shared<BrushObj>();
    b->style = BS_PATTERN;
    // The brush holds an image of its own, so it keeps working after the bitmap is deleted; the
    // handle stored below may by then resolve to nothing. Converting to RGB32 also drops any
    // alpha.
    b->pattern = bmp->image.convertToFormat(QImage::Format_RGB32);
    b->monoPattern = bmp->mono;
    b->patternHandle = bitmap;
    return RegisterObject(std::move(b));
}

// The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle for
// BS_PATTERN, and ignored otherwise.
HBRUSH CreateBrushIndirect(const LOGBRUSH& lb) {
    switch (lb.lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(lb.lbColor);
        case BS_NULL: {
            // A fresh object, not the stock NULL_BRUSH, so the caller can delete it like any other
            // brush it created.
            auto b = std::make_shared<BrushObj>();
            b->style = BS_NULL;
            return RegisterObject(std::move(b));
        }
        case BS_HATCHED:
            return CreateHatchBrush(int(lb.lbHatch), lb.lbColor);
        case BS_PATTERN:
            return CreatePatternBrush(HBITMAP(lb.lbHatch));
        default:
            return 0;
    }
}

HBRUSH CreateHalftoneBrush() {
    // Monochrome 8x8 checkerboard: 0 bits paint the text colour, 1 bits the background.
    QImage img(8, 8, QImage::Format_RGB32);
    // Pixels with an even x + y are black: (0,0) and (1,1) are black, (1,0) and (0,1) white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) img.setPixel(x, y, ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000);
    auto b = std::make_shared<BrushObj>();
    b->style = BS_PATTERN;
    b->pattern = img;
    // Marks the two pixel values as bits to be coloured when painting. No bitmap handle exists for
    // this pattern, so GetObject reports lbHatch as 0.
    b->monoPattern = true;
    return RegisterObject(std::move(b));
}

bool GetObject(HGDIOBJ obj, LOGBRUSH* out) {
    auto b = LookupBrush(obj);
    if (!b || !out) return false;
    out->lbStyle = b->style;
    out->lbColor = b->color;
    // Mirrors CreateBrushIndirect, so a hatched brush read here can be created again from the
    // result; a pattern brush can too while its bitmap still exists.
    out->lbHatch = b->style == BS_HATCHED   ? std::uintptr_t(b->hatch)
                   : b->style == BS_PATTERN ? b->patternHandle
                                            : 0;
    return true;
}

// ---- bitmaps ----

namespace {

// Bitmaps beyond this many pixels are refused rather than risking an allocation failure later.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// The product is taken in 64 bits because 65536 x 65536 would overflow an int. 16384 x 16384 is
// exactly the limit and still passes.
bool SizeOk(int w, int h) { return w > 0 && h > 0 && qint64(w) * h <= kMaxPixels; }

// A refused size and a failed allocation both give a null image, so callers need one test. The
// pixels are uninitialised: a caller must fill them or write every one.
QImage NewImage(int w, int h, QImage::Format f) {
    if (!SizeOk(w, h)) return QImage();
    QImage img(w, h, f);
    return img;  // null when the allocation failed
}

}  // namespace

// The context is not consulted; the result is always a 32-bit bitmap, cleared to opaque black.
HBITMAP CreateCompatibleBitmap(HDC /*dc*/, int width, int height) {
    QImage img = NewImage(width, height, QImage::Format_RGB32);
    if (img.isNull()) return 0;
    img.fill(0xFF000000u);
    return RegisterBitmap(std::move(img), false, 32);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1) return 0;
    if (bitsPerPixel == 1) {
        // A monochrome bitmap is also kept as 32-bit pixels, pure black or white, so the drawing
        // code handles one pixel size; the mono flag passed below is what tells it apart.
        QImage img = NewImage(width, height, QImage::Format_RGB32);
        if (img.isNull()) return 0;
        img.fill(0xFF000000u);
        if (bits) {
            const auto* src = static_cast<const uint8_t*>(bits);
            // Source rows are padded to 16 bits: a width of 10 takes 2 bytes and a width of 17
            // takes 4.
            int stride = ((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
                const uint8_t* s = src + size_t(y) * stride;
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with mask
                // 0x20.
                for (int x = 0; x < width; ++x)
                    row[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
        return RegisterBitmap(std::move(img), true, 1);
    }
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return 0;
    QImage img = NewImage(width, height, QImage::Format_RGB32);
    if (img.isNull()) return 0;
    img.fill(0xFF000000u);
    if (bits) {
        const auto* src = static_cast<const uint8_t*>(bits);
        int bpp = int(bitsPerPixel / 8);
        // 24-bit rows are padded to an even byte count, so a width of 3 takes 10 bytes, not 9;
        // 32-bit rows need no padding.
        int stride = bpp == 4 ? width * 4 : ((width * 3 + 1) / 2) * 2;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
            const uint8_t* s = src + size_t(y) * stride;
            // Source bytes run blue, green, red. The fourth byte of a 32-bit source is skipped and
            // alpha is forced to 0xFF.
            for (int x = 0; x < width; ++x, s += bpp)
                row[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
        }
    }
    return RegisterBitmap(std::move(img), false, int(bitsPerPixel));
}

HBITMAP CreateBitmapFromPixels(int width, int height, const void* pixels, bool bottomUp,
                               bool hasAlpha) {
    // The buffer must hold width * height * 4 bytes without row padding. The new image is not
    // cleared first, since the loop writes every pixel.
    if (!pixels) return 0;
    QImage img = NewImage(width, height,
                          hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (img.isNull()) return 0;
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        // With bottomUp the first source row lands on the last image row: for a height of 3, rows
        // 0, 1, 2 go to 2, 1, 0.
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(bottomUp ? height - 1 - y : y));
        const uint8_t* s = src + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, s += 4) {
            uint32_t a = hasAlpha ? s[3] : 0xFF;
            uint32_t r = s[2], g = s[1], b = s[0];
            if (hasAlpha) {  // keep the premultiplied invariant even for sloppy input
                // This clamps and does not multiply: with alpha 0x80 a red of 0xFF becomes 0x80,
                // while a red of 0x40 stays as it is. Input is expected to be premultiplied
                // already.
                r = std::min(r, a);
                g = std::min(g, a);
                b = std::min(b, a);
            }
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return RegisterBitmap(std::move(img), false, 32);
}

HBITMAP CopyBitmap(HBITMAP bitmap, const Rect& part) {
    auto b = LookupBitmap(bitmap);
    if (!b) return 0;
    // An empty part means the whole bitmap. Both forms copy the pixels, so later drawing on one
    // bitmap does not show in the other; where part reaches outside the source, Qt fills with zero
    // pixels.
    QImage img = part.IsRectEmpty() ? b->image.copy() : b->image.copy(ToQRect(part));
    return RegisterBitmap(std::move(img), b->mono, b->bitsPerPixel);
}

bool GetBitmapPixels(HBITMAP bitmap, std::string* pixels) {
    auto b = LookupBitmap(bitmap);
    if (!b || !pixels) return false;
    QImage img = b->image.convertToFormat(
        b->image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // The output is tightly packed, top row first, four bytes per pixel, replacing what the string
    // held. The size is computed as size_t so that large bitmaps do not overflow an int.
    pixels->resize(size_t(img.width()) * img.height() * 4);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(pixels->data() + size_t(y) * img.width() * 4, img.constScanLine(y),
                    size_t(img.width()) * 4);
    return true;
}

Size GetBitmapDimension(HBITMAP bitmap) {
    auto b = LookupBitmap(bitmap);
    return b ? Size(b->image.width(), b->image.height()) : Size();
}

bool GetObject(HGDIOBJ obj, BITMAP* out) {
    auto b = LookupBitmap(obj);
    if (!b || !out) return false;
    out->bmType = 0;
    out->bmWidth = b->image.width();
    out->bmHeight = b->image.height();
    // The creation depth is not reported: a bitmap made with 24 bits reads back as 32. The row
    // size below follows the same choice, so a width of 10 gives 2 bytes for mono and 40
    // otherwise.
    out->bmBitsPixel = uint16_t(b->mono ? 1 : 32);
    out->bmWidthBytes = b->mono ? ((out->bmWidth + 15) / 16) * 2 : out->bmWidth * 4;
    out->bmPlanes = 1;
    // No pixel pointer is handed out; GetBitmapPixels delivers a copy instead.
    out->bmBits = nullptr;
    return true;
}

// ---- regions ----

namespace {

int Complexity(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    // Qt keeps a region as non-overlapping rectangles, so an L shape counts as two and is complex,
    // while two halves that join into one rectangle are simple.
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_shared<RegionObj>();
    Rect rc(left, top, right, bottom);
    rc.NormalizeRect();
    // Corners may come in either order. An empty rectangle still yields a valid handle to an empty
    // region, which can serve as the destination of CombineRgn. Right and bottom are exclusive: 0
    // to 10 covers pixels 0 to 9.
    if (!rc.IsRectEmpty()) r->rgn = QRegion(ToQRect(rc));
    return RegisterObject(std::move(r));
}

HRGN CreateRectRgnIndirect(const Rect& r) {
    return CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

HRGN CreatePolygonRgn(const Point* points, int count, int fillMode) {
    if (!points || count < 2) return 0;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    auto r = std::make_shared<RegionObj>();
    // The outline is closed implicitly, from the last point to the first. Any mode other than
    // WINDING is treated as even-odd, which leaves the centre of a self-crossing star empty.
    r->rgn = QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return RegisterObject(std::move(r));
}

// dest must already be a region; its content is replaced under the same handle. It may also be one
// of the sources, because each operation builds a new region before assigning it.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto d = LookupRegion(dest);
    auto a = LookupRegion(src1);
    if (!d || !a) return RGN_ERROR;
    // Handled before src2 is looked up, since a copy needs one source and src2 may then be 0.
    if (mode == RGN_COPY) {
        d->rgn = a->rgn;
        return Complexity(d->rgn);
    }
    auto b = LookupRegion(src2);
    if (!b) return RGN_ERROR;
    switch (mode) {
        case RGN_AND:
            d->rgn = a->rgn.intersected(b->rgn);
            break;
        case RGN_OR:
            d->rgn = a->rgn.united(b->rgn);
            break;
        case RGN_XOR:
            d->rgn = a->rgn.xored(b->rgn);
            break;
        case RGN_DIFF:
            d->rgn = a->rgn.subtracted(b->rgn);
            break;
        default:
            // An unknown mode leaves the destination unchanged.
            return RGN_ERROR;
    }
    return Complexity(d->rgn);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    auto r = LookupRegion(rgn);
    if (!r) return RGN_ERROR;
    r->rgn.translate(dx, dy);
    return Complexity(r->rgn);
}

int GetRgnBox(HRGN rgn, Rect* box) {
    auto r = LookupRegion(rgn);
    if (!r) return RGN_ERROR;
    // The box gets exclusive right and bottom edges, like the rectangles regions are made from,
    // and is reset when the region is empty. A null box is allowed for callers that want just the
    // complexity.
    if (box) *box = r->rgn.isEmpty() ? Rect() : FromQRect(r->rgn.boundingRect());
    return Complexity(r->rgn);
}

bool SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    auto r = LookupRegion(rgn);
    if (!r) return false;
    Rect rc(left, top, right, bottom);
    rc.NormalizeRect();
    // An empty rectangle empties the region and still counts as success; false means the handle is
    // not a region.
    r->rgn = rc.IsRectEmpty() ? QRegion() : QRegion(ToQRect(rc));
    return true;
}

bool PtInRegion(HRGN rgn, int x, int y) {
    auto r = LookupRegion(rgn);
    return r && r->rgn.contains(QPoint(x, y));
}

bool RectInRegion(HRGN rgn, const Rect& rc) {
    auto r = LookupRegion(rgn);
    Rect n = rc;
    n.NormalizeRect();
    // Rectangles that merely touch do not intersect: a region from 0 to 10 and a rectangle from 10
    // to 20 share no pixel.
    return r && !n.IsRectEmpty() && r->rgn.intersects(ToQRect(n));
}

bool EqualRgn(HRGN a, HRGN b) {
    auto ra = LookupRegion(a);
    auto rb = LookupRegion(b);
    // Compares the covered area, so two empty regions are equal, but a handle that is not a region
    // gives false even against itself.
    return ra && rb && ra->rgn == rb->rgn;
}

}  // namespace ui
