/*
 * Checks how a block catalog becomes menu items and how a command id leads back to its block. The
 * fixture writes block names into the definition files, ReadBlockCatalog reads them,
 * AppendBlockMenu numbers them and ResolveBlockCommand turns an id back into name and group. Menu
 * and resolver have to count blocks in the same order and stop at the same caps, because a chosen
 * item carries nothing but its id. The last test covers the two text helpers, one for tab values
 * and one for block file paths.
 */
#include "pages/block_menus.h"

#include "base/profile.h"
#include "chart/block_files.h"
#include "pages_fixture.h"
#include "ui/menu.h"

namespace pagestest {
namespace {

class BlockMenusTest : public PagesTest {
  protected:
    // The block names are the keys and their values stay empty; names are the prefix with a number
    // from 1, such as 甲1 to 甲3.
    void WriteGroup(const std::string& section, int count, const char* prefix) {
        base::MakePath(GetBlockFolder());
        base::ProfileFile defs(GetBlockDefPath());
        for (int i = 0; i < count; ++i)
            defs.WriteString(section, std::string(prefix) + std::to_string(i + 1), "");
    }
    // Separators are skipped, so a list compares directly with the expected command ids.
    static std::vector<ui::UINT> Ids(const ui::Menu& menu) {
        std::vector<ui::UINT> ids;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            if (!(menu.GetMenuState(ui::UINT(i), ui::MF_BYPOSITION) & ui::MF_SEPARATOR))
                ids.push_back(menu.GetMenuItemID(i));
        return ids;
    }
};

TEST_F(BlockMenusTest, EveryBlockKeepsTheIdOfItsPlaceInTheWholeList) {
    WriteGroup("A", 3, "甲");
    WriteGroup(kUserBlockSection, 2, "自");
    WriteGroup("B", 2, "乙");
    // The user section does not count as a group, hence two groups here although three sections
    // were written.
    const BlockCatalog catalog = ReadBlockCatalog();
    ASSERT_EQ(catalog.groups.size(), 2u);

    ui::Menu all;
    all.CreatePopupMenu();
    AppendBlockMenu(&all, catalog, kSystemBlockFirstId, "乙1");
    // separator, 系统板块..., separator, A, B
    ASSERT_EQ(all.GetMenuItemCount(), 5);
    EXPECT_EQ(all.GetMenuItemID(1), ui::UINT(kSystemBlockDialogId));
    ui::Menu* a = all.GetSubMenu(3);
    ui::Menu* b = all.GetSubMenu(4);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Ids(*a), (std::vector<ui::UINT>{26265, 26266, 26267}));
    EXPECT_EQ(Ids(*b), (std::vector<ui::UINT>{26268, 26269}));
    EXPECT_TRUE(b->GetMenuState(26268, ui::MF_BYCOMMAND) & ui::MF_CHECKED);

    // Filtered to B, the numbering still starts at 26268: the three blocks of A use up 26265 to
    // 26267 even though they are not listed.
    ui::Menu onlyB;
    onlyB.CreatePopupMenu();
    AppendBlockMenu(&onlyB, catalog, kSystemBlockFirstId, nullptr, false, "B");
    EXPECT_EQ(Ids(onlyB), (std::vector<ui::UINT>{26268, 26269}));

    // 27500 is the alternative number of 26268 and has to resolve to the same block.
    for (int id : {26268, 27500}) {
        auto block = ResolveBlockCommand(catalog, id);
        ASSERT_TRUE(block) << id;
        EXPECT_EQ(block->name, "乙1");
        EXPECT_EQ(block->group, "B");
    }
    // Five blocks fill 26265 to 26269, so 26270 is the first id without one.
    EXPECT_FALSE(ResolveBlockCommand(catalog, 26270));
}

TEST_F(BlockMenusTest, IdRangesAreCappedSoNoBlockTakesAnotherCommandsId) {
    WriteGroup("大组", 350, "板");
    base::ProfileFile user(GetUserBlockDefPath());
    for (int i = 0; i < 30; ++i) user.WriteString(kUserBlockSection, "用户" + std::to_string(i), "");
    const BlockCatalog catalog = ReadBlockCatalog();
    // Thirty blocks were written; the user's own block is the extra one and comes first.
    ASSERT_EQ(catalog.userBlocks.size(), 31u);

    ui::Menu system;
    system.CreatePopupMenu();
    AppendBlockMenu(&system, catalog, kSystemBlockFirstId, nullptr, false, "大组");
    const std::vector<ui::UINT> ids = Ids(system);
    ASSERT_EQ(ids.size(), size_t(kMaxSystemBlockItems));
    // The range holds 300 ids, 26265 to 26564, so the last 50 of the 350 blocks get no item.
    EXPECT_EQ(ids.back(), 26564u);
    // Columns of twenty: the 21st and 41st blocks begin new columns.
    EXPECT_TRUE(system.GetMenuState(1 + 20, ui::MF_BYPOSITION) & ui::MF_MENUBARBREAK);
    EXPECT_FALSE(system.GetMenuState(1 + 19, ui::MF_BYPOSITION) & ui::MF_MENUBARBREAK);
    EXPECT_FALSE(ResolveBlockCommand(catalog, 26565));

    ui::Menu users, addTo;
    users.CreatePopupMenu();
    addTo.CreatePopupMenu();
    AppendBlockMenu(&users, catalog, kUserBlockFirstId);
    AppendBlockMenu(&addTo, catalog, kAddToBlockFirstId);
    EXPECT_EQ(Ids(users).size(), 20u);
    EXPECT_EQ(Ids(users).back(), 26256u);
    EXPECT_EQ(Ids(addTo), (std::vector<ui::UINT>{26258, 26259, 26260, 26261, 26262}));
    EXPECT_EQ(ResolveBlockCommand(catalog, 26237)->name, kSelfBlockName);
    EXPECT_TRUE(ResolveBlockCommand(catalog, 26237)->user);
}

TEST(BlockNames, TabValuesAndFilePaths) {
    // The market is the third field, read as hexadecimal; a list, a missing field or other text
    // gives no value.
    EXPECT_EQ(BlockMarketFromTabValue("a;b;1201"), uint16_t(0x1201));
    EXPECT_FALSE(BlockMarketFromTabValue("a;b;1201,1202"));
    EXPECT_FALSE(BlockMarketFromTabValue("a;b"));
    EXPECT_FALSE(BlockMarketFromTabValue("a;b;xyz"));
    EXPECT_TRUE(BlockFilePath("贵金属"));
    // The name becomes one file name inside the block folder, so separators, a drive prefix, a
    // parent step or an empty name yield no path.
    for (const char* bad : {"..\\..\\Setting\\x", "a/b", "a\\b", "..", "c:x", ""})
        EXPECT_FALSE(BlockFilePath(bad)) << bad;
}

}  // namespace
}  // namespace pagestest
