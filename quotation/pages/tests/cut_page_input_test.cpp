/*
 * Exercises a cut page through the messages and calls its window gets: the switch timer, pan mode,
 * quick kinds, the wheel and mouse moves, plus what title, help and readiness make of the page's
 * kind. The fixture puts a chart on the top page and attaches a recording host; a test then drives
 * the page and reads the result from the page's parameter, the host's records or the region's
 * counters. Timer and wheel results are read only after the message queue has been pumped.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "chart/public_data.h"
#include "pages/cut_page.h"
#include "pages_fixture.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace pagestest {
namespace {

// Gives the same instrument for whatever kind is asked, so only the parameter's word tells which
// index page is showing.
struct IndexHost : CutPageHost {
    std::optional<CodeInfo> IndexInstrument(int32_t) override { return CodeInfo(0x1100, "1A0001"); }
    void ShowPanModeNotice() override { ++notices; }
    void SendFrameCommand(ui::UINT id) override { commands.push_back(id); }
    // No key counts as held, so the real keyboard cannot change a result.
    bool IsKeyDown(int) override { return false; }
    int notices = 0;
    std::vector<ui::UINT> commands;
};

class CutPageInputTest : public PagesTest {
  protected:
    // The word and the view type are passed separately and not checked against each other, so the
    // caller must pair them, as 17 with 6. EXPECT is used because a gtest ASSERT cannot return
    // from a function that has a result.
    CViewCutPage* Chart(int32_t kind, uint32_t viewType) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        StockSourceItem s;
        s.word = kind;
        s.kind = 6;
        s.code = CodeInfo(0x5100, "AU9999");
        std::strcpy(s.name, "黄金9999");
        EXPECT_TRUE(page->ShowChart(viewType, s, content_.MakeRegion(viewType, s)));
        return page;
    }
    // The cast is unchecked: call it only for a page whose region came from Chart.
    TestRegion* Region(CViewCutPage* page) { return static_cast<TestRegion*>(page->GetRegion()); }
    // gtest builds a new fixture for each test, so the notices and commands start empty.
    IndexHost host;
};

TEST_F(CutPageInputTest, TheAutomaticSwitchTurnsThePageAsPageDown) {
    CViewCutPage* page = Chart(17, 6);
    TavSettingProperty* period = GetPublicData()->GetSetting(kAutoSwitchSetting);
    ASSERT_NE(period, nullptr);
    for (const char* text : {"0", ""}) {
        period->value = text;
        page->SetAutoSwitchTimer(true);
        EXPECT_EQ(period->value, "1") << "'" << text << "'";  // a second, written back
    }
    // The wait ends as soon as the kind leaves 17, so one turn is seen before the next second can
    // add another.
    EXPECT_TRUE(ui::test::PumpUntil([&] { return page->GetPageParam().word != 17; }, 2500));
    EXPECT_EQ(page->GetPageParam().word, 19);  // 17 -> 19, as PgDn goes
    page->SetAutoSwitchTimer(false);
    const int32_t kind = page->GetPageParam().word;
    // The condition is never true, so this pumps for the full 1300 ms, longer than the one-second
    // period: a timer still running would turn the page.
    ui::test::PumpUntil([] { return false; }, 1300);
    EXPECT_EQ(page->GetPageParam().word, kind);
    // A page without a chart has no switch.
    CViewCutPage* empty = TopPage();
    empty->SetAutoSwitchTimer(true);
    EXPECT_FALSE(empty->IsAutoSwitching());
}

TEST_F(CutPageInputTest, PanModeMessageTogglesTheRegionsPanMode) {
    CViewCutPage* page = Chart(kKindTechnical, 4);
    page->SendMessage(kPanModeMessage, kPanModeToggle, 0);
    EXPECT_TRUE(page->IsPanning());
    EXPECT_EQ(host.notices, 1);
    // No drawing while panning: the page says so and keeps no tool.
    std::vector<std::string> boxes;
    // The hook answers the box in place of a user. It holds a reference to the local list, so it
    // must be removed before the test ends.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    page->SendMessage(ui::WM_COMMAND, 30095, 0);
    ui::test::SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"在平移状态下不能画线!"});
    EXPECT_EQ(page->GetObjects().GetDrawTool(), 0);
    // Esc is not the page's while it pans; the toggle ends it.
    page->SendMessage(kPanModeMessage, kPanModeToggle, 0);
    EXPECT_FALSE(page->IsPanning());
    // Still one: the notice comes on entering pan mode, not on leaving it.
    EXPECT_EQ(host.notices, 1);

    // Quick kinds run their page commands; unknown kinds nothing.
    page->SendMessage(kQuickKindMessage, 5, 0);
    page->SendMessage(kQuickKindMessage, 4, 0);
    EXPECT_EQ(host.commands, std::vector<ui::UINT>{26201});
}

TEST_F(CutPageInputTest, TheWheelTurnsChartPagesAndIsForwardedOnce) {
    CViewCutPage* page = Chart(17, 6);
    ui::Rect rect;
    page->GetWindowRect(&rect);
    // Wheel messages carry screen coordinates, hence the window rectangle; the casts keep the low
    // 16 bits even of a negative coordinate.
    const ui::LPARAM at = ui::MAKELPARAM(uint16_t(rect.left + 5), uint16_t(rect.top + 5));
    // One notch down: PgDn.
    page->SendMessage(ui::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, uint16_t(-ui::WHEEL_DELTA)), at);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(page->GetPageParam().word, 19);
    // A forwarded one (marker 0xF000) is handled here and not forwarded again.
    page->SendMessage(ui::WM_MOUSEWHEEL,
                      ui::MAKEWPARAM(uint16_t(kWheelForwarded), uint16_t(ui::WHEEL_DELTA)), at);
    ui::test::PumpUntilIdle(200);
    // One notch up undoes the step: 19 -> 17.
    EXPECT_EQ(page->GetPageParam().word, 17);
}

TEST_F(CutPageInputTest, TitleHelpAndReadinessFollowTheKind) {
    CViewCutPage* page = Chart(kKindTrend, 3);
    EXPECT_EQ(page->GetPageTitle(), " 黄金9999-AU9999 分时走势 ");
    struct Case {
        int32_t kind;
        int help;
    } cases[] = {{36, 30863},  {105, 30863}, {96, 30864},  {113, 30864}, {115, 30864},
                 {130, 30862}, {133, -1},    {144, 30862}, {272, 30862}, {17, -1}};
    for (const Case& c : cases) {
        // Starts from the current parameter, so only the kind differs between cases.
        StockSourceItem s = page->GetPageParam();
        s.word = c.kind;
        page->ApplyPageParam(s);
        EXPECT_EQ(page->GetHelpCommandId(), c.help) << c.kind;
    }
    // The top page is always ready; a chart pane waits, a table pane is.
    CViewCutPage* top = TopPage();
    ASSERT_TRUE(top->SplitPage(SplitKind::kRows));
    EXPECT_TRUE(top->IsPaneReady());
    StockSourceItem s;
    s.word = kKindTrend;
    ASSERT_TRUE(top->GetFirstPane()->ShowChart(3, s, content_.MakeRegion(3, s)));
    s.word = 130;
    ASSERT_TRUE(top->GetSecondPane()->ShowTable(1, s, "CViewReport"));
    EXPECT_FALSE(top->GetFirstPane()->IsPaneReady());
    EXPECT_TRUE(top->GetSecondPane()->IsPaneReady());
    EXPECT_EQ(top->GetSecondPane()->GetTopCutPage(), top);
}

TEST_F(CutPageInputTest, AMoveToTheSamePointCountsOnlyAfterADoubleClick) {
    CViewCutPage* page = Chart(kKindTechnical, 5);
    TestRegion* region = Region(page);
    ASSERT_NE(region, nullptr);
    const ui::LPARAM at = ui::MAKELPARAM(30, 40);
    page->SendMessage(ui::WM_MOUSEMOVE, 0, at);
    page->SendMessage(ui::WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(region->moves, 1);
    // The second move to (30, 40) was dropped, leaving the count at 1; after the double click the
    // same point counts again, making 2.
    page->SendMessage(ui::WM_LBUTTONDBLCLK, 0, at);
    page->SendMessage(ui::WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(region->moves, 2);
}

}  // namespace
}  // namespace pagestest
