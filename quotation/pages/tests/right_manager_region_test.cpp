// The program's right panel: a chart cell cut with a side panel gets the right-side region
// manager of the cell's instrument.
#include <gtest/gtest.h>

#include "pages/cut_page.h"
#include "pages/page_chart_region.h"
#include "pages/quick_actions.h"
#include "pages/page_table_window.h"
#include "regions/region_factory.h"
#include "regions/right_panels.h"
#include "shell_fixture.h"

namespace {

// Installs the chart regions once the shell's own set-up is done, since the test asks the page
// content for regions of both the chart and the panel.
class RightManagerRegionTest : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallChartRegions();
    }
};

TEST_F(RightManagerRegionTest, ASidePanelHoldsTheRegionManagerOfTheInstrument) {
    ASSERT_TRUE(RegionKindOfViewType(kRightManagerViewType, nullptr));
    StockSourceItem source;
    source.word = kKindTechnical;
    source.code = CodeInfo(0x6101, "AU9999");
    std::unique_ptr<PageRegion> region = GetPageContent().MakeRegion(kRightManagerViewType, source);
    ASSERT_NE(region, nullptr);
    // The inner dynamic_cast result proves the kind of region; the static_cast outside it is
    // unchecked and relies on MakeRegion returning a PageChartRegion.
    auto* manager = dynamic_cast<CCutRMainManager*>(static_cast<PageChartRegion*>(region.get())->Region());
    ASSERT_NE(manager, nullptr);

    ui::Window host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 640, 400, 0, 0));
    CViewCutPage page(&GetPageContent());
    ui::Rect rect;
    host.GetClientRect(&rect);
    ASSERT_TRUE(page.CreatePage(&host, rect, 0xE900));
    // The chart comes before the split: SplitWithSidePanel is given no instrument, so the cell
    // must already have one.
    ASSERT_TRUE(page.ShowChart(uint32_t(kTechAnalysisViewType), source,
                               GetPageContent().MakeRegion(kTechAnalysisViewType, source)));
    ASSERT_TRUE(page.SplitWithSidePanel(SplitKind::kColumns));
    CViewCutPage* panel = page.GetSecondPane();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetViewType(), kRightManagerViewType);
    EXPECT_EQ(panel->GetPageRole(), PageRole::kRightPanel);
    // A pane without a region and one with a region of another class both give null here, so the
    // next check covers both.
    auto* cell = dynamic_cast<PageChartRegion*>(panel->GetRegion());
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(dynamic_cast<CCutRMainManager*>(cell->Region()), nullptr);
    // The page is a child of the host window and goes first.
    page.DestroyWindow();
    host.DestroyWindow();
}

}  // namespace
