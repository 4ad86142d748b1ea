// The grid's structure, geometry, keys and row pages.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "ui/keys.h"

namespace {

using gridtest::GridTest;

// Adds nothing to GridTest; it only groups these tests under their own name. In the MakeGrid calls
// the first two numbers are the rows and columns, header included, and the next two are the fixed
// counts.
class GridModelTest : public GridTest {};

TEST_F(GridModelTest, EveryCreateAdvancesTheIdCounter) {
    auto* a = MakeGrid(2, 2, 1, 1);
    const int first = a->GetDlgCtrlID();
    CQXGridCtrl explicitId;
    // The grid lives on the stack here, so it must not delete itself when its window goes.
    explicitId.m_bAutoDelete = false;
    EXPECT_EQ(explicitId.Create(ui::Rect(0, 0, 10, 10), Host(), 77), 77);
    auto* b = MakeGrid(2, 2, 1, 1);
    // The grid created with id 77 used up a counter value as well: a has n, the explicit one
    // passes over n + 1, b gets n + 2.
    EXPECT_EQ(b->GetDlgCtrlID(), first + 2);
}

TEST_F(GridModelTest, CutRowsLiveUntilTheDeletionTimerOrTheNextCut) {
    auto* grid = MakeGrid(50, 3, 1, 1);
    grid->SetRowCount(10);
    // 50 rows cut to 10 leave 40 rows waiting for deletion.
    EXPECT_EQ(grid->PendingDeletedRows(), 40);
    grid->SetRowCount(5);  // rows 10-49 go at once, 5-9 wait
    EXPECT_EQ(grid->PendingDeletedRows(), 5);
    // Pumping messages lets the deletion timer fire; the wait ends as soon as nothing is pending,
    // at the latest after 3500 ms.
    EXPECT_TRUE(ui::test::PumpUntil([&] { return grid->PendingDeletedRows() == 0; }, 3500));
    // Cutting to zero takes the fixed row too, so the fixed count falls to 0 and all five
    // remaining rows wait.
    grid->SetRowCount(0);
    EXPECT_EQ(grid->GetFixedRowCount(), 0);
    EXPECT_EQ(grid->PendingDeletedRows(), 5);
}

TEST_F(GridModelTest, StructureCallsKeepCountsHeightsFocusAndSortConsistent) {
    auto* grid = MakeGrid(3, 3, 1, 1);
    EXPECT_EQ(grid->GetRowHeight(0), 27);  // header 23 + 4
    EXPECT_EQ(grid->GetRowHeight(2), 20);
    grid->SetRowCount(5);
    EXPECT_EQ(grid->GetRowHeight(4), 20);
    grid->SetFocusCell(2, 1);
    grid->SetSortState(1, true);
    grid->DeleteRow(1);
    // Deleting row 1, above the focused row 2, resets the focus to the default id instead of
    // shifting it up by one.
    EXPECT_EQ(grid->GetFocusCell(), GridCellId());
    EXPECT_EQ(grid->GetRowCount(), 4);
    grid->DeleteNonFixedRows();
    EXPECT_EQ(grid->GetRowCount(), 1);
    // With the data rows gone the sort column goes back to -1, while the header row stays.
    EXPECT_EQ(grid->GetSortColumn(), -1);

    // This grid has no rows, no columns and no window. The first InsertRow therefore has to make a
    // column as well, and -1 as the position appends.
    CQXGridCtrl bare(0, 0, 0, 0);
    EXPECT_EQ(bare.InsertRow("甲", -1), 0);
    EXPECT_EQ(bare.GetColumnCount(), 1);
    EXPECT_EQ(bare.GetItemText(0, 0), "甲");
    EXPECT_EQ(bare.InsertRow("乙", 5), -1);
    EXPECT_EQ(bare.InsertColumn(10049, 9), -1);
    // Positions outside the grid give a null cell, an empty text or 0 from the setter, so callers
    // may ask without checking the range first.
    EXPECT_EQ(bare.GetCell(7, 7), nullptr);
    EXPECT_EQ(bare.GetItemText(-1, 0), "");
    EXPECT_EQ(bare.SetItemText(3, 3, "x"), 0);
}

TEST_F(GridModelTest, FixedCellsTakeTheColumnColourDataCellsTheDefault) {
    auto* grid = MakeGrid(3, 2, 1, 1);
    SetColumns(grid, {10047, 10049});
    EXPECT_EQ(*grid->GetItemFgColour(2, 1), kClrDefault);
    EXPECT_NE(*grid->GetItemFgColour(0, 1), kClrDefault);
    EXPECT_EQ(grid->GetItemText(0, 1), "现价");  // header rows show the column's name
    grid->SetItemText(1, 1, "+1.00");
    EXPECT_EQ(grid->GetItemText2(1, 1), "+1.00");
    EXPECT_EQ(*grid->GetItemFormat(1, 1), 0x26);
}

TEST_F(GridModelTest, TheLargeFontSettingKeepsTheStyleWordOfTheGridThatToggledIt) {
    auto* grid = MakeGrid(3, 3, 1, 1);
    const int rowHeight = grid->GetRowHeight(2);
    grid->ToggleBigFont();
    ASSERT_TRUE(grid->HasStyle(GRIDSTYLE_BIGFONT));
    // The profile holds the whole style word, not just 0 or 1. The cast makes the signed profile
    // value comparable with the unsigned style.
    EXPECT_EQ(uint32_t(profile_->GetProfileInt("报价表大字体", "报价表大字体", 0)), grid->GetGridStyle());
    EXPECT_NE(grid->GetRowHeight(2), rowHeight);
    CQXGridCtrl later;
    // The constructor alone picks the setting up; no window has been created for this grid.
    EXPECT_TRUE(later.HasStyle(GRIDSTYLE_BIGFONT));
    EXPECT_EQ(later.GetFontOfKind(0), GetPublicData()->GetFont(2024));
    grid->ToggleBigFont();
    CQXGridCtrl after;
    EXPECT_FALSE(after.HasStyle(GRIDSTYLE_BIGFONT));
}

TEST_F(GridModelTest, TopRowAndLimitsFollowTheScrollPosition) {
    auto* grid = MakeGrid(40, 4, 1, 1, ui::Rect(0, 0, 300, 227));
    for (int c = 0; c < 4; ++c) grid->SetColumnWidth(c, 50);
    grid->ResetScrollBars();
    // Four columns of 50 make 200; the fixed column's 50 does not scroll, and one more is taken
    // off, which gives 149.
    EXPECT_EQ(grid->GetHorzScrollLimit(), 200 - 50 - 1);
    EXPECT_GT(grid->GetVertScrollLimit(), 0);
    grid->SetScrollPos32(ui::SB_VERT, 30);
    EXPECT_EQ(grid->GetTopLeftNonFixedCell().row, 3);  // 30 / 20 rounded up, after 1 fixed row
    // Back to the top first, because the visible range is read from the scroll position.
    grid->SetScrollPos32(ui::SB_VERT, 0);
    CellRange range;
    grid->GetVisibleCellRange(&range);
    EXPECT_EQ(range.minRow, 1);
    EXPECT_EQ(range.maxRow, 10);  // (227 - 27 - 20) / 20 = 9 more rows

    auto* small = MakeGrid(3, 2, 1, 1, ui::Rect(0, 240, 300, 400));
    small->ResetScrollBars();
    // A header of 27 and two rows of 20 need 67 of the 160 pixels, so there is nothing to scroll.
    EXPECT_EQ(small->GetVertScrollLimit(), 0);
}

TEST_F(GridModelTest, ColumnsExpandToFitTheWidthWithTheRemainderOnTheFirst) {
    auto* grid = MakeGrid(2, 3, 1, 0, ui::Rect(0, 0, 159, 100));
    for (int c = 0; c < 3; ++c) grid->SetColumnWidth(c, 50);
    grid->ExpandColumnsToFit();
    // The widths end at 157, which is 7 more than the 150 set before: 7 / 3 gives 2 to each
    // column, and the remainder of 1 goes to column 0.
    EXPECT_EQ(grid->GetColumnWidth(0), 53);
    EXPECT_EQ(grid->GetColumnWidth(1), 52);
    EXPECT_EQ(grid->GetColumnWidth(2), 52);
}

// 26 rows (one fixed), 10 rows fit a band, 2 bands.
class PagedGridTest : public GridTest {
  protected:
    // The band count and the paged mode are set before BuildPages divides the rows. The count
    // passed includes the header row, and the height of 227 leaves 200 pixels below the 27 of the
    // header, which is 10 rows of 20.
    CQXGridCtrl* PagedGrid(int rows, int bands) {
        auto* grid = MakeGrid(rows, 3, 1, 1, ui::Rect(0, 0, 600, 227));
        grid->SetBandCount(bands);
        grid->SetPaged(true);
        grid->BuildPages(rows, -1, 0);
        return grid;
    }
};

TEST_F(PagedGridTest, PagesHoldTheRowsOfAllBands) {
    auto* grid = PagedGrid(26, 2);
    EXPECT_EQ(grid->GetRowsPerBand(), 10);
    ASSERT_EQ(grid->GetPageCount(), 2);
    EXPECT_EQ(grid->GetPages()[0].first, 1);
    // Both bounds are inclusive: 10 rows times 2 bands make 20 rows a page, so 25 data rows split
    // into 1-20 and 21-25.
    EXPECT_EQ(grid->GetPages()[0].last, 20);
    EXPECT_EQ(grid->GetPages()[1].first, 21);
    EXPECT_EQ(grid->GetPages()[1].last, 25);
    EXPECT_TRUE(grid->HasStyle(GRIDSTYLE_NOLINES));
    // Row 11 shows in the second band as display row 1.
    ui::Rect r21, r1;
    ASSERT_TRUE(grid->GetCellRect(11, 1, &r21));
    ASSERT_TRUE(grid->GetCellRect(1, 1, &r1));
    EXPECT_EQ(r21.top, r1.top);
    // Two bands share the width of 600, so the second starts 300 to the right.
    EXPECT_EQ(r21.left, r1.left + 300);
}

TEST_F(PagedGridTest, PageKeysWrapAndTheLastPageGrowsByNewPages) {
    auto* grid = PagedGrid(26, 2);
    grid->OnPageKey(ui::VK_NEXT);
    EXPECT_EQ(grid->GetCurrentPageIndex(), 1);
    grid->OnPageKey(ui::VK_NEXT);
    EXPECT_EQ(grid->GetCurrentPageIndex(), 0);
    grid->OnPageKey(ui::VK_PRIOR);
    EXPECT_EQ(grid->GetCurrentPageIndex(), 1);
    grid->OnPageKey(ui::VK_HOME);
    EXPECT_EQ(grid->GetCurrentPageIndex(), 0);

    // Appending to a full last page opens a page with just the new row.
    auto* full = PagedGrid(21, 2);
    ASSERT_EQ(full->GetPageCount(), 1);
    // 21 rows are the header and 20 data rows, exactly one full page, so the added row cannot go
    // on it.
    EXPECT_EQ(full->AddRowsToPage(1), 1);
    ASSERT_EQ(full->GetPageCount(), 2);
    EXPECT_EQ(full->GetPages()[1].first, 21);
    EXPECT_EQ(full->GetPages()[1].last, 21);
}

TEST_F(PagedGridTest, AnAreaLowerThanOneRowHoldsNoRowPerBand) {
    auto* grid = MakeGrid(5, 2, 1, 1, ui::Rect(0, 0, 200, 40));
    int perBand = -1;
    // The header's 27 leaves 13 of 40 pixels, less than a row of 20. Starting perBand at -1 shows
    // that the 0 was really written.
    EXPECT_EQ(grid->CountPages(5, &perBand), 5);
    EXPECT_EQ(perBand, 0);
}

class KeyGridTest : public GridTest {
  protected:
    // SendMessage returns only after the grid has handled the key, so the focus can be checked at
    // once.
    void Key(CQXGridCtrl* grid, int vk) { grid->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(vk), 0); }
};

TEST_F(KeyGridTest, PageKeysWrapAroundTheEndsOfTheRows) {
    auto* grid = MakeGrid(61, 3, 1, 1, ui::Rect(0, 0, 300, 227));
    grid->SetFocusCell(60, 1);
    Key(grid, ui::VK_NEXT);  // on the last row: through Home to the first data row
    EXPECT_EQ(grid->GetFocusCell().row, 1);
    Key(grid, ui::VK_PRIOR);  // at the top: through End to the last row
    EXPECT_EQ(grid->GetFocusCell().row, 60);
    Key(grid, ui::VK_HOME);
    EXPECT_EQ(grid->GetFocusCell().row, 1);
    grid->SetFocusCell(10, 1);
    Key(grid, ui::VK_NEXT);  // the view moves one page and the focus the same number of rows
    // Comparing the two shifts keeps the check free of the exact page step; the top row started at
    // 1.
    EXPECT_EQ(grid->GetFocusCell().row - 10, grid->GetTopLeftNonFixedCell().row - 1);
    // One row below the view: the view follows the focus.
    const int below = grid->GetFocusCell().row + 1;
    ASSERT_FALSE(grid->IsCellVisible(below, 1));
    Key(grid, ui::VK_DOWN);
    EXPECT_EQ(grid->GetFocusCell().row, below);
    EXPECT_TRUE(grid->IsCellVisible(below, 1));
}

TEST_F(KeyGridTest, LeftMovesToTheSameDisplayRowOfTheFirstBand) {
    auto* grid = MakeGrid(41, 3, 1, 1, ui::Rect(0, 0, 600, 427));
    grid->SetBandCount(2);
    grid->SetPaged(true);
    grid->BuildPages(41, -1, 0);
    ASSERT_EQ(grid->GetRowsPerBand(), 20);
    grid->SetFocusCell(40, 1);
    Key(grid, ui::VK_LEFT);
    // A band holds 20 rows, so row 40 in the second band stands beside row 20, and 25 beside 5.
    EXPECT_EQ(grid->GetFocusCell().row, 20);
    grid->SetFocusCell(25, 1);
    Key(grid, ui::VK_LEFT);
    EXPECT_EQ(grid->GetFocusCell().row, 5);
}

class TypingGrid : public CQXGridCtrl {
  public:
    std::vector<ui::UINT> edits;
    // Records the key instead of opening an editor, so the test sees which characters would start
    // an edit.
    void OnEditCell(int, int, ui::UINT key) override { edits.push_back(key); }
};

TEST_F(KeyGridTest, EscapeClearsASortFirstAndTypingStartsAnEdit) {
    auto* grid = MakeGrid<TypingGrid>(5, 3, 1, 1);
    grid->SetSortState(1, true);
    Key(grid, ui::VK_ESCAPE);
    EXPECT_EQ(grid->GetSortColumn(), -1);
    grid->SetFocusCell(2, 1);
    grid->SendMessage(ui::WM_CHAR, 'a', 0);
    grid->SendMessage(ui::WM_CHAR, ui::VK_TAB, 0);  // the grid takes Tab itself
    EXPECT_EQ(grid->edits, (std::vector<ui::UINT>{'a'}));
}

TEST_F(KeyGridTest, WithoutAFocusCellKeysStartAboveTheFirstVisibleRow) {
    // Without row bands that is row 0, which Up and Down leave alone.
    auto* grid = MakeGrid(5, 3, 1, 1);
    Key(grid, ui::VK_DOWN);
    EXPECT_EQ(grid->GetFocusCell(), GridCellId(0, 1));
    Key(grid, ui::VK_UP);
    EXPECT_EQ(grid->GetFocusCell(), GridCellId(0, 1));
}

}  // namespace
