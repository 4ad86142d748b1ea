// A split-view page's leaves are analysis units: built with the page, split and unsplit with
// their contents, numbered in pre-order, reached by the unit commands from the page the user
// works in, and saved and loaded with their contents as tabs.
#include "pages/analysis_unit.h"
#include "pages/cut_page.h"

#include "gold_market.h"
#include "pages/page_chart_region.h"
#include "pages/page_file.h"
#include "pages/page_settings.h"
#include "pages/page_table_window.h"
#include "pages/unit_links.h"
#include "pages/cool_tab.h"
#include "pages_fixture.h"
#include "regions/region_factory.h"
#include "ui/menu.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

constexpr ui::UINT kDailyKLineContent = 40536;

struct NamedPageHost : CutPageHost {
    std::string PageName() override { return "黄金分析"; }
    void SendPageRequests(const std::vector<CViewCutPage*>& pages) override { sent = pages; }
    std::vector<CViewCutPage*> sent;
};

class SplitViewUnitsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        ui::Menu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        BuildInsertContentMenu(&menu);
        RegisterFindableGoldMarket();
        InstallChartRegions();
    }
    void TearDown() override {
        PagesTest::TearDown();
        FreeAllBourses();
    }
    // A split-view page over the host: its leaves are units that show the frame's gold.
    CViewCutPage* SplitViewPage() {
        auto page = std::make_unique<CViewCutPage>(&GetPageContent());
        ui::Rect rect;
        Host()->GetClientRect(&rect);
        EXPECT_TRUE(page->CreatePage(Host(), rect, 0xE900));
        page->SetUnitLeaves(true);
        pages_.push_back(std::move(page));
        return pages_.back().get();
    }
    static void Command(CViewCutPage* page, ui::UINT id, bool ctrl = false) {
        CQXAnalysisUnit* unit = page->GetAnalysisUnit();
        ASSERT_NE(unit, nullptr);
        unit->currentInstrument = [] { return std::optional<CodeInfo>(CodeInfo(0x6101, "AU9999")); };
        ASSERT_EQ(unit->OnUnitCommand(id, ctrl), 1);
    }
    static std::vector<int> UnitNumbers(CViewCutPage* top) {
        std::vector<int> numbers;
        for (CViewCutPage* pane : top->RebuildPaneList())
            if (pane->GetAnalysisUnit()) numbers.push_back(pane->GetAnalysisUnit()->GetUnitNumber());
        return numbers;
    }
    QuietSettingsHost settingsHost_;
};

TEST_F(SplitViewUnitsTest, EveryLeafIsAUnitThatKeepsItsContentsThroughSplitAndUnsplit) {
    CViewCutPage* page = SplitViewPage();
    ASSERT_NE(page->GetAnalysisUnit(), nullptr);
    EXPECT_TRUE(page->IsEmptyLeaf());  // a unit's contents are not the leaf's own
    Command(page, kDailyKLineContent);
    Command(page, kInsertQuoteTableId, true);
    ASSERT_EQ(page->GetAnalysisUnit()->ViewCount(), 2);

    // The split keeps the unit's contents in the first pane; the second gets an empty unit.
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    EXPECT_EQ(page->GetAnalysisUnit(), nullptr);
    CViewCutPage* first = page->GetFirstPane();
    CViewCutPage* second = page->GetSecondPane();
    ASSERT_NE(first->GetAnalysisUnit(), nullptr);
    ASSERT_NE(second->GetAnalysisUnit(), nullptr);
    EXPECT_EQ(first->GetAnalysisUnit()->ViewCount(), 2);
    EXPECT_EQ(second->GetAnalysisUnit()->ViewCount(), 0);
    // The shown content stays the shown one (the table, chosen last).
    auto* shown = dynamic_cast<CViewCutPage*>(first->GetAnalysisUnit()->GetCurrentView());
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->GetTable(), nullptr);

    // Pre-order from 2 after every change of the tree.
    ASSERT_TRUE(second->SplitPage(SplitKind::kRows));
    EXPECT_EQ(UnitNumbers(page), (std::vector<int>{2, 4, 5}));
    ASSERT_TRUE(page->GetSecondPane()->UnsplitPage(0));
    EXPECT_EQ(UnitNumbers(page), (std::vector<int>{2, 3}));
    ASSERT_TRUE(page->UnsplitPage(0));
    ASSERT_NE(page->GetAnalysisUnit(), nullptr);
    EXPECT_EQ(page->GetAnalysisUnit()->ViewCount(), 2);
}

TEST_F(SplitViewUnitsTest, UnitCommandsReachTheUnitFromItsContentPage) {
    CViewCutPage* page = SplitViewPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kRows));
    CViewCutPage* lower = page->GetSecondPane();
    lower->GetAnalysisUnit()->currentInstrument = [] {
        return std::optional<CodeInfo>(CodeInfo(0x6101, "AU9999"));
    };
    // Routed to the leaf itself, then to the content page it shows: without Ctrl a new content
    // replaces the shown one, with Ctrl it is another tab; 40508 closes the shown one.
    ASSERT_TRUE(lower->OnCmdMsg(kInsertQuoteTableId, ui::CN_COMMAND, nullptr, nullptr));
    auto* content = dynamic_cast<CViewCutPage*>(lower->GetAnalysisUnit()->GetCurrentView());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetUnitLeaf(), lower);
    EXPECT_TRUE(content->OnCmdMsg(kInsertTradeDetailId, ui::CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(lower->GetAnalysisUnit()->ViewCount(), 1);
    EXPECT_TRUE(lower->OnCmdMsg(kUnitCloseCommand, ui::CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(lower->GetAnalysisUnit()->ViewCount(), 0);
    // Commands that are no unit's go their usual way; a plain cut page has no unit.
    EXPECT_FALSE(lower->OnCmdMsg(29999, ui::CN_COMMAND, nullptr, nullptr));
    CViewCutPage* plain = TopPage();
    EXPECT_EQ(plain->GetAnalysisUnit(), nullptr);
    EXPECT_EQ(plain->GetUnitLeaf(), nullptr);
    EXPECT_FALSE(plain->OnCmdMsg(kInsertQuoteTableId, ui::CN_COMMAND, nullptr, nullptr));
}

TEST_F(SplitViewUnitsTest, EscInAUnitsContentTogglesItsPaneToFullSizeAndBack) {
    CViewCutPage* page = SplitViewPage();
    // A unit that is the whole page has nothing to fill.
    Command(page, kInsertQuoteTableId);
    auto* whole = dynamic_cast<CViewCutPage*>(page->GetAnalysisUnit()->GetCurrentView());
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(whole->ToggleUnitFullSize());

    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    page->SetPaneSizes(300, 300);
    CViewCutPage* first = page->GetFirstPane();
    auto* content = dynamic_cast<CViewCutPage*>(first->GetAnalysisUnit()->GetCurrentView());
    ASSERT_NE(content, nullptr);
    int a = 0, b = 0;
    page->GetPaneSizes(&a, &b);
    ASSERT_GT(b, 0);
    EXPECT_EQ(content->OnEscape(), 1);
    page->GetPaneSizes(&a, &b);
    EXPECT_EQ(b, 0);  // the unit's pane fills the page
    EXPECT_EQ(content->OnEscape(), 1);
    page->GetPaneSizes(&a, &b);
    EXPECT_EQ(a, 300);
    EXPECT_GT(b, 0);
    // An empty unit's leaf toggles as well (Esc typed on the unit itself).
    EXPECT_TRUE(page->GetSecondPane()->ToggleUnitFullSize());
    page->GetPaneSizes(&a, &b);
    EXPECT_EQ(a, 0);
}

TEST_F(SplitViewUnitsTest, TheFullSizeToggleLeavesTheUnitsStripWithBit0x1000Only) {
    CViewCutPage* page = SplitViewPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    page->SetPaneSizes(300, 300);
    CViewCutPage* first = page->GetFirstPane();
    Command(first, kInsertQuoteTableId);
    CTavCoolTab* strip = first->GetAnalysisUnit()->GetTabStrip();
    ASSERT_NE(strip, nullptr);
    const uint32_t others = strip->GetTabStyle() & ~0x3000u;
    for (uint32_t before : {0x3000u, 0x2000u, 0u}) {
        strip->ModifyTabStyle(0x3000, before);
        ASSERT_TRUE(first->ToggleUnitFullSize());
        EXPECT_EQ(strip->GetTabStyle(), others | 0x1000u) << before;
    }
    // A unit that is the whole page does not toggle and keeps its strip as it is.
    CViewCutPage* whole = SplitViewPage();
    Command(whole, kInsertQuoteTableId);
    CTavCoolTab* wholeStrip = whole->GetAnalysisUnit()->GetTabStrip();
    ASSERT_NE(wholeStrip, nullptr);
    wholeStrip->ModifyTabStyle(0, 0x2000);
    const uint32_t kept = wholeStrip->GetTabStyle();
    EXPECT_FALSE(whole->ToggleUnitFullSize());
    EXPECT_EQ(wholeStrip->GetTabStyle(), kept);
}

TEST_F(SplitViewUnitsTest, ALockedWidthStaysWhenThePageIsResizedAndTheBarDoesNotMove) {
    CViewCutPage* page = SplitViewPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    page->SetPaneSizes(200, 400);
    CQXSplitterWnd* splitter = page->GetSplitter();
    CViewCutPage* first = page->GetFirstPane();
    ui::Rect client;
    Host()->GetClientRect(&client);
    auto widthAfterResize = [&](int width) {
        page->MoveWindow(0, 0, width, client.Height(), true);
        int a = 0, b = 0;
        page->GetPaneSizes(&a, &b);
        return a;
    };
    widthAfterResize(client.Width());
    Command(first, kUnitLockWidthCommand);
    EXPECT_TRUE(splitter->IsPaneLocked(first, true));
    EXPECT_FALSE(splitter->IsPaneLocked(first, false));
    const int locked = widthAfterResize(client.Width());
    EXPECT_EQ(widthAfterResize(client.Width() / 2), locked);
    // Dragging the bar moves nothing.
    int barX = 0, b = 0;
    page->GetPaneSizes(&barX, &b);
    ui::test::MouseDown(splitter->m_hWnd, ui::Point(barX, 10));
    ui::test::MouseMove(splitter->m_hWnd, ui::Point(barX + 60, 10));
    ui::test::MouseUp(splitter->m_hWnd, ui::Point(barX + 60, 10));
    int after = 0;
    page->GetPaneSizes(&after, &b);
    EXPECT_EQ(after, barX);

    // The second lock command undoes the first, and the width follows the page again.
    Command(first, kUnitLockWidthCommand);
    EXPECT_FALSE(splitter->IsPaneLocked(first, true));
    EXPECT_FALSE(first->GetAnalysisUnit()->IsSizeLocked());
    EXPECT_GT(widthAfterResize(client.Width()), locked);

    // The lock of the second pane keeps the second pane's width; closing the unit frees it.
    CViewCutPage* second = page->GetSecondPane();
    widthAfterResize(client.Width() / 2);
    page->GetPaneSizes(&after, &b);
    Command(second, kUnitLockWidthCommand);
    const int secondWidth = b;
    int a2 = 0, b2 = 0;
    widthAfterResize(client.Width());
    page->GetPaneSizes(&a2, &b2);
    EXPECT_EQ(b2, secondWidth);
    Command(second, kUnitCloseCommand);
    EXPECT_FALSE(splitter->IsPaneLocked(second, true));
}

TEST_F(SplitViewUnitsTest, ARightClickFillsTheUnitClickedWithTheChosenContent) {
    CViewCutPage* page = SplitViewPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kRows));
    CQXAnalysisUnit* lower = page->GetSecondPane()->GetAnalysisUnit();
    lower->currentInstrument = [] { return std::optional<CodeInfo>(CodeInfo(0x6101, "AU9999")); };
    bool offered = false;
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) -> ui::UINT {
        offered = ui::GetMenuState(call.menu, kDailyKLineContent, ui::MF_BYCOMMAND) != ui::kMenuStateError;
        return kDailyKLineContent;
    });
    lower->SendMessage(ui::WM_CONTEXTMENU, ui::WPARAM(lower->m_hWnd), ui::MAKELPARAM(20, 20));
    ui::test::SetMenuTrackHook(nullptr);
    EXPECT_TRUE(offered);
    auto* shown = dynamic_cast<CViewCutPage*>(lower->GetCurrentView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetViewType(), kTechAnalysisViewType);
    EXPECT_EQ(page->GetFirstPane()->GetAnalysisUnit()->ViewCount(), 0);
}

TEST_F(SplitViewUnitsTest, APageOfTwoUnitsWithAChartAndATableComesBackIdentical) {
    CViewCutPage* page = SplitViewPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    EXPECT_EQ(UnitNumbers(page), (std::vector<int>{2, 3}));
    Command(page->GetFirstPane(), kDailyKLineContent);
    Command(page->GetSecondPane(), kInsertQuoteTableId);
    Command(page->GetSecondPane(), kInsertTradeDetailId, true);
    page->GetSecondPane()->GetAnalysisUnit()->ModifyStyle(0, kUnitLocked);
    EXPECT_EQ(page->GetFirstPane()->GetAnalysisUnit()->GetUnitNumber(), 2);
    EXPECT_EQ(page->GetSecondPane()->GetAnalysisUnit()->GetUnitNumber(), 3);
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(page->m_hWnd), PicturePath("split_view_units"));

    const std::string bytes = EncodePageFile(*page->ToNode());
    PageFileOptions options{&GetPageContent()};
    options.unitLeaves = true;
    std::string error;
    std::unique_ptr<PageNode> node = DecodePageFile(bytes, options, &error);
    ASSERT_TRUE(node) << error;
    ASSERT_TRUE(node->first->unit);
    EXPECT_EQ(node->first->unit->tabs.size(), 1u);
    EXPECT_EQ(node->second->unit->tabs.size(), 2u);
    EXPECT_EQ(node->second->hostedClass, FindInsertContentItem(kInsertTradeDetailId)->viewClass);

    CViewCutPage* back = SplitViewPage();
    back->BuildFrom(*node);
    // The same bytes but the chart's region record, whose indicator panes carry ids of the
    // process (compared by kind below).
    auto withoutRegions = [](std::unique_ptr<PageNode> page) {
        page->first->region.reset();
        for (UnitTabRecord& tab : page->first->unit->tabs) tab.region.reset();
        return EncodePageFile(*page);
    };
    std::unique_ptr<PageNode> saved = DecodePageFile(bytes, options, &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(withoutRegions(back->ToNode()), withoutRegions(std::move(saved)));
    CQXAnalysisUnit* chartUnit = back->GetFirstPane()->GetAnalysisUnit();
    CQXAnalysisUnit* tableUnit = back->GetSecondPane()->GetAnalysisUnit();
    ASSERT_NE(chartUnit, nullptr);
    ASSERT_NE(tableUnit, nullptr);
    auto* chart = dynamic_cast<CViewCutPage*>(chartUnit->GetCurrentView());
    ASSERT_NE(chart, nullptr);
    EXPECT_NE(dynamic_cast<PageChartRegion*>(chart->GetRegion()), nullptr);
    EXPECT_EQ(chart->GetPageParam().code.GetCode(), "AU9999");
    EXPECT_EQ(tableUnit->ViewCount(), 2);
    EXPECT_EQ(tableUnit->GetTitleText(), FindInsertContentItem(kInsertTradeDetailId)->text);
    EXPECT_TRUE(tableUnit->GetStyle() & kUnitLocked);
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(back->m_hWnd), PicturePath("split_view_units_loaded"));
}

TEST_F(SplitViewUnitsTest, APageSavedBeforeItsLeavesWereUnitsIsReadAsPlainCells) {
    PageNode old;
    old.split = SplitKind::kRows;
    old.first = std::make_unique<PageNode>();
    old.second = std::make_unique<PageNode>();
    PageFileOptions options{&GetPageContent()};
    options.unitLeaves = true;
    std::string error;
    std::unique_ptr<PageNode> node = DecodePageFile(EncodePageFile(old), options, &error);
    ASSERT_TRUE(node) << error;
    CViewCutPage* page = SplitViewPage();
    page->BuildFrom(*node);
    ASSERT_EQ(page->GetSplitKind(), SplitKind::kRows);
    EXPECT_NE(page->GetFirstPane()->GetAnalysisUnit(), nullptr);
    EXPECT_NE(page->GetSecondPane()->GetAnalysisUnit(), nullptr);
}

TEST_F(SplitViewUnitsTest, TheLinkSettingsNameTheUnitsAndKeepTheChoiceUnderTheUnitsNumber) {
    NamedPageHost host;
    CViewCutPage* page = SplitViewPage();
    page->SetHost(&host);
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    ASSERT_TRUE(page->GetFirstPane()->SplitPage(SplitKind::kRows));
    page->RebuildPaneList();
    CViewCutPage* three = page->FindPaneByUnit(3);
    CViewCutPage* four = page->FindPaneByUnit(4);
    CViewCutPage* five = page->FindPaneByUnit(5);
    ASSERT_TRUE(three && four && five);
    Command(three, kDailyKLineContent);
    Command(five, kInsertQuoteTableId);  // four stays empty: it has nothing to link
    const auto bands = [](CViewCutPage* leaf) {
        return leaf->GetAnalysisUnit()->GetStyle() & (kUnitCaption | kUnitCaptionHighlight | kUnitLinking);
    };

    int runs = 0;
    std::vector<uint16_t> answer{5};
    int result = ui::IDOK;
    SetUnitLinkDialogOpener([&](const UnitLinkRequest& request, std::vector<uint16_t>* linked) {
        ++runs;
        EXPECT_EQ(request.unit, three->GetAnalysisUnit());
        EXPECT_EQ(request.title, "分析单元：3");
        EXPECT_EQ(request.available.size(), 1u);
        if (!request.available.empty()) {
            EXPECT_EQ(request.available[0].unit, 5);
            EXPECT_EQ(request.available[0].title, "分析单元：5");
        }
        EXPECT_EQ(bands(three), kUnitCaption | kUnitCaptionHighlight | kUnitLinking);
        EXPECT_EQ(bands(five), kUnitCaption | kUnitLinking);
        EXPECT_EQ(bands(four), kUnitCaption | kUnitLinking);
        EXPECT_EQ(four->GetAnalysisUnit()->GetTitleText(), "");  // an empty unit keeps its prompt
        // The band lies above the content, which moves down to make room for it.
        ui::Rect shown;
        ui::Window* content = five->GetAnalysisUnit()->GetCurrentView();
        content->GetWindowRect(&shown);
        five->GetAnalysisUnit()->ScreenToClient(&shown);
        EXPECT_EQ(shown.top, kUnitCaptionHeight);
        if (runs == 1) {
            EXPECT_TRUE(request.linked.empty());
            ui::test::PumpUntilIdle(200);
            ui::test::SavePng(ui::test::RenderWindow(page->m_hWnd), PicturePath("split_view_unit_links"));
        } else {
            EXPECT_EQ(request.linked, (std::vector<uint16_t>{5}));
        }
        *linked = answer;
        return result;
    });
    three->GetAnalysisUnit()->OnUnitCommand(kUnitLinksCommand, false);
    EXPECT_EQ(runs, 1);
    for (CViewCutPage* leaf : {three, four, five}) EXPECT_EQ(bands(leaf), 0u);
    // The unit's own content follows its changes too; four is no longer linked to three.
    PageInfoItem entry;
    entry.name = host.PageName();
    std::vector<std::string> stored;
    CQXPageInfoSetting().ReadPageList("3", &stored, entry);
    EXPECT_EQ(stored, (std::vector<std::string>{"3", "5", ""}));  // "3,5,"
    EXPECT_EQ(three->GetLinkedUnits(), (std::vector<uint16_t>{3, 5}));
    EXPECT_EQ(four->GetLinkedUnits().size(), 3u);  // a unit without links follows every unit

    // A cancelled run stores nothing; the next one offers what is stored.
    result = ui::IDCANCEL;
    answer.clear();
    three->GetAnalysisUnit()->OnUnitCommand(kUnitLinksCommand, false);
    EXPECT_EQ(three->GetLinkedUnits(), (std::vector<uint16_t>{3, 5}));
    // Choosing no unit links the unit to none of the others.
    result = ui::IDOK;
    three->GetAnalysisUnit()->OnUnitCommand(kUnitLinksCommand, false);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(three->GetLinkedUnits(), (std::vector<uint16_t>{3}));

    // A locked unit is left out of linking.
    five->GetAnalysisUnit()->OnUnitCommand(kUnitLockCommand, false);
    EXPECT_EQ(page->FindPaneByUnit(5), nullptr);
    EXPECT_EQ(four->GetLinkedUnits(), (std::vector<uint16_t>{3, 4}));
    SetUnitLinkDialogOpener(nullptr);
}

TEST_F(SplitViewUnitsTest, AContentsInstrumentReachesTheUnitsLinkedToItsUnit) {
    NamedPageHost host;
    CViewCutPage* page = SplitViewPage();
    page->SetHost(&host);
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    page->RebuildPaneList();
    CViewCutPage* two = page->FindPaneByUnit(2);
    CViewCutPage* three = page->FindPaneByUnit(3);
    ASSERT_TRUE(two && three);
    Command(two, kDailyKLineContent);
    Command(three, kDailyKLineContent);
    Command(three, kInsertQuoteTableId, true);  // the K-line waits behind the table
    const auto shown = [](CViewCutPage* leaf) {
        return dynamic_cast<CViewCutPage*>(leaf->GetAnalysisUnit()->GetCurrentView());
    };
    const auto kline = [](CViewCutPage* leaf) { return leaf->GetAnalysisUnit()->ContentPages().front(); };
    CViewCutPage* asking = shown(two);
    ASSERT_NE(asking, nullptr);
    const CodeInfo silver(0x6101, "AG9999");
    const CodeInfo platinum(0x6101, "PT9999");
    struct Case {
        const char* links;  // unit 2's stored links, none: every unit
        bool threeLocked;
        const CodeInfo& code;
        bool threeFollows;
    };
    const Case cases[] = {
        {nullptr, false, silver, true},
        {"2,", false, platinum, false},
        {nullptr, true, platinum, false},
    };
    PageInfoItem entry;
    entry.name = host.PageName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.GetCode());
        CQXPageInfoSetting().WritePageValue("2", c.links ? c.links : "", entry);
        if (c.threeLocked) three->GetAnalysisUnit()->ModifyStyle(0, kUnitLocked);
        const std::string before = kline(three)->GetPageParam().code.GetCode();
        host.sent.clear();
        asking->ChangeStock(34, &c.code, true);
        EXPECT_EQ(asking->GetPageParam().code.GetCode(), c.code.GetCode());
        EXPECT_EQ(kline(three)->GetPageParam().code.GetCode(), c.threeFollows ? c.code.GetCode() : before);
        // The requests go out once: the other unit's leaf and the asking content, not its own leaf.
        const std::vector<CViewCutPage*> expected =
            c.threeFollows ? std::vector<CViewCutPage*>{three, asking} : std::vector<CViewCutPage*>{asking};
        EXPECT_EQ(host.sent, expected);
    }
}

}  // namespace
}  // namespace pagestest
