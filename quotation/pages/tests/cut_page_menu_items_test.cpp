// The page menu's items of the report grids, the own-block item of the page and chart menus,
// and the states of the chart and panel commands.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/public_data.h"
#include "pages/cool_tab.h"
#include "pages/cut_page.h"
#include "pages/page_menus.h"
#include "pages_fixture.h"
#include "ui/menu.h"

namespace pagestest {
namespace {

// Stands in for the page's host with answers a test can set. Each field must be set before the
// call that asks for it, and asked keeps the queried block names in order, so a test can check
// which block was asked about and how often.
struct ItemsHost : CutPageHost {
    std::string OwnBlockName() override { return ownBlock; }
    // The query is recorded before it is judged, so one that is answered with false still shows up
    // in asked. The answer is true only for the block named in listing together with the
    // instrument that Chart() puts on its pages.
    bool BlockListsInstrument(const std::string& block, const CodeInfo& code) override {
        asked.push_back(block);
        return block == listing && code == CodeInfo(0x5100, "AU9999");
    }
    // Reports every key as up, so the real keyboard cannot change what a page does during the test
    // run.
    bool IsKeyDown(int) override { return false; }
    bool ShowFrameMenu(CViewCutPage*) override { return frameMenu; }
    CViewCutPage* InstrumentFramePage(CViewCutPage*) override { return instrumentPage; }
    std::string ownBlock, listing;
    std::vector<std::string> asked;
    bool frameMenu = false;
    CViewCutPage* instrumentPage = nullptr;
};

// A report grid of a kind, with the display-field answer and the later day of the test.
class KindTable : public TestTable {
  public:
    // The answers are fixed at construction. A grid that already exists does not follow later
    // changes in KindContent, so a test has to set those fields before it makes the page.
    KindTable(const StockSourceItem& s, ui::Window* parent, ReportGridKind kind, bool fields,
              bool laterDay)
        : TestTable(s, parent), kind_(kind), fields_(fields), laterDay_(laterDay) {}
    ReportGridKind GridKind() const override { return kind_; }
    bool ShowsDisplayFields() const override { return fields_; }
    bool HasLaterDay() const override { return laterDay_; }

  private:
    ReportGridKind kind_;
    bool fields_, laterDay_;
};

class KindContent : public TestContent {
  public:
    // Ignores the class name it is asked for and reads the three fields at the moment of the call.
    // Every table made after a change of the fields gets the new values, which is how the loops
    // below switch the grid per case.
    std::unique_ptr<PageTable> MakeTable(const std::string&, const StockSourceItem& s,
                                         ui::Window* parent) override {
        return std::make_unique<KindTable>(s, parent, kind, fields, laterDay);
    }
    ReportGridKind kind = ReportGridKind::kOther;
    bool fields = false, laterDay = false;
};

// Catches each menu at the point where it would pop up and keeps only its texts, one row per menu.
// The hook holds this object's address and the destructor removes the hook, so use one at a time
// and keep it alive while menus are shown. Declared inside a loop body, it starts each case with
// an empty list.
struct Tracked {
    Tracked() {
        ui::test::SetMenuTrackHook([this](const ui::test::MenuTrackCall& call) {
            std::vector<OutMenuInfo> items;
            CollectMenuEntries(&items, ui::Menu::FromHandle(call.menu), 0, false);
            std::vector<std::string> texts;
            for (const OutMenuInfo& item : items) texts.push_back(item.text);
            menus.push_back(texts);
            return ui::UINT(0);
        });
    }
    ~Tracked() { ui::test::SetMenuTrackHook(nullptr); }
    std::vector<std::vector<std::string>> menus;
};

// Stands in for a menu item that asks for its state. The optionals tell a setter that was never
// called from one called with false or 0, so a test can require that a handler leaves a property
// alone. For text there is no such difference: an empty string may mean either.
struct RecordingCmdUI : ui::CmdUI {
    explicit RecordingCmdUI(ui::UINT id) { m_nID = id; }
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    void SetRadio(bool on) override { radio = on; }
    void SetText(const std::string& t) override { text = t; }
    std::optional<bool> enabled, radio;
    std::optional<int> checked;
    std::string text;
};

class CutPageMenuItemsTest : public PagesTest {
  protected:
    // Makes a page that shows a KindTable configured from kinds as it stands now. The fixture's
    // pages_ owns the page, and the returned pointer stays valid when later pages are added,
    // because the vector moves only the owning pointers.
    CViewCutPage* TablePage() {
        auto page = std::make_unique<CViewCutPage>(&kinds);
        ui::Rect rect;
        Host()->GetClientRect(&rect);
        // EXPECT is used since gtest's ASSERT macros return without a value and so cannot stand in
        // a function that returns a page.
        EXPECT_TRUE(page->CreatePage(Host(), rect, 0xE900));
        page->SetHost(&host);
        StockSourceItem s;
        s.word = 130;
        EXPECT_TRUE(page->ShowTable(1, s, "CViewReport"));
        pages_.push_back(std::move(page));
        return pages_.back().get();
    }
    // View type 3 gets the trend kind and every other type the technical one. The region receives
    // its menu id before ShowChart takes ownership of it; later changes go through RegionOf().
    CViewCutPage* Chart(uint32_t viewType, int menuId) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        StockSourceItem s;
        s.word = viewType == 3 ? kKindTrend : kKindTechnical;
        s.code = CodeInfo(0x5100, "AU9999");
        auto region = std::make_unique<TestRegion>("", 0);
        region->menuId = menuId;
        EXPECT_TRUE(page->ShowChart(viewType, s, std::move(region)));
        return page;
    }
    // The cast is unchecked, so this may only be called for pages whose region is a TestRegion, as
    // those from Chart() are.
    TestRegion* RegionOf(CViewCutPage* page) { return static_cast<TestRegion*>(page->GetRegion()); }
    ItemsHost host;
    KindContent kinds;
};

// The expected lists differ in more than the grid's own items: kPhase adds just the separator,
// while kOther adds nothing and so leaves no separator at the end.
TEST_F(CutPageMenuItemsTest, TheGeneralMenuOfALonePageTakesItsGridsItems) {
    const struct {
        ReportGridKind kind;
        std::vector<std::string> texts;
    } cases[] = {
        {ReportGridKind::kIntensity, {"返回（&B）", "-", "设定强度参数", "时间股票设置"}},
        {ReportGridKind::kPhase, {"返回（&B）", "-"}},
        {ReportGridKind::kTechSort,
         {"返回（&B）", "-", "时间股票设置", "更改分析指标", "添加分析指标"}},
        {ReportGridKind::kOther, {"返回（&B）"}},
    };
    for (const auto& c : cases) {
        // Must come before TablePage(), because the table copies the kind when it is made.
        kinds.kind = c.kind;
        CViewCutPage* page = TablePage();
        Tracked tracked;
        page->BuildContextMenu(31906, 0, 0);
        // A fatal check, because the next line reads menus[0] and would run past the end if no
        // menu had been shown.
        ASSERT_EQ(tracked.menus.size(), 1u);
        EXPECT_EQ(tracked.menus[0], c.texts) << int(c.kind);
    }
}

// The same grid kinds add their items in another order here than in the general menu: for
// kIntensity the stock setting comes first and the strength parameters second.
TEST_F(CutPageMenuItemsTest, ThePageMenuTakesTheGridsItemsWhenItHasNoDisplayFields) {
    const std::vector<std::string> base = {"返回\tEsc", "-", "分时走势\tF5", "技术分析\tF5", "-",
                                           "加入到板块...\tCtrl+Z", "-", "全屏显示\tALT+ENTER"};
    // Copies base and appends the tail, so the expectation says that a grid's items come after the
    // full-screen item with no separator in between.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = base;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    std::vector<std::string> days = base;
    // Index 3 lies between "分时走势" at 2 and "技术分析" at 3. The eight entries of base become eleven:
    // the day items directly follow the intraday item, and their separator parts them from the
    // technical one. With a later day there are twelve, "后一日" standing between the other two.
    days.insert(days.begin() + 3, {"前一日", "选择日期", "-"});
    std::vector<std::string> laterDays = base;
    laterDays.insert(laterDays.begin() + 3, {"前一日", "后一日", "选择日期", "-"});
    const struct {
        ReportGridKind kind;
        bool fields, laterDay;
        std::vector<std::string> texts;
    } cases[] = {
        {ReportGridKind::kIntensity, false, false, with({"时间股票设置", "设定强度参数"})},
        {ReportGridKind::kTechSort, false, false,
         with({"时间股票设置", "更改分析指标", "添加分析指标"})},
        {ReportGridKind::kIntensity, true, false, base},  // a grid with display fields
        {ReportGridKind::kHistoryOrders, false, false, days},
        {ReportGridKind::kHistoryOrders, false, true, laterDays},
    };
    for (const auto& c : cases) {
        kinds.kind = c.kind;
        kinds.fields = c.fields;
        kinds.laterDay = c.laterDay;
        CViewCutPage* page = TablePage();
        Tracked tracked;
        page->BuildContextMenu(0, 0, 0);
        ASSERT_EQ(tracked.menus.size(), 1u);
        EXPECT_EQ(tracked.menus[0], c.texts) << int(c.kind) << c.laterDay;
    }
}

// Adds a small menu template of its own, so that the item under test, 30008, sits at a known
// place: index 1, after the return item.
TEST_F(CutPageMenuItemsTest, TheOwnBlockItemOffersTheRemovalWhenTheBlockListsTheInstrument) {
    ui::AddMenuTemplate(ui::GetResourceModule("Quotation"),
                        {39002,
                         {ui::Popup("chart", {ui::MenuItem("返回\tEsc", 30020),
                                              ui::MenuItem("加入到自选板块\tIns", 30008)})}});
    // The first case shows the fallback: with no own block the page asks about "自选板块". The second
    // shows that an own block replaces that name, since "自选板块" lists the instrument but only "我的"
    // is asked about. In the third the item still says "自选板块" although the block asked about is
    // "我的".
    const struct {
        const char* own;
        const char* listing;
        const char* text;
        const char* asked;
    } cases[] = {
        {"", "自选板块", "从自选板块删除\tIns", "自选板块"},
        {"我的", "自选板块", "加入到自选板块\tIns", "我的"},
        {"我的", "我的", "从自选板块删除\tIns", "我的"},
    };
    for (const auto& c : cases) {
        host.ownBlock = c.own;
        host.listing = c.listing;
        // The host is shared by all cases. Without clearing, the comparison with a single entry
        // below would also see the questions of earlier cases.
        host.asked.clear();
        CViewCutPage* page = Chart(4, 39002);
        Tracked tracked;
        page->ShowChartMenu(0, 10, 10);
        ASSERT_EQ(tracked.menus.size(), 1u);
        EXPECT_EQ(tracked.menus[0][1], c.text) << c.own;
        EXPECT_EQ(host.asked, std::vector<std::string>{c.asked});
    }
    // A page without an instrument asks nothing.
    host.asked.clear();
    CViewCutPage* page = Chart(4, 39002);
    // Chart() gave the page an instrument, so a default item is applied to take it away before the
    // menu is shown.
    page->ApplyPageParam(StockSourceItem());
    Tracked tracked;
    page->ShowChartMenu(0, 10, 10);
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(CutPageMenuItemsTest, ChartCommandStatesFollowTheTechnicalAnalysisRegion) {
    CViewCutPage* kline = Chart(4, -1);
    TestRegion* region = RegionOf(kline);
    region->checkedCommand = 28726;
    region->scaleMode = 28749;
    region->indicatorPane = IndicatorPane::kHidden;
    // An expected nullopt means the handler must not touch that property. With 28726 as the
    // region's checked command, 28726 gets the radio mark and 28724 is told explicitly that it has
    // none; 28749 and 28748 do the same for the scale mode.
    const struct {
        ui::UINT id;
        std::optional<bool> enabled, radio;
        const char* text;
    } cases[] = {
        {28726, std::nullopt, true, ""},
        {28724, std::nullopt, false, ""},
        {28716, true, std::nullopt, ""},
        {28748, std::nullopt, false, ""},
        {28749, std::nullopt, true, ""},
        {28731, true, std::nullopt, ""},
        {28751, true, std::nullopt, "显示指标"},
        {28750, false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        RecordingCmdUI cmd(c.id);
        kline->OnUpdateChartCommand(&cmd);
        EXPECT_EQ(cmd.enabled, c.enabled) << c.id;
        EXPECT_EQ(cmd.radio, c.radio) << c.id;
        EXPECT_EQ(cmd.text, c.text) << c.id;
    }
    // Turns both pane conditions round: the item's text changes from showing to hiding, and 28750,
    // disabled in the table above, becomes enabled.
    region->indicatorPane = IndicatorPane::kShown;
    region->expertPane = true;
    RecordingCmdUI pane(28751), expert(28750);
    kline->OnUpdateChartCommand(&pane);
    kline->OnUpdateChartCommand(&expert);
    EXPECT_EQ(pane.text, "隐藏指标");
    EXPECT_EQ(expert.enabled, true);
    // "后复权" carries its mark while the backward ex-rights option is on.
    const uint32_t options = GetPublicData()->chartOptions;
    for (const bool backward : {true, false}) {
        GetPublicData()->chartOptions = backward ? (options | 0x80000) : (options & ~0x80000u);
        RecordingCmdUI exRights(29937);
        // Sent through the command routing instead of calling the handler directly, so the way
        // 29937 reaches its handler is tested as well.
        kline->OnCmdMsg(29937, ui::CN_UPDATE_COMMAND_UI, &exRights, nullptr);
        EXPECT_EQ(exRights.radio, backward);
    }
    GetPublicData()->chartOptions = options;

    // A trend region has no line types, scale modes or indicator pane; statistics stay.
    CViewCutPage* trend = Chart(3, -1);
    RegionOf(trend)->checkedCommand = 28726;
    RegionOf(trend)->indicatorPane = IndicatorPane::kShown;
    // The region is given a checked line type and a shown pane on purpose: a trend page has to
    // disregard both. The radio check accepts unset as well as false. The enabled check is
    // stricter, since an unset optional equals neither true nor false: 28751 must be disabled and
    // 28716 enabled.
    for (ui::UINT id : {28726u, 28749u, 28751u, 28716u}) {
        RecordingCmdUI cmd(id);
        trend->OnUpdateChartCommand(&cmd);
        EXPECT_NE(cmd.radio, std::optional<bool>(true)) << id;
        if (id == 28751 || id == 28716) {
            EXPECT_EQ(cmd.enabled, id == 28716) << id;
        }
    }
    // Line commands need a chart region that allows them.
    RecordingCmdUI line(30115);
    trend->UpdateLineCommandUI(&line);
    EXPECT_EQ(line.enabled, false);
    RegionOf(trend)->lineCommands = true;
    trend->UpdateLineCommandUI(&line);
    EXPECT_EQ(line.enabled, true);
    // Every line command's menu item asks the page so, from 30114 to 30120 only.
    for (ui::UINT id : {30114u, 30117u, 30120u, 30121u}) {
        RecordingCmdUI routed(id);
        trend->OnCmdMsg(id, ui::CN_UPDATE_COMMAND_UI, &routed, nullptr);
        EXPECT_EQ(routed.enabled, id <= 30120 ? std::optional<bool>(true) : std::nullopt) << id;
    }
}

TEST_F(CutPageMenuItemsTest, PanelCommandsFollowThePartnersTabsAndFirstPanel) {
    CViewCutPage* page = Chart(3, -1);
    RecordingCmdUI alone(40002);
    page->OnUpdatePanelCommand(&alone);
    // This tests whether the optional holds a value, not the value in it: Enable must not have
    // been called at all. The last check of this test works the same way.
    EXPECT_FALSE(alone.enabled);  // no panel

    CViewCutPage* panel = Chart(3, -1);
    panel->SetPageRole(PageRole::kRightPanel);
    RegionOf(panel)->firstPanel = 40002;
    panel->ShowTabStrip(kViewStyleTabStrip);
    panel->AddTabItem("分价图", 40002, 0, true, kTabItemCommand);
    page->LinkPartnerView(panel);
    // 40002 has a tab on the panel and is also its first panel, so it is enabled and checked.
    // 40001 is neither, so it gets an explicit false and 0.
    const struct {
        ui::UINT id;
        bool enabled;
        int checked;
    } cases[] = {{40002, true, 1}, {40001, false, 0}};
    // The page finds the answer through its linked partner and the panel in its own tabs; both
    // have to agree.
    for (CViewCutPage* asking : {page, panel})
        for (const auto& c : cases) {
            RecordingCmdUI cmd(c.id);
            asking->OnUpdatePanelCommand(&cmd);
            EXPECT_EQ(cmd.enabled, c.enabled) << c.id;
            EXPECT_EQ(cmd.checked, c.checked) << c.id;
        }
    // A right panel's own tabs in view style 2 are its strip's business.
    panel->SetViewStyle(kViewStyleCombined);
    RecordingCmdUI styled(40002);
    panel->OnUpdatePanelCommand(&styled);
    EXPECT_FALSE(styled.enabled);
}

TEST_F(CutPageMenuItemsTest, TheChartMenuIsAdjustedByTheRegionItShowsOver) {
    const struct {
        uint32_t viewType;
        int menuId;
        int updates;  // the intraday charts adjust the menu themselves
        const char* back;  // the K-line names the return item by its zoom
    } cases[] = {{3, 24300, 1, "返回\tEsc"}, {4, 24400, 0, "取消放大(&B)"}};
    for (const auto& c : cases) {
        CViewCutPage* page = Chart(c.viewType, c.menuId);
        // Both regions offer a return text, but only the K-line page may use it. The trend page
        // keeps its template's text.
        RegionOf(page)->returnText = "取消放大(&B)";
        Tracked tracked;
        EXPECT_EQ(page->ShowChartMenu(0, 10, 10), 1);
        ASSERT_EQ(tracked.menus.size(), 1u) << c.viewType;
        EXPECT_EQ(tracked.menus[0][0], c.back) << c.viewType;
        EXPECT_EQ(RegionOf(page)->menuUpdates, c.updates) << c.viewType;
    }
}

TEST_F(CutPageMenuItemsTest, APageEntrysOwnMenuStandsInForThePageAndChartMenus) {
    CViewCutPage* page = Chart(4, 24400);
    host.frameMenu = true;
    Tracked tracked;
    // The result is still 1 although no menu reached the hook: the host's own menu counts as
    // shown.
    EXPECT_EQ(page->ShowChartMenu(0, 10, 10), 1);
    page->BuildContextMenu(0, 10, 10);
    EXPECT_TRUE(tracked.menus.empty());
    host.frameMenu = false;
    page->BuildContextMenu(0, 10, 10);
    EXPECT_EQ(tracked.menus.size(), 1u);
}

TEST_F(CutPageMenuItemsTest, CommonIndicatorCommandsGoToTheChartOfTheFramesInstrument) {
    CViewCutPage* page = Chart(4, 24400);
    CViewCutPage* chart = Chart(4, 24400);
    // Both pages have a region able to take the command, so the empty list below proves that it
    // was passed on, not handled twice.
    host.instrumentPage = chart;
    page->OnCommonIndicatorCommand(28830);
    EXPECT_TRUE(RegionOf(page)->commands.empty());
    EXPECT_EQ(RegionOf(chart)->commands, std::vector<int>{28830});
    // The frame's own page takes them itself.
    host.instrumentPage = page;
    page->OnCommonIndicatorCommand(28831);
    EXPECT_EQ(RegionOf(page)->commands, std::vector<int>{28831});
}

// The cost distribution (40008) shows over the chart or in the partner's panel; the other panel
// commands go to the partner.
TEST_F(CutPageMenuItemsTest, TheCostDistributionCommand) {
    // Notes the commands sent to the partner and then passes them on, so it still behaves as a
    // normal page. The code is checked because state queries come through the same function and
    // must not count as commands.
    struct Partner : CViewCutPage {
        using CViewCutPage::CViewCutPage;
        bool OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) override {
            if (code == ui::CN_COMMAND) commands.push_back(int(id));
            return CViewCutPage::OnCmdMsg(id, code, extra, info);
        }
        std::vector<int> commands;
    };
    // A reference, so the assignments in the loop change the shared options directly. They are put
    // back at the end because other tests read them too.
    uint64_t& options = GetPublicData()->chartOptions;
    const uint64_t saved = options;
    // When the distribution is shown over the chart, nothing is sent even though the panel has a
    // tab for it. Off the chart, it is sent only if that tab exists.
    const struct {
        bool onChart;
        bool panelTab;
        std::vector<int> sent;
    } cases[] = {{true, true, {}}, {false, false, {}}, {false, true, {40008}}};
    for (const auto& c : cases) {
        CViewCutPage* page = Chart(4, 24400);
        auto partner = std::make_unique<Partner>(&kinds);
        ui::Rect rect(0, 0, 200, 200);
        ASSERT_TRUE(partner->CreatePage(Host(), rect, 0xE901));
        partner->SetHost(&host);
        partner->SetPageRole(PageRole::kRightPanel);
        partner->ShowTabStrip(kViewStyleTabStrip);
        if (c.panelTab) partner->AddTabItem("成本分布", 40008, 0, true, kTabItemCommand);
        page->LinkPartnerView(partner.get());
        // Overwrites all options, which also clears 0x400000. The check below therefore proves
        // that the command itself set that bit in each case, even where nothing was sent.
        options = c.onChart ? 0x200000 : 0;
        page->OnPanelCommand(40008);
        EXPECT_EQ(partner->commands, c.sent) << c.onChart << c.panelTab;
        EXPECT_TRUE(options & 0x400000) << c.onChart << c.panelTab;
        // The partner has no tab for 40002 in any case and still receives it, so the tab condition
        // belongs to 40008 alone.
        page->OnPanelCommand(40002);
        EXPECT_EQ(partner->commands.back(), 40002);
        // The partner is destroyed at the end of this pass while the page lives on in the fixture,
        // so the link must be cut first.
        page->LinkPartnerView(nullptr);
    }
    options = saved;
}

}  // namespace
}  // namespace pagestest
