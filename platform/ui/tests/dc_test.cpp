// Pixel rules of the device context: what Windows GDI draws, pixel for pixel, where the system
// relies on it.
#include "ui/dc.h"

#include <gtest/gtest.h>

#include <QImage>

#include "dc_test_util.h"
#include "gdi_internal.h"
#include "ui/gdi.h"
#include "ui/system.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

using drawtest::Canvas;
using namespace ui;

// Draws on small canvases and compares the pixels read back with exact colours, ink boxes and
// counts, so a shift of one pixel fails a test. The canvas tests rely on a fresh canvas being
// white, with a black pen selected, unless they pass a colour. Drawing goes through the context
// under test, and the checks read the canvas afterwards. The later tests apply the same method to
// an off-screen buffer, an image bound as a printing device and a live window. The window test is
// one long sequence in which each step uses the picture left by the steps before it.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = RGB(255, 0, 0);

// ---- lines ----

struct LineCase {
    // Both points must lie inside the 24 by 24 canvas, since the test reads each of them, and they
    // must differ: the start is expected black and the end white.
    int x0, y0, x1, y1;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; a failing case then shows its coordinates instead of raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
}

class LineEnd : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineEnd, StartDrawnEndLeftOut) {
    const LineCase c = GetParam();
    Canvas cv(24, 24);
    cv.dc.MoveTo(c.x0, c.y0);
    ASSERT_TRUE(cv.dc.LineTo(c.x1, c.y1));
    EXPECT_EQ(cv.At(c.x0, c.y0), kBlack);
    EXPECT_EQ(cv.At(c.x1, c.y1), kWhite);
    // A thin line has one pixel per step along its longer axis, with the end left out:
    // (3,4)-(20,9) gives max(17, 5) = 17 pixels.
    EXPECT_EQ(cv.Count(kBlack), std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
    EXPECT_EQ(cv.dc.GetCurrentPosition(), Point(c.x1, c.y1));
}

// Reversed pairs matter because the pixel left out moves to the other end. The slopes cover
// horizontal, vertical, exact diagonals, and lines longer in x or longer in y.
INSTANTIATE_TEST_SUITE_P(AllDirections, LineEnd,
                         ::testing::Values(LineCase{2, 5, 12, 5}, LineCase{12, 5, 2, 5},
                                           LineCase{5, 2, 5, 20}, LineCase{5, 20, 5, 2},
                                           LineCase{2, 2, 12, 12}, LineCase{12, 12, 2, 2},
                                           LineCase{2, 20, 12, 10}, LineCase{3, 4, 20, 9},
                                           LineCase{20, 9, 3, 4}, LineCase{4, 3, 9, 20}));

TEST(DcLines, ZeroLengthLineDrawsNothing) {
    Canvas cv(8, 8);
    cv.dc.MoveTo(3, 3);
    // The only pixel of this line is also its end point, which is left out.
    cv.dc.LineTo(3, 3);
    EXPECT_EQ(cv.Count(kBlack), 0);
}

TEST(DcLines, PolylineTouchesEachPixelOnceSoXorKeepsTheJoints) {
    Canvas cv(16, 16);
    const Point pts[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}, {2, 3}};
    cv.dc.SetROP2(R2_XORPEN);
    cv.dc.SelectStockObject(WHITE_PEN);  // white XOR white = black: every touched pixel shows
    // The four segments contribute 8, 8, 8 and 7 pixels. A joint drawn by both of its segments
    // would be XORed twice and turn white again, lowering the count of 31.
    cv.dc.Polyline(pts, 5);
    // the square outline minus the last end point, joints included
    EXPECT_EQ(cv.Count(kBlack), 8 + 8 + 8 + 7);
    EXPECT_EQ(cv.At(10, 2), kBlack);
    // The last point of the whole polyline is left out, just as the end of a single line is.
    EXPECT_EQ(cv.At(2, 3), kWhite);
}

TEST(DcLines, DottedPenRunsThreeOnThreeOffWithOpaqueGaps) {
    Canvas cv(30, 3);
    Pen dot(PS_DOT, 0, kBlack);
    cv.dc.SelectObject(dot);
    cv.dc.SetBkColor(kRed);
    cv.dc.MoveTo(0, 1);
    cv.dc.LineTo(30, 1);
    std::string row;
    // Twelve pixels cover two full periods of the pattern. A '?' in the string would reveal a
    // colour that is neither the pen's nor the background's.
    for (int x = 0; x < 12; ++x)
        row += cv.At(x, 1) == kBlack ? '#' : cv.At(x, 1) == kRed ? 'r' : '?';
    EXPECT_EQ(row, "###rrr###rrr");
    // In transparent mode the gaps leave the target alone, although the background colour is still
    // red. On the fresh row 2, x = 4 falls in the gap 3..5 and x = 7 in the dash 6..8.
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.MoveTo(0, 2);
    cv.dc.LineTo(30, 2);
    EXPECT_EQ(cv.At(4, 2), kWhite);
    EXPECT_EQ(cv.At(7, 2), kBlack);
}

TEST(DcLines, WidePenCoversItsWidth) {
    Canvas cv(20, 20);
    Pen wide(PS_SOLID, 5, kBlack);
    cv.dc.SelectObject(wide);
    cv.dc.MoveTo(2, 10);
    cv.dc.LineTo(17, 10);
    // A width of 5 centred on row 10 covers rows 8 to 12. Rows 7 and 13 are not checked; the white
    // probes sit one row further out.
    EXPECT_EQ(cv.At(9, 8), kBlack);
    EXPECT_EQ(cv.At(9, 12), kBlack);
    EXPECT_EQ(cv.At(9, 6), kWhite);
    EXPECT_EQ(cv.At(9, 14), kWhite);
}

// ---- rectangles and fills ----

TEST(DcShapes, RectangleOutlineOnTheBoxFillInsideRightBottomExcluded) {
    Canvas cv(12, 10);
    Brush red(kRed);
    cv.dc.SelectObject(red);
    cv.dc.Rectangle(2, 2, 8, 6);
    // The box (2,2)-(8,6) covers columns 2..7 and rows 2..5. The art tells only the asked colour
    // from the others, so the red of the inside needs the separate pixel check below it.
    EXPECT_EQ(cv.Art(kBlack),
              "............\n"
              "............\n"
              "..######....\n"
              "..#oooo#....\n"
              "..#oooo#....\n"
              "..######....\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n");
    EXPECT_EQ(cv.At(3, 3), kRed);
}

TEST(DcShapes, RectangleWithoutPenIsOnePixelSmaller) {
    Canvas cv(12, 10);
    Brush red(kRed);
    cv.dc.SelectObject(red);
    cv.dc.SelectStockObject(NULL_PEN);
    cv.dc.Rectangle(2, 2, 8, 6);
    // With no outline to draw, the fill still stops one pixel short of where the right and bottom
    // border would be: columns 2..6 and rows 2..4.
    EXPECT_EQ(cv.InkBox(), Rect(2, 2, 7, 5));
}

TEST(DcShapes, FillRectAndFrameRectExcludeRightAndBottom) {
    Canvas cv(12, 10);
    Brush black(kBlack);
    cv.dc.FillRect(Rect(1, 1, 5, 4), black);
    EXPECT_EQ(cv.InkBox(), Rect(1, 1, 5, 4));
    EXPECT_EQ(cv.Count(kBlack), 12);
    Canvas fr(12, 10);
    fr.dc.FrameRect(Rect(1, 1, 6, 5), black);
    EXPECT_EQ(fr.InkBox(), Rect(1, 1, 6, 5));
    // The frame is 5 wide and 4 high: two full rows of 5, plus the 2 remaining pixels in each side
    // column, make 14.
    EXPECT_EQ(fr.Count(kBlack), 5 * 2 + 2 * 2);
}

TEST(DcShapes, FillRectTakesSystemColourBrushNumbers) {
    Canvas cv(4, 4);
    // A system colour can stand in for a brush handle as its index plus one; the added one keeps
    // index 0 from looking like a null handle.
    cv.dc.FillRect(Rect(0, 0, 4, 4), HBRUSH(COLOR_3DFACE + 1));
    EXPECT_EQ(cv.At(2, 2), GetSysColor(COLOR_3DFACE));
}

TEST(DcShapes, FillSolidRectLeavesItsColourAsBackground) {
    Canvas cv(4, 4);
    cv.dc.FillSolidRect(Rect(0, 0, 2, 2), kRed);
    // The call changes the context's background colour as a side effect, so opaque text, dotted
    // lines or monochrome blits that follow would use red until it is set again.
    EXPECT_EQ(cv.dc.GetBkColor(), kRed);
    EXPECT_EQ(cv.At(1, 1), kRed);
    EXPECT_EQ(cv.At(2, 2), kWhite);
}

TEST(DcShapes, EllipseTouchesEachSideOfItsBoundingBoxOnly) {
    // The boxes mix even and odd sizes (24x13, 10x7), a narrow one (3x25) and the tiny 2x2, where
    // a rounding slip would most likely miss a side or spill over it.
    for (Rect box : {Rect(3, 4, 27, 17), Rect(2, 2, 12, 9), Rect(5, 5, 8, 30), Rect(1, 1, 3, 3)}) {
        Canvas cv(32, 32);
        cv.dc.Ellipse(box);
        EXPECT_EQ(cv.InkBox(), box)
            << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    }
}

TEST(DcShapes, EllipseIsSymmetricAndFilledInside) {
    Canvas cv(24, 16);
    Brush red(kRed);
    cv.dc.SelectObject(red);
    cv.dc.Ellipse(2, 2, 22, 14);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 22; ++x) {
            // The box spans columns 2..21 and rows 2..13, so mirrored columns add up to 23 and
            // mirrored rows to 15. ASSERT ends the test at the first mismatch instead of reporting
            // every pixel.
            ASSERT_EQ(cv.At(x, y), cv.At(23 - x, y)) << x << "," << y;
            ASSERT_EQ(cv.At(x, y), cv.At(x, 15 - y)) << x << "," << y;
        }
    EXPECT_EQ(cv.At(12, 8), kRed);
    EXPECT_EQ(cv.At(2, 8), kBlack);
    EXPECT_EQ(cv.At(2, 2), kWhite);
}

TEST(DcShapes, ArcAndPieFollowTheRadialsCounterClockwise) {
    // From the radial at 3 o'clock counter-clockwise to 12 o'clock: the upper right quarter.
    Canvas arc(24, 24);
    // The last four arguments are two points that only give directions from the centre (12,12), so
    // they may lie outside the ellipse: (30,12) points right and (12,0) points up. The bounds on
    // left and bottom allow a pixel of rounding at the cut ends.
    arc.dc.Arc(2, 2, 22, 22, 30, 12, 12, 0);
    Rect box = arc.InkBox();
    EXPECT_GE(box.left, 11);
    EXPECT_LE(box.bottom, 13);
    EXPECT_EQ(box.right, 22);
    EXPECT_EQ(box.top, 2);
    // Swapping the radials draws the other three quarters.
    Canvas rest(24, 24);
    rest.dc.Arc(2, 2, 22, 22, 12, 0, 30, 12);
    EXPECT_EQ(rest.InkBox(), Rect(2, 2, 22, 22));
    // This pixel lies on the circle's edge in the upper right quarter, the part the swapped
    // radials must leave out; the ink box alone could not show the gap.
    EXPECT_EQ(rest.At(20, 6), kWhite);

    Canvas pie(24, 24);
    Brush red(kRed);
    pie.dc.SelectObject(red);
    pie.dc.Pie(2, 2, 22, 22, 30, 12, 12, 0);
    EXPECT_EQ(pie.At(15, 8), kRed);   // inside the sector
    EXPECT_EQ(pie.At(8, 8), kWhite);  // another quarter
    EXPECT_EQ(pie.At(8, 16), kWhite);
}

TEST(DcShapes, PolygonFillModes) {
    // A pentagram: the centre is outside with ALTERNATE, inside with WINDING.
    const Point star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    Brush red(kRed);
    Canvas alt(40, 40);
    alt.dc.SelectObject(red);
    alt.dc.SelectStockObject(NULL_PEN);
    alt.dc.Polygon(star, 5);
    // The star's outline winds twice around its centre. An even count is outside for ALTERNATE,
    // which is the mode here without being set, while any non-zero count is inside for WINDING.
    // The tip at (20,8) is wound once and so is filled.
    EXPECT_EQ(alt.At(20, 20), kWhite);
    EXPECT_EQ(alt.At(20, 8), kRed);
    Canvas win(40, 40);
    win.dc.SelectObject(red);
    win.dc.SelectStockObject(NULL_PEN);
    win.dc.SetPolyFillMode(WINDING);
    win.dc.Polygon(star, 5);
    EXPECT_EQ(win.At(20, 20), kRed);
}

TEST(DcShapes, PolygonOutlineClosesTheFigure) {
    Canvas cv(12, 10);
    const Point sq[] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
    cv.dc.SelectStockObject(NULL_BRUSH);
    cv.dc.Polygon(sq, 4);
    EXPECT_EQ(cv.InkBox(), Rect(1, 1, 7, 6));
    // Unlike Rectangle, a polygon draws its corner points themselves, so the figure is 6 wide and
    // 5 high and its outline has 2 * (5 + 4) = 18 pixels. The side from the last point back to the
    // first is included.
    EXPECT_EQ(cv.Count(kBlack), 5 * 2 + 4 * 2);
}

TEST(DcShapes, DrawEdgeUsesTheThreeDColoursAndAdjusts) {
    Canvas cv(10, 10);
    Rect r(0, 0, 10, 10);
    // The edge is two rings thick, at offsets 0 and 1 from the left and 9 and 8 on the right.
    // BF_ADJUST writes the space left inside back to r, which is why the rectangle is passed by
    // pointer.
    cv.dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    EXPECT_EQ(cv.At(0, 5), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(cv.At(1, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(cv.At(9, 5), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(cv.At(8, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(cv.At(9, 0), GetSysColor(COLOR_3DHILIGHT));  // the corner belongs to bottom/right
    EXPECT_EQ(cv.At(5, 5), kWhite);
}

TEST(DcShapes, Draw3dRectSplitsTheCorners) {
    Canvas cv(6, 6);
    // The first colour goes to the top and left sides, the second to the right and bottom. The top
    // right and bottom left corners both take the second colour.
    cv.dc.Draw3dRect(Rect(0, 0, 6, 6), kRed, kBlack);
    EXPECT_EQ(cv.At(0, 0), kRed);
    EXPECT_EQ(cv.At(4, 0), kRed);
    EXPECT_EQ(cv.At(5, 0), kBlack);
    EXPECT_EQ(cv.At(0, 5), kBlack);
    EXPECT_EQ(cv.At(5, 5), kBlack);
    EXPECT_EQ(cv.At(3, 3), kWhite);
}

// ---- raster operations ----

TEST(DcRop, XorDrawingTwiceRestoresThePicture) {
    Canvas cv(40, 30);
    Brush red(kRed);
    cv.dc.FillRect(Rect(5, 5, 30, 20), red);
    cv.dc.Ellipse(10, 2, 35, 28);
    auto before = cv.Snapshot();
    // Each of these modes undoes itself when repeated with the same pen. Pixels where the figures
    // cross are changed more than once in a pass, which still cancels out provided both passes
    // touch exactly the same pixels.
    for (int mode : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
        Pen pen(PS_SOLID, 0, RGB(0x12, 0x80, 0xF0));
        cv.dc.SelectObject(pen);
        // Without a brush the shapes are outlines only, so the test depends on the pen's raster
        // operation alone.
        cv.dc.SelectStockObject(NULL_BRUSH);
        cv.dc.SetROP2(mode);
        for (int pass = 0; pass < 2; ++pass) {
            cv.dc.Rectangle(3, 3, 33, 25);  // rubber band
            cv.dc.MoveTo(0, 12);            // cross hair
            cv.dc.LineTo(40, 12);
            cv.dc.MoveTo(18, 0);
            cv.dc.LineTo(18, 30);
            cv.dc.Ellipse(6, 6, 26, 22);
            // The first pass must change something, or a mode that draws nothing would also count
            // as restoring the picture.
            if (pass == 0) {
                EXPECT_NE(cv.Snapshot(), before) << mode;
            }
        }
        EXPECT_EQ(cv.Snapshot(), before) << mode;
        // The pen goes out of scope at the end of this iteration, so the context is moved to a
        // stock pen first.
        cv.dc.SelectStockObject(BLACK_PEN);
    }
    // The focus rectangle must cancel itself even under the plain copy mode, without the caller
    // choosing an inverting one.
    cv.dc.SetROP2(R2_COPYPEN);
    for (int pass = 0; pass < 2; ++pass) cv.dc.DrawFocusRect(Rect(4, 4, 30, 22));
    EXPECT_EQ(cv.Snapshot(), before);
    // a drag frame moved twice and taken away leaves the picture as it was
    Rect a(2, 2, 20, 20), b(6, 5, 30, 25);
    cv.dc.DrawDragRect(a, Size(3, 3), nullptr, Size());
    EXPECT_NE(cv.Snapshot(), before);
    // The old frame is passed along with the new one, so a single call erases a and draws b.
    cv.dc.DrawDragRect(b, Size(3, 3), &a, Size(3, 3));
    // A thickness of zero draws no new frame, leaving only the erasure of the last one.
    cv.dc.DrawDragRect(b, Size(0, 0), &b, Size(3, 3));
    EXPECT_EQ(cv.Snapshot(), before);
}

TEST(DcRop, XorPenIsTheByteComplementWithWhite) {
    Canvas cv(4, 4, RGB(0x10, 0x20, 0x30));
    cv.dc.SetROP2(R2_XORPEN);
    cv.dc.SelectStockObject(WHITE_PEN);
    cv.dc.MoveTo(0, 1);
    cv.dc.LineTo(4, 1);
    // White has all bits set, so XOR flips each byte: 0x10, 0x20, 0x30 become 0xEF, 0xDF, 0xCF.
    EXPECT_EQ(cv.At(1, 1), InvertColor(RGB(0x10, 0x20, 0x30)));
}

TEST(DcRop, DstInvertInvertsOnlyTheRectangleAndTwiceRestores) {
    Canvas cv(10, 10, RGB(0x11, 0x22, 0x33));
    // The arguments are position and size, not two corners: columns 2..5 and rows 3..7 change. The
    // probes at (6,7) and (5,8) are the first pixels beyond the right and bottom edges.
    cv.dc.PatBlt(2, 3, 4, 5, DSTINVERT);
    EXPECT_EQ(cv.At(2, 3), RGB(0xEE, 0xDD, 0xCC));
    EXPECT_EQ(cv.At(5, 7), RGB(0xEE, 0xDD, 0xCC));
    EXPECT_EQ(cv.At(6, 7), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(cv.At(5, 8), RGB(0x11, 0x22, 0x33));
    cv.dc.PatBlt(2, 3, 4, 5, DSTINVERT);
    EXPECT_EQ(cv.Count(RGB(0x11, 0x22, 0x33)), 100);
}

TEST(DcRop, PatCopyAndPatInvertUseTheBrush) {
    Canvas cv(10, 10);
    Brush red(kRed);
    cv.dc.SelectObject(red);
    cv.dc.PatBlt(0, 0, 5, 5, PATCOPY);
    EXPECT_EQ(cv.At(4, 4), kRed);
    EXPECT_EQ(cv.At(5, 5), kWhite);
    // XOR of the red brush with the red square gives black, and with the white around it gives
    // cyan.
    cv.dc.PatBlt(0, 0, 10, 10, PATINVERT);
    EXPECT_EQ(cv.At(4, 4), kBlack);
    EXPECT_EQ(cv.At(7, 7), RGB(0, 255, 255));
}

struct BltCase {
    std::uint32_t rop;
    COLORREF expect;  // of source 0x00F0F00F over destination 0x00330FF0
};
void PrintTo(const BltCase& c, std::ostream* os) { *os << "rop 0x" << std::hex << c.rop; }

class BitBltRop : public ::testing::TestWithParam<BltCase> {};

TEST_P(BitBltRop, CombinesSourceAndDestination) {
    Canvas src(8, 8, 0x00F0F00F);
    Canvas dst(8, 8, 0x00330FF0);
    // The 4 by 4 block lands on pixels 2..5, so (1,1) and (6,6) show that the destination outside
    // it keeps its colour.
    ASSERT_TRUE(dst.dc.BitBlt(2, 2, 4, 4, &src.dc, 0, 0, GetParam().rop));
    EXPECT_EQ(dst.At(3, 3), GetParam().expect);
    EXPECT_EQ(dst.At(1, 1), 0x00330FF0u);
    EXPECT_EQ(dst.At(6, 6), 0x00330FF0u);
}

// The complements are masked to 24 bits because the top byte of a colour stays zero. For
// MERGEPAINT, the inverted source 0x0F0FF0 OR 0x330FF0 gives 0x3F0FF0.
INSTANTIATE_TEST_SUITE_P(
    Rops, BitBltRop,
    ::testing::Values(BltCase{SRCCOPY, 0x00F0F00F}, BltCase{SRCAND, 0x00F0F00F & 0x00330FF0},
                      BltCase{SRCPAINT, 0x00F0F00F | 0x00330FF0},
                      BltCase{SRCINVERT, 0x00F0F00F ^ 0x00330FF0},
                      BltCase{NOTSRCCOPY, ~0x00F0F00Fu & 0xFFFFFF},
                      BltCase{MERGEPAINT, (~0x00F0F00Fu | 0x00330FF0) & 0xFFFFFF}));

TEST(DcBlit, SrcInvertTwiceRestores) {
    Canvas src(16, 16);
    src.dc.Ellipse(0, 0, 16, 16);
    Canvas dst(16, 16, RGB(1, 2, 3));
    dst.dc.Rectangle(2, 2, 12, 12);
    auto before = dst.Snapshot();
    dst.dc.BitBlt(0, 0, 16, 16, &src.dc, 0, 0, SRCINVERT);
    EXPECT_NE(dst.Snapshot(), before);
    dst.dc.BitBlt(0, 0, 16, 16, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.Snapshot(), before);
}

TEST(DcBlit, StretchDoublesPixelsWithoutSmoothing) {
    Canvas src(2, 1);
    src.dc.SetPixel(0, 0, kRed);
    src.dc.SetPixel(1, 0, kBlack);
    Canvas dst(4, 2);
    // Source pixel 0 fills columns 0..1 and pixel 1 fills columns 2..3, over both rows. Smoothing
    // would leave mixed colours near the border between them.
    dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(1, 1), kRed);
    EXPECT_EQ(dst.At(2, 0), kBlack);
    EXPECT_EQ(dst.At(3, 1), kBlack);
}

TEST(DcBlit, MonochromeConversionsFollowTheContextColours) {
    // colour -> mono: the source background colour becomes white (1), the rest black (0)
    Canvas colour(4, 1, kRed);
    colour.dc.SetPixel(0, 0, kBlack);
    // The conversion to monochrome reads the background colour of the source context, not of the
    // target, so it must be set here before the blit.
    colour.dc.SetBkColor(kRed);
    DC mono;
    mono.CreateCompatibleDC(nullptr);
    Bitmap maskBmp;
    maskBmp.CreateBitmap(4, 1, 1, 1);
    HGDIOBJ old = mono.SelectObject(maskBmp);
    mono.BitBlt(0, 0, 4, 1, &colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.GetPixel(0, 0), kBlack);
    EXPECT_EQ(mono.GetPixel(1, 0), kWhite);
    // mono -> colour: 0 takes the destination's text colour, 1 its background colour
    Canvas out(4, 1);
    out.dc.SetTextColor(RGB(0, 0, 255));
    out.dc.SetBkColor(RGB(0, 255, 0));
    // In this direction the destination's colours count: bit 0, from the black pixel, becomes the
    // blue text colour, and bit 1 becomes the green background colour.
    out.dc.BitBlt(0, 0, 4, 1, &mono, 0, 0, SRCCOPY);
    EXPECT_EQ(out.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(out.At(1, 0), RGB(0, 255, 0));
    // The bitmap is destroyed before the context, in reverse order of declaration, so it is taken
    // out of the context first.
    mono.SelectObject(old);
}

TEST(DcBlit, TransparentBltSkipsTheKeyColour) {
    Canvas src(3, 1, kRed);
    src.dc.SetPixel(1, 0, kBlack);
    Canvas dst(3, 1, RGB(0, 0, 255));
    dst.dc.TransparentBlt(0, 0, 3, 1, &src.dc, 0, 0, 3, 1, kRed);
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(1, 0), kBlack);
}

TEST(DcBlit, BlitWithinOneBitmapCopiesTheOldPixels) {
    Canvas cv(8, 1);
    for (int x = 0; x < 4; ++x) cv.dc.SetPixel(x, 0, RGB(x * 10, 0, 0));
    // A plain copy from left to right would overwrite column 2 before reading it, and column 4
    // would get 0 instead of 20 as its red value.
    cv.dc.BitBlt(2, 0, 4, 1, &cv.dc, 0, 0, SRCCOPY);  // overlapping move to the right
    for (int x = 0; x < 4; ++x) EXPECT_EQ(cv.At(2 + x, 0), RGB(x * 10, 0, 0));
}

// ---- pixels, clipping, state ----

TEST(DcState, PixelsOutsideTheClipAreInvalid) {
    Canvas cv(10, 10);
    EXPECT_EQ(cv.dc.GetPixel(10, 0), CLR_INVALID);
    EXPECT_EQ(cv.dc.SetPixel(-1, 0, kRed), CLR_INVALID);
    cv.dc.IntersectClipRect(2, 2, 5, 5);
    // The clip's right and bottom edges are excluded, so (5,5) is already outside while (4,4) is
    // the last pixel inside. A successful call returns the colour set.
    EXPECT_EQ(cv.dc.SetPixel(5, 5, kRed), CLR_INVALID);
    EXPECT_EQ(cv.dc.SetPixel(4, 4, kRed), kRed);
}

TEST(DcState, ClipRectanglesAndRegionsLimitDrawing) {
    Canvas cv(20, 20);
    Brush black(kBlack);
    EXPECT_EQ(cv.dc.IntersectClipRect(2, 2, 12, 12), SIMPLEREGION);
    // The hole makes the clip a complex region, yet its bounding box stays the same. The fill then
    // covers 10 * 10 pixels minus the 4 * 4 hole.
    EXPECT_EQ(cv.dc.ExcludeClipRect(4, 4, 8, 8), COMPLEXREGION);
    Rect box;
    cv.dc.GetClipBox(&box);
    EXPECT_EQ(box, Rect(2, 2, 12, 12));
    cv.dc.FillRect(Rect(0, 0, 20, 20), black);
    EXPECT_EQ(cv.InkBox(), Rect(2, 2, 12, 12));
    EXPECT_EQ(cv.At(5, 5), kWhite);
    EXPECT_EQ(cv.Count(kBlack), 100 - 16);

    Canvas rg(20, 20);
    const Point tri[] = {{0, 0}, {20, 0}, {0, 20}};
    Region tr;
    tr.CreatePolygonRgn(tri, 3, ALTERNATE);
    rg.dc.SelectClipRgn(tr.handle());
    rg.dc.FillRect(Rect(0, 0, 20, 20), black);
    EXPECT_EQ(rg.At(2, 2), kBlack);
    EXPECT_EQ(rg.At(17, 17), kWhite);
    // Selecting no region removes the clip, so the corner beyond the triangle's slanted side can
    // be drawn again.
    rg.dc.SelectClipRgn(0);
    rg.dc.FillRect(Rect(15, 15, 20, 20), black);
    EXPECT_EQ(rg.At(17, 17), kBlack);
}

TEST(DcState, SelectObjectReturnsThePreviousAndRestoreDcUndoes) {
    Canvas cv(10, 10);
    HGDIOBJ stockPen = cv.dc.GetCurrentPen();
    EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
    Pen red(PS_SOLID, 0, kRed);
    EXPECT_EQ(cv.dc.SelectObject(red), stockPen);
    int level = cv.dc.SaveDC();
    EXPECT_EQ(level, 1);
    Pen other(PS_SOLID, 0, kBlack);
    EXPECT_EQ(cv.dc.SelectObject(other), red.handle());
    cv.dc.SetTextColor(kRed);
    cv.dc.SetMapMode(MM_ANISOTROPIC);
    cv.dc.IntersectClipRect(0, 0, 1, 1);
    // -1 restores the most recent save. The red pen comes back, not the stock one, because it was
    // selected before SaveDC; pen, text colour, mapping mode and clip all return together.
    EXPECT_TRUE(cv.dc.RestoreDC(-1));
    EXPECT_EQ(cv.dc.GetCurrentPen(), red.handle());
    EXPECT_EQ(cv.dc.GetTextColor(), kBlack);
    EXPECT_EQ(cv.dc.GetMapMode(), MM_TEXT);
    Rect box;
    EXPECT_EQ(cv.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 10, 10));
    EXPECT_FALSE(cv.dc.RestoreDC(1));  // that level is gone
    // A failed selection returns 0 instead of a previous object.
    EXPECT_EQ(cv.dc.SelectObject(HGDIOBJ(0x12345670)), 0u);
}

TEST(DcState, DeletedObjectStillDrawsWhileSelectedAndIsGoneAfterwards) {
    Canvas cv(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 0, kRed);
    HGDIOBJ old = cv.dc.SelectObject(pen);
    // Deleting succeeds while the pen is selected, and the context can go on drawing with it. Once
    // another pen is selected the handle is dead: it can be neither selected nor deleted again.
    EXPECT_TRUE(DeleteObject(pen));
    cv.dc.MoveTo(0, 0);
    cv.dc.LineTo(5, 0);
    EXPECT_EQ(cv.At(2, 0), kRed);
    cv.dc.SelectObject(old);
    EXPECT_EQ(cv.dc.SelectObject(pen), 0u);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
}

// ---- mapping modes ----

TEST(DcMapping, AnisotropicExtentsScaleWithGdiRounding) {
    Canvas cv(200, 200);
    cv.dc.SetMapMode(MM_ANISOTROPIC);
    cv.dc.SetWindowExt(100, 100);  // 1/100 inch against 96 pixels per inch
    cv.dc.SetViewportExt(96, 96);
    Point p[] = {{100, 50}, {1, 0}, {-1, 0}, {25, 75}};
    // Logical values are multiplied by 96/100, so 50 becomes 48 and 75 becomes 72. Both signs
    // round alike, which keeps figures symmetric about the origin.
    cv.dc.LPtoDP(p, 4);
    EXPECT_EQ(p[0], Point(96, 48));
    EXPECT_EQ(p[1], Point(1, 0));   // 0.96 rounds up
    EXPECT_EQ(p[2], Point(-1, 0));  // away from zero
    EXPECT_EQ(p[3], Point(24, 72));
    Point back[] = {{96, 48}};
    cv.dc.DPtoLP(back, 1);
    EXPECT_EQ(back[0], Point(100, 50));
    cv.dc.SetWindowOrg(10, 20);
    cv.dc.SetViewportOrg(5, 5);
    // The window origin is subtracted before scaling and the viewport origin added after it:
    // (110,70) becomes (100,50), then (96,48), then (101,53).
    cv.dc.Rectangle(10, 20, 110, 70);
    EXPECT_EQ(cv.InkBox(), Rect(5, 5, 101, 53));
}

TEST(DcMapping, IsotropicKeepsTheSmallerScale) {
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    // The isotropic mode fits the viewport to the window extent, so the window extent is set
    // first. The request asks for scales of 4 and 2; the smaller wins, giving 200 on both axes,
    // and the negative sign that flips y is kept.
    dc.SetViewportExt(400, -200);
    EXPECT_EQ(dc.GetViewportExt(), Size(200, -200));
    Point p{50, 50};
    dc.LPtoDP(&p);
    EXPECT_EQ(p, Point(100, -100));
}

TEST(DcMapping, TextModeIgnoresExtentsButShiftsOrigins) {
    Canvas cv(20, 20);
    cv.dc.SetWindowExt(3, 3);
    EXPECT_EQ(cv.dc.GetWindowExt(), Size(1, 1));
    // Extents are fixed at 1 in text mode, but origins still count: logical 0 minus the origin -5
    // lands on device pixel 5.
    cv.dc.OffsetWindowOrg(-5, -5);
    cv.dc.SetPixel(0, 0, kRed);
    EXPECT_EQ(cv.At(5, 5), kRed);
}

TEST(DcCaps, ScreenCapabilities) {
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), 0);
    EXPECT_GT(dc.GetDeviceCaps(VERTRES), 0);
    EXPECT_EQ(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
}

// ---- the off-screen kit ----

TEST(DcMemDc, DrawsOffScreenAndCopiesOnceAtTheEnd) {
    Canvas cv(20, 20, kRed);
    {
        // The copy to the target happens when this object goes out of scope, so the enclosing
        // block decides when the target changes.
        CMemDC mem(&cv.dc, nullptr);
        Brush black(kBlack);
        mem.FillRect(Rect(2, 2, 6, 6), black);
        EXPECT_EQ(cv.At(3, 3), kRed);  // not yet on the target
        EXPECT_EQ(mem.GetPixel(3, 3), kBlack);
        EXPECT_EQ(mem.GetPixel(10, 10), kRed);  // starts from the target's pixels
    }
    EXPECT_EQ(cv.At(3, 3), kBlack);
    EXPECT_EQ(cv.At(10, 10), kRed);
}

TEST(DcMemDc, KeepsLogicalCoordinatesOfAClippedTarget) {
    Canvas cv(20, 20);
    cv.dc.IntersectClipRect(10, 10, 20, 20);
    {
        // The buffer need only cover the target's clip box, yet callers keep using the target's
        // coordinates: (12,13) must arrive at (12,13), not shifted by the box's corner.
        CMemDC mem(&cv.dc, nullptr);
        mem.SetPixel(12, 13, kRed);
        mem.SetPixel(2, 2, kRed);  // outside the buffered box
    }
    EXPECT_EQ(cv.At(12, 13), kRed);
    EXPECT_EQ(cv.At(2, 2), kWhite);
}

TEST(DcMemDc, PrintingContextIsDrawnDirectly) {
    Canvas cv(10, 10);
    cv.dc.SetPrinting(true);
    // For a printing target there is no delayed copy: the pixel is on the target while this object
    // is still alive, and the printing flag carries over to it.
    CMemDC mem(&cv.dc, nullptr);
    mem.SetPixel(1, 1, kRed);
    EXPECT_EQ(cv.At(1, 1), kRed);
    EXPECT_TRUE(mem.IsPrinting());
}

TEST(DcDevice, APageThatIsNotAnImageIsDrawnThroughThePainter) {
    drawtest::EnsureGui();
    QImage page(200, 100, QImage::Format_RGB32);  // stands for a printer page
    page.fill(Qt::white);
    {
        DC dc;
        // The resolution comes from the argument, not from the image, whereas the page size in
        // pixels is taken from the image. The inner block ends the context before the page's
        // pixels are read.
        detail::BindDevice(&dc, &page, 600, true);
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 200);
        EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 100);
        dc.MoveTo(10, 10);
        dc.LineTo(60, 10);
        Brush red(kRed);
        dc.FillRect(Rect(20, 20, 30, 30), red);
        dc.Ellipse(100, 20, 140, 60);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, 60, "打印");
    }
    // QImage returns pixels as 0xAARRGGBB, so the alpha byte is masked off and red reads as
    // 0xFF0000, the reverse of the byte order in a COLORREF.
    EXPECT_EQ(page.pixel(30, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(page.pixel(25, 25) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(page.pixel(100, 40) & 0xFFFFFF, 0u);
    // Glyph shapes depend on the fonts installed, so the test asks only that some pixel in the
    // text's area is not white.
    bool ink = false;
    for (int y = 60; y < 80; ++y)
        for (int x = 10; x < 40; ++x) ink |= (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(ink);
}

// ---- contexts over windows ----

class PaintedView : public Window {
  public:
    // Counts finished trips through OnPaint's context creation, so the test can wait for a real
    // paint instead of guessing a delay.
    int paints = 0;

  protected:
    void OnPaint() {
        PaintDC dc(m_hWnd);
        ++paints;
        Brush red(kRed);
        dc.FillRect(Rect(0, 0, 10, 10), red);
    }
    DECLARE_MESSAGE_MAP()
};

// The map routes WM_PAINT to OnPaint; without the entry the handler would not be called and the
// wait for the first paint could not succeed.
BEGIN_MESSAGE_MAP(PaintedView, Window)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(DcWindow, PaintAndClientContextsDrawIntoTheBackingImage) {
    drawtest::EnsureGui();
    PaintedView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "dc test", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, 0, 0));
    test::PumpUntil([&] { return view.paints > 0; });
    EXPECT_EQ(test::SurfacePixel(view.m_hWnd, 5, 5), kRed);
    {
        // Drawing outside WM_PAINT (a cross hair) shows at once in the window's image.
        ClientDC dc(view.m_hWnd);
        dc.SetROP2(R2_XORPEN);
        dc.SelectStockObject(WHITE_PEN);
        dc.MoveTo(0, 20);
        dc.LineTo(60, 20);
    }
    // The window's own background colour is not assumed: row 21, just below the line, supplies it,
    // and row 20 must be its inverse.
    COLORREF under = test::SurfacePixel(view.m_hWnd, 30, 21);
    EXPECT_EQ(test::SurfacePixel(view.m_hWnd, 30, 20), InvertColor(under));
    // The hooks give the same contexts to the window core's own calls.
    HDC hdc = GetDC(view.m_hWnd);
    ASSERT_NE(hdc, nullptr);
    hdc->SetPixel(40, 30, kBlack);
    ReleaseDC(view.m_hWnd, hdc);
    EXPECT_EQ(test::SurfacePixel(view.m_hWnd, 40, 30), kBlack);
    test::Image img = test::RenderWindow(view.m_hWnd);
    ASSERT_EQ(img.width, 60);
    EXPECT_EQ(img.Pixel(40, 30), kBlack);
    {
        // a context the window core lets go before the surface dies draws nowhere afterwards
        ClientDC late(view.m_hWnd);
        // Contexts are cut off from the surface while the window still exists. The object stays
        // usable, but drawing reports failure and reading gives CLR_INVALID.
        ReleaseSurfaceContexts(GetWindowSurface(view.m_hWnd));
        EXPECT_FALSE(late.LineTo(5, 5));
        EXPECT_EQ(late.GetPixel(1, 1), CLR_INVALID);
    }
    {
        // a context that outlives its window draws nowhere, never into the freed image
        ClientDC survivor(view.m_hWnd);
        // This must come after the checks that need a live window. The context is deliberately
        // still open here, and its own destructor runs only after the window is gone.
        view.DestroyWindow();
        EXPECT_FALSE(survivor.LineTo(5, 5));
        EXPECT_EQ(survivor.GetPixel(1, 1), CLR_INVALID);
    }
    ClientDC dead(view.m_hWnd);  // a dead window: drawing does nothing
    EXPECT_FALSE(dead.LineTo(5, 5));
}

}  // namespace
