/*
 * Checks the bitmap parser by building small BMP files byte by byte in memory and comparing the
 * decoded pixels. A BmpDesc holds the header fields, tables and stored rows; MakeBmp turns it into
 * a file, ParseDIBFile decodes that into a DibImage, and PixelAt reads single pixels back as
 * 0x00RRGGBB. Tests start from TwentyFourBit or a default BmpDesc and change the fields they are
 * about, so a wrong result points at a small difference. The last test goes through the disk with
 * ReadDIBFile in a temporary folder.
 */
#include "common/dib_file.h"

#include <base/file.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "temp_program_folder.h"

namespace {

// Low byte first, as BMP stores its numbers: 0x07E0 is appended as E0 07. Shifting the value makes
// the result independent of the machine's own byte order.
void Put16(std::string* s, uint16_t v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The defaults describe an uncompressed 2 x 2 image with no tables. Nothing checks that the fields
// agree with each other, which is what lets a test describe a damaged file.
struct BmpDesc {
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t usedColors = 0;
    uint32_t headerSize = 40;
    uint16_t planes = 1;
    std::vector<uint32_t> table;  // 0x00RRGGBB entries
    std::vector<uint32_t> masks;  // bit fields
    std::string rows;             // pixel rows as stored, padded
};

// Writes 40 bytes of info header, zeros up to headerSize, masks, colour table and rows, then puts
// the 14-byte file header in front. TwentyFourBit gives 14 + 40 + 16 = 70 bytes with the pixel
// offset at 54. A headerSize below 40 does not shorten the output; it changes only the size field
// and the pixel offset.
std::string MakeBmp(const BmpDesc& b) {
    std::string info;
    Put32(&info, b.headerSize);
    Put32(&info, static_cast<uint32_t>(b.width));
    Put32(&info, static_cast<uint32_t>(b.height));
    Put16(&info, b.planes);
    Put16(&info, b.bitCount);
    Put32(&info, b.compression);
    Put32(&info, static_cast<uint32_t>(b.rows.size()));
    Put32(&info, 2835);
    Put32(&info, 2835);
    Put32(&info, b.usedColors);
    Put32(&info, 0);
    while (info.size() < b.headerSize) info.push_back('\0');
    for (uint32_t m : b.masks) Put32(&info, m);
    for (uint32_t c : b.table) Put32(&info, c);
    info += b.rows;
    std::string file = "BM";
    Put32(&file, static_cast<uint32_t>(14 + info.size()));
    Put32(&file, 0);
    Put32(&file,
          static_cast<uint32_t>(14 + b.headerSize + 4 * b.table.size() + 4 * b.masks.size()));
    return file + info;
}

// Top-down B, G, R, A of one pixel.
uint32_t PixelAt(const DibImage& img, int x, int y) {
    // Rows follow each other without padding: in an image 2 pixels wide, (1, 1) starts at byte (1
    // x 2 + 1) x 4 = 12. Alpha is left out of the result, so a test that cares about it reads
    // pixels directly.
    const auto* p = reinterpret_cast<const unsigned char*>(img.pixels.data()) +
                    (static_cast<size_t>(y) * img.width + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

BmpDesc TwentyFourBit() {
    BmpDesc b;
    // Bottom-up: the first stored row is the bottom row. Rows padded to 8 bytes.
    b.rows = std::string("\x03\x02\x01\x06\x05\x04\0\0", 8) +
             std::string("\x30\x20\x10\x60\x50\x40\0\0", 8);
    return b;
}

TEST(DibFileTest, TwentyFourBitsLoadsBottomUpWithoutPalette) {
    DibImage img;
    ASSERT_TRUE(ParseDIBFile(MakeBmp(TwentyFourBit()), &img));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    EXPECT_TRUE(img.palette.empty());
    EXPECT_EQ(PixelAt(img, 0, 0), 0x102030u);
    EXPECT_EQ(PixelAt(img, 1, 0), 0x405060u);
    EXPECT_EQ(PixelAt(img, 0, 1), 0x010203u);
    EXPECT_EQ(PixelAt(img, 1, 1), 0x040506u);
    EXPECT_EQ(static_cast<unsigned char>(img.pixels[3]), 255);
}

TEST(DibFileTest, PaletteImagesOfEveryDepth) {
    struct Case {
        uint16_t bits;
        uint32_t used;
        std::string rows;  // one row of 3 pixels, index 0, 1, 2
    } cases[] = {
        {1, 2, std::string("\x40\0\0\0", 4)},  // 0 1 0: bits 010
        {4, 3, std::string("\x01\x20\0\0", 4)},
        {8, 0, std::string("\x00\x01\x02\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BmpDesc b;
        b.width = 3;
        b.height = -1;  // top-down
        b.bitCount = c.bits;
        b.usedColors = c.used;
        // A count of 0 stands for the full table of the depth, so the 8-bit case gets 1 << 8 = 256
        // entries. The 1-bit case has just 2, hence the check before entry 2 is filled.
        const size_t entries = c.used ? c.used : (1u << c.bits);
        b.table.assign(entries, 0);
        b.table[0] = 0x112233;
        b.table[1] = 0x445566;
        if (entries > 2) b.table[2] = 0x778899;
        b.rows = c.rows;
        DibImage img;
        ASSERT_TRUE(ParseDIBFile(MakeBmp(b), &img));
        ASSERT_EQ(img.palette.size(), entries);
        EXPECT_EQ(img.palette[1].red, 0x44);
        EXPECT_EQ(img.palette[1].green, 0x55);
        EXPECT_EQ(img.palette[1].blue, 0x66);
        EXPECT_EQ(img.paletteVersion, 0x300);
        EXPECT_EQ(PixelAt(img, 0, 0), 0x112233u);
        EXPECT_EQ(PixelAt(img, 1, 0), 0x445566u);
        EXPECT_EQ(PixelAt(img, 2, 0), c.bits == 1 ? 0x112233u : 0x778899u);
    }
}

TEST(DibFileTest, SixteenAndThirtyTwoBits) {
    BmpDesc b555;
    b555.width = 1;
    b555.height = 1;
    b555.bitCount = 16;
    // The word is 0x7C00, red at 31 of 31. It has to widen to 0xFF; a bare shift by 3 would give
    // 0xF8.
    b555.rows = std::string("\x00\x7C\0\0", 4);  // pure red in 5-5-5
    DibImage img;
    ASSERT_TRUE(ParseDIBFile(MakeBmp(b555), &img));
    EXPECT_EQ(PixelAt(img, 0, 0), 0xFF0000u);

    BmpDesc b565 = b555;
    b565.compression = 3;
    b565.masks = {0xF800, 0x07E0, 0x001F};
    b565.rows = std::string("\xE0\x07\0\0", 4);  // pure green in 5-6-5
    ASSERT_TRUE(ParseDIBFile(MakeBmp(b565), &img));
    EXPECT_EQ(PixelAt(img, 0, 0), 0x00FF00u);

    BmpDesc b32 = b555;
    b32.bitCount = 32;
    b32.rows = std::string("\x11\x22\x33\x00", 4);
    ASSERT_TRUE(ParseDIBFile(MakeBmp(b32), &img));
    EXPECT_EQ(PixelAt(img, 0, 0), 0x332211u);
    EXPECT_TRUE(img.palette.empty());
}

TEST(DibFileTest, DamagedFilesAreRefused) {
    // The longest cut below drops a single byte, which is only row padding, and even that must be
    // refused.
    const std::string good = MakeBmp(TwentyFourBit());
    DibImage img;
    // Every cut of the file is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(ParseDIBFile(std::string_view(good).substr(0, n), &img)) << n;
    }
    std::string badMagic = good;
    badMagic[0] = 'X';
    EXPECT_FALSE(ParseDIBFile(badMagic, &img));

    // Each change is applied to a fresh TwentyFourBit. The large numbers aim at arithmetic that
    // wraps: 0x40000000 colours x 4 bytes is 0 in 32 bits, and INT32_MIN has no positive
    // counterpart. With 8 bits and no colour count, the table alone would need 1024 bytes, more
    // than the whole file.
    struct Case {
        const char* what;
        void (*change)(BmpDesc*);
    } cases[] = {
        {"header below 40", [](BmpDesc* b) { b->headerSize = 12; }},
        {"header past the file",
         [](BmpDesc* b) {
             b->headerSize = 4000;
             b->rows.clear();
         }},
        {"zero width", [](BmpDesc* b) { b->width = 0; }},
        {"two planes", [](BmpDesc* b) { b->planes = 2; }},
        {"odd bit count", [](BmpDesc* b) { b->bitCount = 7; }},
        {"run-length compression", [](BmpDesc* b) { b->compression = 1; }},
        {"huge colour count",
         [](BmpDesc* b) {
             b->bitCount = 8;
             b->usedColors = 0x40000000;
         }},
        {"colour table past the file", [](BmpDesc* b) { b->bitCount = 8; }},
        {"huge height", [](BmpDesc* b) { b->height = 0x7FFFFFFF; }},
        {"most negative height", [](BmpDesc* b) { b->height = INT32_MIN; }},
        {"bit fields for 24 bits",
         [](BmpDesc* b) {
             b->compression = 3;
             b->masks = {1, 2, 4};
         }},
    };
    for (const Case& c : cases) {
        BmpDesc b = TwentyFourBit();
        c.change(&b);
        EXPECT_FALSE(ParseDIBFile(MakeBmp(b), &img)) << c.what;
    }
    // The bytes are good here, so the null output pointer alone must cause the refusal.
    EXPECT_FALSE(ParseDIBFile(good, nullptr));
}

using DibReadTest = TempProgramFolderTest;

TEST_F(DibReadTest, ReadsAFileAndRefusesAMissingOne) {
    ASSERT_TRUE(base::AtomicReplaceFile(win_ + "a.bmp", MakeBmp(TwentyFourBit())));
    DibImage img;
    EXPECT_TRUE(ReadDIBFile(win_ + "a.bmp", &img));
    EXPECT_EQ(img.width, 2);
    EXPECT_FALSE(ReadDIBFile(win_ + "missing.bmp", &img));
}

}  // namespace
