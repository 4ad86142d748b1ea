// The chart menu over the program's regions: the K-line names the return item, the intraday
// chart marks the days it shows in its menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_menus.h"
#include "pages/page_template.h"
#include "program_pages_fixture.h"
#include "regions/stock_trend.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/test_driver.h"

namespace {

// Shows chart menus over the program's pages and keeps a copy of the entries each one held. The
// track hook takes the place of the user's choice, and Item looks an entry up afterwards by the
// number of the menu, counted from 0 in the order shown, and its command id.
class CutPageChartMenusTest : public pagestest::ProgramPagesTest {
  protected:
    void SetUp() override {
        ProgramPagesTest::SetUp();
        // The hook captures this, so TearDown must take it out before the fixture is gone.
        // Answering 0 means that no command was picked, so showing a menu runs none.
        ui::test::SetMenuTrackHook([this](const ui::test::MenuTrackCall& call) {
            std::vector<OutMenuInfo> items;
            CollectMenuEntries(&items, ui::Menu::FromHandle(call.menu), 0, false);
            menus_.push_back(items);
            return ui::UINT(0);
        });
    }
    void TearDown() override {
        ui::test::SetMenuTrackHook(nullptr);
        ProgramPagesTest::TearDown();
    }
    const OutMenuInfo* Item(size_t menu, int id) const {
        // A menu number that was not shown makes at() throw, which fails the test; a missing id
        // gives null.
        for (const OutMenuInfo& item : menus_.at(menu))
            if (item.id == id) return &item;
        return nullptr;
    }
    std::vector<std::vector<OutMenuInfo>> menus_;
    PagesStockPageHost pages_;
};

TEST_F(CutPageChartMenusTest, TheRegionsAdjustTheChartMenu) {
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    std::strcpy(gold.name, "黄金9999");
    ui::Window* frame = pages_.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(pages_.ShowStock(frame, &gold, 0, {}));
    CViewCutPage* cell = FindChartCell(*dynamic_cast<CChildFrame*>(frame)->GetPagePane());
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(GetChartRegion(*cell)->Kind(), RegionKind::TechAnalysis);
    ui::Rect client;
    cell->GetClientRect(&client);
    const ui::Point at = client.CenterPoint();

    // The K-line, not zoomed: "返回".
    ASSERT_EQ(cell->ShowChartMenu(0, at.x, at.y, 0), 1);
    ASSERT_EQ(menus_.size(), 1u);
    ASSERT_NE(Item(0, 30020), nullptr);
    EXPECT_STREQ(Item(0, 30020)->text, "返回(&B)");

    // The intraday chart of the last days marks the item of its days in the trend menu.
    cell->HandleKeyDown(ui::VK_F5);
    ASSERT_EQ(GetChartRegion(*cell)->Kind(), RegionKind::Trend);
    auto* trend = dynamic_cast<CCutStockTrend*>(GetChartRegion(*cell)->Region());
    ASSERT_NE(trend, nullptr);
    cell->HandleKeyDown(ui::VK_DOWN);
    ASSERT_TRUE(trend->IsMultiDay());
    ui::Menu bar;
    ASSERT_TRUE(bar.LoadMenu(24301));
    ui::Menu* menu = bar.GetSubMenu(0);
    ASSERT_NE(menu, nullptr);
    // The region marks a newly loaded menu here, so no mark from an earlier showing can be in it.
    GetChartRegion(*cell)->UpdateMenu(menu);
    std::vector<OutMenuInfo> items;
    CollectMenuEntries(&items, menu, 0, false);
    // The item for n days has the id kCmdTrendDaysBase + n: a chart going 3 days back expects its
    // mark on base + 3. Today's item and the one after the shown item are looked at too, so a mark
    // set one off or a second mark fails the test.
    const int shown = int(kCmdTrendDaysBase) + trend->GetDaysBack();
    for (int id : {int(kCmdTrendToday), shown, shown + 1}) {
        const auto item = std::find_if(items.begin(), items.end(),
                                       [id](const OutMenuInfo& i) { return i.id == id; });
        ASSERT_NE(item, items.end()) << id;
        EXPECT_EQ((item->state & ui::MF_CHECKED) != 0, id == shown) << id;
    }
}

}  // namespace
