// The market, block, ranking and list commands of a cut page: the parameter each builds, the
// alternative numberings, the market lists and the block attributes of the report tabs.
#include "pages/block_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "base/profile.h"
#include "pages/report_tabs.h"
#include "pages_fixture.h"

namespace {

std::string Name(const StockSourceItem& item) {
    return std::string(item.name, strnlen(item.name, sizeof(item.name)));
}

class BlockCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        catalog.groups = {{"A", {"甲1", "甲2", "甲3"}}, {"B", {"乙1", "乙2"}}};
        catalog.userBlocks = {"自选板块", "我的金银"};
        services.catalog = &catalog;
        services.marketOfCommand = [](int command) {
            return command == 26600 ? -1 : 0x6100 + (command - 26576) % 16;
        };
        services.blockBourseType = [](int entry) -> std::optional<uint16_t> {
            if (entry >= 2) return std::nullopt;
            return uint16_t(0x1410 + entry);
        };
        services.tabValue = [this](const std::string& block) {
            auto it = tabValues.find(block);
            return it == tabValues.end() ? std::string() : it->second;
        };
        own.word = 105;
        own.code = CodeInfo(0x5009, "AU9999");
    }
    BlockCommandResult Run(int id) { return DecideBlockCommand(own, id, services); }

    BlockCatalog catalog;
    BlockCommandServices services;
    std::map<std::string, std::string> tabValues;
    StockSourceItem own;
};

TEST_F(BlockCommands, EachRowBuildsItsParameter) {
    struct Case {
        int id;
        BlockAction action;
        int32_t word, kind;
        uint16_t market;
        const char* name;
    } cases[] = {
        {26202, BlockAction::kShow, 130, 0x8100, 0x1100, ""},
        {26207, BlockAction::kShow, 130, 0x8100, 0x1103, ""},
        {26216, BlockAction::kShow, 130, 0x8100, 0x1203, ""},
        {26221, BlockAction::kShow, 130, 0x8100, 0xFFFF, ""},
        {26232, BlockAction::kShow, 131, 0x8D00, 0x1101, ""},
        {26238, BlockAction::kShow, 130, 0x8300, 0x5009, "我的金银"},
        {26268, BlockAction::kShow, 130, 0x8200, 0x5009, "乙1"},
        // The alternative numbering of the same block.
        {27500, BlockAction::kShow, 130, 0x8200, 0x5009, "乙1"},
        {26577, BlockAction::kShow, 130, 0x8100, 0x6101, ""},
        {27110, BlockAction::kRankingGrid, 272, 0x804A, 0x610F, ""},  // as 26639
        {27210, BlockAction::kShow, 130, 0x8100, 0x1411, ""},
        {27294, BlockAction::kShow, 272, 0x0140, 0x1102, ""},
        {27304, BlockAction::kShow, 272, 0x0140, 0x1203, ""},
        {27292, BlockAction::kShow, 105, 0, 0x5009, ""},
    };
    for (const Case& c : cases) {
        const BlockCommandResult r = Run(c.id);
        EXPECT_EQ(r.action, c.action) << c.id;
        EXPECT_EQ(r.param.word, c.word) << c.id;
        EXPECT_EQ(r.param.kind, c.kind) << c.id;
        EXPECT_EQ(r.param.code.marketType, c.market) << c.id;
        EXPECT_EQ(Name(r.param), c.name) << c.id;
    }
    // Commands that build nothing: no market for the command, an entry past the bourse's
    // table, a block past the list, the reserved ids, ids outside the table.
    for (int id : {26600, 27211, 26240, 26280, 27285, 27900})
        EXPECT_EQ(Run(id).action, BlockAction::kNone) << id;
    // The others name what the page does.
    EXPECT_EQ(Run(27332).action, BlockAction::kLargeQuote);
    EXPECT_EQ(Run(27230).action, BlockAction::kTableCommand);
    EXPECT_EQ(Run(26236).value, 8);
    EXPECT_EQ(Run(26264).value, 4);
    EXPECT_EQ(Run(27323).action, BlockAction::kRankingSort);
    EXPECT_EQ(Run(27323).value, 66);
    EXPECT_EQ(Run(26233).action, BlockAction::kDetailPage);
    EXPECT_EQ(Run(26233).param.word, 104);
}

TEST_F(BlockCommands, KindsMarketListsAndTheStarChart) {
    // A list kind 153 keeps its kind in the block, market and ranking rows only.
    own.word = 153;
    for (int id : {26237, 26265, 26577, 26640, 27110}) EXPECT_EQ(Run(id).param.word, 153) << id;
    EXPECT_EQ(Run(26202).param.word, 130);
    // The market list: 0x5009 and 0x5210 list twelve sub-markets, others none.
    own.word = 105;
    services.marketOfCommand = [](int command) { return command == 26640 ? 0x5210 : 0x1101; };
    const BlockCommandResult listed = Run(26640);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(listed.param.markets[i], 0x5210 + 16 * i);
    own.markets[3] = 0x1234;
    const BlockCommandResult cleared = Run(26641);
    for (uint16_t m : cleared.param.markets) EXPECT_EQ(m, 0);
    // On a star-chart page a market command sets only the market.
    own.word = 114;
    own.kind = 7;
    const BlockCommandResult star = Run(26641);
    EXPECT_EQ(star.action, BlockAction::kShow);
    EXPECT_EQ(star.param.word, 114);
    EXPECT_EQ(star.param.kind, 7);
    EXPECT_EQ(star.param.code.marketType, 0x1101);
}

TEST_F(BlockCommands, ABlocksListMarketComesFromItsReportTabValue) {
    struct Case {
        std::string value;
        uint16_t market;
    } cases[] = {
        {"1;2;1201", 0x1201},
        {"1;2;1201,1202", 0x5009},  // several markets: unchanged
        {"1;2", 0x5009},
        {"", 0x5009},
    };
    for (const Case& c : cases) {
        tabValues = {{"甲2", c.value}};
        EXPECT_EQ(Run(26266).param.code.marketType, c.market) << c.value;
    }
    // Without a value of its own a system block takes its group's, a user block the own
    // block's.
    tabValues = {{"A", "0;0;6101"}, {"自选板块", "0;0;6102"}};
    EXPECT_EQ(Run(26266).param.code.marketType, 0x6101);
    EXPECT_EQ(Run(26238).param.code.marketType, 0x6102);
    EXPECT_EQ(MapAlternativeBlockCommand(27476), 26237);
    EXPECT_EQ(MapAlternativeBlockCommand(27797), 26576);
    EXPECT_EQ(MapAlternativeBlockCommand(27818), 26637);
}

}  // namespace

namespace pagestest {
namespace {

using ProgramBlockServicesTest = PagesTest;

TEST_F(ProgramBlockServicesTest, TheUsersTabFileAnswersWhenItHasTheSection) {
    base::MakePath(GetReportTabPath().substr(0, GetReportTabPath().rfind('\\') + 1));
    base::ProfileFile(GetReportTabPath()).WriteString("6000", "甲1", "1;2;6102");
    BlockCatalog catalog;
    const BlockCommandServices services = ProgramBlockServices(catalog, "6000");
    EXPECT_EQ(services.tabValue("甲1"), "1;2;6102");
    // The user's file with keys of its own in the section hides the shipped one.
    base::ProfileFile(GetReportTabUsrPath()).WriteString("6000", "乙1", "1;2;6101");
    EXPECT_EQ(services.tabValue("甲1"), "");
    EXPECT_EQ(services.tabValue("乙1"), "1;2;6101");
    EXPECT_EQ(ProgramBlockServices(catalog, "5000").tabValue("甲1"), "");
}

}  // namespace
}  // namespace pagestest
