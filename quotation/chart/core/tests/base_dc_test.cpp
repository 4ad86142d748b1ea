/*
 * Checks that CQXBaseDC draws alike on a window and in memory, and that it swaps black and white
 * when printing. DrawScene paints one fixed scene at a chosen scale, DrawInMemory turns it into an
 * image, and the cases sample points whose colour follows from the scene's coordinates. Other
 * cases borrow a context through Attach, which must leave its owner usable, or send the scene
 * through a PDF page and back. The fixture prepares the headless UI and the print objects before
 * any case draws.
 */
#include "chart/base_dc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "ui/bitmap_io.h"
#include "ui/print_dc.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

using ui::COLORREF;
using ui::Rect;

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGreen = 0x00C000;
// Near black but not equal to it, which shows that printing swaps the exact colour only.
constexpr COLORREF kDarkGrey = 0x101010;

// A small chart scene as the figures draw it: the dark background, a green bar, a white
// cross-hair line, white text and a dark grey box; `s` scales every coordinate.
void DrawScene(CQXBaseDC& dc, int s) {
    // Comes first because it covers the whole scene.
    dc.FillSolidRect(Rect(0, 0, 200 * s, 120 * s), kBlack);
    ui::Brush black(kBlack);
    dc.FillRect(Rect(150 * s, 10 * s, 190 * s, 30 * s), black);  // black brush fill on black
    ui::Brush green(kGreen);
    dc.FillRect(Rect(20 * s, 40 * s, 60 * s, 100 * s), green);
    dc.FillSolidRect(Rect(150 * s, 60 * s, 190 * s, 100 * s), kDarkGrey);
    ui::Pen white(ui::PS_SOLID, s, kWhite);
    // This line goes through SelectPen with a bare handle, the next through SelectObject, so both
    // ways of choosing a pen are covered. The pen returned here is the original one and is put
    // back at the end.
    ui::HGDIOBJ oldPen = dc.SelectPen(ui::HPEN(white.GetSafeHandle()));
    dc.MoveTo(0, 20 * s);
    dc.LineTo(140 * s, 20 * s);
    // The figures select their pens and brushes the plain way.
    dc.SelectObject(white);
    dc.MoveTo(0, 110 * s);
    dc.LineTo(140 * s, 110 * s);
    ui::HGDIOBJ oldBrush = dc.SelectObject(black);
    // Uses both selected objects: the black brush fills the inside and the white pen draws the
    // outline.
    dc.Rectangle(150 * s, 104 * s, 190 * s, 116 * s);
    // The brush and pen are destroyed when this function returns, so the context must not still
    // have them selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(kWhite);
    // The size is in tenths of a point and is converted for the given context, which is why it is
    // not multiplied by s.
    ui::HFONT font = ui::CreatePointFont(100, "DejaVu Sans", &dc);
    ui::HGDIOBJ oldFont = dc.SelectFont(font);
    dc.TextOut(70 * s, 50 * s, "AU9999");
    // The font has to leave the context before it is deleted.
    dc.SelectObject(oldFont);
    ui::DeleteObject(font);
}

class BaseDcTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The UI must be running before the print objects are made. Both steps run once for the
        // whole suite, not per case.
        ui::test::InitHeadless();
        CreatePrintObjects();
    }
    static void TearDownTestSuite() { DeletePrintObjects(); }

    static std::string OutPath(const std::string& name) {
        // Set CHART_PNG_DIR to collect the pictures in a folder of your choice; otherwise they go
        // to the temporary folder.
        const char* dir = std::getenv("CHART_PNG_DIR");
        return (std::filesystem::path(dir ? dir : ::testing::TempDir()) / name).string();
    }
};

// Draws the scene into a memory bitmap and gives it as an image.
ui::test::Image DrawInMemory(bool printing) {
    ui::DC screen;
    screen.CreateCompatibleDC(nullptr);
    CQXBaseDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(&screen));
    EXPECT_TRUE(dc.OwnsHandle());
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 200, 120);
    // A new memory context starts with a one-pixel bitmap, so nothing of the scene would be kept
    // without this.
    ui::HGDIOBJ old = dc.SelectObject(bitmap);
    // Must come before the scene is drawn, as the swap affects the drawing and not finished
    // pixels.
    dc.SetPrinting(printing);
    DrawScene(dc, 1);
    ui::test::Image image;
    image.width = 200;
    image.height = 120;
    // Goes row by row, so the point (x, y) lands at index y * 200 + x.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) image.pixels.push_back(dc.GetPixel(x, y));
    // The bitmap is destroyed before dc, being declared after it, and so must be deselected first.
    dc.SelectObject(old);
    return image;
}

TEST_F(BaseDcTest, ScreenAndMemoryDrawTheSameAsThePlainContext) {
    const ui::test::Image memory = DrawInMemory(false);
    EXPECT_EQ(memory.Pixel(5, 5), kBlack);
    EXPECT_EQ(memory.Pixel(160, 20), kBlack);  // black brush stays black on screen
    EXPECT_EQ(memory.Pixel(30, 50), kGreen);
    EXPECT_EQ(memory.Pixel(160, 70), kDarkGrey);
    EXPECT_EQ(memory.Pixel(10, 20), kWhite);
    EXPECT_EQ(memory.Pixel(10, 110), kWhite);
    EXPECT_EQ(memory.Pixel(170, 110), kBlack);

    ui::Window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "chart", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 200, 120,
                                0, 0));
    {
        // The inner scope ends the borrowing wrapper first and then the client context, before the
        // window is rendered.
        ui::ClientDC client(window.GetSafeHwnd());
        CQXBaseDC dc;
        ASSERT_TRUE(dc.Attach(&client));
        EXPECT_FALSE(dc.OwnsHandle());
        DrawScene(dc, 1);
    }
    ui::test::PumpUntilIdle();
    const ui::test::Image screen = ui::test::RenderWindow(window.GetSafeHwnd());
    ASSERT_EQ(screen.width, 200);
    ASSERT_TRUE(ui::test::SavePng(screen, OutPath("base_dc_screen.png")));
    ASSERT_TRUE(ui::test::SavePng(memory, OutPath("base_dc_memory.png")));
    // The window shows what the memory bitmap holds, pixel for pixel.
    int differing = 0;
    // Each unequal pair adds 1. This also covers the text, which none of the single points above
    // touches.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) differing += screen.Pixel(x, y) != memory.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    window.DestroyWindow();
}

TEST_F(BaseDcTest, PrintingSwapsOnlyTheSchemesExtremes) {
    const ui::test::Image printed = DrawInMemory(true);
    ASSERT_TRUE(ui::test::SavePng(printed, OutPath("base_dc_print_memory.png")));
    EXPECT_EQ(printed.Pixel(5, 5), kWhite);      // black fill prints white
    EXPECT_EQ(printed.Pixel(160, 20), kWhite);   // black brush prints white
    EXPECT_EQ(printed.Pixel(30, 50), kGreen);    // other colours stay
    EXPECT_EQ(printed.Pixel(160, 70), kDarkGrey);
    EXPECT_EQ(printed.Pixel(10, 20), kBlack);    // the white pen prints black
    EXPECT_EQ(printed.Pixel(10, 110), kBlack);   // also when selected the plain way
    EXPECT_EQ(printed.Pixel(170, 110), kWhite);  // and the black brush prints white
    // x = 150 is the left edge of the rectangle, where the pen draws, while x = 170 lies in its
    // filled inside.
    EXPECT_EQ(printed.Pixel(150, 110), kBlack);  // inside its white-pen outline

    ui::DC plain;  // outlives the wrapper that borrows it
    plain.CreateCompatibleDC(nullptr);
    plain.SetPrinting(true);
    CQXBaseDC dc;
    ASSERT_TRUE(dc.Attach(&plain));
    EXPECT_TRUE(dc.IsPrinting());  // the borrowed printing flag
    dc.SetTextColor(kWhite);
    // The swap happens when the colour is set, so reading it back gives the colour in use, not the
    // one asked for.
    EXPECT_EQ(dc.GetTextColor(), kBlack);
    dc.SetTextColor(0x00FF00);
    EXPECT_EQ(dc.GetTextColor(), 0x00FF00u);
}

TEST_F(BaseDcTest, BorrowingContextLeavesTheOtherAlive) {
    ui::DC owner;
    ASSERT_TRUE(owner.CreateCompatibleDC(nullptr));
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&owner, 10, 10);
    owner.SelectObject(bitmap);
    {
        CQXBaseDC borrow;
        ASSERT_TRUE(borrow.Attach(&owner));
        borrow.FillSolidRect(Rect(0, 0, 10, 10), 0x123456);
    }
    // The wrapper is gone by now, and a context it only borrowed must still have its handle and
    // bitmap.
    ASSERT_TRUE(owner.IsValid());
    EXPECT_EQ(owner.GetPixel(3, 3), 0x123456u);
    owner.FillSolidRect(Rect(0, 0, 10, 10), 0x654321);
    EXPECT_EQ(owner.GetPixel(3, 3), 0x654321u);
}

TEST_F(BaseDcTest, PdfPagePrintsTheSceneOnWhite) {
    // The page is checked through the pdftoppm tool; on a machine without it the case is skipped,
    // not failed.
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm";
    // The process number keeps parallel runs from writing to the same PDF.
    const std::string pdf = OutPath("base_dc_" + std::to_string(getpid()) + ".pdf");
    ui::PageSetup setup;
    setup.outputFile = pdf;
    setup.resolution = 600;
    ui::PrinterDC printer;
    ASSERT_TRUE(printer.CreatePrinterDC(setup));
    ui::DOCINFO info;
    info.docName = "chart";
    ASSERT_GT(printer.StartDoc(info), 0);
    ASSERT_GT(printer.StartPage(), 0);
    {
        CQXBaseDC dc;
        ASSERT_TRUE(dc.Attach(&printer));
        ASSERT_TRUE(dc.IsPrinting());
        // The wrapper lives only between StartPage and EndPage, so drawing ends before the page is
        // closed.
        DrawScene(dc, 10);
    }
    ASSERT_GT(printer.EndPage(), 0);
    ASSERT_GT(printer.EndDoc(), 0);

    // 2000 x 1200 device pixels at 600 dpi: 60 dpi gives the scene at 200 x 120.
    const std::string prefix = OutPath("base_dc_pdf");
    const std::string command = "pdftoppm -r 60 -png -singlefile -x 0 -y 0 -W 200 -H 120 '" +
                                pdf + "' '" + prefix + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ui::HBITMAP page = ui::LoadImageFile(prefix + ".png");
    ASSERT_NE(page, 0u);
    ui::DC reader;
    reader.CreateCompatibleDC(nullptr);
    ui::HGDIOBJ old = reader.SelectObject(page);
    // Compares the three 8-bit channels and allows a difference of 24 in each, as rendering the
    // page may shift colours slightly. 0x101010 against 0x202020 differs by 16 and passes; black
    // against white fails.
    auto near = [](COLORREF a, COLORREF b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
        return true;
    };
    EXPECT_TRUE(near(reader.GetPixel(5, 5), kWhite)) << std::hex << reader.GetPixel(5, 5);
    EXPECT_TRUE(near(reader.GetPixel(165, 20), kWhite));
    EXPECT_TRUE(near(reader.GetPixel(40, 70), kGreen)) << std::hex << reader.GetPixel(40, 70);
    EXPECT_TRUE(near(reader.GetPixel(170, 80), kDarkGrey));
    // The cross-hair is 10 device pixels wide at 600 dpi, which leaves a single pixel row at 60
    // dpi.
    EXPECT_TRUE(near(reader.GetPixel(60, 20), kBlack)) << std::hex << reader.GetPixel(60, 20);
    // The image must be out of the context before it is deleted.
    reader.SelectObject(old);
    ui::DeleteObject(page);
    std::remove(pdf.c_str());
}

}  // namespace
