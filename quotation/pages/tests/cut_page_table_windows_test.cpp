#include <cstring>

#include "base/file.h"
#include "common/run_log.h"
#include "gold_market.h"
#include "grid/quote_table.h"
#include "pages/table_window.h"
#include "pages_fixture.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// A frame with a title and a page id that opens one page for every page id.
class TableHost : public CutPageHost {
  public:
    CViewCutPage* OpenPage(int pageId, ui::UINT, bool* otherFrame) override {
        opened.push_back(pageId);
        if (otherFrame) *otherFrame = other;
        return page;
    }
    std::string FrameTitle(CViewCutPage*) override { return title; }
    int FramePageId(CViewCutPage*) override { return framePageId; }
    int PageMode(CViewCutPage*) override { return mode; }
    CViewCutPage* page = nullptr;
    bool other = false;
    std::string title;
    int framePageId = 0;
    int mode = 0;
    std::vector<int> opened;
};

class FailingWindow : public CTableBaseWnd {
  public:
    bool Create(const ui::Rect&, ui::Window*, ui::UINT) override { return false; }
};

class CutPageTableWindowsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        RegisterGoldMarket();
    }
    void TearDown() override {
        CViewCutPage::SetTableWindowMaker(nullptr);
        pages_.clear();
        FreeAllBourses();
        PagesTest::TearDown();
    }
    static StockSourceItem Param(const char* name = "") {
        StockSourceItem item;
        item.word = kTableReport;
        item.kind = 0x8100;
        item.code.marketType = 0x6101;
        std::strncpy(item.name, name, sizeof item.name - 1);
        return item;
    }
    static std::string RunLog() {
        std::string text;
        base::ReadWholeFile(GetRunLogPath(), &text);
        return text;
    }
    QuietSettingsHost settingsHost_;
    TableHost host_;
};

TEST_F(CutPageTableWindowsTest, ASplitPaneReusesItsLiveWindowAndReplacesADeadOne) {
    CViewCutPage* page = TopPage();
    page->SetHost(&host_);
    page->SetViewStyle(kViewStyleSplitPane);
    page->ApplyPageParam(Param("现货"));

    ASSERT_EQ(page->ShowDetailTableHere(0), 1);
    CTableBaseWnd* first = page->GetTableSlot(TableSlot::kDetail);
    ASSERT_NE(dynamic_cast<CTableBaseWndDetail*>(first), nullptr);
    EXPECT_EQ(page->GetHostedTableWindow(), first);
    EXPECT_EQ(first->GetParent(), page);
    EXPECT_TRUE(host_.opened.empty());
    ui::Rect client, placed;
    page->GetClientRect(&client);
    first->GetWindowRect(&placed);
    EXPECT_EQ(placed.Width(), client.Width());
    EXPECT_EQ(placed.Height(), client.Height());

    // The second call shows the parameter in the same window, enabled again.
    first->EnableWindow(false);
    ASSERT_EQ(page->ShowDetailTableHere(0), 1);
    EXPECT_EQ(page->GetTableSlot(TableSlot::kDetail), first);
    EXPECT_TRUE(first->IsWindowEnabled());

    // A window whose handle is gone is replaced.
    first->DestroyWindow();
    EXPECT_EQ(page->GetHostedTableWindow(), nullptr);
    ASSERT_EQ(page->ShowDetailTableHere(0), 1);
    CTableBaseWnd* second = page->GetTableSlot(TableSlot::kDetail);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(ui::IsWindow(second->m_hWnd));
    EXPECT_EQ(page->GetHostedTableWindow(), second);

    // Each slot keeps its own window; the list slot's is of the list class.
    ASSERT_EQ(page->ShowListTableHere(0), 1);
    EXPECT_NE(dynamic_cast<CTableBaseWndList*>(page->GetTableSlot(TableSlot::kList)), nullptr);
    EXPECT_EQ(page->GetTableSlot(TableSlot::kDetail), second);
    EXPECT_EQ(page->GetTableSlot(TableSlot::kRanking), nullptr);

    page->DestroyTableWindows();
    EXPECT_EQ(page->GetTableSlot(TableSlot::kDetail), nullptr);
    EXPECT_EQ(page->GetHostedTableWindow(), nullptr);
}

TEST_F(CutPageTableWindowsTest, APageAloneShowsItsTableInThePageOfThePageIdNamedAfterItsFrame) {
    CViewCutPage* page = TopPage();
    CViewCutPage* report = TopPage();
    report->SetPageRole(PageRole::kReport);
    page->SetHost(&host_);
    report->SetHost(&host_);
    host_.page = report;
    host_.title = "我的页面- 上海黄金 ";
    page->ApplyPageParam(Param());

    ASSERT_EQ(page->ShowQuoteTableHere(0), 1);
    EXPECT_EQ(host_.opened, std::vector<int>{kReportPageId});
    CTableBaseWnd* window = page->GetTableSlot(TableSlot::kQuote);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), report);
    EXPECT_EQ(report->GetHostedTableWindow(), window);
    EXPECT_EQ(page->GetHostedTableWindow(), nullptr);
    EXPECT_STREQ(page->GetPageParam().name, "上海黄金");

    // The slot's owner takes its window down, and the page it stood for forgets it.
    page->DestroyTableWindows();
    EXPECT_EQ(report->GetHostedTableWindow(), nullptr);

    // A page that is no report page in another frame shows the parameter itself.
    report->SetPageRole(PageRole::kCutPage);
    host_.other = true;
    StockSourceItem deferred = Param("延期");
    deferred.code.marketType = 0x6102;
    page->ApplyPageParam(deferred);
    ASSERT_EQ(page->ShowQuoteTableHere(0), 1);
    EXPECT_EQ(page->GetTableSlot(TableSlot::kQuote), nullptr);
    EXPECT_EQ(report->GetPageParam().code.marketType, 0x6102);

    // No page to show it in: nothing.
    host_.page = nullptr;
    EXPECT_EQ(page->ShowQuoteTableHere(0), 0);
}

TEST_F(CutPageTableWindowsTest, ASplitViewPageShowsTheTableItselfAndKeepsTheName) {
    CViewCutPage* page = TopPage();
    page->SetHost(&host_);
    host_.framePageId = kSplitViewPageId;
    host_.title = "分析-上海黄金";
    page->ApplyPageParam(Param());
    ASSERT_EQ(page->ShowAnalysisTableHere(0), 1);
    EXPECT_TRUE(host_.opened.empty());
    EXPECT_NE(dynamic_cast<CTableBaseWndReportAnalysis*>(page->GetHostedTableWindow()), nullptr);
    EXPECT_STREQ(page->GetPageParam().name, "");
}

TEST_F(CutPageTableWindowsTest, AFailedWindowIsLoggedOnceAndThePageKeepsItsContent) {
    CViewCutPage* page = TopPage();
    page->SetHost(&host_);
    page->SetViewStyle(kViewStyleSplitPane);
    StockSourceItem param = Param("黄金现货");
    param.code = CodeInfo(0x6101, "AU9999");
    page->ApplyPageParam(param);
    CViewCutPage::SetTableWindowMaker(
        [](TableWindowClass) { return std::make_unique<FailingWindow>(); });
    const std::string before = RunLog();
    EXPECT_EQ(page->ShowDetailTableHere(0), 0);
    const std::string log = RunLog().substr(before.size());
    EXPECT_NE(log.find("描述：创建TabBaseWnd失败！ -黄金现货-"), std::string::npos) << log;
    EXPECT_NE(log.find("ViewCutPageReport 行：320"), std::string::npos) << log;
    EXPECT_EQ(log.find("描述", log.find("描述") + 1), std::string::npos);
    EXPECT_EQ(page->GetHostedTableWindow(), nullptr);
    EXPECT_NE(page->GetTableSlot(TableSlot::kDetail), nullptr);
}

TEST_F(CutPageTableWindowsTest, ParametersGoToTheOwnReportOrDetailPaneElseToTheOpenedPage) {
    CViewCutPage* pane = TopPage();
    CViewCutPage* other = TopPage();
    pane->SetHost(&host_);
    host_.page = other;
    pane->SetViewStyle(kViewStyleSplitPane);
    struct Case {
        PageRole role;
        bool splitPane;
        int pageId;
        bool strict;
        bool own;
    };
    const Case cases[] = {
        {PageRole::kReport, true, 0, false, true},
        {PageRole::kDetail, true, kDetailPageId, false, true},
        {PageRole::kDetail, true, 0, false, false},  // 0 is the report page here
        {PageRole::kReport, false, kReportPageId, false, true},
        {PageRole::kReport, false, kReportPageId, true, false},
        {PageRole::kDetail, true, 0, true, true},  // ... and the detail page for F2
        {PageRole::kCutPage, true, kReportPageId, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        pane->SetPageRole(c.role);
        if (c.splitPane)
            pane->SetViewStyle(kViewStyleSplitPane);
        else
            pane->ClearViewStyle(kViewStyleSplitPane);
        StockSourceItem param = Param();
        param.kind = ++n;
        const int shown = c.strict ? pane->OpenParamPage(&param, c.pageId, false)
                                   : pane->OpenParamInPage(&param, c.pageId, false);
        EXPECT_EQ(shown, 1) << n;
        CViewCutPage* target = c.own ? pane : other;
        EXPECT_EQ(target->GetPageParam().kind, n) << n;
    }
    host_.page = nullptr;
    pane->SetPageRole(PageRole::kCutPage);
    StockSourceItem param = Param();
    EXPECT_EQ(pane->OpenParamInPage(&param, kReportPageId, true), 0);
}

TEST_F(CutPageTableWindowsTest, TheRankingGridIsThreeByThreeInTheMultiPage) {
    CViewCutPage* page = TopPage();
    CViewCutPage* multi = TopPage();
    page->SetHost(&host_);
    host_.page = multi;
    StockSourceItem param = Param("综合排名");
    EXPECT_EQ(page->ShowRankingGrid(&param), 9);
    EXPECT_EQ(host_.opened, std::vector<int>{kMultiPageId});
    EXPECT_NE(multi->GetSplitter(), nullptr);
    EXPECT_EQ(page->GetSplitter(), nullptr);
    host_.mode = 256;
    EXPECT_EQ(page->ShowRankingGrid(&param), 9);
    EXPECT_NE(page->GetSplitter(), nullptr);
}

TEST_F(CutPageTableWindowsTest, TheHostedTableIsPictured) {
    CViewCutPage* page = TopPage();
    page->SetHost(&host_);
    page->SetViewStyle(kViewStyleSplitPane);
    page->ApplyPageParam(Param("现货"));
    ASSERT_EQ(page->ShowQuoteTableHere(0), 1);
    CTableBaseWnd* window = page->GetHostedTableWindow();
    ASSERT_NE(window, nullptr);
    window->LoadGridRows();
    ui::test::PumpUntilIdle(300);
    const ui::test::Image image = ui::test::RenderWindow(page->m_hWnd);
    ui::test::SavePng(image, PicturePath("cut_page_hosted_table"));
    ASSERT_NE(window->GetGrid(), nullptr);
    std::vector<std::string> codes;
    for (StockUserInfo* s : window->GetGrid()->RowStocks())
        if (s) codes.push_back(s->GetCode());
    EXPECT_EQ(codes, (std::vector<std::string>{"AU9999", "AG9999", "PT9995"}));
}

}  // namespace
}  // namespace pagestest
