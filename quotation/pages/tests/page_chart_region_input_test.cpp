// A chart cell's input as a user gives it: the mouse and the keys that reach the cell's page
// reach the region it holds (the trend's cross-hair follows the mouse and the arrow keys, Tab
// turns it into the tick chart, Down shows more days), and what the region asks of its page
// (a data tip, a key pressed on the page, the statistics of its range) is done by the page.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/chart_view.h"
#include "common/ui/data_tip.h"
#include "figures/intraday_figures.h"
#include "figures/tech_kline.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "program_pages_fixture.h"
#include "regions/stock_trend.h"
#include "regions/view_messages.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

class ChartCellInputTest : public pagestest::ProgramPagesTest {
  protected:
    void TearDown() override {
        SetRangeStatisticsOpener(nullptr);
        DestroyDataTip();
        ProgramPagesTest::TearDown();
    }
    // A page frame of the instrument whose chart cell shows its trend with `minutes` points.
    CViewCutPage* OpenTrend(int minutes) {
        gold_.codeInfo = CodeInfo(0x6101, "AU9999");
        std::strcpy(gold_.name, "黄金9999");
        gold_.prevClose = 30000;
        ui::Window* frame = pages_.OpenStockFrame(&gold_);
        if (!frame || !pages_.ShowStock(frame, &gold_, 0, {})) return nullptr;
        CViewCutPage* cell = FindChartCell(*dynamic_cast<CChildFrame*>(frame)->GetPagePane());
        if (!cell) return nullptr;
        cell->HandleKeyDown(ui::VK_F5);
        PageChartRegion* chart = GetChartRegion(*cell);
        if (!chart || chart->Kind() != RegionKind::Trend) return nullptr;
        chart->ShowStock(&gold_);
        // The day's first minutes, each a little higher.
        std::vector<uint8_t> answer(kTrendAnswerPoints + size_t(minutes) * kTrendPointSize);
        const int16_t count = int16_t(minutes);
        std::memcpy(answer.data() + 16, &count, sizeof count);
        for (int i = 0; i < minutes; ++i) {
            const int32_t point[2] = {30000 + 10 * i, 100 * (i + 1)};
            std::memcpy(answer.data() + kTrendAnswerPoints + size_t(i) * kTrendPointSize, point, sizeof point);
        }
        if (!Trend(*cell)->TakeTrendAnswer(answer.data(), answer.size())) return nullptr;
        return cell;
    }
    static CCutStockTrend* Trend(CViewCutPage& cell) {
        PageChartRegion* chart = GetChartRegion(cell);
        return chart ? dynamic_cast<CCutStockTrend*>(chart->Region()) : nullptr;
    }
    // The cell's client point over a minute of the price pane.
    static ui::Point PointOf(CCutStockTrend* trend, int minute) {
        CDrawTStockTrend* price = trend->GetPriceFigure();
        return ui::Point(int(price->GetBarX(minute)) + 1, price->GetRect().CenterPoint().y);
    }

    StockUserInfo gold_;
    PagesStockPageHost pages_;
};

TEST_F(ChartCellInputTest, TheTrendsCrossHairFollowsTheMouseAndTheArrowKeys) {
    CViewCutPage* cell = OpenTrend(30);
    ASSERT_NE(cell, nullptr);
    CCutStockTrend* trend = Trend(*cell);
    ASSERT_EQ(trend->GetPointCount(), 30);
    ASSERT_EQ(trend->GetCursorIndex(), -1);

    // Hovering shows no cursor; a press puts it on the point, a drag takes it along.
    ui::test::MouseMove(cell->m_hWnd, PointOf(trend, 10));
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(trend->GetCursorIndex(), -1);
    ui::test::MouseDown(cell->m_hWnd, PointOf(trend, 10));
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(trend->GetCursorIndex(), 10);
    ui::test::MouseMove(cell->m_hWnd, PointOf(trend, 20));
    ui::test::MouseUp(cell->m_hWnd, PointOf(trend, 20));
    ui::test::MouseMove(cell->m_hWnd, PointOf(trend, 25));
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(trend->GetCursorIndex(), 20);
    // The cursor keys step the cross-hair; past the last point it stays there.
    const struct {
        int key;
        int cursor;
    } keys[] = {{ui::VK_LEFT, 19}, {ui::VK_LEFT, 18}, {ui::VK_RIGHT, 19}, {ui::VK_RIGHT, 20}};
    for (const auto& k : keys) {
        cell->HandleKeyDown(k.key);
        EXPECT_EQ(trend->GetCursorIndex(), k.cursor) << k.key;
    }
    for (int i = 0; i < 12; ++i) cell->HandleKeyDown(ui::VK_RIGHT);
    EXPECT_EQ(trend->GetCursorIndex(), 29);
}

TEST_F(ChartCellInputTest, TheTrendsKeysSwitchTheTickChartAndTheDaysShown) {
    CViewCutPage* cell = OpenTrend(5);
    ASSERT_NE(cell, nullptr);
    CCutStockTrend* trend = Trend(*cell);
    cell->HandleKeyDown(ui::VK_TAB);
    EXPECT_TRUE(trend->IsTickChart());
    cell->HandleKeyDown(ui::VK_TAB);
    EXPECT_FALSE(trend->IsTickChart());
    // Pressed as a user does: the key and the character it brings make one Tab.
    ui::SetFocus(cell->m_hWnd);
    ui::test::KeyPress(ui::VK_TAB);
    ui::test::PumpUntilIdle(200);
    EXPECT_TRUE(trend->IsTickChart());
    cell->HandleKeyDown(ui::VK_TAB);
    cell->HandleKeyDown(ui::VK_DOWN);
    EXPECT_TRUE(trend->IsMultiDay());
    EXPECT_EQ(trend->GetDaysBack(), 1);
    cell->HandleKeyDown(ui::VK_UP);
    EXPECT_FALSE(trend->IsMultiDay());
    // The region's style is the cell's: the page reads the historical-review bit from it.
    PageChartRegion* chart = GetChartRegion(*cell);
    chart->ModifyRegionStyle(kRegionStyleHistoryReview, 0);
    EXPECT_TRUE(trend->IsHistorical());
    chart->ModifyRegionStyle(0, kRegionStyleHistoryReview);
    EXPECT_FALSE(trend->IsHistorical());
}

TEST_F(ChartCellInputTest, ThePageDoesWhatItsRegionAsks) {
    CViewCutPage* cell = OpenTrend(30);
    ASSERT_NE(cell, nullptr);
    CQXView* view = GetChartRegion(*cell)->View();

    // A data tip: shown with its title and text at the pointer; an empty one is not.
    ui::test::MouseMove(cell->m_hWnd, ui::Point(300, 200));
    RegionDataTip tip{"个股信息地雷", "1、开盘", ui::Point()};
    EXPECT_EQ(view->SendViewMessage(kViewMessageDataTip, &tip), 1);
    ASSERT_NE(GetDataTip(), nullptr);
    EXPECT_EQ(GetDataTip()->m_strTitle, "个股信息地雷");
    EXPECT_EQ(GetDataTip()->m_strText, "1、开盘");
    RegionDataTip empty;
    EXPECT_EQ(view->SendViewMessage(kViewMessageDataTip, &empty), 0);

    // The range statistics go to the statistics dialog with the points the trend shows.
    int opened = 0;
    RangeStatistics seen;
    SetRangeStatisticsOpener([&](const RangeStatisticsRequest& request) {
        ++opened;
        seen = request.range;
        EXPECT_EQ(request.instrument ? request.instrument->codeInfo.GetCode() : "", "AU9999");
        EXPECT_EQ(request.bars, nullptr);  // the trend's statistics are of its ticks
    });
    EXPECT_EQ(GetChartRegion(*cell)->OnCommand(kCmdTrendRangeStatistics), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seen.count, 30);
    EXPECT_EQ(seen.open, 30000);
    EXPECT_EQ(seen.close, 30290);
    EXPECT_EQ(seen.highest, 30290);
    EXPECT_EQ(seen.lowest, 30000);

    // A key handed back: F5 on the page turns the cell into the K-line, once the region is done.
    ViewKeyRecord f5{ui::VK_F5};
    EXPECT_EQ(view->SendViewMessage(kViewMessageKeyDown, &f5), 1);
    EXPECT_EQ(GetChartRegion(*cell)->Kind(), RegionKind::Trend);  // not while the region asks
    ui::test::PumpUntilIdle(200);
    ASSERT_NE(GetChartRegion(*cell), nullptr);
    EXPECT_EQ(GetChartRegion(*cell)->Kind(), RegionKind::TechAnalysis);
    // A K-line on which no range is marked opens no statistics.
    GetChartRegion(*cell)->OnCommand(kCmdTrendRangeStatistics);
    EXPECT_EQ(opened, 1);
}

}  // namespace
