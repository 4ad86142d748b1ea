// What the technical-analysis region shows beside its bars: the data window of F1 and F2, the
// tips that follow the mouse, the after-hours information tip and the corner's period menu.
#include "regions/tech_analysis.h"
#include "cursor_tip_layout.h"

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/analysis_object.h"
#include "figures/draw_tip.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"

namespace {

constexpr char kInfoMineTitle[] = "盘后信息地雷";

// The band at the foot of a figure that carries its time axis.
ui::Rect TimeAxisBand(const CDrawTechKLine& figure) {
    const ui::Rect r = figure.GetRect();
    // Starts one pixel below the plot, so the band and the plot share no row, and runs to the
    // figure's own bottom.
    return ui::Rect(r.left, figure.Scale()->GetScaleRect().bottom + 1, r.right, r.bottom);
}

}  // namespace

// The record is a local and its bar pointer leads into the working vector. Both are borrowed for
// the length of the message, and a receiver that wants the bars later has to copy them.
int CCutTechAnalysis::OpenDataWindow() {
    AnalisysObjData* main = instruments_.empty() ? nullptr : instruments_[0].get();
    if (!main || !view_) return 1;
    DataWindowRecord record;
    record.bars = main->working.data();
    record.count = int32_t(main->working.size());
    record.instrument = GetStock();
    view_->SendViewMessage(kViewMessageDataWindow, &record);
    return 1;
}

// The default title goes in only when none is set, so a title that OnMouseMove left for an
// indicator is kept and shown with that indicator's text. A nonzero answer from the view means it
// has shown the tip itself.
int CCutTechAnalysis::ShowInfoMine(int) {
    if (tipRecord_.title.empty()) tipRecord_.title = kInfoMineTitle;
    tipRecord_.at = lastMousePoint_;
    if (view_ && view_->SendViewMessage(kViewMessageDataTip, &tipRecord_)) return 1;
    // A page that shows no tips of its own: the data tip at the pointer.
    ui::Point at = lastMousePoint_;
    // lastMousePoint_ is in logical coordinates. Only the local copy is converted, so the stored
    // point stays valid for hit tests.
    if (view_) view_->LogicalToDevicePoint(&at);
    ShowTipBox(at, tipRecord_.title, tipRecord_.text, 0);
    return 1;
}

// The pointer is stored first because the figure lookup and InvalidateCrosshair's callers work
// from member state. The time tip follows, then the value tip, then the figures. A move flagged as
// coming from the region never reaches the figures and returns 0; otherwise 1 means that a figure
// took the move.
int CCutTechAnalysis::OnMouseMove(unsigned flags, int x, int y, CQXView* view) {
    const bool fromRegion = (flags & kMouseMoveFromRegion) != 0;
    const bool crosshair = (GetPublicData()->chartOptions & kChartOptionCrosshair) != 0;
    lastMousePoint_ = ui::Point(x, y);
    CDrawTip* timeTip = GetTimeTip();
    CDrawTip* valueTip = GetValueTip();
    if (timeTip && bottom_) {
        const ui::Rect band = TimeAxisBand(*bottom_);
        if (!cursorDateText_.empty() && cursor_ >= 0) {
            // Near the right edge the tip starts left of the pointer. With the figure's right edge
            // at 800, it flips as soon as x + kTimeTipFlip is above 800.
            const int left = x + kTimeTipFlip > bottom_->GetRect().right ? x - kTimeTipFlip : x;
            timeTip->SetText(cursorDateText_);
            timeTip->SetRect(ui::Rect(left, band.top, x + kTimeTipWidth, band.bottom));
            timeTip->ShowObject(true, nullptr);
        } else {
            timeTip->ShowObject(false, nullptr);
        }
    }
    // Without the cross-hair option, a move passed on by the region updates the time tip and
    // leaves the value tip as it was.
    if (fromRegion && !crosshair) return 0;
    CDrawTechKLine* hover = FigureAtPoint(lastMousePoint_);
    // The strip above the plot of the figure under the pointer, where the value tip is left
    // unchanged. With no figure there the whole region takes its place, so the tip does not change
    // between figures either.
    const ui::Rect topStrip =
        hover ? ui::Rect(hover->GetRect().left, hover->GetRect().top, hover->GetRect().right,
                         hover->Scale()->GetScaleRect().top)
              : rect_;
    if (valueTip && bottom_ && !topStrip.PtInRect(lastMousePoint_)) {
        if (!cursorValueText_.empty() && cursor_ >= 0) {
            const CDrawTechKLine* figure = hover ? hover : bottom_;
            const ui::Rect r = figure->GetRect();
            const ui::Rect plot = figure->Scale()->GetScaleRect();
            const bool right = (GetPublicData()->chartOptions & kChartOptionTitleBoxRight) != 0;
            const int bottom = bottom_->GetRect().bottom;
            valueTip->SetText(cursorValueText_);
            // The tip covers the label column beside the plot, on the side the title box option
            // names, and reaches from the pointer down to the bottom figure's edge.
            valueTip->SetRect(right ? ui::Rect(plot.right + 1, y, r.right + kValueTipOverhang, bottom)
                                    : ui::Rect(r.left, y, plot.left, bottom));
            valueTip->ShowObject(true, nullptr);
            UpdateTitleBox(view ? view : view_);
        } else {
            valueTip->ShowObject(false, nullptr);
        }
    }
    if (fromRegion) return 0;
    // The option was switched off while a horizontal line was still up. The old height is needed
    // to repaint its strip, so it is reset to -1, meaning no line, only afterwards.
    if (crosshairY_ != -1 && !crosshair) {
        InvalidateCrosshair(cursor_, crosshairY_);
        crosshairY_ = -1;
    }
    for (const auto& f : Figures()) {
        auto* figure = dynamic_cast<CDrawTechKLine*>(f.get());
        if (!figure || !figure->IsVisible() || !figure->GetRect().PtInRect(lastMousePoint_)) continue;
        // A figure that answers 0 passes the move on to the next visible one under the pointer.
        if (!figure->OnMouseMove(flags, x, y, view ? view : view_)) continue;
        // The tip says what the indicator under the pointer is.
        const CTechAnalysisObj* indicator = figure->GetAnalysisObj();
        // Indicators without a formula leave the previous tip text and title in place.
        if (const CExpression* formula = indicator ? indicator->GetFormulaEntry() : nullptr) {
            tipRecord_.text = formula->GetDescription();
            tipRecord_.title = base::Format("%s 智能提示", formula->GetName().c_str());
        }
        return 1;
    }
    return 0;
}

// The corner lies in the time axis band, on the side where the scale has its labels. With labels
// on the right, a plot ending at 700 and a figure ending at 760, x from 701 to 758 is inside.
bool CCutTechAnalysis::InCornerBox(const CDrawTechKLine* figure, ui::Point point) const {
    if (!figure) return false;
    const ui::Rect r = figure->GetRect();
    const ui::Rect plot = figure->Scale()->GetScaleRect();
    const ui::Rect band = TimeAxisBand(*figure);
    if (point.y < band.top || point.y >= band.bottom) return false;
    if (figure->Scale()->GetStyle() & kScaleLeftLabels) return point.x >= r.left && point.x < plot.left;
    return point.x > plot.right && point.x < r.right - 1;
}

int CCutTechAnalysis::OpenPeriodMenu(CDrawTechKLine* figure, ui::Point point) {
    if (!view_ || !figure) return 0;
    return view_->NotifyFromFigure(1, point.x, point.y, figure, kMenuCornerPeriods);
}
