// The market-index trend and its breadth figures.
#include "figures/index_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/linear_scale.h"

namespace {

// Returns a copy, or a default-constructed ColorProperty when the id has no item, so the drawing
// calls below need no null check.
ColorProperty ItemOf(int16_t id) {
    ColorProperty* item = GetPublicData()->GetColorItem(id);
    return item ? *item : ColorProperty();
}

}  // namespace

CDrawTMajorIndexTrend::CDrawTMajorIndexTrend(const ui::Rect& rect, const ui::Rect& margins,
                                             uint32_t style)
    : CDrawTechKLine(rect, margins, -1, 2) {
    // Draw puts divisionCount_ / 2 steps above and below the reference, which covers the whole
    // scale only when the division count is even.
    evenDivision_ = 2;
    if (const SideSize* top = Scale()->GetSideSizes(1)) Scale()->SetSideSizes(top->size, 20, 20, 1);
    Scale()->AddStyle(style | 0x4700);
    RecalAxisScalePos();
    SetHelpKey("[大盘-分时走势]");
}

// Widens the value range with the points from firstNew on. deviation_ carries the result of
// earlier blocks, so the range does not shrink until an empty block resets it. The block's arrays
// are kept by pointer for Draw and must stay alive until the next update.
void CDrawTMajorIndexTrend::OnUpdate(const IntradaySeriesBlock& b, CQXView* view) {
    pointCount_ = b.pointCount;
    if (pointCount_ == 0) {
        // With deviation_ back at 0, the next block starts a new range instead of extending the
        // old one.
        deviation_ = 0;
        valueStep_ = 0;
        entries_ = nullptr;
        averages_ = sticks_ = nullptr;
        return;
    }
    // Series 0 arrives as an int32_t pointer but holds MinuteEntry records; series 1 and 2 are
    // read as plain numbers. A series the block lacks becomes null, and Draw skips it.
    entries_ = b.seriesCount > 0 ? reinterpret_cast<const MinuteEntry*>(b.series[0]) : nullptr;
    averages_ = b.seriesCount > 1 ? b.series[1] : nullptr;
    sticks_ = b.seriesCount > 2 ? b.series[2] : nullptr;
    const int oldDeviation = deviation_, oldReference = reference_;
    reference_ = b.reference;
    // The largest distance of the index (and its average) from the previous close.
    int64_t e = 0;
    if (entries_) {
        if (oldDeviation == 0) {
            for (int i = std::max(0, b.firstNew); i < pointCount_; ++i)
                if (entries_[i].price != 0 && entries_[i].price != kNoValueInt)
                    e = std::max<int64_t>(e, std::llabs(int64_t(entries_[i].price) - reference_));
        } else {
            uint32_t largest = uint32_t(oldDeviation);
            for (int i = std::max(0, b.firstNew); i < pointCount_; ++i)
                if (entries_[i].price != kNoValueInt) largest = std::max(largest, uint32_t(entries_[i].price));
            e = int64_t(largest) - reference_;
        }
    }
    int64_t d = std::max<int64_t>(oldDeviation, e);
    if (averages_)
        for (int i = std::max(0, b.firstNew); i < pointCount_; ++i)
            if (averages_[i] != kNoValueInt) d = std::max<int64_t>(d, std::llabs(int64_t(averages_[i]) - reference_));
    deviation_ = int(d);
    // With the same range and reference the axis labels stay right, so repainting the plot is
    // enough, and halfSpan_ and valueStep_ keep their values.
    if (deviation_ == oldDeviation && reference_ == oldReference) {
        invalid_ = Scale()->GetScaleRect();
        if (view) view->InvalidateObject(this);
        return;
    }
    const int64_t r = reference_;
    // The share is taken in hundredths of a percent. For a reference of 300000, a deviation of
    // 4500 gives 150, which is no whole percent, so p becomes 2 and the half span 6000. A
    // deviation of 3000 gives 100 and is kept; so is 3001, whose excess is lost in the integer
    // division. A zero reference skips the division.
    if (r != 0 && (int64_t(deviation_) * 10000 / r) % 100 != 0) {
        // Rounded up to a whole percent of the previous close.
        const int64_t p = 1 - (int64_t(deviation_) * -100 / r);
        halfSpan_ = double(r) * double(p) / 100;
        deviation_ = int(halfSpan_);
    } else {
        halfSpan_ = deviation_;
    }
    // The division count can still be 0 here; RecalAxisScalePos then derives the step later from
    // the stored halfSpan_.
    if (divisionCount_ > 0) valueStep_ = halfSpan_ * 2 / divisionCount_;
    // New labels are needed, so the dirty area is the whole figure, stretched up to the top of the
    // window.
    invalid_ = rect_;
    invalid_.top = 0;
    if (view) view->InvalidateObject(this);
}

// The base call comes first because the step depends on the current division count. A half span of
// 6000 over 4 divisions gives a step of 3000.
void CDrawTMajorIndexTrend::RecalAxisScalePos() {
    CDrawTechKLine::RecalAxisScalePos();
    if (dataCount_ == 0) return;
    if (divisionCount_ > 0) valueStep_ = halfSpan_ * 2 / divisionCount_;
}

void CDrawTMajorIndexTrend::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!dc || divisionCount_ < 1 || dataCount_ < 1) return;
    const int first = std::max(0, GetFirstVisible());
    // The count is cut to the visible slots, the slots with data and the points received. It turns
    // negative when the first visible slot lies past the points, hence the n > 0 test below.
    const int n = std::min({visibleCount_, dataCount_ - first, pointCount_ - first});
    const double h = (divisionCount_ / 2) * valueStep_;
    // Adding 0.5 before truncating rounds positive limits to the nearest whole value.
    const double bottom = std::trunc(reference_ - h + 0.5), top = std::trunc(reference_ + h + 0.5);
    scale->BeginDraw(dc);
    scale->SetValueRange(bottom, top, valueStep_, reference_, priceUnit_, decimals_, -1);
    scale->DrawGrid();
    scale->DrawFrameAndAxes();
    // With a zero span the grid and axes are still drawn, but no line is, since values could not
    // be mapped to heights.
    if (n > 0 && top > bottom) {
        if (entries_)
            scale->DrawPriceLine(0, GetBarSlots(), &entries_[first].price, n, top, bottom, ItemOf(30), 0);
        if (sticks_)
            scale->DrawDiffSticks(0, GetBarSlots(), sticks_ + first, n, 200, ItemOf(9), ItemOf(10));
        if (averages_) scale->DrawValueLine(0, GetBarSlots(), averages_ + first, n, top, bottom, ItemOf(32));
    }
    scale->EndDraw();
}

// ---- breadth ----

CDrawTBreadth::CDrawTBreadth(const ui::Rect& rect, const ui::Rect& margins, int16_t axisText,
                             int16_t line, uint32_t style, const char* title, const char* label,
                             bool flatDrawsTitle)
    : CDrawTMinuteIndicator(rect, margins, 15, axisText),
      axisText_(axisText), line_(line), title_(title), label_(label), flatDrawsTitle_(flatDrawsTitle) {
    Scale()->AddStyle(style);
    RecalAxisScalePos();
}

CDrawTBBI::CDrawTBBI(const ui::Rect& rect, const ui::Rect& margins)
    : CDrawTBreadth(rect, margins, 29, 37, 0x6000, "多空指标   ", " 多空：", false) {
    SetHelpKey("[大盘-多空指标]");
}

CDrawTMajorIndexADL::CDrawTMajorIndexADL(const ui::Rect& rect, const ui::Rect& margins)
    : CDrawTBreadth(rect, margins, 28, 36, 0x4000, "ＡＤＬ指标   ", " ＡＤＬ：", true) {
    SetHelpKey("[大盘-ADL指标]");
}

// Takes over a new block, widens the range and points the title at the newest minute. The series
// is held by pointer, as in the trend above.
void CDrawTBreadth::UpdateData(const IntradaySeriesBlock& b, CQXView* view) {
    pointCount_ = b.pointCount;
    if (pointCount_ == 0) {
        top_ = bottom_ = valueStep_ = 0;
        series_ = nullptr;
        // An index of -1 makes DrawTitleLine return without drawing.
        current_ = -1;
        return;
    }
    series_ = b.seriesCount > 0 ? b.series[0] : nullptr;
    // The limits are saved before Widen runs, because Settle is given the range as it was before
    // the new points.
    const double oldTop = top_, oldBottom = bottom_;
    Widen(series_, b.firstNew, std::min(pointCount_, dataCount_));
    if (!Settle(oldTop, oldBottom, nullptr)) {
        const int n = Shown();
        if (n >= 0) GetRangeRect(0, n, &invalid_);
    }
    // The newest point replaces an index set earlier through SetCursorIndexOf.
    current_ = pointCount_ - 1;
    if (view) view->InvalidateObject(this);
}

// SetCursorIndex gets no device context; the title is drawn here instead, after current_ has
// changed, because DrawTitleLine takes its value from current_.
void CDrawTBreadth::SetCursorIndexOf(int index, CQXView* view, ui::DC* dc) {
    SetCursorIndex(index, view, nullptr);
    current_ = index;
    if (dc) DrawTitleLine(dc);
}

void CDrawTBreadth::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!dc || divisionCount_ < 1 || dataCount_ < 1) return;
    scale->BeginDraw(dc);
    scale->SetValueRange(bottom_, top_, valueStep_, 0, priceUnit_, decimals_, -1);
    scale->DrawGrid();
    scale->DrawFrameAndAxes();
    // Equal limits leave no height to scale by. flatDrawsTitle_ then decides whether the title
    // still appears: it does for the ADL figure and does not for the BBI one.
    const bool flat = bottom_ == top_ || !series_;
    if (flat && !flatDrawsTitle_) {
        scale->EndDraw();
        return;
    }
    const int n = Shown();
    // The test is repeated because a flat figure that draws its title also gets here.
    if (series_ && n > 0 && bottom_ != top_)
        scale->DrawValueLine(0, GetBarSlots(), series_ + std::max(0, GetFirstVisible()), n, top_, bottom_,
                             ItemOf(line_));
    scale->EndDraw();
    DrawTitleLine(dc);
}

// Opens its own BeginDraw and EndDraw pair, so Draw calls it after closing its own. Returns the
// end position of the text, or 0 when nothing was drawn.
int CDrawTBreadth::DrawTitleLine(ui::DC* dc) {
    const int k = current_;
    if (!dc || k < 0 || !series_) return 0;
    CQXLinear* scale = Scale();
    ui::Rect title = scale->GetTitleRect();
    title.DeflateRect(1, 0);
    ClearTitle(dc, title);
    scale->BeginDraw(dc);
    // A zero price unit counts as 1, which avoids a division by zero; with a unit of 100, a stored
    // 1250 is shown as 12.5.
    const double unit = priceUnit_ ? priceUnit_ : 1;
    const int x = scale->DrawTitleItemArray({{title_, 0, ItemOf(axisText_).colour, 0, 0},
                                             {label_, series_[k] / unit, ItemOf(line_).colour, 0, 0}});
    scale->EndDraw();
    lastTitle_ = k;
    return x;
}
