/*
 * Tests the tab strip of the right panel: which tabs it offers for an instrument, market and view,
 * and how its tabs get panels from an owner. Some tests use the strip alone and compare its tab
 * texts as one string. Others give it an owner that keeps panels in a map, so the panels it made
 * can be counted and looked up. The chart option word and the panel factories are shared state,
 * which the tests put back when they finish.
 */
#include "pages/right_tab_strip.h"

#include "chart/public_data.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

std::string Texts(const CTabRight& strip) {
    std::string out;
    for (int i = 0; i < strip.GetItemCount(); ++i) out += (i ? " " : "") + strip.GetItemPtr(i)->text;
    return out;
}

class Owner : public RightPanelOwner {
  public:
    explicit Owner(ui::Window* parent, int view = 4) : parent_(parent), view_(view) {}
    ui::Window* FindPanel(int id) override {
        auto it = panels.find(id);
        return it == panels.end() ? nullptr : it->second.get();
    }
    // Refuses an id it already holds, so the first panel stays and the rejected one is destroyed
    // with its unique_ptr.
    ui::Window* AddPanel(int id, std::unique_ptr<ui::Window> panel) override {
        if (panels.count(id)) return nullptr;
        return (panels[id] = std::move(panel)).get();
    }
    ui::Window* PanelParent() override { return parent_; }
    int ViewType() const override { return view_; }
    std::map<int, std::unique_ptr<ui::Window>> panels;

  private:
    ui::Window* parent_;
    int view_;
};

TEST(RightTabStrip, TabsFollowTheInstrumentAndTheView) {
    struct Case {
        bool index;
        int view;
        uint16_t market;
        bool costInChart;
        const char* tabs;
        int answer;
    };
    // 势 shows only in the rows with view 4. For market 0x1101, 成 needs view 4 and the cost option
    // off. The answer is 1 only for market 0x8101.
    const Case cases[] = {
        {true, 9, 0x1100, false, "", 0},
        {true, 4, 0x1100, false, "势", 0},
        {false, 4, 0x1101, false, "笔 势 指 配 财 值 成", 0},
        {false, 4, 0x1101, true, "笔 势 指 配 财 值", 0},
        {false, 3, 0x1101, false, "笔 指 配 财 值", 0},
        {false, 4, 0x2101, false, "笔 势 买 卖 关 值", 0},
        {false, 4, 0x4101, false, "笔 势", 0},
        {false, 3, 0x6101, false, "笔 值", 0},
        {false, 4, 0x6101, false, "笔 势 值", 0},
        {false, 4, 0x8101, false, "笔 势", 1},
        {false, 6, 0x8101, false, "笔", 1},
    };
    for (const Case& c : cases) {
        // A strip skips the work when market class and view stay the same, as the end of this test
        // shows, so each row starts with a new one.
        CTabRight strip;
        uint64_t& options = GetPublicData()->chartOptions;
        options = c.costInChart ? options | kChartOptionCostInChart : options & ~kChartOptionCostInChart;
        EXPECT_EQ(strip.SetPagesForStock(c.index, c.view, c.market), c.answer) << c.tabs;
        EXPECT_EQ(Texts(strip), c.tabs);
    }
    GetPublicData()->chartOptions &= ~kChartOptionCostInChart;
    CTabRight strip;
    strip.SetPagesForStock(false, 4, 0x6101);
    EXPECT_EQ(strip.PageIds(), (std::vector<int>{40001, 40003, 40024}));
    // Another market of the same class and the same view: nothing changes.
    strip.DeleteItem(2);
    EXPECT_EQ(strip.SetPagesForStock(false, 4, 0x6102), 0);
    EXPECT_EQ(Texts(strip), "笔 势");
}

TEST(RightTabStrip, TitlesAndTabs) {
    EXPECT_EQ(GetRightPageTitle(40029, true), "");
    EXPECT_EQ(GetRightPageTitle(40029, false), "");
    EXPECT_EQ(GetRightPageTitle(40027, true), "报");
    EXPECT_EQ(GetRightPageTitle(40031, false), "买卖盘");
    CTabRight strip;
    EXPECT_EQ(strip.GetGap(), 3);
    EXPECT_EQ(strip.AddPageTab("笔", 40001), 0);
    // The 1 is no index, since the strip still holds a single tab; it marks a page id that was
    // already there.
    EXPECT_EQ(strip.AddPageTab("笔", 40001), 1);
    EXPECT_EQ(strip.GetItemCount(), 1);
    EXPECT_EQ(strip.FindTabByPageId(40001), 0);
    EXPECT_EQ(strip.FindTabByPageId(40002), -1);
}

using RightTabStripTest = PagesTest;

TEST_F(RightTabStripTest, DefaultPagesMakeTheirPanels) {
    RegisterRightPanel(kRightPageFinance, [](int) { return std::make_unique<ui::Window>(); });
    Owner owner(Host());
    CTabRight strip;
    strip.CreatePages(&owner);
    EXPECT_EQ(Texts(strip), "笔 指 值 配 成 财");
    // Six tabs but one panel: only the finance page has a factory here, and a tab without one
    // stays without a panel.
    ASSERT_EQ(owner.panels.size(), 1u);
    EXPECT_NE(owner.FindPanel(kRightPageFinance)->m_hWnd, ui::HWND(0));
    // A second panel under the same id is not taken.
    EXPECT_EQ(strip.AddPage(&owner, kRightPageFinance), nullptr);
    EXPECT_EQ(strip.AddPage(nullptr, kRightPageFinance), nullptr);

    Owner daily(Host(), 3);
    CTabRight other;
    other.CreatePages(&daily);
    EXPECT_EQ(Texts(other), "笔 指 值 配 财");
    // An explicit list replaces the view's defaults and keeps its own order. 势 appears here
    // although view 3 does not offer it by default.
    const std::vector<int> ids = {40003, 40002};
    CTabRight listed;
    listed.CreatePages(&daily, &ids);
    EXPECT_EQ(Texts(listed), "势 价");

    // Changing the instrument hides the panels of the tabs that go.
    strip.SetPagesForStock(false, 4, 0x6101);
    EXPECT_FALSE(owner.FindPanel(kRightPageFinance)->IsWindowVisible());
    // The owners' windows are destroyed while the fixture's host still exists.
    for (auto& [id, panel] : owner.panels) panel->DestroyWindow();
    for (auto& [id, panel] : daily.panels) panel->DestroyWindow();
    RegisterRightPanel(kRightPageFinance, nullptr);
}

}  // namespace
}  // namespace pagestest
