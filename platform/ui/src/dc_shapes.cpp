// Ellipses, round rectangles, arcs, pies and chords with the one-pixel pen, rasterised here:
// the outline touches the four sides of the bounding box (right and bottom exclusive), it is
// thin and 8-connected, and outline and inside never share a pixel, so XOR drawing stays
// reversible.
#include <cmath>

#include "gdi_internal.h"

namespace ui::detail {

namespace {

// Row spans (inclusive, local x) of an ellipse of w x h pixels: pixel centres inside it, and
// never an empty row.
void EllipseSpans(int w, int h, std::vector<int>* sl, std::vector<int>* sr) {
    sl->resize(size_t(h));
    sr->resize(size_t(h));
    const double rx = w / 2.0, ry = h / 2.0;
    for (int k = 0; k < h; ++k) {
        double dy = (k + 0.5) - ry;
        double q = 1.0 - (dy * dy) / (ry * ry);
        double hx = q > 0 ? rx * std::sqrt(q) : 0.0;
        int a = int(std::ceil(rx - hx - 0.5 - 1e-9));
        int b = int(std::floor(rx + hx - 0.5 + 1e-9));
        if (a > b) {
            a = (w - 1) / 2;
            b = w / 2;
        }
        (*sl)[size_t(k)] = std::clamp(a, 0, w - 1);
        (*sr)[size_t(k)] = std::clamp(b, 0, w - 1);
    }
}

// Round rectangle: quarter ellipses of cw x ch in the corners.
void RoundRectSpans(int w, int h, int cw, int ch, std::vector<int>* sl, std::vector<int>* sr) {
    cw = std::clamp(cw, 1, w);
    ch = std::clamp(ch, 1, h);
    std::vector<int> el, er;
    EllipseSpans(cw, ch, &el, &er);
    sl->assign(size_t(h), 0);
    sr->assign(size_t(h), w - 1);
    for (int k = 0; k < h; ++k) {
        int e = -1;
        if (k < ch / 2)
            e = k;
        else if (h - 1 - k < ch / 2)
            e = ch - 1 - (h - 1 - k);
        if (e < 0) continue;
        (*sl)[size_t(k)] = el[size_t(e)];
        (*sr)[size_t(k)] = (w - cw) + er[size_t(e)];
    }
}

// Marks outline (2) and inside (1) of a shape given by its row spans.
void MarkSpans(int w, int h, const std::vector<int>& sl, const std::vector<int>& sr,
               std::vector<uint8_t>* mask) {
    mask->assign(size_t(w) * h, 0);
    for (int k = 0; k < h; ++k) {
        int a = sl[size_t(k)], b = sr[size_t(k)];
        uint8_t* row = mask->data() + size_t(k) * w;
        for (int x = a; x <= b; ++x) row[x] = 1;
        if (k == 0 || k == h - 1) {
            for (int x = a; x <= b; ++x) row[x] = 2;
            continue;
        }
        // the neighbour row towards the nearer edge is the narrower one
        int o = (2 * k < h - 1) ? k - 1 : (2 * k > h - 1 ? k + 1 : k - 1);
        int oa = sl[size_t(o)], ob = sr[size_t(o)];
        for (int x = a; x <= std::max(a, oa - 1); ++x) row[x] = 2;
        for (int x = std::min(b, ob + 1); x <= b; ++x) row[x] = 2;
    }
}

void MarkLine(int w, int h, int x0, int y0, int x1, int y1, std::vector<uint8_t>* mask) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int n = std::max(dx, dy), err = 0;
    int x = x0, y = y0;
    for (int i = 0; i <= n; ++i) {
        if (x >= 0 && y >= 0 && x < w && y < h) (*mask)[size_t(y) * w + x] = 2;
        if (dx >= dy) {
            x += sx;
            err += 2 * dy;
            if (err > dx) {
                y += sy;
                err -= 2 * dx;
            }
        } else {
            y += sy;
            err += 2 * dx;
            if (err > dy) {
                x += sx;
                err -= 2 * dy;
            }
        }
    }
}

}  // namespace

bool RasterShape(DcState& s, int kind, const QRect& box, int cw, int ch, QPoint r1, QPoint r2) {
    // kind: 0 ellipse, 1 round rectangle (cw x ch corners), 2 arc, 3 pie, 4 chord
    const bool noPen = !s.pen || s.pen->style == PS_NULL;
    const bool noBrush = kind == 2 || s.BrushIsNull(s.brush.get());
    if (!s.pix || (noPen && noBrush)) return true;
    QRect b = box;
    if (noPen) b.adjust(0, 0, -1, -1);  // without a pen the figure is one pixel smaller
    const int w = b.width(), h = b.height();
    if (w <= 0 || h <= 0) return true;
    if (qint64(w) * h > (qint64(1) << 26)) return false;

    std::vector<int> sl, sr;
    if (kind == 1)
        RoundRectSpans(w, h, cw, ch, &sl, &sr);
    else
        EllipseSpans(w, h, &sl, &sr);
    std::vector<uint8_t> mask;
    MarkSpans(w, h, sl, sr, &mask);

    if (kind >= 2) {
        const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
        const double ax = std::max(cx, 0.5), ay = std::max(cy, 0.5);
        auto angleOf = [&](double x, double y) {
            double a = std::atan2(cy - y, x - cx);
            return a < 0 ? a + 2 * M_PI : a;
        };
        double a1 = angleOf(r1.x() - b.left(), r1.y() - b.top());
        double a2 = angleOf(r2.x() - b.left(), r2.y() - b.top());
        double span = std::fmod(a2 - a1 + 4 * M_PI, 2 * M_PI);
        if (span < 1e-9) span = 2 * M_PI;
        auto inRange = [&](double a) {
            return std::fmod(a - a1 + 4 * M_PI, 2 * M_PI) <= span + 1e-9;
        };
        // where the radials meet the ellipse
        auto onEllipse = [&](double a) {
            double t = std::atan2(std::sin(a) * ax, std::cos(a) * ay);
            return QPoint(int(std::lround(cx + ax * std::cos(t))),
                          int(std::lround(cy - ay * std::sin(t))));
        };
        QPoint e1 = onEllipse(a1), e2 = onEllipse(a2);
        double mid = a1 + span / 2;
        double mx = cx + ax * std::cos(mid), my = cy - ay * std::sin(mid);
        double ex = e2.x() - e1.x(), ey = e2.y() - e1.y();
        double midSide = ex * (my - e1.y()) - ey * (mx - e1.x());
        for (int y = 0; y < h; ++y) {
            uint8_t* row = mask.data() + size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (!row[x]) continue;
                bool keep;
                if (kind == 4 && row[x] == 1) {
                    double side = ex * (y - e1.y()) - ey * (x - e1.x());
                    keep = span >= 2 * M_PI - 1e-9 || (side > 0) == (midSide > 0);
                } else {
                    keep = inRange(angleOf(x, y));
                }
                if (!keep) row[x] = 0;
                if (kind == 2 && row[x] == 1) row[x] = 0;
            }
        }
        if (span < 2 * M_PI - 1e-9) {
            if (kind == 3) {
                QPoint c(int(std::lround(cx)), int(std::lround(cy)));
                MarkLine(w, h, c.x(), c.y(), e1.x(), e1.y(), &mask);
                MarkLine(w, h, c.x(), c.y(), e2.x(), e2.y(), &mask);
            } else if (kind == 4) {
                MarkLine(w, h, e1.x(), e1.y(), e2.x(), e2.y(), &mask);
            }
        }
    }

    // paint: outline with the pen, inside with the brush, both through the raster operation
    if (noPen)
        for (auto& m : mask)
            if (m == 2) m = 1;
    const std::uint32_t penColor = noPen ? 0 : s.DevColor(s.pen->color);
    QImage tex;
    std::uint32_t solid = 0;
    if (!noBrush) {
        QBrush br = s.MakeBrush(*s.brush);
        if (br.style() == Qt::TexturePattern)
            tex = br.textureImage().convertToFormat(QImage::Format_ARGB32);
        else
            solid = br.color().rgb();
    }
    s.Touch(b);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = mask.data() + size_t(y) * w;
        const int py = b.top() + y;
        for (int x = 0; x < w; ++x) {
            uint8_t m = row[x];
            if (!m) continue;
            const int px = b.left() + x;
            if (!s.InClip(px, py)) continue;
            std::uint32_t c;
            if (m == 2) {
                c = penColor;
            } else {
                if (noBrush) continue;
                if (!tex.isNull()) {
                    int tw = tex.width(), th = tex.height();
                    int tx = ((px - s.brushOrg.x) % tw + tw) % tw;
                    int ty = ((py - s.brushOrg.y) % th + th) % th;
                    c = reinterpret_cast<const std::uint32_t*>(tex.constScanLine(ty))[tx];
                    if ((c >> 24) == 0) continue;  // a transparent hatch gap
                } else {
                    c = solid;
                }
            }
            std::uint32_t& d = s.pix[qsizetype(py) * s.stride + px];
            d = Rop2(s.rop2, d, c | 0xFF000000u);
        }
    }
    return true;
}

}  // namespace ui::detail
