/*
 * Drives CCutStockTrend from end to end against a simulated exchange. A region is opened for an
 * instrument, takes the exchange's trend answer, then follows its pushes, and the tests compare
 * its points, volumes and reference with values worked out from the same exchange model. Other
 * cases change the instrument by key, hand in damaged answers, draw the figures to a picture, make
 * regions through the page view and move the cursor. The page rectangle and the view come from the
 * shared fixture, while each test has an exchange of its own.
 */
#include "regions/stock_trend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "figure_fixtures.h"
#include "quote_server_host.h"
#include "regions_test_env.h"
#include "trend_region_fixture.h"
#include "common/market_rules.h"
#include "regions/title_box.h"
#include "ui/test_driver.h"

namespace {

using regions_test::SimulatedExchange;
using regions_test::WindowView;

using trend_test::kSpot;

class TrendRegionTest : public trend_test::TrendRegionFixture<> {
  protected:
    // An unknown code marks the test as failed but still returns the first instrument, so the
    // caller runs on with a valid reference. The model must therefore hold at least one
    // instrument. The reference points into the exchange's model, so the exchange has to outlive
    // it.
    const quote_server::SimInstrument& Simulated(SimulatedExchange& exchange, const char* code) {
        for (const auto& s : exchange.Model().instruments())
            if (s.code == code) return s;
        ADD_FAILURE() << code;
        return exchange.Model().instruments()[0];
    }
};

TEST_F(TrendRegionTest, FillsFromTheTrendAnswerAndFollowsThePushes) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    const auto& s = Simulated(exchange, "AU9999");
    const auto minutes = exchange.Model().TrendAt(s, exchange.second());
    ASSERT_FALSE(minutes.empty());
    // The day's trading minutes and one more point; the minutes up to now are filled.
    EXPECT_EQ(region->GetCapacity(), region->GetDayPoints());
    EXPECT_EQ(region->GetCapacity(), exchange.Model().SlotCount(s) + 1);
    ASSERT_EQ(region->GetPointCount(), int(minutes.size()));
    EXPECT_EQ(region->Points()[minutes.size() - 1].price, minutes.back().price);
    EXPECT_EQ(region->GetReference(), s.prevClose);
    uint64_t volume = 0;
    // The answer carries running totals and the region keeps a volume per minute, so the minutes
    // must add up to the last total. The cast to unsigned keeps a value with the top bit set from
    // being sign-extended in the 64-bit sum.
    for (int i = 0; i < region->GetPointCount(); ++i) volume += uint32_t(region->Volumes()[size_t(i)]);
    EXPECT_EQ(volume, minutes.back().cumulative);
    EXPECT_EQ(region->GetPriceFigure()->GetPointCount(), int(minutes.size()));

    // Minute by minute: each push extends or updates the last point.
    for (int step = 1; step <= 5; ++step) {
        // The time is read again in each round because a push moves the exchange's clock; five
        // rounds cover five minutes.
        const int second = exchange.second() + 60;
        exchange.Push(second, region.get(), &view_);
        const quote_server::SimQuote q = exchange.Model().QuoteAt(s, second);
        // The minute index counts from zero, so minute 75 would need 76 points. Stopping here on a
        // mismatch also protects the indexing below.
        ASSERT_EQ(region->GetPointCount(), q.minuteIndex + 1) << step;
        EXPECT_EQ(region->Points()[size_t(q.minuteIndex)].price, q.last);
    }
    // The tick push and the quote push of one moment count the minute's volume once.
    const int second = exchange.second() + 60;
    exchange.Push(second, region.get(), &view_);
    EXPECT_EQ(exchange.pushes, 2);
    uint64_t total = 0;
    for (int i = 0; i < region->GetPointCount(); ++i) total += uint32_t(region->Volumes()[size_t(i)]);
    // The quote's volume is the day's running total, so a minute added by both pushes would make
    // the sum too large.
    EXPECT_EQ(total, exchange.Model().QuoteAt(s, second).volume);
    // A push two minutes on fills the gap with the price carried forward.
    const int count = region->GetPointCount();
    exchange.Push(exchange.second() + 180, region.get(), &view_);
    // With at least two new points, the one at index count is a minute in the gap and not the
    // pushed minute itself.
    ASSERT_GE(region->GetPointCount(), count + 2);
    EXPECT_EQ(region->Points()[size_t(count)].price, region->Points()[size_t(count - 1)].price);
    EXPECT_EQ(region->Volumes()[size_t(count)], 0);
}

TEST_F(TrendRegionTest, PageDownShowsTheNextInstrumentsTrend) {
    ui::Window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "page", ui::WS_POPUP, 0, 0, 900, 560, 0, 0));
    SimulatedExchange exchange;
    WindowView page(window.GetSafeHwnd());
    exchange.page = &page;
    auto region = std::make_unique<CCutStockTrend>(page_, &page,
                                                   exchange.Instrument(kSpot, "AU9999"), 0);
    const StockUserInfo* next = GetNextStock("AU9999", kSpot, kFindByCode);
    ASSERT_NE(next, nullptr);
    // Requests sent while the region was built are left out by counting from here.
    const int before = exchange.sent;
    // Two quick presses: one request, for the instrument the keys rest on.
    ASSERT_EQ(region->OnKeyDown(34, 0, 0, &page), 1);
    ASSERT_EQ(region->OnKeyDown(33, 0, 0, &page), 1);
    EXPECT_EQ(region->GetStock()->GetCode(), "AU9999");
    EXPECT_EQ(region->GetPointCount(), 0);
    ASSERT_EQ(region->OnKeyDown(34, 0, 0, &page), 1);
    EXPECT_EQ(region->GetStock()->GetCode(), next->GetCode());
    ASSERT_TRUE(exchange.WaitForRequests(before + 1));
    exchange.DeliverAnswers(&page);
    EXPECT_GT(region->GetPointCount(), 0);
    EXPECT_EQ(region->GetReference(), next->prevClose);
    EXPECT_EQ(region->OnKeyDown('A', 0, 0, &page), 0);
    // The region was built on the page view, so it goes first, while the view and its window still
    // exist.
    region.reset();
    window.DestroyWindow();
}

TEST_F(TrendRegionTest, MalformedAnswersAndVolumesThatGoBack) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    const int count = region->GetPointCount();
    ASSERT_GT(count, 2);
    std::vector<uint8_t> shortAnswer(100, 0);
    EXPECT_FALSE(region->TakeTrendAnswer(shortAnswer.data(), shortAnswer.size()));
    EXPECT_EQ(region->GetPointCount(), count);
    // A count beyond the points present is cut to them.
    std::vector<uint8_t> answer(kTrendAnswerPoints + 3 * kTrendPointSize, 0);
    const int16_t stated = 30000;
    std::memcpy(answer.data() + 16, &stated, 2);
    // Pairs of price and cumulative volume. The totals 100, 300, 200 give minute volumes of 100
    // and 200 at first; the fall to 200 then takes the second one back to 0.
    const int32_t points[6] = {550000, 100, 551000, 300, 549000, 200};  // the last goes back
    std::memcpy(answer.data() + kTrendAnswerPoints, points, sizeof points);
    ASSERT_TRUE(region->TakeTrendAnswer(answer.data(), answer.size()));
    ASSERT_EQ(region->GetPointCount(), 3);
    EXPECT_EQ(region->Volumes()[0], 100);
    EXPECT_EQ(region->Volumes()[1], 0);  // taken back when the cumulative volume fell
    EXPECT_GE(region->Volumes()[2], 0);
    // A push whose cumulative volume went back adds no volume.
    const int32_t quote[5] = {550000, 552000, 548000, 550500, 10};
    // The fifth value, 10, is the cumulative volume and lies below the 200 already reached, so a
    // plain difference would be negative.
    region->ApplyPush(2, quote);
    EXPECT_GE(region->Volumes()[2], 0);
    region->ApplyPush(99999, quote);  // beyond the day: nothing
    EXPECT_EQ(region->GetPointCount(), 3);
}

TEST_F(TrendRegionTest, RenderTheIntradayTrend) {
    SimulatedExchange exchange(14 * 3600 + 30 * 60);
    auto region = Open(exchange, "AU9999");
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures())
        static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    const char* dir = std::getenv("CHART_PNG_DIR");
    const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / "regions_trend.png";
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
    const ui::COLORREF line = GetPublicData()->GetColor(30);
    // Counting pixels of the line colour inside the price figure shows that the curve was drawn
    // without comparing whole pictures.
    EXPECT_GT(canvas.Count(region->GetPriceFigure()->GetRect(), line), 100);
}

}  // namespace

#include "regions/region_factory.h"
#include "regions/tech_analysis.h"

namespace {

TEST_F(TrendRegionTest, PageViewsMakeTheRegionsThroughTheFactory) {
    SimulatedExchange exchange;
    // The view makes its page objects through the installed factory, so this has to come before
    // the first page is shown.
    InstallChartRegions();
    StockUserInfo* gold = exchange.Instrument(kSpot, "AU9999");
    view_.SetPageParam(StockSourceItem());
    view_.ShowTrendPage(gold);
    auto* trend = dynamic_cast<CCutStockTrend*>(view_.GetPageObject());
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->GetStock()->GetCode(), "AU9999");
    EXPECT_EQ(trend->GetCapacity(), trend->GetDayPoints());
    // This replaces the page object, so the earlier trend pointer is not used from here on.
    view_.ShowTechAnalysisPage(gold, 0);
    auto* tech = dynamic_cast<CCutTechAnalysis*>(view_.GetPageObject());
    ASSERT_NE(tech, nullptr);
    EXPECT_EQ(tech->GetPaneCount(), 3);
    EXPECT_EQ(tech->GetPeriodKind(), kPeriodDayBars);
    RegionRequest other;
    other.kind = RegionKind::BasicInfo;
    EXPECT_EQ(ChartRegionFactory().CreateRegion(other), nullptr);
    SetRegionFactory(nullptr);  // the view deletes the regions it made
}

}  // namespace

namespace {

// The cursor's title box: the point's values by the rows of the instrument's market, shown
// while the cursor is.
TEST_F(TrendRegionTest, TheTitleBoxShowsThePointUnderTheCursor) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    // Points 12 and 13 are read below, so the trend must reach past them.
    ASSERT_GT(region->GetPointCount(), 20);
    EXPECT_EQ(region->CursorTitleKind(), 0x800u);  // spot gold
    region->MoveCursorTo(12, 0, &view_);
    auto* box = dynamic_cast<CDrawBox*>(region->GetTitleBox());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    const int unit = GetStockPriceUnit(&region->GetStock()->codeInfo);
    const int32_t price = region->Points()[12].price;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(price) / unit);
    EXPECT_EQ(box->ValueOf("价格"), text);
    std::snprintf(text, sizeof text, "%.2f", double(price - region->GetStock()->prevClose) / unit);
    EXPECT_EQ(box->ValueOf("涨跌"), text);
    EXPECT_EQ(box->ValueOf("时间"), region->PointTimeText(12, 2));
    // Whole hands by integer division: a volume of 250 with a hand of 100 shows as 2.
    EXPECT_EQ(box->ValueOf("成交量"), std::to_string(region->Volumes()[12] / region->GetHandSize()));
    EXPECT_FALSE(box->ValueOf("均价").empty());
    {
        figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
        // The view's list can hold objects that cannot be drawn, hence the checked cast; hidden
        // ones are skipped.
        for (CQXBase* object : view_.GetObjectList())
            if (auto* drawn = dynamic_cast<CQXDrawObj*>(object); drawn && drawn->IsVisible())
                drawn->Draw(canvas.dc(), page_);
        const char* dir = std::getenv("CHART_PNG_DIR");
        const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / "trend_title_box.png";
        EXPECT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
    }
    // The next point refills the same box; no cursor, no box.
    region->MoveCursorTo(13, 0, &view_);
    EXPECT_EQ(region->GetTitleBox(), box);
    EXPECT_EQ(box->ValueOf("时间"), region->PointTimeText(13, 2));
    // An index of -1 means no cursor. The box is only hidden, not deleted, so the pointer can
    // still be read.
    region->MoveCursorTo(-1, 0, &view_);
    EXPECT_FALSE(box->IsVisible());
}

}  // namespace
