// Device contexts: targets, attributes, object selection, mapping, clipping, save and restore,
// and the contexts over windows.
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "gdi_internal.h"

namespace ui {

namespace detail {

namespace {

// The divisor is made positive first, so the half-divisor bias works on the magnitude of the
// dividend: RoundDiv(-7, 2) computes -((7 + 1) / 2) = -4. A zero divisor returns the dividend cut
// to int instead of trapping.
int RoundDiv(long long a, long long b) {  // rounds half away from zero
    if (b == 0) return int(a);
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return int(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

// The 1x1 monochrome bitmap every memory context starts with.
HBITMAP DefaultBitmap() {
    static const HBITMAP h = [] {
        HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr);
        if (auto o = LookupObject(b)) o->stock = true;
        return b;
    }();
    return h;
}

// Holds one shared painter per image, keyed by the image's address, because Qt allows one active
// QPainter per paint device while several contexts may draw on the same image. The entries are
// weak: the contexts keep a target alive, not the registry.
struct TargetRegistry {
    std::mutex mutex;
    std::map<QImage*, std::weak_ptr<PaintTarget>> targets;
};

TargetRegistry& targets() {
    // Allocated once and not freed, so a target that dies during static destruction can still lock
    // the mutex and erase its entry.
    static TargetRegistry* r = new TargetRegistry;
    return *r;
}

}  // namespace

namespace {

// The contexts drawing on each window surface, so that a dying surface can let them go.
struct SurfaceUsers {
    std::mutex mutex;
    std::multimap<Surface*, DcState*> users;
};

SurfaceUsers& surfaceUsers() {
    static SurfaceUsers* u = new SurfaceUsers;
    return *u;
}

void AddSurfaceUser(Surface* s, DcState* st) {
    SurfaceUsers& u = surfaceUsers();
    std::lock_guard<std::mutex> lock(u.mutex);
    u.users.emplace(s, st);
}

// Erases one entry with this exact pair; other contexts on the same surface stay registered.
// Finding nothing is harmless.
void RemoveSurfaceUser(Surface* s, DcState* st) {
    SurfaceUsers& u = surfaceUsers();
    std::lock_guard<std::mutex> lock(u.mutex);
    auto range = u.users.equal_range(s);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == st) {
            u.users.erase(it);
            return;
        }
    }
}

}  // namespace

PaintTarget::~PaintTarget() {
    if (painter.isActive()) painter.end();
}

std::shared_ptr<PaintTarget> AcquireTarget(QImage* image) {
    if (!image || image->isNull()) return nullptr;
    TargetRegistry& r = targets();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.targets[image];
    // A slot just created by operator[] and one whose target has expired both fail to lock, and
    // either way a new target is made below.
    if (auto t = slot.lock()) return t;
    // The deleter drops the registry entry with the painter, so that a new image at the same
    // address never meets a stale painter.
    std::shared_ptr<PaintTarget> t(new PaintTarget, [image](PaintTarget* p) {
        {
            TargetRegistry& reg = targets();
            std::lock_guard<std::mutex> l(reg.mutex);
            auto it = reg.targets.find(image);
            // Another thread may have put a new target in this slot after the last reference went
            // but before the lock was taken. The expired() test leaves such a live entry in place.
            if (it != reg.targets.end() && it->second.expired()) reg.targets.erase(it);
        }
        delete p;
    });
    t->image = image;
    slot = t;
    return t;
}

// A new context has stock objects and a valid mapping and clip, but no image and no device, so
// Painter() returns null until one is bound.
DcState::DcState() {
    hpen = GetStockObject(BLACK_PEN);
    pen = LookupPen(hpen);
    hbrush = GetStockObject(WHITE_BRUSH);
    brush = LookupBrush(hbrush);
    hfont = GetStockObject(SYSTEM_FONT);
    font = LookupFont(hfont);
    UpdateMapping();
    UpdateClip();
}

DcState::~DcState() {
    // Flush comes first because it needs the surface, the window handle and the dirty rectangle
    // that drawing has gathered.
    Flush();
    if (surfaceUser) RemoveSurfaceUser(surface, this);
    ReleaseImage();
}

void BindDevice(DC* dc, QPaintDevice* dev, int dpiValue, bool isPrinting) {
    DcState* s = DcAccess::Of(dc);
    if (!s) return;
    // Must come before the device is stored, since ReleaseImage also clears the device pointer and
    // ends the painter on the previous one.
    s->ReleaseImage();
    s->hbitmap = 0;
    s->bitmap.reset();
    s->surface = nullptr;
    s->windowSurface = false;
    s->device = dev;
    s->deviceSize = dev ? QSize(dev->width(), dev->height()) : QSize();
    s->dpi = dpiValue > 0 ? dpiValue : 96;
    s->printing = isPrinting;
    s->UpdateClip();
}

void DcState::SetImage(QImage* img) {
    ReleaseImage();
    image = (img && !img->isNull()) ? img : nullptr;
    // Converts the caller's image in place, because pix addresses whole 32-bit pixels. It has to
    // happen before the target and the pixel pointer are taken, as conversion replaces the buffer.
    if (image && image->depth() != 32) *image = image->convertToFormat(QImage::Format_RGB32);
    target = AcquireTarget(image);
    pix = image ? reinterpret_cast<std::uint32_t*>(image->bits()) : nullptr;
    // The stride counts pixels, not bytes: a 32-bit image 100 pixels wide has 400 bytes per line
    // and a stride of 100.
    stride = image ? image->bytesPerLine() / 4 : 0;
    UpdateClip();
}

// Refreshes the raw pixel pointer and stride for the image already bound, which must not be null.
// The painter is not touched here; Painter() finds out about replaced pixels by itself through
// target->bits.
void DcState::Rebind() {
    pix = reinterpret_cast<std::uint32_t*>(image->bits());
    stride = image->bytesPerLine() / 4;
    UpdateClip();
}

void DcState::ReleaseImage() {
    if (devicePainter && devicePainter->isActive()) devicePainter->end();
    devicePainter.reset();
    device = nullptr;
    // Painter() recognises the owner by address, so a context that lets go must not stay recorded.
    // Otherwise a later context at the same address could inherit the clip left in the painter.
    if (target && target->owner == this) target->owner = nullptr;
    target.reset();
    image = nullptr;
    pix = nullptr;
    stride = 0;
}

// Recomputes the effective clip as bounds, meta region and clip region intersected, and must
// follow a change to any of them. With bounds of 100x100 and a clip at (80,80) sized 40x40, eff
// becomes (80,80) sized 20x20. The QPainter is not updated here; painterDirty makes Painter() do
// it on the next use.
void DcState::UpdateClip() {
    if ((!hasMeta || meta.rectCount() <= 1) && (!hasClip || clip.rectCount() <= 1)) {
        // Rectangles only (a cell's text box, a paint's update rectangle): no region algebra.
        QRect r = Bounds();
        if (hasMeta) r &= meta.boundingRect();
        if (hasClip) r &= clip.boundingRect();
        eff = QRegion(r);
    } else {
        eff = QRegion(Bounds());
        if (hasMeta) eff &= meta;
        if (hasClip) eff &= clip;
    }
    effBox = eff.boundingRect();
    // An empty region counts as a rectangle too, so code testing effIsRect must also look at
    // effBox.
    effIsRect = eff.rectCount() <= 1;
    painterDirty = true;
}

// Returns a painter with this context's clip applied, or null when nothing is bound or painting
// cannot begin. A page device gets a painter private to the context, while an image uses the one
// shared through its target. Fetch it anew for each drawing step, since another context on the
// same image may have changed the clip in between.
QPainter* DcState::Painter() {
    if (!target) {
        if (!device) return nullptr;
        if (!devicePainter) {
            devicePainter = std::make_unique<QPainter>();
            if (!devicePainter->begin(device)) {
                devicePainter.reset();
                return nullptr;
            }
            painterDirty = true;
            deviceFontId = 0;
        }
        if (painterDirty) {
            if (eff == QRegion(Bounds()))
                devicePainter->setClipping(false);
            else
                devicePainter->setClipRegion(eff);
            devicePainter->setRenderHint(QPainter::Antialiasing, false);
            painterDirty = false;
        }
        return devicePainter.get();
    }
    QPainter& p = target->painter;
    // A painter begun on the old buffer cannot go on once the image's pixels have moved, so it is
    // ended and begun again below.
    if (p.isActive() && target->bits != image->constBits()) p.end();  // pixels replaced
    if (!p.isActive()) {
        if (!p.begin(image)) return nullptr;
        // A freshly begun painter has neither clip nor font from before. Clearing the owner forces
        // the clip to be set below, and the zero font id discards what was remembered about the
        // old painter.
        target->owner = nullptr;
        target->fontId = 0;
        target->bits = image->constBits();
    }
    // Clip and hints live in the shared painter, so they are set again when another context used
    // it last or when this context's own clip changed.
    if (target->owner != this || painterDirty) {
        if (effIsRect && effBox == image->rect())
            p.setClipping(false);
        else
            p.setClipRegion(eff);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        target->owner = this;
        painterDirty = false;
    }
    return &p;
}

// Gathers the drawn area for window surfaces only. It is cut to the clip's bounding box, not its
// exact region, so the dirty area may be larger than what was really drawn.
void DcState::Touch(const QRect& r) {
    if (!windowSurface) return;
    QRect c = r.intersected(effBox);
    if (c.isEmpty()) return;
    dirty.UnionRect(dirty, FromQRect(c));
}

void DcState::Flush() {
    // A window that died meanwhile no longer has this surface.
    if (windowSurface && surface && !dirty.IsRectEmpty() && GetWindowSurface(hwnd) == surface)
        surface->MarkDirty(dirty);
    dirty = Rect();
}

// Must run after a change of map mode or origin. In MM_TEXT the whole mapping is one offset: with
// window origin 10 and viewport origin 0, offX is -10, so logical 10 lands on device 0.
void DcState::UpdateMapping() {
    identity = mapMode == MM_TEXT;
    offX = vOrg.x - wOrg.x;
    offY = vOrg.y - wOrg.y;
}

// Logical to device through the extents, widened to 64 bits before multiplying. With origins at 0,
// a window extent of 1000 and a viewport extent of 96, logical 500 gives 48000 / 1000 = 48.
int DcState::MapX(int x) const {
    return RoundDiv((long long)(x - wOrg.x) * vExt.cx, wExt.cx) + vOrg.x;
}
int DcState::MapY(int y) const {
    return RoundDiv((long long)(y - wOrg.y) * vExt.cy, wExt.cy) + vOrg.y;
}
// Inverse of the logical to device mapping, but only up to rounding. With a window extent of 1000
// and a viewport extent of 96, logical 500 and 503 both map to 48, and 48 comes back as 500.
int DcState::UnmapX(int x) const {
    if (identity) return x - offX;
    return RoundDiv((long long)(x - vOrg.x) * wExt.cx, vExt.cx) + wOrg.x;
}
int DcState::UnmapY(int y) const {
    if (identity) return y - offY;
    return RoundDiv((long long)(y - vOrg.y) * wExt.cy, vExt.cy) + wOrg.y;
}
// Lengths ignore the origins and the signs of the extents: a mirrored axis moves positions but
// does not turn a width negative. The sign of the argument is kept.
int DcState::ScaleW(int w) const {
    return identity ? w : RoundDiv((long long)w * std::abs(vExt.cx), std::abs(wExt.cx));
}
int DcState::ScaleH(int h) const {
    return identity ? h : RoundDiv((long long)h * std::abs(vExt.cy), std::abs(wExt.cy));
}
int DcState::UnscaleW(int w) const {
    return identity ? w : RoundDiv((long long)w * std::abs(wExt.cx), std::abs(vExt.cx));
}
int DcState::UnscaleH(int h) const {
    return identity ? h : RoundDiv((long long)h * std::abs(wExt.cy), std::abs(vExt.cy));
}
// Vertical scale in thousandths, where 1000 means unscaled. A window extent of 1000 over a
// viewport extent of 96 gives 96.
int DcState::FontScale() const {
    return identity ? 1000 : RoundDiv(1000LL * std::abs(vExt.cy), std::abs(wExt.cy));
}

// Maps the edges rather than a corner and a size, so rectangles that share a logical edge also
// share the device edge, without a gap from rounding. The edges are sorted because a negative
// extent swaps them.
QRect DcState::RectD(int l, int t, int r, int b) const {
    int x0 = Xd(l), y0 = Yd(t), x1 = Xd(r), y1 = Yd(b);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

const RealFont* DcState::Font() {
    if (!font) return nullptr;
    const int scale = FontScale();
    // The cached realisation is keyed by font and scale, so selecting another font or changing the
    // mapping needs no explicit reset.
    if (font != realOf || scale != realScale) {
        real = &font->Realize(scale);  // realisations live as long as their font
        realOf = font;
        realScale = scale;
    }
    return real;
}

std::uint32_t DcState::DevColor(COLORREF c) const {
    if (bitmap && bitmap->mono) {
        // On a monochrome bitmap a colour becomes black or white by weighted brightness, with the
        // threshold at 128. Pure red gives 255 * 30 / 100 = 76 and turns black; pure green gives
        // 150 and turns white.
        int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
        return lum >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return ToPixel(c);
}

QRegion DcState::MapRegion(const QRegion& logical) const {
    if (identity) return logical.translated(offX, offY);
    QRegion out;
    // A region cannot be scaled as a whole here, so each rectangle is mapped alone. The far edges
    // come from x + width because QRect::right() is one less than that.
    for (const QRect& r : logical)
        out += RectD(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    return out;
}

void DcState::Record(std::string line) {
    if (fixed) log.push_back(std::move(line));
}

}  // namespace detail

using namespace detail;

// Joins the name and the values with single spaces: "Rect" with 1 and -2 gives "Rect 1 -2".
std::string detail::JoinRecord(const char* name, std::initializer_list<int> values) {
    std::string s = name;
    for (int v : values) {
        s += ' ';
        s += std::to_string(v);
    }
    return s;
}

// ---- DC: lifetime ----

DC::DC() : own_(std::make_unique<DcState>()), s_(own_.get()) { s_->owner = this; }

DC::~DC() = default;

// An HDC is a pointer to the DC that owns the state, so an attached DC reports the handle of the
// original and not itself.
HDC DC::GetSafeHdc() const { return s_ ? s_->owner : nullptr; }

bool DC::CreateCompatibleDC(DC*) {
    // Replacing own_ destroys the earlier state, which flushes its pending drawing and releases
    // its image.
    own_ = std::make_unique<DcState>();
    s_ = own_.get();
    s_->owner = this;
    // A non-zero hbitmap marks a memory context, and SelectObject accepts bitmaps only when it is
    // set.
    s_->hbitmap = DefaultBitmap();
    s_->bitmap = LookupBitmap(s_->hbitmap);
    s_->surface = s_->bitmap.get();
    s_->SetImage(s_->bitmap ? &s_->bitmap->image : nullptr);
    return true;
}

bool DC::CreateSurfaceDC(Surface* surface, const Rect* clip) {
    own_ = std::make_unique<DcState>();
    s_ = own_.get();
    s_->owner = this;
    // On failure the DC still has a fresh, unbound state, so its attributes can be used although
    // nothing can be drawn.
    if (!surface) return false;
    s_->surface = surface;
    s_->hwnd = surface->GetWindow();
    s_->windowSurface = s_->hwnd != 0;
    // Only surfaces that belong to a window are registered, so that ReleaseSurfaceContexts can
    // reach this state when the surface goes away.
    if (s_->windowSurface) {
        AddSurfaceUser(surface, s_);
        s_->surfaceUser = true;
    }
    // The creation clip goes into the meta region, which SelectClipRgn does not change, so later
    // clipping can narrow the area but not leave it. An empty rectangle becomes an empty region,
    // meaning nothing is visible rather than no limit. It is set before SetImage, which recomputes
    // the effective clip.
    if (clip) {
        s_->hasMeta = true;
        Rect c = *clip;
        c.NormalizeRect();
        s_->meta = c.IsRectEmpty() ? QRegion() : QRegion(ToQRect(c));
    }
    s_->SetImage(static_cast<QImage*>(surface->NativeImage()));
    return s_->image != nullptr;
}

// Borrows the other DC's state without holding a reference: both then change the same attributes,
// and the other DC must outlive the attachment.
bool DC::Attach(HDC other) {
    if (!other || !other->s_) return false;
    own_.reset();
    s_ = other->s_;
    return true;
}

HDC DC::Detach() {
    // Holding an own state means nothing is attached, so there is no handle to give back.
    // Otherwise the borrowed state stays with its owner and this DC starts afresh.
    if (own_) return nullptr;
    HDC h = s_ ? s_->owner : nullptr;
    own_ = std::make_unique<DcState>();
    s_ = own_.get();
    s_->owner = this;
    return h;
}

// Leaves a fresh state behind, so the DC stays usable. An attached DC merely drops the borrowed
// state, which lives on in its owner.
bool DC::DeleteDC() {
    bool had = s_ != nullptr;
    own_ = std::make_unique<DcState>();
    s_ = own_.get();
    s_->owner = this;
    return had;
}

DcState& DC::S() const {
    s_->Sync();
    return *s_;
}

// Ends the state early, flushing it if owned. Afterwards s_ is null and most other methods would
// dereference it, so this belongs at the very end of a DC's use.
void DC::ReleaseState() {
    own_.reset();
    s_ = nullptr;
}

bool DC::IsPrinting() const { return s_->printing; }
void DC::SetPrinting(bool printing) { s_->printing = printing; }
Surface* DC::GetSurface() const { return s_->surface; }

// ---- attributes ----

COLORREF DC::SetTextColor(COLORREF color) {
    COLORREF old = s_->textColor;
    s_->textColor = color & 0x00FFFFFF;
    if (s_->fixed && old != s_->textColor)
        s_->Record(base::Format("SetTextColor %06X", unsigned(s_->textColor)));
    return old;
}
COLORREF DC::GetTextColor() const { return s_->textColor; }
COLORREF DC::SetBkColor(COLORREF color) {
    COLORREF old = s_->bkColor;
    s_->bkColor = color & 0x00FFFFFF;
    return old;
}
COLORREF DC::GetBkColor() const { return s_->bkColor; }
int DC::SetBkMode(int mode) {
    // An unknown mode returns 0 and leaves the setting alone, as in SetROP2 and SetPolyFillMode.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    int old = s_->bkMode;
    s_->bkMode = mode;
    return old;
}
int DC::GetBkMode() const { return s_->bkMode; }
int DC::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = s_->rop2;
    s_->rop2 = mode;
    return old;
}
int DC::GetROP2() const { return s_->rop2; }
UINT DC::SetTextAlign(UINT flags) {
    UINT old = s_->textAlign;
    s_->textAlign = flags;
    return old;
}
UINT DC::GetTextAlign() const { return s_->textAlign; }
int DC::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    int old = s_->polyFill;
    s_->polyFill = mode;
    return old;
}
int DC::GetPolyFillMode() const { return s_->polyFill; }
int DC::SetStretchBltMode(int mode) {
    int old = s_->stretchMode;
    s_->stretchMode = mode;
    return old;
}
int DC::GetStretchBltMode() const { return s_->stretchMode; }
Point DC::SetBrushOrg(int x, int y) {
    Point old = s_->brushOrg;
    s_->brushOrg = Point(x, y);
    return old;
}
Point DC::GetBrushOrg() const { return s_->brushOrg; }
// Palettes have no effect, in line with the palette size of 0 that GetDeviceCaps reports.
HPALETTE DC::SelectPalette(HPALETTE, bool) { return 0; }
UINT DC::RealizePalette() { return 0; }

// ---- objects ----

HGDIOBJ DC::SelectObject(HGDIOBJ obj) {
    // The low four bits of a handle carry its object type. Each object is looked up before
    // anything changes, so a failed lookup returns 0 and the old selection stays.
    DcState& s = *s_;
    switch (int(obj & 0xF)) {
        case OBJ_PEN: {
            auto p = LookupPen(obj);
            if (!p) return 0;
            HGDIOBJ old = s.hpen;
            s.hpen = obj;
            s.pen = std::move(p);
            return old;
        }
        case OBJ_BRUSH: {
            auto b = LookupBrush(obj);
            if (!b) return 0;
            HGDIOBJ old = s.hbrush;
            s.hbrush = obj;
            s.brush = std::move(b);
            return old;
        }
        case OBJ_FONT: {
            auto f = LookupFont(obj);
            if (!f) return 0;
            HGDIOBJ old = s.hfont;
            s.hfont = obj;
            s.font = std::move(f);
            return old;
        }
        case OBJ_BITMAP: {
            // Only memory contexts hold a bitmap.
            if (!s.hbitmap) return 0;
            auto b = LookupBitmap(obj);
            if (!b) return 0;
            HGDIOBJ old = s.hbitmap;
            s.Flush();
            s.hbitmap = obj;
            s.bitmap = std::move(b);
            s.surface = s.bitmap.get();
            s.SetImage(&s.bitmap->image);
            return old;
        }
        case OBJ_REGION:
            // For a region the result is the clip's complexity code, not a previous handle, so it
            // must not be selected back.
            return HGDIOBJ(SelectClipRgn(obj));
        default:
            return 0;
    }
}

HGDIOBJ DC::SelectStockObject(int id) { return SelectObject(GetStockObject(id)); }

HGDIOBJ DC::GetCurrentObject(int objType) const {
    switch (objType) {
        case OBJ_PEN:
            return s_->hpen;
        case OBJ_BRUSH:
            return s_->hbrush;
        case OBJ_FONT:
            return s_->hfont;
        case OBJ_BITMAP:
            return s_->hbitmap;
        default:
            return 0;
    }
}

// ---- save and restore ----

int DC::SaveDC() {
    // Only the DcAttrs part is copied. The returned level counts from 1 and is what RestoreDC
    // takes as a positive argument.
    s_->saved.push_back(static_cast<const DcAttrs&>(*s_));
    return int(s_->saved.size());
}

bool DC::RestoreDC(int saved) {
    DcState& s = *s_;
    int n = int(s.saved.size());
    // Positive values name a level and negative ones count back from the top. With three levels
    // saved, -1 gives index 2 and 2 gives index 1.
    int idx = saved < 0 ? n + saved : saved - 1;
    if (saved == 0 || idx < 0 || idx >= n) return false;
    static_cast<DcAttrs&>(s) = s.saved[size_t(idx)];
    // Drops the restored level together with those above it: restoring level 2 of 3 leaves only
    // level 1.
    s.saved.resize(size_t(idx));
    // The offsets and the effective clip are derived from the attributes, so both are worked out
    // again for the restored ones.
    s.UpdateMapping();
    s.UpdateClip();
    return true;
}

// ---- coordinates ----

namespace {

// Shrinks one viewport extent so that both axes share a scale. Window 100x100 with viewport 200x50
// compares 20000 with 5000 and cuts the width to (5000 + 50) / 100 = 50. The stored extent is
// overwritten, so a window extent set later starts from the shrunk viewport; set the window extent
// first.
void FixIsotropic(DcState& s) {
    if (s.mapMode != MM_ISOTROPIC || s.wExt.cx == 0 || s.wExt.cy == 0) return;
    long long vx = std::abs(s.vExt.cx), vy = std::abs(s.vExt.cy);
    long long wx = std::abs(s.wExt.cx), wy = std::abs(s.wExt.cy);
    // The smaller scale wins in both directions; the signs stay.
    if (vx * wy < vy * wx) {
        // The minimum of 1 keeps the extent from rounding to zero, which would make it a zero
        // divisor when mapping back.
        int ny = int(std::max(1LL, (vx * wy + wx / 2) / wx));
        s.vExt.cy = s.vExt.cy < 0 ? -ny : ny;
    } else {
        int nx = int(std::max(1LL, (vy * wx + wy / 2) / wy));
        s.vExt.cx = s.vExt.cx < 0 ? -nx : nx;
    }
}

}  // namespace

int DC::SetMapMode(int mode) {
    if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return 0;
    int old = s_->mapMode;
    s_->mapMode = mode;
    // MM_TEXT puts the extents back to 1:1, so a scaled mode chosen later starts unscaled. The
    // origins are kept.
    if (mode == MM_TEXT) {
        s_->wExt = Size(1, 1);
        s_->vExt = Size(1, 1);
    }
    FixIsotropic(*s_);
    s_->UpdateMapping();
    return old;
}
int DC::GetMapMode() const { return s_->mapMode; }

Point DC::SetWindowOrg(int x, int y) {
    Point old = s_->wOrg;
    s_->wOrg = Point(x, y);
    s_->UpdateMapping();
    return old;
}
Point DC::GetWindowOrg() const { return s_->wOrg; }
Point DC::OffsetWindowOrg(int dx, int dy) {
    Point old = s_->wOrg;
    return SetWindowOrg(old.x + dx, old.y + dy);
}
Size DC::SetWindowExt(int cx, int cy) {
    Size old = s_->wExt;
    // Extents have no effect in MM_TEXT, and zero is refused because extents serve as divisors.
    // The current extent is returned in these cases as well, so the result does not tell whether
    // the call took effect.
    if (s_->mapMode == MM_TEXT || cx == 0 || cy == 0) return old;
    s_->wExt = Size(cx, cy);
    FixIsotropic(*s_);
    s_->UpdateMapping();
    return old;
}
Size DC::GetWindowExt() const { return s_->wExt; }
Point DC::SetViewportOrg(int x, int y) {
    Point old = s_->vOrg;
    s_->vOrg = Point(x, y);
    s_->UpdateMapping();
    return old;
}
Point DC::GetViewportOrg() const { return s_->vOrg; }
Point DC::OffsetViewportOrg(int dx, int dy) {
    Point old = s_->vOrg;
    return SetViewportOrg(old.x + dx, old.y + dy);
}
Size DC::SetViewportExt(int cx, int cy) {
    Size old = s_->vExt;
    if (s_->mapMode == MM_TEXT || cx == 0 || cy == 0) return old;
    s_->vExt = Size(cx, cy);
    FixIsotropic(*s_);
    s_->UpdateMapping();
    return old;
}
Size DC::GetViewportExt() const { return s_->vExt; }

void DC::LPtoDP(Point* pts, int count) const {
    for (int i = 0; pts && i < count; ++i) pts[i] = Point(s_->Xd(pts[i].x), s_->Yd(pts[i].y));
}
// The edges are mapped one by one and not sorted, so a mirrored axis can leave left greater than
// right.
void DC::LPtoDP(Rect* r) const {
    if (!r) return;
    *r = Rect(s_->Xd(r->left), s_->Yd(r->top), s_->Xd(r->right), s_->Yd(r->bottom));
}
void DC::LPtoDP(Size* sz) const {
    if (!sz) return;
    // The magnitude is scaled and the sign put back afterwards, so a negative size stays negative
    // whatever the signs of the extents.
    int w = s_->ScaleW(std::abs(sz->cx)), h = s_->ScaleH(std::abs(sz->cy));
    *sz = Size(sz->cx < 0 ? -w : w, sz->cy < 0 ? -h : h);
}
void DC::DPtoLP(Point* pts, int count) const {
    for (int i = 0; pts && i < count; ++i)
        pts[i] = Point(s_->UnmapX(pts[i].x), s_->UnmapY(pts[i].y));
}
void DC::DPtoLP(Rect* r) const {
    if (!r) return;
    *r = Rect(s_->UnmapX(r->left), s_->UnmapY(r->top), s_->UnmapX(r->right), s_->UnmapY(r->bottom));
}
void DC::DPtoLP(Size* sz) const {
    if (!sz) return;
    int w = s_->UnscaleW(std::abs(sz->cx)), h = s_->UnscaleH(std::abs(sz->cy));
    *sz = Size(sz->cx < 0 ? -w : w, sz->cy < 0 ? -h : h);
}

// ---- clipping ----

namespace {

int Complexity(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The clip to combine with: the clip region, or the whole surface when there is none.
QRegion CurrentClip(const DcState& s) {
    // The meta region is left out on purpose, since UpdateClip applies it to whatever clip
    // results.
    if (s.hasClip) return s.clip;
    return QRegion(s.Bounds());
}

}  // namespace

int DC::GetClipBox(Rect* box) const {
    const DcState& s = *s_;
    if (box) {
        if (s.eff.isEmpty()) {
            *box = Rect();
        } else {
            QRect b = s.effBox;
            // The box is stored in device units and answered in logical ones. The exclusive far
            // edges are left + width and top + height, and normalising undoes the swap that a
            // mirrored axis causes.
            Rect r(s.UnmapX(b.left()), s.UnmapY(b.top()), s.UnmapX(b.left() + b.width()),
                   s.UnmapY(b.top() + b.height()));
            r.NormalizeRect();
            *box = r;
        }
    }
    return Complexity(s.eff);
}

int DC::SelectClipRgn(HRGN rgn) {
    DcState& s = *s_;
    // A zero handle removes the clip region, leaving the bounds and the meta region as the only
    // limits.
    if (rgn == 0) {
        s.hasClip = false;
        s.clip = QRegion();
    } else {
        auto r = LookupRegion(rgn);
        if (!r) return RGN_ERROR;
        s.hasClip = true;
        // The clip is a copy in device units, taken without mapping, so changing the region object
        // later does not alter the context.
        s.clip = r->rgn;
    }
    s.UpdateClip();
    return Complexity(s.eff);
}

int DC::SelectClipRgn(HRGN rgn, int mode) {
    if (mode == RGN_COPY) return SelectClipRgn(rgn);
    DcState& s = *s_;
    auto r = LookupRegion(rgn);
    if (!r) return RGN_ERROR;
    // Without a clip region the combination starts from the whole surface, so RGN_DIFF yields the
    // surface minus the region. An unknown mode returns before hasClip or the clip is touched.
    QRegion cur = CurrentClip(s);
    switch (mode) {
        case RGN_AND:
            s.clip = cur.intersected(r->rgn);
            break;
        case RGN_OR:
            s.clip = cur.united(r->rgn);
            break;
        case RGN_XOR:
            s.clip = cur.xored(r->rgn);
            break;
        case RGN_DIFF:
            s.clip = cur.subtracted(r->rgn);
            break;
        default:
            return RGN_ERROR;
    }
    s.hasClip = true;
    s.UpdateClip();
    return Complexity(s.eff);
}

int DC::IntersectClipRect(int l, int t, int r, int b) {
    DcState& s = *s_;
    // The rectangle is logical and is mapped to device units here, unlike the regions given to
    // SelectClipRgn. Without a clip so far, the result is the rectangle's part within the surface.
    s.clip = CurrentClip(s).intersected(QRegion(s.RectD(l, t, r, b)));
    s.hasClip = true;
    s.UpdateClip();
    return Complexity(s.eff);
}

int DC::ExcludeClipRect(int l, int t, int r, int b) {
    DcState& s = *s_;
    s.clip = CurrentClip(s).subtracted(QRegion(s.RectD(l, t, r, b)));
    s.hasClip = true;
    s.UpdateClip();
    return Complexity(s.eff);
}

// Moves only the clip region, by deltas scaled as lengths; the meta region stays put, and without
// a clip region nothing moves.
int DC::OffsetClipRgn(int dx, int dy) {
    DcState& s = *s_;
    if (s.hasClip) {
        s.clip.translate(s.ScaleW(dx), s.ScaleH(dy));
        s.UpdateClip();
    }
    return Complexity(s.eff);
}

// Copies the clip region, without the meta region, into the caller's existing region object. It
// answers 1 when copied, 0 when no clip is set and -1 for a bad handle.
int DC::GetClipRgn(HRGN rgn) const {
    auto r = LookupRegion(rgn);
    if (!r) return -1;
    if (!s_->hasClip) return 0;
    r->rgn = s_->clip;
    return 1;
}

bool DC::PtVisible(int x, int y) const { return s_->InClip(s_->Xd(x), s_->Yd(y)); }

bool DC::RectVisible(const Rect& r) const {
    QRect d = s_->RectD(r.left, r.top, r.right, r.bottom);
    // Tests the exact region and not its bounding box, so a rectangle lying wholly in a hole of
    // the clip is not visible. An empty rectangle never is.
    return !d.isEmpty() && s_->eff.intersects(d);
}

// ---- device capabilities ----

int DC::GetDeviceCaps(int index) const {
    const DcState& s = *s_;
    // Falls back to 1920x1080 when there is no GUI application or no primary screen.
    auto screen = [](bool width) {
        if (HaveGuiApp()) {
            if (QScreen* sc = QGuiApplication::primaryScreen()) {
                QRect g = sc->geometry();
                return width ? g.width() : g.height();
            }
        }
        return width ? 1920 : 1080;
    };
    // A page answers its own size; every other context the screen's.
    auto res = [&](bool width) {
        if (s.device) return width ? s.deviceSize.width() : s.deviceSize.height();
        return screen(width);
    };
    switch (index) {
        case TECHNOLOGY:
            return s.printing ? DT_RASPRINTER : DT_RASDISPLAY;
        case HORZRES:
            return res(true);
        case VERTRES:
            return res(false);
        case HORZSIZE:
            // Millimetres are pixels * 25.4 / dpi, with both sides multiplied by 10 to stay in
            // integers: 1920 pixels at 96 dpi give 487680 / 960 = 508.
            return RoundDiv(res(true) * 254LL, s.dpi * 10LL);
        case VERTSIZE:
            return RoundDiv(res(false) * 254LL, s.dpi * 10LL);
        case BITSPIXEL:
            return (s.bitmap && s.bitmap->mono) ? 1 : 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case SIZEPALETTE:
            return 0;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_STRETCHDIB;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return s.dpi;
        case PHYSICALWIDTH:
            return res(true);
        case PHYSICALHEIGHT:
            return res(false);
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY:
            return 0;
        default:
            return 0;
    }
}

HFONT CreatePointFont(int pointSizeTenths, std::string_view face, const DC* dc) {
    LOGFONT lf;
    // The height holds tenths of a point for the moment; CreatePointFontIndirect turns it into
    // logical units.
    lf.lfHeight = pointSizeTenths;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(&lf, face);
    return CreatePointFontIndirect(lf, dc);
}

HFONT CreatePointFontIndirect(const LOGFONT& lf, const DC* dc) {
    if (!dc) return CreatePointFontIndirect(lf, 96);
    // Device pixels of the point size, then back to logical units of the context.
    LOGFONT copy = lf;
    // 720 is 72 points per inch times ten, so 120 tenths at 96 dpi give 16 pixels. The height is
    // then negated because a negative lfHeight asks for character height rather than cell height.
    int devPx = RoundDiv(lf.lfHeight * dc->GetDeviceCaps(LOGPIXELSY), 720);
    Size sz(0, devPx);
    dc->DPtoLP(&sz);
    copy.lfHeight = -std::abs(sz.cy);
    return CreateFontIndirect(copy);
}

// ---- contexts over windows ----

void ReleaseSurfaceContexts(Surface* surface) {
    // The states are collected and unregistered under the lock, then detached outside it. Call
    // this while the surface's image still exists, since releasing it may end an active painter
    // there.
    std::vector<DcState*> states;
    {
        SurfaceUsers& u = surfaceUsers();
        std::lock_guard<std::mutex> lock(u.mutex);
        auto range = u.users.equal_range(surface);
        for (auto it = range.first; it != range.second; ++it) states.push_back(it->second);
        u.users.erase(range.first, range.second);
    }
    for (DcState* st : states) {
        // The registry entry is already gone, so the state's destructor must not look for it
        // again. The DC itself stays valid but has nothing to draw on.
        st->surfaceUser = false;
        st->ReleaseImage();
        st->surface = nullptr;
        st->windowSurface = false;
        st->hwnd = 0;
        st->dirty = Rect();
        st->UpdateClip();
    }
}

namespace {

// The DC is returned even when binding fails, and the caller owns it until it is handed to
// HookRelease.
HDC HookCreate(Surface* surface, const Rect* clip) {
    auto* dc = new DC;
    dc->CreateSurfaceDC(surface, clip);
    return dc;
}

void HookRelease(HDC dc) { delete dc; }

// The initialiser of this constant registers the hooks during static initialisation, so no
// explicit call is needed.
const bool kHooksRegistered = [] {
    SurfaceDcHooks hooks;
    hooks.create = &HookCreate;
    hooks.release = &HookRelease;
    SetSurfaceDcHooks(hooks);
    return true;
}();

}  // namespace

ClientDC::ClientDC(HWND hwnd) : hwnd_(hwnd) {
    // A window without a surface leaves the default state in place, so attributes work but
    // Painter() has no target.
    if (Surface* s = GetWindowSurface(hwnd)) CreateSurfaceDC(s);
}
ClientDC::~ClientDC() = default;

WindowDC::WindowDC(HWND hwnd) : hwnd_(hwnd) {
    if (Surface* s = GetWindowSurface(hwnd)) CreateSurfaceDC(s);
}
WindowDC::~WindowDC() = default;

PaintDC::PaintDC(HWND hwnd) : hwnd_(hwnd) {
    if (!BeginPaintRegion(hwnd, &m_ps)) {
        // Clearing the handle keeps the destructor from ending a paint that never began.
        hwnd_ = 0;
        return;
    }
    // The update rectangle becomes the meta region, so the handler cannot draw outside it even
    // after removing its clip.
    if (Surface* s = GetWindowSurface(hwnd)) CreateSurfaceDC(s, &m_ps.rcPaint);
    m_ps.hdc = this;
    if (m_ps.fErase) SendEraseBackground(hwnd, this, &m_ps);
}

PaintDC::~PaintDC() {
    // Without this call the state would be destroyed with the base class, after this body and so
    // after EndPaintRegion.
    ReleaseState();  // the drawing is marked dirty before the paint ends
    if (hwnd_) EndPaintRegion(hwnd_, &m_ps);
}

}  // namespace ui
