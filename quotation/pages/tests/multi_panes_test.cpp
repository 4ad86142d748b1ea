/*
 * Checks how a grid of chart panes is filled as one combination: several instruments, several
 * periods, several days or several charts. The fixture builds a four-pane page, and FillMultiPanes
 * turns one request plus a mode into what the panes show. For keys, commands and files the page
 * must also own a MultiPageState, so those tests fill the grid through Keep or send the menu
 * command before acting on a pane. Results are read back from the panes' page parameters and chart
 * regions, and from a recording host that notes opened pages and data requests. Pane pointers are
 * borrowed from pages the fixture owns until teardown.
 */
#include "pages/multi_panes.h"
#include "pages/page_file.h"

#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "gold_market.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/page_templates.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "pages_fixture.h"
#include "regions/region_factory.h"
#include "regions/stock_trend.h"
#include "ui/keys.h"
#include "ui/test_driver.h"
#include "common/stock_manager.h"

namespace pagestest {
namespace {

// Passed to FillMultiPanes as the order of periods. Because the next period is one higher, the
// period test expects 10002, 10003 and 10004 in the three panes after the trend.
int NextPeriod(int period) { return period + 1; }

// Holds the instruments and pages a test works on. Pages stay alive in pages_ for the whole test,
// so the plain pane pointers that Grid returns remain usable until TearDown.
class MultiPanesTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The market is registered before the loop looks its instruments up; a lookup that finds
        // nothing stops SetUp at the assertion.
        RegisterFindableGoldMarket();
        InstallChartRegions();
        for (const GoldInstrument& g : GoldInstruments()) {
            const CodeInfo code(g.market, g.code);
            // The order of this list is the order in which instrument panes are filled and paged:
            // AU9999, AG9999, PT9995, AUTD, AGTD. The paging expectations below depend on it.
            list_.push_back(FindStock(&code, false));
            ASSERT_NE(list_.back(), nullptr);
        }
    }
    void TearDown() override {
        // Pages are destroyed while the bourses still exist, and the base fixture is torn down
        // last, in the reverse of the order in which they were set up.
        pages_.clear();
        FreeAllBourses();
        PagesTest::TearDown();
    }
    // A 2 x 2 combination page of real chart cells.
    std::vector<CViewCutPage*> Grid() {
        if (TavSettingProperty* setting = GetPublicData()->GetSetting(26187))
            setting->value = "2*2";  // "多图组合"
        auto page = std::make_unique<CViewCutPage>(&GetPageContent());
        EXPECT_TRUE(page->CreatePage(Host(), ui::Rect(0, 0, 640, 400), 0xE900));
        // The panes belong to the page. Moving the page into pages_ afterwards changes its owner
        // but not its address, so these pointers stay valid.
        std::vector<CViewCutPage*> cells = page->BuildMultiPage(kMultiInstrumentsCommand);
        pages_.push_back(std::move(page));
        return cells;
    }
    static StockSourceItem Request(int32_t kind, int32_t parameter, const char* code) {
        StockSourceItem s;
        // The names cross over here: the chart kind goes into `word`, and the field called `kind`
        // takes the parameter, such as a K-line's period. Shown prints them in the same order.
        s.word = kind;
        s.kind = parameter;
        s.code = CodeInfo(0x6101, code);
        return s;
    }
    // What each pane shows: its chart's kind, parameter and instrument ("" for an empty pane).
    static std::vector<std::string> Shown(const std::vector<CViewCutPage*>& cells) {
        std::vector<std::string> out;
        for (CViewCutPage* cell : cells) {
            // The cast gives null for a pane without a region as well as for one with another sort
            // of region, so one test covers both. A chart region that holds no chart counts as
            // empty too.
            auto* region = dynamic_cast<PageChartRegion*>(cell->GetRegion());
            if (!region || !region->Region()) {
                out.push_back("");
                continue;
            }
            const StockSourceItem& s = cell->GetPageParam();
            char text[64];
            // The kind is printed in decimal but the parameter in hexadecimal, so a trend with
            // parameter 48 reads "96/30" and a K-line with 0x20006 reads "105/20006".
            std::snprintf(text, sizeof text, "%d/%x %s", s.word, s.kind, s.code.GetCode().c_str());
            out.push_back(text);
        }
        return out;
    }
    // The grid's page keeps a combination of `mode` for AU9999's K-line, its panes filled.
    CViewCutPage* Keep(const std::vector<CViewCutPage*>& cells, int32_t mode) {
        CViewCutPage* page = cells[0]->GetTopCutPage();
        // The panes are filled through the very state and request that the page then takes over,
        // so whatever the fill changes in the state is what later paging starts from. `cells` must
        // not be empty, since the page is found through its first pane.
        auto kept = std::make_unique<MultiPageState>();
        kept->state.SetMode(mode);
        kept->request = Request(105, 6, "AU9999");
        FillMultiPanes(cells, kept->state, kept->request, list_, GetPageContent(), NextPeriod);
        // Ownership passes to the page here; `kept` is null afterwards, which is why the fill
        // comes first.
        page->SetMultiPageState(std::move(kept));
        return page;
    }
    static std::vector<std::string> Codes(const std::vector<CViewCutPage*>& cells) {
        std::vector<std::string> out;
        // Unlike Shown, this reads the request of a pane even when it holds no chart.
        for (CViewCutPage* cell : cells) out.push_back(cell->GetPageParam().code.GetCode());
        return out;
    }
    std::vector<StockUserInfo*> list_;
    std::vector<std::unique_ptr<CViewCutPage>> pages_;
    QuietSettingsHost settingsHost_;
};

TEST_F(MultiPanesTest, InstrumentPanesPageFromTheRequestsInstrumentAndKeepAKLinesPeriod) {
    std::vector<CViewCutPage*> cells = Grid();
    ASSERT_EQ(cells.size(), 4u);
    // A new combination state is used for each grid in this test, because the fill takes it by
    // reference and leaves the start index in it.
    MultiCombination state(kMultiInstruments);
    // A K-line request keeps its kind; a period of 0 becomes the daily bars.
    const auto panes = FillMultiPanes(cells, state, Request(kKindTechnical, 0, "AG9999"), list_,
                                      GetPageContent(), NextPeriod);
    EXPECT_EQ(panes.size(), 4u);
    // The request names AG9999, the second of the five instruments, so the panes take positions 1
    // to 4 of the list and no wrapping is needed.
    EXPECT_EQ(Shown(cells), (std::vector<std::string>{"105/20006 AG9999", "105/20006 PT9995",
                                                      "105/20006 AUTD", "105/20006 AGTD"}));
    // Positions count from zero: AG9999 is at 1.
    EXPECT_EQ(state.StartIndex(), 1);
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(pages_.back()->m_hWnd), PicturePath("multi_instruments"));

    // Any other kind shows the intraday trend; a list shorter than the grid leaves panes empty.
    std::vector<CViewCutPage*> more = Grid();
    MultiCombination second(kMultiInstruments);
    const std::vector<StockUserInfo*> two(list_.begin(), list_.begin() + 2);
    // The result counts the panes that were filled, not the panes of the grid: two instruments in
    // four panes give 2. The requested kind 130 is replaced by the trend, 96, with parameter 0x30.
    EXPECT_EQ(FillMultiPanes(more, second, Request(130, 0, ""), two, GetPageContent(), NextPeriod)
                  .size(),
              2u);
    EXPECT_EQ(Shown(more), (std::vector<std::string>{"96/30 AU9999", "96/30 AG9999", "", ""}));
    // Without instruments nothing is filled.
    std::vector<CViewCutPage*> none = Grid();
    MultiCombination third(kMultiInstruments);
    EXPECT_TRUE(FillMultiPanes(none, third, Request(96, 0, "AU9999"), {}, GetPageContent(),
                               NextPeriod)
                    .empty());
    EXPECT_EQ(Shown(none), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(MultiPanesTest, PeriodPanesShowTheTrendAndThenThePeriodsOfOneInstrument) {
    std::vector<CViewCutPage*> cells = Grid();
    MultiCombination state(kMultiPeriods);
    EXPECT_EQ(FillMultiPanes(cells, state, Request(kKindTechnical, 6, "AU9999"), list_,
                             GetPageContent(), NextPeriod)
                  .size(),
              4u);
    // The instrument list is passed but not walked through here: the request's AU9999 stands in
    // all four panes, and only the kind and period change from pane to pane.
    EXPECT_EQ(Shown(cells), (std::vector<std::string>{"96/20030 AU9999", "105/10002 AU9999",
                                                      "105/10003 AU9999", "105/10004 AU9999"}));
    // A second fill takes the panes as they are.
    MultiCombination again(kMultiPeriods);
    EXPECT_EQ(FillMultiPanes(cells, again, Request(kKindTechnical, 6, "AG9999"), list_,
                             GetPageContent(), NextPeriod)
                  .size(),
              4u);
    // The last pane has period 10004 again, so the periods start over with each fill instead of
    // counting on from the previous one.
    EXPECT_EQ(Shown(cells)[3], "105/10004 AG9999");
}

// The frame opens its combination page for the command.
struct CombinationHost : CutPageHost {
    // Returns the same target whatever page is asked for and notes the id, so a test can check
    // which page was wanted. With no target set it returns null. `otherFrame` is optional and is
    // written only when given.
    CViewCutPage* OpenPage(int pageId, ui::UINT, bool* otherFrame) override {
        if (otherFrame) *otherFrame = false;
        opened.push_back(pageId);
        return target;
    }
    // Notes which page asked, so tests can tell one request for the whole page from one request
    // per pane.
    void RequestPageData(CViewCutPage* page) override { requested.push_back(page); }
    // The page asks its host for the typed text, so a test sets `wizardText` before it sends the
    // key.
    std::string WizardText() override { return wizardText; }
    // Borrowed: the test keeps the page alive for as long as the host may hand it out.
    CViewCutPage* target = nullptr;
    std::string wizardText;
    std::vector<int> opened;
    std::vector<CViewCutPage*> requested;
};

TEST_F(MultiPanesTest, TheMultiPeriodCommandFillsTheFramesCombinationPage) {
    auto from = std::make_unique<CViewCutPage>(&GetPageContent());
    ASSERT_TRUE(from->CreatePage(Host(), ui::Rect(0, 0, 320, 200), 1));
    StockSourceItem request = Request(kKindTechnical, 6, "AU9999");
    // The sending page must already show a chart, because the combination takes its instrument
    // from that page's request.
    ASSERT_TRUE(from->ShowChart(kTechAnalysisViewType, request,
                                GetPageContent().MakeRegion(kTechAnalysisViewType, request)));
    auto combination = std::make_unique<CViewCutPage>(&GetPageContent());
    ASSERT_TRUE(combination->CreatePage(Host(), ui::Rect(0, 0, 640, 400), 2));
    CombinationHost host;
    host.target = combination.get();
    // Both pages get the host: the first opens the target through it, and the target reports its
    // data request to it.
    from->SetHost(&host);
    combination->SetHost(&host);
    from->SendMessage(ui::WM_COMMAND, kMultiPeriodsCommand, 0);
    EXPECT_EQ(host.opened, std::vector<int>{kMultiPageId});
    int charts = 0;
    // The pane list also holds entries without a region, so only those with one are counted; each
    // true comparison adds 1.
    for (CViewCutPage* pane : combination->RebuildPaneList()) charts += pane->GetRegion() != nullptr;
    EXPECT_EQ(charts, 8);  // 2 x 4
    // Eight panes were filled, yet the data is asked for once, with the combination page itself.
    EXPECT_EQ(host.requested, std::vector<CViewCutPage*>{combination.get()});
    // Shown again for another instrument, the page keeps its panes and shows it in them.
    host.requested.clear();
    request.code = CodeInfo(0x6101, "AG9999");
    from->ShowStockPage(request, false);
    from->SendMessage(ui::WM_COMMAND, kMultiPeriodsCommand, 0);
    EXPECT_EQ(host.requested, std::vector<CViewCutPage*>{combination.get()});
    std::vector<std::string> codes;
    for (CViewCutPage* pane : combination->RebuildPaneList())
        if (pane->GetRegion()) codes.push_back(pane->GetPageParam().code.GetCode());
    // Exactly eight codes also shows that the second command added no panes to the eight already
    // there.
    EXPECT_EQ(codes, std::vector<std::string>(8, "AG9999"));
    // The host is a local declared after the pages, so it is destroyed before them. Detaching it
    // keeps them from holding a pointer to a dead object while they close.
    from->SetHost(nullptr);
    combination->SetHost(nullptr);
}

// Stored days come oldest first. The instrument is ignored, so the answer is the same for
// whichever one is asked about.
std::vector<int32_t> FourStoredDays(const CodeInfo&) { return {20261221, 20261222, 20261223, 20261224}; }
std::vector<int32_t> OneStoredDay(const CodeInfo&) { return {20261224}; }

TEST_F(MultiPanesTest, DayPanesShowTheTrendOfConsecutiveTradingDaysTodayLast) {
    CQXBourseInfo* gold = GetMarketBourseInfo(0x6101);
    ASSERT_NE(gold, nullptr);
    // The market's current trading day is set one day after the newest stored day, so today is not
    // among the stored dates.
    gold->image.tradeDate = 20261225;
    auto dates = [](const std::vector<CViewCutPage*>& cells) {
        std::vector<int32_t> out;
        for (CViewCutPage* cell : cells) {
            auto* region = dynamic_cast<PageChartRegion*>(cell->GetRegion());
            auto* trend = region ? dynamic_cast<CCutStockTrend*>(region->Region()) : nullptr;
            // Three results must be told apart: -1 for a pane without a trend chart, 0 for the
            // trend of the current day, and a date for a past day.
            out.push_back(trend ? trend->GetShownDate() : -1);
        }
        return out;
    };
    std::vector<CViewCutPage*> cells = Grid();
    ASSERT_EQ(cells.size(), 4u);
    MultiCombination state(kMultiDays);
    // The instrument list is empty on purpose: day panes need just the request's instrument and
    // the function that gives the stored days.
    const auto panes = FillMultiPanes(cells, state, Request(105, 6, "AU9999"), {}, GetPageContent(),
                                      NextPeriod, 2, FourStoredDays);
    EXPECT_EQ(panes.size(), 4u);
    EXPECT_EQ(Shown(cells), (std::vector<std::string>(4, "96/30 AU9999")));
    // Four panes leave room for three past days before today, so the oldest of the four stored
    // days, 20261221, is dropped.
    EXPECT_EQ(dates(cells), (std::vector<int32_t>{20261222, 20261223, 20261224, 0}));
    for (CViewCutPage* cell : cells) EXPECT_TRUE(cell->GetRegion()->GetRegionStyle() & kTrendStyleMultiDay);

    // Days the store does not hold leave their panes empty.
    std::vector<CViewCutPage*> fewer = Grid();
    MultiCombination again(kMultiDays);
    FillMultiPanes(fewer, again, Request(105, 6, "AU9999"), {}, GetPageContent(), NextPeriod, 2,
                   OneStoredDay);
    // Past days are lined up against today, not against the first pane: the single stored day goes
    // into the third pane and the gap is left at the front.
    EXPECT_EQ(dates(fewer), (std::vector<int32_t>{-1, -1, 20261224, 0}));

    // The page names its instrument in a band above the panes; other combinations have none.
    CViewCutPage* page = cells[0]->GetTopCutPage();
    // The panes are filled already, so here the page is just given a state in day mode; that alone
    // is enough for it to show the title band.
    auto kept = std::make_unique<MultiPageState>();
    kept->state.SetMode(kMultiDays);
    kept->request = Request(96, 48, "AU9999");
    page->SetMultiPageState(std::move(kept));
    EXPECT_EQ(CombinationTitleBand(*page), kMultiDayTitleHeight);
    EXPECT_EQ(MultiDayTitle(*page), page->GetHost()->InstrumentName(CodeInfo(0x6101, "AU9999")) + "--多日分时走势图");
    ui::Rect first;
    // The pane's rectangle comes in screen coordinates and is converted to the page's own, so its
    // top can be compared with the height of the band.
    cells[0]->GetWindowRect(&first);
    page->ScreenToClient(&first);
    EXPECT_EQ(first.top, kMultiDayTitleHeight);
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(page->m_hWnd), PicturePath("multi_days"));
    // The same grid that showed days is refilled as an instrument combination, and the band's
    // height falls to 0.
    EXPECT_EQ(CombinationTitleBand(*Keep(fewer, kMultiInstruments)), 0);
}

TEST_F(MultiPanesTest, PagingKeysTurnTheInstrumentPanesOfTheirOwnPage) {
    std::vector<CViewCutPage*> cells = Grid();
    ASSERT_EQ(cells.size(), 4u);
    CViewCutPage* page = cells[0]->GetTopCutPage();
    // Without a combination the keys are the page's usual ones.
    EXPECT_EQ(RunMultiPageKey(*cells[1], ui::VK_NEXT), 0);
    Keep(cells, kMultiInstruments);
    // Five instruments in four panes: PgDn turns by four (wrapping), PgUp back, End shows the
    // last four, Home the first; a pane's key turns the whole page.
    const struct {
        int key;
        std::vector<std::string> shown;
    } steps[] = {
        {ui::VK_NEXT, {"AGTD", "AU9999", "AG9999", "PT9995"}},
        {ui::VK_PRIOR, {"AU9999", "AG9999", "PT9995", "AUTD"}},
        {ui::VK_END, {"AG9999", "PT9995", "AUTD", "AGTD"}},
        {ui::VK_HOME, {"AU9999", "AG9999", "PT9995", "AUTD"}},
    };
    // The steps build on each other, so their order matters. From position 0, PgDn gives 4 and the
    // panes show 4, 0, 1, 2; PgUp returns to 0; End starts at 5 - 4 = 1; Home starts at 0.
    for (const auto& step : steps) {
        EXPECT_EQ(RunMultiPageKey(*cells[2], step.key), 1) << step.key;
        EXPECT_EQ(Codes(cells), step.shown) << step.key;
    }
    // The kept request names the instrument in the first pane, which after Home is AU9999 again.
    EXPECT_EQ(page->GetMultiPageState()->request.code.GetCode(), "AU9999");
    // Another page keeps its own combination: it has none and takes no paging key.
    std::vector<CViewCutPage*> other = Grid();
    EXPECT_EQ(RunMultiPageKey(*other[0], ui::VK_NEXT), 0);
}


TEST_F(MultiPanesTest, UpDownF5AndF8GoToEveryPaneOfAMultiInstrumentPage) {
    std::vector<CViewCutPage*> cells = Grid();
    CViewCutPage* page = cells[0]->GetTopCutPage();
    CombinationHost host;
    // Attached before the panes are filled, so a data request made by the fill itself would be
    // recorded as well.
    page->SetHost(&host);
    Keep(cells, kMultiInstruments);
    auto kinds = [&] {
        std::vector<int32_t> out;
        for (CViewCutPage* cell : cells) out.push_back(cell->GetPageParam().word);
        return out;
    };
    // F5 on one pane turns every K-line into its trend, in a trend region of its own.
    EXPECT_EQ(RunMultiPageKey(*cells[1], ui::VK_F5), 1);
    EXPECT_EQ(kinds(), std::vector<int32_t>(4, kKindTrend));
    // The view type has to change along with the kind; otherwise a pane would hold a trend request
    // in a K-line region.
    for (CViewCutPage* cell : cells) EXPECT_EQ(cell->GetViewType(), ViewTypeOfKind(kKindTrend));
    // One entry in all: filling the panes asked for nothing, and F5 asked once for the page rather
    // than once for each pane.
    EXPECT_EQ(host.requested, std::vector<CViewCutPage*>{page});
    // Turning the page keeps the trend.
    EXPECT_EQ(RunMultiPageKey(*cells[0], ui::VK_NEXT), 1);
    EXPECT_EQ(kinds(), std::vector<int32_t>(4, kKindTrend));
    // F8 on a trend goes back to the K-line; Up and Down are taken for every pane.
    EXPECT_EQ(RunMultiPageKey(*cells[2], ui::VK_F8), 1);
    // The page had been turned in between, so this also shows that F8 acts on the panes as they
    // now stand.
    EXPECT_EQ(kinds(), std::vector<int32_t>(4, 105));
    for (int key : {ui::VK_UP, ui::VK_DOWN}) EXPECT_EQ(RunMultiPageKey(*cells[3], key), 1);
    // F5, PgDn, F8, Up and Down make five.
    EXPECT_EQ(host.requested.size(), 5u);  // every key asked for the panes' data
    page->SetHost(nullptr);
}

TEST_F(MultiPanesTest, AMultiPeriodPageTakesTheWizardsInstrumentAndPassesF3ToTheQuotePage) {
    std::vector<CViewCutPage*> cells = Grid();
    CViewCutPage* page = cells[0]->GetTopCutPage();
    auto quote = std::make_unique<CViewCutPage>(&GetPageContent());
    ASSERT_TRUE(quote->CreatePage(Host(), ui::Rect(0, 0, 320, 200), 3));
    CombinationHost host;
    host.target = quote.get();
    page->SetHost(&host);
    // The quote page needs the host too, as the request it is given later is shown through its own
    // page.
    quote->SetHost(&host);
    Keep(cells, kMultiPeriods);
    const struct {
        std::string text;
        int taken;
        std::string shown;
    } entries[] = {
        {"AG9999", 1, "AG9999"},
        {"AU", 0, "AG9999"},      // a page shortcut, not an instrument
        {"XX0000", 0, "AG9999"},  // no such instrument
    };
    // The entries run in order on the same panes, so the two refused texts must leave the AG9999
    // of the first entry in place.
    for (const auto& e : entries) {
        host.wizardText = e.text;
        EXPECT_EQ(RunMultiPageKey(*cells[1], ui::VK_RETURN, kWizardResultRepeat, 0), e.taken) << e.text;
        EXPECT_EQ(Codes(cells), std::vector<std::string>(4, e.shown)) << e.text;
    }
    EXPECT_EQ(page->GetMultiPageState()->request.code.GetCode(), "AG9999");
    // The panes' own toggles are not run here: F5 goes to the quote page as F3 and F4 do.
    for (int key : {ui::VK_F3, ui::VK_F5}) EXPECT_EQ(RunMultiPageKey(*cells[0], key), 1);
    // Both keys lead to the same page, one opening for each key.
    EXPECT_EQ(host.opened, (std::vector<int>{kQuotePageId, kQuotePageId}));
    EXPECT_EQ(quote->GetPageParam().code.GetCode(), "AG9999");
    // The first pane of a period page starts as the trend. It is still one after F5, so the key
    // did not switch the pane itself.
    EXPECT_EQ(Shown(cells)[0].substr(0, 3), "96/");
    // Up and Down are the panes' own here.
    EXPECT_EQ(RunMultiPageKey(*cells[0], ui::VK_UP), 0);
    page->SetHost(nullptr);
    quote->SetHost(nullptr);
}

TEST_F(MultiPanesTest, ACombinationComesBackFromItsPageFileAndOlderFilesStillRead) {
    const PageFileOptions options{&GetPageContent()};
    for (int32_t mode : {kMultiDays, kMultiCharts, kMultiInstruments, kMultiPeriods}) {
        std::vector<CViewCutPage*> cells = Grid();
        CViewCutPage* page = Keep(cells, mode);
        if (mode == kMultiInstruments) {
            // Turning the page first moves the start from AU9999 to AGTD, so a file that merely
            // stored the original request would be noticed.
            ASSERT_EQ(RunMultiPageKey(*cells[0], ui::VK_NEXT), 1);
        }
        // What the panes show is noted before the page is written, to be compared with the page
        // rebuilt from the file.
        const std::vector<std::string> shown = Shown(cells);
        const std::vector<std::string> codes = Codes(cells);
        const std::string bytes = EncodePageFile(*page->ToNode());
        std::string error;
        std::unique_ptr<PageNode> node = DecodePageFile(bytes, options, &error);
        ASSERT_NE(node, nullptr) << mode << " " << error;
        ASSERT_TRUE(node->combination) << mode;
        EXPECT_EQ(node->combination->mode, uint32_t(mode));
        auto again = std::make_unique<CViewCutPage>(&GetPageContent());
        ASSERT_TRUE(again->CreatePage(Host(), ui::Rect(0, 0, 640, 400), 0xE900));
        // The new page gets nothing but the decoded node, so its panes and combination state must
        // come from the file.
        again->BuildFrom(*node);
        std::vector<CViewCutPage*> back;
        // The list also contains pages that are split further. Leaving them out gives just the end
        // panes, in the same order as `cells`.
        for (CViewCutPage* p : again->RebuildPaneList())
            if (!p->GetSplitter()) back.push_back(p);
        ASSERT_NE(again->GetMultiPageState(), nullptr) << mode;
        EXPECT_EQ(again->GetMultiPageState()->state.Mode(), mode);
        EXPECT_EQ(Shown(back), shown) << mode;
        // Compared as well because an empty pane shows as an empty text, which would hide a lost
        // instrument.
        EXPECT_EQ(Codes(back), codes) << mode;
        if (mode == kMultiInstruments) {
            // The instrument shown first comes back with the file.
            EXPECT_EQ(node->combination->first.GetCode(), "AGTD");
            EXPECT_EQ(again->GetMultiPageState()->request.code.GetCode(), "AGTD");
        }
        pages_.push_back(std::move(again));
    }

    // A page written before (no combination after its stream) reads with its placement; a
    // combination record cut short refuses the file.
    std::vector<CViewCutPage*> cells = Grid();
    CViewCutPage* page = cells[0]->GetTopCutPage();
    PagePlacement placement;
    placement.left = 12;
    const std::string plain = EncodePageFile(*page->ToNode(), placement);
    // A separate placement with default values, so the 12 checked below can come only from the
    // file.
    PagePlacement read;
    std::string error;
    std::unique_ptr<PageNode> node = DecodePageFile(plain, options, &error, &read);
    ASSERT_NE(node, nullptr) << error;
    EXPECT_FALSE(node->combination);
    EXPECT_EQ(read.left, 12);
    Keep(cells, kMultiInstruments);
    std::string withRecord = EncodePageFile(*page->ToNode(), placement);
    withRecord.resize(plain.size() - PagePlacement::kLength + 8);  // the mode and part of the instrument
    // A file that ends too early gives null instead of a page made from the part that could be
    // read.
    EXPECT_EQ(DecodePageFile(withRecord, options, &error), nullptr);
}

TEST_F(MultiPanesTest, ChartPanesAllShowTheMultiChartRequest) {
    std::vector<CViewCutPage*> cells = Grid();
    MultiCombination state(kMultiCharts);
    // The result is empty although the panes do get a request, so it cannot be used here to tell
    // whether the fill worked; the loop checks the panes themselves.
    EXPECT_TRUE(FillMultiPanes(cells, state, Request(105, 6, "AU9999"), list_, GetPageContent(),
                               NextPeriod)
                    .empty());
    for (CViewCutPage* cell : cells) {
        // The requested K-line kind, 105, is replaced by 132 in every pane, while the instrument
        // is kept.
        EXPECT_EQ(cell->GetPageParam().word, 132);
        EXPECT_EQ(cell->GetPageParam().code.GetCode(), "AU9999");
    }
}

TEST_F(MultiPanesTest, TheExRightsCommandsOfACombinationPageSetTheOptionsOfAllItsPanes) {
    std::vector<CViewCutPage*> plain = Grid();
    EXPECT_FALSE(plain[0]->OnCmdMsg(29937, ui::CN_COMMAND, nullptr, nullptr));  // no combination
    std::vector<CViewCutPage*> cells = Grid();
    Keep(cells, kMultiInstruments);
    CPublicData* display = GetPublicData();
    // These options are shared by the whole program, so they are saved here and put back at the
    // end for the tests that follow.
    const uint64_t saved = display->chartOptions;
    const uint32_t savedSource = display->GetDataSource().GetOptions();
    // Both bits start cleared, because the first command switches its option on or off depending
    // on what is set already.
    display->chartOptions &= ~uint64_t(0xC0000);
    struct Case {
        unsigned command;
        uint64_t options;  // bits 0x40000 and 0x80000 afterwards
        uint32_t source;   // the data source's ex-rights bits
    };
    const Case cases[] = {{29936, 0x40000, 0x20000}, {29936, 0, 0}, {29937, 0xC0000, 0x40000}, {29936, 0x40000, 0x20000},
                          {29939, 0, 0}};
    // Each case starts from the options the previous one left. 29936 sets 0x40000 and, sent again,
    // clears it; 29937 sets both bits; 29936 then goes to 0x40000 alone instead of switching off;
    // 29939 clears both.
    for (const Case& c : cases) {
        // The command goes to one pane, but the result is read from the shared options, which
        // apply to all panes.
        EXPECT_TRUE(cells[3]->OnCmdMsg(c.command, ui::CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(display->chartOptions & 0xC0000, c.options) << c.command;
        EXPECT_EQ(display->GetDataSource().GetOptions() & 0x60000, c.source) << c.command;
    }
    display->chartOptions = saved;
    // Adding options cannot clear a bit that a case left set, so both are removed first and then
    // the saved ones are added. Other options of the data source are not touched.
    display->GetDataSource().RemoveOptions(0x60000);
    display->GetDataSource().AddOptions(savedSource & 0x60000);
}

TEST_F(MultiPanesTest, ADoubleClickOnACombinationPaneOpensItOnTheQuotePage) {
    struct QuoteHost : CutPageHost {
        CViewCutPage* OpenPage(int pageId, ui::UINT, bool*) override {
            opened.push_back(pageId);
            return quote;
        }
        CViewCutPage* quote = nullptr;
        std::vector<int> opened;
    } host;
    std::vector<CViewCutPage*> cells = Grid();
    CViewCutPage* page = Keep(cells, kMultiInstruments);
    page->SetHost(&host);
    auto quote = std::make_unique<CViewCutPage>(&GetPageContent());
    ASSERT_TRUE(quote->CreatePage(Host(), ui::Rect(0, 0, 200, 100), 0xE901));
    // Set before a pane is opened, because the host hands out this page when the quote page is
    // asked for.
    host.quote = quote.get();
    // The top page itself opens nothing; a pane opens its own request.
    EXPECT_FALSE(OpenCombinationPane(*page));
    EXPECT_TRUE(OpenCombinationPane(*cells[1]));
    // A single entry covers both calls above: the refused call on the top page did not even ask
    // the host for a page.
    EXPECT_EQ(host.opened, std::vector<int>{kQuotePageId});
    EXPECT_EQ(quote->GetPageParam().code.GetCode(), cells[1]->GetPageParam().code.GetCode());
    // The pane's chart kind goes along with its instrument, so the quote page opens with the same
    // sort of chart.
    EXPECT_EQ(quote->GetPageParam().word, cells[1]->GetPageParam().word);
    // Enter on a pane is its double click (here its chart takes it); the page itself has none.
    EXPECT_EQ(RunMultiPageKey(*cells[2], ui::VK_RETURN), 1);
    EXPECT_EQ(RunMultiPageKey(*page, ui::VK_RETURN), 0);
    // The page lives on in the fixture after the local host is gone, so the link is cut here.
    page->SetHost(nullptr);
}

}  // namespace
}  // namespace pagestest
