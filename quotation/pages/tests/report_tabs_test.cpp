/*
 * Checks how report tabs are read from the shipped and the user's profile, grouped, queried and
 * saved. Both files must be written before Load, and a second config loaded at the end shows what
 * SaveGoldTabs left on disk.
 */
#include "pages/report_tabs.h"

#include "base/profile.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

using ReportTabsTest = PagesTest;

TEST_F(ReportTabsTest, GroupsFiltersAndTheUsersGoldTabs) {
    base::ProfileFile shipped(GetReportTabPath());
    shipped.WriteString("6000", "黄金现货", "82;;6100;6100;黄金");
    shipped.WriteString("黄金市场", "黄金延期", "82;6100;6101;黄金");
    // Too few fields for a tab, so this one never shows up in its group.
    shipped.WriteString("黄金市场", "两项", "82;6100");
    shipped.WriteString("国际市场", "伦敦金", "82,1;5100;5101;外盘");
    shipped.WriteString("国际市场", "纽约金", "82,;5100;5102;外盘");
    shipped.WriteString("沪深股票", "黄金延期", "83;1100;1101;股票");  // later: replaces
    base::ProfileFile(GetReportTabUsrPath()).WriteString("黄金市场", "黄金现货", "82;6100;6100;黄金");

    ReportTabConfig config;
    config.Load();
    EXPECT_EQ(config.GetGroupNames(),
              (std::vector<std::string>{"6000", "黄金市场", "国际市场", "沪深股票"}));
    const auto spot = config.Query(false, "6000");
    ASSERT_EQ(spot.size(), 1u);
    EXPECT_EQ(spot[0].tableKind, 0x82);
    EXPECT_EQ(spot[0].sourceKind, 0x6100);
    EXPECT_EQ(spot[0].market, 0x6100);
    EXPECT_TRUE(config.Query(false, "黄金市场").empty());  // its only tab moved to 沪深股票
    // No group has this name; the number finds the tabs whose source, 0x5100, lies in that
    // category.
    const auto world = config.Query(false, "5000");
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[0].title, "伦敦金");  // title order
    // Written as "82,1", which gives table kind 0, while "82," still gives 0x82.
    EXPECT_EQ(world[0].tableKind, 0);
    EXPECT_EQ(world[1].tableKind, 0x82);
    EXPECT_EQ(config.Query(true, "6000").size(), 1u);
    EXPECT_EQ(config.Query(true, "黄金市场").size(), 1u);

    config.SaveGoldTabs({"伦敦金", "不存在", "黄金现货"});
    const auto saved = config.Query(true, "黄金市场");
    // Three titles went in; the one that no tab has is dropped.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].group, "6000");
    ReportTabConfig again;
    again.Load();
    EXPECT_TRUE(again.ContainsTitle("伦敦金"));
    EXPECT_FALSE(again.ContainsTitle("不存在"));
    EXPECT_EQ(base::ProfileFile(GetReportTabUsrPath()).GetString("黄金市场", "黄金现货"),
              "82;6100;6100;黄金");
}

}  // namespace
}  // namespace pagestest
