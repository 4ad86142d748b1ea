#include "pages/page_chart_opening.h"

#include <memory>

#include "common/code_info.h"
#include "chart/chart_view.h"
#include "common/stock_user_info.h"
#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "pages/page_chart_region.h"
#include "pages/page_doc_manager.h"
#include "pages/page_document.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "shell/main_frame.h"

namespace {

StockSourceItem ChartSource(uint32_t viewType, const StockUserInfo& record) {
    StockSourceItem source;
    // The page kind of the cell's view type.
    source.word = viewType == kTechAnalysisViewType ? kKindTechnical : kKindTrend;
    source.code = record.codeInfo;
    return source;
}

CViewCutPage* PageOfFrame(ui::Window* frame) {
    auto* child = dynamic_cast<CChildFrame*>(frame);
    return child ? child->GetPagePane() : nullptr;
}

CViewCutPage* FindRegionCell(CViewCutPage* page) {
    if (!page) return nullptr;
    if (dynamic_cast<PageChartRegion*>(page->GetRegion())) return page;
    if (CViewCutPage* found = FindRegionCell(page->GetFirstPane())) return found;
    return FindRegionCell(page->GetSecondPane());
}

}  // namespace

CViewCutPage* FindChartCell(CViewCutPage& page) {
    if (CViewCutPage* cell = FindRegionCell(&page)) return cell;
    return page.IsEmptyLeaf() ? &page : nullptr;
}

PageChartRegion* GetChartRegion(CViewCutPage& page) {
    CViewCutPage* cell = FindRegionCell(&page);
    return cell ? dynamic_cast<PageChartRegion*>(cell->GetRegion()) : nullptr;
}

bool ShowStockInPage(CViewCutPage& page, StockUserInfo* record,
                     const std::vector<StockUserInfo*>& list, bool withTechAnalysis) {
    if (!record) return false;
    CViewCutPage* cell = FindChartCell(page);
    if (!cell) return false;
    auto* region = dynamic_cast<PageChartRegion*>(cell->GetRegion());
    if (region && withTechAnalysis && region->Kind() != RegionKind::TechAnalysis) {
        cell->ClearPage();
        region = nullptr;
    }
    if (!region) {
        const StockSourceItem source = ChartSource(kTechAnalysisViewType, *record);
        auto made = std::make_unique<PageChartRegion>(RegionKind::TechAnalysis, source);
        if (!made->Region()) return false;
        region = made.get();
        if (!cell->ShowChart(kTechAnalysisViewType, source, std::move(made))) return false;
    }
    if (!list.empty()) {
        const StockSourceItem shown = ChartSource(cell->GetViewType(), *record);
        region->View()->SetPageStockList(&shown, &list, -1);
    }
    return region->ShowStock(record);
}

ui::Window* PagesStockPageHost::OpenStockFrame(StockUserInfo* record) {
    // No request leaves while the page opens: the page asks for its data once it shows.
    RequestSendingPause pause;
    return OpenStockPageFrame(record, kQuotePageId, true, nullptr, nullptr, 0);
}

ui::Window* PagesStockPageHost::ActiveFrame() { return shell::GetActiveChildFrame(); }

bool PagesStockPageHost::ShowStock(ui::Window* frame, StockUserInfo* record, int,
                                   const std::vector<StockUserInfo*>& list) {
    CViewCutPage* page = PageOfFrame(frame);
    return page && ShowStockInPage(*page, record, list, false);
}

void PagesStockPageHost::RunTechAnalysis(ui::Window* frame, StockUserInfo* record) {
    if (CViewCutPage* page = PageOfFrame(frame)) {
        std::vector<StockUserInfo*> none;
        ShowStockInPage(*page, record, none, true);
    }
}

void PagesStockPageHost::OpenTechAnalysisPage(ui::Window* frame, StockUserInfo* record) {
    RunTechAnalysis(frame, record);
}

bool PagesStockPageHost::IsIndexRecord(StockUserInfo* record) {
    return record && IsIndexMarket(record->codeInfo.marketType);
}

void PagesStockPageHost::OpenReportPage() {
    // The page asks for its source's data again (its rows and their quotes).
    if (CChildFrame* frame = OpenPageFrame(kReportPageId, true, 0, nullptr, 0)) frame->RefreshPage();
}

void PagesStockPageHost::RunFunctionKey(ui::UINT key, StockUserInfo* record) {
    CViewCutPage* page = PageOfFrame(ActiveFrame());
    if (!page || !record) return;
    // The page answers the key for the row's instrument; a key it does not take leaves the page
    // as it was.
    const StockSourceItem saved = page->GetPageParam();
    StockSourceItem entry = saved;
    entry.code = record->codeInfo;
    page->ApplyPageParam(entry);
    if (page->HandleKeyDown(key) == kQuickNotConsumed) page->ApplyPageParam(saved);
}

bool PagesStockPageHost::ActivateView(ui::Window* frame, ui::Window* window) {
    auto* child = dynamic_cast<CQXChildFrame*>(frame);
    if (!child || !window) return false;
    for (PageView* view : child->PageViews()) {
        auto* cut = dynamic_cast<CutPageFrameView*>(view);
        CViewCutPage* page = cut ? cut->GetPage() : nullptr;
        if (page && (page == window || page->IsChild(window))) return child->SwitchFocusView(view);
    }
    return false;
}
