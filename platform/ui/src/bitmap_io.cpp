// .bmp reading and writing, packed DIBs, other picture files and bitmap resources.
#include "ui/bitmap_io.h"

#include <QImageReader>
#include <cstring>

#include "base/file.h"
#include "base/text.h"
#include "gdi_internal.h"
#include "ui/system.h"

namespace ui {

using namespace detail;

namespace {

// Upper bound for width times height, 268,435,456 pixels, or 1 GiB at four bytes each. DecodeDib
// and LoadImageFile both apply it, and the 64-bit type keeps the comparison free of int overflow.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// Reads little-endian without a bounds check, like U32 below, so the caller must first have proved
// that the bytes lie inside `d`. The uint8_t casts stop a negative char from spreading its sign
// into the upper bits.
uint16_t U16(std::string_view d, size_t at) {
    return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}
uint32_t U32(std::string_view d, size_t at) {
    return uint32_t(uint8_t(d[at])) | (uint32_t(uint8_t(d[at + 1])) << 8) |
           (uint32_t(uint8_t(d[at + 2])) << 16) | (uint32_t(uint8_t(d[at + 3])) << 24);
}

void Put16(std::string* o, uint16_t v) {
    o->push_back(char(v & 0xFF));
    o->push_back(char(v >> 8));
}
void Put32(std::string* o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o->push_back(char((v >> (8 * i)) & 0xFF));
}

// Returns false so that bool functions can return its result directly; functions returning a
// handle use it with a comma expression that yields 0. A null `error` means the caller wants no
// text.
bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Extracts a channel through a bit mask and widens it to 8 bits.
struct Channel {
    // For the mask 0x7C00 the constructor finds shift 10 and bits 5.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m = 0) : mask(m) {
        // A zero mask must leave here: the first loop below would find no set bit and shift past
        // bit 31.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint32_t Get(uint32_t v) const {
        // An absent channel yields 0. DecodeDib therefore tests the alpha mask itself, since a
        // missing alpha must mean 255 there.
        if (!mask) return 0;
        uint32_t c = (v & mask) >> shift;
        // Wide channels keep their top eight bits; a 10-bit value loses its lowest two.
        if (bits >= 8) return c >> (bits - 8);
        // replicate the high bits into the low ones (5 bits: abcde -> abcdeabc)
        uint32_t out = 0;
        int filled = 0;
        // Appends copies of the value until at least eight bits are filled, then drops the surplus
        // at the bottom. The 5-bit value 22 (10110) becomes 1011010110 after two rounds, and
        // shifting right by 2 gives 10110101, or 181. Full scale 31 gives 255 and 0 stays 0.
        while (filled < 8) {
            out = (out << bits) | c;
            filled += bits;
        }
        return out >> (filled - 8);
    }
};

// Decodes a DIB whose info header starts at `hdr` within `data`; `pixelsAt` is the offset of
// the pixel rows when the file header names it, 0 to compute it.
QImage DecodeDib(std::string_view data, size_t hdr, size_t pixelsAt, std::string* error) {
    // Stores the message and returns a null image, which the callers in this file turn into a 0
    // handle.
    auto fail = [&](const char* text) {
        Fail(error, text);
        return QImage();
    };
    // Has to precede the size read below, and it also guarantees that `data.size() - hdr` in the
    // later check cannot wrap around.
    if (data.size() < hdr + 4) return fail("bitmap header is truncated");
    uint32_t hsize = U32(data, hdr);
    // Two layouts are accepted: the 12-byte core header with 16-bit sizes, and headers of 40 bytes
    // or more with 32-bit sizes. The fields read below lie within these minimum lengths.
    if (hsize != 12 && hsize < 40) return fail("unknown bitmap header size");
    if (hsize > data.size() - hdr) return fail("bitmap header is truncated");
    int64_t width, height;
    uint16_t planes, bpp;
    uint32_t compression = BI_RGB, clrUsed = 0;
    bool core = hsize == 12;
    if (core) {
        // In the core header the width is read as unsigned and the height as signed, so a negative
        // height can mark top-down rows there too.
        width = U16(data, hdr + 4);
        height = int16_t(U16(data, hdr + 6));
        planes = U16(data, hdr + 8);
        bpp = U16(data, hdr + 10);
    } else {
        width = int32_t(U32(data, hdr + 4));
        height = int32_t(U32(data, hdr + 8));
        planes = U16(data, hdr + 12);
        bpp = U16(data, hdr + 14);
        compression = U32(data, hdr + 16);
        clrUsed = U32(data, hdr + 32);
    }
    if (planes != 1) return fail("bitmap has more than one plane");
    if (width <= 0 || height == 0 || height == INT32_MIN) return fail("bitmap size is invalid");
    bool topDown = height < 0;
    // From here `rows` is positive and the sign lives on in `topDown`. Both factors of the product
    // below stay under 2^31, so it fits in 64 bits.
    int64_t rows = topDown ? -height : height;
    if (width * rows > kMaxPixels) return fail("bitmap is too large");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail("unsupported bits per pixel");
    if (compression == BI_RLE8 || compression == BI_RLE4)
        return fail("compressed bitmaps are not supported");
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return fail("unsupported bitmap compression");

    // `pos` walks past the header, then the masks, then the colour table. Each step is checked
    // against the data size before it is taken, so `data.size() - pos` does not go below zero.
    size_t pos = hdr + hsize;
    // colour masks
    Channel r(0x00FF0000), g(0x0000FF00), b(0x000000FF), a;
    // Without explicit masks, 16-bit pixels are five bits per channel with the top bit unused. The
    // 8-bit masks set above serve 32-bit pixels.
    if (bpp == 16) {
        r = Channel(0x7C00);
        g = Channel(0x03E0);
        b = Channel(0x001F);
    }
    if (compression == BI_BITFIELDS) {
        size_t at = pos;
        // Headers of 52 bytes or more hold the masks within themselves, so `pos` is already right.
        // With shorter headers the three masks follow the header, and `pos` must step over their
        // 12 bytes.
        if (hsize >= 52) {
            at = hdr + 40;  // masks inside the longer headers
        } else {
            if (data.size() - pos < 12) return fail("bitmap colour masks are truncated");
            pos += 12;
        }
        r = Channel(U32(data, at));
        g = Channel(U32(data, at + 4));
        b = Channel(U32(data, at + 8));
        // The alpha mask is the fourth one, at offset 52, so it needs a header of at least 56
        // bytes. Otherwise `a` keeps its zero mask and the pixels count as opaque.
        if (hsize >= 56) a = Channel(U32(data, hdr + 52));
    }
    // colour table
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        uint64_t maxColors = uint64_t(1) << bpp;
        // A count of 0 stands for the full table, 256 entries at 8 bits per pixel. A smaller count
        // is allowed, which is why pixel indexes are checked against the palette size later.
        uint64_t count = clrUsed ? clrUsed : maxColors;
        if (count > maxColors) return fail("bitmap colour count is invalid");
        // Core headers use three-byte entries, the others four bytes with the last one ignored.
        size_t entry = core ? 3 : 4;
        if (count * entry > data.size() - pos) return fail("bitmap colour table is truncated");
        palette.resize(size_t(count));
        for (size_t i = 0; i < count; ++i) {
            size_t at = pos + i * entry;
            // Entries are stored blue, green, red: the bytes 10 20 30 (hex) become 0xFF302010.
            palette[i] = 0xFF000000u | (uint32_t(uint8_t(data[at + 2])) << 16) |
                         (uint32_t(uint8_t(data[at + 1])) << 8) | uint8_t(data[at]);
        }
        pos += size_t(count) * entry;
    } else if (!core && clrUsed) {
        // a table that true-colour files may carry is skipped
        if (uint64_t(clrUsed) * 4 > data.size() - pos)
            return fail("bitmap colour table is truncated");
        pos += size_t(clrUsed) * 4;
    }
    if (pixelsAt) {
        // A stated offset replaces the computed position, so gaps before the pixels are allowed,
        // but it may not point into the header. An offset equal to the data size passes here and
        // then fails the pixel length check, because at least one row is needed.
        if (pixelsAt < hdr + hsize || pixelsAt > data.size())
            return fail("bitmap pixel offset is invalid");
        pos = pixelsAt;
    }
    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits take 120 bits, (120 +
    // 31) / 32 = 4 words, so 16 bytes.
    uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    if (stride * uint64_t(rows) > data.size() - pos) return fail("bitmap pixels are truncated");

    QImage img(int(width), int(rows), QImage::Format_ARGB32);
    if (img.isNull()) return fail("not enough memory for the bitmap");
    // These flags are updated for 32-bit pixels and decide afterwards whether the fourth byte is
    // real alpha.
    bool anyAlpha = false, allOpaque = true;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(data.data()) + pos;
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* s = base + size_t(y) * stride;
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(int(topDown ? y : rows - 1 - y)));
        for (int64_t x = 0; x < width; ++x) {
            uint32_t px;
            switch (bpp) {
                case 1:
                case 4:
                case 8: {
                    // The leftmost pixel sits in the highest bits of its byte: the upper nibble at
                    // 4 bits per pixel, bit 7 at 1 bit per pixel.
                    unsigned idx;
                    if (bpp == 8)
                        idx = s[x];
                    else if (bpp == 4)
                        idx = (s[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
                    else
                        idx = (s[x / 8] >> (7 - (x & 7))) & 1;
                    // An index past a shortened colour table gives opaque black instead of reading
                    // beyond the vector.
                    px = idx < palette.size() ? palette[idx] : 0xFF000000u;
                    break;
                }
                case 16: {
                    uint32_t v = uint32_t(s[2 * x]) | (uint32_t(s[2 * x + 1]) << 8);
                    px = 0xFF000000u | (r.Get(v) << 16) | (g.Get(v) << 8) | b.Get(v);
                    break;
                }
                case 24:
                    px = 0xFF000000u | (uint32_t(s[3 * x + 2]) << 16) |
                         (uint32_t(s[3 * x + 1]) << 8) | s[3 * x];
                    break;
                default: {
                    const uint8_t* q = s + 4 * x;
                    uint32_t v = uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) |
                                 (uint32_t(q[3]) << 24);
                    // With masks, alpha comes from the alpha mask, or is 255 when there is none.
                    // Without masks the fourth byte is taken as it stands, and the check after the
                    // loop decides whether it means anything.
                    uint32_t al = compression == BI_BITFIELDS ? (a.mask ? a.Get(v) : 0xFF) : q[3];
                    if (al) anyAlpha = true;
                    if (al != 0xFF) allOpaque = false;
                    px = (al << 24) | (r.Get(v) << 16) | (g.Get(v) << 8) | b.Get(v);
                    break;
                }
            }
            row[x] = px;
        }
    }
    // If the alpha values are all 0, the fourth byte is treated as unused and the image as opaque;
    // taken literally it would be invisible. If they are all 255 there is no transparency to keep.
    // Only a mixture, or a uniform value in between, takes this branch.
    if (bpp == 32 && anyAlpha && !allOpaque) {
        // Pixels with alpha are taken as premultiplied (what AlphaBlend expects); colour
        // channels above alpha are clipped so that the image stays valid.
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                uint32_t p = row[x], al = p >> 24;
                // For 0x80FF4020 the red 0xFF is cut to the alpha 0x80, while green and blue are
                // already below it, giving 0x80804020.
                uint32_t rr = std::min((p >> 16) & 0xFF, al), gg = std::min((p >> 8) & 0xFF, al),
                         bb = std::min(p & 0xFF, al);
                row[x] = (al << 24) | (rr << 16) | (gg << 8) | bb;
            }
        }
        // Relabels the format without converting pixels. A convertToFormat call here would
        // multiply the colours by alpha a second time.
        return img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied) ? img : QImage();
    }
    // opaque: force the alpha byte
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) row[x] |= 0xFF000000u;
    }
    img.reinterpretAsFormat(QImage::Format_RGB32);
    return img;
}

// The pixels of a bitmap as an image of its own format, or null.
QImage ImageOf(HBITMAP bitmap) {
    // The QImage is returned by value and shares its pixels until one side writes, so a caller may
    // convert its copy without altering the registered bitmap.
    auto b = LookupBitmap(bitmap);
    return b ? b->image : QImage();
}

}  // namespace

HBITMAP DecodeBitmapFile(std::string_view bytes, std::string* error) {
    // The file header takes 14 bytes and the smallest info header 12, so the signature and the
    // offset field read below are present.
    if (bytes.size() < 14 + 12) return Fail(error, "bitmap file is truncated"), 0;
    if (bytes[0] != 'B' || bytes[1] != 'M') return Fail(error, "not a bitmap file"), 0;
    // The pixel offset is stored at byte 10. A 0 there makes DecodeDib derive the position from
    // the header, masks and colour table.
    uint32_t off = U32(bytes, 10);
    QImage img = DecodeDib(bytes, 14, off ? off : 0, error);
    if (img.isNull()) return 0;
    return RegisterBitmap(std::move(img), false, 32);
}

// A packed DIB has no file header: the info header starts at byte 0 and no pixel offset is given,
// so the pixels must directly follow the header, masks and colour table.
HBITMAP CreateBitmapFromPackedDib(std::string_view dib, std::string* error) {
    QImage img = DecodeDib(dib, 0, 0, error);
    if (img.isNull()) return 0;
    return RegisterBitmap(std::move(img), false, 32);
}

HBITMAP LoadBitmapFile(std::string_view path, std::string* error) {
    std::string bytes;
    base::FileError err;
    if (!base::ReadWholeFile(path, &bytes, &err)) {
        if (error) *error = err.Describe();
        return 0;
    }
    return DecodeBitmapFile(bytes, error);
}

// Writes a 40-byte header and bottom-up rows at 24 or 32 bits. An unknown handle or another depth
// gives an empty string, which EncodeBitmapFile passes on and SaveBitmapFile reports as an error.
std::string PackDib(HBITMAP bitmap, int bitsPerPixel) {
    QImage img = ImageOf(bitmap);
    if (img.isNull() || (bitsPerPixel != 24 && bitsPerPixel != 32)) return std::string();
    bool alpha = img.format() == QImage::Format_ARGB32_Premultiplied;
    // The row loop reads pixels as 32-bit words, so images of other depths are converted first.
    if (img.depth() != 32) img = img.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const size_t stride = ((size_t(w) * bitsPerPixel + 31) / 32) * 4;
    std::string out;
    out.reserve(44 + stride * h);
    Put32(&out, 40);
    Put32(&out, uint32_t(w));
    // A positive height declares bottom-up rows, which is why the loop below runs from h - 1 down
    // to 0.
    Put32(&out, uint32_t(h));
    Put16(&out, 1);
    Put16(&out, uint16_t(bitsPerPixel));
    Put32(&out, BI_RGB);
    Put32(&out, uint32_t(stride * h));
    Put32(&out, 3780);  // 96 dpi in pixels per metre
    Put32(&out, 3780);
    Put32(&out, 0);
    Put32(&out, 0);
    if (bitsPerPixel == 32) Put32(&out, 0);  // the colour slot the readers of our files expect
    // The buffer is reused for each row. Its padding bytes past the last pixel are not written in
    // the loop, so they keep the zeros set here.
    std::string row(stride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        const auto* s = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            uint32_t p = s[x];
            char* d = row.data() + size_t(x) * (bitsPerPixel / 8);
            d[0] = char(p & 0xFF);
            d[1] = char((p >> 8) & 0xFF);
            d[2] = char((p >> 16) & 0xFF);
            // Images without alpha get 0 in the fourth byte. DecodeDib reads an all-zero alpha as
            // opaque, so they come back opaque.
            if (bitsPerPixel == 32) d[3] = alpha ? char(p >> 24) : 0;
        }
        out += row;
    }
    return out;
}

std::string EncodeBitmapFile(HBITMAP bitmap, int bitsPerPixel) {
    std::string dib = PackDib(bitmap, bitsPerPixel);
    if (dib.empty()) return dib;
    std::string out;
    out.reserve(14 + dib.size());
    out += "BM";
    Put32(&out, uint32_t(14 + dib.size()));
    Put16(&out, 0);
    Put16(&out, 0);
    // The pixels start after 14 + 40 = 54 bytes, or at 58 when PackDib has added its four-byte
    // colour slot at 32 bits. The two functions must agree on this.
    Put32(&out, bitsPerPixel == 32 ? 58 : 54);
    out += dib;
    return out;
}

bool SaveBitmapFile(HBITMAP bitmap, std::string_view path, int bitsPerPixel, std::string* error) {
    // Encoding comes first, so an invalid handle or depth fails before the target path is touched.
    std::string bytes = EncodeBitmapFile(bitmap, bitsPerPixel);
    if (bytes.empty()) return Fail(error, "no bitmap to save");
    base::FileError err;
    if (!base::AtomicReplaceFile(path, bytes, &err)) {
        if (error) *error = err.Describe();
        return false;
    }
    return true;
}

HBITMAP LoadImageFile(std::string_view path, std::string* error) {
    std::string bytes;
    base::FileError err;
    if (!base::ReadWholeFile(path, &bytes, &err)) {
        if (error) *error = err.Describe();
        return 0;
    }
    // Chosen by content, not by file extension. Bitmap files go through this file's own decoder so
    // that its alpha rules and error texts apply to them as well.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return DecodeBitmapFile(bytes, error);
    QImage img = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
    if (img.isNull()) return Fail(error, "unreadable picture file"), 0;
    if (qint64(img.width()) * img.height() > kMaxPixels)
        return Fail(error, "picture is too large"), 0;
    // Leaves one of the two 32-bit formats that the decoders here also produce, so code that walks
    // rows as uint32_t can rely on them.
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
    return RegisterBitmap(std::move(img), false, 32);
}

// Recolours the bitmap in place, comparing exact colours with the alpha byte ignored. The rows are
// walked as 32-bit pixels, so the bitmap must have that depth.
void MapBitmap3DColors(HBITMAP bitmap) {
    auto b = LookupBitmap(bitmap);
    if (!b) return;
    const uint32_t shadow = ToPixel(GetSysColor(COLOR_3DSHADOW));
    const uint32_t face = ToPixel(GetSysColor(COLOR_3DFACE));
    const uint32_t light = ToPixel(GetSysColor(COLOR_3DLIGHT));
    QImage& img = b->image;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            uint32_t c = row[x] & 0xFFFFFF;
            // The else-if chain tests the value read before any change, so a pixel just set to a
            // system colour is not mapped again.
            if (c == 0x808080)
                row[x] = shadow;
            else if (c == 0xC0C0C0)
                row[x] = face;
            else if (c == 0xDFDFDF)
                row[x] = light;
        }
    }
}

HBITMAP BitmapFromPixelImage(const PixelImage& image) {
    if (!image.IsValid()) return 0;
    QImage img(image.width, image.height, QImage::Format_ARGB32);
    if (img.isNull()) return 0;
    bool opaque = true;
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < image.width; ++x) {
            // Source pixels carry colours not yet multiplied by alpha, so the conversion below
            // does the multiplying: 0x80FF0000 becomes 0x80800000. DecodeDib differs in that it
            // takes mixed alpha as premultiplied already.
            row[x] = image.At(x, y);
            if ((row[x] >> 24) != 0xFF) opaque = false;
        }
    }
    img = img.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    return RegisterBitmap(std::move(img), false, 32);
}

// A null module falls back to the handle from GetResourceHandle. The result is 0 if there is no
// module, no picture with that id, or no bitmap could be made.
HBITMAP LoadBitmap(HINSTANCE module, UINT id, bool map3DColors) {
    if (!module) module = GetResourceHandle();
    if (!module) return 0;
    const PixelImage* pic = module->FindBitmap(id);
    if (!pic) return 0;
    HBITMAP h = BitmapFromPixelImage(*pic);
    // The mapping works on the newly made bitmap, so the resource picture keeps its colours for
    // later loads.
    if (h && map3DColors) MapBitmap3DColors(h);
    return h;
}

}  // namespace ui
