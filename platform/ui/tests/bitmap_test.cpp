// .bmp files and packed DIBs: the layouts we write, the depths and orientations we read, and
// damaged files that must fail cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "dc_test_util.h"
#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/system.h"

namespace {

using namespace ui;

// Copies the bytes because header fields such as those at 2, 10 and 14 are not aligned for a
// direct read. The value is taken in the machine's byte order, which must be little-endian to
// match the file; the caller keeps at + 4 within the string.
uint32_t U32(const std::string& d, size_t at) {
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}

// Appends in the machine's byte order, which gives the file's little-endian layout on a
// little-endian machine.
void Put16(std::string* o, uint16_t v) { o->append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string* o, uint32_t v) { o->append(reinterpret_cast<const char*>(&v), 4); }

// A .bmp file made byte by byte: header fields as given, then the palette and the rows.
std::string MakeBmp(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                    const std::string& palette, const std::string& rows, uint32_t clrUsed = 0,
                    const std::string& masks = "") {
    std::string info;
    Put32(&info, 40);
    Put32(&info, uint32_t(width));
    // The cast keeps the bits of a negative height, so -2 is stored as 0xFFFFFFFE and marks a
    // top-down file.
    Put32(&info, uint32_t(height));
    Put16(&info, 1);
    Put16(&info, bpp);
    Put32(&info, compression);
    Put32(&info, uint32_t(rows.size()));
    Put32(&info, 0);
    Put32(&info, 0);
    Put32(&info, clrUsed);
    Put32(&info, 0);
    std::string out = "BM";
    // The rows start after the 14-byte file header, the info header, the masks and the palette.
    // For the 8-bit file below this is 14 + 40 + 0 + 16 = 70.
    uint32_t off = uint32_t(14 + info.size() + masks.size() + palette.size());
    Put32(&out, uint32_t(off + rows.size()));
    Put32(&out, 0);
    Put32(&out, off);
    return out + info + masks + palette + rows;
}

// A 3x2 8-bit file, bottom-up: palette 0 red, 1 green, 2 blue, 3 white.
std::string EightBitFile() {
    std::string pal;
    // Written little-endian, 0x00RRGGBB becomes blue, green, red, zero, the byte order of a
    // palette entry.
    for (uint32_t rgb : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu}) Put32(&pal, rgb);
    // bottom row first: 3, 2, 1 ; then the top row: 0, 1, 2 ; rows padded to 4 bytes
    std::string rows("\x03\x02\x01\x00\x00\x01\x02\x00", 8);
    // The count of 4 is needed: zero would mean a full table of 256 entries for 8 bits, far more
    // than this 78-byte file holds.
    return MakeBmp(3, 2, 8, BI_RGB, pal, rows, 4);
}

COLORREF PixelOf(HBITMAP bmp, int x, int y) {
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(bmp);
    COLORREF c = dc.GetPixel(x, y);
    // The bitmap is taken out of the DC again before the DC goes, so that the caller can select it
    // elsewhere or delete it.
    dc.SelectObject(old);
    return c;
}

TEST(BitmapFiles, WritesTheFileLayoutsTheSystemReadsBack) {
    drawtest::Canvas cv(3, 2);
    cv.dc.SetPixel(0, 0, RGB(1, 2, 3));
    cv.dc.SetPixel(2, 1, RGB(200, 100, 50));
    for (int bpp : {24, 32}) {
        std::string file = EncodeBitmapFile(cv.bmp.handle(), bpp);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(U32(file, 2), file.size());
        // 54 is the two headers, 14 + 40; the 32-bit file has one more four-byte colour slot
        // before its rows.
        EXPECT_EQ(U32(file, 10), bpp == 32 ? 58u : 54u);
        EXPECT_EQ(U32(file, 14), 40u);
        EXPECT_EQ(int32_t(U32(file, 22)), 2);  // positive height: bottom-up
        size_t stride = bpp == 32 ? 12 : 12;   // 3 px * 3 bytes padded to 12, or 3 * 4
        EXPECT_EQ(file.size(), size_t(U32(file, 10)) + 2 * stride);
        // the first stored row is the bottom one
        const unsigned char* first =
            reinterpret_cast<const unsigned char*>(file.data()) + U32(file, 10);
        size_t px = bpp / 8;
        // Pixel (2, 1) is in the bottom row, which is stored first. Its bytes lie in the order
        // blue, green, red, so 200, 100, 50 is read from offset 2 down to 0.
        EXPECT_EQ(first[2 * px + 2], 200);
        EXPECT_EQ(first[2 * px + 1], 100);
        EXPECT_EQ(first[2 * px + 0], 50);
        std::string error;
        HBITMAP back = DecodeBitmapFile(file, &error);
        ASSERT_NE(back, 0u) << error;
        EXPECT_EQ(GetBitmapDimension(back), Size(3, 2));
        EXPECT_EQ(PixelOf(back, 0, 0), RGB(1, 2, 3));
        EXPECT_EQ(PixelOf(back, 2, 1), RGB(200, 100, 50));
        // A pixel the test never set: it keeps the white background of the canvas.
        EXPECT_EQ(PixelOf(back, 1, 0), 0xFFFFFFu);
        DeleteObject(back);
    }
    // the packed DIB of 32 bits: header, one colour slot, rows
    std::string dib = PackDib(cv.bmp.handle(), 32);
    EXPECT_EQ(dib.size(), 40u + 4u + 2u * 12u);
    // Cuts out the colour slot, bytes 40 to 43, so that the rows follow the header directly; a DIB
    // in this form has to be readable too.
    HBITMAP fromDib = CreateBitmapFromPackedDib(dib.substr(0, 40) + dib.substr(44));
    ASSERT_NE(fromDib, 0u);
    EXPECT_EQ(PixelOf(fromDib, 2, 1), RGB(200, 100, 50));
    DeleteObject(fromDib);
}

TEST(BitmapFiles, ReadsPalettesAndBothRowOrders) {
    std::string error;
    HBITMAP bmp = DecodeBitmapFile(EightBitFile(), &error);
    ASSERT_NE(bmp, 0u) << error;
    EXPECT_EQ(PixelOf(bmp, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(bmp, 2, 0), RGB(0, 0, 255));
    // The lower row is stored first as 3, 2, 1, so its left pixel is white and its right one is
    // green.
    EXPECT_EQ(PixelOf(bmp, 0, 1), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(bmp, 2, 1), RGB(0, 255, 0));
    DeleteObject(bmp);

    // top-down 24-bit: the first stored row is the top one
    std::string rows(
        "\x00\x00\xFF\x00\xFF\x00\x00\x00"   // red, green, pad
        "\xFF\x00\x00\xFF\xFF\xFF\x00\x00",  // blue, white, pad
        16);
    // Two pixels of 3 bytes are padded to 8 bytes a row, 16 in all.
    bmp = DecodeBitmapFile(MakeBmp(2, -2, 24, BI_RGB, "", rows), &error);
    ASSERT_NE(bmp, 0u) << error;
    EXPECT_EQ(PixelOf(bmp, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(bmp, 0, 1), RGB(0, 0, 255));
    DeleteObject(bmp);

    // 4 and 1 bits per pixel
    std::string pal2;
    Put32(&pal2, 0x00000000);
    Put32(&pal2, 0x00FFFFFF);
    // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, so white, black, white. The string
    // needs its explicit length because it contains zero bytes.
    bmp = DecodeBitmapFile(MakeBmp(8, 1, 1, BI_RGB, pal2, std::string("\xA0\0\0\0", 4), 2), &error);
    ASSERT_NE(bmp, 0u) << error;
    EXPECT_EQ(PixelOf(bmp, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(bmp, 1, 0), 0u);
    EXPECT_EQ(PixelOf(bmp, 2, 0), 0xFFFFFFu);
    DeleteObject(bmp);
    // The high half of the byte is the left pixel: 0x01 gives index 0, then index 1.
    bmp = DecodeBitmapFile(MakeBmp(2, 1, 4, BI_RGB, pal2, std::string("\x01\0\0\0", 4), 2), &error);
    ASSERT_NE(bmp, 0u) << error;
    EXPECT_EQ(PixelOf(bmp, 0, 0), 0u);
    EXPECT_EQ(PixelOf(bmp, 1, 0), 0xFFFFFFu);
    DeleteObject(bmp);

    // 16 bits with 5-6-5 masks: pure red and pure green
    std::string masks;
    Put32(&masks, 0xF800);
    Put32(&masks, 0x07E0);
    Put32(&masks, 0x001F);
    // The pixels are 0xF800 and 0x07E0, low byte first. Each fills its mask completely, so 31 of
    // 31 and 63 of 63 must both widen to 255.
    bmp = DecodeBitmapFile(
        MakeBmp(2, 1, 16, BI_BITFIELDS, "", std::string("\x00\xF8\xE0\x07", 4), 0, masks), &error);
    ASSERT_NE(bmp, 0u) << error;
    EXPECT_EQ(PixelOf(bmp, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(bmp, 1, 0), RGB(0, 255, 0));
    DeleteObject(bmp);
}

TEST(BitmapFiles, DamagedHeadersAreRejectedWithAnError) {
    const std::string good = EightBitFile();
    // Returns a copy of the good file with one field overwritten, so each case has a single fault.
    // Offsets count from the start of the file: the info header begins at 14, hence width at 18,
    // height at 22 and the colour count at 46. Two-byte fields take the low half of the value.
    auto patched = [&](size_t at, uint32_t value, size_t bytes = 4) {
        std::string s = good;
        std::memcpy(s.data() + at, &value, bytes);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The limits follow from the 78 bytes of the good file. A table of 256 colours needs 1024
    // bytes from offset 54, and 40 rows of 4 bytes need 160 from offset 70, where only 8 are left.
    const Case cases[] = {
        {"empty", ""},
        {"bad magic", "XM" + good.substr(2)},
        {"header size", patched(14, 7)},
        {"header beyond the file", patched(14, 4000)},
        {"zero width", patched(18, 0)},
        {"negative width", patched(18, uint32_t(-3))},
        {"zero height", patched(22, 0)},
        {"huge", patched(18, 0x7FFFFFFF)},
        {"two planes", patched(26, 2, 2)},
        {"bit count", patched(28, 7, 2)},
        {"run-length compressed", patched(30, BI_RLE8)},
        {"unknown compression", patched(30, 9)},
        {"too many colours", patched(46, 300)},
        {"colour table past the end", patched(46, 256)},
        {"pixel offset past the end", patched(10, 5000)},
        {"pixel offset inside the header", patched(10, 20)},
        {"rows past the end", patched(22, 40)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DecodeBitmapFile(c.bytes, &error), 0u) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // every truncation of a good file fails cleanly
    for (size_t n = 0; n < good.size(); ++n) {
        std::string error;
        EXPECT_EQ(DecodeBitmapFile(good.substr(0, n), &error), 0u) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    std::string error;
    // Ten bytes are too few even for the 40-byte info header.
    EXPECT_EQ(CreateBitmapFromPackedDib(std::string(10, '\0'), &error), 0u);
    EXPECT_FALSE(error.empty());
}

TEST(BitmapFiles, RandomCorruptionNeverReadsPastTheEnd) {
    // Deterministic byte flips over a 24-bit and an 8-bit file; run under the sanitizers.
    drawtest::Canvas cv(5, 3);
    const std::string files[] = {EightBitFile(), EncodeBitmapFile(cv.bmp.handle(), 24)};
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps, so the fixed seed gives the same sequence on every run and a
    // failure can be repeated.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (const std::string& good : files) {
        for (int i = 0; i < 3000; ++i) {
            std::string s = good;
            int flips = 1 + int(next() % 4);
            for (int k = 0; k < flips; ++k) s[next() % s.size()] = char(next() >> 8);
            // About one input in four is also cut short. The copy is never empty before this, so
            // the remainder is well defined, and the new length is always below the old one.
            if (next() % 4 == 0) s.resize(next() % s.size());
            std::string error;
            // Either result is acceptable, as a changed byte may just be another colour. A bitmap
            // must be deleted, and a failure must come with an error text.
            HBITMAP h = DecodeBitmapFile(s, &error);
            if (h)
                DeleteObject(h);
            else
                EXPECT_FALSE(error.empty());
        }
    }
}

TEST(BitmapFiles, SaveAndLoadThroughTheFileSystem) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that share the temporary folder apart.
    fs::path dir = fs::temp_directory_path() / ("bmp_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    drawtest::Canvas cv(4, 4, RGB(10, 20, 30));
    std::string path = (dir / "picture.bmp").string();
    std::string error;
    ASSERT_TRUE(SaveBitmapFile(cv.bmp.handle(), path, 24, &error)) << error;
    HBITMAP back = LoadBitmapFile(path, &error);
    ASSERT_NE(back, 0u) << error;
    EXPECT_EQ(PixelOf(back, 3, 3), RGB(10, 20, 30));
    DeleteObject(back);
    EXPECT_EQ(LoadBitmapFile((dir / "missing.bmp").string(), &error), 0u);
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

TEST(BitmapFiles, ThreeDColoursMapToTheSystemTable) {
    drawtest::Canvas cv(3, 1);
    cv.dc.SetPixel(0, 0, RGB(128, 128, 128));
    cv.dc.SetPixel(1, 0, RGB(192, 192, 192));
    cv.dc.SetPixel(2, 0, RGB(1, 2, 3));
    // Takes the bitmap out of the canvas DC, since a bitmap can be selected into only one DC at a
    // time and PixelOf selects it into its own.
    cv.dc.SelectObject(cv.old);
    MapBitmap3DColors(cv.bmp.handle());
    EXPECT_EQ(PixelOf(cv.bmp.handle(), 0, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(PixelOf(cv.bmp.handle(), 1, 0), GetSysColor(COLOR_3DFACE));
    // A colour that is neither of the two greys has to stay as it was.
    EXPECT_EQ(PixelOf(cv.bmp.handle(), 2, 0), RGB(1, 2, 3));
    // Selects the bitmap again and stores the one it replaces, so the canvas is back in its
    // earlier state when it is destroyed.
    cv.old = cv.dc.SelectObject(cv.bmp);
}

}  // namespace
