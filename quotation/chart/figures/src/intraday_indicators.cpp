// Buy and sell power, volume ratio and total open interest under the intraday trend.
#include "figures/intraday_indicators.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/linear_scale.h"

namespace {

// Turns blocks of per-minute integers into three panes built on one base class. UpdateData takes a
// block and widens the range between bottom_ and top_, Draw hands the visible slice and that range
// to the linear scale, and DrawTitleLine prints the figures of a single minute. That minute is
// current_, moved by SetCursorMinute and, in two of the panes, by new data; lastTitle_ remembers
// which one was printed last. Two panes keep pointers into the block's series, while the third
// copies its values into a buffer of its own.
ColorProperty ItemOf(int16_t id) {
    ColorProperty* item = GetPublicData()->GetColorItem(id);
    // An id without an item yields a default ColorProperty, so callers can read its colour without
    // a null test.
    return item ? *item : ColorProperty();
}

}  // namespace

CDrawTMinuteIndicator::CDrawTMinuteIndicator(const ui::Rect& rect, const ui::Rect& margins,
                                             int titleRoom, int16_t axisTextItem)
    : CDrawTechKLine(rect, margins, -1, 2) {
    // Lowers the top of the plot so that the title line has rows of its own above the curves.
    plot_.top += titleRoom;
    Scale()->AddStyle(0x4000);
    Scale()->SetColourItem(CGraphics::kAxisText, GetPublicData()->GetColorItem(axisTextItem));
}

// Cuts the span to a whole number after the base has set the range, then moves top_ to match. With
// bottom_ 10, top_ 110.6 and 4 divisions, the span is 100, the step 12.5 and top_ becomes 110.
// Without divisions or points the base's result stands.
void CDrawTMinuteIndicator::RecalAxisScalePos() {
    CDrawTechKLine::RecalAxisScalePos();
    if (divisionCount_ >= 1 && pointCount_ >= 1) {
        const double span = std::trunc(top_ - bottom_);
        valueStep_ = span / divisionCount_ / 2;
        top_ = bottom_ + span;
    }
}

// Number of slots from the first visible one that have a point, limited by the window, the slots
// and the points received. It turns zero or negative when the view starts past the last point, so
// callers test it before drawing.
int CDrawTMinuteIndicator::Shown() const {
    const int first = std::max(0, GetFirstVisible());
    return std::min({visibleCount_, dataCount_ - first, pointCount_ - first});
}

// Grows the range and never shrinks it, which is why passing just the new minutes is enough. From
// a range reset to 0, the values 50 and 80 give 0 to 80. Minutes marked kNoValueInt are skipped,
// as the marker would otherwise count as a value; a null series changes nothing.
void CDrawTMinuteIndicator::Widen(const int32_t* series, int from, int to) {
    if (!series) return;
    for (int i = std::max(0, from); i < to; ++i) {
        if (series[i] == kNoValueInt) continue;
        top_ = std::max<double>(top_, series[i]);
        bottom_ = std::min<double>(bottom_, series[i]);
    }
}

// Compares whole parts of the old and new range to choose how much to repaint. A moved range
// shifts the axis and every curve, so the step is recomputed and the full rectangle invalidated;
// otherwise the scale's rectangle is enough. With bottom_ 20, top_ going from 120 to 125 and 5
// divisions, the span is 105 and the step 10.5.
bool CDrawTMinuteIndicator::Settle(double oldTop, double oldBottom, CQXView* view) {
    const bool changed = std::trunc(top_) != std::trunc(oldTop) || std::trunc(bottom_) != std::trunc(oldBottom);
    if (changed) {
        const double span = std::trunc(top_ - bottom_);
        if (divisionCount_ > 0) valueStep_ = span / divisionCount_ / 2;
        top_ = bottom_ + span;
        invalid_ = rect_;
    } else {
        invalid_ = Scale()->GetScaleRect();
    }
    if (view) view->InvalidateObject(this);
    return changed;
}

// Must run before the title is drawn and before lastTitle_ is set to current_, since the
// difference between the two is what triggers the fill.
void CDrawTMinuteIndicator::ClearTitle(ui::DC* dc, const ui::Rect& area) {
    if (current_ != lastTitle_) dc->FillSolidRect(area, GetPublicData()->GetColor(kColorBackground));
}

int CDrawTMinuteIndicator::SetCursorMinute(int index, CQXView* view, ui::DC* dc) {
    SetCursorIndex(index, view, nullptr);
    // A negative index means no cursor and selects the latest point. With no points this gives -1,
    // which DrawTitleLine answers with 0.
    current_ = index < 0 ? pointCount_ - 1 : index;
    if (rect_.Height() >= 1 && dc) return DrawTitleLine(dc);
    return 0;
}

// ---- buy and sell power ----

CDrawTBuySellPower::CDrawTBuySellPower(const ui::Rect& rect, const ui::Rect& margins)
    : CDrawTMinuteIndicator(rect, margins, 15, 27) {
    // Sizes difference_ for the count already in place once the base is constructed.
    SetDataCount(dataCount_);
    SetHelpKey("[买卖力道]");
}

// Keeps difference_ as long as the slot count, because Draw writes to it by slot index. An
// unchanged count keeps the contents, and a negative one empties the buffer.
void CDrawTBuySellPower::SetDataCount(int count) {
    if (int(difference_.size()) != count) difference_.assign(size_t(std::max(0, count)), 0);
    CDrawTechKLine::SetDataCount(count);
}

// Stores pointers into the block's series without copying, so those arrays must stay alive until
// the next update replaces them.
void CDrawTBuySellPower::UpdateData(const IntradaySeriesBlock& block, CQXView* view) {
    pointCount_ = block.pointCount;
    // An empty block clears the range too, so the next one widens from 0 instead of from old
    // extremes. It returns before Settle and requests no repaint.
    if (pointCount_ == 0) {
        top_ = bottom_ = valueStep_ = 0;
        buy_ = sell_ = nullptr;
        current_ = -1;
        return;
    }
    current_ = pointCount_ - 1;
    buy_ = block.seriesCount > 0 ? block.series[0] : nullptr;
    sell_ = block.seriesCount > 1 ? block.series[1] : nullptr;
    const double oldTop = top_, oldBottom = bottom_;
    // Points beyond the slot count cannot be drawn, so they do not stretch the range either.
    const int to = std::min(pointCount_, dataCount_);
    Widen(buy_, block.firstNew, to);
    Widen(sell_, block.firstNew, to);
    Settle(oldTop, oldBottom, view);
}

void CDrawTBuySellPower::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!dc || divisionCount_ < 1 || dataCount_ < 1) return;
    scale->BeginDraw(dc);
    scale->SetValueRange(bottom_, top_, valueStep_, 0, priceUnit_, decimals_, -1);
    scale->DrawGrid();
    scale->DrawFrameAndAxes();
    const int n = Shown();
    const int first = std::max(0, GetFirstVisible());
    // The range, grid and frame are already done here, so a pane without data still shows its
    // axes.
    if (!buy_ || !sell_ || n <= 0) {
        scale->EndDraw();
        return;
    }
    // Both extremes start at 0 to keep the zero line inside their range. The loop runs to the last
    // point, not the last visible one, so later minutes also influence the stick height.
    int hi = 0, lo = 0;
    const int end = std::min(pointCount_, dataCount_);
    for (int i = first; i < end; ++i) {
        difference_[size_t(i)] = buy_[i] - sell_[i];
        hi = std::max(hi, difference_[size_t(i)]);
        lo = std::min(lo, difference_[size_t(i)]);
    }
    // Equal extremes mean that every difference is 0, which would make the span passed to the
    // sticks 0.
    if (hi == lo) {
        scale->EndDraw();
        return;
    }
    // Sticks grow from the middle of the plot, so doubling the span keeps them within half its
    // height. With hi 30 and lo -10 the span is 80, and in a plot 160 pixels high the value 30
    // gets a height of 60 out of 80. The two lines below use the pane's own range instead.
    scale->DrawDiffSticks(0, GetBarSlots(), difference_.data() + first, n, 2.0 * (hi - lo), ItemOf(9),
                          ItemOf(10));
    scale->DrawValueLine(0, GetBarSlots(), buy_ + first, n, top_, bottom_, ItemOf(38));
    scale->DrawValueLine(0, GetBarSlots(), sell_ + first, n, top_, bottom_, ItemOf(39));
    scale->EndDraw();
    // Called after EndDraw because DrawTitleLine opens and closes its own drawing pass.
    DrawTitleLine(dc);
}

int CDrawTBuySellPower::DrawTitleLine(ui::DC* dc) {
    const int k = current_;
    if (!dc || k < 0 || !buy_ || !sell_) return 0;
    CQXLinear* scale = Scale();
    ui::Rect title = scale->GetTitleRect();
    title.DeflateRect(1, 0);
    ClearTitle(dc, title);
    scale->BeginDraw(dc);
    // A unit of 0 counts as 1 to avoid dividing by zero.
    const int unit = priceUnit_ ? priceUnit_ : 1;
    // Whole-number division drops the remainder, and the difference is taken from the shortened
    // figures so that the title adds up. With unit 100, 250 and 199 show as 2 and 1, with a
    // difference of 1.
    const int b = buy_[k] / unit, s = sell_[k] / unit;
    const int x = scale->DrawTitleItemArray({{"买卖力道   ", 0, ItemOf(27).colour, 0, 0},
                                             {" Buy：", double(b), ItemOf(38).colour, 0, 0},
                                             {" Sell：", double(s), ItemOf(39).colour, 0, 0},
                                             {" Diff：", double(b - s), ItemOf(16).colour, 0, 0}});
    scale->EndDraw();
    lastTitle_ = k;
    return x;
}

// ---- volume ratio ----

CDrawTVolumeRatio::CDrawTVolumeRatio(const ui::Rect& rect, const ui::Rect& margins)
    : CDrawTMinuteIndicator(rect, margins, 17, 26) {
    RecalAxisScalePos();
    SetHelpKey("[量比指标]");
}

void CDrawTVolumeRatio::UpdateData(const IntradaySeriesBlock& block, CQXView* view) {
    pointCount_ = block.pointCount;
    if (pointCount_ == 0) {
        top_ = bottom_ = valueStep_ = 0;
        ratio_ = nullptr;
        current_ = -1;
        return;
    }
    current_ = pointCount_ - 1;
    ratio_ = block.seriesCount > 0 ? block.series[0] : nullptr;
    const double oldTop = top_, oldBottom = bottom_;
    Widen(ratio_, block.firstNew, std::min(pointCount_, dataCount_));
    Settle(oldTop, oldBottom, view);
}

void CDrawTVolumeRatio::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!dc || divisionCount_ < 1 || dataCount_ < 1) return;
    scale->BeginDraw(dc);
    // The values are ratios times 100.
    scale->SetValueRange(bottom_, top_, valueStep_, 0, 100, decimals_, -1);
    scale->DrawGrid();
    scale->DrawFrameAndAxes();
    const int n = Shown();
    if (ratio_ && n >= 1)
        scale->DrawValueLine(0, GetBarSlots(), ratio_ + std::max(0, GetFirstVisible()), n, top_, bottom_,
                             ItemOf(35));
    scale->EndDraw();
    DrawTitleLine(dc);
}

int CDrawTVolumeRatio::DrawTitleLine(ui::DC* dc) {
    const int k = current_;
    if (!dc || k < 0 || !ratio_) return 0;
    CQXLinear* scale = Scale();
    ui::Rect title = scale->GetTitleRect();
    title.DeflateRect(1, 0);
    ClearTitle(dc, title);
    scale->BeginDraw(dc);
    // Dividing by 100.0 keeps the fraction: a stored 135 gives 1.35, where whole-number division
    // would give 1.
    const int x = scale->DrawTitleItemArray({{"量比指标   ", 0, ItemOf(27).colour, 0, 0},
                                             {" 量比：", ratio_[k] / 100.0, ItemOf(35).colour, 2, 0}});
    scale->EndDraw();
    lastTitle_ = k;
    return x;
}

// ---- total holding ----

CDrawTTotalHolding::CDrawTTotalHolding(const ui::Rect& rect, const ui::Rect& margins)
    : CDrawTMinuteIndicator(rect, margins, 20, 25) {
    SetDataCount(dataCount_);
    SetHelpKey("[总持指标]");
}

// The length of values_ follows the slot count and bounds both the copy in UpdateData and the
// index in DrawTitleLine.
void CDrawTTotalHolding::SetDataCount(int count) {
    if (int(values_.size()) != count) values_.assign(size_t(std::max(0, count)), 0);
    CDrawTechKLine::SetDataCount(count);
}

void CDrawTTotalHolding::UpdateData(const IntradaySeriesBlock* block, CQXView* view) {
    if (!block || block->pointCount == 0) {
        pointCount_ = 0;
        top_ = bottom_ = valueStep_ = 0;
        std::fill(values_.begin(), values_.end(), 0);
        return;
    }
    pointCount_ = block->pointCount;
    // Limits the copy to the buffer when the block has more points than there are slots.
    const int n = std::min(pointCount_, int(values_.size()));
    if (block->seriesCount > 0 && block->series[0])
        std::copy(block->series[0], block->series[0] + n, values_.begin());
    // A block starting at minute 0 restarts the range at its first value, not at 0, so large
    // totals with small moves still fill the plot: 5000, 5200, 4900 give 4900 to 5200. A later
    // block continues from the current top_.
    const double start = block->firstNew != 0 ? top_ : (n > 0 ? values_[0] : 0);
    if (block->firstNew == 0) bottom_ = start;
    top_ = start;
    Widen(values_.data(), block->firstNew, n);
    if (top_ != start) {
        top_ = std::trunc(top_);
        if (divisionCount_ > 0) valueStep_ = top_ / divisionCount_ / 2;
        invalid_ = rect_;
    } else {
        invalid_ = Scale()->GetScaleRect();
    }
    if (view) view->InvalidateObject(this);
}

// Leaves the title out; it is drawn through SetCursorMinute when that is given a device context.
void CDrawTTotalHolding::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!dc || divisionCount_ <= 0 || dataCount_ <= 0) return;
    scale->BeginDraw(dc);
    scale->SetValueRange(bottom_, top_, valueStep_, 0, 1, 0, -1);
    scale->DrawFrameAndAxes();
    const int n = Shown();
    if (!values_.empty() && n >= 1)
        scale->DrawValueLine(0, GetBarSlots(), values_.data() + std::max(0, GetFirstVisible()), n, top_,
                             bottom_, ItemOf(35));
    scale->EndDraw();
}

int CDrawTTotalHolding::DrawTitleLine(ui::DC* dc) {
    const int k = current_;
    if (!dc || k < 0 || size_t(k) >= values_.size()) return 0;
    CQXLinear* scale = Scale();
    const ui::Rect title = scale->GetTitleRect();
    // Clears a strip 140 pixels wide rather than the whole title area.
    ClearTitle(dc, ui::Rect(title.left + 1, title.top, title.left + 141, title.bottom));
    scale->BeginDraw(dc);
    const int x = scale->DrawTitleItemArray({{"总持指标", 0, ItemOf(27).colour, 0, 0},
                                             {"总持:", double(values_[size_t(k)]), ItemOf(35).colour, 0, 0}});
    scale->EndDraw();
    lastTitle_ = k;
    return x;
}
