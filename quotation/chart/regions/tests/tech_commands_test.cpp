/*
 * Checks chart commands by their effect on the bars and figures behind them. Two free functions
 * are tried on hand-made bars, then regions loaded from a simulated exchange take commands through
 * OnCommand and notices through OnCompileUpdate. A record keeps the received bars in raw and the
 * shown ones in working, and the checks compare these with each other and with what the figures
 * hold. The commands of a test run in sequence on one region, so later steps build on the state
 * left by earlier ones.
 */
#include <gtest/gtest.h>

#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "tech_region_fixture.h"
#include "ui/message_queue.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

// Open and low sit one below the close and high one above, so expected values follow from the
// closes: a close of 102 spans 101 to 103.
StockDay Close(uint32_t date, int32_t close, uint32_t volume) {
    StockDay b;
    b.date = date;
    b.open = b.low = close - 1;
    b.high = close + 1;
    b.close = close;
    b.volume = volume;
    return b;
}

TEST(BarPreparationTest, BarsMergedByDirection) {
    // Up, up, flat, down, down, up: segments [1] [2 3 4] [5 6] [7].
    const std::vector<StockDay> bars = {Close(1, 100, 1), Close(2, 101, 2), Close(3, 102, 4),
                                        Close(4, 102, 8), Close(5, 99, 16), Close(6, 98, 32),
                                        Close(7, 105, 64)};
    // A merged bar takes the open of its first bar, the date and close of its last, and the summed
    // volume. The volumes are powers of two, so a sum tells which bars went in: 14 is 2 + 4 + 8
    // and 48 is 16 + 32.
    const std::vector<StockDay> merged = MergeBarsByDirection(bars);
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].date, 1u);
    EXPECT_EQ(merged[1].date, 4u);
    EXPECT_EQ(merged[1].open, 100);  // the first bar's open
    EXPECT_EQ(merged[1].close, 102);
    EXPECT_EQ(merged[1].high, 103);
    EXPECT_EQ(merged[1].volume, 14u);
    EXPECT_EQ(merged[2].date, 6u);
    EXPECT_EQ(merged[2].low, 97);
    EXPECT_EQ(merged[2].volume, 48u);
    EXPECT_EQ(merged[3].volume, 64u);
    EXPECT_TRUE(MergeBarsByDirection({}).empty());

    std::vector<StockDay> inverted = {Close(1, 2000, 1)};
    // A price p becomes unit * unit / p, cut to an integer: 1000000 / 2000 is 500. The reciprocal
    // reverses the order, so the new high comes from the old low 1999 and the new low from the old
    // high 2001.
    InvertPrices(&inverted, 1000);
    EXPECT_EQ(inverted[0].close, 500);
    EXPECT_EQ(inverted[0].high, 1000000 / 1999);
    EXPECT_EQ(inverted[0].low, 1000000 / 2001);
}

TEST_F(TechRegionTest, CommandsChangeTheMainChartScalesAndBars) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    const size_t count = main->working.size();
    CDrawTechKLine* kline = region->FindFigure(kMainPaneId);

    EXPECT_EQ(region->OnCommand(kCommandBarsByDirection, nullptr), 1);
    EXPECT_EQ(main->working.size(), MergeBarsByDirection(main->raw).size());
    EXPECT_LT(main->working.size(), count);
    EXPECT_EQ(kline->GetDataCount(), int(main->working.size()));
    region->OnCommand(kCommandOrdinaryBars, nullptr);
    EXPECT_EQ(main->working.size(), count);

    // Inverted prices: the reciprocal in the price unit, and no pushes on top of them.
    region->OnCommand(kCommandInvertPrices, nullptr);
    ASSERT_TRUE(region->HasInvertedPrices());
    const StockDay& raw = main->raw.back();
    const int unit = GetMarketTypeInfo(region->GetStock()->codeInfo.marketType)->priceUnit;
    // The product is formed in double, so a large unit cannot overflow an int before the division.
    EXPECT_EQ(main->working.back().close, int32_t(double(unit) * unit / raw.close));
    EXPECT_GE(main->working.back().high, main->working.back().low);
    exchange.Push(exchange.second() + 60, region.get(), &view_);
    exchange.Push(exchange.second() + 600, region.get(), &view_);
    EXPECT_EQ(main->raw.back().close, raw.close);
    region->OnCommand(kCommandInvertPrices, nullptr);
    EXPECT_EQ(main->working.back().close, raw.close);

    // Scale kinds of the main pane.
    region->OnCommand(kCommandLogScale, nullptr);
    EXPECT_EQ(kline->Scale()->GetScaleKind(), kScaleLogarithm);
    region->SetLastMousePoint(region->GetPane(0)->GetRect().CenterPoint());
    region->OnCommand(kCommandPercentScale, nullptr);
    EXPECT_EQ(kline->Scale()->GetScaleKind(), kScaleNormal);
    EXPECT_EQ(kline->Scale()->GetStyle() & kScalePlainLabels, 0u);
    region->OnCommand(kCommandAbsoluteScale, nullptr);
    EXPECT_NE(kline->Scale()->GetStyle() & kScalePlainLabels, 0u);

    // The main chart kind goes to the main K-line.
    EXPECT_EQ(region->OnCommand(kCommandCloseLine, nullptr), 1);
    EXPECT_EQ(kline->GetAnalysisObj()->GetChartKind(), kChartCloseLine);
    EXPECT_EQ(region->OnCommand(kCommandCandlesticks, nullptr), 1);
    EXPECT_EQ(kline->GetAnalysisObj()->GetChartKind(), kChartCandle);

    // Delete: the figure right-clicked at once; the main K-line never.
    region->SetContextFigure(kVolumePaneId);
    EXPECT_EQ(region->OnCommand(kCommandDeleteFigure, nullptr), 1);
    EXPECT_EQ(region->FindFigure(kVolumePaneId), nullptr);
    // The volume figure was alone in its pane, so the pane goes with it.
    EXPECT_EQ(region->GetPaneCount(), 2);
    region->SetContextFigure(kMainPaneId);
    region->OnCommand(kCommandDeleteFigure, nullptr);
    EXPECT_NE(region->FindFigure(kMainPaneId), nullptr);
}

}  // namespace

namespace {

TEST_F(TechRegionTest, ChangedFormulasRecomputeOverTheBars) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    CDrawTechKLine* macd = region->FindFigure(kThirdPaneId);
    const int bars = macd->GetDataCount();
    // A bar the figures have not been given yet.
    StockDay next = region->GetRecord(0)->raw.back();
    // The extra bar goes straight into raw, so the figures keep their old count until they are
    // told to recompute.
    next.date += 1;
    region->GetRecord(0)->raw.push_back(next);
    region->OnCompileUpdate(&view_, 12345, 0);  // another message: nothing
    EXPECT_EQ(macd->GetDataCount(), bars);
    // Registering the same string yields the same message number, so no shared constant is needed.
    region->OnCompileUpdate(&view_, int(ui::RegisterWindowMessage("Compile Update Data")), 0);
    EXPECT_EQ(macd->GetDataCount(), bars + 1);
}

}  // namespace
