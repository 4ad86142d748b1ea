// A chart cell's view carries the cell's page source as its page parameter, so the region sees
// the page kind it is shown on (a small page gets the small menus) and its instrument.
#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "common/stock_manager.h"
#include "gold_market.h"
#include "pages/page_cell_view.h"
#include "pages/page_chart_region.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "pages_fixture.h"
#include "regions/region_factory.h"
#include "regions/stock_trend.h"

namespace pagestest {
namespace {

class ChartCellParamTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        RegisterFindableGoldMarket();
        InstallChartRegions();
    }
    void TearDown() override {
        FreeAllBourses();
        PagesTest::TearDown();
    }
    static StockSourceItem Source(int32_t word, const char* code) {
        StockSourceItem source;
        source.word = word;
        source.code = CodeInfo(0x6101, code);
        return source;
    }
};

TEST_F(ChartCellParamTest, TheViewsPageParameterFollowsTheCellsSource) {
    PageChartRegion chart(RegionKind::Trend, Source(kKindTrend, "AU9999"));
    auto* trend = dynamic_cast<CCutStockTrend*>(chart.Region());
    ASSERT_NE(trend, nullptr);
    CQXView* view = chart.View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetPageParam()->word, kKindTrend);
    EXPECT_EQ(view->GetPageParam()->code, CodeInfo(0x6101, "AU9999"));
    const int fullMenu = trend->GetContextMenuId(0, 0);

    // Shown on a small page the trend has the small page's menu; back on a full page its own.
    const struct {
        int32_t word;
        bool small;
    } pages[] = {{kCompactPageKind, true}, {kKindTrend, false}};
    for (const auto& page : pages) {
        chart.SetSource(Source(page.word, "AU9999"));
        EXPECT_EQ(view->GetPageParam()->word, page.word);
        const int menu = trend->GetContextMenuId(0, 0);
        if (page.small)
            EXPECT_TRUE(menu == int(kMenuTrendCompact) || menu == int(kMenuTrendCompactSmall)) << menu;
        else
            EXPECT_EQ(menu, fullMenu);
    }

    // Another instrument, from the page or from the region, keeps the kind and takes the code.
    chart.SetSource(Source(kCompactPageKind, "AG9999"));
    EXPECT_EQ(view->GetPageParam()->code, CodeInfo(0x6101, "AG9999"));
    const CodeInfo gold(0x6101, "AU9999");
    ASSERT_TRUE(chart.ShowStock(FindStock(&gold, false)));
    EXPECT_EQ(view->GetPageParam()->code, gold);
    EXPECT_EQ(view->GetPageParam()->word, kCompactPageKind);
}

}  // namespace
}  // namespace pagestest
