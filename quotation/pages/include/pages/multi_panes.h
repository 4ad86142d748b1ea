// The panes of a combination page: each pane of the grid shows its part of the page's request
// in a chart region of its own, as a cut cell would. A multi-instrument page shows one
// instrument of the market's list a pane, from the request's instrument on; a multi-period page
// the request's instrument as its intraday trend and then in its analysis periods.
#pragma once

#include <vector>

#include "formula/shared_records.h"
#include "pages/multi_combination.h"

class CViewCutPage;
class PageRegionFactory;
class StockUserInfo;

// The cells, row by row, filled by the mode of `state`; answers the panes that show
// something (the page's pane list). Nothing is filled without a request, or without an
// instrument on a multi-instrument page.
std::vector<CViewCutPage*> FillMultiPanes(const std::vector<CViewCutPage*>& cells,
                                          MultiCombination& state, const StockSourceItem& request,
                                          const std::vector<StockUserInfo*>& list,
                                          PageRegionFactory& regions, int (*nextPeriod)(int));

// The instruments a combination page pages through: the market's list of the request.
std::vector<StockUserInfo*> MarketInstrumentList(const StockSourceItem& request);

// The command's combination (multi-instrument 29867, multi-period 29868) of the page's request
// on the frame's combination page (a page cut before keeps its panes and shows the request in
// them); answers the panes filled.
int ShowMultiCombination(CViewCutPage& from, unsigned command);
