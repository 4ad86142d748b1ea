// The pages' side of opening an instrument's chart page from a quote table: the instrument's
// page frame, and its page showing the instrument in a chart cell (a new chart page starts with
// the K-line and its indicator panes).
#pragma once

#include <vector>

#include "grid/quote_table.h"

class CViewCutPage;
class PageChartRegion;
namespace ui {
class Window;
}

// The frame of a page that shows an instrument is titled by it: the document (and so the
// frame's caption) takes the instrument's name, the page tab its code.
void TitleFrameByStock(ui::Window* frame, const StockUserInfo& record);
// The same for the instrument the frame's chart cell shows, unless the page is one the user
// named (it keeps its name). False when nothing was titled.
bool TitleFrameByChart(ui::Window* frame);

// The chart cell of the page that shows an instrument: the first cell at any depth that holds a
// chart region, else the page itself when it is an empty leaf; null when there is none.
CViewCutPage* FindChartCell(CViewCutPage& page);
PageChartRegion* GetChartRegion(CViewCutPage& page);

// The page shows the instrument: a chart cell takes it (an empty page gets a K-line cell);
// withTechAnalysis turns a cell of another chart into the K-line. The list (the table's
// instruments) is kept for stepping through. False when the page has no cell for a chart.
bool ShowStockInPage(CViewCutPage& page, StockUserInfo* record, const std::vector<StockUserInfo*>& list,
                     bool withTechAnalysis);

class PagesStockPageHost : public StockPageHost {
  public:
    bool HasPageStyle(ui::Window* hostView, uint32_t style) override;
    // A finance page in the host page that names no market of its own follows the trend.
    bool FinanceFigureFollowsTrend(ui::Window* hostView) override;
    int FrameStockCount(ui::Window* hostView) override;
    bool HasNamedPage(StockUserInfo* record, ui::UINT command) override;
    ui::Window* OpenNamedPage(ui::Window* frame, StockUserInfo* record, ui::UINT command) override;
    void RefreshPage(ui::Window* frame) override;
    ui::Window* OpenStockFrame(StockUserInfo* record) override;
    ui::Window* ActiveFrame() override;
    bool ShowStock(ui::Window* frame, StockUserInfo* record, int flags,
                   const std::vector<StockUserInfo*>& list) override;
    void RunTechAnalysis(ui::Window* frame, StockUserInfo* record) override;
    void OpenTechAnalysisPage(ui::Window* frame, StockUserInfo* record) override;
    bool IsIndexRecord(StockUserInfo* record) override;
    void OpenReportPage() override;
    void RunFunctionKey(ui::UINT key, StockUserInfo* record) override;
    bool ActivateView(ui::Window* frame, ui::Window* window) override;
};
