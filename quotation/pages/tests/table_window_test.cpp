/*
 * Exercises the windows that hold a single quote grid, with or without a strip of tabs, from the
 * plain helpers on item kinds up to grids hosted in a page. Most tests fill a StockSourceItem with
 * Item(), pass it to OpenTabItem() and read the result from the grid's rows, source or tab key and
 * from the strip. The gold market has to be registered first, since the expected row codes come
 * from it, and the windows have to go before the bourses are freed. Callbacks on the windows
 * replace dialogs, configuration and page state where a test needs to steer them.
 */
#include "pages/table_window.h"

#include "base/archive.h"
#include "base/file.h"
#include "base/profile.h"
#include "pages/report_tabs.h"
#include "gold_market.h"
#include "pages/page_table_window.h"
#include "pages/page_title_bars.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages_fixture.h"
#include "shell/process_values.h"
#include "shell/super_title.h"
#include "ui/dialog.h"
#include "ui/frame.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/print_dc.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// Mind the names: the first argument is stored in word and the second in kind. A later check of
// item.kind therefore looks at the source argument, such as 0x8100, while 130 or 97 is found in
// word.
StockSourceItem Item(int32_t kind, int32_t source, uint16_t market) {
    StockSourceItem item;
    item.word = kind;
    item.kind = source;
    item.code.marketType = market;
    return item;
}

TEST(TableWindowKinds, DetailKindsFollowTheInstrumentAndTheKeys) {
    constexpr uint16_t kStock = 0x1101, kIndex = 0x1100;
    struct Case {
        int32_t kind;
        uint16_t market;
        ui::UINT key;
        int32_t expected;
    };
    // The key moves the kind and the market picks the stock or index form of it: 97 with 0x71
    // becomes 98 for a stock but 103 for an index. Without a key a kind is still brought to its
    // market's side, so 99 turns into 102 for an index and 103 into 98 for a stock. 105 with 0x70
    // gives 101 for both, and 130 enters at 97 or 102.
    const Case cases[] = {
        {97, kStock, 0x71, 98},  {97, kIndex, 0x71, 103}, {105, kStock, 0x70, 101},
        {105, kIndex, 0x70, 101}, {98, kStock, 0x70, 97},  {98, kIndex, 0x70, 102},
        {99, kIndex, 0, 102},    {99, kStock, 0, 99},     {103, kStock, 0, 98},
        {98, kIndex, 0, 103},    {130, kStock, 0, 97},    {130, kIndex, 0, 102},
    };
    for (const Case& c : cases) {
        // The item is built anew for each case because NormalizeDetailKind() rewrites its word in
        // place.
        StockSourceItem item = Item(c.kind, 0, c.market);
        EXPECT_EQ(NormalizeDetailKind(&item, c.key), 1);
        EXPECT_EQ(item.word, c.expected) << c.kind << " " << std::hex << c.market << " " << c.key;
    }
    StockSourceItem hot = Item(kTableHotBlocks, 0, kStock);
    EXPECT_EQ(NormalizeDetailKind(&hot, 0x71), 0);
    // A kind outside the detail family is answered with 0 and left untouched, key or no key.
    EXPECT_EQ(hot.word, kTableHotBlocks);
    EXPECT_EQ(NormalizeDetailKind(nullptr, 0), 0);
}

TEST(TableWindowKinds, MarketListsAndGroupKeys) {
    StockSourceItem item = Item(130, 0x100, 0x5009);
    FillSourceMarkets(&item);
    EXPECT_EQ(item.markets[0], 0x5009);
    // The entries climb in steps of 0x10 from the item's own market: 0x5009 + 11 * 0x10 = 0x50B9.
    // From 0x5210 the same steps give 0x5220 at index 1 and 0x52C0 at index 11.
    EXPECT_EQ(item.markets[11], 0x50B9);
    ClearSourceMarkets(&item);
    EXPECT_EQ(item.markets[11], 0x50B9);
    item.code.marketType = 0x5210;
    FillSourceMarkets(&item);
    EXPECT_EQ(item.markets[1], 0x5220);
    EXPECT_EQ(item.markets[11], 0x52C0);
    item.code.marketType = 0x6101;
    FillSourceMarkets(&item);
    // A gold market has no such list, and filling for it must also remove the entries left by the
    // market before.
    EXPECT_EQ(item.markets[0], 0);

    // Without a name the key is built from the market's top hex digit, so 0x6101 gives 6000; a
    // given name takes precedence. The exchange code of 0x6102 drops the low byte, and the
    // exchange bits keep just 0x100.
    EXPECT_EQ(GetTabGroupKey(&item), "6000");
    EXPECT_EQ(GetTabGroupKey(&item, "自选"), "自选");
    EXPECT_EQ(GetTabGroupKey(nullptr), "");
    EXPECT_EQ(GetMarketExchangeCode(0x6102), 0x6100);
    EXPECT_EQ(GetExchangeBits(0x6102), 0x100);
}

class TableWindowTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        RegisterGoldMarket();
    }
    // The grids' rows are StockUserInfo pointers, so the windows are destroyed before
    // FreeAllBourses() and not left to the fixture's destructor.
    void TearDown() override {
        windows_.clear();
        FreeAllBourses();
        PagesTest::TearDown();
    }
    template <typename T>
    T& Make(int w = 480, int h = 200) {
        // windows_ owns the window, and moving the unique_ptr leaves the object where it is. The
        // returned reference therefore stays valid while the vector grows, until TearDown() clears
        // it.
        auto window = std::make_unique<T>();
        EXPECT_TRUE(window->Create(ui::Rect(0, 0, w, h), Host(), kTableWindowId));
        T& ref = *window;
        windows_.push_back(std::move(window));
        return ref;
    }
    // Rows without a stock are skipped, so the result is the order of the instruments and not a
    // map of row numbers.
    static std::vector<std::string> RowCodes(CQXGridTable* grid) {
        std::vector<std::string> codes;
        for (StockUserInfo* s : grid->RowStocks())
            if (s) codes.push_back(s->GetCode());
        return codes;
    }
    QuietSettingsHost settingsHost_;
    std::vector<std::unique_ptr<CTableBaseWnd>> windows_;
};

TEST_F(TableWindowTest, WithoutAGridTheWindowInvitesAClick) {
    CTableBaseWndDetail& w = Make<CTableBaseWndDetail>();
    EXPECT_EQ(w.GetTitle(), " ");
    // This window has no tab node to give, and asking for one must not disturb the root node,
    // whose word stays 0.
    EXPECT_EQ(w.FindOrAddTabNode("", Item(130, 0x100, 0x6101), nullptr), nullptr);
    EXPECT_EQ(w.RootNode().item.word, 0);
    EXPECT_FALSE(w.HasGrid());
    EXPECT_EQ(w.SendMessage(ui::WM_KEYDOWN, ui::VK_DOWN, 1), 0);
    // A detail kind whose grid class has not come yet: no grid, the same invitation.
    StockSourceItem detail = Item(97, 0, 0x6101);
    EXPECT_EQ(w.OpenTabItem(&detail, 0, true), 0);
    EXPECT_EQ(w.OpenTabItemEx(&detail, true), 0);
    EXPECT_EQ(w.GetGrid(), nullptr);
    EXPECT_EQ(w.OnCommData(CommData{}), 0);
    ui::test::PumpUntilIdle(200);
    const ui::test::Image image = ui::test::RenderWindow(w.m_hWnd);
    ui::test::SavePng(image, PicturePath("table_window_empty"));
    // One pure red pixel is enough: the check depends on the invitation's colour, not on its
    // wording or place.
    bool red = false;
    for (ui::COLORREF p : image.pixels) red |= p == ui::RGB(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST_F(TableWindowTest, TitlesOfDetailAndAnalysisItems) {
    CTableBaseWndDetail& detail = Make<CTableBaseWndDetail>();
    CTableBaseWndReportAnalysis& analysis = Make<CTableBaseWndReportAnalysis>();
    struct Case {
        CTableBaseWnd* window;
        StockSourceItem item;
        const char* title;
    };
    // For kind 136 the marketType field carries a number that selects the analysis. 29925 has a
    // title of its own, while 29930 gets the general 阶段排序.
    StockSourceItem phase = Item(136, 0, 29925);
    StockSourceItem other = Item(136, 0, 29930);
    const Case cases[] = {
        {&detail, Item(98, 0, 0x1101), "分价表"},
        {&detail, Item(99, 0, 0x1100), "大盘一分钟成交明细"},
        {&detail, Item(100, 0, 0x1101), "成交明细"},
        {&analysis, Item(135, 0, 0), "强弱报表分析"},
        {&analysis, phase, "区间分析-换手率排名"},
        {&analysis, other, "阶段排序"},
    };
    for (const Case& c : cases) {
        // The key starts as x so that a call which never wrote to it would fail the check below.
        std::string title, key = "x";
        c.window->GetTabTitle(&title, c.item, &key);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(key, "");
    }
}

TEST_F(TableWindowTest, ABaseWindowReplacesAGridOfAnotherKind) {
    CTableBaseWnd& w = Make<CTableBaseWnd>();
    StockSourceItem spot = Item(130, 0x8100, 0x6101);
    std::strcpy(spot.name, "现货");
    ASSERT_EQ(w.OpenTabItem(&spot, 0, true), 1);
    CQXGridTable* first = w.GetGrid();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RowCodes(first), (std::vector<std::string>{"AU9999", "AG9999", "PT9995"}));
    // The handle is kept because the grid object is destroyed further down, when its pointer can
    // no longer be asked anything.
    const ui::HWND firstWindow = first->m_hWnd;

    // The same kind re-uses the grid with the new rows.
    StockSourceItem deferred = Item(130, 0x8100, 0x6102);
    ASSERT_EQ(w.OpenTabItem(&deferred, 0, true), 1);
    EXPECT_EQ(w.GetGrid(), first);
    EXPECT_EQ(RowCodes(first), (std::vector<std::string>{"AUTD", "AGTD"}));

    // Another report kind: the old grid goes.
    StockSourceItem block = Item(132, 0x8100, 0x6101);
    ASSERT_EQ(w.OpenTabItem(&block, 0, true), 1);
    EXPECT_FALSE(ui::IsWindow(firstWindow));
    EXPECT_EQ(w.GetGrid()->GetCurrentSource().word, 132);
    // A kind without a grid class keeps the grid the window has.
    StockSourceItem none = Item(97, 0x100, 0x6101);
    EXPECT_EQ(w.OpenTabItem(&none, 0, true), 1);
    // OpenTabItem() answered 1 although kind 97 brought no grid, unlike the empty detail window,
    // which answered 0 for the same kind. A result of 1 is thus no proof that the item's own kind
    // is on show.
    EXPECT_NE(w.GetGrid(), nullptr);
}

TEST_F(TableWindowTest, TheListShowsTheGoldTabsAndSwitchesTheGrid) {
    CTableBaseWndList& w = Make<CTableBaseWndList>();
    StockSourceItem item = Item(130, 0x8100, 0x6101);
    ASSERT_EQ(w.OpenTabItem(&item, 0, true), 1);
    CTavCoolTab& strip = w.GetTabStrip();
    // Opening one item brings in the whole gold section, three tabs, and activates the one whose
    // market matches: 0x6101 is 现货 at index 0.
    ASSERT_EQ(strip.GetItemCount(), 3);
    EXPECT_EQ(strip.GetItemPtr(0)->text, "现货");
    EXPECT_EQ(strip.GetActiveTab(), 0);
    ASSERT_NE(w.GetGrid(), nullptr);
    EXPECT_EQ(RowCodes(w.GetGrid()), (std::vector<std::string>{"AU9999", "AG9999", "PT9995"}));
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(w.m_hWnd), PicturePath("table_window_list_spot"));

    // A click on the second tab re-fills the one grid with the other market.
    CQXGridTable* grid = w.GetGrid();
    const ui::Rect& tab = strip.GetItemPtr(1)->rect;
    ui::test::Click(strip.m_hWnd, ui::Point((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    ui::test::PumpUntilIdle(300);
    EXPECT_EQ(strip.GetActiveTab(), 1);
    EXPECT_EQ(w.GetGrid(), grid);
    EXPECT_EQ(RowCodes(grid), (std::vector<std::string>{"AUTD", "AGTD"}));
    EXPECT_EQ(grid->GetTabKey(), "延期");
    ui::test::SavePng(ui::test::RenderWindow(w.m_hWnd), PicturePath("table_window_list_deferred"));

    StockSourceItem current;
    // An index of -1 asks for the active tab, here the one just clicked. Index 7 lies beyond the
    // three tabs and is refused with 0.
    EXPECT_EQ(w.GetTabItem(&current, -1), 1);
    EXPECT_EQ(current.code.marketType, 0x6102);
    EXPECT_EQ(w.GetTabItem(&current, 7), 0);
}

TEST_F(TableWindowTest, TheListKeepsItsTableWhileAFrameThatShowsNoPageIsActive) {
    CTableBaseWndList& w = Make<CTableBaseWndList>();
    StockSourceItem item = Item(130, 0x8100, 0x6101);
    ASSERT_EQ(w.OpenTabItem(&item, 0, true), 1);
    ui::FrameWnd preview;
    // The frame is a local object, so it must not delete itself when its window is destroyed.
    preview.m_bDeleteOnDestroy = false;
    ASSERT_TRUE(preview.CreateFrame("预览"));
    shell::RecordConstructedPageFrame(&preview);
    CTavCoolTab& strip = w.GetTabStrip();
    // SetActiveTab() is followed by a direct call of OnActiveTabChanged() with a record like the
    // strip's own, so the same notification can be repeated once the frame has gone.
    TabNotifyRecord record;
    record.code = kTabClicked;
    record.strip = &strip;
    strip.SetActiveTab(1);
    w.OnActiveTabChanged(1, &record);
    // Tab 1 is active in the strip by now, yet the rows are still those of tab 0, because the
    // recorded frame shows no page.
    EXPECT_EQ(RowCodes(w.GetGrid()), (std::vector<std::string>{"AU9999", "AG9999", "PT9995"}));
    // The frame is forgotten before its window is destroyed, so that no record of it outlives the
    // local object. The repeated notification then fills the grid with the second market.
    shell::ForgetConstructedPageFrame(&preview);
    preview.DestroyWindow();
    w.OnActiveTabChanged(1, &record);
    EXPECT_EQ(RowCodes(w.GetGrid()), (std::vector<std::string>{"AUTD", "AGTD"}));
}

TEST_F(TableWindowTest, ListTabsAreRefusedByCaseAndUnknownTitlesFallBackToTheGoldMarket) {
    CTableBaseWndList& w = Make<CTableBaseWndList>();
    // The section is replaced by two entries whose titles differ in case only. The first is added
    // and the second refused, hence -2 with one tab in the strip; a section without entries gives
    // -1.
    w.sectionEntries = [](const std::string&) {
        return std::vector<ListTabEntry>{{"Gold", 130, 0x8100, 0x6101}, {"GOLD", 130, 0x8100, 0x6102}};
    };
    EXPECT_EQ(w.AddTabsFromSection("x"), -2);
    EXPECT_EQ(w.GetTabStrip().GetItemCount(), 1);
    w.sectionEntries = [](const std::string&) { return std::vector<ListTabEntry>(); };
    EXPECT_EQ(w.AddTabsFromSection("x"), -1);

    CTableBaseWndList& list = Make<CTableBaseWndList>();
    // With every title unknown, the item is rewritten in place to stand for the whole gold market:
    // source 0x100 becomes 0x8100, market 0x6102 becomes 0x6100, and the name and tab key follow.
    list.knowsTitle = [](const std::string&) { return false; };
    StockSourceItem item = Item(130, 0x100, 0x6102);
    ASSERT_EQ(list.OpenTabItem(&item, 0, false), 1);
    EXPECT_EQ(item.kind, 0x8100);
    EXPECT_EQ(item.code.marketType, 0x6100);
    EXPECT_STREQ(item.name, "上海黄金");
    EXPECT_EQ(list.GetGrid()->GetTabKey(), "6000");
    EXPECT_EQ(list.GetTabStrip().GetItemPtr(list.GetTabStrip().GetActiveTab())->text, "上海黄金");
}

TEST_F(TableWindowTest, TheListShowsTheUsersChoiceOfGoldTabs) {
    // The tab-set dialog's choice as it saves it: one of the shipped tabs (and one it lacks).
    GetReportTabConfig().SaveGoldTabs({"延期", "未知"});
    CTableBaseWndList& w = Make<CTableBaseWndList>();
    StockSourceItem item = Item(130, 0x8100, 0x6101);
    ASSERT_EQ(w.OpenTabItem(&item, 0, true), 1);
    CTavCoolTab& strip = w.GetTabStrip();
    // 未知 matches no shipped tab and is dropped. The item asks for 0x6101, which the user no longer
    // has, so the one remaining tab, 延期, supplies the rows.
    ASSERT_EQ(strip.GetItemCount(), 1);
    EXPECT_EQ(strip.GetItemPtr(0)->text, "延期");
    EXPECT_EQ(RowCodes(w.GetGrid()), (std::vector<std::string>{"AUTD", "AGTD"}));
    // The user file changed since: a new window reads it again.
    base::ProfileFile(GetReportTabUsrPath()).WriteString(kGoldGroupName, "上海黄金", "82;8100;6100;黄金");
    EXPECT_EQ(Make<CTableBaseWndList>().AddTabsFromSection(kGoldGroupName), 0);
    // Make() appends to windows_, so back() is the window created in the check above. It holds the
    // 延期 saved earlier plus the 上海黄金 written straight to the file.
    EXPECT_EQ(windows_.back()->GetTabStrip().GetItemCount(), 2);
    // The configuration object is shared, so the user file is removed and the object loaded again;
    // otherwise this choice would stay in it for the next user.
    base::File::Remove(GetReportTabUsrPath());
    GetReportTabConfig().Load();
}

TEST_F(TableWindowTest, ThePageRecordRestoresTabTextsAndItems) {
    CTableBaseWndList& w = Make<CTableBaseWndList>();
    StockSourceItem item = Item(130, 0x8100, 0x6101);
    ASSERT_EQ(w.OpenTabItem(&item, 0, true), 1);
    std::string bytes;
    {
        // The archive is closed inside its own scope, so that bytes is complete before it is read.
        base::Archive ar(&bytes);
        w.Serialize(ar);
        ar.Close();
    }
    int32_t count = 0;
    // The record opens with a 32-bit tab count. It is copied out because a char buffer may not be
    // read through an int pointer.
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 3);

    CTableBaseWndList& back = Make<CTableBaseWndList>();
    StockSourceItem other = Item(130, 0x8100, 0x6102);
    ASSERT_EQ(back.OpenTabItem(&other, 0, true), 1);
    ui::TCITEM rename;
    // pszText takes a writable buffer, so the text is an array and not a string literal. The
    // rename, like the different market opened above, gives Serialize() something to put right.
    char text[] = "改名";
    rename.mask = ui::TCIF_TEXT;
    rename.pszText = text;
    back.GetTabStrip().SetItem(0, &rename);
    // This archive reads from a view and copies nothing here, so bytes has to outlive it.
    base::Archive ar{std::string_view(bytes)};
    back.Serialize(ar);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetTabStrip().GetItemPtr(i)->text, w.GetTabStrip().GetItemPtr(i)->text);
        StockSourceItem a, b;
        w.GetTabItem(&a, i);
        back.GetTabItem(&b, i);
        EXPECT_EQ(a.code.marketType, b.code.marketType);
    }
    // A short record is refused, not read on misaligned.
    base::Archive shortRecord{std::string_view(bytes).substr(0, 9)};
    // Nine bytes hold the 4-byte count and five bytes more, so the record breaks off inside the
    // first tab and reading must throw.
    EXPECT_THROW(back.Serialize(shortRecord), base::ArchiveException);
}

TEST_F(TableWindowTest, TheReportPageListsTheGoldTabsWhenTheyAreConfigured) {
    CViewCutPage* page = TopPage();
    auto cell = GetPageContent().MakeTable("CViewReport", MarketListSource(kGoldExchangeMarket), page);
    ASSERT_NE(cell, nullptr);
    auto* list = dynamic_cast<CTableBaseWndList*>(cell->GetWindow());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetTabStrip().GetItemCount(), 3);
    ASSERT_NE(list->GetGrid(), nullptr);
    EXPECT_EQ(RowCodes(list->GetGrid()), (std::vector<std::string>{"AU9999", "AG9999", "PT9995"}));
    // The cell is released before the next one is made; list points into it and must not be used
    // after this.
    cell.reset();
    // Without them the page keeps its plain quote table.
    base::File::Remove(GetReportTabPath());
    cell = GetPageContent().MakeTable("CViewReport", MarketListSource(kGoldExchangeMarket), page);
    // With the tab file gone, the page gets the grid itself as its window, not a list window with
    // a grid inside.
    EXPECT_NE(dynamic_cast<CQXGridTable*>(cell->GetWindow()), nullptr);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(TableWindowTest, TheStripsTabSetDialogEditsTheWindowsTabsOrItsMarketGroup) {
    CTableBaseWndList& w = Make<CTableBaseWndList>();
    StockSourceItem item = Item(130, 0x8100, 0x6101);
    ASSERT_EQ(w.OpenTabItem(&item, 0, true), 1);
    std::vector<CTableBaseWnd::TabSetRequest> asked;
    bool answer = false;
    // The callback stands in for the modal dialog. It records each request, and answer decides
    // whether the user pressed OK; it begins as false, so the first request changes nothing.
    w.runTabSet = [&](const CTableBaseWnd::TabSetRequest& request) {
        asked.push_back(request);
        return answer;
    };
    CTavCoolTab& strip = w.GetTabStrip();
    // The market command: the group of the current instrument's market, with its market word.
    strip.SendMessage(ui::WM_COMMAND, kTabMarketCommandLast, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].editMode, 0);
    EXPECT_EQ(asked[0].group, GroupNameOfCode("6000"));
    // Only the top digit is compared, since the market word comes from the current instrument and
    // its lower digits depend on the tab.
    EXPECT_EQ(asked[0].market & 0xF000, 0x6000);
    // The other market commands open nothing; the settings button edits the window's tabs.
    strip.SendMessage(ui::WM_COMMAND, kTabMarketCommandFirst, 0);
    EXPECT_EQ(asked.size(), 1u);
    answer = true;
    strip.OnExtraButton(kTabSettingsButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].editMode, 1);
    // After OK the window shows its current item again, tabs and grid.
    EXPECT_EQ(strip.GetItemCount(), 3);
    EXPECT_NE(w.GetGrid(), nullptr);
    // In a combined page the market command edits the window's own tabs too.
    w.combinedPage = [] { return true; };
    strip.SendMessage(ui::WM_COMMAND, kTabMarketCommandLast, 0);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].editMode, 1);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

// Remembers the page it was last told to make current, so a test can see that the call arrived.
class CurrentPageHost : public CutPageHost {
  public:
    void SetCurrentPage(CViewCutPage* page) override { current = page; }
    CViewCutPage* current = nullptr;
};

TEST_F(TableWindowTest, AClickIntoTheStripMakesTheWindowsPageTheCurrentPage) {
    CViewCutPage* page = TopPage();
    CurrentPageHost host;
    page->SetHost(&host);
    // The window is a child of the page here, not of Host() as in Make(), because the page to
    // activate is found from the window's owner.
    auto window = std::make_unique<CTableBaseWndList>();
    ASSERT_TRUE(window->Create(ui::Rect(0, 0, 480, 200), page, kTableWindowId));
    StockSourceItem item = Item(130, 0x8100, 0x6101);
    ASSERT_EQ(window->OpenTabItem(&item, 0, true), 1);
    ui::test::PumpUntilIdle(300);
    const ui::Rect& tab = window->GetTabStrip().GetItemPtr(1)->rect;
    // The point is packed before the button goes down, so the tab's rectangle is not read again
    // after the click has changed the strip.
    const ui::LPARAM at = ui::MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    window->GetTabStrip().SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, at);
    window->GetTabStrip().SendMessage(ui::WM_LBUTTONUP, 0, at);
    EXPECT_EQ(host.current, page);
    // A window outside a page has no page to make current.
    EXPECT_EQ(Make<CTableBaseWndList>().ActivateOwnerPage(), 0);
    window->DestroyWindow();
    // The host is a local of this test while the page comes from the fixture, so the page must let
    // go of it before it goes out of scope.
    page->SetHost(nullptr);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(TableWindowTest, ThePageAWindowStandsForPrintsThroughItsGrid) {
    CTableBaseWndList& w = Make<CTableBaseWndList>();
    ui::RecordingDC printer(1000, 1400, 10, 20, 16);
    EXPECT_FALSE(w.PrintPage(&printer));  // no grid yet
    StockSourceItem item = Item(130, 0x8100, 0x6101);
    ASSERT_EQ(w.OpenTabItem(&item, 0, true), 1);
    ui::test::PumpUntilIdle(300);
    // Printing goes in three steps, prepare, print and end, all on the same device context. Before
    // a grid exists PrintPage() just answers false.
    ASSERT_TRUE(w.PreparePrinting(&printer));
    ASSERT_TRUE(w.PrintPage(&printer));
    w.EndPrinting(&printer);
    bool printedRow = false;
    // The recording context keeps its drawing calls as text, so finding the instrument's name in
    // one of them shows that a row was printed.
    for (const std::string& call : printer.Calls())
        printedRow = printedRow || call.find("Au99.99") != std::string::npos;  // its name
    EXPECT_TRUE(printedRow);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

// A detail or analysis grid as those grid classes will be: the range it ranks, the report
// commands it was sent, whether it brought its period caption up to date.
class AnalysisGridDouble : public CQXGridTable, public AnalysisGridCaption {
  public:
    std::string RangeText() const override { return "黄金现货"; }
    void UpdatePeriodCaption() override { ++periodUpdates; }
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        // The command is noted and then still passed on, so the base grid handles it as usual.
        if (message == kAnalysisCommandMessage) commands.push_back(int(wParam));
        return CQXGridTable::WindowProc(message, wParam, lParam);
    }
    std::vector<int> commands;
    int periodUpdates = 0;
};

TEST_F(TableWindowTest, DetailAndAnalysisGridsFillTheirPagesCaptionBar) {
    RegisterPageTitleBars(ui::GetResourceModule("Quotation"));
    Host(820, 360);  // wide enough for the whole bar
    // Points at the grid made last by either factory. The window owns that grid, so made is valid
    // only until the window drops it.
    AnalysisGridDouble* made = nullptr;
    for (int32_t kind : {int32_t(kTableIndexMinuteDetail), int32_t(kTableTechSort)})
        RegisterTableGrid(kind, [&made](ui::Window*, uint16_t) {
            // The raw pointer is taken before ownership moves to the caller. The return converts
            // explicitly because the factory has to yield a pointer to the base grid type.
            auto grid = std::make_unique<AnalysisGridDouble>();
            made = grid.get();
            return std::unique_ptr<CQXGridTable>(std::move(grid));
        });

    // A one-minute detail of an index is the index's minute detail, with its help key.
    CTableBaseWndDetail detail;
    ASSERT_TRUE(detail.Create(ui::Rect(0, 0, 400, 200), Host(), kTableWindowId));
    StockSourceItem minutes = Item(kTableMinuteDetail, 0, 0x1100);
    std::memcpy(minutes.code.code, "000001", 6);
    ASSERT_EQ(detail.OpenTabItemEx(&minutes, true), 1);
    ASSERT_EQ(detail.GetGrid(), made);
    // The item asked for kTableMinuteDetail, and its index market 0x1100 turned that into the
    // index kind. This is also why the factory is registered under the index kind.
    EXPECT_EQ(made->GetCurrentSource().word, kTableIndexMinuteDetail);
    EXPECT_EQ(made->GetHelpKey(), "[大盘-一分钟成交明细]");
    detail.DestroyWindow();

    // An indicator ranking on its page: the bar's texts, the notice under its key, its report
    // command.
    CViewCutPage* page = TopPage();
    page->SetPageRole(PageRole::kReportAnalysis);
    shell::CSuperTitle* bar = page->GetSuperTitle();
    ASSERT_NE(bar, nullptr);
    // Both texts are filled with leftovers first, so the empty texts found later prove that
    // opening the ranking cleared them.
    bar->SetItemText(kAnalysisPeriodText, "时间：从2026年12月1日");
    bar->SetItemText(kAnalysisStatusText, "计算中");
    ui::Rect barRect;
    bar->GetWindowRect(&barRect);
    CTableBaseWndReportAnalysis analysis;
    std::vector<std::string> notices;
    analysis.historyNotice = [&notices](const char* key) { notices.push_back(key); };
    ASSERT_TRUE(analysis.Create(ui::Rect(0, barRect.Height(), 400, 200), page, kTableWindowId));
    // marketType carries the report command here: 29924 goes in with the item and arrives at the
    // grid as the one command it records.
    StockSourceItem ranking = Item(kTableTechSort, 0, uint16_t(29924));
    ASSERT_EQ(analysis.OpenTabItem(&ranking, 0, true), 1);
    ASSERT_EQ(analysis.GetGrid(), made);
    EXPECT_EQ(bar->GetDlgItemText(kAnalysisRangeText), "黄金现货");
    EXPECT_EQ(bar->GetDlgItemText(kAnalysisPeriodText), "");
    EXPECT_EQ(bar->GetDlgItemText(kAnalysisStatusText), "");
    EXPECT_EQ(made->periodUpdates, 1);
    EXPECT_EQ(notices, (std::vector<std::string>{"指标排序报价分析"}));
    EXPECT_EQ(made->commands, (std::vector<int>{29924}));
    page->ShowWindow(ui::SW_SHOW);
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(page->m_hWnd), PicturePath("table_window_analysis_caption"));
    analysis.DestroyWindow();
    // Both factories capture made, a local of this test, so they must be unregistered before it
    // goes out of scope.
    RegisterTableGrid(kTableIndexMinuteDetail, nullptr);
    RegisterTableGrid(kTableTechSort, nullptr);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(TableWindowTest, TheStripsPopupsMarkWhatThePageListsAndRankItsTable) {
    CViewCutPage* page = TopPage();
    page->SetViewStyle(kViewStyleSplitPane);
    page->ApplyPageParam(Item(kTableReport, 0x8100, 0x6102));
    ASSERT_EQ(page->ShowListTableHere(0), 1);
    CTableBaseWnd* window = page->GetHostedTableWindow();
    ASSERT_NE(window, nullptr);
    CQXGridTable* grid = window->GetGrid();
    ASSERT_NE(grid, nullptr);
    RankingMenuItem byCode;
    // One column with two commands, 27221 for ascending and 27222 for descending. The callback
    // below captures the item by value, so each pop-up gets its own copy.
    byCode.columnId = 10058;
    byCode.firstCommand = 27221;
    byCode.secondCommand = 27222;
    std::strcpy(byCode.firstText, "代码升序");
    std::strcpy(byCode.secondText, "代码降序");
    window->rankingItems = [byCode] { return std::vector<RankingMenuItem>{byCode}; };
    CTavCoolTab& strip = window->GetTabStrip();
    strip.AddMarketButtons(0x100);
    CTavCoolTab::TabItemData gold;
    gold.item.code.marketType = 0x6100;
    ASSERT_GE(strip.InsertItem(kTabInsertButton, 1, "黄金", 1024, &gold), 0);
    CTavCoolTab::TavTCItem* ranking = nullptr;
    CTavCoolTab::TavTCItem* market = nullptr;
    // The buttons are told apart by kind: 256 is the ranking button, and 1024 is the kind passed
    // to InsertItem() above.
    for (const auto& b : strip.LeftButtons()) {
        if (b->kind == 256) ranking = b.get();
        if (b->kind == 1024) market = b.get();
    }
    ASSERT_NE(ranking, nullptr);
    ASSERT_NE(market, nullptr);

    // The market pop-up marks the market the page lists.
    std::vector<std::string> checked;
    ui::UINT choice = 0;
    // The hook notes the ticked entries and then returns choice, held by reference so that each
    // pop-up can be answered differently; 0 picks nothing. The ticks are read before the choice
    // takes effect.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        ui::Menu* menu = ui::Menu::FromHandle(call.menu);
        checked.clear();
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            std::string text;
            menu->GetMenuString(ui::UINT(i), text, ui::MF_BYPOSITION);
            if (menu->GetMenuState(ui::UINT(i), ui::MF_BYPOSITION) & ui::MF_CHECKED) checked.push_back(text);
        }
        return choice;
    });
    DefaultTabButtonPopup(strip, *market);
    // The page was given market 0x6102, so 延期 is the one entry ticked.
    EXPECT_EQ(checked, std::vector<std::string>{"延期"});

    // The ranking pop-up sorts the strip's table by the chosen item and marks the ranking.
    struct Case {
        ui::UINT command;
        uint8_t direction;
        std::vector<std::string> checkedAfter;
    };
    // Command 27222 must give direction 1 and 27221 direction 0. The expected texts carry the
    // entry's number in the pop-up, so the second command is listed as 2、代码降序.
    const Case cases[] = {{27222, 1, {"2、代码降序"}}, {27221, 0, {"1、代码升序"}}};
    for (const Case& c : cases) {
        choice = c.command;
        DefaultTabButtonPopup(strip, *ranking);
        ui::test::PumpUntilIdle(200);
        EXPECT_EQ(grid->GetTableMode(), 10058) << c.command;
        EXPECT_EQ(RankingStateOf(grid).direction, c.direction) << c.command;
        // A second pop-up with nothing chosen is needed to see the new tick, because the first was
        // read before its command had sorted the table.
        choice = 0;
        DefaultTabButtonPopup(strip, *ranking);
        EXPECT_EQ(checked, c.checkedAfter) << c.command;
    }
    ui::test::SetMenuTrackHook(nullptr);
}

}  // namespace
}  // namespace pagestest
