// The market, block, ranking and list commands of a cut page (26202-27868): what each builds
// from the page's own parameter and what the page then does with it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "formula/shared_records.h"
#include "pages/block_menus.h"

inline constexpr int kBlockCommandFirst = 26202;
inline constexpr int kBlockCommandLast = 27868;
inline constexpr int32_t kPageKindMarketSort = 131;
inline constexpr int32_t kPageKindOrderDetail = 104;
inline constexpr int32_t kPageKindStarChart = 114;
inline constexpr int32_t kPageKindKeepsKind = 153;
inline constexpr int32_t kPageKindRanking = 272;
inline constexpr int32_t kSourceMarket = 0x8100;
inline constexpr int32_t kSourceRankingByMarket = 0x804A;
inline constexpr int32_t kSourceRankingWithMarket = 0x0140;

enum class BlockAction {
    kNone,
    kShow,           // show the parameter (the star chart on a star-chart page)
    kLargeQuote,     // the grid standing for the page opens its large-print quote
    kTableCommand,   // the hosted table window runs the command
    kBlockManager,   // the block manager dialog in mode `value`
    kRankingGrid,    // the 3 x 3 ranking grids of the multi-instrument page
    kRankingSort,    // the ranking list re-sorted with sort kind `value`
    kDetailPage,     // the order-book detail in the detail page
};

struct BlockCommandResult {
    BlockAction action = BlockAction::kNone;
    StockSourceItem param;
    int value = 0;
};

// What the commands look up: the block lists, the market of a market command (-1 none), the
// market type of an entry of the block bourse's type table, and a block's report-tab value
// ("" when it has none).
struct BlockCommandServices {
    const BlockCatalog* catalog = nullptr;
    std::function<int(int command)> marketOfCommand;
    std::function<std::optional<uint16_t>(int entry)> blockBourseType;
    std::function<std::string(const std::string& block)> tabValue;
};

// The second numberings mapped onto the first (27500 is 26268); other ids unchanged.
int MapAlternativeBlockCommand(int id);
// The parameter a command builds from the page's own, and what to do with it.
BlockCommandResult DecideBlockCommand(const StockSourceItem& own, int id,
                                      const BlockCommandServices& services);
// The services of the running program: block.def and the report-tab files' section (the
// page's tab group key).
BlockCommandServices ProgramBlockServices(const BlockCatalog& catalog, const std::string& section);
