// Block transfers: pattern blits, bit blits with raster operations, stretching, transparent and
// alpha blits, icons.
#include "base/text.h"
#include "gdi_internal.h"

namespace ui {

using namespace detail;

namespace {

// The third byte of a raster code is an eight-entry truth table indexed by pattern, source and
// destination bits, in that order from high to low. Entries that differ only in the source bit sit
// two places apart, so shifting by 2 and comparing under mask 0x33 shows whether the source
// matters. SRCCOPY has 0xCC: 0x33 ^ 0xCC = 0xFF, masked 0x33, so true. PATCOPY has 0xF0: 0x3C ^
// 0xF0 = 0xCC, masked 0, so false.
bool UsesSource(std::uint32_t rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
// Same test for the pattern bit, whose entries lie four places apart: 0xF0 gives 0x0F ^ 0xF0 =
// 0xFF, masked 0x0F, so true, while 0xCC gives 0xC0, masked 0, so false.
bool UsesPattern(std::uint32_t rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// Source raster operations that Qt composes directly.
bool SourceMode(std::uint32_t rop, QPainter::CompositionMode* mode) {
    switch (rop) {
        case SRCCOPY:
            *mode = QPainter::CompositionMode_Source;
            return true;
        case SRCPAINT:
            *mode = QPainter::RasterOp_SourceOrDestination;
            return true;
        case SRCAND:
            *mode = QPainter::RasterOp_SourceAndDestination;
            return true;
        case SRCINVERT:
            *mode = QPainter::RasterOp_SourceXorDestination;
            return true;
        case SRCERASE:
            *mode = QPainter::RasterOp_SourceAndNotDestination;
            return true;
        case NOTSRCCOPY:
            *mode = QPainter::RasterOp_NotSource;
            return true;
        case NOTSRCERASE:
            *mode = QPainter::RasterOp_NotSourceAndNotDestination;
            return true;
        case MERGEPAINT:
            *mode = QPainter::RasterOp_NotSourceOrDestination;
            return true;
        // Here *mode stays unset, so callers may read it only after a true result; Blit falls back
        // to GenericRop.
        default:
            return false;
    }
}

// The brush pixel at a device position (hatch gaps count as the background colour).
struct PatternSampler {
    bool none = true;
    std::uint32_t solid = 0;
    QImage tex;
    Point org;
    std::uint32_t bk = 0;
    // The texture repeats from org in both directions. C++ remainders keep the sign of the
    // dividend, hence the second addition and modulo: with w = 8 and x - org.x = -3, the steps
    // give -3, then 5, then 5. Without a texture every position yields solid.
    std::uint32_t At(int x, int y) const {
        if (tex.isNull()) return solid;
        int w = tex.width(), h = tex.height();
        int tx = ((x - org.x) % w + w) % w, ty = ((y - org.y) % h + h) % h;
        std::uint32_t p = reinterpret_cast<const std::uint32_t*>(tex.constScanLine(ty))[tx];
        // Only fully transparent texels become bk; any other texel is made opaque, so the raster
        // operation never sees partial alpha.
        return (p >> 24) == 0 ? bk : (p | 0xFF000000u);
    }
};

PatternSampler SamplerOf(const DcState& s) {
    PatternSampler ps;
    ps.bk = s.DevColor(s.bkColor);
    ps.org = s.brushOrg;
    // A null brush leaves tex null and solid 0, so At returns 0 everywhere.
    if (s.BrushIsNull(s.brush.get())) return ps;
    ps.none = false;
    QBrush b = s.MakeBrush(*s.brush);
    // At reads texels as 32-bit words with plain alpha in the top byte, which is why the texture
    // is converted to ARGB32 first.
    if (b.style() == Qt::TexturePattern)
        ps.tex = b.textureImage().convertToFormat(QImage::Format_ARGB32);
    else
        ps.solid = b.color().rgb();
    return ps;
}

// Applies a raster operation pixel by pixel inside the clip (the uncommon codes).
void GenericRop(DcState& d, const QRect& dr, const QImage* src, std::uint32_t rop) {
    PatternSampler pat = SamplerOf(d);
    // Clipping to effBox keeps the loops within the clip bounds, and the per-pixel test below is
    // needed only when the clip is not a plain rectangle.
    QRect area = dr.intersected(d.effBox);
    if (area.isEmpty() || !d.pix) return;
    d.Touch(area);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::uint32_t* row = d.pix + qsizetype(y) * d.stride;
        // Source rows and columns count from dr, not from the clipped area, so clipping does not
        // shift the picture: with dr.left() 10 and area.left() 14, the first source column read is
        // 4.
        const std::uint32_t* srow =
            src ? reinterpret_cast<const std::uint32_t*>(src->constScanLine(y - dr.top()))
                : nullptr;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!d.effIsRect && !d.eff.contains(QPoint(x, y))) continue;
            // Without a source image the operand is opaque black.
            std::uint32_t s = srow ? (srow[x - dr.left()] | 0xFF000000u) : 0xFF000000u;
            row[x] = Rop3(rop, pat.At(x, y), s, row[x]);
        }
    }
}

// Works in device pixels and serves both PatBlt and those Blit calls whose code ignores the
// source. An empty rectangle, or a null brush with PATCOPY or PATINVERT, draws nothing and still
// counts as success.
bool PatBltDevice(DcState& d, const QRect& dr, std::uint32_t rop) {
    if (dr.isEmpty()) return true;
    switch (rop) {
        case PATCOPY:
            // A solid brush replaces the destination outright; other styles are composed over it,
            // so the alpha of their pixels is respected.
            if (!d.BrushIsNull(d.brush.get()))
                d.FillDeviceRect(dr, d.MakeBrush(*d.brush),
                                 d.brush->style == BS_SOLID ? QPainter::CompositionMode_Source
                                                            : QPainter::CompositionMode_SourceOver);
            return true;
        case PATINVERT:
            if (!d.BrushIsNull(d.brush.get()))
                d.FillDeviceRect(dr, d.MakeBrush(*d.brush),
                                 QPainter::RasterOp_SourceXorDestination);
            return true;
        case DSTINVERT:
            // The operation only inverts what is already there, so the white brush merely supplies
            // something to fill with.
            d.FillDeviceRect(dr, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
            return true;
        case BLACKNESS:
            d.FillDeviceRect(dr, QBrush(QColor::fromRgb(d.DevColor(0))),
                             QPainter::CompositionMode_Source);
            return true;
        case WHITENESS:
            d.FillDeviceRect(dr, QBrush(QColor::fromRgb(d.DevColor(0xFFFFFF))),
                             QPainter::CompositionMode_Source);
            return true;
        default:
            GenericRop(d, dr, nullptr, rop);
            return true;
    }
}

// Device rectangle of a logical (x, y, w, h) with the mirror flags of negative extents.
QRect DeviceBox(const DcState& s, int x, int y, int w, int h, bool* flipX, bool* flipY) {
    // Both corners are mapped instead of scaling the width, so neighbouring logical rectangles
    // share an edge without gaps or overlap from rounding. With a one-to-one mapping, x = 10 and w
    // = -4 give x0 = 10 and x1 = 6, so flipX is set and the box covers pixels 6 to 9. A mapping
    // that reverses an axis sets the flag too.
    int x0 = s.Xd(x), y0 = s.Yd(y), x1 = s.Xd(x + w), y1 = s.Yd(y + h);
    *flipX = x1 < x0;
    *flipY = y1 < y0;
    if (*flipX) std::swap(x0, x1);
    if (*flipY) std::swap(y0, y1);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// The source pixels of a blit, converted between colour and monochrome as GDI does.
QImage SourcePixels(const DcState& src, const DcState& dst, const QRect& sr) {
    // The copy is separate from the source DC, so recolouring it, or drawing it back onto the same
    // image, leaves the pixels still to be read intact.
    QImage img = src.image->copy(sr);
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_RGB32);
    // Conversion happens only when exactly one side is monochrome; a DC without a bitmap counts as
    // colour.
    bool srcMono = src.bitmap && src.bitmap->mono;
    bool dstMono = dst.bitmap && dst.bitmap->mono;
    if (srcMono && !dstMono) {
        // 0 bits take the destination's text colour, 1 bits its background colour.
        const std::uint32_t fg = ToPixel(dst.textColor), bg = ToPixel(dst.bkColor);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) row[x] = (row[x] & 0xFFFFFF) ? bg : fg;
        }
    } else if (!srcMono && dstMono) {
        // The source's background colour becomes white, every other colour black.
        const std::uint32_t key = ToPixel(src.bkColor) & 0xFFFFFF;
        img = img.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = (row[x] & 0xFFFFFF) == key ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return img;
}

}  // namespace

bool DC::PatBlt(int x, int y, int w, int h, std::uint32_t rop) {
    DcState& d = S();
    // Recording comes before the CanDraw test, so a call that then returns false is still
    // recorded.
    if (d.fixed) d.Record(JoinRecord("PatBlt", {x, y, w, h}) + base::Format(" %08X", rop));
    if (!d.CanDraw()) return false;
    bool fx, fy;
    QRect dr = DeviceBox(d, x, y, w, h, &fx, &fy);
    return PatBltDevice(d, dr, rop);
}

// Shared body of BitBlt and StretchBlt. It maps both rectangles to device pixels, trims them to
// the source image, then picks the cheapest route: drawing straight from the source, drawing a
// converted copy, or combining pixel by pixel in GenericRop.
bool DC::Blit(int x, int y, int w, int h, DC* src, int xs, int ys, int ws, int hs,
              std::uint32_t rop, bool stretch) {
    DcState& d = S();
    if (d.fixed) {
        if (stretch)
            d.Record(JoinRecord("StretchBlt", {x, y, w, h, xs, ys, ws, hs}) +
                     base::Format(" %08X", rop));
        else
            d.Record(JoinRecord("BitBlt", {x, y, w, h, xs, ys}) + base::Format(" %08X", rop));
    }
    if (!d.CanDraw()) return false;
    bool dfx, dfy;
    QRect dr = DeviceBox(d, x, y, w, h, &dfx, &dfy);
    // Decided before src is looked at, so codes such as PATCOPY or BLACKNESS work with a null
    // source.
    if (!UsesSource(rop)) return PatBltDevice(d, dr, rop);
    if (!src || !src->s_ || !src->s_->image) return false;
    const DcState& s = src->S();
    // The size is taken as logical units of the source DC. If the two DCs map units differently,
    // sr and dr end up with different sizes and even a plain BitBlt scales.
    if (!stretch) {
        ws = w;
        hs = h;
    }
    bool sfx, sfy;
    QRect sr = DeviceBox(s, xs, ys, ws, hs, &sfx, &sfy);
    if (dr.isEmpty() || sr.isEmpty()) return true;
    // Parts of the source outside its image are left out, with the matching destination.
    QRect inside = sr.intersected(s.image->rect());
    if (inside.isEmpty()) return true;
    if (inside != sr) {
        // Trimmed source strips are converted to destination pixels by the stretch factor. If sr
        // starts at -10 with width 100 and dr is 200 wide, kx is 2 and l is 20, leaving 90 source
        // pixels for 180 destination pixels.
        double kx = double(dr.width()) / sr.width(), ky = double(dr.height()) / sr.height();
        int l = int(std::lround((inside.left() - sr.left()) * kx));
        int t = int(std::lround((inside.top() - sr.top()) * ky));
        int r = int(std::lround((sr.right() + 1 - inside.right() - 1) * kx));
        int b = int(std::lround((sr.bottom() + 1 - inside.bottom() - 1) * ky));
        // When an axis is mirrored, the left source strip lands on the right of the destination,
        // so the trims swap sides.
        bool mx = dfx != sfx, my = dfy != sfy;
        dr = dr.adjusted(mx ? r : l, my ? b : t, -(mx ? l : r), -(my ? t : b));
        sr = inside;
        if (dr.isEmpty()) return true;
    }
    // Flips on both sides cancel out; only a difference between them mirrors the picture.
    const bool mirror = dfx != sfx || dfy != sfy;
    const bool convert = (s.bitmap && s.bitmap->mono) != (d.bitmap && d.bitmap->mono);
    // Equal pixel buffers mean a blit within one image, such as a scroll. It must go through a
    // copy, since overlapping areas could otherwise read pixels already overwritten.
    const bool sameImage = d.image && s.image->constBits() == d.image->constBits();
    QPainter::CompositionMode mode;
    if (!mirror && !convert && !sameImage && !UsesPattern(rop) && SourceMode(rop, &mode)) {
        // straight from the source image, no copy
        QPainter* p = d.Painter();
        if (!p) return false;
        p->setCompositionMode(mode);
        p->setOpacity(1.0);
        if (dr.size() == sr.size())
            p->drawImage(dr.topLeft(), *s.image, sr);
        else
            p->drawImage(dr, *s.image, sr);
        d.Touch(dr);
        return true;
    }
    // From here on the work is done on a private copy holding just sr, already recoloured for the
    // destination.
    QImage pixels = SourcePixels(s, d, sr);
    if (mirror) pixels = pixels.mirrored(dfx != sfx, dfy != sfy);
    if (!UsesPattern(rop) && SourceMode(rop, &mode)) {
        QPainter* p = d.Painter();
        if (!p) return false;
        p->setCompositionMode(mode);
        p->setOpacity(1.0);
        if (dr.size() == pixels.size())
            p->drawImage(dr.topLeft(), pixels);
        else
            p->drawImage(dr, pixels);
        d.Touch(dr);
        return true;
    }
    // GenericRop needs one source pixel per destination pixel. Fast transformation picks existing
    // pixels instead of averaging them, so bitwise operations see no invented colours.
    if (dr.size() != pixels.size())
        pixels = pixels.scaled(dr.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    GenericRop(d, dr, &pixels, rop);
    return true;
}

bool DC::BitBlt(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, std::uint32_t rop) {
    return Blit(x, y, w, h, src, xSrc, ySrc, w, h, rop, false);
}

bool DC::StretchBlt(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                    std::uint32_t rop) {
    return Blit(x, y, w, h, src, xSrc, ySrc, wSrc, hSrc, rop, true);
}

bool DC::TransparentBlt(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                        COLORREF transparent) {
    DcState& d = S();
    if (d.fixed) d.Record(JoinRecord("TransparentBlt", {x, y, w, h, xSrc, ySrc, wSrc, hSrc}));
    if (!d.CanDraw() || !src || !src->s_ || !src->s_->image) return false;
    // Negative or zero extents fail here, whereas Blit mirrors or accepts them.
    if (w <= 0 || h <= 0 || wSrc <= 0 || hSrc <= 0) return false;
    const DcState& s = src->S();
    bool fx, fy;
    QRect dr = DeviceBox(d, x, y, w, h, &fx, &fy);
    QRect sr = DeviceBox(s, xSrc, ySrc, wSrc, hSrc, &fx, &fy);
    // A source rectangle reaching outside the image is refused as a whole, not trimmed as in Blit.
    if (!s.image->rect().contains(sr)) return false;
    QImage pixels = SourcePixels(s, d, sr).convertToFormat(QImage::Format_ARGB32);
    // The key is matched against pixels after any monochrome conversion and before scaling, so the
    // match is exact. Matches become fully transparent and the rest fully opaque, so composing
    // over the destination leaves it visible just where the key was.
    const std::uint32_t key = ToPixel(transparent) & 0xFFFFFF;
    for (int yy = 0; yy < pixels.height(); ++yy) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.scanLine(yy));
        for (int xx = 0; xx < pixels.width(); ++xx)
            row[xx] = (row[xx] & 0xFFFFFF) == key ? 0u : (row[xx] | 0xFF000000u);
    }
    QPainter* p = d.Painter();
    if (!p) return false;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setOpacity(1.0);
    p->drawImage(dr, pixels);
    d.Touch(dr);
    return true;
}

bool DC::AlphaBlend(int x, int y, int w, int h, DC* src, int xSrc, int ySrc, int wSrc, int hSrc,
                    BLENDFUNCTION blend) {
    DcState& d = S();
    if (d.fixed) d.Record(JoinRecord("AlphaBlend", {x, y, w, h, xSrc, ySrc, wSrc, hSrc}));
    if (!d.CanDraw() || !src || !src->s_ || !src->s_->image) return false;
    if (w <= 0 || h <= 0 || wSrc <= 0 || hSrc <= 0 || blend.BlendOp != AC_SRC_OVER) return false;
    const DcState& s = src->S();
    bool fx, fy;
    QRect dr = DeviceBox(d, x, y, w, h, &fx, &fy);
    QRect sr = DeviceBox(s, xSrc, ySrc, wSrc, hSrc, &fx, &fy);
    if (!s.image->rect().contains(sr)) return false;
    QImage pixels = s.image->copy(sr);
    // Without AC_SRC_ALPHA the pixels' own alpha must not count, so the copy becomes opaque RGB32
    // and only the constant alpha applies. With the flag, both multiply.
    if (!(blend.AlphaFormat & AC_SRC_ALPHA)) pixels = pixels.convertToFormat(QImage::Format_RGB32);
    QPainter* p = d.Painter();
    if (!p) return false;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Maps 0 to 255 onto 0.0 to 1.0; 128 gives about 0.5. It is put back to 1.0 after drawing so
    // that the painter does not keep the fade.
    p->setOpacity(blend.SourceConstantAlpha / 255.0);
    p->drawImage(dr, pixels);
    p->setOpacity(1.0);
    d.Touch(dr);
    return true;
}

// Zero sizes make DrawPicture use the image's own width and height.
bool DC::DrawIcon(int x, int y, HICON icon) { return DrawIconEx(x, y, icon, 0, 0); }

bool DC::DrawIconEx(int x, int y, HICON icon, int cx, int cy) {
    DcState& d = S();
    if (d.fixed) d.Record(JoinRecord("DrawIcon", {x, y, cx, cy}));
    QImage img = IconImage(icon);
    if (img.isNull()) return false;
    return DrawPicture(d, x, y, cx, cy, img);
}

bool detail::DrawPicture(DcState& d, int x, int y, int cx, int cy, const QImage& img) {
    d.Sync();
    if (!d.CanDraw() || img.isNull()) return false;
    // Each axis is decided separately: a positive size is logical and gets scaled, while zero or
    // less takes the image's size in device pixels, unscaled. For a 16 by 16 image, cx = 32 and cy
    // = 0 give a width of ScaleW(32) and a height of 16.
    int w = cx > 0 ? d.ScaleW(cx) : img.width(), h = cy > 0 ? d.ScaleH(cy) : img.height();
    QRect dr(d.Xd(x), d.Yd(y), w, h);
    QPainter* p = d.Painter();
    if (!p) return false;
    // Composing over the destination keeps it visible through the transparent parts of the image.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setOpacity(1.0);
    if (dr.size() == img.size())
        p->drawImage(dr.topLeft(), img);
    else
        p->drawImage(dr, img);
    d.Touch(dr);
    return true;
}

}  // namespace ui
