/*
 * Checks the analysis unit window: its numbering, how contents are added, replaced and closed, its
 * locks, where the tab strip sits, and what happens to wheel and right-click messages. Most tests
 * drive a unit through OnUnitCommand and then read back its view count, style bits and shown view.
 * AnalysisUnitTest gives units plain windows as contents, which is enough for layout and counting.
 * LiveAnalysisUnitTest builds on it with a registered market and chart regions, so that the
 * contents are real pages.
 */
#include "pages/analysis_unit.h"

#include "pages/cut_page.h"

#include "gold_market.h"
#include "pages/page_chart_region.h"
#include "pages_fixture.h"
#include "regions/region_factory.h"
#include "regions/right_panels.h"
#include "ui/menu.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

class AnalysisUnitTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        ui::Menu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        BuildInsertContentMenu(&menu);
    }
    // The units were created under Host(), so they are destroyed before the base fixture is torn
    // down.
    void TearDown() override {
        units_.clear();
        PagesTest::TearDown();
    }
    // The returned reference stays valid when further units are made, because the vector holds
    // pointers and only these move as it grows.
    CQXAnalysisUnit& Unit(const std::vector<int>& others = {}) {
        auto unit = std::make_unique<CQXAnalysisUnit>();
        // Contents are plain windows here.
        unit->makeContent = [](ui::Window*, const TavSplitModule&) { return std::make_unique<ui::Window>(); };
        EXPECT_TRUE(unit->Create(Host(), ui::Rect(0, 0, 320, 200), 7, others));
        units_.push_back(std::move(unit));
        return *units_.back();
    }
    std::vector<std::unique_ptr<CQXAnalysisUnit>> units_;
};

// A created unit gets one more than the larger of its own counter value and the highest number in
// the list. If the probe has 4, counter is 5 and the first unit expects max(7, 5) + 1 = 8. The
// second took counter value 6 and has no others, so it expects 7: the 7 in the first list did not
// move the shared counter.
TEST_F(AnalysisUnitTest, ANewUnitIsNumberedAboveTheOthers) {
    CQXAnalysisUnit probe;
    const int counter = probe.GetUnitNumber() + 1;  // the next unit's counter value
    CQXAnalysisUnit& unit = Unit({1, 2, 7});
    EXPECT_EQ(unit.GetUnitNumber(), std::max(7, counter) + 1);
    CQXAnalysisUnit& alone = Unit({});
    EXPECT_EQ(alone.GetUnitNumber(), counter + 2);
}

// The second argument of OnUnitCommand is the Ctrl state. Without it the new content takes the
// place of the shown one and the count stays at 1; with it the content is added and the count
// becomes 2.
TEST_F(AnalysisUnitTest, ContentsReplaceEachOtherUnlessCtrlIsHeld) {
    CQXAnalysisUnit& unit = Unit();
    EXPECT_EQ(unit.GetTitleText(), "");
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(unit.m_hWnd), PicturePath("analysis_unit_empty"));
    EXPECT_EQ(unit.OnUnitCommand(kInsertQuoteTableId, false), 1);
    EXPECT_EQ(unit.ViewCount(), 1);
    EXPECT_EQ(unit.OnUnitCommand(kInsertTradeDetailId, false), 1);
    EXPECT_EQ(unit.ViewCount(), 1);
    EXPECT_EQ(unit.GetTitleText(), FindInsertContentItem(kInsertTradeDetailId)->text);
    EXPECT_EQ(unit.OnUnitCommand(kInsertPriceTableId, true), 1);
    EXPECT_EQ(unit.ViewCount(), 2);
    // An unknown command id must return 0 and leave the contents as they are, even with Ctrl held.
    EXPECT_EQ(unit.OnUnitCommand(99999, true), 0);
    EXPECT_EQ(unit.ViewCount(), 2);
    // The caption band names the unit while links are set.
    unit.ModifyStyle(0, kUnitCaption);
    EXPECT_EQ(unit.GetTitleText(), "分析单元：" + std::to_string(unit.GetUnitNumber()));
    unit.OnUnitCommand(kUnitCloseCommand, false);
    EXPECT_EQ(unit.ViewCount(), 1);
}

// The unit is made directly instead of through Unit(), so makeContent keeps its default and the
// content is a real page. As a local it is gone before TearDown runs.
TEST_F(AnalysisUnitTest, AQuoteTableContentIsAPageWithItsTable) {
    CQXAnalysisUnit unit;
    ASSERT_TRUE(unit.Create(Host(), ui::Rect(0, 0, 320, 200), 8));
    ASSERT_EQ(unit.OnUnitCommand(kInsertQuoteTableId, false), 1);
    auto* page = dynamic_cast<CViewCutPage*>(unit.GetCurrentView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetHostedClass(), FindInsertContentItem(kInsertQuoteTableId)->viewClass);
    EXPECT_NE(page->GetTable(), nullptr);
}

TEST_F(AnalysisUnitTest, LocksToggleAndTellTheSplitter) {
    CQXAnalysisUnit& unit = Unit();
    std::vector<std::pair<bool, bool>> told;
    // The first value tells width (true) from height (false), the second whether the lock is now
    // on.
    unit.splitterLock = [&](bool width, bool locked) { told.emplace_back(width, locked); };
    unit.OnUnitCommand(kUnitLockWidthCommand, false);
    EXPECT_TRUE(unit.IsSizeLocked());
    unit.OnUnitCommand(kUnitLockWidthCommand, false);
    EXPECT_FALSE(unit.IsSizeLocked());
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}}));
    unit.OnUnitCommand(kUnitLockCommand, false);
    EXPECT_TRUE(unit.GetStyle() & kUnitLocked);
    unit.OnUnitCommand(kUnitLockHeightCommand, false);
    EXPECT_TRUE(unit.GetStyle() & kUnitHeightLocked);
    EXPECT_TRUE(unit.IsHeightLocked());
    // The width lock was switched off again above, so this also shows that kUnitLocked alone does
    // not count as a width lock.
    EXPECT_FALSE(unit.IsWidthLocked());
    EXPECT_EQ(told.back(), std::make_pair(false, true));
}

// A content that notes the wheel turns it gets.
class WheelProbe : public ui::Window {
  public:
    int turns = 0;
    // The turn goes on to the parent, which is the unit that forwarded it. The count of exactly 1
    // at the end of the test shows that the unit does not send it back down in a loop.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        // Like a window without a wheel of its own, it passes the turn on to its parent.
        if (message == ui::WM_MOUSEWHEEL) ++turns;
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

TEST_F(AnalysisUnitTest, TheStripSitsWhereTheStyleSaysAndTheWheelReachesTheShownContent) {
    CQXAnalysisUnit& unit = Unit();
    WheelProbe* probe = nullptr;
    unit.makeContent = [&](ui::Window*, const TavSplitModule&) {
        auto window = std::make_unique<WheelProbe>();
        // Overwritten for each content made, so after two inserts it points to the second one,
        // which is shown.
        probe = window.get();
        return window;
    };
    ASSERT_EQ(unit.OnUnitCommand(kInsertQuoteTableId, false), 1);
    // One content: no strip, the content fills the unit.
    EXPECT_FALSE(unit.GetStyle() & kUnitTabsShown);
    ui::Rect rect;
    unit.GetCurrentView()->GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates; they are turned into the unit's own so that they can
    // be compared with the 320 by 200 area.
    unit.ScreenToClient(&rect);
    EXPECT_EQ(rect, ui::Rect(0, 0, 320, 200));
    ASSERT_EQ(unit.OnUnitCommand(kInsertTradeDetailId, true), 1);
    ASSERT_TRUE(unit.GetStyle() & kUnitTabsShown);
    ui::Rect wanted;
    ASSERT_TRUE(unit.GetTabStrip()->GetStripRect(&wanted));
    const int h = wanted.Height();
    ASSERT_GT(h, 0);

    struct Case {
        uint32_t remove, add;
        uint64_t options;
        ui::Rect content;
        int stripTop;
    };
    // New units have it on top; the display option leaves it to the page's general layout,
    // which puts it on the same side.
    EXPECT_TRUE(unit.GetStyle() & kUnitTabsOnTop);
    // The cases build on each other's style: the first removes the default top bit, the second
    // sets it, the third removes it again with the display option on. With a strip 20 high, a
    // bottom strip starts at 180 and the content spans 0 to 180; a top strip starts at 0 and the
    // content spans 20 to 200.
    const Case cases[] = {
        {kUnitTabsOnTop, 0, 0, ui::Rect(0, 0, 320, 200 - h), 200 - h},
        {0, kUnitTabsOnTop, 0, ui::Rect(0, h, 320, 200), 0},
        {kUnitTabsOnTop, 0, kChartOptionTabStripDisplay, ui::Rect(0, 0, 320, 200 - h), 200 - h},
    };
    uint64_t& options = GetPublicData()->chartOptions;
    // The options are shared by the whole program, so they are put back after the loop for the
    // tests that follow.
    const uint64_t saved = options;
    for (const Case& c : cases) {
        options = c.options;
        unit.ModifyStyle(c.remove, c.add);
        unit.GetCurrentView()->GetWindowRect(&rect);
        unit.ScreenToClient(&rect);
        EXPECT_EQ(rect, c.content) << c.remove << " " << c.add;
        ui::Rect strip;
        unit.GetTabStrip()->GetWindowRect(&strip);
        unit.ScreenToClient(&strip);
        EXPECT_EQ(strip.top, c.stripTop);
        EXPECT_EQ(strip.Height(), h);
        EXPECT_TRUE(unit.GetTabStrip()->IsWindowVisible());
        EXPECT_EQ(unit.TabsOnTop(), (unit.GetStyle() & kUnitTabsOnTop) != 0);
    }
    options = saved;

    // The wheel over the unit turns the shown content (the second one).
    ASSERT_NE(probe, nullptr);
    unit.SendMessage(ui::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(probe->turns, 1);
}

// Units in the program: their contents are pages with regions and tables of their own.
class LiveAnalysisUnitTest : public AnalysisUnitTest {
  protected:
    void SetUp() override {
        AnalysisUnitTest::SetUp();
        RegisterFindableGoldMarket();
        InstallChartRegions();
    }
    // The base teardown destroys the units first, so no page is left when the bourses are freed.
    void TearDown() override {
        AnalysisUnitTest::TearDown();
        FreeAllBourses();
    }
    CQXAnalysisUnit& LiveUnit() {
        auto unit = std::make_unique<CQXAnalysisUnit>();
        unit->currentInstrument = [] { return std::optional<CodeInfo>(CodeInfo(0x6101, "AU9999")); };
        EXPECT_TRUE(unit->Create(Host(), ui::Rect(0, 0, 480, 300), 7));
        units_.push_back(std::move(unit));
        return *units_.back();
    }
    // Null when the shown content is not a page.
    static CViewCutPage* Shown(CQXAnalysisUnit& unit) {
        return dynamic_cast<CViewCutPage*>(unit.GetCurrentView());
    }
    QuietSettingsHost settingsHost_;
};

TEST_F(LiveAnalysisUnitTest, ContentsShowTheirChartOrTableForTheFramesInstrument) {
    CQXAnalysisUnit& unit = LiveUnit();
    // 日线图: the K-line of the frame's instrument, in a region of the content's own.
    ASSERT_EQ(unit.OnUnitCommand(40536, false), 1);
    CViewCutPage* kline = Shown(unit);
    ASSERT_NE(kline, nullptr);
    auto* region = dynamic_cast<PageChartRegion*>(kline->GetRegion());
    ASSERT_NE(region, nullptr);
    EXPECT_NE(region->Region(), nullptr);
    EXPECT_EQ(kline->GetViewType(), kTechAnalysisViewType);
    EXPECT_EQ(kline->GetPageParam().code.GetCode(), "AU9999");
    EXPECT_TRUE(kline->TestViewStyle(kViewStyleCombined));
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(unit.m_hWnd), PicturePath("analysis_unit_kline"));

    // The market's index analysis keeps its own index; a list is a table window.
    ASSERT_EQ(unit.OnUnitCommand(40537, true), 1);
    EXPECT_EQ(Shown(unit)->GetPageParam().code.GetCode(), "1A0001");
    ASSERT_EQ(unit.OnUnitCommand(kInsertQuoteTableId, true), 1);
    EXPECT_NE(Shown(unit)->GetTable(), nullptr);
    EXPECT_EQ(Shown(unit)->GetRegion(), nullptr);
    // The right panel: the region manager of the instrument.
    ASSERT_EQ(unit.OnUnitCommand(40541, false), 1);
    auto* right = dynamic_cast<PageChartRegion*>(Shown(unit)->GetRegion());
    ASSERT_NE(right, nullptr);
    EXPECT_NE(dynamic_cast<CCutRMainManager*>(right->Region()), nullptr);
    EXPECT_EQ(unit.ViewCount(), 3);
}

TEST_F(AnalysisUnitTest, ARightClickOnATabOpensTheStripsMenuBesideIt) {
    CQXAnalysisUnit& unit = Unit();
    ASSERT_EQ(unit.OnUnitCommand(kInsertQuoteTableId, false), 1);
    ASSERT_EQ(unit.OnUnitCommand(kInsertTradeDetailId, true), 1);
    int shown = 0;
    // Counts the menu instead of tracking it; returning 0 means no entry was picked, so no menu
    // command changes the contents.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall&) -> ui::UINT {
        ++shown;
        return 0;
    });
    TabNotifyRecord onTab{1, unit.GetTabStrip()};  // the strip names the tab shown before
    unit.SendMessage(TabRightUpMessage(), 0, ui::PackPtr(&onTab));
    ui::test::SetMenuTrackHook(nullptr);
    EXPECT_EQ(shown, 1);
    // An item's data holds its content window, so this checks that the first tab's content is the
    // shown one after the click.
    EXPECT_EQ(unit.GetCurrentView(), static_cast<ui::Window*>(unit.GetTabStrip()->GetItemPtr(0)->data));
}

}  // namespace
}  // namespace pagestest
