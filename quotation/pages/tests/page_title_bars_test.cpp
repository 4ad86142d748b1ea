// The caption bars of the detail and report-analysis pages, the analysis page's report commands,
// and what the report page tells its frame with its title.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/profile.h"
#include "frame/frame_windows.h"
#include "grid/quote_table.h"
#include "chart/block_files.h"
#include "pages/block_commands.h"
#include "pages/block_menus.h"
#include "pages/cut_page.h"
#include "pages/page_table_window.h"
#include "pages/page_templates.h"
#include "pages/page_title_bars.h"
#include "pages/report_tabs.h"
#include "pages/table_window.h"
#include "pages_fixture.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// Stands in for the frame behind the pages and records what they ask of it. The group is one
// string shared by the pages on this host, so what a report page records with its title is what a
// chart page's block command reads later.
struct BarHost : CutPageHost {
    // Hands back the page the test put in report, so a test that lets a command open a page must
    // set it first.
    CViewCutPage* OpenPage(int pageId, ui::UINT, bool* otherFrame) override {
        opened.push_back(pageId);
        if (otherFrame) *otherFrame = false;
        return report;
    }
    std::string FundamentalsName(const CViewCutPage*) override { return fundamentals; }
    void SetReportTabGroup(CViewCutPage*, const std::string& g) override { group = g; }
    std::string ReportTabGroup(CViewCutPage*) override { return group; }
    void PublishTitle(CViewCutPage* page) override { titles.push_back(page->GetFrameTitleText()); }

    CViewCutPage* report = nullptr;
    std::vector<int> opened;
    std::string fundamentals;
    std::string group;
    std::vector<std::string> titles;
};

// An analysis report's grid: keeps the report-menu commands it gets and takes the page's market
// and block commands when told to.
class AnalysisGridDouble : public CQXGridTable, public AnalysisCommandTaker {
  public:
    // The command is recorded before the answer, so taken also counts the commands the grid turns
    // down.
    int HandleAnalysisCommand(ui::UINT command, CQXGridTable* grid, const StockSourceItem& param) override {
        taken.push_back({command, param.kind});
        EXPECT_EQ(grid, this);
        return takes;
    }
    // Answers 1 without passing the message to the base class. A page that does not forward the
    // command answers 0, so the result of SendMessage tells the tests whether it got here.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == kAnalysisCommandMessage) {
            commands.push_back(int(wParam));
            return 1;
        }
        return CQXGridTable::WindowProc(message, wParam, lParam);
    }
    // Borrowed pointer to the newest grid. The page owns the grid, so TearDown clears this before
    // the pages go.
    static inline AnalysisGridDouble* last = nullptr;
    std::vector<std::pair<ui::UINT, int32_t>> taken;
    std::vector<int> commands;
    int takes = 0;
};

// Whether the item's text, in the item's own font, fits inside it (a button keeps room for its
// frame).
bool TextFits(ui::HWND item, int margin) {
    const std::string text = ui::GetWindowText(item);
    ui::ClientDC dc(item);
    // A fresh device context has the default font, so the item's own font is selected first;
    // otherwise the measured width would belong to another font.
    dc.SelectObject(ui::HGDIOBJ(ui::SendMessage(item, ui::WM_GETFONT, 0, 0)));
    const ui::Size size = dc.GetTextExtent(text);
    ui::Rect client;
    ui::GetClientRect(item, &client);
    return size.cx + margin <= client.Width() && size.cy <= client.Height();
}

// host_ here is the recording page host and hides the base class's host_, the window, which is
// reached through Host(). Pages keep the recorder's address, and the base TearDown destroys them
// while it still exists.
class PageTitleBarsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        RegisterPageTitleBars(ui::GetResourceModule("Quotation"));
        Host(820, 360);
    }
    void TearDown() override {
        RegisterTableGrid(kTableTechSort, nullptr);
        AnalysisGridDouble::last = nullptr;
        PagesTest::TearDown();
    }
    CViewCutPage* Page(PageRole role) {
        // Each call makes a further page over the whole host window. Earlier ones live on in
        // pages_ until TearDown, so the loops below hide one before the next round.
        CViewCutPage* page = TopPage();
        page->SetHost(&host_);
        page->SetPageRole(role);
        return page;
    }
    // A report-analysis page that shows an indicator-ranking report through the grid double:
    // as its template makes it (the report is the page's content), or hosting the report.
    CViewCutPage* AnalysisPage(bool hosted) {
        // Registered before the page shows its table, because the maker runs during that call. The
        // raw pointer is saved before the unique_ptr is moved away.
        RegisterTableGrid(kTableTechSort, [](ui::Window*, uint16_t) {
            auto grid = std::make_unique<AnalysisGridDouble>();
            AnalysisGridDouble::last = grid.get();
            return std::unique_ptr<CQXGridTable>(std::move(grid));
        });
        StockSourceItem param;
        param.word = kTableTechSort;
        param.code = CodeInfo(0x6100, "");
        if (!hosted) {
            // Built on the program's own page content, because the fixture's content_ makes tables
            // only for CViewReport and CViewQuote and answers null for CViewReportAnalysis.
            auto own = std::make_unique<CViewCutPage>(&GetPageContent());
            ui::Rect rect;
            Host()->GetClientRect(&rect);
            EXPECT_TRUE(own->CreatePage(Host(), rect, 0xE900));
            own->SetHost(&host_);
            own->SetPageRole(PageRole::kReportAnalysis);
            EXPECT_TRUE(own->ShowTable(0, param, "CViewReportAnalysis"));
            pages_.push_back(std::move(own));
            return pages_.back().get();
        }
        CViewCutPage* page = Page(PageRole::kReportAnalysis);
        page->SetViewStyle(kViewStyleSplitPane);
        // ShowAnalysisTableHere is given no source, so the page's parameter must be set before it.
        page->ApplyPageParam(param);
        EXPECT_EQ(page->ShowAnalysisTableHere(0), 1);
        return page;
    }
    BarHost host_;
};

// Buttons are measured with the text they were made with, the other items with the longest text
// the page sets, so a layout or font change that cuts a label fails here.
TEST_F(PageTitleBarsTest, EachPageKindMakesItsBarOnceWithItsItemsAndNoTextIsCut) {
    struct Item {
        int id;
        const char* text;  // a button's own text, or the longest text the page sets
        bool button;
    };
    struct Case {
        PageRole role;
        std::vector<Item> items;
        const char* picture;
    };
    const Case cases[] = {
        {PageRole::kDetail, {{kDetailTitleText, "黄金9999[AU9999]-分时成交明细 2026年12月27日", false}},
         "detail_title_bar"},
        {PageRole::kReportAnalysis,
         {{kAnalysisMarketButton, "市场", true},
          {kAnalysisRangeText, "上海黄金,黄金延期", false},
          {kAnalysisDateButton, "日期", true},
          {kAnalysisPeriodText, "时间：从2026年12月31日 到 2026年12月31日", false},
          {kAnalysisAddButton, "添加", true},
          {kAnalysisStatusText, "正在计算...", false},
          {kAnalysisIndicatorButton, "更改指标", true},
          {kAnalysisBenchmarkButton, "基准", true},
          {kAnalysisSelectButton, "选股", true},
          {kAnalysisClassButton, "分类", true}},
         "report_analysis_title_bar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        CViewCutPage* page = Page(c.role);
        shell::CSuperTitle* bar = page->GetSuperTitle();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(page->GetSuperTitle(), bar);
        for (const Item& item : c.items) {
            SCOPED_TRACE(item.text);
            const ui::HWND control = ui::GetDlgItem(bar->m_hWnd, item.id);
            ASSERT_NE(control, ui::HWND(0));
            if (item.button)
                EXPECT_EQ(ui::GetWindowText(control), item.text);
            else
                EXPECT_TRUE(bar->SetItemText(item.id, item.text));
            EXPECT_TRUE(TextFits(control, item.button ? 6 : 0));
            // Every item lies inside the bar at a usual page width.
            ui::Rect inBar, barClient;
            ui::GetWindowRect(control, &inBar);
            // Both rectangles must be in the bar's client coordinates before their edges can be
            // compared. The right edge is exclusive, so an item that touches the bar's edge is
            // still inside.
            bar->ScreenToClient(&inBar);
            bar->GetClientRect(&barClient);
            EXPECT_LE(inBar.right, barClient.right);
        }
        // The bar spans the top of the page; the content starts below it.
        ui::Rect client, rect;
        page->GetClientRect(&client);
        bar->GetWindowRect(&rect);
        page->ScreenToClient(&rect);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.Width(), client.Width());
        ui::test::PumpUntilIdle(200);
        ASSERT_TRUE(ui::test::SavePng(ui::test::RenderWindow(page->m_hWnd), PicturePath(c.picture)));
        page->ShowWindow(ui::SW_HIDE);
    }
    // The other pages have none.
    for (PageRole role : {PageRole::kCutPage, PageRole::kReport, PageRole::kQuote})
        EXPECT_EQ(Page(role)->GetSuperTitle(), nullptr);
}

TEST_F(PageTitleBarsTest, TheAnalysisBarsButtonsAndReportCommandsReachTheReport) {
  for (bool hosted : {false, true}) {
    SCOPED_TRACE(hosted ? "hosted" : "own");
    CViewCutPage* page = AnalysisPage(hosted);
    AnalysisGridDouble* grid = AnalysisGridDouble::last;
    ASSERT_NE(grid, nullptr);
    // Forgets whatever the page sent while it was being set up, so that the list compared below
    // holds the clicks alone.
    grid->commands.clear();
    shell::CSuperTitle* bar = page->GetSuperTitle();
    ASSERT_NE(bar, nullptr);
    // A button's control id is also the command number the report receives, which is why the
    // expected list is made of the same ids.
    for (int id : {kAnalysisIndicatorButton, kAnalysisMarketButton}) {
        const ui::HWND button = ui::GetDlgItem(bar->m_hWnd, id);
        ui::Rect r;
        ui::GetClientRect(button, &r);
        ui::test::Click(button, r.CenterPoint());
    }
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(grid->commands, (std::vector<int>{kAnalysisIndicatorButton, kAnalysisMarketButton}));
    // A report command sent to the page goes on to the report; a page of another kind keeps it.
    EXPECT_EQ(page->SendMessage(kAnalysisCommandMessage, 29881, 0), 1);
    EXPECT_EQ(grid->commands.back(), 29881);
    EXPECT_EQ(Page(PageRole::kReport)->SendMessage(kAnalysisCommandMessage, 29881, 0), 0);
    page->ShowWindow(ui::SW_HIDE);
  }
}

// Follows a market command through the page: it fills in the market's parameter, offers it to the
// report, and opens the report page only if the report answers 0.
TEST_F(PageTitleBarsTest, AnAnalysisReportTakesMarketCommandsBeforeTheReportPageShowsThem) {
    CViewCutPage* page = AnalysisPage(false);
    AnalysisGridDouble* grid = AnalysisGridDouble::last;
    ASSERT_NE(grid, nullptr);
    host_.report = Page(PageRole::kReport);
    // The report takes it: nothing else is shown.
    grid->takes = 1;
    page->OnBlockCommand(26203);
    ASSERT_EQ(grid->taken.size(), 1u);
    EXPECT_EQ(grid->taken[0].first, 26203u);
    EXPECT_EQ(grid->taken[0].second, kSourceMarket);
    EXPECT_TRUE(host_.opened.empty());
    // It leaves it: the report page shows the market.
    grid->takes = 0;
    page->OnBlockCommand(26203);
    // One entry after two commands shows that the first opened nothing. The report page then gets
    // 0x1101, the market that command 26203 leads to.
    EXPECT_EQ(host_.opened, std::vector<int>{kReportPageId});
    EXPECT_EQ(host_.report->GetPageParam().code.marketType, 0x1101);
    // Commands that end before showing never reach the report.
    page->OnBlockCommand(27281);
    EXPECT_EQ(grid->taken.size(), 2u);
}

TEST_F(PageTitleBarsTest, AReportPageRecordsItsMarketClassAndBlocksReadThatGroup) {
    CViewCutPage* report = Page(PageRole::kReport);
    StockSourceItem param;
    param.word = kTableReport;
    param.code = CodeInfo(0x6102, "");
    report->ApplyPageParam(param);
    report->UpdateFrameTitle();
    // Market 0x6102 is recorded by its class, as the text 6000.
    EXPECT_EQ(host_.group, "6000");
    // A chart page leaves the frame's group alone.
    host_.group = "黄金市场";
    Page(PageRole::kCutPage)->UpdateFrameTitle();
    EXPECT_EQ(host_.group, "黄金市场");

    // A block's list market is read from the frame's group, not the page's class.
    base::MakePath(GetBlockFolder());
    base::ProfileFile(GetBlockDefPath()).WriteString("贵金属", "黄金类", "1");
    base::MakePath(GetReportTabUsrPath().substr(0, GetReportTabUsrPath().rfind('\\') + 1));
    base::ProfileFile(GetReportTabUsrPath()).WriteString("黄金市场", "黄金类", "1;2;6102");
    // The same block is listed in two groups with different last numbers, 6102 and 6101. They are
    // read as hexadecimal market numbers, so the market the report page ends up with tells which
    // group was used.
    base::ProfileFile(GetReportTabUsrPath()).WriteString("6000", "黄金类", "1;2;6101");
    host_.report = report;
    CViewCutPage* chart = Page(PageRole::kCutPage);
    StockSourceItem gold;
    gold.code = CodeInfo(0x6101, "AU9999");
    chart->ApplyPageParam(gold);
    // The host's group is 黄金市场, whose entry ends in 6102, so the report page gets 0x6102 although
    // the chart's own instrument is in 0x6101.
    chart->OnBlockCommand(26265);
    EXPECT_STREQ(report->GetPageParam().name, "黄金类");
    EXPECT_EQ(report->GetPageParam().code.marketType, 0x6102);
    // With no group recorded, the class of the page's market decides: 0x6101 belongs to 6000,
    // whose entry ends in 6101.
    host_.group.clear();
    chart->OnBlockCommand(26265);
    EXPECT_EQ(report->GetPageParam().code.marketType, 0x6101);
}

TEST_F(PageTitleBarsTest, ADetailPageAsItsTemplateMakesItShowsANewInstrument) {
    RegisterTableGrid(kTableTradeDetail, [](ui::Window*, uint16_t) { return std::make_unique<CQXGridTable>(); });
    // Kept in a local pointer and not in pages_, so the test itself must destroy the page before
    // TearDown destroys the host window.
    auto page = std::make_unique<CViewCutPage>(&GetPageContent());
    ui::Rect rect;
    Host()->GetClientRect(&rect);
    ASSERT_TRUE(page->CreatePage(Host(), rect, 0xE900));
    page->SetHost(&host_);
    page->SetPageRole(PageRole::kDetail);
    StockSourceItem source;
    source.word = kTableTradeDetail;
    source.code = CodeInfo(0x5100, "AU9999");
    ASSERT_TRUE(page->ShowTable(0, source, "CViewDetail"));
    shell::CSuperTitle* bar = page->GetSuperTitle();
    ASSERT_NE(bar, nullptr);
    CTableBaseWnd* window = page->GetPageTableWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(page->SetStock(CodeInfo(0x5100, "AG9999"), 0), 1);
    ASSERT_NE(window->GetCurrentStock(), nullptr);
    EXPECT_EQ(window->GetCurrentStock()->code, CodeInfo(0x5100, "AG9999"));
    EXPECT_EQ(page->GetPageParam().code, CodeInfo(0x5100, "AG9999"));
    // Its bar names the instrument and the report.
    const std::string text = ui::GetWindowText(ui::GetDlgItem(bar->m_hWnd, kDetailTitleText));
    // rfind with position 0 matches only at the start, so this is a prefix test. The code also
    // stands where a name would be, and the report part after the dash is left open.
    EXPECT_EQ(text.rfind("AG9999[AG9999]-", 0), 0u) << text;
    EXPECT_EQ(text, bar->Caption());
    // The page goes first, while its grid's maker is still registered. The maker is then taken out
    // here because TearDown removes only the one for kTableTechSort.
    page.reset();
    RegisterTableGrid(kTableTradeDetail, nullptr);
}

// The block manager's runs.
struct BlockManagerFactory : FrameWindowFactory {
    int RunBlockManager(ui::Window* parent, int mode) override {
        runs->push_back({parent, mode});
        return 1;
    }
    // The list belongs to the test, because the factory is handed over to SetFrameWindowFactory
    // and the records must outlast it.
    std::vector<std::pair<ui::Window*, int>>* runs = nullptr;
};

TEST_F(PageTitleBarsTest, TheBlockManagerCommandsRunTheManagerOverThePage) {
    std::vector<std::pair<ui::Window*, int>> runs;
    auto factory = std::make_unique<BlockManagerFactory>();
    factory->runs = &runs;
    SetFrameWindowFactory(std::move(factory));
    CViewCutPage* page = Page(PageRole::kCutPage);
    page->OnBlockCommand(26236);
    page->OnBlockCommand(26264);
    SetFrameWindowFactory(nullptr);
    // Command 26236 runs mode 8 and 26264 runs mode 4, both with the page as parent and in the
    // order sent.
    EXPECT_EQ(runs, (std::vector<std::pair<ui::Window*, int>>{{page, 8}, {page, 4}}));
    EXPECT_TRUE(host_.opened.empty());
}

TEST_F(PageTitleBarsTest, AFundamentalsPageIsTitledByTheFramesFundamentals) {
    CViewCutPage* page = Page(PageRole::kReport);
    page->SetViewStyle(kViewStyleFundamentals);
    // The host has no fundamentals name yet, so the fixed title is used; once there is a name, it
    // replaces this one.
    EXPECT_EQ(page->GetFrameTitleText(), "基本面分析");
    host_.fundamentals = "上海黄金基本面";
    page->UpdateFrameTitle();
    EXPECT_EQ(host_.titles.back(), "上海黄金基本面");
    EXPECT_TRUE(host_.group.empty());  // a fundamentals title records no market class
}

}  // namespace
}  // namespace pagestest
