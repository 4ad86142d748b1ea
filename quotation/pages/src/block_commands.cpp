/*
 * Turns a block or market menu command into a decision: what the page should do and with which
 * source item. The decision works on a copy of the page's own item and changes nothing outside its
 * result. Facts from elsewhere, such as the block catalog, market numbers and report-tab values,
 * come in through a set of callbacks that may be unset, and a command lacking the fact it needs
 * does nothing. The last function builds the callbacks the program itself uses.
 */
#include "pages/block_commands.h"

#include <algorithm>
#include <cstring>

#include "base/profile.h"
#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "pages/report_tabs.h"
#include "pages/table_window.h"

namespace {

constexpr int32_t kRankingSortFirst = 64;
constexpr uint16_t kBlockBourse = 0x1400;

struct MarketRow {
    int first;
    uint16_t markets[6];
};
// Indexed by command id minus first: 26205 is entry 3 and gives 0x1104. The values are not in
// rising order, so they cannot be computed from the id.
constexpr MarketRow kShanghaiRow{26202, {0x1100, 0x1101, 0x1102, 0x1104, 0x1105, 0x1103}};
constexpr MarketRow kShenzhenRow{26211, {0x1200, 0x1201, 0x1202, 0x1204, 0x1205, 0x1203}};

bool In(int id, int first, int last) { return id >= first && id <= last; }

// Clears the field first, so no tail of a longer old name remains. A longer name is cut, and one
// that fills the field leaves no terminating zero, so readers must bound the length.
void SetName(StockSourceItem* item, const std::string& name) {
    std::memset(item->name, 0, sizeof(item->name));
    std::memcpy(item->name, name.data(), std::min(name.size(), sizeof(item->name)));
}

// Kind 153 keeps its kind in the block, market and ranking rows.
void SetListKind(StockSourceItem* item, int32_t kind) {
    if (item->word != kPageKindKeepsKind) item->word = kind;
}

void SetMarket(StockSourceItem* item, uint16_t market) { item->code.marketType = market; }

// The block's list market from its report-tab value, else from its fallback key's.
void ApplyBlockMarket(StockSourceItem* item, const std::string& block, const std::string& fallback,
                      const BlockCommandServices& services) {
    if (!services.tabValue) return;
    std::string value = services.tabValue(block);
    if (value.empty() && !fallback.empty()) value = services.tabValue(fallback);
    // Without a usable value the item keeps the market it had.
    if (std::optional<uint16_t> market = BlockMarketFromTabValue(value)) SetMarket(item, *market);
}

int MarketOf(const BlockCommandServices& services, int command) {
    return services.marketOfCommand ? services.marketOfCommand(command) : -1;
}

}  // namespace

// Brings the second set of menu ids back to the first, with one offset per range: 27475 becomes
// 26236, 27496 becomes 26264, 27797 becomes 26576 and 27818 becomes 26637. Other ids pass
// unchanged, so the rest of the code tests one set.
int MapAlternativeBlockCommand(int id) {
    if (In(id, 27475, 27495)) return id - 1239;
    if (In(id, 27496, 27796)) return id - 1232;
    if (In(id, 27797, 27817)) return id - 1221;
    if (In(id, 27818, 27868)) return id - 1181;
    return id;
}

// Tests run from top to bottom and the first match returns, so their order matters where ranges
// overlap. A bare "return r" leaves the action at its default, though r.param is still a filled
// copy of the page's item.
BlockCommandResult DecideBlockCommand(const StockSourceItem& own, int command,
                                      const BlockCommandServices& services) {
    BlockCommandResult r;
    r.param = own;
    FillSourceMarkets(&r.param);
    StockSourceItem& p = r.param;
    const int id = MapAlternativeBlockCommand(command);
    // Captures r by reference and returns a copy, so it must be called after the last change to p.
    auto show = [&] {
        r.action = BlockAction::kShow;
        return r;
    };
    if (id == 27332) {
        r.action = BlockAction::kLargeQuote;
        return r;
    }
    if (In(id, 27281, 27291)) return r;
    if (id == 26217 || id == 26234 || id == 26235 || In(id, 27221, 27280)) {
        r.action = BlockAction::kTableCommand;
        r.value = id;
        return r;
    }
    if (id == 26236 || id == 26264) {
        r.action = BlockAction::kBlockManager;
        r.value = id == 26236 ? 8 : 4;
        return r;
    }
    // The ids just below these two ranges, 26236 and 26264, open the block manager and were taken
    // above.
    if (In(id, 26237, 26256) || In(id, 26265, 26564)) {
        // A command past the block lists names no block: nothing changes.
        std::optional<BlockRef> block;
        if (services.catalog) block = ResolveBlockCommand(*services.catalog, id);
        if (!block) return r;
        p.kind = block->user ? kSourceUserBlock : kSourceSystemBlock;
        SetName(&p, block->name);
        // The fallback key is the common user-block entry for a user block and the group's name
        // for a system block.
        ApplyBlockMarket(&p, block->name, block->user ? "自选板块" : block->group, services);
        SetListKind(&p, kPageKindBlockList);
        return show();
    }
    if (In(id, 26576, 26636)) {
        const int market = MarketOf(services, id);
        if (market == -1) return r;
        p.kind = kSourceMarket;
        SetMarket(&p, uint16_t(market));
        // This row clears the item's market list, while the 26637 row below fills it again from
        // the new kind and market.
        std::memset(p.markets, 0, sizeof(p.markets));
        SetListKind(&p, kPageKindBlockList);
        return show();
    }
    if (In(id, 27108, 27188)) {
        // Ranking ids borrow the market numbers of the plain market row: 27110 asks for command
        // 26639. Ids 27108 to 27137 also lie in that row's range, so this test has to come first.
        const int market = MarketOf(services, id - 27108 + 26637);
        if (market == -1) return r;
        SetListKind(&p, kPageKindRanking);
        p.kind = kSourceRankingByMarket;
        SetMarket(&p, uint16_t(market));
        r.action = BlockAction::kRankingGrid;
        return r;
    }
    if (In(id, 26637, 27137)) {
        const int market = MarketOf(services, id);
        if (market == -1) return r;
        SetMarket(&p, uint16_t(market));
        // A star chart page keeps its kind and source and changes its market alone.
        if (own.word != kPageKindStarChart) {
            p.kind = kSourceMarket;
            FillSourceMarkets(&p);
            SetListKind(&p, kPageKindBlockList);
        }
        return show();
    }
    if (In(id, 27209, 27219)) {
        std::optional<uint16_t> type;
        if (services.blockBourseType) type = services.blockBourseType(id - 27209);
        if (!type) return r;
        // Set directly, not through SetListKind, so even a page whose kind that helper would keep
        // becomes a block list here.
        p.word = kPageKindBlockList;
        p.kind = kSourceMarket;
        SetMarket(&p, *type);
        return show();
    }
    if (In(id, 27321, 27331)) {
        r.action = BlockAction::kRankingSort;
        // The sort value counts up from 64: command 27325 gives 68.
        r.value = kRankingSortFirst + (id - 27321);
        return r;
    }
    for (const MarketRow& row : {kShanghaiRow, kShenzhenRow}) {
        if (In(id, row.first, row.first + 5)) {
            p.word = kPageKindBlockList;
            p.kind = kSourceMarket;
            SetMarket(&p, row.markets[id - row.first]);
            return show();
        }
    }
    if (In(id, 26221, 26226)) {
        p.word = kPageKindBlockList;
        p.kind = kSourceMarket;
        SetMarket(&p, 0xFFFF);
        return show();
    }
    if (In(id, 26229, 26232)) {
        p.word = kPageKindMarketSort;
        // Steps the high byte by one per command: 26231 gives 0x8C00.
        p.kind = 0x8A00 + 0x100 * (id - 26229);
        SetMarket(&p, 0x1101);
        return show();
    }
    if (id == 26233) {
        p.word = kPageKindOrderDetail;
        r.action = BlockAction::kDetailPage;
        return r;
    }
    if (id == 27292 || id == 27296 || id == 27297) return show();
    if (In(id, 27293, 27295) || In(id, 27302, 27304)) {
        p.word = kPageKindRanking;
        p.kind = kSourceRankingWithMarket;
        // Two runs of three commands: 27294 gives 0x1102 and 27303 gives 0x1202.
        SetMarket(&p, uint16_t((id < 27300 ? 0x1101 + (id - 27293) : 0x1201 + (id - 27302))));
        return show();
    }
    return r;
}

// The catalog is held by pointer and must outlive the returned services; the section name is
// copied into its callback.
BlockCommandServices ProgramBlockServices(const BlockCatalog& catalog, const std::string& section) {
    BlockCommandServices s;
    s.catalog = &catalog;
    s.marketOfCommand = [](int command) {
        CPublicData* data = GetPublicData();
        return data ? data->GetMarketOfCommand(command) : -1;
    };
    s.blockBourseType = [](int entry) -> std::optional<uint16_t> {
        CQXBourseInfo* bourse = GetMarketBourseInfo(kBlockBourse);
        // The command row can be longer than the types the bourse has, so the entry is checked
        // against the valid count.
        if (!bourse || entry < 0 || entry >= bourse->ValidTypeCount()) return std::nullopt;
        return bourse->image.types[entry].marketType;
    };
    s.tabValue = [section](const std::string& block) {
        // The user's file first; the shipped one when the user's has nothing in the section.
        char keys[4] = {};
        for (const std::string& path : {GetReportTabUsrPath(), GetReportTabPath()}) {
            if (base::ReadProfileString(section.c_str(), nullptr, "", keys, sizeof(keys), path) == 0)
                continue;
            // The first file with something in the section decides, even if it lacks this block;
            // the empty text then sends the caller to its fallback key.
            return base::ReadProfileText(section, block, "", path);
        }
        return std::string();
    };
    return s;
}
