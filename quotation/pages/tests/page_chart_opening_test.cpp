// The pages' side of opening an instrument's chart page: the page frame of the instrument shows
// it in a K-line cell, a later instrument changes that cell, the technical analysis turns a
// trend cell into the K-line, a page that holds a table has no cell for it, and the chart cell
// comes back from the page file with its region.
#include "pages/page_chart_opening.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "frame/quote_service.h"
#include "pages/cut_page.h"
#include "pages/finance_page.h"
#include "pages/page_chart_region.h"
#include "pages/page_doc_manager.h"
#include "pages/page_file.h"
#include "pages/page_settings.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "pages/page_table_window.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "pages/pages_parts.h"
#include "regions/tech_analysis.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "program_pages_fixture.h"

namespace {

// Fixture for tests that go through pages_, the host that opens page frames and shows instruments
// in them, and then look at the cell's region to see what was built.
class ChartOpeningTest : public pagestest::ProgramPagesTest {
  protected:
    // The pages work with pointers to these records, so a test keeps them as locals that last as
    // long as the frames use them.
    static StockUserInfo Record(const char* code) {
        StockUserInfo record;
        record.codeInfo = CodeInfo(0x6101, code);
        return record;
    }
    // Null when the page has no chart region and also when the region is of another kind, so a
    // non-null result proves the K-line. Tests call it again after a page is rebuilt, since an
    // earlier pointer may then be gone.
    static CCutTechAnalysis* KLine(CViewCutPage& page) {
        PageChartRegion* cell = GetChartRegion(page);
        return cell ? dynamic_cast<CCutTechAnalysis*>(cell->Region()) : nullptr;
    }

    PagesStockPageHost pages_;
};

TEST_F(ChartOpeningTest, TheInstrumentsFrameShowsItInOneKLineCellThatFollowsTheNextInstrument) {
    StockUserInfo gold = Record("AU9999"), silver = Record("AG9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = dynamic_cast<CChildFrame*>(frame)->GetPagePane();
    ASSERT_NE(page, nullptr);
    // Opening the frame only makes an empty page; ShowStock is what puts the chart cell into it.
    ASSERT_TRUE(page->IsEmptyLeaf());
    std::vector<StockUserInfo*> list{&silver, &gold};
    ASSERT_TRUE(pages_.ShowStock(frame, &gold, 0, list));
    CCutTechAnalysis* region = KLine(*page);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(page->GetViewType(), kTechAnalysisViewType);
    EXPECT_EQ(region->GetStock()->codeInfo.GetCode(), "AU9999");
    EXPECT_EQ(region->GetPaneCount(), 3);
    // The table's instruments are the page's list to step through.
    CQXView* view = GetChartRegion(*page)->View();
    // Silver is the only other entry, so it is the one to step to from gold. Comparing addresses
    // shows that the view hands back the caller's own record and not a copy.
    EXPECT_EQ(view->GetNextPageStock(&gold, false), &silver);

    // The next instrument changes the same cell.
    ASSERT_TRUE(pages_.ShowStock(frame, &silver, 0, {}));
    // The same region pointer means that the chart was not rebuilt for silver; only its instrument
    // changed.
    EXPECT_EQ(KLine(*page), region);
    EXPECT_EQ(region->GetStock()->codeInfo.GetCode(), "AG9999");
}

TEST_F(ChartOpeningTest, TechAnalysisTurnsATrendCellIntoTheKLineATablePageRefuses) {
    StockUserInfo gold = Record("AU9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = dynamic_cast<CChildFrame*>(frame)->GetPagePane();
    StockSourceItem source;
    source.word = kKindTrend;
    source.code = gold.codeInfo;
    ASSERT_TRUE(page->ShowChart(kIntradayTrendViewType, source,
                                std::make_unique<PageChartRegion>(RegionKind::Trend, source)));
    // ShowStock keeps the kind of chart the cell already has, so the trend stays a trend here.
    // Only RunTechAnalysis below changes the kind.
    ASSERT_TRUE(pages_.ShowStock(frame, &gold, 0, {}));
    EXPECT_EQ(GetChartRegion(*page)->Kind(), RegionKind::Trend);
    pages_.RunTechAnalysis(frame, &gold);
    ASSERT_NE(KLine(*page), nullptr);
    EXPECT_EQ(KLine(*page)->GetStock()->codeInfo.GetCode(), "AU9999");

    // F6 of a table brings the report page back; its cell holds its quote table, so no chart
    // goes there.
    pages_.OpenReportPage();
    auto* report = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetPageId(), kReportPageId);
    // Asserted first because the table is the reason for the refusal; without it the false below
    // would prove nothing.
    ASSERT_NE(report->GetPagePane()->GetTable(), nullptr);
    EXPECT_FALSE(pages_.ShowStock(report, &gold, 0, {}));
    // The refused call must not leave a chart region behind either.
    EXPECT_EQ(GetChartRegion(*report->GetPagePane()), nullptr);
}

TEST_F(ChartOpeningTest, ATablesViewBecomesItsFramesFocusViewAndTakesItsFunctionKeys) {
    // Fetched before OpenStockFrame, while the report frame is still the active one.
    auto* report = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    ASSERT_NE(report, nullptr);
    ui::Window* table = report->GetPagePane()->GetTable()->GetWindow();
    StockUserInfo gold = Record("AU9999");
    ui::Window* chart = pages_.OpenStockFrame(&gold);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart, report);
    // The table lies in the report frame, so asking the chart frame to activate it is refused; the
    // same table is accepted with its own frame.
    EXPECT_FALSE(pages_.ActivateView(chart, table));
    ASSERT_TRUE(pages_.ActivateView(report, table));
    ASSERT_NE(report->GetFocusView(), nullptr);
    EXPECT_EQ(report->GetFocusView(), report->GetActivePageView());

    // A key the page does not take leaves its parameter as it was.
    auto* chartFrame = dynamic_cast<CChildFrame*>(chart);
    const StockSourceItem before = chartFrame->GetPagePane()->GetPageParam();
    // VK_F1 + 8 is F9.
    pages_.RunFunctionKey(ui::VK_F1 + 8, &gold);
    EXPECT_TRUE(chartFrame->GetPagePane()->GetPageParam().code == before.code);
}

TEST_F(ChartOpeningTest, AChartCellComesBackFromThePageFileWithItsRegion) {
    StockUserInfo gold = Record("AU9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = dynamic_cast<CChildFrame*>(frame)->GetPagePane();
    ASSERT_TRUE(pages_.ShowStock(frame, &gold, 0, {}));
    // The weekly period is set before saving, so the last check can tell whether the period
    // travels with the page and not just the kind of chart.
    KLine(*page)->SetPeriod(kPeriodWeek, &gold, GetChartRegion(*page)->View(), 0);

    // The round trip stays in memory: the page becomes a node tree, the tree becomes bytes, and
    // the bytes are decoded into a new tree without touching the disk.
    const std::string bytes = EncodePageFile(*page->ToNode());
    std::string error;
    std::unique_ptr<PageNode> node = DecodePageFile(bytes, PageFileOptions{&GetPageContent()}, &error);
    ASSERT_NE(node, nullptr) << error;
    // Builds the page's cells anew from the decoded tree, which is why the region is looked up
    // again below.
    page->BuildFrom(*node);
    ASSERT_NE(KLine(*page), nullptr);
    EXPECT_EQ(page->GetViewType(), kTechAnalysisViewType);
    EXPECT_EQ(KLine(*page)->GetPeriodKind(), kPeriodWeek);
}

TEST_F(ChartOpeningTest, ThePageFrameOfAnInstrumentIsTitledByItAndF5TurnsItsCellIntoTheTrend) {
    StockUserInfo gold = Record("AU9999");
    // Name and code differ on purpose: the document title is checked against the name, the frame's
    // code and the tab against the code.
    std::strcpy(gold.name, "黄金9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    auto* child = dynamic_cast<CChildFrame*>(frame);
    ASSERT_TRUE(pages_.ShowStock(frame, &gold, 0, {}));
    EXPECT_EQ(child->GetPageDocument()->GetTitle(), "黄金9999");
    EXPECT_EQ(child->m_strStockCode, "AU9999");
    shell::CPageTabBar& tabs = shell::GetMainFrame()->PageTabBar();
    EXPECT_EQ(tabs.PageText(tabs.Tabs().GetCurSel()), "AU9999");

    // The cell's kind word is the page's: F5 makes it the trend and back.
    CViewCutPage* cell = FindChartCell(*child->GetPagePane());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetPageParam().word, kKindTechnical);
    // The cell starts as a K-line, so the first F5 gives the trend and the second brings the
    // K-line back. The region is looked up after every key, and the view type has to change along
    // with the kind.
    for (const RegionKind kind : {RegionKind::Trend, RegionKind::TechAnalysis}) {
        cell->HandleKeyDown(ui::VK_F5);
        ASSERT_NE(GetChartRegion(*cell), nullptr);
        EXPECT_EQ(GetChartRegion(*cell)->Kind(), kind);
        EXPECT_EQ(cell->GetViewType(), kind == RegionKind::Trend ? kIntradayTrendViewType : kTechAnalysisViewType);
    }
}

TEST_F(ChartOpeningTest, TheHostPagesStyleFinancePageInstrumentsAndNamedTrendPage) {
    StockUserInfo gold = Record("AU9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = dynamic_cast<CChildFrame*>(frame)->GetPagePane();
    // No instrument has been shown in this frame yet, so the count is 0.
    EXPECT_EQ(pages_.FrameStockCount(page), 0);
    EXPECT_FALSE(pages_.HasPageStyle(page, kViewStyleLinkedCombined));
    EXPECT_FALSE(pages_.FinanceFigureFollowsTrend(page));
    page->SetViewStyle(kViewStyleLinkedCombined);
    EXPECT_TRUE(pages_.HasPageStyle(page, kViewStyleLinkedCombined));
    EXPECT_FALSE(pages_.HasPageStyle(nullptr, kViewStyleLinkedCombined));

    // A finance page follows the trend while its source names no market.
    StockSourceItem source;
    source.code = gold.codeInfo;
    ASSERT_TRUE(page->ShowTable(kFinancePageKind, source, kFinanceViewClass));
    EXPECT_TRUE(pages_.FinanceFigureFollowsTrend(page));
    // The table's own window gets the same answer as the page that holds it.
    EXPECT_TRUE(pages_.FinanceFigureFollowsTrend(page->GetTable()->GetWindow()));
    page->ClearPage();
    // One named market is enough to end the following, even at index 11 with the entries before it
    // left unset.
    source.markets[11] = 0x6101;
    ASSERT_TRUE(page->ShowTable(kFinancePageKind, source, kFinanceViewClass));
    EXPECT_FALSE(pages_.FinanceFigureFollowsTrend(page));
    page->ClearPage();

    // The market's trend page counts once it is saved, by the window style's naming; the style
    // that names none, and no record, have none. A page that cannot be opened gives null and
    // leaves the user undisturbed.
    WindowStyleState& style = GetPublicData()->GetWindowStyle();
    // The window style is shared program state, so its id is kept here and put back at the end;
    // otherwise later tests would run under the changed one.
    const int32_t saved = style.styleId;
    style.styleId = 0;
    GetPageInfoSetting() = CQXPageInfoSetting();  // the store of this test's program folder
    int boxes = 0;
    // Counts message boxes and answers them, so that a box would show up as a failed check instead
    // of stopping the run.
    ui::test::SetMessageBoxHook([&boxes](const ui::test::MessageBoxCall&) {
        ++boxes;
        return ui::IDOK;
    });
    EXPECT_FALSE(pages_.HasNamedPage(&gold, 30024));
    PageInfoItem entry;
    entry.name = "黄金分时";
    ASSERT_TRUE(GetPageInfoSetting().SaveEntry(entry, true));
    // The store holds the same single entry, "黄金分时", in all three rounds. It counts under style id
    // 0 and not under 2 or 1, so the answer depends on the current style as well as on the store.
    for (const auto& [id, named] : {std::pair{0, true}, {2, false}, {1, false}}) {
        style.styleId = id;
        EXPECT_EQ(pages_.HasNamedPage(&gold, 30024), named) << id;
    }
    EXPECT_FALSE(pages_.HasNamedPage(nullptr, 30024));
    style.styleId = 0;
    // Only the entry was saved, with no page behind it. HasNamedPage is therefore true under style
    // 0 while opening still gives null, and without a message box.
    EXPECT_EQ(pages_.OpenNamedPage(frame, &gold, 30024), nullptr);
    EXPECT_EQ(boxes, 0);
    // The hook refers to the local `boxes`, so it must be gone before the test returns.
    ui::test::SetMessageBoxHook(nullptr);
    style.styleId = saved;
}

}  // namespace

// Changes the K-line in two ways, period and panes, then sends the cell through the trend and back
// to see that both are kept although the cell held another kind of region in between.
TEST_F(ChartOpeningTest, AKLineCellComesBackFromTheTrendWithItsPanesAndPeriod) {
    StockUserInfo gold = Record("AU9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = dynamic_cast<CChildFrame*>(frame)->GetPagePane();
    ASSERT_TRUE(pages_.ShowStock(frame, &gold, 0, {}));
    CCutTechAnalysis* region = KLine(*page);
    ASSERT_NE(region, nullptr);
    region->SetPeriod(kPeriodWeek, &gold, GetChartRegion(*page)->View(), 0);
    // A new K-line has three panes, as the first test checks; with the volume pane removed two are
    // left, which agrees with the 2 expected here.
    ASSERT_EQ(region->DeleteFigureById(int(kVolumePaneId), 0), 2);
    // Copied by value, because the region it comes from is replaced when the cell turns into the
    // trend.
    const PaneLayout shown = region->GetPaneLayout();

    // Starts from the page's current parameter and changes only the kind word, so the instrument
    // stays the same through both switches.
    StockSourceItem source = page->GetPageParam();
    source.word = kKindTrend;
    page->ShowStockPage(source, false);
    // Makes sure that the cell really became a trend; if the K-line had simply stayed, the
    // comparisons below would pass without testing anything.
    ASSERT_EQ(GetChartRegion(*page)->Kind(), RegionKind::Trend);
    source.word = kKindTechnical;
    page->ShowStockPage(source, false);
    ASSERT_NE(KLine(*page), nullptr);
    EXPECT_EQ(KLine(*page)->GetPaneLayout(), shown);
    EXPECT_EQ(KLine(*page)->GetPeriodKind(), kPeriodWeek);
}
