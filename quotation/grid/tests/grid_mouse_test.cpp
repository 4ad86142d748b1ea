// The mouse on the grid: a header click sorts, a click selects a row in list mode, Ctrl keeps
// the rows selected before, the right button moves the focus, a double click on a header border
// sizes the column to its widest text.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "ui/keys.h"

namespace {

using gridtest::GridTest;

class GridMouseTest : public GridTest {
  protected:
    CQXGridCtrl* Table() {
        auto* grid = MakeGrid(12, 4, 1, 1);
        SetColumns(grid, {10047, 10049, 10051, 10053});
        for (int r = 1; r < 12; ++r) {
            grid->SetItemText(r, 0, ("行" + std::to_string(r)).c_str());
            grid->SetItemText(r, 1, ("+" + std::to_string(20 - r)).c_str());
            grid->SetItemText(r, 2, std::to_string(r * 3).c_str());
        }
        ui::test::PumpUntilIdle(500);
        return grid;
    }
    ui::Point Centre(CQXGridCtrl* grid, int row, int col) {
        ui::Rect rc;
        EXPECT_TRUE(grid->GetCellRect(row, col, &rc));
        return ui::Point((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    bool RowSelected(CQXGridCtrl* grid, int row) {
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if ((grid->GetItemState(row, c) & (GVIS_SELECTED | GVIS_FOCUSROW)) != (GVIS_SELECTED | GVIS_FOCUSROW))
                return false;
        return true;
    }
    void Click(CQXGridCtrl* grid, ui::Point pt, ui::test::Button b = ui::test::Button::Left) {
        ui::test::Click(grid->m_hWnd, pt, b);
        ui::test::PumpUntilIdle(500);
    }
};

TEST_F(GridMouseTest, AHeaderClickSortsByThatColumn) {
    auto* grid = Table();
    Click(grid, Centre(grid, 0, 1));
    EXPECT_EQ(grid->GetSortColumn(), 1);
    EXPECT_TRUE(grid->GetSortFlag());
    EXPECT_EQ(grid->GetItemText(1, 1), "+9");  // numbers ascend
    Click(grid, Centre(grid, 0, 1));
    EXPECT_FALSE(grid->GetSortFlag());
    EXPECT_EQ(grid->GetItemText(1, 1), "+19");
}

TEST_F(GridMouseTest, ClicksSelectRowsAndCtrlKeepsTheEarlierOnes) {
    auto* grid = Table();
    Click(grid, Centre(grid, 3, 2));
    EXPECT_EQ(grid->GetFocusCell(), GridCellId(3, 2));
    EXPECT_TRUE(RowSelected(grid, 3));
    Click(grid, Centre(grid, 5, 2));
    EXPECT_TRUE(RowSelected(grid, 5));
    EXPECT_FALSE(RowSelected(grid, 3));
    ui::test::KeyDown(ui::VK_CONTROL);
    Click(grid, Centre(grid, 7, 1));
    ui::test::KeyUp(ui::VK_CONTROL);
    EXPECT_TRUE(RowSelected(grid, 7));
    // The earlier row stays selected; only the focus-row mark moves.
    EXPECT_TRUE(grid->GetItemState(5, 2) & GVIS_SELECTED);
    EXPECT_FALSE(grid->GetItemState(5, 2) & GVIS_FOCUSROW);
    // The right button moves the focus and clears the rows selected before.
    Click(grid, Centre(grid, 9, 2), ui::test::Button::Right);
    EXPECT_EQ(grid->GetFocusCell().row, 9);
    EXPECT_TRUE(RowSelected(grid, 9));
    EXPECT_FALSE(grid->GetItemState(5, 2) & GVIS_SELECTED);
    EXPECT_FALSE(grid->GetItemState(7, 2) & GVIS_SELECTED);
}

TEST_F(GridMouseTest, ADoubleClickOnAHeaderBorderSizesTheColumnToItsText) {
    auto* grid = Table();
    grid->SetItemText(4, 2, "一个很长很长的单元格文本");
    grid->SetColumnWidth(2, 30);
    ui::Rect rc;
    ASSERT_TRUE(grid->GetCellRect(0, 2, &rc));
    const ui::Point border(rc.right - 1, (rc.top + rc.bottom) / 2);
    ui::test::MouseMove(grid->m_hWnd, border);
    ui::test::PumpUntilIdle(300);
    ASSERT_EQ(grid->GetMouseMode(), 8);
    ui::test::DoubleClick(grid->m_hWnd, border);
    ui::test::PumpUntilIdle(500);
    EXPECT_GT(grid->GetColumnWidth(2), 120);
}

}  // namespace
