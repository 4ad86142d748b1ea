// Painting: partial repaints invalidate only the cells that changed, the painters' colours, and
// pictures of a quote-like grid.
#include <gtest/gtest.h>

#include <cstdio>

#include "grid_fixture.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

using gridtest::GridTest;

// Colour items set apart so that pictures and pixel checks can tell them from each other.
constexpr ui::COLORREF kBack = 0x201810;
// The fills differ from each other and from the background, so an exact pixel match tells which
// one was painted.
constexpr ui::COLORREF kHighlight = 0x704020;
constexpr ui::COLORREF kSortUp = 0x306030;
constexpr ui::COLORREF kSortDown = 0x303060;

// Replaces colours in the shared public data for the length of a test; TearDown restores the
// defaults so that later tests do not see them.
class GridPaintTest : public GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        CPublicData* data = GetPublicData();
        data->GetColorItem(kColorBackground)->colour = kBack;
        data->GetColorItem(89)->colour = kHighlight;
        // Item 96 fills the header of an ascending sort and item 95 that of a descending one, as
        // the sorted header test checks.
        data->GetColorItem(96)->colour = kSortUp;
        data->GetColorItem(95)->colour = kSortDown;
    }
    void TearDown() override {
        GetPublicData()->RestoreDefaultColors();
        GridTest::TearDown();
    }

    // A quote-like table: a name column fixed, then price, change, volume and more.
    CQXGridCtrl* QuoteGrid(int rows, ui::Rect rect = ui::Rect(), int bands = 1) {
        // Builds, fills and paints a table of ten columns. On return the messages have been
        // pumped, so a test starts from a painted window and sees only its own changes.
        static const std::vector<int> ids = {10047, 10049, 10050, 10057, 10051, 10053, 10054,
                                             10059, 10048, 10067};
        auto* grid = MakeGrid(rows, int(ids.size()), 1, 1, rect);
        SetColumns(grid, ids);
        if (bands > 1) grid->SetBandCount(bands);
        grid->ResetColumnWidths();
        static const char* names[] = {"黄金延期", "白银延期", "黄金现货", "白银现货", "铂金现货",
                                      "迷你黄金", "黄金九九", "黄金T+D", "白银T+D", "金条"};
        for (int r = 1; r < rows; ++r) {
            // Rows 3, 6, 9 and so on get a minus and the others a plus, so both price colours
            // occur. Row 1 shows +301.37.
            const bool up = r % 3 != 0;
            const double price = 300 + r * 1.37;
            char text[32];
            grid->SetItemText(r, 0, names[(r - 1) % 10]);
            std::snprintf(text, sizeof text, "%c%.2f", up ? '+' : '-', price);
            grid->SetItemText(r, 1, text);
            std::snprintf(text, sizeof text, "%c%.2f", up ? '+' : '-', 0.25 * r);
            grid->SetItemText(r, 2, text);
            std::snprintf(text, sizeof text, "%c%.2f%%", up ? '+' : '-', 0.08 * r);
            grid->SetItemText(r, 3, text);
            // The leading blank is the marker of a text that neither rises nor falls.
            std::snprintf(text, sizeof text, " %d", 1200 + 37 * r);
            grid->SetItemText(r, 4, text);
            for (int c = 5; c < int(ids.size()); ++c) {
                std::snprintf(text, sizeof text, "%c%.2f", c % 2 ? '+' : ' ', price + c);
                grid->SetItemText(r, c, text);
            }
        }
        grid->ResetScrollBars();
        grid->Invalidate(false);
        ui::test::PumpUntilIdle(1000);
        return grid;
    }

    // Counts exact matches only and ignores the top byte of a pixel. The rectangle is cut to the
    // image, so a cell partly outside it is allowed.
    static int CountPixels(const ui::test::Image& image, const ui::Rect& rc, ui::COLORREF colour) {
        int n = 0;
        for (int y = std::max(0, rc.top); y < std::min(image.height, rc.bottom); ++y)
            for (int x = std::max(0, rc.left); x < std::min(image.width, rc.right); ++x)
                if ((image.Pixel(x, y) & 0xFFFFFF) == colour) ++n;
        return n;
    }

    // GetCellRect gives an inclusive right and bottom edge; adding 1 makes the half-open rectangle
    // that regions and the pixel loops expect.
    ui::Rect CellArea(CQXGridCtrl* grid, int row, int col) {
        ui::Rect rc;
        EXPECT_TRUE(grid->GetCellRect(row, col, &rc));
        return ui::Rect(rc.left, rc.top, rc.right + 1, rc.bottom + 1);
    }
};

TEST_F(GridPaintTest, FiveChangedCellsInvalidateThoseCellsAndTheirRowsNamesOnly) {
    auto* grid = QuoteGrid(30);
    ui::Region update;
    update.CreateRectRgn(0, 0, 0, 0);
    // The test needs a window with nothing left to paint, or older invalid areas would mix with
    // those of the five cells.
    ASSERT_EQ(ui::GetUpdateRgn(grid->m_hWnd, ui::HRGN(update.GetSafeHandle()), false), ui::NULLREGION);

    const ui::test::Image before = ui::test::RenderWindow(grid->m_hWnd);
    const GridCellId changed[] = {{2, 1}, {4, 3}, {7, 2}, {9, 5}, {12, 4}};
    for (const GridCellId& c : changed) grid->SetItemText(c.row, c.col, "+999.99", 0x4);

    // The region is read before messages are pumped, because painting empties it.
    ASSERT_EQ(ui::GetUpdateRgn(grid->m_hWnd, ui::HRGN(update.GetSafeHandle()), false),
              ui::COMPLEXREGION);
    ui::Region expected;
    expected.CreateRectRgn(0, 0, 0, 0);
    for (const GridCellId& c : changed) {
        // A changed cell brings the name cell in column 0 of its row along, so the five changes
        // give ten rectangles.
        for (const ui::Rect& r : {CellArea(grid, c.row, c.col), CellArea(grid, c.row, 0)}) {
            ui::Region cell;
            cell.CreateRectRgnIndirect(r);
            expected.CombineRgn(ui::HRGN(expected.GetSafeHandle()), ui::HRGN(cell.GetSafeHandle()),
                                ui::RGN_OR);
        }
    }
    // The exact comparison would fail for a bounding box around the changes or for a whole invalid
    // row.
    EXPECT_TRUE(ui::EqualRgn(ui::HRGN(update.GetSafeHandle()), ui::HRGN(expected.GetSafeHandle())));

    ui::test::PumpUntilIdle(1000);
    EXPECT_EQ(ui::GetUpdateRgn(grid->m_hWnd, ui::HRGN(update.GetSafeHandle()), false), ui::NULLREGION);
    const ui::test::Image image = ui::test::RenderWindow(grid->m_hWnd);
    // The new text starts with a plus, so the rise colour has to appear in the changed cells.
    for (const GridCellId& c : changed)
        EXPECT_GT(CountPixels(image, CellArea(grid, c.row, c.col), GetPublicData()->GetColor(kColorRise)), 0);
    // The cells between them, inside the changed area's bounding box, keep their pixels.
    for (const GridCellId& c : {GridCellId(3, 2), GridCellId(5, 1), GridCellId(8, 4), GridCellId(11, 3)}) {
        const ui::Rect r = CellArea(grid, c.row, c.col);
        int differ = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) differ += before.Pixel(x, y) != image.Pixel(x, y);
        // These four cells lie in rows without a change, so one differing pixel means too much was
        // repainted.
        EXPECT_EQ(differ, 0) << c.row << "," << c.col;
    }
}

TEST_F(GridPaintTest, PriceTextsTakeTheColourOfTheirMarker) {
    auto* grid = QuoteGrid(6);
    grid->SetItemText(1, 1, "+12.30", 0x4);
    grid->SetItemText(2, 1, "-12.30", 0x4);
    grid->SetItemText(3, 2, " －", 0x4);
    ui::test::PumpUntilIdle(1000);
    const ui::test::Image image = ui::test::RenderWindow(grid->m_hWnd);
    const ui::COLORREF rise = GetPublicData()->GetColor(kColorRise);
    const ui::COLORREF fall = GetPublicData()->GetColor(kColorFall);
    EXPECT_GT(CountPixels(image, CellArea(grid, 1, 1), rise), 0);
    // Smoothed text holds only some pixels of the pure colour, so one is enough for a hit, while
    // the opposite colour must not occur at all.
    EXPECT_EQ(CountPixels(image, CellArea(grid, 1, 1), fall), 0);
    EXPECT_GT(CountPixels(image, CellArea(grid, 2, 1), fall), 0);
    EXPECT_EQ(CountPixels(image, CellArea(grid, 2, 1), rise), 0);
}

TEST_F(GridPaintTest, TheSortedHeaderAndTheFocusRowAreFilled) {
    auto* grid = QuoteGrid(8);
    grid->OnFixedRowClick(GridCellId(0, 1), -1);  // first click: the ascending flag
    ASSERT_EQ(grid->GetSortColumn(), 1);
    ASSERT_TRUE(grid->GetSortFlag());
    // Selects row 3 alone through the grid itself; row 4 below serves as the unselected
    // comparison.
    grid->DrawRowRange(nullptr, 3, 3, true, 0);
    ui::test::PumpUntilIdle(1000);
    ui::test::Image image = ui::test::RenderWindow(grid->m_hWnd);
    EXPECT_GT(CountPixels(image, CellArea(grid, 0, 1), kSortUp), 20);
    EXPECT_GT(CountPixels(image, CellArea(grid, 3, 2), kHighlight), 20);
    EXPECT_EQ(CountPixels(image, CellArea(grid, 4, 2), kHighlight), 0);
    // A second click on the same header only turns the flag round, and the header fill changes
    // from item 96 to item 95.
    grid->OnFixedRowClick(GridCellId(0, 1), -1);  // again: the flag inverts
    EXPECT_FALSE(grid->GetSortFlag());
    ui::test::PumpUntilIdle(1000);
    image = ui::test::RenderWindow(grid->m_hWnd);
    EXPECT_GT(CountPixels(image, CellArea(grid, 0, 1), kSortDown), 20);
}

TEST_F(GridPaintTest, PrintingDrawsWhiteTextBlackAndFillsNothing) {
    auto* grid = QuoteGrid(4);
    grid->SetItemText(1, 4, " 1234");  // level marker: colour item 11, white
    ui::DC dc;
    dc.CreateCompatibleDC(nullptr);
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 120, 30);
    ui::HGDIOBJ old = dc.SelectObject(bitmap);
    // White paper: text drawn in its white screen colour would leave no black pixel.
    dc.FillSolidRect(ui::Rect(0, 0, 120, 30), 0x00FFFFFF);
    dc.SetPrinting(true);
    // On the screen this state would bring the highlight fill, so the test shows that printing
    // leaves it out.
    grid->SetItemState(1, 4, GVIS_FOCUSROW);
    grid->DrawCell(&dc, 1, 4, ui::Rect(0, 0, 99, 19), false, kPaintInner);
    // Text is smoothed into greys; a fill would show the background or highlight colour.
    int black = 0, filled = 0, coloured = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const ui::COLORREF p = dc.GetPixel(x, y) & 0xFFFFFF;
            if (p == 0) ++black;
            if (p == kBack || p == kHighlight) ++filled;
            // Greys have three equal parts, so the smoothed edges of black text do not count as
            // coloured.
            if (ui::GetRValue(p) != ui::GetGValue(p) || ui::GetGValue(p) != ui::GetBValue(p)) ++coloured;
        }
    dc.SelectObject(old);
    EXPECT_GT(black, 10);
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(coloured, 0);
}

TEST_F(GridPaintTest, BarsFollowTheValueBetweenTheirBounds) {
    auto* grid = QuoteGrid(3);
    GridColumn bar(11068);
    ui::DC dc;
    dc.CreateCompatibleDC(nullptr);
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 120, 30);
    ui::HGDIOBJ old = dc.SelectObject(bitmap);
    auto draw = [&](const char* text) {
        dc.FillSolidRect(ui::Rect(0, 0, 120, 30), 0x00FFFFFF);
        GridItem item;
        item.text = text;
        int32_t format = ui::DT_RIGHT;
        item.format = &format;
        grid->DrawBarCell(&dc, 1, 1, ui::Rect(0, 0, 100, 20), false, kPaintInner, &bar, &format,
                          0, 0, item, 100.0f, 10.0f);
        int coloured = 0;
        for (int x = 0; x < 120; ++x)
            if ((dc.GetPixel(x, 10) & 0xFFFFFF) != kBack && (dc.GetPixel(x, 10) & 0xFFFFFF) != 0xFFFFFF)
                ++coloured;
        return coloured;
    };
    EXPECT_EQ(draw("+150"), 0);  // beyond the maximum: nothing, not even the erase
    // Still white, not the background colour: a value above the maximum returns before the cell is
    // erased.
    EXPECT_EQ((dc.GetPixel(50, 10) & 0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(draw("+10"), 1);  // the minimum: a bar of one pixel
    // A value at the maximum takes 80 percent of the width less 6: 94 * 0.8 = 75.2, cut to 75
    // pixels.
    EXPECT_EQ(draw("+100"), int((100 - 6) * 0.8));
    dc.SelectObject(old);
}

TEST_F(GridPaintTest, TheLastHeaderCellOfABandDotsItsBottomLineOnToTheBandEdge) {
    auto* grid = QuoteGrid(3);
    // Only horizontal lines stay on, so no vertical line can add pixels to the counts.
    grid->RemoveStyle(kGridLineStyleMask);
    grid->AddStyle(GRIDSTYLE_HORZLINES, false);
    const ui::COLORREF line = GetPublicData()->GetColor(78) & 0xFFFFFF;
    ui::DC dc;
    dc.CreateCompatibleDC(nullptr);
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 200, 30);
    ui::HGDIOBJ old = dc.SelectObject(bitmap);
    // Reads the bottom line at y = 20: x 0 to 99 lies under the cell, x 101 to 159 between the
    // cell and the band's edge.
    auto lineRun = [&](uint32_t mode) {
        dc.FillSolidRect(ui::Rect(0, 0, 200, 30), 0x00FFFFFF);
        grid->DrawFixedCell(&dc, 0, 1, ui::Rect(0, 0, 100, 20), false, mode, nullptr, nullptr, 0);
        int solid = 0, dotted = 0;
        for (int x = 0; x < 100; ++x) solid += (dc.GetPixel(x, 20) & 0xFFFFFF) == line;
        for (int x = 101; x < 160; ++x) dotted += (dc.GetPixel(x, 20) & 0xFFFFFF) == line;
        return std::make_pair(solid, dotted);
    };
    const auto inner = lineRun(kPaintInner);
    EXPECT_GE(inner.first, 99);
    EXPECT_EQ(inner.second, 0);
    // The limit 160 travels inside the paint mode and tells the cell how far the band reaches.
    const auto end = lineRun(PaintModeWithLimit(kPaintBandHeaderEnd, 160));
    EXPECT_GE(end.first, 99);
    EXPECT_GT(end.second, 10);   // drawn on to the band's edge,
    // 59 positions are counted, so fewer than 55 hits prove gaps in the line.
    EXPECT_LT(end.second, 55);   // with gaps
    EXPECT_NE(dc.GetPixel(170, 20) & 0xFFFFFF, line);
    dc.SelectObject(old);
}

TEST_F(GridPaintTest, PictureOfAQuoteTableWithSelectionSortAndBands) {
    // Asks for a host window of this size before the two grids are placed one above the other.
    Host(760, 460);
    auto* grid = QuoteGrid(40, ui::Rect(0, 0, 760, 230));
    grid->OnFixedRowClick(GridCellId(0, 3), -1);
    grid->DrawRowRange(nullptr, 4, 4, true, 0);
    grid->SetCellMark(6, 1, false);
    auto* banded = QuoteGrid(30, ui::Rect(0, 232, 760, 460), 2);
    banded->SetPaged(true);
    banded->BuildPages(30, -1, 0);
    banded->Invalidate(false);
    ui::test::PumpUntilIdle(1000);
    const ui::test::Image image = ui::test::RenderWindow(Host()->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(image, gridtest::PicturePath("quote_grid")));
    // Text was drawn in both grids (not a blank picture).
    EXPECT_GT(CountPixels(image, ui::Rect(0, 30, 760, 230), GetPublicData()->GetColor(kColorRise)), 100);
    EXPECT_GT(CountPixels(image, ui::Rect(0, 262, 760, 460), GetPublicData()->GetColor(kColorRise)), 100);
}

TEST_F(GridPaintTest, FixedCellsColourOwnBlockCodesAndHideMarkedTexts) {
    CPublicData* data = GetPublicData();
    data->GetColorItem(125)->colour = 0x00C0FF;
    data->GetColorItem(126)->colour = 0xFF00C0;
    // The codes are static and shared by all grids, so they are emptied again at the end of the
    // test.
    CQXGridCtrl::SetOwnBlockCodes({"AU9999"});
    auto* grid = QuoteGrid(5);
    grid->SetItemText(1, 0, "AU9999", 0x4);
    grid->SetItemText(2, 0, "AG9999", 0x4);
    grid->SetItemText(3, 0, "!隐藏", 0x4);
    ui::test::PumpUntilIdle(1000);
    const ui::test::Image image = ui::test::RenderWindow(grid->m_hWnd);
    EXPECT_GT(CountPixels(image, CellArea(grid, 1, 0), 0x00C0FF), 0);
    EXPECT_EQ(CountPixels(image, CellArea(grid, 1, 0), 0xFF00C0), 0);
    EXPECT_GT(CountPixels(image, CellArea(grid, 2, 0), 0xFF00C0), 0);
    const ui::Rect hidden = CellArea(grid, 3, 0);
    // A text that starts with an exclamation mark is drawn in neither of the two code colours.
    EXPECT_EQ(CountPixels(image, hidden, 0xFF00C0) + CountPixels(image, hidden, 0x00C0FF), 0);
    CQXGridCtrl::SetOwnBlockCodes({});
}

TEST_F(GridPaintTest, PictureOfGridLines) {
    Host(760, 300);
    auto* both = QuoteGrid(8, ui::Rect(0, 0, 760, 148));
    // The old line bits go first, because AddStyle only adds to what is set.
    both->RemoveStyle(kGridLineStyleMask);
    both->AddStyle(GRIDSTYLE_BOTHLINES, true);
    auto* horz = QuoteGrid(8, ui::Rect(0, 150, 760, 300));
    horz->RemoveStyle(kGridLineStyleMask);
    horz->AddStyle(GRIDSTYLE_HORZLINES, true);
    horz->DrawRowRange(nullptr, 2, 2, true, 0);
    ui::test::PumpUntilIdle(1000);
    const ui::test::Image image = ui::test::RenderWindow(Host()->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(image, gridtest::PicturePath("quote_grid_lines")));
    const ui::COLORREF line = GetPublicData()->GetColor(78);
    EXPECT_GT(CountPixels(image, ui::Rect(0, 0, 760, 148), line), 500);
    EXPECT_GT(CountPixels(image, ui::Rect(0, 150, 760, 300), line), 500);
}

}  // namespace
