// The title box of the technical-analysis region and the cross-hair over its cursor bar.
#include "regions/tech_analysis.h"

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/market_rules.h"
#include "figures/graphics.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "regions/title_box.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

constexpr int16_t kColorCrosshair = 55;

}  // namespace

std::unique_ptr<CQXDrawObj> CCutTechAnalysis::MakeTitleBox(const ui::Rect& rect, int titleKind) {
    auto box = std::make_unique<CDrawBox>(rect);
    box->BuildRows(uint32_t(titleKind), view_);
    return box;
}

void CCutTechAnalysis::FillTitleBox(CQXDrawObj* box, const void* barData, int fill) {
    if (auto* drawBox = dynamic_cast<CDrawBox*>(box)) drawBox->Fill(barData, fill);
}

void CCutTechAnalysis::PlaceTitleBoxInLayout(const ui::Rect& r) {
    ui::Rect at = r;
    if (top_) at.top += top_->Scale()->GetMargins().top;
    if (!(GetPublicData()->chartOptions & kChartOptionTitleBoxRight)) at.left = 0;
    PlaceTitleBox(false, at);
}

void CCutTechAnalysis::UpdateTitleBox(CQXView*) {
    if (displayMode_ == 1 || displayMode_ == 2 || cursor_ < 0 || instruments_.empty()) return;
    const std::vector<StockDay>& bars = instruments_[0]->working;
    if (size_t(cursor_) >= bars.size()) return;
    const StockDay& b = bars[size_t(cursor_)];
    TitleBarValues values;
    values.date = b.date;
    values.open = b.open;
    values.high = b.high;
    values.low = b.low;
    values.close = b.close;
    values.amount = b.amount;
    values.volume = double(b.volume) / (volumeUnit_ > 0 ? volumeUnit_ : 1);
    values.eighth = b.price28;
    values.prevClose = cursor_ > 0 ? bars[size_t(cursor_) - 1].close : 0;
    BuildTitleBoxValues(values);
}

void CCutTechAnalysis::BuildTitleBoxValues(const TitleBarValues& bar) {
    const StockUserInfo* instrument = GetStock();
    if (!instrument) return;
    TitleTextContext context;
    context.priceUnit = priceUnit_;
    context.decimals = decimals_;
    context.contractUnit = GetGoldContractUnit(&instrument->codeInfo);
    context.cursorValue = cursorValueText_;
    const TitleBoxFill fill = BuildTitleBoxFill(bar, instrument->codeInfo, context);
    SetTitleStyle(&fill, int(fill.kind), 1);
}

void CCutTechAnalysis::DrawCrosshair(ui::DC* dc) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!dc || GetInteractMode() == 0 || cursor_ < 0 || !main || !top_ || !bottom_) return;
    const ui::Rect topPlot = top_->Scale()->GetScaleRect();
    const ui::Rect bottomPlot = bottom_->Scale()->GetScaleRect();
    ColorProperty line;
    if (ColorProperty* item = GetPublicData()->GetColorItem(kColorCrosshair)) line = *item;
    ui::Pen pen = ItemPen(line);
    ScopedSelect select(dc, pen.GetSafeHandle());
    const int oldRop = dc->SetROP2(ui::R2_XORPEN);
    if (displayMode_ != 1 && displayMode_ != 2 && crosshairY_ != -1) {
        dc->MoveTo(topPlot.left + 1, crosshairY_);
        dc->LineTo(topPlot.right, crosshairY_);
    }
    const int x = int(main->GetBarX(cursor_));
    dc->MoveTo(x, topPlot.top + 1);
    dc->LineTo(x, bottomPlot.bottom);
    dc->SetROP2(oldRop);
}
