// The comprehensive-ranking page: a 3 x 3 combination page whose panes are the market's nine
// ranking grids (gainers, quick gainers, bid ratio ... turnover). The page asks for every
// ranking in one request built by its first grid, hands each table of the answer to its
// grid, and refreshes every five seconds while its frame is active (during trading, and once
// after the close). The grids are the report grids' ranking tables; the page asks of them what
// RankingGrid says.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/cut_page.h"

struct CommData;
struct MultiPageState;

// The grid class of the ranking panes, as a page file names it.
inline constexpr const char* kRankingGridClass = "CTavGridTableSpe";
inline constexpr std::uintptr_t kRankingTimer = 0x5243;

class RankingGrid : public PageTable {
  public:
    // The ranking the grid shows (0-8, the page's table) and its title.
    virtual void SetRankingEntry(int entry, const std::string& title) = 0;
    // The grid set up as a ranking table and loaded with the page's request (its market).
    virtual void LoadRanking(const StockSourceItem& request) = 0;
    // The page's one request for all rankings of the market under the sequence; null when
    // this grid cannot build it.
    virtual RequestPacket BuildRankingRequest(int sequence, uint16_t market, int16_t* length) = 0;
    // The grid's table of an answer: the answer's 24-byte head with only the grid's bit, then
    // its entries.
    virtual void ApplyRankingAnswer(const std::vector<uint8_t>& table, int entry) = 0;
    // The instrument of the selected row, none without one.
    virtual std::optional<CodeInfo> SelectedStock() const = 0;
};

// The column a ranking grid shows third: the volume ratio's and the turnover's rankings
// (entries 7 and 8) their own, every other ranking the change's.
inline constexpr int32_t kRankingColumnOwn = 131445;
inline constexpr int32_t kRankingColumnChange = 133237;
int32_t RankingThirdColumn(int entry);

// The report grids set the maker at start-up; it makes a grid as a child of the cell. Without
// a maker the ranking panes stay empty.
using RankingGridMaker = std::function<std::unique_ptr<RankingGrid>(ui::Window* cell, const StockSourceItem& request)>;
void SetRankingGridMaker(RankingGridMaker maker);

// How a ranking page's request leaves: by default through the batched data requests; tests
// look at it here.
using RankingRequestSender = std::function<void(int sequence, std::vector<RequestPacket>& packets,
                                                std::vector<int16_t>& lengths)>;
void SetRankingRequestSender(RankingRequestSender sender);

// The ranking grids into the page's 3 x 3 cells (row by row the entries 0-8) for the request;
// the page becomes a ranking page and asks for its rankings. Answers the grids made.
int FillRankingPanes(CViewCutPage& page, const std::vector<CViewCutPage*>& cells,
                     const StockSourceItem& request);

// The page's request for its rankings, sent alone under a new sequence (the top byte of the
// request's parameter at offset 26); false when no grid builds one.
bool RequestRankings(CViewCutPage& page, MultiPageState& kept);
// A ranking answer of the page's last request: its tables to their grids, the quick-ranking
// titles by its minute count; an answer that carries the last table arms the refresh (the
// first answer always, later ones only before the market's close). False for anything else.
bool TakeRankingAnswer(CViewCutPage& page, MultiPageState& kept, const CommData& answer);
// The refresh timer: while the page's frame is active it asks again; otherwise it keeps
// running.
void OnRankingTimer(CViewCutPage& page, MultiPageState& kept);
// A resize of the page while its frame is active asks again (every second one: the first
// after the frame was inactive only re-arms).
void OnRankingPageSize(CViewCutPage& page, MultiPageState& kept);
// The selected instrument of the ranking grid the user works in, none elsewhere.
std::optional<CodeInfo> RankingPageStock(CViewCutPage& page, const MultiPageState& kept);

// The local time of day (minutes) is before the close of the market's second trading period.
bool IsBeforeMarketClose(uint16_t market, int minuteOfDay);
