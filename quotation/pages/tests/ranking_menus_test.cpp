/*
 * Checks the ranking menus from their stored records to the finished menu items. Records read from
 * the profile become numbered entries with check marks and column breaks, and these are put into a
 * menu that may already hold an earlier set. The later tests cover the market items of a bourse or
 * a category and the choice of the market or block that gets the check mark. Tests that register
 * the gold market free all bourses at their end.
 */
#include "pages/ranking_menus.h"

#include <cstring>

#include "base/app_profile.h"
#include "gold_market.h"
#include "pages_fixture.h"
#include "ui/menu.h"

namespace pagestest {
namespace {

// A second command of 0 makes a record of one item. strncpy pads a short text with NULs but adds
// none when the text fills its field.
RankingMenuItem Record(int column, int first, int second, const char* a, const char* b) {
    RankingMenuItem item;
    item.columnId = column;
    item.firstCommand = first;
    item.secondCommand = second;
    std::strncpy(item.firstText, a, sizeof item.firstText);
    std::strncpy(item.secondText, b, sizeof item.secondText);
    return item;
}

// Reads by position, so entries that share an id or have no text are listed too.
std::vector<std::string> MenuTexts(ui::Menu& menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        std::string text;
        menu.GetMenuString(ui::UINT(i), text, ui::MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

TEST(RankingMenu, ItemsAreNumberedAndCheckedByTheTablesRanking) {
    const std::vector<RankingMenuItem> items = {Record(10050, 27221, 27222, "涨幅排名", "跌幅排名"),
                                                Record(10060, 27223, 0, "量比排名", "")};
    // The 1 picks the second item of column 10050, the 0 further down its first. Numbers run on
    // across records: the first record takes 1 and 2, and the next, having one command, only 3.
    const auto descending = BuildRankingEntries(items, {10050, 1}, RankingForm::kPopup);
    ASSERT_EQ(descending.size(), 3u);
    EXPECT_EQ(descending[0].text, "1、涨幅排名");
    EXPECT_EQ(descending[1].text, "2、跌幅排名");
    EXPECT_EQ(descending[2].text, "3、量比排名");
    EXPECT_FALSE(descending[0].checked);
    EXPECT_TRUE(descending[1].checked);
    EXPECT_FALSE(descending[2].checked);
    EXPECT_TRUE(BuildRankingEntries(items, {10050, 0}, RankingForm::kPopup)[0].checked);
    for (const RankingEntry& e : BuildRankingEntries(items, {}, RankingForm::kPopup)) EXPECT_FALSE(e.checked);

    // A text that fills its field without a NUL, of double-byte characters, is cut cleanly.
    RankingMenuItem full = Record(1, 5, 0, "", "");
    // Copies two bytes at a time and leaves no NUL, so the text must be bounded by the size of its
    // field. Sixteen characters, 32 bytes, are expected back, with nothing of the x's that fill
    // the second text.
    for (size_t i = 0; i + 1 < sizeof full.firstText; i += 2) std::memcpy(full.firstText + i, "金", 2);
    std::memset(full.secondText, 'x', sizeof full.secondText);
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += "金";
    EXPECT_EQ(BuildRankingEntries({full}, {}, RankingForm::kPopup)[0].text, "1、" + sixteen);
}

TEST(RankingMenu, NewColumnsEveryTwentyAndFifteenRecords) {
    std::vector<RankingMenuItem> items;
    // Each record has two commands, so record k gives entries 2k and 2k + 1: entries 40 and 41
    // belong to k = 20, entries 30 and 31 to k = 15.
    for (int k = 0; k < 21; ++k) items.push_back(Record(k, 27221 + 2 * k, 27222 + 2 * k, "升", "降"));
    const auto popup = BuildRankingEntries(items, {}, RankingForm::kPopup);
    // Record 21 (k = 20): its first item starts a column with a bar, its second none.
    EXPECT_EQ(popup[40].breakFlags, ui::MF_MENUBARBREAK | ui::MF_MENUBREAK);
    EXPECT_EQ(popup[41].breakFlags, 0u);
    // Record 16 (k = 15): both items start a column in the second form only.
    EXPECT_EQ(popup[30].breakFlags, 0u);
    EXPECT_EQ(popup[31].breakFlags, ui::MF_MENUBREAK);
    // The inserted form breaks at the sixteenth record for both items and, unlike the popup, not
    // at the twenty-first.
    const auto inserted = BuildRankingEntries(items, {}, RankingForm::kInserted);
    EXPECT_EQ(inserted[30].breakFlags, ui::MF_MENUBREAK);
    EXPECT_EQ(inserted[31].breakFlags, ui::MF_MENUBREAK);
    EXPECT_EQ(inserted[40].breakFlags, 0u);
}

using RankingMenuTest = PagesTest;

TEST_F(RankingMenuTest, TheInsertedFormReplacesItsItemsEachTime) {
    const std::vector<RankingMenuItem> items = {Record(10050, 27221, 27222, "涨幅排名", "跌幅排名")};
    ui::Menu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(ui::MF_STRING, 100, "前");
    menu.AppendMenu(ui::MF_STRING, 27221, "排名");
    menu.AppendMenu(ui::MF_STRING, 101, "后");
    // The second round starts from the menu the first one left. Equal texts and a count of 5 in
    // both show that the earlier items were taken out before the new ones went in.
    for (int round = 0; round < 2; ++round) {
        MenuUpdate update{&menu, 27221, 1, 0};
        EXPECT_EQ(ShowRankingMenu(0, 0, nullptr, &update, {}, items), 1);
        EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"前", "1、涨幅排名", "", "2、跌幅排名", "后"}))
            << round;
        EXPECT_EQ(update.indexMax, 5u);
    }
    // With no menu in the update there is nothing to fill, and the answer is 0.
    MenuUpdate noMenu;
    EXPECT_EQ(ShowRankingMenu(0, 0, nullptr, &noMenu, {}, items), 0);
}

TEST_F(RankingMenuTest, RecordsComeFromTheProfileInKeyOrder) {
    const std::string path = base::ProgramFolder() + "Setting\\pages.ini";
    const RankingMenuItem a = Record(1, 27221, 27222, "甲", "乙");
    const RankingMenuItem b = Record(2, 27223, 0, "丙", "");
    // Key 2 is written before key 1 and its record is expected first, so the keys are not sorted
    // by number.
    GetApplicationProfile()->WriteProfileBinary(kRankingSection, "2", &b, sizeof b);
    GetApplicationProfile()->WriteProfileBinary(kRankingSection, "1", &a, sizeof a);
    // Too short to be a record: it is left out, and two of the three keys come back.
    GetApplicationProfile()->WriteProfileString(kRankingSection, "bad", "ABCD");
    const auto items = ReadRankingItems(path);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].columnId, 2);
    EXPECT_EQ(items[1].columnId, 1);
    bool second = false;
    // The result points into items, so the vector must outlive it. Command 27222 is the second of
    // its record, which sets the flag.
    EXPECT_EQ(FindRankingItem(items, 27222, &second), &items[1]);
    EXPECT_TRUE(second);
    // Record b holds 0 as its second command, yet 0 must not find it: there it means that the item
    // is absent.
    EXPECT_EQ(FindRankingItem(items, 0, &second), nullptr);
}

TEST_F(RankingMenuTest, MarketItemsOfABourseAndACategory) {
    RegisterGoldMarket();
    ui::Menu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_TRUE(AppendMarketTypeItems(&menu, 0x6100, 0x6102));
    EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"现货", "延期"}));
    EXPECT_EQ(menu.GetMenuItemID(0), 26701u);
    EXPECT_EQ(menu.GetMenuState(26702, ui::MF_BYCOMMAND) & ui::MF_CHECKED, ui::MF_CHECKED);
    ui::Menu only;
    ASSERT_TRUE(only.CreatePopupMenu());
    // The last argument lists markets to leave out: without 0x6101 only the second one remains.
    EXPECT_TRUE(AppendMarketTypeItems(&only, 0x6100, 0, {0x6101}));
    EXPECT_EQ(MenuTexts(only), (std::vector<std::string>{"延期"}));
    EXPECT_FALSE(AppendMarketTypeItems(&only, 0x2100, 0));

    ui::Menu category;
    ASSERT_TRUE(category.CreatePopupMenu());
    EXPECT_EQ(AppendCategoryMarketItems(&category, 0x6000, true, true, true), 2);
    EXPECT_EQ(category.GetMenuState(0, ui::MF_BYPOSITION) & ui::MF_MENUBARBREAK, ui::MF_MENUBARBREAK);
    ui::Menu none;
    ASSERT_TRUE(none.CreatePopupMenu());
    // The count is 0 although the menu gets one item, a placeholder; callers cannot take the count
    // for the number of menu items.
    EXPECT_EQ(AppendCategoryMarketItems(&none, 0x2000, false, false, false), 0);
    EXPECT_EQ(MenuTexts(none), (std::vector<std::string>{"无"}));
    FreeAllBourses();
}

TEST(RankingMenu, ThePagesMarketOrBlockCarriesTheCheckMark) {
    struct Case {
        int32_t kind;
        uint16_t market;
        const char* name;
        uint16_t markedMarket;
        const char* markedBlock;
    };
    // A mark is either a market or a block: 0xFFFF stands for no market, an empty text for no
    // block. Kinds 0x8200 and 0x0200 carry the same name but only the first marks it, so the kind
    // decides and not the name.
    const Case cases[] = {
        {0x8100, 0x6102, "延期", 0x6102, ""},
        {0x0100, 0x6101, "现货", 0x6101, ""},
        {0x8200, 0x1101, "自选股", 0xFFFF, "自选股"},
        {0x8300, 0x1101, "黄金概念", 0xFFFF, "黄金概念"},
        {0x0200, 0x1101, "自选股", 0xFFFF, ""},  // a block list of another kind marks nothing
        {0x8700, 0x6101, "条件选股", 0xFFFF, ""},
    };
    for (const Case& c : cases) {
        StockSourceItem item;
        item.kind = c.kind;
        item.code.marketType = c.market;
        std::strncpy(item.name, c.name, sizeof item.name - 1);
        const MarketBlockMark mark = MarkOfPageItem(&item);
        EXPECT_EQ(mark.market, c.markedMarket) << std::hex << c.kind;
        EXPECT_EQ(mark.block, c.markedBlock) << std::hex << c.kind;
    }
    EXPECT_EQ(MarkOfPageItem(nullptr).market, 0xFFFF);
}

}  // namespace
}  // namespace pagestest
