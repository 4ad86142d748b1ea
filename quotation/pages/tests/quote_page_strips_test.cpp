/*
 * Checks how the quote page's tab strips are shown, filled and hidden as the page kind and market
 * change. One QuotePageStrips object serves the whole test, so each step builds on the strip,
 * market and fill count left by the one before. FillCount tells a refill from a mere showing.
 */
#include "pages/quote_page_strips.h"

#include "pages_fixture.h"

namespace pagestest {
namespace {

using QuotePageStripsTest = PagesTest;

TEST_F(QuotePageStripsTest, AStripIsRefilledOnlyWhenTheMarketChanges) {
    QuotePageStrips strips(Host());
    CTavCoolTab* trend = strips.ShowKindTabStrip(96, 0x6101);
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->GetItemCount(), 3);
    EXPECT_EQ(trend->GetItemPtr(1)->text, "量比指标");
    EXPECT_EQ(trend->GetItemPtr(1)->kind, 28404);
    EXPECT_EQ(strips.FillCount(), 1);
    // Tab 2 is made active so that the -1 below proves that showing a strip clears the choice even
    // when nothing is refilled.
    trend->SetActiveTab(2);
    EXPECT_EQ(strips.ShowKindTabStrip(96, 0x6101), trend);
    EXPECT_EQ(strips.FillCount(), 1);
    EXPECT_EQ(trend->GetActiveTab(), -1);
    EXPECT_EQ(strips.ShowKindTabStrip(96, 0x6102), trend);
    EXPECT_EQ(strips.FillCount(), 2);
    // Still three after the second fill: the old tabs are replaced, not added to.
    EXPECT_EQ(trend->GetItemCount(), 3);

    // Another kind has its own strip; the trend strip hides. Kinds without a strip hide all.
    strips.formulaNames = [] { return std::vector<std::string>{"MACD", "KDJ"}; };
    CTavCoolTab* analysis = strips.ShowKindTabStrip(105, 0x6102);
    ASSERT_NE(analysis, nullptr);
    EXPECT_NE(analysis, trend);
    EXPECT_EQ(analysis->GetItemCount(), 2);
    ASSERT_NE(analysis->GetSubStrip(), nullptr);
    EXPECT_FALSE(analysis->GetSubStrip()->IsWindowVisible());
    EXPECT_FALSE(trend->IsWindowVisible());
    EXPECT_TRUE(analysis->IsWindowVisible());
    EXPECT_EQ(strips.ShowKindTabStrip(130, 0x6102), nullptr);
    EXPECT_FALSE(analysis->IsWindowVisible());

    CTavCoolTab* chart = strips.ShowKindTabStrip(114, 0x6102);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->LeftButtons().size(), 3u);
    EXPECT_EQ(chart->GetItemCount(), 6);
}

}  // namespace
}  // namespace pagestest
