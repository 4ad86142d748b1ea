/*
 * Checks two pure helpers, one numbering equal tab titles and one moving an index after a tab is
 * deleted.
 */
#include "pages/tab_titles.h"

#include <gtest/gtest.h>

namespace {

TEST(TabTitles, SameTitlesAreNumberedAndOthersKeepTheirText) {
    std::vector<std::string> tabs = {"黄金现货交易", "报价"};
    EXPECT_EQ(AddNumberedTabTitle(&tabs, "黄金现货"), "黄金现货");  // a longer title is another
    EXPECT_EQ(tabs[0], "黄金现货交易");
    tabs.push_back("黄金现货");
    EXPECT_EQ(AddNumberedTabTitle(&tabs, "黄金现货"), "黄金现货:2");
    EXPECT_EQ(tabs[2], "黄金现货:1");
    tabs.push_back("黄金现货:2");
    EXPECT_EQ(AddNumberedTabTitle(&tabs, "黄金现货"), "黄金现货:3");
    EXPECT_EQ(tabs[3], "黄金现货:2");
    EXPECT_EQ(tabs[0], "黄金现货交易");
}

TEST(TabTitles, IndexesFollowADeletedTab) {
    // The last argument fits the count left after the deletion: with 3 left, index 3 holds
    // nothing, hence -1 in the fourth check.
    EXPECT_EQ(IndexAfterDelete(3, 1, 4), 2);
    EXPECT_EQ(IndexAfterDelete(0, 1, 4), 0);
    EXPECT_EQ(IndexAfterDelete(1, 1, 4), 1);  // the next tab takes the deleted one's place
    EXPECT_EQ(IndexAfterDelete(3, 3, 3), -1);
    EXPECT_EQ(IndexAfterDelete(-1, 0, 2), -1);
}

}  // namespace
