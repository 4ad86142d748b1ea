/*
 * Checks the shared GDI colours, brushes and fonts, the font factories, and the routines that turn
 * bitmaps, windows, resources and picture files into one another. The tests run against a headless
 * ui layer set up once for the suite, and they read GDI objects back through their handles to
 * compare the stored attributes or pixels. Files go to the temporary program folder of the base
 * fixture. System colours are shared state, so they are reset after each test.
 */
#include "common/gdi_helpers.h"

#include <base/file.h>
#include <gtest/gtest.h>
#include <ui/resources.h>
#include <ui/system.h>
#include <ui/test_driver.h>
#include <ui/window.h>

#include <cstring>
#include <string>

#include "../temp_program_folder.h"

namespace {

class GdiHelpersTest : public TempProgramFolderTest {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void TearDown() override {
        // A test may have replaced system colours with SetSysColors; without the reset the next
        // test would build its data from them.
        ui::ResetSysColors();
        TempProgramFolderTest::TearDown();
    }

    static ui::LOGFONT Describe(ui::HFONT font) {
        ui::LOGFONT lf;
        EXPECT_TRUE(ui::GetObject(font, &lf));
        return lf;
    }
    static ui::COLORREF BrushColor(const ui::Brush& brush) {
        ui::LOGBRUSH lb;
        EXPECT_TRUE(brush.GetLogBrush(&lb));
        return lb.lbColor;
    }
    static uint32_t Get32(const std::string& s, size_t at) {
        uint32_t v;
        // memcpy allows reading at an offset that is not aligned for a uint32_t, such as 2 or 6 in
        // a BMP file header. The caller must make sure that four bytes exist at that offset.
        std::memcpy(&v, s.data() + at, 4);
        return v;
    }
};

TEST_F(GdiHelpersTest, SetHoldsTheSystemColoursAndTheirBrushes) {
    // Construction alone must fill the set; UpdateSysColors is called only after a colour change.
    GlobalGdiData data;
    EXPECT_EQ(data.faceColor, ui::GetSysColor(ui::COLOR_BTNFACE));
    EXPECT_EQ(data.shadowColor, ui::GetSysColor(ui::COLOR_BTNSHADOW));
    EXPECT_EQ(data.highlightColor, ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(data.selectionTextColor, ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(BrushColor(data.shadowBrush), data.shadowColor);
    EXPECT_EQ(BrushColor(data.darkShadowBrush), ui::GetSysColor(ui::COLOR_3DDKSHADOW));
    // Pair 0 follows the dialog face colour, while pairs 1 to 7 start out white.
    EXPECT_EQ(data.colourPairs[0].background, data.faceColor);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_EQ(data.colourPairs[i].background, ui::RGB(255, 255, 255));
        }
        EXPECT_EQ(data.colourPairs[i].text, data.textColor);
        EXPECT_EQ(data.colourPairs[i].word, 0);
        EXPECT_EQ(BrushColor(data.colourPairs[i].brush), data.colourPairs[i].background);
    }
    EXPECT_EQ(data.bitsPerPixel, 32);
    // Half way from the face to the highlight colour.
    auto mid = [](int a, int b) { return a + (b - a) / 2; };
    EXPECT_EQ(BrushColor(data.halftoneBrush),
              ui::RGB(mid(ui::GetRValue(data.faceColor), ui::GetRValue(data.highlightColor)),
                      mid(ui::GetGValue(data.faceColor), ui::GetGValue(data.highlightColor)),
                      mid(ui::GetBValue(data.faceColor), ui::GetBValue(data.highlightColor))));

    const int index = ui::COLOR_BTNFACE;
    const ui::COLORREF red = ui::RGB(200, 0, 0);
    ui::SetSysColors(1, &index, &red);
    // The set holds copies, so a system colour change needs this call. A brush keeps the colour it
    // was created with, which is why the face brush and the brush of pair 0 are checked along with
    // the plain colour value.
    data.UpdateSysColors();
    EXPECT_EQ(data.faceColor, red);
    EXPECT_EQ(BrushColor(data.faceBrush), red);
    EXPECT_EQ(BrushColor(data.colourPairs[0].brush), red);
}

TEST_F(GdiHelpersTest, SetFonts) {
    GlobalGdiData data;
    const ui::LOGFONT menu = Describe(ui::GetStockObject(ui::DEFAULT_GUI_FONT));
    const ui::LOGFONT regular = Describe(data.regularFont.handle());
    EXPECT_STREQ(regular.lfFaceName, menu.lfFaceName);
    EXPECT_EQ(regular.lfHeight, menu.lfHeight);
    // The regular font takes face and height from the stock GUI font, but its character set is
    // fixed rather than copied.
    EXPECT_EQ(regular.lfCharSet, ui::DEFAULT_CHARSET);
    EXPECT_EQ(Describe(data.boldFont.handle()).lfWeight, ui::FW_BOLD);
    EXPECT_EQ(Describe(data.boldFont.handle()).lfUnderline, 0);
    EXPECT_EQ(Describe(data.underlineFont.handle()).lfUnderline, 1);
    const ui::LOGFONT vertical = Describe(data.verticalFont.handle());
    // Angles are in tenths of a degree, counted anticlockwise: 2700 makes the text run downwards,
    // and 900 in the caption font makes it run upwards.
    EXPECT_EQ(vertical.lfEscapement, 2700);
    EXPECT_EQ(vertical.lfOrientation, 900);
    EXPECT_STREQ(vertical.lfFaceName, "Arial");
    EXPECT_EQ(Describe(data.verticalCaptionFont.handle()).lfEscapement, 900);
    EXPECT_GT(data.regularTextHeight, 2);
    EXPECT_GT(data.verticalTextHeight, 2);
    EXPECT_FALSE(data.oldNt);
    // Equal addresses show that the accessor hands out one shared object instead of a new set per
    // call.
    EXPECT_EQ(&GetGlobalGdiData(), &GetGlobalGdiData());
}

// The two factories read their style argument differently, so bits meant for one must not be
// passed to the other. For CreateGbFont, 1 is italic, 2 underline, 4 bold and 8 strike-out; the
// table tries each bit alone, then none and all of them (15).
TEST_F(GdiHelpersTest, FontFactories) {
    struct Case {
        int style;
        int weight;
        int italic, underline, strike;
    } cases[] = {{0, 100, 0, 0, 0}, {4, 700, 0, 0, 0}, {1, 100, 1, 0, 0},
                 {2, 100, 0, 1, 0}, {8, 100, 0, 0, 1}, {15, 700, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ui::GdiObject font(CreateGbFont(-14, "宋体", c.style));
        const ui::LOGFONT lf = Describe(font.GetSafeHandle());
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfUnderline, c.underline);
        EXPECT_EQ(lf.lfStrikeOut, c.strike);
        EXPECT_EQ(lf.lfCharSet, ui::GB2312_CHARSET);
        EXPECT_EQ(lf.lfQuality, ui::PROOF_QUALITY);
        EXPECT_EQ(lf.lfPitchAndFamily, 6);
        // CreateGbFont passes the height through with its sign, whereas CreateFontByName below
        // takes a positive size and negates it, so 20 becomes -20. A negative LOGFONT height asks
        // for character height without internal leading.
        EXPECT_EQ(lf.lfHeight, -14);
    }

    std::unique_ptr<ui::Font> plain = CreateFontByName("", 30, 2 | 4);
    ASSERT_NE(plain, nullptr);
    ui::LOGFONT lf = Describe(plain->handle());
    EXPECT_STREQ(lf.lfFaceName, "宋体");
    // The requested size of 30 does not reach this font: it comes back at 16 with normal weight
    // and no italic.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfItalic, 0);

    // Here the size is honoured, and the three bits together give bold, italic and underline.
    std::unique_ptr<ui::Font> styled = CreateFontByName("Arial", 20, 2 | 4 | 8);
    ASSERT_NE(styled, nullptr);
    lf = Describe(styled->handle());
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, ui::DEFAULT_CHARSET);
}

TEST_F(GdiHelpersTest, PackedDibAndBmpFile) {
    // Three pixels by two rows, four bytes each, with the top row first. The values differ, so a
    // swapped row or channel would show.
    const uint8_t pixels[] = {1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                              10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
    ui::GdiObject bitmap(ui::CreateBitmapFromPixels(3, 2, pixels, false, false));
    // A second argument of 3 and a zero handle are both refused, and the refusal is an empty
    // string.
    EXPECT_TRUE(BitmapToDIB(bitmap.GetSafeHandle(), 3, 0).empty());
    EXPECT_TRUE(BitmapToDIB(0, 0, 0).empty());
    const std::string dib = BitmapToDIB(bitmap.GetSafeHandle(), 0, 0);
    // The pixels start at 44, four bytes after the 40-byte header, so the whole is 44 + 24 = 68
    // bytes.
    ASSERT_EQ(dib.size(), 44u + 3 * 2 * 4);
    EXPECT_EQ(Get32(dib, 0), 40u);
    // Offset 14 of the info header is the bit count.
    EXPECT_EQ(dib[14], 32);
    // Bottom-up: the first row in the DIB is the picture's last.
    EXPECT_EQ(static_cast<uint8_t>(dib[44]), 10);

    const std::string path = win_ + "out.bmp";
    ASSERT_TRUE(WriteDIBFile(path, dib));
    std::string file;
    ASSERT_TRUE(base::ReadWholeFile(path, &file));
    ASSERT_EQ(file.size(), dib.size() + 14);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Get32(file, 2), dib.size() + 14);
    EXPECT_EQ(Get32(file, 6), 0u);
    // The pixel offset counts from the start of the file: 14 for the file header plus the 44 bytes
    // in front of the pixels in the DIB.
    EXPECT_EQ(Get32(file, 10), 58u);
    EXPECT_EQ(file.substr(14), dib);
    // Five bytes cannot even hold the 40-byte info header, so the write reports failure.
    EXPECT_FALSE(WriteDIBFile(path, "short"));
}

TEST_F(GdiHelpersTest, WindowPicture) {
    const ui::HWND window = ui::CreateWindowEx(0, nullptr, "w", ui::WS_POPUP, 0, 0, 6, 4, 0, 0);
    ASSERT_NE(window, 0u);
    {
        ui::ClientDC dc(window);
        dc.FillSolidRect(ui::Rect(0, 0, 6, 4), ui::RGB(10, 20, 30));
    }
    const std::string path = win_ + "window.bmp";
    EXPECT_TRUE(SaveWindowImage(path, window));
    std::string file;
    ASSERT_TRUE(base::ReadWholeFile(path, &file));
    ASSERT_EQ(file.size(), 14u + 44 + 6 * 4 * 4);
    // 58 is the first pixel byte, 14 + 44. With a single colour throughout, the bottom-up row
    // order does not affect the result.
    EXPECT_EQ(static_cast<uint8_t>(file[58]), 30);  // blue first
    EXPECT_EQ(static_cast<uint8_t>(file[60]), 10);
    ui::DestroyWindow(window);
    // The handle is stale after DestroyWindow, and saving must fail rather than produce a picture.
    EXPECT_FALSE(SaveWindowImage(win_ + "none.bmp", window));
}

TEST_F(GdiHelpersTest, PicturesWithAlpha) {
    ui::ResourceModule* module = ui::GetResourceModule("GdiHelpersTest");
    ui::PixelImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0x803264C8u, 0xFF0A141Eu};  // A 128, R 50, G 100, B 200; then opaque
    ASSERT_TRUE(module->AddBitmap(500, image));
    ui::GdiObject bitmap(LoadPngResourceBitmap(module, 500));
    ASSERT_NE(bitmap.GetSafeHandle(), 0u);
    std::string pixels;
    ASSERT_TRUE(ui::GetBitmapPixels(bitmap.GetSafeHandle(), &pixels));
    ASSERT_EQ(pixels.size(), 8u);
    // Colours are stored premultiplied in the order blue, green, red, alpha. With alpha 128, blue
    // becomes 200 * 128 / 255 = 100, green 50 and red 25; the opaque second pixel keeps its
    // values.
    EXPECT_EQ(static_cast<uint8_t>(pixels[0]), 100);
    EXPECT_EQ(static_cast<uint8_t>(pixels[1]), 50);
    EXPECT_EQ(static_cast<uint8_t>(pixels[2]), 25);
    EXPECT_EQ(static_cast<uint8_t>(pixels[3]), 128);
    EXPECT_EQ(static_cast<uint8_t>(pixels[4]), 0x1E);
    EXPECT_EQ(LoadPngResourceBitmap(module, 501), 0u);

    // The 7s are markers: a failed query must leave the caller's size as it was.
    ui::Size size{7, 7};
    EXPECT_FALSE(GetBitmapDimensions(0, &size));
    EXPECT_EQ(size.cx, 7);
    ASSERT_TRUE(GetBitmapDimensions(bitmap.GetSafeHandle(), &size));
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(size.cy, 1);

    // Drawn over white: the premultiplied colour plus what the alpha leaves of the white.
    ui::DC target;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    ui::Bitmap surface;
    ASSERT_TRUE(surface.CreateCompatibleBitmap(&target, 2, 1));
    const ui::HGDIOBJ old = target.SelectObject(surface.handle());
    target.FillSolidRect(ui::Rect(0, 0, 2, 1), ui::RGB(255, 255, 255));
    DrawBitmapBlend(&target, 0, 0, 2, 1, bitmap.GetSafeHandle(), 0, 0, 2, 1, 255);
    const ui::COLORREF blended = target.GetPixel(0, 0);
    // Alpha 128 leaves 255 - 128 = 127 of the white, so blue is about 227 and red about 152. The
    // tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(ui::GetBValue(blended), 100 + 127, 1);
    EXPECT_NEAR(ui::GetRValue(blended), 25 + 127, 1);
    EXPECT_EQ(target.GetPixel(1, 0), ui::RGB(0x0A, 0x14, 0x1E));
    target.FillSolidRect(ui::Rect(0, 0, 2, 1), ui::RGB(255, 255, 255));
    // The last argument scales the whole picture: at 0 even the opaque pixel leaves the white
    // untouched.
    DrawBitmapBlend(&target, 0, 0, 2, 1, bitmap.GetSafeHandle(), 0, 0, 2, 1, 0);
    EXPECT_EQ(target.GetPixel(1, 0), ui::RGB(255, 255, 255));
    // The surface is declared after the DC and so destroyed first; it must be deselected by then,
    // because GDI does not delete a bitmap that is still selected.
    target.SelectObject(old);
}

TEST_F(GdiHelpersTest, PictureFiles) {
    const std::string png(
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
        "\x00\x01\x08\x06\x00\x00\x00\x1F\x15\xC4\x89\x00\x00\x00\x0D\x49\x44\x41\x54\x78\x9C\x63"
        "\x30\x4A\x39\xF1\x1F\x00\x04\x88\x02\x5E\x55\x06\xDF\x7D\x00\x00\x00\x00\x49\x45\x4E\x44"
        "\xAE\x42\x60\x82",
        70);
    const std::string path = win_ + "strip.png";
    ASSERT_TRUE(base::AtomicReplaceFile(path, png));
    ui::GdiObject bitmap(LoadImageFileBitmap(path));
    ASSERT_NE(bitmap.GetSafeHandle(), 0u);
    std::string pixels;
    ASSERT_TRUE(ui::GetBitmapPixels(bitmap.GetSafeHandle(), &pixels));
    // Comparing the whole string also fixes the size: one pixel of four bytes.
    EXPECT_EQ(pixels, std::string("\xC8\x64\x32\xFF", 4));
    EXPECT_EQ(LoadImageFileBitmap(win_ + "missing.png"), 0u);
    // The path keeps its .png ending, so the refusal has to come from the contents.
    ASSERT_TRUE(base::AtomicReplaceFile(path, "not a picture"));
    EXPECT_EQ(LoadImageFileBitmap(path), 0u);
}

TEST_F(GdiHelpersTest, Environment) {
    // A width of exactly 800 still counts as small.
    EXPECT_EQ(IsSmallScreen(), ui::GetSystemMetrics(ui::SM_CXSCREEN) <= 800);
    EXPECT_TRUE(IsWindowsPlatform(0));
    EXPECT_FALSE(IsWindowsPlatform(1));
    EXPECT_FALSE(IsWindowsPlatform(2));
}

}  // namespace
