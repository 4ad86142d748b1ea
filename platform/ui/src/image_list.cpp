// Image lists and icons made from pictures.
#include "ui/image_list.h"

#include <vector>

#include "gdi_internal.h"
#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui {

using namespace detail;

namespace {

// Fills the top byte of a handle, which tells icons made here from resource icons. It must be
// taken off before a lookup in the handle table.
constexpr HICON kIconTag = HICON(0x7E) << 56;

// A resource icon's picture as an image with alpha.
QImage ResourceIconImage(HICON icon) {
    const PixelImage* pic = GetIconImage(icon);
    if (!pic || !pic->IsValid()) return QImage();
    // The pixels go in with plain alpha and are converted once at the end; writing them straight
    // into a premultiplied image would give wrong colours at partial alpha.
    QImage img(pic->width, pic->height, QImage::Format_ARGB32);
    for (int y = 0; y < pic->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < pic->width; ++x) row[x] = pic->At(x, y);
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Colour pixels with a monochrome mask (white = transparent) as one image with alpha.
QImage Masked(const QImage& color, const QImage* mask) {
    // After the conversion a pixel of 0 is fully transparent, which is what the mask loop writes.
    QImage img = color.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!mask) return img;
    for (int y = 0; y < img.height() && y < mask->height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        auto* m = reinterpret_cast<const uint32_t*>(mask->constScanLine(y));
        // Pixels beyond the edge of a smaller mask keep their colour.
        for (int x = 0; x < img.width() && x < mask->width(); ++x)
            if (m[x] & 0xFFFFFF) row[x] = 0;
    }
    return img;
}

}  // namespace

// Icons live in the handle table under their own tag.
HICON detail::RegisterIcon(QImage image, Point hotspot) {
    if (image.isNull()) return 0;
    auto ic = std::make_shared<IconObj>();
    // Icon pictures are kept premultiplied, whatever format the caller had.
    ic->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ic->hotspot = hotspot;
    return RegisterObject(std::move(ic)) | kIconTag;
}

namespace {

std::shared_ptr<IconObj> OwnIcon(HICON icon) {
    if ((icon & kIconTag) != kIconTag) return nullptr;
    return LookupIcon(icon & ~kIconTag);
}

}  // namespace

// Icons from the handle table are tried first, then resource icons. A handle known to neither
// gives a null image, which callers test for.
QImage detail::IconImage(HICON icon) {
    if (auto ic = OwnIcon(icon)) return ic->image;
    return ResourceIconImage(icon);
}

HICON CreateIconFromBitmaps(HBITMAP color, HBITMAP mask) {
    auto c = LookupBitmap(color);
    if (!c) return 0;
    // The mask is optional: without one the colour picture is taken as it is.
    auto m = LookupBitmap(mask);
    return RegisterIcon(Masked(c->image, m ? &m->image : nullptr), Point());
}

HICON CopyIcon(HICON icon) {
    QImage img = IconImage(icon);
    // The copy has pixels of its own and a tagged handle, even when the source is a resource icon,
    // so DestroyIcon accepts it.
    return img.isNull() ? 0 : RegisterIcon(img.copy(), Point());
}

bool DestroyIcon(HICON icon) {
    // Resource icons are not in the handle table and are refused.
    if (!OwnIcon(icon)) return false;
    return DeleteObject(icon & ~kIconTag);
}

Size GetIconSize(HICON icon) {
    QImage img = IconImage(icon);
    return Size(img.width(), img.height());
}

// ---- image lists ----

struct ImageList::Impl {
    // The size of one image. Create accepts only positive values, so Add can divide by cx.
    int cx = 0, cy = 0;
    UINT flags = 0;
    // CLR_NONE means no background: images are then drawn transparent whatever the style says.
    COLORREF bk = CLR_NONE;
    std::vector<QImage> images;  // ARGB32_Premultiplied, transparent where masked

    // Cuts one image out of a horizontal strip: with cx 16, index 2 takes the columns 32 to 47. A
    // bitmap mask is read at the same position as the strip.
    QImage Cell(const QImage& src, int index, COLORREF maskColor, const QImage* mask) const {
        QImage cell(cx, cy, QImage::Format_ARGB32_Premultiplied);
        // What the source does not cover stays opaque black.
        cell.fill(0xFF000000u);
        QRect from(index * cx, 0, cx, cy);
        for (int y = 0; y < cy && y < src.height(); ++y) {
            auto* d = reinterpret_cast<uint32_t*>(cell.scanLine(y));
            auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
            const uint32_t* m = mask && y < mask->height()
                                    ? reinterpret_cast<const uint32_t*>(mask->constScanLine(y))
                                    : nullptr;
            for (int x = 0; x < cx; ++x) {
                int sx = from.left() + x;
                if (sx >= src.width()) break;
                uint32_t p = s[sx];
                // Other formats are taken as opaque, since their top byte need not hold an alpha
                // that fits the premultiplied cell.
                if (src.format() != QImage::Format_ARGB32_Premultiplied) p |= 0xFF000000u;
                bool transparent = false;
                // In a list without ILC_MASK neither the mask nor the key colour has an effect. A
                // bitmap mask wins over the key colour.
                if (flags & ILC_MASK) {
                    if (m)
                        transparent = sx < mask->width() && (m[sx] & 0xFFFFFF) != 0;
                    else if (maskColor != CLR_NONE)
                        transparent = (p & 0xFFFFFF) == (ToPixel(maskColor) & 0xFFFFFF);
                }
                d[x] = transparent ? 0u : p;
            }
        }
        return cell;
    }
};

ImageList::ImageList() = default;
ImageList::~ImageList() = default;

bool ImageList::Create(int cx, int cy, UINT flags, int initial, int /*grow*/) {
    if (cx <= 0 || cy <= 0) return false;
    // An earlier list of this object is dropped here, with its images.
    d_ = std::make_unique<Impl>();
    d_->cx = cx;
    d_->cy = cy;
    d_->flags = flags;
    // Reserving is only a saving of later moves, so the hint is capped; the list can grow past
    // 4096.
    if (initial > 0) d_->images.reserve(size_t(std::min(initial, 4096)));
    return true;
}

bool ImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
    HBITMAP bmp = LoadBitmap(nullptr, bitmapId);
    if (!bmp) return false;
    // The images are as high as the bitmap: a strip of 64 by 16 with cx 16 gives four images of 16
    // by 16.
    Size sz = GetBitmapDimension(bmp);
    bool ok = Create(cx, sz.cy, ILC_COLOR32 | (mask != CLR_NONE ? UINT(ILC_MASK) : 0u), 0, grow) &&
              Add(bmp, mask) >= 0;
    // The cells hold copies of the pixels, so the bitmap can go at once.
    DeleteObject(bmp);
    // A failed Add leaves an empty list behind; dropping it makes IsCreated answer false.
    if (!ok) d_.reset();
    return ok;
}

bool ImageList::Create(const ImageList& other) {
    if (!other.d_) return false;
    // The copied images share pixels until one side writes, so the lists change independently.
    d_ = std::make_unique<Impl>(*other.d_);
    return true;
}

bool ImageList::DeleteImageList() {
    bool had = d_ != nullptr;
    d_.reset();
    return had;
}

bool ImageList::IsCreated() const { return d_ != nullptr; }

int ImageList::Add(HBITMAP bitmap, COLORREF mask) {
    auto b = LookupBitmap(bitmap);
    if (!d_ || !b) return -1;
    // A rest narrower than one image is dropped: 70 pixels at cx 16 make 4 images. A strip
    // narrower than cx is refused.
    int n = b->image.width() / d_->cx;
    if (n <= 0) return -1;
    // The result is the index of the first new image; the others follow it in strip order.
    int first = int(d_->images.size());
    for (int i = 0; i < n; ++i) d_->images.push_back(d_->Cell(b->image, i, mask, nullptr));
    return first;
}

int ImageList::Add(HBITMAP bitmap, HBITMAP mask) {
    auto b = LookupBitmap(bitmap);
    if (!d_ || !b) return -1;
    // When no mask is found the images stay unmasked, as no key colour is passed either.
    auto m = LookupBitmap(mask);
    int n = b->image.width() / d_->cx;
    if (n <= 0) return -1;
    int first = int(d_->images.size());
    for (int i = 0; i < n; ++i)
        d_->images.push_back(d_->Cell(b->image, i, CLR_NONE, m ? &m->image : nullptr));
    return first;
}

int ImageList::Add(HICON icon) {
    QImage img = IconImage(icon);
    if (!d_ || img.isNull()) return -1;
    // The icon is stretched to the cell without keeping its proportions. The fast mode picks
    // nearest pixels and so blends no edge colours.
    d_->images.push_back(img.scaled(d_->cx, d_->cy, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return int(d_->images.size()) - 1;
}

bool ImageList::Replace(int index, HBITMAP bitmap, HBITMAP mask) {
    auto b = LookupBitmap(bitmap);
    if (!d_ || !b || index < 0 || index >= int(d_->images.size())) return false;
    auto m = LookupBitmap(mask);
    // Only the first cell of the bitmap is used, even if it is wider.
    d_->images[size_t(index)] = d_->Cell(b->image, 0, CLR_NONE, m ? &m->image : nullptr);
    return true;
}

int ImageList::Replace(int index, HICON icon) {
    if (!d_) return -1;
    // Index -1 appends instead of replacing and returns the new index.
    if (index == -1) return Add(icon);
    QImage img = IconImage(icon);
    if (img.isNull() || index < 0 || index >= int(d_->images.size())) return -1;
    d_->images[size_t(index)] =
        img.scaled(d_->cx, d_->cy, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return index;
}

bool ImageList::Remove(int index) {
    if (!d_) return false;
    // Index -1 empties the list but keeps it created, with its size and flags.
    if (index == -1) {
        d_->images.clear();
        return true;
    }
    if (index < 0 || index >= int(d_->images.size())) return false;
    // The images behind it move down by one, so indexes kept by callers shift.
    d_->images.erase(d_->images.begin() + index);
    return true;
}

int ImageList::GetImageCount() const { return d_ ? int(d_->images.size()) : 0; }

bool ImageList::SetImageCount(int count) {
    if (!d_ || count < 0) return false;
    QImage blank(d_->cx, d_->cy, QImage::Format_ARGB32_Premultiplied);
    blank.fill(0xFF000000u);
    // A smaller count cuts images off the end; a larger one appends opaque black ones, to be
    // filled by Replace.
    d_->images.resize(size_t(count), blank);
    return true;
}

bool ImageList::GetIconSize(int* cx, int* cy) const {
    if (!d_) return false;
    if (cx) *cx = d_->cx;
    if (cy) *cy = d_->cy;
    return true;
}

Size ImageList::GetIconSize() const { return d_ ? Size(d_->cx, d_->cy) : Size(); }

COLORREF ImageList::SetBkColor(COLORREF color) {
    if (!d_) return CLR_NONE;
    COLORREF old = d_->bk;
    d_->bk = color;
    return old;
}

COLORREF ImageList::GetBkColor() const { return d_ ? d_->bk : CLR_NONE; }

bool ImageList::Draw(DC* dc, int index, Point pt, UINT style) const {
    return DrawEx(dc, index, pt, Size(), style);
}

bool ImageList::DrawEx(DC* dc, int index, Point pt, Size size, UINT style) const {
    if (!d_ || !dc || index < 0 || index >= int(d_->images.size())) return false;
    // Shares its pixels with the list; the background below is painted into a new image, so the
    // stored one stays as it is.
    QImage img = d_->images[size_t(index)];
    bool transparent = (style & ILD_TRANSPARENT) || d_->bk == CLR_NONE;
    if (!transparent && (d_->flags & ILC_MASK)) {
        // masked pixels take the list's background colour
        QImage filled(img.size(), QImage::Format_ARGB32_Premultiplied);
        filled.fill(ToPixel(d_->bk));
        QPainter p(&filled);
        p.drawImage(0, 0, img);
        // The painter has to finish before the image it paints on is handed on.
        p.end();
        img = filled;
    }
    DcState* s = DcAccess::Of(dc);
    if (s->fixed) s->Record(JoinRecord("ImageList", {index, pt.x, pt.y}));
    return DrawPicture(*s, pt.x, pt.y, size.cx, size.cy, img);
}

bool ImageList::DrawDisabled(DC* dc, int index, Point pt) const {
    if (!d_ || !dc || index < 0 || index >= int(d_->images.size())) return false;
    const QImage& src = d_->images[size_t(index)];
    // Dark pixels of the image become a shadow, with a highlight one pixel down and right.
    QImage shadow(src.width() + 1, src.height() + 1, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(0u);
    const uint32_t hi = ToPixel(GetSysColor(COLOR_3DHILIGHT));
    const uint32_t sh = ToPixel(GetSysColor(COLOR_3DSHADOW));
    // The highlight goes first, so that the shadow covers it where the two overlap.
    for (int pass = 0; pass < 2; ++pass) {
        int off = pass == 0 ? 1 : 0;
        for (int y = 0; y < src.height(); ++y) {
            auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
            auto* d = reinterpret_cast<uint32_t*>(shadow.scanLine(y + off));
            for (int x = 0; x < src.width(); ++x) {
                uint32_t p = s[x];
                // Pixels less than half opaque leave no mark.
                if ((p >> 24) < 0x80) continue;
                // Weighted brightness from 0 to 255. A grey of 128 gives 128 and is drawn; a grey
                // of 200 gives 200, over the limit of 192, and is left out.
                int lum = (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100;
                if (lum < 0xC0) d[x + off] = pass == 0 ? hi : sh;
            }
        }
    }
    DcState* s = DcAccess::Of(dc);
    if (s->fixed) s->Record(JoinRecord("ImageListDisabled", {index, pt.x, pt.y}));
    return DrawPicture(*s, pt.x, pt.y, 0, 0, shadow);
}

HICON ImageList::ExtractIcon(int index) const {
    if (!d_ || index < 0 || index >= int(d_->images.size())) return 0;
    return RegisterIcon(d_->images[size_t(index)].copy(), Point());
}

}  // namespace ui
