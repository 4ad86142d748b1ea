#include "pages/tab_titles.h"

#include <gtest/gtest.h>

namespace {

TEST(TabTitles, SameTitlesAreNumberedAndOthersKeepTheirText) {
    std::vector<std::string> tabs = {"上海黄金交易", "报价"};
    EXPECT_EQ(AddNumberedTabTitle(&tabs, "上海黄金"), "上海黄金");  // a longer title is another
    EXPECT_EQ(tabs[0], "上海黄金交易");
    tabs.push_back("上海黄金");
    EXPECT_EQ(AddNumberedTabTitle(&tabs, "上海黄金"), "上海黄金:2");
    EXPECT_EQ(tabs[2], "上海黄金:1");
    tabs.push_back("上海黄金:2");
    EXPECT_EQ(AddNumberedTabTitle(&tabs, "上海黄金"), "上海黄金:3");
    EXPECT_EQ(tabs[3], "上海黄金:2");
    EXPECT_EQ(tabs[0], "上海黄金交易");
}

TEST(TabTitles, IndexesFollowADeletedTab) {
    EXPECT_EQ(IndexAfterDelete(3, 1, 4), 2);
    EXPECT_EQ(IndexAfterDelete(0, 1, 4), 0);
    EXPECT_EQ(IndexAfterDelete(1, 1, 4), 1);  // the next tab takes the deleted one's place
    EXPECT_EQ(IndexAfterDelete(3, 3, 3), -1);
    EXPECT_EQ(IndexAfterDelete(-1, 0, 2), -1);
}

}  // namespace
