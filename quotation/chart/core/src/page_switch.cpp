#include "chart/chart_view.h"
#include "chart/chart_object.h"

int CQXView::GetLayoutKind(const StockSourceItem* source) const {
    if (!source) return layoutKind_;
    return 0;
}
int CQXView::ShowStockPage(const StockSourceItem*, bool, bool, int, bool) { return 0; }
void CQXView::ShowTechAnalysisPage(StockUserInfo*, int) {}
void CQXView::ShowTrendPage(StockUserInfo*) {}
int CQXView::ShowPreviousPage() { return 0; }
StockUserInfo* CQXView::GetCurrentStock() { return pageObject_ ? pageObject_->GetStock() : nullptr; }
int CQXView::SetPageStockList(const StockSourceItem*, const std::vector<StockUserInfo*>*, int index) { return index; }
StockUserInfo* CQXView::GetNextPageStock(const StockUserInfo*, bool) { return nullptr; }
