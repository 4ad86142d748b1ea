// The list grid: its column sets (stored, checked against the defaults, damaged), addressing by
// column id, the row and cell colours, and a picture of it with Chinese texts.
#include <gtest/gtest.h>

#include "base/profile.h"
#include "shell_ui_fixture.h"
#include "trading/shell/list_grid.h"

using namespace trading::shell;

namespace {

// The four lists run in parallel with twelve items each, and ∧ follows every item. Position 3,
// counted from 0, is instID, 合约, width 60, alignment 0. A stored choice of columns is a list of
// these positions.
const char* const kIds =
    "localOrderNo∧orderNo∧orderType∧instID∧exchType∧price∧amount∧remainAmount∧state∧applyTime∧"
    "rspMsg∧order_type∧";
const char* const kNames =
    "本地报单号∧报单号∧类型∧合约∧交易类型∧价格∧数量∧剩余数量∧状态∧申报时间∧回应信息∧指令∧";
const char* const kWidths = "80∧80∧70∧60∧70∧70∧60∧70∧60∧60∧80∧120∧";
// The value 1 falls on positions 5 to 7: price, amount and remainAmount.
const char* const kAligns = "0∧0∧0∧0∧0∧1∧1∧1∧0∧0∧0∧0∧";

class ListGridTest : public shelltest::ShellUiTest {
  protected:
    // Writes a complete column set with the given choice of columns. Passing other widths makes a
    // damaged set. Each call overwrites the same file, so a test must load one set before it
    // writes the next.
    std::string WriteSet(const std::string& user, const char* widths = kWidths) {
        const std::string file = dir_ + "EntrFlow.ini";
        base::ProfileFile f(file);
        f.WriteString("Info", "AllColumnIDs", kIds);
        f.WriteString("Info", "AllColumnNames", kNames);
        f.WriteString("Info", "AllColumnWidths", widths);
        f.WriteString("Info", "AllColumnAligns", kAligns);
        f.WriteString("Info", "UserColumnIndexs", user);
        return file;
    }
    // Returns void because ASSERT_TRUE needs it. A failure leaves only this helper, not the
    // calling test.
    void MakeGrid(CGuiGridCtrl& grid) {
        ASSERT_TRUE(grid.Create(ui::WS_VISIBLE | ui::WS_CHILD, ui::Rect(10, 10, 690, 400), &host,
                                1045));
    }
};

}  // namespace

TEST(ListItems, SplitSkipsEmptyItemsAndReadsLeadingDigits) {
    EXPECT_EQ(SplitListItems("a∧∧b∧c"), (std::vector<std::string>{"a", "b", "c"}));
    // An item without leading digits keeps its place as 0, while an empty item would vanish.
    EXPECT_EQ(SplitListInts("3∧x∧12px∧"), (std::vector<int>{3, 0, 12}));
    EXPECT_TRUE(SplitListItems("").empty());
    // Joining ends the last item with a separator too; splitting accepts a list with or without
    // it.
    EXPECT_EQ(JoinListItems({"1", "2"}), "1∧2∧");
}

TEST_F(ListGridTest, StoredSetChoosesColumnsAndIdsAddressCells) {
    CGuiGridCtrl grid;
    MakeGrid(grid);
    // 3 then 0; an index beyond the complete set names nothing and is skipped.
    grid.LoadColumns(WriteSet("3∧0∧40∧"));
    ASSERT_EQ(grid.ShownColumnIds(), (std::vector<std::string>{"instID", "localOrderNo"}));
    // The stored width of instID is 60, and 60 + 3 = 63.
    EXPECT_EQ(grid.GetColumnWidth(0), 63);  // the first column is 3 pixels wider
    EXPECT_EQ(grid.GetColumnWidth(1), 80);
    // The index counts shown columns: localOrderNo is position 0 of the complete set but stands
    // second here. A column that is not shown gives -1.
    EXPECT_EQ(grid.GetColumnIndex("localOrderNo"), 1);
    EXPECT_EQ(grid.GetColumnIndex("price"), -1);

    EXPECT_EQ(grid.FindRowById("instID", "Au(T+D)"), -1);  // no rows yet
    // Rows must exist before texts are set. With two of them, a match in row 1 cannot be confused
    // with a default of 0.
    grid.InsertItem(0, "");
    grid.InsertItem(1, "");
    EXPECT_EQ(grid.SetItemTextById(1, "instID", "Au(T+D)"), 1);
    // A hidden column is reported by 0 and changes nothing, so a caller may offer every field
    // whatever the user's choice is.
    EXPECT_EQ(grid.SetItemTextById(1, "price", "300.5"), 0);  // not shown
    EXPECT_EQ(grid.GetItemTextById(1, "instID"), "Au(T+D)");
    EXPECT_EQ(grid.GetItemTextById(1, "price"), "");
    EXPECT_EQ(grid.FindRowById("instID", "Au(T+D)"), 1);
    // The whole text is compared, so a mere beginning does not match.
    EXPECT_EQ(grid.FindRowById("instID", "Au(T+D"), -1);

    // Clear removes the columns as well as the rows.
    grid.Clear();
    EXPECT_EQ(grid.GetItemCount(), 0);
    EXPECT_TRUE(grid.ShownColumnIds().empty());
    // LoadColumns has no defaults to fall back on, so a missing file leaves the grid without
    // columns.
    grid.LoadColumns(dir_ + "missing.ini");
    EXPECT_TRUE(grid.ShownColumnIds().empty());
}

TEST_F(ListGridTest, DefaultsReplaceASetThatDoesNotFit) {
    CGuiGridCtrl grid;
    MakeGrid(grid);
    // 11 widths for 12 columns: the whole default set in its own order.
    const std::string file = WriteSet("3∧0∧", "80∧80∧70∧60∧70∧70∧60∧70∧60∧60∧80∧");
    // The count of 12 is what the stored lists are checked against. The stored choice "3∧0∧" is
    // dropped together with the short width list.
    grid.LoadColumnsWithDefaults(file, 12, kIds, kNames, kWidths, kAligns);
    ASSERT_EQ(grid.ShownColumnIds().size(), 12u);
    EXPECT_EQ(grid.ShownColumnIds()[0], "localOrderNo");
    EXPECT_EQ(grid.GetColumnWidth(0), 80);  // no extra pixels here
    EXPECT_EQ(base::ProfileFile(file).GetString("Info", "AllColumnWidths"),
              "80∧80∧70∧60∧70∧70∧60∧70∧60∧60∧80∧");  // the file is left alone

    // Empties the grid, so the next check sees only the columns of the new set.
    grid.Clear();
    // This set fits, so the user's order counts: position 5 is price and position 2 is orderType.
    grid.LoadColumnsWithDefaults(WriteSet("5∧2∧"), 12, kIds, kNames, kWidths, kAligns);
    EXPECT_EQ(grid.ShownColumnIds(), (std::vector<std::string>{"price", "orderType"}));
    grid.Clear();
    grid.LoadColumnsWithDefaults(WriteSet(""), 12, kIds, kNames, kWidths, kAligns);
    EXPECT_TRUE(grid.ShownColumnIds().empty());  // an empty set is a valid choice
}

TEST_F(ListGridTest, RowColoursFollowFocusAndState) {
    // The grid is never created as a window; the colours come from its fields alone.
    CGuiGridCtrl grid;
    EXPECT_EQ(grid.RowColour(0, false, false, true), grid.evenRowColor);
    EXPECT_EQ(grid.RowColour(1, false, false, true), grid.oddRowColor);
    EXPECT_EQ(grid.RowColour(1, true, true, true), ui::RGB(206, 231, 250));
    // Without the grid's focus the red part drops from 206 to 106, and the other parts stay.
    EXPECT_EQ(grid.RowColour(1, true, true, false), ui::RGB(106, 231, 250));  // focus less 100
    // The second argument alone does not highlight a row; the third one decides.
    EXPECT_EQ(grid.RowColour(1, true, false, true), grid.oddRowColor);
    // The given colour now replaces the derived one for the focused row of an inactive grid.
    grid.SetInactiveFocusColor(false, ui::RGB(1, 2, 3));
    EXPECT_EQ(grid.RowColour(2, false, true, false), ui::RGB(1, 2, 3));
    grid.SetCellColor(2, 1, ui::RGB(255, 0, 0));
    grid.SetCellColor(2, 1, ui::RGB(0, 128, 0));  // one record per cell
    EXPECT_EQ(grid.CellTextColour(2, 1, 0), ui::RGB(0, 128, 0));
    // A cell without a record gets the fallback passed in, here 7.
    EXPECT_EQ(grid.CellTextColour(2, 2, 7), 7u);
}

TEST_F(ListGridTest, PictureShowsRowsColoursAndChineseTexts) {
    CGuiGridCtrl grid;
    MakeGrid(grid);
    // 22 is the row height, checked on the item rectangle below.
    SetListCtrlStyle(grid, 22);
    // Positions 3, 1, 5, 6, 8 and 10 give the same order as the ids below, so price is shown
    // column 2 and state is column 4.
    grid.LoadColumns(WriteSet("3∧1∧5∧6∧8∧10∧"));
    const char* rows[][6] = {{"Au(T+D)", "A1001", "301.25", "2", "已成交", "成交完成"},
                             {"Ag(T+D)", "A1002", "4120", "15", "已报入", "报单成功"},
                             {"Au99.99", "A1003", "300.10", "1", "已撤单", "撤单成功"}};
    for (int r = 0; r < 3; ++r) {
        grid.InsertItem(r, "");
        const char* ids[] = {"instID", "orderNo", "price", "amount", "state", "rspMsg"};
        for (int c = 0; c < 6; ++c) grid.SetItemTextById(r, ids[c], rows[r][c]);
    }
    grid.SetCellColorById(0, "price", ui::RGB(255, 0, 0));
    grid.SetCellColorById(1, "price", ui::RGB(0, 160, 0));
    grid.SetCellColorById(2, "hidden", ui::RGB(0, 0, 255));  // not shown: no effect
    Pump();
    const ui::test::Image img = ui::test::RenderWindow(grid.m_hWnd);
    // Saved before the checks, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("list_grid")));

    ui::Rect r0, r1, price0, price1;
    ASSERT_TRUE(grid.GetItemRect(0, &r0, ui::LVIR_BOUNDS));
    ASSERT_TRUE(grid.GetItemRect(1, &r1, ui::LVIR_BOUNDS));
    EXPECT_EQ(r0.Height(), 22);
    // Row 0 has the even colour, row 1 the odd one, each with its grid line at the bottom.
    EXPECT_EQ(img.Pixel(r0.right - 3, r0.top + 3), ui::RGB(255, 255, 224));
    // Three pixels in from the corner keeps the sample clear of the bottom grid line.
    EXPECT_EQ(img.Pixel(r1.right - 3, r1.top + 3), ui::RGB(255, 255, 255));
    EXPECT_EQ(img.Pixel(r1.right - 3, r1.bottom - 1), grid.gridLineColor);
    ASSERT_TRUE(grid.GetSubItemRect(0, 2, ui::LVIR_LABEL, price0));
    ASSERT_TRUE(grid.GetSubItemRect(1, 2, ui::LVIR_LABEL, price1));
    shelltest::ExpectTextIn(img, price0, ui::RGB(255, 0, 0));
    shelltest::ExpectTextIn(img, price1, ui::RGB(0, 160, 0));
    ui::Rect state2;
    ASSERT_TRUE(grid.GetSubItemRect(2, 4, ui::LVIR_LABEL, state2));
    // Black shows that the colour set for the unknown id "hidden" did not land on this cell of the
    // same row.
    shelltest::ExpectTextIn(img, state2, ui::RGB(0, 0, 0));
}
