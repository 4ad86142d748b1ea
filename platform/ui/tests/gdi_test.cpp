// Drawing objects, fonts and text: the handle table, read-back of the records, regions, text
// measuring and output, DrawText layout (on the recording context with fixed metrics) and image
// lists.
#include "ui/gdi.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dc_test_util.h"
#include "ui/dc.h"
#include "ui/image_list.h"

namespace {

using drawtest::Canvas;
using namespace ui;

// Checks the drawing layer in two settings. On a Canvas real pixels are produced, so the checks
// count colours, sample single points or bound the ink with a little slack, because glyph shapes
// depend on the installed fonts. On a RecordingDC each byte of text has a fixed width, so
// positions are exact and are compared as logged strings. The tests share no objects: the image
// list tests get a fresh strip from their fixture, and those that measure or draw text on a Canvas
// call EnsureGui before they build it.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// A COLORREF keeps red in its lowest byte, so this is 0x0000FF; white and black read the same in
// either byte order.
constexpr COLORREF kRed = RGB(255, 0, 0);

// The records are read through the wrappers while the type is asked of the raw handle, so wrapper
// and handle table must agree.
TEST(GdiObjects, HandlesNameTheirTypeAndRecordsReadBack) {
    Pen pen(PS_DASH, 0, RGB(1, 2, 3));
    LOGPEN lp;
    ASSERT_TRUE(pen.GetLogPen(&lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(pen.handle()), OBJ_PEN);

    Brush hatch(HS_CROSS, kRed);
    LOGBRUSH lb;
    ASSERT_TRUE(hatch.GetLogBrush(&lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, std::uintptr_t(HS_CROSS));
    EXPECT_EQ(GetObjectType(hatch.handle()), OBJ_BRUSH);

    Bitmap bmp;
    // A null context is accepted as the reference and gives 32 bits per pixel; the size must not
    // be zero, as the call with width 0 further down shows.
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 7, 5));
    BITMAP bm;
    ASSERT_TRUE(bmp.GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_FALSE(GetObject(pen.handle(), &bm));  // the wrong kind of record

    EXPECT_EQ(CreatePen(-1, 0, 0), 0u);  // unknown styles fail
    EXPECT_EQ(CreatePen(7, 0, 0), 0u);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), 0u);
    EXPECT_EQ(GetObjectType(0x12345678), 0);
}

TEST(GdiObjects, StockObjectsAreFixedAndNeverDeleted) {
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_PEN)), OBJ_PEN);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
    // Asking twice gives the same handle, so stock handles can be compared directly.
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetStockObject(BLACK_PEN));
    // Index 9 names no stock object and yields a null handle.
    EXPECT_EQ(GetStockObject(9), 0u);
    EXPECT_TRUE(IsStockObject(GetStockObject(SYSTEM_FONT)));
    // The function refuses by its result; the wrapper below goes through the same request without
    // leaving a dead handle, since the black brush still answers its type afterwards.
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    GdiObject wrapped(GetStockObject(BLACK_BRUSH));
    wrapped.DeleteObject();
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
}

TEST(GdiFonts, LogicalFontRoundTripsExactly) {
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWidth = 0;
    // Tenths of a degree: 900 is a quarter turn.
    lf.lfEscapement = 900;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = 6;
    SetFaceName(&lf, "宋体");
    Font f;
    ASSERT_TRUE(f.CreateFontIndirect(lf));
    LOGFONT back;
    ASSERT_TRUE(f.GetLogFont(&back));
    // Compares the whole struct, including members not set above and the bytes behind the name's
    // terminator, so those have to come back unchanged as well.
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
    EXPECT_STREQ(back.lfFaceName, "宋体");
}

TEST(GdiFonts, FaceNamesAreCutAtACharacterBoundary) {
    LOGFONT lf;
    std::string longName(30, 'a');
    longName += "中文";  // the double-byte character would straddle byte 31
    // The name holds 31 bytes and a terminator. After 30 letters one byte is left, the next
    // character needs two, so it is dropped whole and the length is 30, not 31.
    SetFaceName(&lf, longName);
    EXPECT_EQ(std::strlen(lf.lfFaceName), 30u);
}

TEST(GdiFonts, PointFontsFollowTheLogicalPixelsPerInch) {
    Font f;
    // Sizes are in tenths of a point: 90 is 9 points, and 9 * 96 / 72 = 12 pixels at 96 per inch.
    // The height is stored negative because a point size means character height.
    ASSERT_TRUE(f.CreatePointFont(90, "宋体"));
    LOGFONT lf;
    f.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -12);
    Font printer;
    // With 600 pixels per inch, 10 points are 10 * 600 / 72 = 83.3, rounded to 83.
    printer.CreatePointFont(100, "宋体", 600);
    printer.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -83);
}

TEST(GdiFonts, HeightSignSelectsCharacterOrCellHeight) {
    drawtest::EnsureGui();
    Canvas cv(10, 10);
    for (const char* face : {"宋体", "Arial"}) {
        LOGFONT lf;
        SetFaceName(&lf, face);
        lf.lfHeight = -14;  // character height
        Font ch;
        ch.CreateFontIndirect(lf);
        cv.dc.SelectObject(ch);
        TEXTMETRIC tm;
        ASSERT_TRUE(cv.dc.GetTextMetrics(&tm));
        // Character height leaves out the internal leading, so that is subtracted before the
        // comparison; the cell height tested below includes it.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 14) << face;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        lf.lfHeight = 20;  // cell height
        Font cell;
        cell.CreateFontIndirect(lf);
        cv.dc.SelectObject(cell);
        cv.dc.GetTextMetrics(&tm);
        EXPECT_EQ(tm.tmHeight, 20) << face;
        // The context outlives both fonts, which end with this pass of the loop, so neither may
        // stay selected in it.
        cv.dc.SelectStockObject(SYSTEM_FONT);
    }
}

TEST(GdiText, ExtentsGrowWithTheText) {
    drawtest::EnsureGui();
    Canvas cv(10, 10);
    Font f;
    f.CreatePointFont(90, "宋体");
    cv.dc.SelectObject(f);
    // Widths are compared with each other and not with numbers, so the checks hold for whichever
    // font the face name resolves to.
    Size a = cv.dc.GetTextExtent("1");
    Size ab = cv.dc.GetTextExtent("12");
    Size abc = cv.dc.GetTextExtent("123");
    Size cjk1 = cv.dc.GetTextExtent("中");
    Size cjk2 = cv.dc.GetTextExtent("中文");
    EXPECT_GT(a.cx, 0);
    EXPECT_GT(ab.cx, a.cx);
    EXPECT_GT(abc.cx, ab.cx);
    EXPECT_GT(cjk2.cx, cjk1.cx);
    EXPECT_GE(cjk1.cx, a.cx);
    // The height belongs to the font and not to the characters, so digits and double-byte text
    // give the same line height. Counting lines by dividing through it depends on this.
    EXPECT_EQ(a.cy, abc.cy);
    EXPECT_EQ(a.cy, cjk2.cy);
    EXPECT_EQ(cv.dc.GetTextExtent("").cx, 0);
}

TEST(GdiText, TextOutAlignmentPlacesTheInkAroundTheReferencePoint) {
    drawtest::EnsureGui();
    LOGFONT lf;
    lf.lfHeight = -16;
    // Without smoothing the glyph edges are hard, so the ink box has no faint border pixels.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    SetFaceName(&lf, "宋体");
    Font f;
    f.CreateFontIndirect(lf);
    const char* text = "价格88";
    struct Case {
        UINT align;
    };
    for (UINT align : {TA_LEFT | TA_TOP, TA_RIGHT | TA_TOP, TA_CENTER | TA_TOP, TA_LEFT | TA_BOTTOM,
                       TA_LEFT | TA_BASELINE}) {
        // A new canvas for each alignment, so the ink box holds one output only.
        Canvas cv(200, 100);
        cv.dc.SelectObject(f);
        cv.dc.SetBkMode(TRANSPARENT);
        cv.dc.SetTextAlign(align);
        Size ext = cv.dc.GetTextExtent(text);
        cv.dc.TextOut(100, 50, text);
        Rect ink = cv.InkBox();
        ASSERT_FALSE(ink.IsRectEmpty()) << align;
        // Glyphs need not fill their cell exactly and may reach slightly over it, so the edges are
        // allowed two pixels.
        const int slack = 2;
        // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the whole value is compared and
        // centring is tested first; a plain bit test for right would also catch centred text.
        if ((align & TA_CENTER) == TA_CENTER) {
            EXPECT_NEAR((ink.left + ink.right) / 2, 100, slack + 1) << align;
        } else if (align & TA_RIGHT) {
            EXPECT_LE(ink.right, 100 + slack) << align;
            EXPECT_GE(ink.left, 100 - ext.cx - slack) << align;
        } else {
            EXPECT_GE(ink.left, 100 - slack) << align;
            EXPECT_LE(ink.right, 100 + ext.cx + slack) << align;
        }
        // The same holds here: TA_BASELINE (24) includes TA_BOTTOM (8), so it has to be told apart
        // first.
        if ((align & TA_BASELINE) == TA_BASELINE) {
            EXPECT_LT(ink.top, 50) << align;
            // Ink may hang below the baseline, but by no more than half the line height.
            EXPECT_LE(ink.bottom, 50 + ext.cy / 2) << align;
        } else if (align & TA_BOTTOM) {
            EXPECT_LE(ink.bottom, 50 + slack) << align;
            EXPECT_GE(ink.top, 50 - ext.cy - slack) << align;
        } else {
            EXPECT_GE(ink.top, 50 - slack) << align;
            EXPECT_LE(ink.bottom, 50 + ext.cy + slack) << align;
        }
    }
}

TEST(GdiText, EscapementTurnsTheTextRoundTheReferencePoint) {
    drawtest::EnsureGui();
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfEscapement = 900;  // reads upwards
    SetFaceName(&lf, "宋体");
    Font f;
    f.CreateFontIndirect(lf);
    Canvas cv(120, 120);
    cv.dc.SelectObject(f);
    cv.dc.SetBkMode(TRANSPARENT);
    // The extent is measured along the text as if it were not turned, so after the quarter turn cx
    // bounds the height of the ink and cy its width.
    Size ext = cv.dc.GetTextExtent("成交量");
    // The reference point is the top left of the unturned cell. Turned upwards, the cell reaches
    // right from x = 50 by cy and up from y = 100 by cx.
    cv.dc.TextOut(50, 100, "成交量");
    Rect ink = cv.InkBox();
    EXPECT_GE(ink.left, 48);
    EXPECT_LE(ink.right, 50 + ext.cy + 2);
    EXPECT_LE(ink.bottom, 102);
    EXPECT_GE(ink.top, 100 - ext.cx - 2);
    EXPECT_GT(ink.Height(), ink.Width());
}

TEST(GdiText, UpdateCpMovesTheCurrentPositionAndOpaqueFillsTheCell) {
    drawtest::EnsureGui();
    Canvas cv(200, 40);
    cv.dc.SelectStockObject(DEFAULT_GUI_FONT);
    cv.dc.SetTextAlign(TA_UPDATECP);
    cv.dc.MoveTo(10, 5);
    Size ext = cv.dc.GetTextExtent("abc");
    // The background mode is left at its default, opaque, so this colour fills the cell behind the
    // glyphs.
    cv.dc.SetBkColor(kRed);
    cv.dc.TextOut(0, 0, "abc");  // position taken from the current position
    EXPECT_EQ(cv.dc.GetCurrentPosition(), Point(10 + ext.cx, 5));
    // the opaque background covers exactly the text cell
    EXPECT_EQ(cv.At(10, 5), kRed);
    // The cell is half open: it starts at (10, 5) and its last pixel is one short of the extent in
    // both directions, so the next column and row stay white.
    EXPECT_EQ(cv.At(10 + ext.cx - 1, 5 + ext.cy - 1), kRed);
    EXPECT_EQ(cv.At(10 + ext.cx, 5), kWhite);
    EXPECT_EQ(cv.At(9, 5), kWhite);
    EXPECT_EQ(cv.At(10, 5 + ext.cy), kWhite);
}

TEST(GdiText, DrawTextCalcRectMeasuresWithoutDrawing) {
    drawtest::EnsureGui();
    Canvas cv(200, 100);
    cv.dc.SelectStockObject(DEFAULT_GUI_FONT);
    Size ext = cv.dc.GetTextExtent("成交量 1234");
    // Only the left and top of this box matter for a single line; the one-pixel size is replaced
    // by the measured one.
    Rect r(5, 5, 6, 6);
    int h = cv.dc.DrawText("成交量 1234", &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, ext.cy);
    EXPECT_EQ(r, Rect(5, 5, 5 + ext.cx, 5 + ext.cy));
    EXPECT_EQ(cv.Count(kWhite), 200 * 100);
    // with word breaks in a narrow box the height grows by whole lines
    Rect narrow(0, 0, ext.cx / 2, 0);
    int h2 = cv.dc.DrawText("成交量 1234", &narrow, DT_WORDBREAK | DT_CALCRECT);
    // Half the width cannot hold the full text, so at least two lines result. The zero remainder
    // below shows that no extra space is put between lines.
    EXPECT_GE(h2, 2 * ext.cy);
    EXPECT_EQ(h2 % ext.cy, 0);
}

TEST(GdiText, DrawTextIsClippedToItsBoxUnlessNoClip) {
    drawtest::EnsureGui();
    Canvas cv(200, 40);
    cv.dc.SelectStockObject(DEFAULT_GUI_FONT);
    cv.dc.SetBkMode(TRANSPARENT);
    Rect box(10, 10, 30, 30);
    // Eight double-byte characters are far wider than the 20 pixels of the box, so without
    // clipping the ink would pass x = 30, as the second canvas shows.
    cv.dc.DrawText("一二三四五六七八", &box, DT_SINGLELINE);
    Rect ink = cv.InkBox();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);
    Canvas free(200, 40);
    free.dc.SelectStockObject(DEFAULT_GUI_FONT);
    free.dc.SetBkMode(TRANSPARENT);
    free.dc.DrawText("一二三四五六七八", &box, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(free.InkBox().right, 30);
}

// ---- the recording context: layout with fixed metrics ----

TEST(RecordingDc, FixedMetricsCountBytes) {
    // The last three arguments are the width of one byte, the line height and the ascent. A
    // double-byte character counts twice, so the text below is 4 * 6 = 24 wide.
    RecordingDC dc(100, 50, 6, 12, 10);
    EXPECT_EQ(dc.GetTextExtent("ab中"), Size(24, 12));
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmAscent, 10);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    int w[3];
    // Both ends of the range are included, so three widths are written and w[2] belongs to 'c'.
    dc.GetCharWidth('a', 'c', w);
    EXPECT_EQ(w[2], 6);
}

TEST(RecordingDc, LogsCallsAndTheLinesDrawTextLaysOut) {
    RecordingDC dc(200, 100, 8, 16, 13);
    dc.TextOut(3, 4, "abc");
    dc.MoveTo(1, 1);
    dc.LineTo(9, 1);
    Rect r(0, 0, 100, 40);
    dc.DrawText("价格", &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // DrawText logs the request first and then one "Text" record for the line it places. The flags
    // are 2 + 4 + 0x20 = 0x26. Four bytes are 32 wide, so right alignment starts at 100 - 32 = 68,
    // and centring a 16-high line in 40 gives y = 12.
    std::vector<std::string> expect = {"TextOut 3 4 abc", "MoveTo 1 1", "LineTo 9 1",
                                       "DrawText 0 0 100 40 0x26 价格", "Text 68 12 价格"};
    EXPECT_EQ(dc.Calls(), expect);
    // shapes are drawn too
    EXPECT_EQ(dc.GetPixel(4, 1), kBlack);
    // LineTo leaves out its end point, so the line covers x = 1 to 8.
    EXPECT_EQ(dc.GetPixel(9, 1), kWhite);
}

// One layout request with its expected output. The box starts at the origin and is 100 high in
// each case; only its width varies.
struct LayoutCase {
    const char* text;
    int width;
    UINT format;
    std::vector<std::string> lines;  // the "Text x y ..." records
};
// Found by the test library through the namespace of LayoutCase; without it a failing case would
// be shown as raw bytes. Hexadecimal makes the format flags readable.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "width " << c.width << " format 0x" << std::hex << c.format;
}

class DrawTextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DrawTextLayout, BreaksAlignsAndCuts) {
    const LayoutCase& c = GetParam();
    RecordingDC dc(400, 200, 8, 16, 13);
    Rect r(0, 0, c.width, 100);
    dc.DrawText(c.text, &r, c.format);
    std::vector<std::string> lines;
    // The blank in the prefix matters: it keeps the placed lines and drops the "TextOut" and
    // "DrawText" records.
    for (const std::string& s : dc.Calls())
        if (s.rfind("Text ", 0) == 0) lines.push_back(s);
    EXPECT_EQ(lines, c.lines);
}

// At 8 per byte, "aaa bbb" is 56 and fits in 60, while a third word would need 88. A width of 40
// holds two double-byte characters (32), not three (48). For the ellipsis, 50 less 24 for the dots
// leaves 26, room for one character of 16. Centring "ab" (16) in 80 gives x = 32 and "cdef" (32)
// gives 24; in 100, "ab" lands at 42. Bottom alignment puts a 16-high line at 100 - 16 = 84.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextLayout,
    ::testing::Values(
        // word breaks at blanks; the blank at the break is dropped
        LayoutCase{"aaa bbb ccc", 60, DT_WORDBREAK, {"Text 0 0 aaa bbb", "Text 0 16 ccc"}},
        // between double-byte characters, never inside one
        LayoutCase{
            "一二三四五", 40, DT_WORDBREAK, {"Text 0 0 一二", "Text 0 16 三四", "Text 0 32 五"}},
        // a word wider than the box stays whole
        LayoutCase{"abcdefghij xy", 40, DT_WORDBREAK, {"Text 0 0 abcdefghij", "Text 0 16 xy"}},
        // explicit line breaks, centred lines
        LayoutCase{"ab\r\ncdef", 80, DT_CENTER, {"Text 32 0 ab", "Text 24 16 cdef"}},
        // end ellipsis keeps whole characters
        LayoutCase{"一二三四五六", 50, DT_SINGLELINE | DT_END_ELLIPSIS, {"Text 0 0 一..."}},
        // prefixes: "&&" prints '&', "&x" underlines x; NOPREFIX keeps them
        LayoutCase{"&File && Edit", 200, DT_SINGLELINE, {"Text 0 0 File & Edit"}},
        LayoutCase{"&File", 200, DT_SINGLELINE | DT_NOPREFIX, {"Text 0 0 &File"}},
        // CENTER together with RIGHT centres; BOTTOM needs SINGLELINE
        LayoutCase{"ab", 100, DT_CENTER | DT_RIGHT | DT_SINGLELINE, {"Text 42 0 ab"}},
        LayoutCase{"ab", 100, DT_BOTTOM | DT_SINGLELINE, {"Text 0 84 ab"}},
        LayoutCase{"ab", 100, DT_BOTTOM, {"Text 0 0 ab"}}));

// The box is 40 wide, and two words with their blank need 56, so each word gets its own line: 3 *
// 16 = 48 high. The width shrinks to the widest line, 24, which gives right = 34 and bottom = 58.
TEST(RecordingDc, CalcRectOfWrappedText) {
    RecordingDC dc(400, 200, 8, 16, 13);
    Rect r(10, 10, 50, 10);
    int h = dc.DrawText("aaa bbb ccc", &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(r, Rect(10, 10, 34, 58));
    Rect empty(0, 0, 50, 0);
    EXPECT_EQ(dc.DrawText("", &empty, DT_CALCRECT), 0);
}

// ---- regions ----

TEST(GdiRegions, CombineAnswersComplexityAndHitTests) {
    Region a, b, out;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // The destination has to exist before it can be combined into, so it starts as an empty
    // region.
    out.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(out.CombineRgn(a.handle(), b.handle(), RGN_AND), SIMPLEREGION);
    Rect box;
    out.GetRgnBox(&box);
    EXPECT_EQ(box, Rect(5, 5, 10, 10));
    EXPECT_EQ(out.CombineRgn(a.handle(), b.handle(), RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(out.PtInRegion(12, 12));
    // This point lies inside the bounding box of the union but in neither square, so the hit test
    // must look at the real shape.
    EXPECT_FALSE(out.PtInRegion(12, 2));
    EXPECT_FALSE(out.PtInRegion(15, 15));  // right and bottom are outside
    EXPECT_EQ(out.CombineRgn(a.handle(), b.handle(), RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(out.PtInRegion(7, 7));
    EXPECT_EQ(out.CombineRgn(a.handle(), a.handle(), RGN_XOR), NULLREGION);
    // Copying uses the first source only, so a null second one is accepted here, while RGN_AND
    // needs both and fails below.
    EXPECT_EQ(out.CombineRgn(a.handle(), 0, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(out.handle(), a.handle()));
    EXPECT_EQ(CombineRgn(out.handle(), a.handle(), 0, RGN_AND), RGN_ERROR);
    // The failed call left a single rectangle in place. Moved by (3, 4), its top left corner is
    // the point tested next, and that corner counts as inside.
    EXPECT_EQ(out.OffsetRgn(3, 4), SIMPLEREGION);
    EXPECT_TRUE(out.PtInRegion(3, 4));
}

TEST(GdiRegions, FillFrameAndInvertThroughTheContext) {
    Canvas cv(20, 20);
    Region r;
    r.CreateRectRgn(2, 2, 12, 12);
    Brush red(kRed), black(kBlack);
    cv.dc.FillRgn(r.handle(), red.handle());
    EXPECT_EQ(cv.InkBox(), Rect(2, 2, 12, 12));
    // The frame is 2 wide on the vertical sides and 1 high on the horizontal ones: columns 2 and 3
    // turn black and column 4 stays red, row 2 turns black and row 3 stays red.
    cv.dc.FrameRgn(r.handle(), black.handle(), 2, 1);
    EXPECT_EQ(cv.At(3, 5), kBlack);
    EXPECT_EQ(cv.At(4, 5), kRed);
    EXPECT_EQ(cv.At(5, 2), kBlack);
    EXPECT_EQ(cv.At(5, 3), kRed);
    // Inverting flips each colour channel, so the red interior (255, 0, 0) becomes (0, 255, 255).
    cv.dc.InvertRgn(r.handle());
    EXPECT_EQ(cv.At(5, 5), RGB(0, 255, 255));
}

// ---- brushes ----

TEST(GdiBrushes, HatchGapsFollowTheBackgroundMode) {
    Canvas cv(16, 16);
    Brush hatch(HS_HORIZONTAL, kRed);
    cv.dc.SetBkColor(kBlack);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.SelectObject(hatch);
    // Without a pen no outline pixels enter the counts.
    cv.dc.SelectStockObject(NULL_PEN);
    cv.dc.Rectangle(0, 0, 17, 9);
    EXPECT_EQ(cv.Count(kRed), 16);  // one line per 8 rows
    EXPECT_EQ(cv.Count(kBlack), 0);
    cv.dc.SetBkMode(OPAQUE);
    cv.dc.Rectangle(0, 8, 17, 17);
    // The lower half has 8 rows of 16 pixels: one is the hatch line and the other seven are now
    // filled with the background colour. Nothing was black before, so all of them come from this
    // rectangle.
    EXPECT_EQ(cv.Count(kBlack), 16 * 7);
}

TEST(GdiBrushes, HalftoneIsACheckerboardOfTextAndBackgroundColours) {
    Canvas cv(4, 4);
    // The brush is made before the colours are set, so it takes them from the context when it
    // paints. Pixels whose x + y is even get the text colour. It is a raw handle without a
    // wrapper, hence the explicit deletion at the end.
    HBRUSH half = CreateHalftoneBrush();
    cv.dc.SetTextColor(kRed);
    cv.dc.SetBkColor(kBlack);
    cv.dc.FillRect(Rect(0, 0, 4, 4), half);
    EXPECT_EQ(cv.At(0, 0), kRed);
    EXPECT_EQ(cv.At(1, 0), kBlack);
    EXPECT_EQ(cv.At(1, 1), kRed);
    DeleteObject(half);
}

// ---- image lists and icons ----

class ImageLists : public ::testing::Test {
  protected:
    // A strip of three 4x4 cells: red, a black cell with a mask-coloured centre, blue.
    void SetUp() override {
        strip.CreateCompatibleBitmap(nullptr, 12, 4);
        DC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(strip);
        dc.FillSolidRect(0, 0, 4, 4, kRed);
        dc.FillSolidRect(4, 0, 4, 4, kBlack);
        // In the middle cell's own coordinates these are the pixels from (1, 1) to (2, 2), which
        // leaves a black rim one pixel wide.
        dc.FillSolidRect(5, 1, 2, 2, kMask);
        dc.FillSolidRect(8, 0, 4, 4, RGB(0, 0, 255));
        // The strip is taken out of the context before that goes away, so the tests can hand it to
        // an image list while nothing else has it selected.
        dc.SelectObject(old);
    }
    // No other part of the strip has this colour, so only the centre of the middle cell can become
    // transparent.
    static constexpr COLORREF kMask = RGB(0, 128, 128);
    Bitmap strip;
};

TEST_F(ImageLists, StripCellsWithMaskColourDrawTransparently) {
    ImageList il;
    ASSERT_TRUE(il.Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 0));
    // Add returns the index of the first new image and cuts the strip by the cell width: 12 / 4
    // gives three images.
    EXPECT_EQ(il.Add(strip.handle(), kMask), 0);
    EXPECT_EQ(il.GetImageCount(), 3);
    Canvas cv(10, 10, kWhite);
    // Cell 1 drawn at (2, 2) covers 2 to 5 in both directions, with its masked centre at 3 and 4.
    ASSERT_TRUE(il.Draw(&cv.dc, 1, Point(2, 2), ILD_TRANSPARENT));
    EXPECT_EQ(cv.At(2, 2), kBlack);
    EXPECT_EQ(cv.At(3, 3), kWhite);  // the mask colour let the canvas through
    EXPECT_EQ(cv.At(6, 6), kWhite);  // outside the cell
    // normal drawing with a background colour fills the masked pixels with it
    il.SetBkColor(kRed);
    il.Draw(&cv.dc, 1, Point(2, 2), ILD_NORMAL);
    EXPECT_EQ(cv.At(3, 3), kRed);
    // Valid indexes end at 2, so an index equal to the count is refused.
    EXPECT_FALSE(il.Draw(&cv.dc, 3, Point(0, 0), ILD_NORMAL));
}

TEST_F(ImageLists, WithoutMaskFlagCellsAreOpaque) {
    ImageList il;
    il.Create(4, 4, ILC_COLOR32, 0, 0);
    // A mask colour is passed, but the list was made without a mask, so those pixels remain
    // ordinary ones and even transparent drawing shows them.
    il.Add(strip.handle(), kMask);
    Canvas cv(10, 10);
    il.Draw(&cv.dc, 1, Point(0, 0), ILD_TRANSPARENT);
    EXPECT_EQ(cv.At(1, 1), kMask);
}

TEST_F(ImageLists, CopiesIconsAndRemoval) {
    ImageList il;
    il.Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 0);
    il.Add(strip.handle(), kMask);
    HICON icon = il.ExtractIcon(2);
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(GetIconSize(icon), Size(4, 4));
    Canvas cv(20, 20);
    // The 4x4 icon is stretched to 8x8, so (7, 7) is its last pixel and (8, 8) is untouched.
    EXPECT_TRUE(cv.dc.DrawIconEx(0, 0, icon, 8, 8));  // scaled
    EXPECT_EQ(cv.At(7, 7), RGB(0, 0, 255));
    EXPECT_EQ(cv.At(8, 8), kWhite);
    ImageList copy;
    ASSERT_TRUE(copy.Create(il));
    // The copy has its own storage: the icon becomes its fourth image while the source list still
    // has three.
    EXPECT_EQ(copy.Add(icon), 3);
    EXPECT_EQ(il.GetImageCount(), 3);
    EXPECT_TRUE(DestroyIcon(icon));
    // A destroyed handle is recognised as dead, both by a second destroy and by drawing.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(cv.dc.DrawIcon(0, 0, icon));
    EXPECT_TRUE(copy.Remove(0));
    // Four images less one. The one added from the icon still counts although that icon is
    // destroyed.
    EXPECT_EQ(copy.GetImageCount(), 3);
    // The index -1 empties the list.
    EXPECT_TRUE(copy.Remove(-1));
    EXPECT_EQ(copy.GetImageCount(), 0);
}

TEST_F(ImageLists, DisabledLookDrawsAShadowOnly) {
    ImageList il;
    il.Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 0);
    il.Add(strip.handle(), kMask);
    // A near-black canvas can be told from pure black. The cell's own colour is black, so a count
    // of zero shows that the image itself was not painted, and the changed corner shows that
    // something was.
    Canvas cv(10, 10, RGB(1, 1, 1));
    EXPECT_TRUE(il.DrawDisabled(&cv.dc, 1, Point(1, 1)));
    EXPECT_EQ(cv.Count(kBlack), 0);
    EXPECT_NE(cv.At(1, 1), RGB(1, 1, 1));
}

}  // namespace
