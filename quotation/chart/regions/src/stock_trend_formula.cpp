// The intraday trend region's points as the formula language reads them: one day record per
// point, handed to the formula data source, and the block pane's formula computed over them.
#include "regions/stock_trend.h"

#include <algorithm>
#include <cstdlib>

#include "chart/public_data.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/analysis_object.h"
#include "formula/expression.h"

void CCutStockTrend::FeedFormulaSource(int first) {
    const StockUserInfo* s = GetStock();
    if (!s) return;
    first = std::max(0, std::min(first, count_));
    formulaRecords_.resize(size_t(count_));
    for (int i = first; i < count_; ++i) {
        StockDay& day = formulaRecords_[size_t(i)];
        day = StockDay();
        // The packed month, day, hour and minute of the point.
        day.date = uint32_t(std::strtoul(PointTimeText(i, 0).c_str(), nullptr, 10));
        day.open = day.high = day.low = day.close = points_[size_t(i)].price;
        day.volume = uint32_t(std::max(volume_[size_t(i)], 0));
    }
    const int unit = std::max(1, GetStockPriceUnit(&s->codeInfo));
    // The data source serves every region of the process: only records it still holds from
    // this trend are extended, any others are replaced whole.
    CQXDataSource& source = GetPublicData()->GetDataSource();
    const bool append = first > 0 && source.GetBars() == formulaRecords_.data() &&
                        source.GetBarCount() <= count_;
    source.Fill(formulaRecords_.data(), int32_t(formulaRecords_.size()), std::max(1, handSize_), 1, 0,
                unit, GetStockDecimals(&s->codeInfo), 0, append);
}

int CCutStockTrend::TakeBlockFormula(const CExpression* formula) {
    if (!formula || !blockFigure_) return 0;
    std::unique_ptr<CTechAnalysisObj> indicator = CreateAnalysisObject(formula->GetName(), false);
    if (!indicator) return 0;
    indicator->BindToEntry(formula);
    FeedFormulaSource(0);
    if (!blockFigure_->SetAnalysisObj(std::move(indicator), view_)) return 0;
    // The block pane names its series itself: the formula gives the pane no title.
    blockFigure_->SetCaption(std::string());
    DayDataBlock block;
    block.count = int32_t(formulaRecords_.size());
    block.records = formulaRecords_.data();
    blockFigure_->SetDayData(block, view_, 0);
    zoomLevel_ = -1;
    ScrollZoom(0);
    return 1;
}
