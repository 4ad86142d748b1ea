/*
 * Checks how a change of instrument runs through cut pages: which panes take it, which kind of
 * page each turns to, and when a named page is opened instead. The pages run under a recording
 * host, so the tests compare the page parameters with the requests and page names the host was
 * given. The linking test needs a tree of three charts with its pane list built; the other two
 * work on a single page.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/market_rules.h"
#include "pages/cut_page.h"
#include "pages/page_settings.h"
#include "pages_fixture.h"
#include "ui/message_box.h"

namespace pagestest {
namespace {

// Stands in for the frame. Each SendPageRequests call replaces the one before, so sent holds the
// last batch, while named collects every page asked for. Answering null tells the page that the
// named page does not exist.
struct LinkHost : CutPageHost {
    std::string PageName() override { return "黄金看盘"; }
    void SendPageRequests(const std::vector<CViewCutPage*>& pages) override { sent = pages; }
    CViewCutPage* OpenPageByName(const std::string& name, const CodeInfo&) override {
        named.push_back(name);
        return nullptr;
    }
    std::vector<CViewCutPage*> sent;
    std::vector<std::string> named;
};

// The kind argument goes into word, the page kind the tests compare; the field called kind holds
// flags and is 0x30 for every chart here.
StockSourceItem Chart(int32_t kind) {
    StockSourceItem s;
    s.word = kind;
    s.kind = 0x30;
    s.code = CodeInfo(0x5100, "AG9999");
    return s;
}

class CutPageChartViewTest : public PagesTest {
  protected:
    // Left cut into rows, right whole: leaves 3, 4 and 5 in pre-order.
    CViewCutPage* ThreeCharts() {
        CViewCutPage* top = TopPage();
        top->SetHost(&host);
        EXPECT_TRUE(top->SplitPage(SplitKind::kColumns));
        EXPECT_TRUE(top->GetFirstPane()->SplitPage(SplitKind::kRows));
        for (CViewCutPage* leaf : {top->GetFirstPane()->GetFirstPane(),
                                   top->GetFirstPane()->GetSecondPane(), top->GetSecondPane()})
            EXPECT_TRUE(leaf->ShowChart(3, Chart(kKindTrend), content_.MakeRegion(3, Chart(96))));
        // The list must be built after both splits, as FindPaneByUnit is asked for the new leaves.
        // Counted in pre-order the top is 1 and the left pane 2, its rows are 3 and 4, and the
        // right pane is 5.
        top->RebuildPaneList();
        return top;
    }
    LinkHost host;
};

TEST_F(CutPageChartViewTest, AnInstrumentChangesTheLinkedPanesOnly) {
    CViewCutPage* top = ThreeCharts();
    CViewCutPage* three = top->FindPaneByUnit(3);
    CViewCutPage* four = top->FindPaneByUnit(4);
    CViewCutPage* five = top->FindPaneByUnit(5);
    ASSERT_TRUE(three && four && five);
    PageInfoItem entry;
    entry.name = "黄金看盘";
    // The list stored for pane 3 links it with 5, so pane 4 must keep AG9999. The changed pane
    // itself counts in the answer of 2 and comes last in the requests.
    ASSERT_TRUE(CQXPageInfoSetting().WritePageValue("3", "3,5", entry));

    const CodeInfo gold(0x5100, "AU9999");
    EXPECT_EQ(three->ChangeStock(34, &gold, true), 2);
    EXPECT_EQ(three->GetPageParam().code.GetCode(), "AU9999");
    EXPECT_EQ(five->GetPageParam().code.GetCode(), "AU9999");
    EXPECT_EQ(four->GetPageParam().code.GetCode(), "AG9999");
    EXPECT_EQ(host.sent, (std::vector<CViewCutPage*>{five, three}));
    EXPECT_EQ(CViewCutPage::LastInstrumentKey().GetCode(), "AU9999");

    // Without a list every linking pane follows; 41 shows nothing but still asks.
    const CodeInfo platinum(0x5100, "PT9995");
    four->SetViewStyle(kViewStyleUnlinked);
    // Pane 5 has no stored list, so 3 follows it and the unlinked 4 stays out. The last argument
    // decides about the requests: with true they go out, with false the answer is still 2 but
    // nothing is sent.
    EXPECT_EQ(five->ChangeStock(41, &platinum, true), 2);
    EXPECT_EQ(five->GetPageParam().code.GetCode(), "AU9999");
    EXPECT_EQ(host.sent, (std::vector<CViewCutPage*>{three, five}));
    host.sent.clear();
    EXPECT_EQ(five->ChangeStock(41, &platinum, false), 2);
    EXPECT_TRUE(host.sent.empty());

    // The page's own list goes with the instrument to the panes it changes.
    const std::vector<CodeInfo> list = {gold, platinum};
    five->SetStockList(list, gold);
    EXPECT_EQ(five->ChangeStock(13, &platinum, false), 2);
    EXPECT_EQ(three->GetStockList(), list);
    EXPECT_TRUE(four->GetStockList().empty());
    // Platinum is the second and last entry, so the step forward wraps round to gold.
    EXPECT_EQ(three->GetNeighbourStock(platinum, true), gold);  // positioned on the instrument
}

TEST_F(CutPageChartViewTest, ThePageKindFollowsTheInstrument) {
    const CodeInfo index(0x1100, "1A0001"), gold(0x5100, "AU9999");
    struct Case {
        int32_t kind;
        uint32_t flags;
        const CodeInfo* code;
        int32_t wantKind;
        const char* wantCode;
    } cases[] = {
        {kKindTrend, 0, &gold, kKindTrend, "AU9999"},
        {kKindTrend, 0, &index, GetStockIndexType(&index), "1A0001"},  // the index's kind
        {kKindTrend, 1u << 16, &index, kKindTrend, ""},                // keep-kind takes no index
        {19, 0, &gold, kKindTrend, "AU9999"},
        {19, 1u << 16, &gold, 19, ""},
        {kKindTechnical, 0, &index, kKindTechnical, "1A0001"},
        {161, 1u << 16, &gold, 161, ""},
        {130, 0, &gold, kKindTrend, "AU9999"},
    };
    for (const Case& c : cases) {
        // A new page for each case starts without an instrument, so an empty wantCode means that
        // the instrument was not taken. SetStock answers 1 in those cases too, so its answer does
        // not tell whether anything changed.
        CViewCutPage* page = TopPage();
        StockSourceItem s;
        s.word = c.kind;
        ASSERT_TRUE(page->ShowChart(3, s, content_.MakeRegion(3, s)));
        EXPECT_EQ(page->SetStock(*c.code, c.flags), 1);
        EXPECT_EQ(page->GetPageParam().word, c.wantKind) << c.kind;
        EXPECT_EQ(page->GetPageParam().code.GetCode(), c.wantCode) << c.kind;
    }
}

TEST_F(CutPageChartViewTest, TechnicalAnalysisOpensTheNamedPageOrChangesThePage) {
    CViewCutPage* page = TopPage();
    page->SetHost(&host);
    ASSERT_TRUE(page->ShowChart(3, Chart(kKindTrend), content_.MakeRegion(3, Chart(96))));
    // An index has no named page: the page turns to the index's technical analysis.
    const CodeInfo index(0x1100, "1A0001");
    page->OpenTechAnalysisPage(&index);
    EXPECT_TRUE(host.named.empty());
    EXPECT_EQ(page->GetPageParam().word, kKindIndexKLine);
    EXPECT_EQ(page->GetPageParam().kind, 0x00030006);
    EXPECT_EQ(page->GetViewType(), 5u);
    // A gold instrument's page is named; a missing page is said and nothing changes.
    std::vector<std::string> boxes;
    // The hook writes to the local boxes, so it is taken out again as soon as the call under test
    // is done.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    const CodeInfo gold(0x5100, "AU9999");
    page->OpenTechAnalysisPage(&gold);
    ui::test::SetMessageBoxHook(nullptr);
    EXPECT_EQ(host.named, std::vector<std::string>{"期货技术"});
    EXPECT_EQ(boxes, std::vector<std::string>{"页面文件 [期货技术] 不存在,请重新建立！"});
    EXPECT_EQ(page->GetPageParam().code.GetCode(), "1A0001");
}

}  // namespace
}  // namespace pagestest
