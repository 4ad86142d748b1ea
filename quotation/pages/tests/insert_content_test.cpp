#include "pages/insert_content.h"

#include <gtest/gtest.h>

#include <set>

#include "pages/page_menus.h"
#include "ui/menu.h"
#include "ui/test_driver.h"

namespace {

TEST(InsertContent, ItemsInOrderWithIdsOfTheirOwn) {
    ui::test::InitHeadless();
    ui::Menu popup;
    popup.CreatePopupMenu();
    BuildInsertContentMenu(&popup);
    const char* expected[] = {"行情报价表", "走势图",   "多日分时图", "日线图",
                              "大盘分析",   "成交明细表", "股票信息",   "港股信息",
                              "股证信息",   "期货信息",   "外汇信息",   "黄金信息"};
    ASSERT_EQ(popup.GetMenuItemCount(), int(std::size(expected)));
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        std::string text;
        popup.GetMenuString(ui::UINT(i), text, ui::MF_BYPOSITION);
        EXPECT_EQ(text, expected[i]);
    }
    // Every command item names one content: the gold panels no longer take the detail ids.
    std::vector<OutMenuInfo> entries;
    ASSERT_TRUE(CollectMenuEntries(&entries, &popup, 0, false));
    for (const OutMenuInfo& e : entries) {
        if (e.id <= 0) continue;
        const TavSplitModule* item = FindInsertContentItem(e.id);
        ASSERT_NE(item, nullptr) << e.id;
        EXPECT_EQ(item->text, e.text) << e.id;
    }
    EXPECT_EQ(FindInsertContentItem(kInsertTradeDetailId)->viewClass, "CViewDetail");
    EXPECT_EQ(FindInsertContentItem(kInsertPriceTableId)->text, "分价表");
    EXPECT_EQ(FindInsertContentItem(kInsertGoldLongShortId)->source.kind, 40028);
    EXPECT_EQ(FindInsertContentItem(kInsertGoldPopupId)->text, "黄金信息");
    EXPECT_EQ(FindInsertContentItem(40594)->source.code.marketType, 0x6100);
    EXPECT_EQ(FindInsertContentItem(40537)->source.code.GetCode(), "1A0001");
    EXPECT_EQ(FindInsertContentItem(40535), nullptr);
    // A panel shared by several markets is one item whichever sub-menu it came from, named as
    // the right tab strip names the panel.
    const TavSplitModule* trades = FindInsertContentItem(40542);
    ASSERT_NE(trades, nullptr);
    EXPECT_EQ(trades->viewClass, "CViewRight");
    EXPECT_EQ(trades->source.kind, 40010);
    EXPECT_EQ(trades->text, "分笔明细");
    EXPECT_EQ(FindInsertContentItem(40556)->text, "买-号");
}

}  // namespace
