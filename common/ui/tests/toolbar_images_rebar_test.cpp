// The image well (3-D colour mapping, transparent drawing, bounds), the shared glyphs, the rebar
// that paints nothing and the XP tool bar that ignores double clicks.
#include "common/ui/control_pictures.h"
#include "common/ui/rebar.h"
#include "common/ui/toolbar_images.h"
#include "common/ui/xp_toolbar.h"

#include "ui/system.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

// Checks by pixel what the image well, the shared glyphs and the rebar leave on a known
// background, and by message what the XP tool bar does with a double click. Drawing from a well
// follows an order: image size, load, colour mapping, transparent colour, then Draw calls between
// PrepareDraw and EndDraw. Bitmaps and tool bar records are found by id, so they are registered
// before anything loads them.
constexpr UINT kWellId = 7801;
constexpr UINT kCmdA = 41001, kCmdB = 41002;

class ToolBarPiecesTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The glyph test draws from these pictures, so they are registered first.
        RegisterSharedControlPictures();
        // Two 4 x 4 images: the four greys of the 3-D palette, then magenta with a red dot.
        PixelImage well;
        well.width = 8;
        well.height = 4;
        // Rows are 8 pixels long: columns 0-3 belong to image 0 and columns 4-7 to image 1. The
        // second row holds values close to the greys of the first, to show that the mapping wants
        // an exact match.
        well.pixels = {0xFF000000, 0xFF808080, 0xFFC0C0C0, 0xFFFFFFFF, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF,
                       0xFF010101, 0xFF7F7F7F, 0xFF123456, 0xFFFEFEFE, 0xFFFF00FF, 0xFFFF0000, 0xFFFF0000, 0xFFFF00FF,
                       0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFF00FF, 0xFFFF0000, 0xFFFF0000, 0xFFFF00FF,
                       0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF};
        GetResourceHandle()->AddBitmap(kWellId, well);
    }
};

TEST_F(ToolBarPiecesTest, OnlyTheFourExactGreysMapAndMagentaDrawsTransparent) {
    CTavToolBarImages images;
    // The count comes from this size: a strip 8 px wide holds two images of 4 px.
    images.SetImageSize(Size(4, 4));
    ASSERT_TRUE(images.Load(kWellId));
    EXPECT_EQ(images.GetCount(), 2);
    images.MapTo3dColors();
    std::string px;
    ASSERT_TRUE(GetBitmapPixels(images.GetImageWell(), &px));
    auto at = [&](int x, int y) {
        // Four bytes a pixel in blue, green, red order, top row first. Pixel (1, 1) starts at byte
        // (8 + 1) * 4 = 36.
        const auto* p = reinterpret_cast<const unsigned char*>(&px[std::size_t((y * 8 + x) * 4)]);
        return RGB(p[2], p[1], p[0]);
    };
    // The expected colours are read from the system, so the test holds under any palette.
    EXPECT_EQ(at(0, 0), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(at(1, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(2, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(at(3, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(0, 1), RGB(1, 1, 1));  // near greys stay
    EXPECT_EQ(at(1, 1), RGB(127, 127, 127));
    EXPECT_EQ(at(4, 0), RGB(255, 0, 255));  // magenta stays

    // Drawn with magenta as the transparent colour onto green: only the red dot shows.
    images.SetTransparentColor(RGB(255, 0, 255));
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    Bitmap target;
    target.CreateCompatibleBitmap(nullptr, 10, 10);
    // Kept so that the target can be taken out of the DC at the end.
    const HGDIOBJ old = dc.SelectObject(target);
    dc.FillSolidRect(Rect(0, 0, 10, 10), RGB(0, 160, 0));
    ASSERT_TRUE(images.PrepareDraw());
    // Image 1 has its red dot in pixels 1 and 2 each way, so drawn at (3, 3) the dot covers (4, 4)
    // to (5, 5), while (3, 3) and (6, 6) are magenta and keep the green.
    EXPECT_TRUE(images.Draw(&dc, 3, 3, 1));
    EXPECT_FALSE(images.Draw(&dc, 0, 0, 2));  // one past the last
    EXPECT_FALSE(images.Draw(&dc, 0, 0, -1));
    images.EndDraw();
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 160, 0));
    EXPECT_EQ(dc.GetPixel(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(6, 6), RGB(0, 160, 0));
    // The two refused draws were aimed at this corner and left it untouched.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 160, 0));
    // The target is declared after the DC and so destroyed first; a bitmap must not be deleted
    // while it is selected.
    dc.SelectObject(old);
}

TEST_F(ToolBarPiecesTest, SharedGlyphsDrawOnAnyBackground) {
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    Bitmap target;
    // One cell of 9 x 9 pixels per glyph, side by side.
    target.CreateCompatibleBitmap(nullptr, 9 * GLYPH_COUNT, 9);
    const HGDIOBJ old = dc.SelectObject(target);
    // A light yellow that differs from the ink and from magenta, so each pixel below can be
    // sorted.
    dc.FillSolidRect(Rect(0, 0, 9 * GLYPH_COUNT, 9), RGB(255, 255, 220));
    for (int g = 0; g < GLYPH_COUNT; ++g) DrawGlyph(&dc, g, Rect(g * 9, 0, g * 9 + 9, 9));
    EXPECT_EQ(SharedToolBarImages().GetCount(), GLYPH_COUNT);
    EXPECT_EQ(SharedToolBarImages().GetImageSize(), Size(9, 9));
    for (int g = 0; g < GLYPH_COUNT; ++g) {
        int ink = 0, paper = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const COLORREF c = dc.GetPixel(g * 9 + x, y);
                ink += c == GetSysColor(COLOR_BTNTEXT) ? 1 : 0;
                paper += c == RGB(255, 255, 220) ? 1 : 0;
            }
        // Guards against a blank glyph.
        EXPECT_GT(ink, 6) << g;
        // Each of the 9 * 9 = 81 pixels is either ink or untouched background; one blended or
        // leftover pixel breaks the sum.
        EXPECT_EQ(ink + paper, 81) << g;  // no magenta left
    }
    dc.SelectObject(old);
}

TEST_F(ToolBarPiecesTest, RebarPaintsNothingOfItsOwn) {
    CTavReBar rebar;
    ASSERT_TRUE(rebar.Create(&host));
    rebar.MoveWindow(Rect(0, 0, 300, 30));
    {
        // The block releases the DC before the messages run.
        ClientDC dc(rebar.m_hWnd);
        dc.FillSolidRect(Rect(0, 0, 300, 30), RGB(10, 20, 30));
    }
    Pump();
    // Asks for a repaint with erasing. Had the rebar painted or erased anything at the sampled
    // point, the colour filled in by hand would be gone.
    rebar.Invalidate(true);
    Pump();
    EXPECT_EQ(test::SurfacePixel(rebar.m_hWnd, 150, 15), RGB(10, 20, 30));
    EXPECT_EQ(rebar.SendMessage(WM_ERASEBKGND, 0, 0), 0);
}

TEST_F(ToolBarPiecesTest, XpToolBarLoadsItsResourceAndIgnoresDoubleClicks) {
    // The bitmap holds two 16 x 15 images for the two commands, and both resources share one id.
    GetResourceHandle()->AddBitmap(kWellId + 1, PixelImage{32, 15, std::vector<std::uint32_t>(32 * 15, 0xFFC0C0C0u), {}});
    GetResourceHandle()->AddTemplate<ToolBarResource>(kWellId + 1, ToolBarResource{16, 15, {kCmdA, kCmdB}});
    CQXCJToolBar tb;
    ASSERT_TRUE(tb.Create(&host));
    EXPECT_TRUE(tb.LoadToolBar(kWellId + 1));
    EXPECT_EQ(tb.GetResourceID(), kWellId + 1u);
    EXPECT_EQ(tb.GetButtonCount(), 2);
    EXPECT_FALSE(tb.LoadToolBar(4242));
    // The id is that of the last load asked for, even when it failed.
    EXPECT_EQ(tb.GetResourceID(), 4242u);
    Rect r;
    tb.GetItemRect(0, &r);
    // Drops the messages from creation and loading, so the count below covers the double click
    // alone.
    host.log.clear();
    EXPECT_EQ(tb.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(std::uint16_t(r.CenterPoint().x),
                                                                      std::uint16_t(r.CenterPoint().y))),
              0);
    EXPECT_EQ(host.Count(WM_COMMAND), 0);
    EXPECT_EQ(tb.GetParent(), &host);
}

}  // namespace
}  // namespace uitest
