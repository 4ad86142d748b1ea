// The ranking menu (the user's ranking items of the profile section "排名菜单项目", as a pop-up
// of its own or inserted into a menu being shown), the market sub-type items of a bourse or of
// a market category, and the market-and-block pop-up of a tab strip's buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {
class Menu;
class Window;
}  // namespace ui
class CQXGridTable;
struct StockSourceItem;

inline constexpr const char* kRankingSection = "排名菜单项目";

#pragma pack(push, 1)
// One profile value of the section (76 bytes as letter pairs).
struct RankingMenuItem {
    int32_t columnId = 0;
    int32_t firstCommand = 0;   // 0: no first item
    int32_t secondCommand = 0;  // 0: no second item
    char firstText[32] = {};    // not necessarily terminated
    char secondText[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(RankingMenuItem) == 76);

// The records in the file order of their keys in the profile file (the application's when the
// path is empty); values that are no record are skipped.
std::vector<RankingMenuItem> ReadRankingItems(const std::string& profilePath = {});
// The record whose first or second command is the id; second is set for the second.
const RankingMenuItem* FindRankingItem(const std::vector<RankingMenuItem>& items, int commandId,
                                       bool* second);

// What the page's table is ranked by now: no item is checked with mode -1.
struct RankingState {
    int tableMode = -1;
    uint8_t direction = 0xFF;
};
RankingState RankingStateOf(const CQXGridTable* grid);

struct RankingEntry {
    std::string text;  // "%i、%s", at most 63 bytes
    int command = 0;
    bool checked = false;
    ui::UINT breakFlags = 0;  // a new column (with a bar) in front of the item
};
enum class RankingForm { kPopup, kInserted };
std::vector<RankingEntry> BuildRankingEntries(const std::vector<RankingMenuItem>& items,
                                              const RankingState& state, RankingForm form);

// The command-update record of a menu being shown: the item at `index` with command `id` is the
// place holder the ranking items replace; `indexMax` follows the menu's new item count.
struct MenuUpdate {
    ui::Menu* menu = nullptr;
    ui::UINT id = 0;
    ui::UINT index = 0;
    ui::UINT indexMax = 0;
};

// With an update record the items go into that menu; else a pop-up is tracked at (x, y) for the
// owner. 1 when items were handled, 0 with nothing to do.
int ShowRankingMenu(int x, int y, ui::Window* owner, MenuUpdate* update, const RankingState& state);
int ShowRankingMenu(int x, int y, ui::Window* owner, MenuUpdate* update, const RankingState& state,
                    const std::vector<RankingMenuItem>& items);

// A ranking command on a table: the record's column becomes the table mode, sorted descending
// for the second command; false when no record names the command.
bool RunRankingCommand(CQXGridTable* grid, int commandId);
bool RunRankingCommand(CQXGridTable* grid, int commandId, const std::vector<RankingMenuItem>& items);

// The named sub-types with instruments of one bourse (0x1140: the system lists 30 to 35 of the
// bourse 0x1100), skipping the excluded market words (0x1140: kind indexes). The current market
// carries the check mark. True when an item was appended.
bool AppendMarketTypeItems(ui::Menu* menu, uint16_t bourse, uint16_t currentMarket,
                           const std::vector<int>& excluded = {});
// Every bourse of a category in code order; answers the items appended (separators counted),
// "无" and 0 for a category without bourses.
int AppendCategoryMarketItems(ui::Menu* menu, uint16_t category, bool barBreakFirst,
                              bool separateBourses, bool leadingSeparator);

// What the page a pop-up is shown for lists: its market (a market list's word, else 0xFFFF)
// and its block (a block list's name), which carry the check marks.
struct MarketBlockMark {
    uint16_t market = 0xFFFF;
    std::string block;
};
MarketBlockMark MarkOfPageItem(const StockSourceItem* item);

// The pop-up of a market or block button: the markets of the categories, then the user blocks
// (mode 0x300) or the system blocks of a group (0x200). Tracked for the owner.
int ShowMarketBlockMenu(int mode, int x, int y, ui::Window* owner,
                        const std::vector<uint16_t>& categories, const std::vector<int>& excluded,
                        const std::string& groupName, uint16_t currentMarket = 0xFFFF,
                        const std::string& markBlock = {});
