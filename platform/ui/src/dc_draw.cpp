// Lines, shapes, fills, edges, regions and pixels.
//
// One-pixel pens are rasterised here, straight into the image, so that the Windows rules hold
// exactly: the end point of a line is left out, a polyline touches each pixel once (XOR drawing
// stays reversible) and the style pattern runs on along the line. Filled shapes and wide pens go
// through QPainter with antialiasing off.
#include <QPainterPath>
#include <climits>
#include <cmath>
#include <cwchar>

#include "base/text.h"
#include "gdi_internal.h"

namespace ui {

namespace detail {

namespace {

// Cosmetic pen styles as on-off runs in pixels.
struct Style {
    std::uint32_t mask;  // bit i set: pixel i of the period is drawn
    // Length of the pattern in pixels, the sum of its runs. 0 stands for a solid line, so callers
    // test it before they take a remainder by it.
    int period;
};

// Turns a run list into a bit mask, with drawn and skipped runs taking turns and the first one
// drawn. PS_DOT with runs 3, 3 gives mask 0b000111 and period 6.
Style StyleOf(int style) {
    auto build = [](std::initializer_list<int> runs) {
        Style s{0, 0};
        bool on = true;
        for (int n : runs) {
            // period doubles as the write position, so it ends as the total length. The longest
            // patterns here are 24 pixels; a pattern over 32 would shift past the end of the mask.
            for (int i = 0; i < n; ++i, ++s.period)
                if (on) s.mask |= 1u << s.period;
            on = !on;
        }
        return s;
    };
    switch (style) {
        case PS_DASH:
            return build({18, 6});
        case PS_DOT:
            return build({3, 3});
        case PS_DASHDOT:
            return build({9, 6, 3, 6});
        case PS_DASHDOTDOT:
            return build({9, 3, 3, 3, 3, 3});
        // PS_SOLID, PS_INSIDEFRAME and unknown styles end here and are drawn without gaps.
        default:
            return Style{0, 0};
    }
}

// Maps a GDI binary raster operation to the QPainter mode with the same truth table, where the pen
// or brush is the source and the image the destination.
QPainter::CompositionMode ModeOf(int rop) {
    switch (rop) {
        case R2_BLACK:
            return QPainter::RasterOp_ClearDestination;
        case R2_NOTMERGEPEN:
            return QPainter::RasterOp_NotSourceAndNotDestination;
        case R2_MASKNOTPEN:
            return QPainter::RasterOp_NotSourceAndDestination;
        case R2_NOTCOPYPEN:
            return QPainter::RasterOp_NotSource;
        case R2_MASKPENNOT:
            return QPainter::RasterOp_SourceAndNotDestination;
        case R2_NOT:
            return QPainter::RasterOp_NotDestination;
        case R2_XORPEN:
            return QPainter::RasterOp_SourceXorDestination;
        case R2_NOTMASKPEN:
            return QPainter::RasterOp_NotSourceOrNotDestination;
        case R2_MASKPEN:
            return QPainter::RasterOp_SourceAndDestination;
        case R2_NOTXORPEN:
            return QPainter::RasterOp_NotSourceXorDestination;
        case R2_MERGENOTPEN:
            return QPainter::RasterOp_NotSourceOrDestination;
        case R2_MERGEPENNOT:
            return QPainter::RasterOp_SourceOrNotDestination;
        case R2_MERGEPEN:
            return QPainter::RasterOp_SourceOrDestination;
        case R2_WHITE:
            return QPainter::RasterOp_SetDestination;
        // R2_COPYPEN has no case of its own and lands here. SourceOver stores an opaque colour as
        // it is, and lets the clear pixels of a transparent hatch brush leave the image alone.
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}

// Both corners are inclusive, hence the + 1: (5,2) and (1,2) give left 1, width 5, height 1.
QRect Normalized(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace

void DcState::SetComposition(QPainter* p, int rop) const { p->setCompositionMode(ModeOf(rop)); }

void DcState::PutPixel(int x, int y, std::uint32_t color, int rop) {
    // Takes device coordinates and a colour already converted for the device. It does not call
    // Touch, so the caller has to report the area, as DrawFocusRect does for its whole frame.
    if (!pix || !InClip(x, y)) return;
    // stride counts 32-bit pixels, not bytes, because it indexes a pointer to pixels.
    std::uint32_t& d = pix[qsizetype(y) * stride + x];
    d = Rop2(rop, d, color);
}

namespace {

// The three operations share one signature so that the loops below can take them as template
// arguments, and the choice of operation is made once outside the loop instead of at each pixel.
struct CopyOp {
    static std::uint32_t Apply(std::uint32_t, std::uint32_t p, int) { return p; }
};
struct XorOp {
    static std::uint32_t Apply(std::uint32_t d, std::uint32_t p, int) {
        // XOR of two opaque pixels clears the alpha byte, so it is set again: 0xFF112233 ^
        // 0xFFFFFFFF is 0x00EEDDCC and is stored as 0xFFEEDDCC.
        return (d ^ p) | 0xFF000000u;
    }
};
struct AnyOp {
    static std::uint32_t Apply(std::uint32_t d, std::uint32_t p, int rop) {
        return Rop2(rop, d, p);
    }
};

// Bresenham over n pixels from (x0, y0), all inside the image: no clip tests in the loop.
template <class Op>
void Bresenham(std::uint32_t* pix, qsizetype stride, int x0, int y0, int adx, int ady, int sx,
               int sy, int n, std::uint32_t color, int rop) {
    // The loop moves a pointer instead of coordinates: one step along the longer axis per pixel
    // and, when the error says so, one along the shorter axis too. For a line going up, stepY is
    // negative.
    std::uint32_t* p = pix + qsizetype(y0) * stride + x0;
    const qsizetype stepX = sx, stepY = sy * stride;
    const bool xMajor = adx >= ady;
    const qsizetype major = xMajor ? stepX : stepY, minor = xMajor ? stepY : stepX;
    const int dMajor = xMajor ? adx : ady, dMinor = xMajor ? ady : adx;
    // err holds twice the distance from the ideal line, scaled by dMajor, which keeps the
    // arithmetic in integers. For adx 5 and ady 2 the five pixels fall on rows 0, 0, 1, 1, 2.
    int err = 0;
    for (int i = 0; i < n; ++i) {
        *p = Op::Apply(*p, color, rop);
        p += major;
        err += 2 * dMinor;
        // The test is strict, so a point exactly half way stays on the current row or column. The
        // clipped loops in RasterLine use the same test and must go on doing so, or a line would
        // change shape when it is partly clipped.
        if (err > dMajor) {
            p += minor;
            err -= 2 * dMajor;
        }
    }
}

}  // namespace

void DcState::RasterLine(int x0, int y0, int x1, int y1, std::uint32_t color, int rop,
                         std::uint32_t gapColor, bool gaps, int style) {
    int dx = x1 - x0, dy = y1 - y0;
    int adx = std::abs(dx), ady = std::abs(dy);
    // The number of pixels to draw, with the end point already left out. A line from a point to
    // itself therefore draws nothing and leaves the style counter as it was.
    int n = std::max(adx, ady);
    if (n == 0) return;
    const Style st = StyleOf(style);
    // Nothing gets drawn here, but the pattern still moves on by n, so that the next segment
    // starts at the same phase as if this one had been visible.
    if (rop == R2_NOP || !pix) {
        if (st.period) styleCounter = (styleCounter + n) % st.period;
        return;
    }
    int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    // The end point is left out along the major axis; along the minor one the last pixel may
    // already stand on the end's row (or column).
    const bool xMajor = adx >= ady;
    // For (0,0) to (5,2) the box covers x 0 to 4 and y 0 to 2; for (5,0) to (0,0) it covers x 1 to
    // 5. It must hold all the pixels that will be written, because the fast path below relies on
    // it in place of clip tests.
    const QRect box = Normalized(x0, y0, xMajor ? x1 - sx : x1, xMajor ? y1 : y1 - sy);
    // The box is reported before clipping, so it can be larger than what is really changed.
    Touch(box);

    // Styled lines skip this block altogether: they need the per-pixel test, and their counter has
    // to advance at the end even when the line is out of sight.
    if (st.period == 0 && effIsRect) {
        if (effBox.contains(box)) {
            // the common case: the whole line inside a rectangular clip
            if (dy == 0 && rop == R2_COPYPEN) {
                static_assert(sizeof(wchar_t) == 4, "wmemset fills 32-bit pixels");
                // The box has the end point removed on the correct side already, so filling from
                // its left edge serves lines drawn in either direction.
                std::wmemset(reinterpret_cast<wchar_t*>(pix + qsizetype(y0) * stride + box.left()),
                             wchar_t(color), size_t(box.width()));
            } else if (rop == R2_COPYPEN) {
                Bresenham<CopyOp>(pix, stride, x0, y0, adx, ady, sx, sy, n, color, rop);
            } else if (rop == R2_XORPEN) {
                Bresenham<XorOp>(pix, stride, x0, y0, adx, ady, sx, sy, n, color, rop);
            } else {
                Bresenham<AnyOp>(pix, stride, x0, y0, adx, ady, sx, sy, n, color, rop);
            }
            return;
        }
        // A solid line that misses the clip rectangle is finished here. One that crosses its
        // border goes on to the loops that test each pixel.
        if (!effBox.intersects(box)) return;
    }

    int x = x0, y = y0;
    // Draws pixel number i of the line at the current x, y. The loops call it for clipped pixels
    // too.
    auto plot = [&](int i) {
        std::uint32_t c = color;
        if (st.period) {
            // The phase comes from the counter left by earlier segments plus the index in this
            // one. With PS_DASH and a counter of 20, pixels 0 to 3 fall on bits 20 to 23, which is
            // a gap, and pixel 4 starts a new dash.
            bool on = (st.mask >> ((styleCounter + i) % st.period)) & 1;
            if (!on) {
                // With a transparent background the gaps leave the image alone; with an opaque one
                // they are drawn in the gap colour, through the same raster operation as the
                // dashes.
                if (!gaps) return;
                c = gapColor;
            }
        }
        // The clip is tested after the style, and the style depends on i alone, so clipping hides
        // part of the pattern without shifting it.
        if (!InClip(x, y)) return;
        std::uint32_t& d = pix[qsizetype(y) * stride + x];
        d = Rop2(rop, d, c);
    };
    // Both branches make the same walk with the axes exchanged, and they match Bresenham above
    // pixel for pixel.
    if (adx >= ady) {
        int err = 0;
        for (int i = 0; i < n; ++i) {
            plot(i);
            x += sx;
            err += 2 * ady;
            if (err > adx) {
                y += sy;
                err -= 2 * adx;
            }
        }
    } else {
        int err = 0;
        for (int i = 0; i < n; ++i) {
            plot(i);
            y += sy;
            err += 2 * adx;
            if (err > ady) {
                x += sx;
                err -= 2 * ady;
            }
        }
    }
    // Keeps the phase for the next segment: a 30-pixel PS_DASH line started at 0 leaves 30 % 24 =
    // 6, so the next one begins at the seventh pixel of the dash.
    if (st.period) styleCounter = (styleCounter + n) % st.period;
}

void DcState::CosmeticLine(int x0, int y0, int x1, int y1) {
    // The pen width is not looked at here; callers send a pen to this method when DevPenWidth
    // gives 1 or less.
    if (!pen || pen->style == PS_NULL) return;
    if (!pix && device) {
        // not a raster image: QPainter draws it (the end point left out as far as it can)
        QPainter* p = Painter();
        if (!p || (x0 == x1 && y0 == y1)) return;
        QPen qp(QColor::fromRgb(DevColor(pen->color)));
        // Width 0 together with the cosmetic flag keeps the line one device pixel wide whatever
        // transform the painter has.
        qp.setWidth(0);
        qp.setCosmetic(true);
        qp.setCapStyle(Qt::FlatCap);
        p->setCompositionMode(ModeOf(rop2));
        p->setPen(qp);
        p->drawLine(x0, y0, x1, y1);
        return;
    }
    RasterLine(x0, y0, x1, y1, DevColor(pen->color), rop2, DevColor(bkColor), bkMode == OPAQUE,
               pen->style);
}

// The colours are resolved against the current text colour, background colour and background mode,
// so the result holds good just until one of these changes and should be made anew for each
// drawing call.
QBrush DcState::MakeBrush(const BrushObj& b) const {
    switch (b.style) {
        case BS_SOLID:
            return QBrush(QColor::fromRgb(DevColor(b.color)));
        case BS_HATCHED: {
            QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
            const std::uint32_t fg = DevColor(b.color);
            // With a transparent background the gaps become pixel value 0, which is fully clear in
            // a premultiplied image, so a SourceOver fill lets the old contents show through.
            const std::uint32_t bg = bkMode == OPAQUE ? DevColor(bkColor) : 0u;
            for (int y = 0; y < 8; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
                for (int x = 0; x < 8; ++x) {
                    // One 8 by 8 tile holds one line of each direction: the top row, the left
                    // column, the diagonal from (0,0) to (7,7) and the one from (7,0) to (0,7).
                    // Repeating the tile joins them into continuous hatching.
                    bool h = y == 0, v = x == 0, f = x == y, bd = x + y == 7;
                    bool on = false;
                    switch (b.hatch) {
                        case HS_HORIZONTAL:
                            on = h;
                            break;
                        case HS_VERTICAL:
                            on = v;
                            break;
                        case HS_FDIAGONAL:
                            on = f;
                            break;
                        case HS_BDIAGONAL:
                            on = bd;
                            break;
                        case HS_CROSS:
                            on = h || v;
                            break;
                        case HS_DIAGCROSS:
                            on = f || bd;
                            break;
                    }
                    row[x] = on ? fg : bg;
                }
            }
            return QBrush(img);
        }
        case BS_PATTERN: {
            if (!b.monoPattern) return QBrush(b.pattern);
            // The recolouring works on a deep copy, since the pattern belongs to the brush object
            // and must keep its black and white pixels for later calls with other colours.
            QImage img = b.pattern.copy();
            const std::uint32_t fg = DevColor(textColor), bg = DevColor(bkColor);
            for (int y = 0; y < img.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
                // Black pixels take the text colour and others the background colour. The alpha
                // byte is masked off, so an opaque black pixel 0xFF000000 still counts as black.
                for (int x = 0; x < img.width(); ++x) row[x] = (row[x] & 0xFFFFFF) ? bg : fg;
            }
            return QBrush(img);
        }
        // BS_NULL and unknown styles give an empty brush, which FillDeviceRect turns into no
        // drawing at all.
        default:
            return QBrush(Qt::NoBrush);
    }
}

// The general rectangle fill in device pixels. A solid colour that is simply stored goes straight
// into the image; patterns, other raster operations, clips that are not a rectangle and targets
// without pixels go through QPainter.
void DcState::FillDeviceRect(const QRect& r, const QBrush& brush, QPainter::CompositionMode mode) {
    if (r.isEmpty() || brush.style() == Qt::NoBrush) return;
    QRect c = r.intersected(effBox);
    if (c.isEmpty()) return;
    Touch(c);
    // effIsRect matters here because the loop clips to the bounding box alone; with a more complex
    // clip it would paint over the parts that are cut out.
    if (brush.style() == Qt::SolidPattern && effIsRect && pix &&
        (mode == QPainter::CompositionMode_Source ||
         mode == QPainter::CompositionMode_SourceOver)) {
        // rgb() returns the colour with alpha 255, so the stored pixels are opaque.
        const std::uint32_t color = brush.color().rgb();
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::wmemset(reinterpret_cast<wchar_t*>(pix + qsizetype(y) * stride + c.left()),
                         wchar_t(color), size_t(c.width()));
        return;
    }
    QPainter* p = Painter();
    if (!p) return;
    p->setCompositionMode(mode);
    // Patterns are anchored to the brush origin and not to r, so neighbouring fills, such as the
    // pieces of one region, join without a seam in the hatching.
    p->setBrushOrigin(brushOrg.x, brushOrg.y);
    p->fillRect(r, brush);
}

// Stores a plain colour in device pixels without regard to rop2. It spares the callers a QBrush in
// the common case.
void DcState::FillSolidDevice(const QRect& r, std::uint32_t color) {
    QRect c = r.intersected(effBox);
    if (c.isEmpty()) return;
    if (!effIsRect || !pix) {
        // This cannot go round in circles: FillDeviceRect takes its own direct path under the same
        // two conditions that have just failed, so it ends up at QPainter.
        FillDeviceRect(r, QBrush(QColor::fromRgb(color)), QPainter::CompositionMode_Source);
        return;
    }
    Touch(c);
    for (int y = c.top(); y <= c.bottom(); ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(pix + qsizetype(y) * stride + c.left()),
                     wchar_t(color), size_t(c.width()));
}

std::shared_ptr<BrushObj> DcState::BrushOf(HBRUSH h) {
    // A cache of one entry for runs of fills with the same brush. The deleted flag has to be
    // tested because lastBrush itself keeps the object alive, so a non-null pointer does not show
    // that the handle is still in use.
    if (h == lastBrushHandle && lastBrush && !lastBrush->deleted) return lastBrush;
    auto b = LookupBrush(h);
    // A failed lookup leaves handle 0 and a null pointer, so the next call looks the brush up
    // again instead of returning a remembered failure.
    lastBrushHandle = b ? h : 0;
    lastBrush = b;
    return b;
}

}  // namespace detail

using namespace detail;

namespace {

// Device pen width: 0 and 1 are the cosmetic one-pixel pen.
int DevPenWidth(const DcState& s) {
    if (!s.pen || s.pen->style == PS_NULL) return 0;
    // A thin pen that scales down to 0 still draws one pixel. The result 0 is thus kept for having
    // no pen at all.
    return std::max(1, s.ScaleW(s.pen->width));
}

// Must be false before WidePen or CosmeticPen is called, since both read the pen without testing
// it.
bool NoPen(const DcState& s) { return !s.pen || s.pen->style == PS_NULL; }

// The QPen of a wide (geometric) pen: solid whatever the style, round ends and joins.
QPen WidePen(const DcState& s, int width, bool insideFrame) {
    QPen p(QColor::fromRgb(s.DevColor(s.pen->color)));
    p.setWidth(width);
    p.setCapStyle(Qt::RoundCap);
    // Frames drawn inside their box get square corners; a round join would cut the outer corner
    // pixels off.
    p.setJoinStyle(insideFrame ? Qt::MiterJoin : Qt::RoundJoin);
    return p;
}

QPen CosmeticPen(const DcState& s) {
    QPen p(QColor::fromRgb(s.DevColor(s.pen->color)));
    p.setWidth(0);
    p.setCosmetic(true);
    p.setCapStyle(Qt::FlatCap);
    // These are the same runs as in StyleOf, written out again for QPainter. Change both together,
    // or dashes will differ between raster images and other devices.
    switch (s.pen->style) {
        case PS_DASH:
            p.setDashPattern({18, 6});
            break;
        case PS_DOT:
            p.setDashPattern({3, 3});
            break;
        case PS_DASHDOT:
            p.setDashPattern({9, 6, 3, 6});
            break;
        case PS_DASHDOTDOT:
            p.setDashPattern({9, 3, 3, 3, 3, 3});
            break;
        default:
            break;
    }
    return p;
}

void PrepareBackground(const DcState& s, QPainter* p) {
    // In opaque mode QPainter fills the gaps of dashed lines with the background colour, which is
    // what gapColor does in RasterLine.
    p->setBackgroundMode(s.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(QColor::fromRgb(s.DevColor(s.bkColor)));
}

// Builds one line of text from the logical points, such as "Polyline 0,0 5,2".
std::string PointsRecord(const char* name, const Point* pts, int count) {
    std::string s = name;
    for (int i = 0; i < count; ++i) s += base::Format(" %d,%d", pts[i].x, pts[i].y);
    return s;
}

}  // namespace

// ---- lines ----

Point DC::MoveTo(int x, int y) {
    Point old = s_->cur;
    // The position is kept in logical units and converted when a line is drawn, so a change of
    // mapping between MoveTo and LineTo moves the starting point on the device.
    s_->cur = Point(x, y);
    // The pattern starts afresh here. LineTo does not reset it, so a chain of LineTo calls carries
    // one continuous pattern.
    s_->styleCounter = 0;
    if (s_->fixed) s_->Record(JoinRecord("MoveTo", {x, y}));
    return old;
}

Point DC::GetCurrentPosition() const { return s_->cur; }

bool DC::LineTo(int x, int y) {
    DcState& s = S();
    if (s.fixed) s.Record(JoinRecord("LineTo", {x, y}));
    // The start must be taken from the old position before the next statement overwrites it.
    int x0 = s.Xd(s.cur.x), y0 = s.Yd(s.cur.y), x1 = s.Xd(x), y1 = s.Yd(y);
    // The position moves even when nothing can be drawn, and a null pen counts as success: the
    // call then returns true as long as the DC can draw.
    s.cur = Point(x, y);
    if (!s.CanDraw() || NoPen(s)) return s.CanDraw();
    int w = DevPenWidth(s);
    if (w <= 1) {
        s.CosmeticLine(x0, y0, x1, y1);
        return true;
    }
    QPainter* p = s.Painter();
    if (!p) return false;
    s.SetComposition(p, s.rop2);
    p->setPen(WidePen(s, w, false));
    // The half-pixel shift puts the line through pixel centres, so that a wide pen spreads evenly
    // to both sides.
    p->drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
    // The round ends reach half the pen width beyond the points; a margin of the full width covers
    // them and any rounding.
    s.Touch(Normalized(x0, y0, x1, y1).adjusted(-w, -w, w, w));
    return true;
}

// Works from its own points and neither reads nor moves the current position.
bool DC::Polyline(const Point* pts, int count) {
    DcState& s = S();
    if (!pts || count < 2) return false;
    if (s.fixed) s.Record(PointsRecord("Polyline", pts, count));
    if (!s.CanDraw() || NoPen(s)) return s.CanDraw();
    int w = DevPenWidth(s);
    if (w <= 1) {
        s.styleCounter = 0;
        // Each segment leaves out its end, and the next one draws that pixel as its start. For
        // (0,0), (5,0), (5,5) the first draws x 0 to 4 and the second y 0 to 4, so the corner is
        // hit once.
        for (int i = 1; i < count; ++i)
            s.CosmeticLine(s.Xd(pts[i - 1].x), s.Yd(pts[i - 1].y), s.Xd(pts[i].x), s.Yd(pts[i].y));
        // The last point is left out, as with LineTo.
        return true;
    }
    QPainter* p = s.Painter();
    if (!p) return false;
    // A single path instead of separate lines lets the pen form the joins between segments.
    QPainterPath path;
    path.moveTo(s.Xd(pts[0].x) + 0.5, s.Yd(pts[0].y) + 0.5);
    for (int i = 1; i < count; ++i) path.lineTo(s.Xd(pts[i].x) + 0.5, s.Yd(pts[i].y) + 0.5);
    s.SetComposition(p, s.rop2);
    p->setPen(WidePen(s, w, false));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    s.Touch(path.boundingRect().toAlignedRect().adjusted(-w, -w, w, w));
    return true;
}

namespace {

// A run in device pixels: rows y0..y1 of column x.
struct DeviceRun {
    // Both rows are inclusive with y0 <= y1, and the run is already clipped: StoreRunBlock writes
    // without any test.
    int x, y0, y1;
    std::uint32_t colour;
};

// Stores a block of runs of neighbouring columns in bands of rows: a column at a time steps a
// whole image row per pixel and leaves the cache before the next column comes back to the same
// rows; a band of neighbouring columns stays in it.
template <class Op>
void StoreRunBlock(std::uint32_t* pix, qsizetype stride, const DeviceRun* runs, size_t n, int rop) {
    constexpr int kBandRows = 32;
    // Reads the first run without a check, so n must be at least 1.
    int top = runs[0].y0, bottom = runs[0].y1;
    for (size_t i = 1; i < n; ++i) {
        top = std::min(top, runs[i].y0);
        bottom = std::max(bottom, runs[i].y1);
    }
    for (int band = top; band <= bottom; band += kBandRows) {
        const int last = std::min(bottom, band + kBandRows - 1);
        // Within a band the runs keep their order, and all the runs that cross at a pixel meet in
        // the same band. Overlapping runs therefore give the same result as drawing them one after
        // the other.
        for (size_t i = 0; i < n; ++i) {
            // A run that does not reach this band gives a > b and the loop is skipped: for band 32
            // to 63, run 10 to 20 gives 32 and 20, while run 40 to 50 is stored whole.
            const int a = std::max(band, runs[i].y0), b = std::min(last, runs[i].y1);
            std::uint32_t* p = pix + qsizetype(a) * stride + runs[i].x;
            const std::uint32_t colour = runs[i].colour;
            for (int y = a; y <= b; ++y, p += stride) *p = Op::Apply(*p, colour, rop);
        }
    }
}

}  // namespace

// Gives the same pixels and the same final state as selecting the pen and calling MoveTo and
// LineTo for each run, but collects the runs first and stores them in blocks.
bool DC::DrawColumnRuns(const ColumnRun* runs, size_t count) {
    if (!runs || count == 0) return true;
    DcState& s = S();
    auto oneByOne = [&] {
        bool ok = true;
        for (size_t i = 0; i < count; ++i) {
            if (runs[i].pen != s.hpen) SelectObject(runs[i].pen);
            MoveTo(runs[i].x, runs[i].top);
            // LineTo stands first in the condition so that the remaining runs are still drawn
            // after one has failed.
            ok = LineTo(runs[i].x, runs[i].bottom) && ok;
        }
        return ok;
    };
    // Only one-pixel solid pens on a raster image with a rectangular clip store pixels directly.
    if (s.fixed || !s.pix || !s.effIsRect || s.rop2 == R2_NOP) return oneByOne();
    // Static so that its memory is reused from call to call, and per thread so that two threads
    // drawing at once do not share it. It must be cleared first, as it still holds the runs of the
    // last call.
    static thread_local std::vector<DeviceRun> device;
    device.clear();
    // The colours of the few pens the runs take turns with (rising and falling ones).
    struct PenColour {
        HPEN pen;
        std::uint32_t colour;
    };
    PenColour known[4];
    size_t knownCount = 0, replaced = 0;
    // Finds the device colour of a pen, or returns false when the pen cannot take the direct path:
    // an unknown handle, PS_NULL, a dashed style or a width over one device pixel.
    auto colourOf = [&](HPEN h, std::uint32_t* colour) {
        for (size_t k = 0; k < knownCount; ++k)
            if (known[k].pen == h) {
                *colour = known[k].colour;
                return true;
            }
        const std::shared_ptr<PenObj> pen = LookupPen(h);
        if (!pen || pen->style == PS_NULL || StyleOf(pen->style).period != 0 || std::max(1, s.ScaleW(pen->width)) > 1)
            return false;
        *colour = s.DevColor(pen->color);
        // When the table is full the entries are replaced in turn: the fifth pen takes slot 0, the
        // sixth slot 1.
        if (knownCount < 4)
            known[knownCount++] = {h, *colour};
        else
            known[replaced++ % 4] = {h, *colour};
        return true;
    };
    HPEN lastPen = 0;
    std::uint32_t colour = 0;
    int touchedLeft = INT_MAX, touchedTop = INT_MAX, touchedRight = INT_MIN, touchedBottom = INT_MIN;
    for (size_t i = 0; i < count; ++i) {
        const ColumnRun& r = runs[i];
        // The test for i == 0 is needed because lastPen starts as 0: a first run with a null
        // handle would otherwise pass as already known and be drawn with colour 0.
        if (r.pen != lastPen || i == 0) {
            // Falling back half way through is possible because nothing has been stored or
            // reported yet; the slow path starts again from the first run.
            if (!colourOf(r.pen, &colour)) return oneByOne();
            lastPen = r.pen;
        }
        // A run from 10 to 14 becomes rows 10 to 13, and one from 14 to 10 becomes rows 11 to 14.
        const int x = s.Xd(r.x), y0 = s.Yd(r.top), y1 = s.Yd(r.bottom);
        if (y0 == y1) continue;
        // LineTo's rows: from the first point toward the last, the last left out.
        int top = y1 > y0 ? y0 : y1 + 1, bottom = y1 > y0 ? y1 - 1 : y0;
        // The touched area is gathered before clipping, in line with RasterLine.
        touchedLeft = std::min(touchedLeft, x);
        touchedRight = std::max(touchedRight, x);
        touchedTop = std::min(touchedTop, top);
        touchedBottom = std::max(touchedBottom, bottom);
        if (x < s.effBox.left() || x > s.effBox.right()) continue;
        top = std::max(top, s.effBox.top());
        bottom = std::min(bottom, s.effBox.bottom());
        if (top <= bottom) device.push_back({x, top, bottom, colour});
    }
    // The limits start crossed over, so this holds only if at least one run had a length.
    if (touchedLeft <= touchedRight)
        s.Touch(QRect(QPoint(touchedLeft, touchedTop), QPoint(touchedRight, touchedBottom)));
    constexpr int kBlockColumns = 16;
    // Cuts the list into blocks of consecutive runs whose columns lie within 16 of the first one.
    // A block starting at column 3 takes columns 3 to 18; column 19, or any column left of 3,
    // opens the next. The list is not sorted, so the drawing order is kept.
    for (size_t b = 0; b < device.size();) {
        size_t e = b + 1;
        while (e < device.size() && device[e].x >= device[b].x &&
               device[e].x < device[b].x + kBlockColumns)
            ++e;
        if (s.rop2 == R2_COPYPEN)
            StoreRunBlock<CopyOp>(s.pix, s.stride, &device[b], e - b, s.rop2);
        else if (s.rop2 == R2_XORPEN)
            StoreRunBlock<XorOp>(s.pix, s.stride, &device[b], e - b, s.rop2);
        else
            StoreRunBlock<AnyOp>(s.pix, s.stride, &device[b], e - b, s.rop2);
        b = e;
    }
    // Leaves the DC as the slow path would: the last pen selected and the position at the end of
    // the last run, even if that run was clipped away or had no length.
    const ColumnRun& last = runs[count - 1];
    if (last.pen != s.hpen) SelectObject(last.pen);
    s.cur = Point(last.x, last.bottom);
    s.styleCounter = 0;
    return true;
}

bool DC::Polygon(const Point* pts, int count) {
    DcState& s = S();
    if (!pts || count < 2) return false;
    if (s.fixed) s.Record(PointsRecord("Polygon", pts, count));
    if (!s.CanDraw()) return false;
    QPainter* p = s.Painter();
    if (!p) return false;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) poly << QPoint(s.Xd(pts[i].x), s.Yd(pts[i].y));
    QRect box = poly.boundingRect();
    s.Touch(box.adjusted(-10, -10, 10, 10));
    s.SetComposition(p, s.rop2);
    // The interior goes first so that the outline lies on top of it. The null test also guards the
    // use of the brush pointer below.
    if (!s.BrushIsNull(s.brush.get())) {
        QPainterPath path;
        path.addPolygon(QPolygonF(poly));
        path.closeSubpath();
        // The rule matters when edges cross: in a five-pointed star drawn in one stroke, WINDING
        // fills the centre and the other mode leaves it open.
        path.setFillRule(s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        p->setBrushOrigin(s.brushOrg.x, s.brushOrg.y);
        p->fillPath(path, s.MakeBrush(*s.brush));
    }
    if (NoPen(s)) return true;
    int w = DevPenWidth(s);
    if (w <= 1) {
        s.styleCounter = 0;
        for (int i = 0; i < count; ++i) {
            const QPoint& a = poly[i];
            // The remainder leads the last point back to the first. As each edge leaves out its
            // end, the corners are drawn by the edge that starts there.
            const QPoint& b = poly[(i + 1) % count];
            s.CosmeticLine(a.x(), a.y(), b.x(), b.y());
        }
        return true;
    }
    QPolygonF f;
    for (const QPoint& q : poly) f << QPointF(q.x() + 0.5, q.y() + 0.5);
    p->setPen(WidePen(s, w, false));
    // The inside has been filled already, so the brush is taken away and drawPolygon adds just the
    // outline.
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(f);
    return true;
}

// ---- rectangles and curves ----

bool DC::Rectangle(int l, int t, int r, int b) {
    DcState& s = S();
    if (s.fixed) s.Record(JoinRecord("Rectangle", {l, t, r, b}));
    if (!s.CanDraw()) return false;
    QRect d = s.RectD(l, t, r, b);
    // A rectangle that maps to nothing counts as drawn.
    if (d.width() <= 0 || d.height() <= 0) return true;
    bool brush = !s.BrushIsNull(s.brush.get());
    int w = DevPenWidth(s);
    if (NoPen(s)) {
        // Without a pen the filled area is one pixel smaller in each direction.
        if (brush)
            s.FillDeviceRect(d.adjusted(0, 0, -1, -1), s.MakeBrush(*s.brush), ModeOf(s.rop2));
        return true;
    }
    if (w <= 1) {
        // The fill stays inside the one-pixel frame, so under XOR the frame pixels are not changed
        // twice. A 10 by 6 box gets an 8 by 4 interior; boxes up to 2 pixels across have none.
        if (brush && d.width() > 2 && d.height() > 2)
            s.FillDeviceRect(d.adjusted(1, 1, -1, -1), s.MakeBrush(*s.brush), ModeOf(s.rop2));
        int x0 = d.left(), y0 = d.top(), x1 = d.left() + d.width() - 1,
            y1 = d.top() + d.height() - 1;
        s.styleCounter = 0;
        // The four sides of such a box would run down and up the same pixels, and XOR would wipe
        // them out. A box of 1 by 1 also comes this way and draws its single pixel.
        if (x0 == x1 || y0 == y1) {
            // A one-pixel wide box: one run, each pixel once.
            s.CosmeticLine(x0, y0, x1 + (x0 == x1 ? 0 : 1), y1 + (x0 == x1 ? 1 : 0));
            return true;
        }
        // The sides go round in one direction, each leaving its last corner to the next, so the
        // style pattern runs on round the box. A 4 by 3 box gives 3 + 2 + 3 + 2 = 10 pixels.
        s.CosmeticLine(x0, y0, x1, y0);
        s.CosmeticLine(x1, y0, x1, y1);
        s.CosmeticLine(x1, y1, x0, y1);
        s.CosmeticLine(x0, y1, x0, y0);
        return true;
    }
    QPainter* p = s.Painter();
    if (!p) return false;
    bool inside = s.pen->style == PS_INSIDEFRAME;
    // PS_INSIDEFRAME moves the centre line in by half the pen width so that the stroke stays
    // within the box: with width 4 and a box from 0 to 20 it runs from 2 to 18. Other pens are
    // centred on the outer pixels and reach beyond the box.
    QRectF path = inside ? QRectF(d).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0)
                         : QRectF(d).adjusted(0.5, 0.5, -0.5, -0.5);
    s.SetComposition(p, s.rop2);
    p->setBrushOrigin(s.brushOrg.x, s.brushOrg.y);
    // The fill goes out to the centre line, and the pen then covers its outer part.
    if (brush) p->fillRect(path, s.MakeBrush(*s.brush));
    p->setPen(WidePen(s, w, inside));
    p->setBrush(Qt::NoBrush);
    p->drawRect(path);
    s.Touch(d.adjusted(-w, -w, w, w));
    return true;
}

bool DC::DrawShape(int kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    // kind: 0 ellipse, 1 round rectangle (x1, y1 = corner ellipse), 2 arc, 3 pie, 4 chord
    DcState& s = S();
    static const char* const names[] = {"Ellipse", "RoundRect", "Arc", "Pie", "Chord"};
    if (s.fixed) {
        if (kind == 0)
            s.Record(JoinRecord(names[kind], {l, t, r, b}));
        else if (kind == 1)
            s.Record(JoinRecord(names[kind], {l, t, r, b, x1, y1}));
        else
            s.Record(JoinRecord(names[kind], {l, t, r, b, x1, y1, x2, y2}));
    }
    if (!s.CanDraw()) return false;
    QRect d = s.RectD(l, t, r, b);
    if (d.width() <= 0 || d.height() <= 0) return true;
    bool noPen = NoPen(s);
    int w = DevPenWidth(s);
    // Counter-clockwise in logical space: a flipped axis turns the direction round.
    bool flipped = !s.identity &&
                   (((s.vExt.cx < 0) != (s.wExt.cx < 0)) != ((s.vExt.cy < 0) != (s.wExt.cy < 0)));
    // A missing pen has width 0 and therefore takes this way too. QPainter is left with wide pens
    // and with targets that have no pixels.
    if (w <= 1 && s.pix) {
        QPoint r1(s.Xd(x1), s.Yd(y1)), r2(s.Xd(x2), s.Yd(y2));
        // Mirroring one axis turns counter-clockwise into clockwise, and exchanging start and end
        // makes up for it. Mirroring both axes cancels out, which is why flipped compares the two.
        if (flipped) std::swap(r1, r2);
        return RasterShape(s, kind, d, kind == 1 ? std::abs(s.ScaleW(x1)) : 0,
                           kind == 1 ? std::abs(s.ScaleH(y1)) : 0, r1, r2);
    }
    QPainter* p = s.Painter();
    if (!p) return false;
    bool inside = !noPen && s.pen->style == PS_INSIDEFRAME && w > 1;
    // The outline runs through the centres of the outer pixels: right and bottom exclusive.
    QRectF box(d.left(), d.top(), d.width() - 1, d.height() - 1);
    if (inside)
        box = QRectF(d).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    else if (w > 1)
        box.translate(0.5, 0.5);
    s.SetComposition(p, s.rop2);
    PrepareBackground(s, p);
    if (noPen)
        p->setPen(Qt::NoPen);
    else if (w <= 1)
        p->setPen(CosmeticPen(s));
    else
        p->setPen(WidePen(s, w, inside));
    // An arc is an open curve and has nothing to fill.
    bool fill = kind != 2 && !s.BrushIsNull(s.brush.get());
    p->setBrushOrigin(s.brushOrg.x, s.brushOrg.y);
    p->setBrush(fill ? s.MakeBrush(*s.brush) : QBrush(Qt::NoBrush));
    s.Touch(d.adjusted(-w, -w, w, w));
    if (kind == 0) {
        p->drawEllipse(box);
    } else if (kind == 1) {
        // The arguments are the full width and height of the corner ellipse while Qt wants radii:
        // 20 by 10 becomes 10 and 5.
        p->drawRoundedRect(box, std::abs(s.ScaleW(x1)) / 2.0, std::abs(s.ScaleH(y1)) / 2.0);
    } else {
        // Angles of the radials, turned into the ellipse's own parameter as Qt measures arcs.
        double cx = box.center().x(), cy = box.center().y();
        // The lower limit keeps both half axes above zero, so that a box one pixel wide or high
        // still yields usable angles.
        double ax = std::max(box.width() / 2.0, 0.5), ay = std::max(box.height() / 2.0, 0.5);
        auto angle = [&](int lx, int ly) {
            // dy is turned round because device rows grow downwards while angles are measured with
            // y upwards.
            double dx = s.Xd(lx) - cx, dy = cy - s.Yd(ly);
            if (dx == 0 && dy == 0) return 0.0;
            // Scaling by the opposite half axis gives the parameter of the ellipse rather than the
            // plain angle. With half axes 20 and 10, a point at offset (10, 10) gives atan2(200,
            // 100), about 63.4 degrees, not 45.
            return std::atan2(dy * ax, dx * ay) * 180.0 / M_PI;
        };
        double a1 = angle(x1, y1), a2 = angle(x2, y2);
        if (flipped) std::swap(a1, a2);
        // Brought into the range above 0 up to 360. From 90 to 0 gives -90 and then 270; two equal
        // angles give 360, the whole ellipse.
        double span = a2 - a1;
        while (span <= 0) span += 360.0;
        while (span > 360.0) span -= 360.0;
        // Qt counts arcs in sixteenths of a degree, so 90 degrees becomes 1440.
        int start16 = int(std::lround(a1 * 16)), span16 = int(std::lround(span * 16));
        if (kind == 2)
            p->drawArc(box, start16, span16);
        else if (kind == 3)
            p->drawPie(box, start16, span16);
        else
            p->drawChord(box, start16, span16);
    }
    return true;
}

bool DC::RoundRect(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight) {
    // The corner size travels in the place of the first radial point; DrawShape reads it as a size
    // for kind 1.
    return DrawShape(1, l, t, r, b, ellipseWidth, ellipseHeight, 0, 0);
}
bool DC::Ellipse(int l, int t, int r, int b) { return DrawShape(0, l, t, r, b, 0, 0, 0, 0); }
bool DC::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return DrawShape(2, l, t, r, b, x1, y1, x2, y2);
}
bool DC::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return DrawShape(3, l, t, r, b, x1, y1, x2, y2);
}
bool DC::Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return DrawShape(4, l, t, r, b, x1, y1, x2, y2);
}

// ---- fills ----

void DC::BrushFill(const Rect& r, HBRUSH brush) {
    DcState& s = S();
    QRect d = s.RectD(r.left, r.top, r.right, r.bottom);
    COLORREF sys = SysColorOfBrush(brush);
    // A system colour brush is recognised by its handle and needs no brush object; CLR_INVALID
    // means that it is an ordinary handle.
    if (sys != CLR_INVALID) {
        s.FillSolidDevice(d, s.DevColor(sys));
        return;
    }
    auto b = s.BrushOf(brush);
    // An unknown handle and a null brush both leave the image unchanged, without an error.
    if (!b || b->style == BS_NULL) return;
    if (b->style == BS_SOLID)
        s.FillSolidDevice(d, s.DevColor(b->color));
    else
        s.FillDeviceRect(d, s.MakeBrush(*b), QPainter::CompositionMode_SourceOver);
}

void DC::SolidFill(const Rect& r, COLORREF color) {
    DcState& s = S();
    Rect n = r;
    n.NormalizeRect();
    // The fill colour stays behind as the background colour of the DC. Callers that must not
    // change it, such as DrawEdge, save and restore it themselves.
    s.bkColor = color & 0x00FFFFFF;
    s.FillSolidDevice(s.RectD(n.left, n.top, n.right, n.bottom), s.DevColor(color));
}

void DC::FillRect(const Rect& r, HBRUSH brush) {
    if (s_->fixed) s_->Record(JoinRecord("FillRect", {r.left, r.top, r.right, r.bottom}));
    BrushFill(r, brush);
}

void DC::FrameRect(const Rect& r, HBRUSH brush) {
    if (s_->fixed) s_->Record(JoinRecord("FrameRect", {r.left, r.top, r.right, r.bottom}));
    if (r.IsRectEmpty()) return;
    // The top and bottom strips take the corners and the sides fit between them, so no pixel is
    // filled twice: a 5 by 4 frame has 5 + 5 + 2 + 2 = 14 pixels. The height and width tests drop
    // strips that would fall on one another.
    BrushFill(Rect(r.left, r.top, r.right, r.top + 1), brush);
    if (r.Height() > 1) BrushFill(Rect(r.left, r.bottom - 1, r.right, r.bottom), brush);
    if (r.Height() > 2) {
        BrushFill(Rect(r.left, r.top + 1, r.left + 1, r.bottom - 1), brush);
        if (r.Width() > 1) BrushFill(Rect(r.right - 1, r.top + 1, r.right, r.bottom - 1), brush);
    }
}

void DC::InvertRect(const Rect& r) {
    if (s_->fixed) s_->Record(JoinRecord("InvertRect", {r.left, r.top, r.right, r.bottom}));
    DcState& s = S();
    // The operation ignores the source colour, but the brush must not be empty, because
    // FillDeviceRect returns at once for NoBrush.
    s.FillDeviceRect(s.RectD(r.left, r.top, r.right, r.bottom), QBrush(Qt::white),
                     QPainter::RasterOp_NotDestination);
}

void DC::FillSolidRect(const Rect& r, COLORREF color) {
    if (s_->fixed)
        s_->Record(JoinRecord("FillSolidRect", {r.left, r.top, r.right, r.bottom}) +
                   base::Format(" %06X", unsigned(color & 0xFFFFFF)));
    SolidFill(r, color);
}

void DC::Draw3dRect(const Rect& r, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(r.left, r.top, r.Width(), r.Height(), topLeft, bottomRight);
}

void DC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    if (s_->fixed) s_->Record(JoinRecord("Draw3dRect", {x, y, x + cx, y + cy}));
    // The upper and left strips stop one pixel short, so the top right and bottom left corners
    // belong to bottomRight. The background colour is left at bottomRight.
    SolidFill(Rect(x, y, x + cx - 1, y + 1), topLeft);
    SolidFill(Rect(x, y, x + 1, y + cy - 1), topLeft);
    SolidFill(Rect(x + cx - 1, y, x + cx, y + cy), bottomRight);
    SolidFill(Rect(x, y + cy - 1, x + cx, y + cy), bottomRight);
}

bool DC::DrawEdge(Rect* rect, UINT edge, UINT flags) {
    if (!rect) return false;
    if (s_->fixed)
        s_->Record(JoinRecord(
            "DrawEdge", {rect->left, rect->top, rect->right, rect->bottom, int(edge), int(flags)}));
    constexpr int kShadow = 16, kHilight = 20, kDkShadow = 21, kLight = 22, kFace = 15, kFrame = 6,
                  kWindow = 5;
    // The rings are drawn on a copy that shrinks with each one; the caller's rectangle changes
    // just when BF_ADJUST asks for it.
    Rect r = *rect;
    COLORREF saveBk = s_->bkColor;
    // Draws one ring on the requested sides and then moves those sides in by one, so the outer
    // ring must come before the inner one. With all four sides and both rings, a 20 by 20 box
    // leaves 16 by 16.
    auto border = [&](COLORREF tl, COLORREF br) {
        if (r.IsRectEmpty()) return;
        if (flags & BF_LEFT) SolidFill(Rect(r.left, r.top, r.left + 1, r.bottom - 1), tl);
        if (flags & BF_TOP) SolidFill(Rect(r.left, r.top, r.right - 1, r.top + 1), tl);
        if (flags & BF_RIGHT) SolidFill(Rect(r.right - 1, r.top, r.right, r.bottom), br);
        if (flags & BF_BOTTOM) SolidFill(Rect(r.left, r.bottom - 1, r.right, r.bottom), br);
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    };
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    // BF_MONO wins over BF_FLAT when both are set.
    if (flags & BF_MONO) {
        if (outer) border(SysColor(kFrame), SysColor(kFrame));
        if (inner) border(SysColor(kWindow), SysColor(kWindow));
    } else if (flags & BF_FLAT) {
        if (outer) border(SysColor(kShadow), SysColor(kShadow));
        if (inner) border(SysColor(kFace), SysColor(kFace));
    } else {
        if (outer == BDR_RAISEDOUTER)
            border(SysColor(kLight), SysColor(kDkShadow));
        else if (outer == BDR_SUNKENOUTER)
            border(SysColor(kShadow), SysColor(kHilight));
        if (inner == BDR_RAISEDINNER)
            border(SysColor(kHilight), SysColor(kShadow));
        else if (inner == BDR_SUNKENINNER)
            border(SysColor(kDkShadow), SysColor(kLight));
    }
    // Fills what the rings have left over, so it has to come after them.
    if ((flags & BF_MIDDLE) && !r.IsRectEmpty()) SolidFill(r, SysColor(kFace));
    // Undoes the change of background colour made by the SolidFill calls above.
    s_->bkColor = saveBk;
    if (flags & BF_ADJUST) *rect = r;
    return true;
}

void DC::DrawFocusRect(const Rect& r) {
    DcState& s = S();
    if (s.fixed) s.Record(JoinRecord("DrawFocusRect", {r.left, r.top, r.right, r.bottom}));
    QRect d = s.RectD(r.left, r.top, r.right, r.bottom);
    if (d.isEmpty() || !s.pix) return;
    // PutPixel does not report changes, so the whole box is reported here.
    s.Touch(d);
    const int x0 = d.left(), y0 = d.top(), x1 = d.right(), y1 = d.bottom();
    // Every other pixel of the frame is inverted; each frame pixel is visited once.
    auto dot = [&](int x, int y) {
        // The dots depend on the device position and not on the corner of the box, so a second
        // call with the same rectangle flips the same pixels and removes the frame.
        if (((x + y) & 1) == 0) s.PutPixel(x, y, 0xFFFFFFFFu, R2_XORPEN);
    };
    for (int x = x0; x <= x1; ++x) dot(x, y0);
    // A box one row high has its top and bottom on the same row; going over it twice would cancel
    // the dots.
    if (y1 > y0)
        for (int x = x0; x <= x1; ++x) dot(x, y1);
    for (int y = y0 + 1; y < y1; ++y) {
        dot(x0, y);
        if (x1 > x0) dot(x1, y);
    }
}

void DC::DrawDragRect(const Rect& r, Size size, const Rect* last, Size lastSize, HBRUSH brush,
                      HBRUSH lastBrush) {
    DcState& s = S();
    if (s.fixed) s.Record(JoinRecord("DrawDragRect", {r.left, r.top, r.right, r.bottom}));
    HBRUSH halftone = 0;
    // Draws the ring by XOR, so repeating it with the same box, size and brush takes it away
    // again.
    auto frame = [&](const Rect& box, Size sz, HBRUSH b) {
        if (!b) {
            // Made at the first need, shared by both frames and deleted at the end of the method.
            if (!halftone) halftone = CreateHalftoneBrush();
            b = halftone;
        }
        auto br = LookupBrush(b);
        if (!br) return;
        QBrush qb = s.MakeBrush(*br);
        QRect d = s.RectD(box.left, box.top, box.right, box.bottom);
        int w = std::max(0, s.ScaleW(sz.cx)), h = std::max(0, s.ScaleH(sz.cy));
        // The ring is the box less its shrunken copy. If the border is wider than half the box the
        // copy is empty and the whole box is drawn; a border of 0 gives no ring at all.
        QRegion ring = QRegion(d).subtracted(QRegion(d.adjusted(w, h, -w, -h)));
        // The rectangles of a region do not overlap, so no pixel is flipped twice.
        for (const QRect& part : ring)
            s.FillDeviceRect(part, qb, QPainter::RasterOp_SourceXorDestination);
    };
    // The old frame is removed before the new one is drawn. If it was made with another brush, the
    // caller must pass that brush, since otherwise the current one is used for both.
    if (last) frame(*last, lastSize, lastBrush ? lastBrush : brush);
    frame(r, size, brush);
    if (halftone) ui::DeleteObject(halftone);
}

bool DC::FillRgn(HRGN rgn, HBRUSH brush) {
    DcState& s = S();
    auto rg = LookupRegion(rgn);
    if (!rg) return false;
    if (s.fixed) s.Record("FillRgn");
    QRegion d = s.MapRegion(rg->rgn);
    COLORREF sys = SysColorOfBrush(brush);
    QBrush qb;
    if (sys != CLR_INVALID) {
        qb = QBrush(QColor::fromRgb(s.DevColor(sys)));
    } else {
        auto b = LookupBrush(brush);
        if (!b) return false;
        qb = s.MakeBrush(*b);
    }
    // The pieces are filled with one brush, and the common brush origin keeps its pattern
    // continuous across them.
    for (const QRect& r : d) s.FillDeviceRect(r, qb, QPainter::CompositionMode_SourceOver);
    return true;
}

bool DC::FrameRgn(HRGN rgn, HBRUSH brush, int width, int height) {
    auto rg = LookupRegion(rgn);
    if (!rg || width <= 0 || height <= 0) return false;
    const QRegion& a = rg->rgn;
    // A pixel is inside if the region also holds the points width to its left and right and height
    // above and below. For a 10 by 10 square and a frame of 1 by 1 that leaves 8 by 8, and the
    // frame has 36 pixels. The distances are in logical units, before mapping.
    QRegion inner = a & a.translated(width, 0) & a.translated(-width, 0) & a.translated(0, height) &
                    a.translated(0, -height);
    // FillRgn takes a handle, so the frame needs a temporary region object, which is deleted
    // whether or not the fill succeeds.
    HRGN frame = CreateRectRgn(0, 0, 0, 0);
    if (auto f = LookupRegion(frame)) f->rgn = a.subtracted(inner);
    bool ok = FillRgn(frame, brush);
    ui::DeleteObject(frame);
    return ok;
}

bool DC::InvertRgn(HRGN rgn) {
    DcState& s = S();
    auto rg = LookupRegion(rgn);
    if (!rg) return false;
    // The pieces are disjoint, so each pixel is inverted once and a second call restores the
    // image.
    for (const QRect& r : s.MapRegion(rg->rgn))
        s.FillDeviceRect(r, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
    return true;
}

bool DC::PaintRgn(HRGN rgn) {
    DcState& s = S();
    auto rg = LookupRegion(rgn);
    if (!rg) return false;
    // Paints with the brush selected in the DC and follows rop2, unlike FillRgn. A null brush
    // counts as success.
    if (s.BrushIsNull(s.brush.get())) return true;
    QBrush qb = s.MakeBrush(*s.brush);
    for (const QRect& r : s.MapRegion(rg->rgn)) s.FillDeviceRect(r, qb, ModeOf(s.rop2));
    return true;
}

// ---- pixels ----

COLORREF DC::SetPixel(int x, int y, COLORREF color) {
    DcState& s = S();
    if (s.fixed) s.Record(JoinRecord("SetPixel", {x, y}) + base::Format(" %06X", unsigned(color)));
    int dx = s.Xd(x), dy = s.Yd(y);
    // A point outside the clip, or a target without pixels, is reported as CLR_INVALID and leaves
    // the image alone.
    if (!s.pix || !s.InClip(dx, dy)) return CLR_INVALID;
    std::uint32_t c = s.DevColor(color);
    // Stored directly, without regard to rop2.
    s.pix[qsizetype(dy) * s.stride + dx] = c;
    s.Touch(QRect(dx, dy, 1, 1));
    // Returns the colour as stored, which can differ from the one asked for if DevColor changed
    // it.
    return FromPixel(c);
}

bool DC::SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }

COLORREF DC::GetPixel(int x, int y) const {
    const DcState& s = S();
    int dx = s.Xd(x), dy = s.Yd(y);
    // The clip limits reading as well: a pixel that exists but is clipped away gives CLR_INVALID.
    if (!s.pix || !s.InClip(dx, dy)) return CLR_INVALID;
    return FromPixel(s.pix[qsizetype(dy) * s.stride + dx]);
}

}  // namespace ui
