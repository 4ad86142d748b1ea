/*
 * Checks the byte block that keeps a page's panes and period, from the encoding up to regions
 * built from it. The first tests run the encoder and decoder alone on hand-filled records. The
 * later ones let a region fill a record with WritePageInfo, send it through the bytes and
 * construct a second region from the result, or construct regions from records that lack the
 * K-line or have no panes.
 */
#include <gtest/gtest.h>

#include "figures/tech_kline.h"
#include "regions/tech_page_info.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

// Two panes with different numbers of figures, so the size check covers both counts. It also
// serves as the expected value of an output that must stay unchanged.
TechPageInfo SampleInfo() {
    TechPageInfo info;
    info.savedByte = 3;
    info.period = 3;
    info.periodName = "15分钟";
    info.zoomLevel = 9;
    info.panes = {{{"KLINE", 1}, {"MA", 1}}, {{"MACD", 1}}};
    return info;
}

TEST(TechPageInfoBlock, RoundTripsAndRefusesDamagedBlocks) {
    const TechPageInfo info = SampleInfo();
    const std::string bytes = EncodeTechPageInfo(info);
    // The head takes 45 bytes, with the pane count in its last four, at 41 to 44. Each pane adds a
    // 4-byte figure count and 36 bytes per figure: 45 + 76 + 40 = 161.
    ASSERT_EQ(bytes.size(), 1 + 4 + 32 + 4 + 4 + (4 + 2 * 36) + (4 + 36));
    TechPageInfo back;
    ASSERT_TRUE(DecodeTechPageInfo(bytes, &back));
    EXPECT_EQ(back, info);

    // Short blocks, counts beyond the bytes left, negative counts and trailing bytes.
    TechPageInfo untouched = SampleInfo();
    // Nothing at all, a cut inside the head, and a block one byte short of its last figure.
    for (size_t cut : {size_t(0), size_t(10), bytes.size() - 1})
        EXPECT_FALSE(DecodeTechPageInfo(std::string_view(bytes).substr(0, cut), &untouched)) << cut;
    std::string huge = bytes;
    // The count was 2; read low byte first it becomes 0x7F0000FF, a positive number far beyond the
    // bytes left.
    huge[41] = '\xFF';  // pane count 0xFF...
    huge[44] = '\x7F';
    EXPECT_FALSE(DecodeTechPageInfo(huge, &untouched));
    std::string negative = bytes;
    // Four bytes of 0xFF read as a signed count give -1.
    negative[45] = negative[46] = negative[47] = negative[48] = '\xFF';  // first pane's figures
    EXPECT_FALSE(DecodeTechPageInfo(negative, &untouched));
    EXPECT_FALSE(DecodeTechPageInfo(bytes + "x", &untouched));
    // A refused block must not write to the output, not even the fields read before the error.
    EXPECT_EQ(untouched, SampleInfo());
}

TEST(TechPageInfoBlock, LongNamesAreCutAtAWholeCharacter) {
    TechPageInfo info;
    // 31 ASCII bytes and one double-byte character: the pair would pass the 32 bytes.
    info.panes = {{{std::string(31, 'A') + "\xB9\xC9", 0}}};
    TechPageInfo back;
    ASSERT_TRUE(DecodeTechPageInfo(EncodeTechPageInfo(info), &back));
    // The first half of the pair would still fit as byte 32, but half a character must not be
    // stored.
    EXPECT_EQ(back.panes[0][0].name, std::string(31, 'A'));
}

TEST_F(TechRegionTest, PageBlockRebuildsTheRegionsPanesAndPeriod) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    // Moves away from the default layout, so the rebuilt region cannot pass by falling back on its
    // default panes.
    ASSERT_EQ(region->JoinFigureToPane(int(kVolumePaneId), int(kMainPaneId), false), 1);
    TechPageInfo written;
    region->WritePageInfo(&written, true);
    EXPECT_TRUE(written.panes.empty()) << "nothing is written while the page loads";
    region->WritePageInfo(&written, false);
    EXPECT_EQ(written.period, kPeriodDayBars);
    EXPECT_EQ(written.PaneNames(), (PaneLayout{{"KLINE", "MA", "VOL"}, {"MACD"}}));

    // Through the block's bytes, with another period, into a new region.
    TechPageInfo saved;
    ASSERT_TRUE(DecodeTechPageInfo(EncodeTechPageInfo(written), &saved));
    // Changed after decoding, so period and byte can reach the new region only through the record.
    saved.period = 3;
    saved.savedByte = 7;
    CCutTechAnalysis rebuilt(page_, &view_, exchange.Instrument(tech_test::kSpot, "AU9999"), saved);
    rebuilt.AttachView(&view_, 1);
    rebuilt.RecalcLayout(page_, &view_, 0);
    EXPECT_EQ(rebuilt.GetPaneLayout(), written.PaneNames());
    EXPECT_EQ(rebuilt.GetPeriodKind(), 3);
    EXPECT_EQ(rebuilt.GetTopFigure(), rebuilt.FindFigure(kMainPaneId));
    // The bottom figure is the last member of the last pane.
    EXPECT_EQ(rebuilt.GetBottomFigure()->GetId(), rebuilt.GetPane(1)->MemberIds().back());
    TechPageInfo again;
    rebuilt.WritePageInfo(&again, false);
    EXPECT_EQ(again.savedByte, 7);
    Load(exchange, &rebuilt);
    EXPECT_GT(rebuilt.GetRecord(0)->working.size(), 0u);
}

TEST_F(TechRegionTest, PageBlockWithoutAMainPaneOrPanes) {
    SimulatedExchange exchange;
    StockUserInfo* gold = exchange.Instrument(tech_test::kSpot, "AU9999");
    // Names without a K-line get the main pane in front; a stored period 10 stays 10.
    TechPageInfo info;
    info.period = 10;
    info.panes = {{{"MACD", 1}}};
    CCutTechAnalysis built(page_, &view_, gold, info);
    EXPECT_EQ(built.GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD"}}));
    EXPECT_EQ(built.GetPeriodKind(), 10);
    // A block without panes leaves the default panes of the period.
    TechPageInfo empty;
    empty.period = 4;
    CCutTechAnalysis fresh(page_, &view_, gold, empty);
    EXPECT_EQ(fresh.GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}, {"MACD"}}));
    EXPECT_EQ(fresh.GetPeriodKind(), 4);
}

}  // namespace
