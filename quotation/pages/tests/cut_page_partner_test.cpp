// The partner right panel as the page it serves is activated: the panel made when it has none,
// its panels laid out for the page's view type, and the frame's right-hand tool bar told.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/child_frame.h"
#include "frame/frame_toolbars.h"
#include "pages/frame_page_host.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "pages_fixture.h"
#include "ui/input.h"

namespace pagestest {
namespace {

struct PartnerHost : CutPageHost {
    bool ShowsRightPanelForTrend() override { return panelForTrend; }
    void ShowFrameRightPanel(bool show) override { panelShown.push_back(show); }
    bool TellRightToolBar(const RightToolBarNotice& notice) override {
        notices.push_back(notice);
        return hasBar;
    }
    bool panelForTrend = false;
    bool hasBar = true;
    std::vector<bool> panelShown;
    std::vector<RightToolBarNotice> notices;
};

// The right panel's region manager is a test region here.
struct PanelContent : TestContent {
    std::unique_ptr<PageRegion> MakeRegion(uint32_t viewType, const StockSourceItem& s) override {
        if (viewType != kRightManagerViewType) return TestContent::MakeRegion(viewType, s);
        auto region = std::make_unique<TestRegion>("右", 0);
        region->viewType = viewType;
        return region;
    }
};

struct RecordingBar : FrameToolBar {
    ui::Window* GetWindow() override { return nullptr; }
    int DockedExtent() const override { return 2; }
    void SetViewType(int type) override { told.push_back("view " + std::to_string(type)); }
    void SetInstrument(const CodeInfo& code) override { told.push_back("code " + code.GetCode()); }
    void SetMarket(uint16_t market) override { told.push_back("market " + std::to_string(market)); }
    void ShowRightPanel(bool show) override { told.push_back(show ? "show" : "hide"); }
    std::vector<std::string> told;
};

StockSourceItem Source(int32_t word, const char* code, uint16_t market = 0x5100) {
    StockSourceItem s;
    s.word = word;
    s.code = CodeInfo(market, code);
    return s;
}

class CutPagePartnerTest : public PagesTest {
  protected:
    CViewCutPage* Page(uint32_t viewType, const StockSourceItem& source) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        EXPECT_TRUE(page->ShowChart(viewType, source, std::make_unique<TestRegion>("图", 5)));
        return page;
    }
    // A right panel as the frame's right-hand tool bar holds it: linked, no region yet.
    CViewCutPage* Panel() {
        auto panel = std::make_unique<CViewCutPage>(&panelContent);
        ui::Rect rect(0, 0, 180, 300);
        EXPECT_TRUE(panel->CreatePage(Host(), rect, 0xE901));
        panel->SetHost(&host);
        panel->SetPageRole(PageRole::kRightPanel);
        pages_.push_back(std::move(panel));
        return pages_.back().get();
    }
    static TestRegion* RegionOf(CViewCutPage* page) {
        return static_cast<TestRegion*>(page->GetRegion());
    }
    PartnerHost host;
    PanelContent panelContent;
};

TEST_F(CutPagePartnerTest, APartnerWithoutRegionBuildsItForTheInstrument) {
    const struct {
        uint32_t viewType;
        bool trend;
        bool barTold;                // a trend or K-line chart tells the bar its view type
        std::vector<int> rebuilds;  // a K-line keeps the panels made for its instrument
    } cases[] = {
        {3, true, true, {3}},
        {4, true, true, {}},
        {5, true, false, {}},
        {6, true, false, {6}},
        {8, false, false, {8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewType);
        host = PartnerHost();
        host.panelForTrend = true;
        CViewCutPage* page = Page(c.viewType, Source(kKindTrend, "AU9999"));
        CViewCutPage* panel = Panel();
        page->LinkPartnerView(panel);
        const CodeInfo silver(0x5100, "AG9999");
        EXPECT_FALSE(page->OnActivatePage(c.viewType, &silver));  // a new panel counts no change
        ASSERT_NE(RegionOf(panel), nullptr);
        EXPECT_EQ(panel->GetViewType(), kRightManagerViewType);
        EXPECT_EQ(RegionOf(panel)->source.code, silver);
        EXPECT_EQ(RegionOf(panel)->rebuilds, c.rebuilds);
        ASSERT_EQ(host.notices.size(), c.barTold ? 1u : 0u);
        if (c.barTold) {
            EXPECT_EQ(host.notices[0].viewType, int(c.viewType));
            EXPECT_FALSE(host.notices[0].market.has_value());
        }
        EXPECT_EQ(host.panelShown, std::vector<bool>{c.trend});
        // The panel made stays: the next activation works on it.
        TestRegion* made = RegionOf(panel);
        page->OnActivatePage(c.viewType, &silver);
        EXPECT_EQ(RegionOf(panel), made);
    }
}

TEST_F(CutPagePartnerTest, TheBarHearsViewTypeInstrumentAndThePanelsMarket) {
    CViewCutPage* page = Page(3, Source(kKindTrend, "AU9999"));
    CViewCutPage* panel = Panel();
    page->LinkPartnerView(panel);
    page->OnActivatePage(3, nullptr);
    host.notices.clear();
    RegionOf(panel)->rebuilds.clear();

    // Another market class: the panel takes the market word, and the bar hears it after the
    // view type and the instrument.
    const CodeInfo forex(0x8100, "EURUSD");
    EXPECT_TRUE(page->OnActivatePage(3, &forex));
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].viewType, 3);
    EXPECT_EQ(host.notices[0].instrument, forex);
    EXPECT_EQ(host.notices[0].market, std::optional<uint16_t>(0x8100));
    EXPECT_EQ(RegionOf(panel)->rebuilds, std::vector<int>{3});

    // An index page that is no trend changes no panels; a later trend page of another view
    // type does.
    EXPECT_FALSE(page->OnActivatePage(8, &forex));
    EXPECT_TRUE(page->OnActivatePage(15, &forex));
    EXPECT_EQ(RegionOf(panel)->rebuilds, (std::vector<int>{3, 15}));
    EXPECT_EQ(host.panelShown, std::vector<bool>{false});  // trend pages: the flag is off
}

TEST_F(CutPagePartnerTest, ThePanelFollowsTheKindAndTheClicksOfThePage) {
    CViewCutPage* page = Page(4, Source(kKindTechnical, "AU9999"));
    CViewCutPage* panel = Panel();
    page->LinkPartnerView(panel);
    // F5 and the chart commands show another kind: the panel goes with it.
    page->ShowStockPage(Source(kKindTrend, "AG9999"), false);
    ASSERT_NE(RegionOf(panel), nullptr);
    EXPECT_EQ(RegionOf(panel)->rebuilds, std::vector<int>{3});
    page->ShowStockPage(Source(kKindTechnical, "AG9999"), false);
    EXPECT_EQ(RegionOf(panel)->rebuilds, (std::vector<int>{3, 4}));
    // A click on the trend page brings the panel back to it.
    page->ShowStockPage(Source(kKindTrend, "AG9999"), false);
    RegionOf(panel)->rebuilds.clear();
    host.notices.clear();
    page->SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MAKELPARAM(400, 200));
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back().viewType, 3);
    // The panel never turns into a chart of its own.
    panel->ShowStockPage(Source(kKindTrend, "AU9999"), false);
    EXPECT_EQ(panel->GetViewType(), kRightManagerViewType);
}

TEST_F(CutPagePartnerTest, TheFramesRightPanelIsTheRightToolBars) {
    CChildFrame frame;
    FramePageHost host(&frame);
    RightToolBarNotice notice{3, CodeInfo(0x5100, "AU9999"), uint16_t(0x5100)};
    EXPECT_FALSE(host.TellRightToolBar(notice));  // no bar
    host.ShowFrameRightPanel(true);

    RecordingBar bar, other;
    frame.ToolBars()[kRightToolBarType] = &bar;
    frame.ToolBars()[1] = &other;
    EXPECT_TRUE(host.TellRightToolBar(notice));
    host.TellRightToolBar({4, std::nullopt, std::nullopt});
    host.ShowFrameRightPanel(false);
    EXPECT_EQ(bar.told, (std::vector<std::string>{"view 3", "code AU9999", "market 20736",
                                                  "view 4", "hide"}));
    EXPECT_TRUE(other.told.empty());
    frame.ToolBars().clear();
}

}  // namespace
}  // namespace pagestest
