/*
 * Builds tiny BMP files byte by byte, writes them into the temporary program folder and checks
 * what LoadDIBFile makes of them. The Put helpers append little-endian fields, SmallBmp assembles
 * headers, optional colour table and pixels from them, and the tests load the result or a
 * shortened copy.
 */
#include "common/dib_bitmap.h"

#include <base/file.h>
#include <gtest/gtest.h>
#include <ui/gdi.h>

#include <string>

#include "../temp_program_folder.h"

namespace {

void Put16(std::string* s, uint16_t v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 2 x 1 image of `bits` bits per pixel: 8 bits with a two-colour table, or 24 bits.
std::string SmallBmp(uint16_t bits) {
    // The info part is built first because the file header in front of it needs its size: 66 bytes
    // in all for 8 bits, 62 for 24 bits.
    std::string info;
    Put32(&info, 40);
    Put32(&info, 2);
    Put32(&info, 1);
    Put16(&info, 1);
    Put16(&info, bits);
    // Index 4 is the number of colours used, 2 here; zero in the other fields means uncompressed
    // data and no stated image size.
    for (int i = 0; i < 6; ++i) Put32(&info, bits == 8 ? (i == 4 ? 2 : 0) : 0);
    if (bits == 8) {
        Put32(&info, 0x00FF0000);  // red
        Put32(&info, 0x000000FF);  // blue
        // Rows are padded to a multiple of 4 bytes: two indexes plus two bytes here, two 3-byte
        // pixels plus two bytes below.
        info += std::string("\x00\x01\x00\x00", 4);
    } else {
        info += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // red, blue
    }
    std::string file = "BM";
    Put32(&file, static_cast<uint32_t>(14 + info.size()));
    Put32(&file, 0);
    // Pixel offset: 14 + 40, plus 8 for the two table entries.
    Put32(&file, bits == 8 ? 62 : 54);
    return file + info;
}

using DibBitmapTest = TempProgramFolderTest;

TEST_F(DibBitmapTest, PaletteOnlyForImagesOfUpTo256Colours) {
    ASSERT_TRUE(base::AtomicReplaceFile(win_ + "p8.bmp", SmallBmp(8)));
    ASSERT_TRUE(base::AtomicReplaceFile(win_ + "p24.bmp", SmallBmp(24)));
    ui::Bitmap bitmap;
    std::vector<DibPaletteEntry> palette;
    ASSERT_TRUE(LoadDIBFile(&bitmap, win_ + "p8.bmp", &palette));
    EXPECT_EQ(bitmap.GetBitmapDimension().cx, 2);
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0].red, 0xFF);
    EXPECT_EQ(palette[1].blue, 0xFF);
    std::string pixels;
    ASSERT_TRUE(ui::GetBitmapPixels(bitmap.handle(), &pixels));
    ASSERT_GE(pixels.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(pixels[2]), 0xFF);  // red at x 0
    EXPECT_EQ(static_cast<unsigned char>(pixels[4]), 0xFF);  // blue at x 1

    // The bitmap and the palette still hold the first image, so this also checks that a load
    // replaces the one and empties the other.
    ASSERT_TRUE(LoadDIBFile(&bitmap, win_ + "p24.bmp", &palette));
    EXPECT_TRUE(palette.empty());
}

TEST_F(DibBitmapTest, DamagedFileLeavesTheBitmapAlone) {
    std::string bytes = SmallBmp(24);
    // The dropped byte is only row padding, yet the load must still be refused.
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(base::AtomicReplaceFile(win_ + "short.bmp", bytes));
    ui::Bitmap bitmap;
    EXPECT_FALSE(LoadDIBFile(&bitmap, win_ + "short.bmp"));
    EXPECT_FALSE(bitmap);
    EXPECT_FALSE(LoadDIBFile(nullptr, win_ + "short.bmp"));
}

}  // namespace
