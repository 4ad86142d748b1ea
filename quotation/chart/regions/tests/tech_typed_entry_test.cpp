#include <gtest/gtest.h>

#include "figures/tech_kline.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

// The page side of a day review: the records the region asks it to show.
class ReviewView : public regions_test::WindowView {
  public:
    int SendViewMessage(int code, void* record) override {
        if (code == kViewMessageDayReview) reviews.push_back(*static_cast<DayReviewRecord*>(record));
        return 0;
    }
    std::vector<DayReviewRecord> reviews;
};

TEST_F(TechRegionTest, TypedIndicatorNamesArePlacedAndOthersLeftToThePage) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999", kPeriod5Min);
    ASSERT_EQ(region->DeleteFigureById(int(kThirdPaneId), 0), 2);
    ASSERT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}}));
    // The formula's own name, whatever the case typed.
    EXPECT_EQ(region->RunTypedEntry(" macd ", false, nullptr), kTypedEntryTaken);
    const PaneLayout placed = region->GetPaneLayout();
    bool found = false;
    for (const auto& pane : placed)
        for (const auto& name : pane) found = found || name == "MACD";
    EXPECT_TRUE(found);
    // An instrument's code or an unknown name is not the region's; neither is nothing typed on
    // a minute chart.
    for (const char* text : {"AG9999", "NOSUCH", ""})
        EXPECT_EQ(region->RunTypedEntry(text, false, nullptr), kTypedEntryNotTaken) << text;
    EXPECT_EQ(region->GetPaneLayout(), placed);
}

TEST_F(TechRegionTest, EnterOnADayChartAsksForTheCursorDaysIntradayChart) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const auto& bars = region->GetRecord(0)->working;
    ASSERT_GT(bars.size(), 3u);
    // The last bar is the trading day: its intraday chart is today's, no day is opened.
    region->MoveCursorTo(int(bars.size()) - 1, -1, nullptr);
    EXPECT_EQ(region->RunTypedEntry("", false, nullptr), kTypedEntryDayTrend);
    EXPECT_EQ(region->GetOpenedDay(), -1);
    region->MoveCursorTo(int(bars.size()) - 3, -1, nullptr);
    EXPECT_EQ(region->RunTypedEntry("", false, nullptr), kTypedEntryDayTrend);
    EXPECT_EQ(region->GetOpenedDay(), int32_t(bars[bars.size() - 3].date));
    // The last bar's form takes the last bar even with a name typed.
    EXPECT_EQ(region->RunTypedEntry("MACD", true, nullptr), kTypedEntryDayTrend);
    // The opened day was the instrument's and the period's.
    region->MoveCursorTo(int(bars.size()) - 3, -1, nullptr);
    region->RunTypedEntry("", false, nullptr);
    region->ChangeStock(exchange.Instrument(tech_test::kSpot, "AU9995"));
    EXPECT_EQ(region->GetOpenedDay(), -1);
    Load(exchange, region.get());
    region->MoveCursorTo(int(region->GetRecord(0)->working.size()) - 3, -1, nullptr);
    region->RunTypedEntry("", false, nullptr);
    region->SetPeriod(kPeriodWeek, nullptr, &view_, 1);
    EXPECT_EQ(region->GetOpenedDay(), -1);

    // Without bars the last bar's form is taken and nothing opens.
    CCutTechAnalysis empty(page_, &view_, exchange.Instrument(tech_test::kSpot, "AU9999"), 3,
                           kPeriodDayBars, 0, 0);
    EXPECT_EQ(empty.RunTypedEntry("", true, nullptr), kTypedEntryTaken);
    EXPECT_EQ(empty.RunTypedEntry("", false, nullptr), kTypedEntryNotTaken);
    EXPECT_EQ(empty.GetOpenedDay(), -1);
}

TEST_F(TechRegionTest, EnterOnAPastDayBarAsksThePageForThatDaysIntradayChart) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const auto& bars = region->GetRecord(0)->working;
    ASSERT_GT(bars.size(), 3u);
    const int last = int(bars.size()) - 1;
    ReviewView page;
    // The trading day's bar, and the last bar's form (both words 13), open nothing.
    region->MoveCursorTo(last - 2, -1, nullptr);
    EXPECT_EQ(region->OnViewKeyDown(kKeyEnter, kKeyEnter, kKeyEnter, &page), kTypedEntryDayTrend);
    region->MoveCursorTo(last, -1, nullptr);
    EXPECT_EQ(region->OnViewKeyDown(kKeyEnter, 1, 0, &page), kTypedEntryDayTrend);
    EXPECT_TRUE(page.reviews.empty());
    region->MoveCursorTo(last - 2, -1, nullptr);
    EXPECT_EQ(region->OnViewKeyDown(kKeyEnter, 1, 0, &page), kTypedEntryDayTrend);
    ASSERT_EQ(page.reviews.size(), 1u);
    const DayReviewRecord& asked = page.reviews[0];
    EXPECT_EQ(asked.message, kViewMessageDayReview);
    EXPECT_EQ(asked.day, int32_t(bars[size_t(last - 2)].date));
    EXPECT_EQ(asked.cursor, last - 2);
    EXPECT_EQ(asked.instrument, region->GetStock());
    // A minute chart has no day to review: Enter with nothing typed is not the region's.
    region->SetPeriod(kPeriod5Min, nullptr, &view_, 1);
    Load(exchange, region.get());
    EXPECT_EQ(region->OnViewKeyDown(kKeyEnter, 1, 0, &page), 0);
    EXPECT_EQ(page.reviews.size(), 1u);
}

}  // namespace

namespace {

using tech_test::TechRegionTest;

// A compact page's chart shows what it is given: paging and the period keys ask for nothing.
TEST_F(TechRegionTest, PagingAndPeriodKeysAskForNothingOnACompactView) {
    regions_test::SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    int turn = 0;
    for (const bool compact : {true, false}) {
        StockSourceItem page;
        page.word = compact ? 2 : 0;
        view_.SetPageParam(page);
        for (const unsigned key : {kKeyPageDown, kKeyF8}) {
            region->ChangeStock(exchange.Instrument(tech_test::kSpot, ++turn % 2 ? "AU9995" : "AU9999"));
            ASSERT_FALSE(region->IsRequestSent());
            EXPECT_EQ(region->OnKeyDown(key, 0, 0, &view_), 1) << key;
            EXPECT_EQ(region->IsRequestSent(), !compact) << key << " compact " << compact;
        }
    }
}

}  // namespace
