// The technical pane: zoom levels and bar widths, selection zooms, the visible range and the
// arrival of pushed records.
#include "figures/tech_kline.h"

#include <gtest/gtest.h>

#include "figures_test_env.h"
#include "kline_page.h"

namespace figures_test {
namespace {

class TechKLineTest : public FiguresTest {};

// A pane of width 652: with the price axis on the right its inner plot is 602 pixels wide.
constexpr int kPaneWidth = 652;

TEST_F(TechKLineTest, LevelZeroFitsAllRecords) {
    KLinePage page(kPaneWidth, 300, {{"KLINE", 0}}, 1);
    page.SetBars(GoldBars(300));
    CDrawTechKLine* pane = page.Pane(0);
    ASSERT_EQ(pane->Scale()->GetScaleRect().Width(), 602);
    pane->SetZoomLevel(0, nullptr, nullptr, -1);
    EXPECT_FLOAT_EQ(pane->GetBarWidth(), 2.0f);
    EXPECT_FLOAT_EQ(pane->GetBodyWidth(), 1.0f);
    EXPECT_EQ(pane->GetVisibleCount(), 300);
    EXPECT_EQ(pane->GetFirstVisible(), 0);
}

TEST_F(TechKLineTest, BodyWidthsOfTheZoomSteps) {
    KLinePage page(kPaneWidth, 300, {{"KLINE", 0}}, 4);
    page.SetBars(GoldBars(100));
    CDrawTechKLine* pane = page.Pane(0);
    EXPECT_FLOAT_EQ(pane->GetBodyWidth(), 3.0f);
    const std::vector<std::pair<int, float>> in = {{5, 3}, {6, 5}, {7, 5.25f}, {8, 5}};
    for (auto [level, body] : in) {
        pane->SetZoomLevel(level, nullptr, nullptr, -1);
        EXPECT_FLOAT_EQ(pane->GetBodyWidth(), body) << "level " << level;
    }
    pane->SetZoomLevel(4, nullptr, nullptr, -1);
    pane->SetZoomLevel(4, nullptr, nullptr, -1);
    ASSERT_FLOAT_EQ(pane->GetBodyWidth(), 3.0f);
    const std::vector<std::pair<int, float>> out = {{3, 1}, {2, 1}, {1, 0}};
    for (auto [level, body] : out) {
        pane->SetZoomLevel(level, nullptr, nullptr, -1);
        EXPECT_FLOAT_EQ(pane->GetBodyWidth(), body) << "level " << level;
    }
    EXPECT_FLOAT_EQ(GetKLineZoomWidth(11, true), 123.0f);
    EXPECT_FLOAT_EQ(GetKLineZoomWidth(12, false), 40.0f);
}

TEST_F(TechKLineTest, SelectionZoomsByItsWidth) {
    GetPublicData()->chartOptions &= ~kOptionZoomFromRight;
    KLinePage page(kPaneWidth, 300, {{"KLINE", 0}}, 6);
    page.SetBars(GoldBars(200));
    CDrawTechKLine* pane = page.Pane(0);
    TestRegion& region = page.Region();
    const BarSlot* s = pane->GetBarSlots();
    auto x = [&](int slot) { return int(s[slot].x); };
    // The start takes the record before its slot. One record: only a repaint.
    EXPECT_EQ(pane->RequestZoom(x(10), 0, x(10), 0, nullptr), 0);
    // Two to four records: accepted, no request.
    EXPECT_EQ(pane->RequestZoom(x(10), 0, x(12), 0, nullptr), 1);
    EXPECT_TRUE(region.zoomKeys.empty());
    // Five or more: a kind-1 request with the width before it remembered.
    EXPECT_EQ(pane->RequestZoom(x(10), 0, x(30), 0, nullptr), 1);
    ASSERT_EQ(region.zoomKeys, std::vector<unsigned>{kZoomKeySelection});
    EXPECT_EQ(region.zoomKinds, std::vector<int>{1});
    const ZoomRequestBlock& block = pane->GetZoomBlock();
    ASSERT_NE(block.history, nullptr);
    EXPECT_EQ(block.history->kind, 2);
    EXPECT_FLOAT_EQ(block.history->first, 6.0f);
    // The region applies it: the run fills the pane; the history record restores the width.
    const float before = pane->GetBarWidth();
    ZoomRequestBlock applied = block;
    EXPECT_EQ(pane->ApplyZoomRecord(&applied), 1);
    EXPECT_GT(pane->GetBarWidth(), before);
    ZoomRequestBlock back{2, block.history->first, block.history->second, nullptr};
    EXPECT_EQ(pane->ApplyZoomRecord(&back), 1);
    EXPECT_FLOAT_EQ(pane->GetBarWidth(), before);
}

TEST_F(TechKLineTest, PushedUpdatesRepaintWhatChanged) {
    KLinePage page(kPaneWidth, 300, {{"KLINE", 0}}, 6);
    std::vector<StockDay> bars = GoldBars(150);
    page.SetBars(bars);
    CDrawTechKLine* pane = page.Pane(0);
    const double high = pane->GetHighValue().value();
    // A tick inside the range repaints the last bars only.
    StockDay last = bars.back();
    last.close = last.low + 1;
    page.View().repaints = 0;
    page.PushLast(last);
    EXPECT_EQ(pane->GetHighValue().value(), high);
    EXPECT_EQ(page.View().repaints, 1);
    const ui::Rect dirty = pane->GetInvalidRect();
    EXPECT_LT(dirty.Width(), 40);
    // A new high widens the range and repaints the pane.
    last.high = int32_t(high * 1.2);
    last.close = last.high;
    page.PushLast(last);
    EXPECT_GT(pane->GetHighValue().value(), high);
}

TEST_F(TechKLineTest, RangesOfAnEmptyPane) {
    KLinePage page(kPaneWidth, 300, {{"KLINE", 0}}, 6);
    double top = 1, bottom = 1;
    EXPECT_EQ(page.Pane(0)->GetPercentRange(&top, &bottom), 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 0);
    EXPECT_EQ(page.Pane(0)->FindDateIndex(20240102, nullptr), -2);
}

TEST_F(TechKLineTest, DateSearchAndRisingBars) {
    KLinePage page(kPaneWidth, 300, {{"KLINE", 0}}, 6);
    std::vector<StockDay> bars = GoldBars(30);
    page.SetBars(bars);
    CDrawTechKLine* pane = page.Pane(0);
    EXPECT_EQ(pane->FindDateIndex(bars[17].date, nullptr), 17);
    int nearest = -1;
    EXPECT_EQ(pane->FindDateIndex(bars[17].date + 0, &nearest), 17);
    // A weekend date between two records.
    int gap = 1;
    while (bars[size_t(gap)].date == bars[size_t(gap) - 1].date + 1) ++gap;
    EXPECT_EQ(pane->FindDateIndex(bars[size_t(gap) - 1].date + 1, &nearest), -1);
    EXPECT_EQ(nearest, gap - 1);
    // Open equal to close: rising when the close is not below the previous close.
    KLineDataHolder& holder = page.Region().holder;
    std::vector<StockDay> flat = bars;
    flat[5].open = flat[5].close = flat[4].close + 10;
    holder.records = flat.data();
    EXPECT_TRUE(holder.IsRisingBar(5));
    flat[5].open = flat[5].close = flat[4].close - 10;
    EXPECT_FALSE(holder.IsRisingBar(5));
}

TEST_F(TechKLineTest, FillFactorsWidenThePriceRange) {
    KLinePage page(kPaneWidth, 300, {{"KLINE", 0}}, 6);
    std::vector<StockDay> bars = GoldBars(20);
    page.SetBars(bars);
    page.Region().bottomFactor = 0.9f;
    page.Region().topFactor = 0.8f;
    CDrawTechKLine* pane = page.Pane(0);
    const double low = pane->GetLowValue().value(), high = pane->GetHighValue().value();
    MemoryCanvas canvas(kPaneWidth, 300);
    pane->Draw(canvas.dc(), ui::Rect(0, 0, kPaneWidth, 300));
    const double range = high - low;
    EXPECT_NEAR(pane->Scale()->GetBottomValue(), low + range - range / 0.9, 1e-6 * range);
    EXPECT_NEAR(pane->Scale()->GetTopValue(), high - (range - range / 0.8), 1e-6 * range);
}

}  // namespace
}  // namespace figures_test
