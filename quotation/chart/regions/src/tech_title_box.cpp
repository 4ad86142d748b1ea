// The title box of the technical-analysis region and the cross-hair over its cursor bar.
#include "regions/tech_analysis.h"

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/market_rules.h"
#include "figures/graphics.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "regions/magnifier_box.h"
#include "regions/title_box.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

constexpr int16_t kColorCrosshair = 55;
constexpr int16_t kColorSeparator = 17;
// The magnifier's place in the view and its size; it shows while bars are this narrow.
constexpr int kMagnifierLeft = 77, kMagnifierTop = 21, kMagnifierWidth = 150, kMagnifierHeight = 120;
constexpr float kMagnifiedBarWidth = 3.0f;
constexpr uint32_t kOverlayFigureStyle = 0x40000;

}  // namespace

std::unique_ptr<CQXDrawObj> CCutTechAnalysis::MakeTitleBox(const ui::Rect& rect, int titleKind) {
    auto box = std::make_unique<CDrawBox>(rect);
    box->BuildRows(uint32_t(titleKind), view_);
    return box;
}

// Objects of another class are ignored. CDrawBox::Fill reads the pointer as a TitleBoxFill, so a
// caller must not hand over a raw bar.
void CCutTechAnalysis::FillTitleBox(CQXDrawObj* box, const void* barData, int fill) {
    if (auto* drawBox = dynamic_cast<CDrawBox*>(box)) drawBox->Fill(barData, fill);
}

// Positions the box without showing it, below the top figure's margin. Unless the option puts the
// box on the right, the left edge is moved to 0.
void CCutTechAnalysis::PlaceTitleBoxInLayout(const ui::Rect& r) {
    ui::Rect at = r;
    if (top_) at.top += top_->Scale()->GetMargins().top;
    if (!(GetPublicData()->chartOptions & kChartOptionTitleBoxRight)) at.left = 0;
    PlaceTitleBox(false, at);
}

// Does nothing in display modes 1 and 2 or when the cursor does not index a bar of the first
// instrument. The bounds test is needed because the cursor is kept apart from the bar vector.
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
    // A unit of zero or less counts as 1, which avoids a division by zero. The division is done in
    // double: 12345 with a unit of 100 gives 123.45.
    values.volume = double(b.volume) / (volumeUnit_ > 0 ? volumeUnit_ : 1);
    values.eighth = b.price28;
    // The first bar has no predecessor, so its previous close is passed as 0.
    values.prevClose = cursor_ > 0 ? bars[size_t(cursor_) - 1].close : 0;
    BuildTitleBoxValues(values);
    if (GetPublicData()->chartOptions & kChartOptionCostFollowsCursor)
        UpdateCostDistribution(instruments_[0].get(), cursor_);
    // After the values: they show the box, and the magnifier with it.
    DrawMagnifier();
}

// Turns raw bar values into labelled rows and lets the fill's own kind choose the title style.
// Without an instrument there is no code to format by, and the box stays as it was.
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

// Draws in XOR mode, so the same lines drawn a second time over unchanged pixels restore them. The
// vertical line runs through the panes from the top plot to the bottom one; the horizontal one is
// left out in display modes 1 and 2 and while crosshairY_ is -1.
void CCutTechAnalysis::DrawCrosshair(ui::DC* dc) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!dc || GetInteractMode() == 0 || cursor_ < 0 || !main || !top_ || !bottom_) return;
    const ui::Rect topPlot = top_->Scale()->GetScaleRect();
    const ui::Rect bottomPlot = bottom_->Scale()->GetScaleRect();
    ColorProperty line;
    if (ColorProperty* item = GetPublicData()->GetColorItem(kColorCrosshair)) line = *item;
    ui::Pen pen = ItemPen(line);
    // Declared after the pen and therefore destroyed before it, so the selection ends while the
    // pen still exists.
    ScopedSelect select(dc, pen.GetSafeHandle());
    const int oldRop = dc->SetROP2(ui::R2_XORPEN);
    if (displayMode_ != 1 && displayMode_ != 2 && crosshairY_ != -1) {
        dc->MoveTo(topPlot.left + 1, crosshairY_);
        dc->LineTo(topPlot.right, crosshairY_);
    }
    const int x = int(main->GetBarX(cursor_));
    dc->MoveTo(x, topPlot.top + 1);
    dc->LineTo(x, bottomPlot.bottom);
    // The drawing mode belongs to the caller's DC and is put back, or later drawing there would be
    // XORed too.
    dc->SetROP2(oldRop);
}

void CCutTechAnalysis::InvalidateCrosshair(int index, int y) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!main || index < 0) return;
    // Only the two lines repaint, not the panes under them.
    const int x = int(main->GetBarX(index));
    // Each strip is three pixels wide, one on either side of the line: a line at x = 100 repaints
    // 99 up to, but not including, 102. A negative y leaves out the horizontal strip.
    InvalidateRect(x - 1, rect_.top, x + 2, rect_.bottom);
    if (y >= 0) InvalidateRect(rect_.left, y - 1, rect_.right, y + 2);
}

int CCutTechAnalysis::AttachView(CQXView* view, int addSelf) {
    if (!CCutRegion::AttachView(view, addSelf)) return 0;
    if (GetTitleKind() != 0) CreateMagnifierBox(false);
    return 1;
}

// Keeps an existing box unless recreate is set. With an empty view rectangle there is nothing to
// place it by, so the method returns and a later call has to create it.
void CCutTechAnalysis::CreateMagnifierBox(bool recreate) {
    if (!view_) return;
    if (recreate || !magnifier_) {
        ui::Rect client;
        view_->GetViewRect(&client);
        if (client.IsRectEmpty()) return;
        // The view was given a raw pointer, so the old box leaves it before the assignment below
        // destroys the object.
        if (magnifier_) view_->RemoveObject(magnifier_.get());
        magnifier_ = std::make_unique<CAmpliferBox>(
            ui::Rect(client.left + kMagnifierLeft, client.top + kMagnifierTop,
                     client.left + kMagnifierLeft + kMagnifierWidth,
                     client.top + kMagnifierTop + kMagnifierHeight));
        magnifier_->ShowObject(false, nullptr);
    }
    magnifier_->SetView(view_);
    // Removing before adding keeps the box from being listed twice when this runs again for the
    // same view.
    view_->RemoveObject(magnifier_.get());
    view_->AddObject(magnifier_.get());
}

// The base class places the title box, then the magnifier follows its visibility, but only while
// the main pane's bars are at most 3 wide. Wider bars hide it even when show is true.
void CCutTechAnalysis::PlaceTitleBox(bool show, const ui::Rect& rect) {
    CCutRegion::PlaceTitleBox(show, rect);
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!magnifier_ || !main) return;
    ui::Rect r = magnifier_->GetRect();
    if (r.Width() == 0 || r.Height() == 0)
        magnifier_->SetRect(ui::Rect(r.left, r.top, r.left + kMagnifierWidth, r.top + kMagnifierHeight));
    magnifier_->ShowObject(show && main->GetBarWidth() <= kMagnifiedBarWidth, nullptr);
}

// Paints into the box's own DC and asks the view to repaint only after EndPaint. A hidden box
// costs nothing, so PlaceTitleBox must have shown it first.
void CCutTechAnalysis::DrawMagnifier() {
    if (!magnifier_ || !magnifier_->IsVisible() || cursor_ < 0) return;
    CQXBaseDC* dc = magnifier_->BeginPaint();
    if (!dc) return;
    const int w = magnifier_->GetRect().Width(), h = magnifier_->GetRect().Height();
    CDrawTechKLine* volume = FindFigure(kVolumePaneId);
    // With a volume pane and a height of 120, the upper chart takes rows 0 to 80, the separator is
    // drawn at 80 and the volume part starts at 81. Without one the upper chart gets the full
    // height.
    const ui::Rect upper(0, 0, w, volume ? 2 * h / 3 : h);
    CPublicData* data = GetPublicData();
    dc->FillSolidRect(ui::Rect(0, 0, w, h), data->GetColor(kColorBackground));
    // The overlays first, then the last held instrument drawn as a chart of its own.
    CDrawTechKLine* base = nullptr;
    for (const auto& record : instruments_)
        if (record->figure && !record->figure->TestStyle(kOverlayFigureStyle)) base = record->figure;
    for (const auto& record : instruments_)
        if (record->figure && record->figure->TestStyle(kOverlayFigureStyle))
            record->figure->DrawSnapshot(dc, cursor_, upper);
    if (base) base->DrawSnapshot(dc, cursor_, upper);
    if (volume) {
        const ui::Rect lower(0, 2 * h / 3 + 1, w, h);
        volume->DrawSnapshot(dc, cursor_, lower);
        ColorProperty line;
        if (ColorProperty* item = data->GetColorItem(kColorSeparator)) line = *item;
        ui::Pen pen = ItemPen(line);
        ScopedSelect select(dc, pen.GetSafeHandle());
        dc->MoveTo(0, lower.top - 1);
        dc->LineTo(w - 2, lower.top - 1);
    }
    magnifier_->EndPaint();
    if (view_) view_->InvalidateObject(magnifier_.get());
}
