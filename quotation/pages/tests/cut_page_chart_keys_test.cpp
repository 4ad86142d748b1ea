// F5, F7 and F8 on a chart page of the program: the keys reach the region the cell holds (the
// K-line's period steps through the views' cycle from the period it shows, F5 turns the K-line
// into the trend and back).
#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "pages/cut_page.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "pages/page_chart_opening.h"
#include "program_pages_fixture.h"
#include "regions/tech_analysis.h"
#include "ui/keys.h"

namespace {

class CutPageChartKeysTest : public pagestest::ProgramPagesTest {
  protected:
    PagesStockPageHost pages_;
};

TEST_F(CutPageChartKeysTest, FunctionKeysActOnTheCellsRegion) {
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = dynamic_cast<CChildFrame*>(frame)->GetPagePane();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pages_.ShowStock(frame, &gold, 0, {}));
    auto kline = [&] {
        PageChartRegion* cell = GetChartRegion(*page);
        return cell ? dynamic_cast<CCutTechAnalysis*>(cell->Region()) : nullptr;
    };
    ASSERT_NE(kline(), nullptr);
    const int start = kline()->GetPeriodKind();

    page->HandleKeyDown(ui::VK_F8);
    ASSERT_NE(kline(), nullptr);
    EXPECT_EQ(kline()->GetPeriodKind(), StepPeriodKind(start, true));
    EXPECT_EQ(page->GetPeriod() & 0xFF, StepPeriodKind(start, true));
    page->HandleKeyDown(ui::VK_F7);
    page->HandleKeyDown(ui::VK_F7);
    ASSERT_NE(kline(), nullptr);
    EXPECT_EQ(kline()->GetPeriodKind(), StepPeriodKind(start, false));
    EXPECT_EQ(kline()->GetStock()->codeInfo.GetCode(), "AU9999");
    // "08" typed and entered steps the period as F8 does.
    const int before = kline()->GetPeriodKind();
    EXPECT_EQ(GetChartRegion(*page)->OnTypedEntry("08"), 1);
    EXPECT_EQ(kline()->GetPeriodKind(), before % 9 + 1);
    EXPECT_EQ(GetChartRegion(*page)->OnTypedEntry("08"), 1);
    EXPECT_EQ(kline()->GetPeriodKind(), (before % 9 + 1) % 9 + 1);

    // F5: the cell holds the trend, and the K-line again (regions made for the view types).
    page->HandleKeyDown(ui::VK_F5);
    ASSERT_NE(GetChartRegion(*page), nullptr);
    EXPECT_EQ(GetChartRegion(*page)->Kind(), RegionKind::Trend);
    EXPECT_EQ(page->GetViewType(), kIntradayTrendViewType);
    page->HandleKeyDown(ui::VK_F5);
    EXPECT_NE(kline(), nullptr);
    EXPECT_EQ(page->GetViewType(), kTechAnalysisViewType);
}

}  // namespace
