/*
 * Runs the table windows of cut pages against a fake host and checks which page ends up holding a
 * window or a parameter. A test gives a page its host, its role or split-pane style and a
 * parameter, and then calls one of the show functions, which either put the table in the page
 * itself or ask the host to open a page by id. The outcome is read back from the page's table
 * slots, its hosted window, its parameter and the list of ids the host was asked for. The later
 * tests send wizard entries, stock changes and menu commands through the same pages. The host has
 * to be set before anything is shown, because the page takes its frame's title, id and mode from
 * it.
 */
#include <cstring>

#include "base/file.h"
#include "common/run_log.h"
#include "gold_market.h"
#include "grid/quote_table.h"
#include "pages/table_window.h"
#include "pages_fixture.h"
#include "ui/keys.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// A frame with a title and a page id that opens one page for every page id.
class TableHost : public CutPageHost {
  public:
    // Each request is recorded before the answer is given, so a test can tell that a page was
    // asked for even when `page` is null and the request fails. An empty `opened` therefore proves
    // that the page did the work itself.
    CViewCutPage* OpenPage(int pageId, ui::UINT, bool* otherFrame) override {
        opened.push_back(pageId);
        if (otherFrame) *otherFrame = other;
        return page;
    }
    std::string FrameTitle(CViewCutPage*) override { return title; }
    int FramePageId(CViewCutPage*) override { return framePageId; }
    int PageMode(CViewCutPage*) override { return mode; }
    CViewCutPage* page = nullptr;
    // Handed out through `otherFrame`: true tells the caller that the opened page lies in a
    // different frame from its own.
    bool other = false;
    std::string title;
    int framePageId = 0;
    int mode = 0;
    std::vector<int> opened;
};

// A table window whose creation fails. The object exists but never gets a handle, which is what
// separates a filled slot from a live hosted window in the failure test.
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
    // The window maker is static, so one set by a test would also serve the tests after it unless
    // it is reset here. The pages are dropped before the bourses are freed, so they go while the
    // market data is still there.
    void TearDown() override {
        CViewCutPage::SetTableWindowMaker(nullptr);
        pages_.clear();
        FreeAllBourses();
        PagesTest::TearDown();
    }
    // A report-table parameter for market 0x6101. Without an argument the name is empty, which is
    // the case where a page may take its name from the frame title. At most one byte less than the
    // size of `name` is copied.
    static StockSourceItem Param(const char* name = "") {
        StockSourceItem item;
        item.word = kTableReport;
        item.kind = 0x8100;
        item.code.marketType = 0x6101;
        std::strncpy(item.name, name, sizeof item.name - 1);
        return item;
    }
    // Returns the whole log as it stands now. The log also holds entries from before the call, so
    // a caller compares two readings and looks only at what was added.
    static std::string RunLog() {
        std::string text;
        base::ReadWholeFile(GetRunLogPath(), &text);
        return text;
    }
    QuietSettingsHost settingsHost_;
    // Pages are given the address of this member. It stays valid for them because TearDown clears
    // the pages while the fixture's members still exist.
    TableHost host_;
};

// Follows one slot through its life: created, reused while its handle lives, replaced once the
// handle is gone, and emptied at the end. With the split-pane style the page hosts the table
// itself, so the host is never asked for a page.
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
    // The table has to fill its page: only width and height are compared, since one rectangle is
    // in client and the other in window coordinates.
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
    // The hosted window is reported only while its handle lives, so it reads as null here before
    // anything has replaced the window in the slot.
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

    // Taking the windows down clears both the slot and the page's hosted window, so no pointer to
    // a destroyed table remains reachable through either.
    page->DestroyTableWindows();
    EXPECT_EQ(page->GetTableSlot(TableSlot::kDetail), nullptr);
    EXPECT_EQ(page->GetHostedTableWindow(), nullptr);
}

// Without the split-pane style the table goes to another page: the slot that owns the window
// belongs to the asking page, while the window's parent and the hosted-window entry belong to the
// opened one. Both sides have to be kept in step when the window goes.
TEST_F(CutPageTableWindowsTest, APageAloneShowsItsTableInThePageOfThePageIdNamedAfterItsFrame) {
    CViewCutPage* page = TopPage();
    CViewCutPage* report = TopPage();
    report->SetPageRole(PageRole::kReport);
    page->SetHost(&host_);
    report->SetHost(&host_);
    host_.page = report;
    // The name is the part after the dash with the blanks around it removed: "我的页面- 上海黄金 " gives
    // "上海黄金". It is taken because the parameter applied next has an empty name.
    host_.title = "我的页面- 上海黄金 ";
    page->ApplyPageParam(Param());

    ASSERT_EQ(page->ShowQuoteTableHere(0), 1);
    EXPECT_EQ(host_.opened, std::vector<int>{kReportPageId});
    CTableBaseWnd* window = page->GetTableSlot(TableSlot::kQuote);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), report);
    EXPECT_EQ(report->GetHostedTableWindow(), window);
    // Only the page that shows the window counts as its host; the page that owns the slot does
    // not.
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
    // The slot was emptied above and stays empty, because this path passes the parameter on and
    // makes no window. The changed market, 0x6102 instead of 0x6101, proves that the opened page
    // received the new parameter and not the earlier one.
    EXPECT_EQ(page->GetTableSlot(TableSlot::kQuote), nullptr);
    EXPECT_EQ(report->GetPageParam().code.marketType, 0x6102);

    // No page to show it in: nothing.
    host_.page = nullptr;
    EXPECT_EQ(page->ShowQuoteTableHere(0), 0);
}

// The frame's page id alone is enough to keep the table in the page; no split-pane style is set
// here. The title again has a dash and a name after it, but in this case the empty name must stay
// empty.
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
    // Taken before the failing call so that its length can be cut off the later reading. Entries
    // from earlier tests then cannot satisfy or spoil the checks.
    const std::string before = RunLog();
    EXPECT_EQ(page->ShowDetailTableHere(0), 0);
    const std::string log = RunLog().substr(before.size());
    EXPECT_NE(log.find("描述：创建TabBaseWnd失败！ -黄金现货-"), std::string::npos) << log;
    EXPECT_NE(log.find("ViewCutPageReport 行：320"), std::string::npos) << log;
    // Searches again from one place past the first hit, so a second entry would be found. With no
    // entry at all, npos + 1 wraps to 0 and this check passes, but the search for the full message
    // above has then already failed.
    EXPECT_EQ(log.find("描述", log.find("描述") + 1), std::string::npos);
    EXPECT_EQ(page->GetHostedTableWindow(), nullptr);
    // The slot keeps the window object although it has no handle, while the hosted window is null.
    // Code that reads a slot must therefore not take a non-null pointer for a live window.
    EXPECT_NE(page->GetTableSlot(TableSlot::kDetail), nullptr);
}

// Each row sets up the pane, sends one parameter and names the page that must receive it. Page id
// 0 shows the difference between the two calls: for a detail pane, OpenParamInPage sends it to the
// other page (third row), and OpenParamPage keeps it in the pane (sixth row).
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
        // Chooses the call: true for OpenParamPage, false for OpenParamInPage. A report pane
        // without the split-pane style takes a report parameter itself under the second and passes
        // it on under the first.
        bool strict;
        // True when the pane itself must receive the parameter, false when it must go to the page
        // the host opens.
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
    // The running number becomes the parameter's kind, so every row sends a different value. A
    // parameter left over from an earlier row can then never pass for the current one.
    int n = 0;
    for (const Case& c : cases) {
        // One pane serves all rows, so role and style are both set anew each time; a style left
        // from the row before would change where the parameter goes.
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
    // With a role that does not take the parameter and no page from the host, nobody is left to
    // show it and the answer is 0.
    host_.page = nullptr;
    pane->SetPageRole(PageRole::kCutPage);
    StockSourceItem param = Param();
    EXPECT_EQ(pane->OpenParamInPage(&param, kReportPageId, true), 0);
}

// The answer 9 is the number of cells, three by three. At first the grid is built in the page the
// host opens, and the asking page stays uncut; with frame mode 256 the asking page is cut itself.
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
    // The rows are loaded by a direct call and the messages are then worked off, so that the
    // picture and the row check below both see a filled grid.
    window->LoadGridRows();
    ui::test::PumpUntilIdle(300);
    const ui::test::Image image = ui::test::RenderWindow(page->m_hWnd);
    ui::test::SavePng(image, PicturePath("cut_page_hosted_table"));
    ASSERT_NE(window->GetGrid(), nullptr);
    // Rows without a stock are skipped, so the comparison covers the codes of the filled rows and
    // their order, not the number of rows in the grid.
    std::vector<std::string> codes;
    for (StockUserInfo* s : window->GetGrid()->RowStocks())
        if (s) codes.push_back(s->GetCode());
    EXPECT_EQ(codes, (std::vector<std::string>{"AU9999", "AG9999", "PT9995"}));
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

// A table whose window keeps the keys it gets.
class KeySpyWindow : public ui::Window {
  public:
    // Key presses are noted and then still handled as usual. Both the key and its lParam are kept,
    // because the tests also check that the repeat value arrives unchanged.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::WM_KEYDOWN) keys.emplace_back(int(wParam), int(lParam));
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<int, int>> keys;
};
class KeySpyTable : public PageTable {
  public:
    explicit KeySpyTable(ui::Window* parent) {
        window.Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 10, 10), parent, 0x100);
    }
    // The window may already have been destroyed, for example together with its parent, so it is
    // destroyed here only if it still has a handle.
    ~KeySpyTable() override {
        if (window.m_hWnd) window.DestroyWindow();
    }
    ui::Window* GetWindow() override { return &window; }
    KeySpyWindow window;
};
class KeySpyContent : public TestContent {
  public:
    // Makes the spy table for any class name and any parameter, so a test gets its key recorder
    // whatever table it asks the page to show.
    std::unique_ptr<PageTable> MakeTable(const std::string&, const StockSourceItem&,
                                         ui::Window* parent) override {
        auto table = std::make_unique<KeySpyTable>(parent);
        last = table.get();
        return table;
    }
    // Points at the table made last, which the caller of MakeTable owns; it may be used only as
    // long as that owner keeps the table.
    KeySpyTable* last = nullptr;
};

class WizardHost : public TableHost {
  public:
    std::string WizardText() override { return wizard; }
    // Knows exactly two entries, "AUTD" in market 0x6102 and "IDX", an index in market 0x6100. Any
    // other text gives no instrument, which is how the tests play an unknown code.
    std::optional<KeyInstrument> FindInstrument(const CodeInfo&, const std::string& text) override {
        if (text != "AUTD" && text != "IDX") return std::nullopt;
        KeyInstrument found;
        found.code = CodeInfo(text == "IDX" ? 0x6100 : 0x6102, text.c_str());
        found.isIndex = text == "IDX";
        return found;
    }
    std::string wizard;
};

using PageKindKeysTest = CutPageTableWindowsTest;

// An entry counts only with two digits, the return key and repeat value 0x1000. "03" then reaches
// the grid as F3 with that same value; "07" and "08" are taken but send nothing; "12", the single
// digit "3", another key or repeat value 1 are left to others.
TEST_F(PageKindKeysTest, ReportWizardNumbersOneToSixAreTheGridsFunctionKeys) {
    KeySpyContent content;
    CViewCutPage page(&content);
    ui::Rect rect;
    Host()->GetClientRect(&rect);
    ASSERT_TRUE(page.CreatePage(Host(), rect, 0xE901));
    WizardHost host;
    page.SetHost(&host);
    page.SetPageRole(PageRole::kReport);
    ASSERT_TRUE(page.ShowTable(1, Param(), "CViewReport"));
    KeySpyWindow& grid = content.last->window;
    struct Case {
        const char* text;
        int key;
        int repeat;
        int answer;
        int sent;  // the key the grid got, 0 none
    };
    const int notTaken = CViewCutPage::kPageKindKeyNotTaken;
    const Case cases[] = {
        {"03", ui::VK_RETURN, 0x1000, 1, ui::VK_F3}, {"06", ui::VK_RETURN, 0x1000, 1, ui::VK_F6},
        {"07", ui::VK_RETURN, 0x1000, 1, 0},         {"08", ui::VK_RETURN, 0x1000, 1, 0},
        {"12", ui::VK_RETURN, 0x1000, notTaken, 0},  {"3", ui::VK_RETURN, 0x1000, notTaken, 0},
        {"03", ui::VK_F3, 0x1000, notTaken, 0},      {"03", ui::VK_RETURN, 1, notTaken, 0},
    };
    for (const Case& c : cases) {
        host.wizard = c.text;
        // The record is emptied for each row, so a key sent for an earlier entry cannot be counted
        // for a later one that must send none.
        grid.keys.clear();
        EXPECT_EQ(page.RunPageKindKey(c.key, c.repeat, 0), c.answer) << c.text << " " << c.key;
        const std::vector<std::pair<int, int>> expected =
            c.sent ? std::vector<std::pair<int, int>>{{c.sent, 0x1000}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(grid.keys, expected) << c.text;
    }
}

TEST_F(PageKindKeysTest, ADetailPageTakesAnyInstrumentTheWizardFinds) {
    CViewCutPage* page = TopPage();
    WizardHost host;
    page->SetHost(&host);
    page->SetPageRole(PageRole::kDetail);
    page->SetViewStyle(kViewStyleSplitPane);
    StockSourceItem param = Param();
    // A different table kind from the one Param sets, so the last check can show that changing the
    // stock leaves it alone.
    param.word = kTableTradeDetail;
    param.code = CodeInfo(0x6101, "AU9999");
    page->ApplyPageParam(param);
    ASSERT_EQ(page->ShowDetailTableHere(0), 1);

    host.wizard = "AUTD";
    EXPECT_EQ(page->RunPageKindKey(ui::VK_RETURN, 0x1000, 0), 1);
    EXPECT_EQ(page->GetPageParam().code, CodeInfo(0x6102, "AUTD"));
    // An index too: only the right panel refuses them.
    host.wizard = "IDX";
    EXPECT_EQ(page->RunPageKindKey(ui::VK_RETURN, 0x1000, 0), 1);
    EXPECT_EQ(page->GetPageParam().code, CodeInfo(0x6100, "IDX"));
    // An unknown code changes nothing; short entries are the page's key handling's.
    host.wizard = "XYZ";
    // The answer is 1 although nothing was found: the key counts as taken, and only the unchanged
    // code shows that the entry had no effect.
    EXPECT_EQ(page->RunPageKindKey(ui::VK_RETURN, 0x1000, 0), 1);
    EXPECT_EQ(page->GetPageParam().code, CodeInfo(0x6100, "IDX"));
    host.wizard = "09";
    EXPECT_EQ(page->RunPageKindKey(ui::VK_RETURN, 0x1000, 0), CViewCutPage::kPageKindKeyNotTaken);

    // SetStock goes to the detail table and keeps the table's kind.
    EXPECT_EQ(page->SetStock(CodeInfo(0x6101, "AG9999"), 0), 1);
    EXPECT_EQ(page->GetPageParam().code, CodeInfo(0x6101, "AG9999"));
    EXPECT_EQ(page->GetPageParam().word, kTableTradeDetail);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

// Sends menu commands to the page and reads the result from the page the host opens. The gold
// commands depend on the market the fixture registers in SetUp, since their numbers are worked out
// from its place among the markets.
TEST_F(CutPageTableWindowsTest, MarketAndBlockCommandsShowTheirListInTheReportPage) {
    CViewCutPage* page = TopPage();
    CViewCutPage* report = TopPage();
    page->SetHost(&host_);
    host_.page = report;
    page->SendMessage(ui::WM_COMMAND, 26204, 0);  // a market command of the page
    EXPECT_EQ(host_.opened, std::vector<int>{kReportPageId});
    EXPECT_EQ(report->GetPageParam().word, 130);
    EXPECT_EQ(report->GetPageParam().kind, 0x8100);
    EXPECT_EQ(report->GetPageParam().code.marketType, 0x1102);
    // The frame's own "加入到板块" commands are not the page's.
    host_.opened.clear();
    page->SendMessage(ui::WM_COMMAND, 26258, 0);
    EXPECT_TRUE(host_.opened.empty());
    // The gold spot market's command (26701) and its ranking (27172 = 26701 - 26637 + 27108).
    page->SendMessage(ui::WM_COMMAND, 26701, 0);
    EXPECT_EQ(report->GetPageParam().code.marketType, 0x6101);
    // Drops the request made by the market command just before, so the list afterwards holds only
    // what the ranking command opened.
    host_.opened.clear();
    page->SendMessage(ui::WM_COMMAND, 27172, 0);
    EXPECT_EQ(host_.opened, std::vector<int>{kMultiPageId});
}

}  // namespace
}  // namespace pagestest
