// The page frame's commands on its current cut page: the chart menus' periods (the chart cell of the
// frame's page shows its instrument in the chosen period, from a K-line as from a trend), the
// unit menu's insertions and the block items.
#include <gtest/gtest.h>

#include "common/block_file.h"
#include "common/ui/period_switch.h"
#include "pages/block_membership.h"
#include "pages/block_menus.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "program_pages_fixture.h"
#include "regions/tech_analysis.h"
#include "ui/keys.h"
#include "ui/win_app.h"

namespace {

class CutPageFrameCommandsTest : public pagestest::ProgramPagesTest {
  protected:
    // The chart page of AU9999 (found again when it is open), showing it.
    ui::Window* OpenGoldChart() {
        gold_.codeInfo = CodeInfo(0x6101, "AU9999");
        ui::Window* frame = pages_.OpenStockFrame(&gold_);
        if (!frame || !pages_.ShowStock(frame, &gold_, 0, {})) return nullptr;
        return frame;
    }
    static CViewCutPage* PageOf(ui::Window* frame) { return dynamic_cast<CChildFrame*>(frame)->GetPagePane(); }
    PagesStockPageHost pages_;
    StockUserInfo gold_;
};

TEST_F(CutPageFrameCommandsTest, APeriodCommandChangesTheChartsPeriod) {
    ui::Window* frame = OpenGoldChart();
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = PageOf(frame);
    auto kline = [&] {
        PageChartRegion* cell = GetChartRegion(*page);
        return cell ? dynamic_cast<CCutTechAnalysis*>(cell->Region()) : nullptr;
    };
    ASSERT_NE(kline(), nullptr);

    struct Case {
        ui::UINT command;
        int period;
    };
    // The multi-period's kind and count as the wizard writes them (no question then).
    ui::GetApp()->WriteProfileInt("多日线天数", "多周期类型", 0);
    ui::GetApp()->WriteProfileInt("多日线天数", "多日线天数", 45);
    for (const Case& c : {Case{29856, 2}, Case{29859, 5}, Case{29862, 8}, Case{29860, 6}, Case{29863, 9}}) {
        CMultiPeriodPromptGuard quiet;
        frame->SendMessage(ui::WM_COMMAND, c.command, 0);
        ASSERT_NE(kline(), nullptr) << c.command;
        EXPECT_EQ(kline()->GetPeriodKind(), c.period) << c.command;
        EXPECT_EQ(page->GetPeriod() & 0xFF, c.period) << c.command;
        EXPECT_EQ(kline()->GetStock()->codeInfo.GetCode(), "AU9999");
    }

    // From the trend a period brings the K-line back in that period.
    page->HandleKeyDown(ui::VK_F5);
    ASSERT_EQ(GetChartRegion(*page)->Kind(), RegionKind::Trend);
    frame->SendMessage(ui::WM_COMMAND, 29857, 0);
    ASSERT_NE(kline(), nullptr);
    EXPECT_EQ(kline()->GetPeriodKind(), 3);
    EXPECT_EQ(page->GetViewType(), kTechAnalysisViewType);
}

// The unit menu's insertions through the frame: the new empty cell on the chosen side, the
// chart kept in the other pane; deleting the cell joins them again.
TEST_F(CutPageFrameCommandsTest, TheUnitMenuInsertsAnEmptyCellBesideTheChart) {
    struct Case {
        ui::UINT command;
        bool chartSecond;
    };
    for (const Case& c : {Case{29993, true}, Case{29995, false}, Case{29994, true}, Case{29996, false}}) {
        ui::Window* frame = OpenGoldChart();
        ASSERT_NE(frame, nullptr);
        CViewCutPage* page = PageOf(frame);
        if (page->GetSplitter()) continue;  // a page of an earlier case
        frame->SendMessage(ui::WM_COMMAND, c.command, 0);
        ASSERT_NE(page->GetSplitter(), nullptr) << c.command;
        CViewCutPage* chart = c.chartSecond ? page->GetSecondPane() : page->GetFirstPane();
        CViewCutPage* empty = c.chartSecond ? page->GetFirstPane() : page->GetSecondPane();
        EXPECT_EQ(FindChartCell(*page), chart) << c.command;
        EXPECT_TRUE(empty->IsEmptyLeaf()) << c.command;
        page->GetHost()->SetCurrentPage(empty);  // as a click on it makes it
        frame->SendMessage(ui::WM_COMMAND, 29997, 0);
        EXPECT_EQ(page->GetSplitter(), nullptr) << c.command;
        EXPECT_NE(GetChartRegion(*page), nullptr) << c.command;
    }
}

std::vector<std::string> BlockCodes(const char* block) {
    GlobalBlock holder;
    const int count = ReadBlockFile(&holder, block);
    std::vector<std::string> codes;
    for (int i = 0; i < count; ++i) codes.push_back(static_cast<const CodeInfo*>(holder.data())[i].GetCode());
    return codes;
}

// Insert's 30008 puts the page's instrument into the own block and takes it out again; the
// block items of "加入到板块" add it once, keeping what the block listed.
TEST_F(CutPageFrameCommandsTest, TheBlockCommandsPutThePagesInstrumentIntoItsBlock) {
    ui::Window* frame = OpenGoldChart();
    ASSERT_NE(frame, nullptr);
    const BlockCatalog catalog = ReadBlockCatalog();
    ASSERT_FALSE(catalog.userBlocks.empty());
    const std::string own = catalog.userBlocks.front();

    frame->SendMessage(ui::WM_COMMAND, 30008, 0);
    EXPECT_EQ(BlockCodes(own.c_str()), std::vector<std::string>{"AU9999"});
    frame->SendMessage(ui::WM_COMMAND, 30008, 0);
    EXPECT_EQ(BlockCodes(own.c_str()), std::vector<std::string>{});

    const CodeInfo silver(0x6101, "AG9999");
    ASSERT_EQ(AddToBlock(own, silver), MembershipEdit::kAdded);
    frame->SendMessage(ui::WM_COMMAND, 26258, 0);  // the first user block
    frame->SendMessage(ui::WM_COMMAND, 26258, 0);
    EXPECT_EQ(BlockCodes(own.c_str()), (std::vector<std::string>{"AG9999", "AU9999"}));
    EXPECT_EQ(AddToBlock("../outside", silver), MembershipEdit::kFailed);
}

// "区间统计" of the chart menus opens the statistics on the chart's instrument without a range,
// in the bar form with date pickers on a day K-line and in the tick form on the trend.
TEST_F(CutPageFrameCommandsTest, TheRangeStatisticsItemOpensTheDialogOnTheChart) {
    ui::Window* frame = OpenGoldChart();
    ASSERT_NE(frame, nullptr);
    std::vector<RangeStatisticsRequest> asked;
    SetRangeStatisticsOpener([&](const RangeStatisticsRequest& r) { asked.push_back(r); });
    frame->SendMessage(ui::WM_COMMAND, 29860, 0);  // the day K-line
    PageChartRegion* chart = GetChartRegion(*PageOf(frame));
    ASSERT_NE(chart, nullptr);
    auto* kline = dynamic_cast<CCutTechAnalysis*>(chart->Region());
    ASSERT_NE(kline, nullptr);
    const StockUserInfo* shown = kline->GetStock();  // the K-line goes with F5
    frame->SendMessage(ui::WM_COMMAND, 30076, 0);
    PageOf(frame)->HandleKeyDown(ui::VK_F5);
    frame->SendMessage(ui::WM_COMMAND, 30076, 0);
    SetRangeStatisticsOpener(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].instrument, shown) << "what the chart shows";
    for (const RangeStatisticsRequest& r : asked) EXPECT_EQ(r.range.startDate, -1) << "no range marked";
    EXPECT_TRUE(asked[0].pickers) << "the bar form of a day K-line";
    EXPECT_FALSE(asked[1].pickers);
    EXPECT_EQ(asked[1].bars, nullptr) << "the tick form";
}

}  // namespace
