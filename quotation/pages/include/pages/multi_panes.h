// The panes of a combination page: each pane of the grid shows its part of the page's request
// in a chart region of its own, as a cut cell would. A multi-instrument page shows one
// instrument of the market's list a pane, from the request's instrument on; a multi-period page
// the request's instrument as its intraday trend and then in its analysis periods.
#pragma once

#include <vector>

#include "formula/shared_records.h"
#include "pages/multi_combination.h"
#include "pages/page_file.h"

class CViewCutPage;
namespace ui {
class DC;
}
class PageRegionFactory;
class StockUserInfo;

// The cells, row by row, filled by the mode of `state`; answers the panes that show
// something (the page's pane list). Nothing is filled without a request, or without an
// instrument on a multi-instrument page.
// The trading dates (yyyymmdd, oldest first) the data store keeps for an instrument.
using TradingDates = std::vector<int32_t> (*)(const CodeInfo& code);
std::vector<int32_t> StoredTradingDates(const CodeInfo& code);

// A multi-day page's grid has `columns` columns (the panes' scales by column); its past days
// are the instrument's `tradingDates`, counted back from its market's current day.
std::vector<CViewCutPage*> FillMultiPanes(const std::vector<CViewCutPage*>& cells,
                                          MultiCombination& state, const StockSourceItem& request,
                                          const std::vector<StockUserInfo*>& list,
                                          PageRegionFactory& regions, int (*nextPeriod)(int),
                                          int columns = 1,
                                          TradingDates tradingDates = StoredTradingDates);

// The instruments a combination page pages through: the market's list of the request.
std::vector<StockUserInfo*> MarketInstrumentList(const StockSourceItem& request);

// What a combination page keeps of its combination: the mode's state, the request its panes
// show and its grid's columns (each page its own).
class RankingGrid;
struct MultiPageState {
    MultiCombination state;
    StockSourceItem request;
    int columns = 1;
    // A ranking page: its grids by entry (the cells own them), its market, the sequence of its
    // last request (-1 before the first) and its refresh timer.
    std::vector<RankingGrid*> rankingGrids;
    uint16_t rankingMarket = 0;
    int rankingSequence = -1;
    bool rankingTimer = false;
    bool rankingSizeArmed = true;
};

// A multi-day page names its instrument in a band above its panes ("名称--多日分时走势图"):
// the band's height (0 on other pages), its text and its drawing.
inline constexpr int kMultiDayTitleHeight = 20;
int CombinationTitleBand(const CViewCutPage& page);
std::string MultiDayTitle(CViewCutPage& page);
void DrawMultiDayTitle(CViewCutPage& page, ui::DC& dc, const ui::Rect& band);

// A double click on a combination pane that its chart did not take opens what the pane shows
// on the quote page; false outside a combination (a ranking page's grids open their own).
bool OpenCombinationPane(CViewCutPage& pane);

// The ex-rights commands (29936 forward, 29937 backward, 29939 none) on a combination page:
// the display options and the data source take the new state and the panes ask for their
// bars again. False for another command or a page without a combination.
bool ApplyCombinedExRights(CViewCutPage& page, unsigned command);

// The title of a combination page: the mode's, a ranking page's after its market's name.
std::string CombinationTitle(const MultiPageState& kept);

// The record a page file keeps of the combination, and the combination made again from it
// over the panes a page file built (their requests, the multi-day panes' days).
CombinationRecord CombinationRecordOf(const MultiPageState& kept);
void RestoreCombination(CViewCutPage& page, const CombinationRecord& record);

// The keys on a combination page or its panes: PgUp and PgDn turn a multi-instrument page's
// list by the panes' count (Home and End go to its ends); on multi-day and multi-period pages
// they go to the previous or next instrument of the market, a keyboard-wizard entry shows its
// instrument, and F3, F4 and F5 go to the quote page with the page's instrument. On
// multi-instrument and multi-chart pages Up, Down, F5 and F8 go to every pane. 1 when the page
// took the key.
int RunMultiPageKey(CViewCutPage& pane, int key, int repeat = 1, int flags = 0);

// The command's combination (multi-instrument 29867, multi-period 29868) of the page's request
// on the frame's combination page (a page cut before keeps its panes and shows the request in
// them); answers the panes filled.
int ShowMultiCombination(CViewCutPage& from, unsigned command);
