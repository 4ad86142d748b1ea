#include <gtest/gtest.h>

#include <cstring>

#include "chart/public_data.h"
#include "pages/cut_page.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

StockSourceItem Gold(int32_t kind) {
    StockSourceItem s;
    s.word = kind;
    s.code = CodeInfo(0x5100, "AU9999");
    return s;
}

class CutPageSplittingTest : public PagesTest {
  protected:
    CViewCutPage* KLine() {
        CViewCutPage* page = TopPage();
        EXPECT_TRUE(page->ShowChart(4, Gold(105), content_.MakeRegion(4, Gold(105))));
        return page;
    }
};

TEST_F(CutPageSplittingTest, ASidePanelTakes180PixelsBesideTheChart) {
    CViewCutPage* page = KLine();  // 640 x 400
    PageRegion* chart = page->GetRegion();
    ASSERT_TRUE(page->SplitWithSidePanel(SplitKind::kColumns));
    int first = 0, second = 0;
    page->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 640 - 180 - 1);  // the bar takes a pixel from the chart
    EXPECT_EQ(second, 180);
    // The chart went on in the first pane; the panel serves it.
    EXPECT_EQ(page->GetFirstPane()->GetRegion(), chart);
    EXPECT_EQ(page->GetSecondPane()->GetPageRole(), PageRole::kRightPanel);
    EXPECT_EQ(page->GetFirstPane()->GetPartnerView(), page->GetSecondPane());
    EXPECT_EQ(page->GetSecondPane()->GetPageParam().code.GetCode(), "AU9999");
    EXPECT_FALSE(page->SplitWithSidePanel(SplitKind::kColumns));  // split already

    // A page narrower than the panel leaves the chart no room; the panel gets what there is.
    CViewCutPage* narrow = TopPage();
    narrow->MoveWindow(ui::Rect(0, 0, 150, 300));
    ASSERT_TRUE(narrow->SplitWithSidePanel(SplitKind::kColumns));
    narrow->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 150 - 1);
}

TEST_F(CutPageSplittingTest, InsertingACellMovesTheContentAndFullSizeToggles) {
    CViewCutPage* page = KLine();
    PageRegion* chart = page->GetRegion();
    // 左插入: the new empty cell on the left, the chart in the second pane.
    ASSERT_TRUE(page->SplitLeftRight(1));
    EXPECT_TRUE(page->GetFirstPane()->IsEmptyLeaf());
    EXPECT_EQ(page->GetSecondPane()->GetViewType(), 4u);
    EXPECT_NE(page->GetSecondPane()->GetRegion(), nullptr);
    EXPECT_NE(page->GetSecondPane()->GetRegion(), chart);  // the cell's own copy
    ASSERT_TRUE(page->GetSecondPane()->SplitTopBottom(0));
    CViewCutPage* inner = page->GetSecondPane()->GetFirstPane();
    EXPECT_EQ(inner->GetViewType(), 4u);
    EXPECT_EQ(inner->GetUnitNumber(), 4);  // renumbered: 2, 3, 4, 5

    // Shift+Enter shows the pane at full size in every enclosing split, and again restores.
    int first = 0, second = 0;
    page->GetPaneSizes(&first, &second);
    const int before[2] = {first, second};
    EXPECT_FALSE(inner->SplitLeftRight(29998));
    EXPECT_TRUE(page->GetFirstPane()->IsPaneCollapsed());
    EXPECT_TRUE(page->GetSecondPane()->GetSecondPane()->IsPaneCollapsed());
    EXPECT_FALSE(inner->IsPaneCollapsed());
    inner->SplitLeftRight(29998);
    page->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, before[0]);
    EXPECT_EQ(second, before[1]);
    EXPECT_FALSE(page->GetFirstPane()->IsPaneCollapsed());
}

TEST_F(CutPageSplittingTest, CombinationGridsFollowTheirCommandAndSetting) {
    struct Case {
        unsigned command;
        const char* setting;
        int rows, cols;
    } cases[] = {{29867, "", 2, 2},    {29867, "3*2", 3, 2},  {29867, "x", 2, 3},
                 {29867, "1*1", 1, 2}, {29867, "99*3", 8, 3}, {29868, "", 2, 4},
                 {26227, "", 3, 3},    {27331, "", 3, 3},     {26201, "", 0, 0}};
    for (const Case& c : cases) {
        const GridSize g = MultiPageGrid(c.command, c.setting);
        EXPECT_EQ(g.rows, c.rows) << c.command << " " << c.setting;
        EXPECT_EQ(g.cols, c.cols) << c.command << " " << c.setting;
    }
    GetPublicData()->GetSetting(26187)->value = "2*3";
    CViewCutPage* page = TopPage();
    const std::vector<CViewCutPage*> cells = page->BuildMultiPage(29867);
    ASSERT_EQ(cells.size(), 6u);
    // Cells in rows, equal in size: the top-left and bottom-right corners of the page.
    ui::Rect topLeft, bottomRight, client;
    cells.front()->GetWindowRect(&topLeft);
    cells.back()->GetWindowRect(&bottomRight);
    page->GetWindowRect(&client);
    EXPECT_EQ(topLeft.TopLeft(), client.TopLeft());
    EXPECT_NEAR(topLeft.Width(), client.Width() / 3, 2);
    EXPECT_NEAR(topLeft.Height(), client.Height() / 2, 2);
    EXPECT_NEAR(bottomRight.right, client.right, 1);
    EXPECT_NEAR(bottomRight.bottom, client.bottom, 1);
    for (CViewCutPage* cell : cells) EXPECT_TRUE(cell->IsEmptyLeaf());
    EXPECT_TRUE(page->BuildMultiPage(29867).empty());  // split already
}

}  // namespace
}  // namespace pagestest
