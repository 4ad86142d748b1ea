// The intraday trend and volume figures: the deviation that spans the day's prices around the
// reference, the step of the value divisions, the shared scale of a region, and drawing.
#include "figures/intraday_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "figures/linear_scale.h"

namespace {

constexpr uint32_t kTrendScaleStyle = 0x4700;
constexpr uint32_t kVolumeScaleStyle = 0x24000;
// The picture of an information mark in the chart pictures' strip.
constexpr int kInformationMarkIcon = 56;

// One saved value and flag for the whole program, not one per region. SetTrendScaleMode stores the
// value of mode 1 here while mode 2 replaces it.
double g_savedSharedValue = 0;
uint8_t g_savedSharedFlag = 0;

// Falls back to a default ColorProperty when the id has no item, so callers can use the result
// directly.
ColorProperty ItemOf(int16_t id) {
    ColorProperty* item = GetPublicData()->GetColorItem(id);
    return item ? *item : ColorProperty();
}

// The largest distance of the non-zero prices of entries [from, to) from the reference.
int PriceDeviation(const MinuteEntry* entries, int from, int to, int reference) {
    // Kept in 64 bits, because the distance between two 32-bit values can be larger than either
    // type limit; it is capped on return.
    int64_t d = 0;
    if (!entries) return 0;
    for (int i = std::max(0, from); i < to; ++i) {
        const int p = entries[i].price;
        if (p == 0 || p == kNoValueInt) continue;
        d = std::max<int64_t>(d, std::llabs(int64_t(p) - reference));
    }
    return int(std::min<int64_t>(d, INT32_MAX));
}

// Works in two ways. With a deviation already known, it is widened by the distance of the new
// values to either side of the reference; with none, the result is the largest value less the
// reference. Without a series the current value comes back unchanged.
int SeriesDeviation(const int32_t* series, int from, int to, int reference, int current) {
    if (!series) return current;
    if (current != 0) {
        int64_t d = current;
        for (int i = std::max(0, from); i < to; ++i)
            if (series[i] != kNoValueInt) d = std::max<int64_t>(d, std::llabs(int64_t(series[i]) - reference));
        return int(std::min<int64_t>(d, INT32_MAX));
    }
    int64_t largest = 0;
    for (int i = std::max(0, from); i < to; ++i)
        if (series[i] != kNoValueInt) largest = std::max<int64_t>(largest, series[i]);
    // The difference can be negative, which is why the callers take the maximum of it and what
    // they already have.
    return int(std::clamp<int64_t>(largest - reference, INT32_MIN, INT32_MAX));
}

}  // namespace

// Switches the shared scale between the figure's own step (0), a common share of the reference (1)
// and a fixed share of 0.1 (2). Asking for 2 a second time goes back.
void SetTrendScaleMode(double* value, uint8_t* mode, int newMode) {
    if (!value || !mode) return;
    if (newMode == 2 && *mode == 1) {
        *mode = 2;
        // For example, mode 1 with 0.035 becomes mode 2 with 0.1, and 0.035 is put aside. The next
        // request for mode 2 restores mode 1 with 0.035.
        g_savedSharedValue = *value;
        g_savedSharedFlag = 1;
        *value = 0.1;
        return;
    }
    if (newMode == 2 && g_savedSharedFlag == 1) {
        *mode = 1;
        *value = g_savedSharedValue;
        // The saved value is used once; clearing the flag lets a later switch save again.
        g_savedSharedFlag = 0;
        g_savedSharedValue = 0;
        return;
    }
    // Mode 2 entered without a saved value goes back to mode 0, whatever mode was asked for.
    if (*mode == 2) {
        *mode = 0;
        *value = 0;
        return;
    }
    *mode = uint8_t(newMode);
    *value = newMode == 2 ? 0.1 : 0;
}

// ---- the trend ----

CDrawTStockTrend::CDrawTStockTrend() : CDrawTStockTrend(ui::Rect(), ui::Rect(), 0) {}

// Builds the figure without data; the step and the deviation come with the first UpdateData.
CDrawTStockTrend::CDrawTStockTrend(const ui::Rect& rect, const ui::Rect& margins,
                                   uint32_t regionStyle)
    : CDrawTechKLine(rect, margins, -1, 2) {
    // The range is drawn as divisionCount_ / 2 steps on either side of the reference, so an odd
    // count would lose a division.
    evenDivision_ = 2;
    Scale()->AddStyle(regionStyle | kTrendScaleStyle);
    RecalAxisScalePos();
    SetHelpKey("[分时走势]");
}

// The smallest price change in stored units: a unit of 1000 with two decimals gives 10. Without an
// instrument it is 0, which AdjustStep takes as no tick rounding.
int CDrawTStockTrend::PriceTick() const {
    const StockUserInfo* instrument = GetStock();
    if (!instrument) return 0;
    const int unit = GetStockPriceUnit(&instrument->codeInfo);
    const int decimals = GetStockDecimals(&instrument->codeInfo);
    if (decimals <= 0) return unit;
    return int(unit / std::pow(10.0, decimals));
}

// Divides the span into steps and fits the step to the day's high and low in ticks. The span is
// returned as passed in, or as 0 for a day without movement; the fitted step goes to valueStep_
// and, if given, to the pointer.
int CDrawTStockTrend::AdjustStep(int span, double* step) {
    double s = step ? *step : valueStep_;
    if (dayHigh_ == dayLow_) {
        valueStep_ = 0;
        if (step) *step = 0;
        return 0;
    }
    const int n = divisionCount_;
    // Without divisions no step can be formed, but returning the span lets the caller keep its
    // deviation until the divisions are known.
    if (n <= 0) return span;
    s = double(span) / n;
    const int tick = PriceTick();
    if (GetStock() && tick > 0) {
        // A step below one tick would put several division lines on the same price.
        if (tick > s) {
            s = tick;
        } else {
            // With reference 10000, 4 divisions and step 50, the range ends at 10100 and 9900. A
            // high above or a low below that adds a tick for its side, so both together add two.
            if (dayHigh_ > reference_ + n * s / 2) s += tick;
            if (dayLow_ < reference_ - n * s / 2) s += tick;
            const double smaller = s - tick;
            const double h = n * smaller / 2;
            // One tick less is taken when high and low still lie strictly inside. With tick 10 the
            // example shrinks to step 40 and limits 10080 and 9920, which fits a high of 10060 and
            // a low of 9950 but not a high of 10100.
            if (dayHigh_ < reference_ + h && dayLow_ > reference_ - h) s = smaller;
        }
    }
    valueStep_ = s;
    if (step) *step = s;
    return span;
}

// Offers this figure's scale to the region. Mode 0 writes the step itself, mode 1 a share of the
// reference, and mode 2 the fixed 0.1.
void CDrawTStockTrend::PublishSharedValue(double* value) const {
    if (!value) return;
    // A figure outside a region, or a region without a mode, counts as mode 0.
    const uint8_t mode = intraday_ && intraday_->GetSharedScaleMode() ? *intraday_->GetSharedScaleMode() : 0;
    if (mode == 0) {
        *value = valueStep_;
    } else if (mode == 1) {
        if (reference_ != 0) {
            const double r = reference_;
            // The half range as a share of the reference: 4 divisions of step 50 on a reference of
            // 10000 end at 10100, giving 0.01. The maximum with the stored value keeps the widest
            // share among the figures that publish to it.
            const double p = (std::trunc((divisionCount_ / 2) * valueStep_ + r + 0.5) - r) / r;
            *value = std::max(*value, p);
        }
    } else {
        *value = 0.1;
    }
}

// Takes over the block's pointers, finds the half span around the reference, fits the step and
// publishes it. The arrays are not copied, so they must stay valid until the next call.
void CDrawTStockTrend::UpdateData(const IntradaySeriesBlock& block, double* sharedValue,
                                  CQXView* view) {
    pointCount_ = block.pointCount;
    dayHigh_ = block.high;
    dayLow_ = block.low;
    if (pointCount_ == 0) {
        valueStep_ = 0;
        deviation_ = reference_ = 0;
        entries_ = nullptr;
        averages_ = extra_ = nullptr;
        // Clears the shared value too, so that a share of the old data does not hold the scale
        // wide.
        if (sharedValue) *sharedValue = 0;
        return;
    }
    // Gives null for a series the block does not have; the drawing and deviation code tests for
    // that.
    auto seriesAt = [&](int i) { return block.series && block.seriesCount > i ? block.series[i] : nullptr; };
    entries_ = reinterpret_cast<const MinuteEntry*>(seriesAt(0));
    averages_ = seriesAt(1);
    extra_ = seriesAt(3);
    const int oldReference = reference_;
    reference_ = block.reference;
    // Starts from the earlier deviation, because the scans below cover just the points from
    // firstNew on.
    int d = deviation_;
    const int from = block.firstNew, to = pointCount_;
    if (dayHigh_ == dayLow_ && dayHigh_ != 0) {
        d = std::max(0, PriceDeviation(entries_, from, to, reference_));
        if (extra_) d = std::max(d, SeriesDeviation(extra_, from, to, reference_, d));
    } else if (dayHigh_ != 0 && dayLow_ != 0) {
        // With both extremes known, the farther one sets the span afresh, and the earlier
        // deviation plays no part. High 10060 and low 9950 around 10000 give 60.
        const int64_t span = std::max(int64_t(dayHigh_) - reference_, int64_t(reference_) - dayLow_);
        d = std::max(int(std::min<int64_t>(span, INT32_MAX)),
                     PriceDeviation(entries_, from, to, reference_));
    } else {
        d = std::max(d, PriceDeviation(entries_, from, to, reference_));
        if (reference_ == 0 && entries_) {
            // Distances measured from a zero reference are whole prices, so they are dropped when
            // the first price takes over as reference.
            d = 0;
            reference_ = entries_[0].price;
        }
        if (extra_) d = std::max(d, SeriesDeviation(extra_, from, to, reference_, d));
    }
    // Every division spans at least one tick of the price.
    if (GetStock()) {
        // With 4 divisions and a tick of 10 the half span is at least 20.
        const int minimum = int((divisionCount_ / 2) * PriceTick() + 0.5);
        if (minimum > d) d = minimum;
    }
    // Prices of a damaged answer may lie anywhere: the span is taken in 64 bits and capped.
    deviation_ = AdjustStep(int(std::min<int64_t>(2 * int64_t(d), INT32_MAX)), nullptr) / 2;
    ui::Rect dirty = Scale()->GetScaleRect();
    // A new reference changes more than the plot, so the dirty area then reaches up to the top.
    if (reference_ != oldReference) dirty.top = 0;
    if (reference_ == 0) valueStep_ = 0;
    // Must follow AdjustStep, since the published value is derived from the new step.
    PublishSharedValue(sharedValue);
    invalid_ = dirty;
    if (view) view->InvalidateObject(this);
}

// Fits the step again once the base has settled the divisions, then publishes it. A day without
// movement skips the fitting, because AdjustStep would return 0 and erase the deviation.
void CDrawTStockTrend::RecalAxisScalePos() {
    CDrawTechKLine::RecalAxisScalePos();
    if (divisionCount_ > 0 && dayHigh_ != dayLow_) deviation_ = AdjustStep(int(std::min<int64_t>(2 * int64_t(deviation_), INT32_MAX)), nullptr) / 2;
    if (intraday_) PublishSharedValue(intraday_->GetSharedScaleValue());
}

// Gives the step actually drawn, which in modes 1 and 2 comes from the shared share instead of the
// figure's own data. A share of 0.1 on a reference of 10000 with 4 divisions gives 500.
double CDrawTStockTrend::DrawingStep() const {
    if (intraday_ && intraday_->GetSharedScaleMode() && intraday_->GetSharedScaleValue()) {
        const uint8_t mode = *intraday_->GetSharedScaleMode();
        // At least two divisions are needed, because 1 / 2 is 0 in integers and would be the
        // divisor.
        if ((mode == 1 || mode == 2) && divisionCount_ >= 2)
            return reference_ * *intraday_->GetSharedScaleValue() / (divisionCount_ / 2);
    }
    return valueStep_;
}

// Either pointer may be null. With reference 10000, 4 divisions and step 50 the range is 9900 to
// 10100.
void CDrawTStockTrend::GetDrawRange(double* bottom, double* top) const {
    const double s = DrawingStep();
    if (top) *top = std::trunc(reference_ + (divisionCount_ / 2) * s);
    if (bottom) *bottom = std::trunc(reference_ - (divisionCount_ / 2) * s);
}

// Draws the grid first, then the average, the price line over it and the information marks. When
// an analysis object is attached, just the grid, frame and axes are drawn here.
void CDrawTStockTrend::Draw(ui::DC* dc, const ui::Rect& clip) {
    CQXLinear* scale = Scale();
    if (!dc || !scale || !shown_ || divisionCount_ < 1 || dataCount_ < 1 ||
        (TestStyle(0x4000) && TestStyle(0x800000)))
        return;
    const int first = std::max(0, GetFirstVisible());
    // Can be zero or negative when the view is scrolled past the received points; the n > 0 test
    // below then skips the lines.
    const int n = std::min({dataCount_ - first, visibleCount_, pointCount_ - first});
    const double s = DrawingStep();
    double bottom = 0, top = 0;
    GetDrawRange(&bottom, &top);
    scale->BeginDraw(dc);
    scale->SetValueRange(bottom, top, s, reference_, priceUnit_, decimals_, -1);
    scale->DrawGrid();
    scale->DrawFrameAndAxes();
    if (!GetAnalysisObj() && n > 0 && entries_ && top > bottom) {
        if (averages_)
            scale->DrawValueLine(0, GetBarSlots(), averages_ + first, n, top, bottom, ItemOf(32));
        scale->DrawPriceLine(0, GetBarSlots(), &entries_[first].price, n, top, bottom, ItemOf(30), 0);
        DrawInformationMarks(dc, first, n);
    }
    if (!GetAnalysisObj() && CanShowTitle()) {
        TitleRequest request;
        request.figure = this;
        request.indicator = &caption_;
        titleEndX_ = scale->DrawIndicatorTitle(request);
    }
    scale->EndDraw();
    (void)clip;
}

// Slots are counted from the left edge of the view and entries from the start of the day, so slot
// i belongs to entry first + i.
void CDrawTStockTrend::DrawInformationMarks(ui::DC* dc, int first, int count) const {
    const CPublicData* data = GetPublicData();
    const BarSlot* slots = GetBarSlots();
    if (!data->imageList || !slots || !entries_ || !Scale()) return;
    const ui::Rect plot = Scale()->GetScaleRect();
    // The mark stands over the minute that carries it, as the K-line's over its bar, and inside
    // the plot at its left edge.
    const int slotCount = int(slots_.size());
    for (int i = 0; i < count && i < slotCount; ++i) {
        const MinuteEntry& entry = entries_[first + i];
        // A minute without a price gets no mark even when its flag is set.
        if (!(entry.flags & kMinuteHasMarks) || entry.price == kNoValueInt) continue;
        const int left = std::max(plot.left + 1, int(slots[i].x) - 8);
        DrawIconItem(*data, data->imageList.get(), dc, kInformationMarkIcon, left, plot.top + 1, 1, ui::Rect());
    }
}

// Reads the scale state into the record when write is 0, and otherwise sets it from the record.
// Returns 0 for a null record.
int CDrawTStockTrend::AccessScaleState(int write, void* record) {
    auto* state = static_cast<FigureScaleState*>(record);
    if (!state) return 0;
    if (!write) {
        state->step = valueStep_;
        state->deviation = deviation_;
        state->reference = reference_;
        return 1;
    }
    // A field holding its no-value marker is left alone, so a caller can change one part of the
    // state.
    if (state->step != kNoValueDouble) valueStep_ = state->step;
    if (state->deviation != kNoValueInt) deviation_ = state->deviation;
    if (state->reference != kNoValueInt) reference_ = state->reference;
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
    return 1;
}

// ---- overlays ----

namespace {
// A single selection shared by the overlays of the program, which is why IsSelected compares
// against it; it starts at -1.
int16_t g_selectedOverlay = -1;
}

CDrawTStockTrendAdd::CDrawTStockTrendAdd(const ui::Rect& rect, const ui::Rect& margins,
                                         uint32_t regionStyle)
    : CDrawTStockTrend(rect, margins, regionStyle) {}

// Stores the overlay's data in the figure itself and feeds it through the same UpdateData as the
// main trend, with firstNew 0 so that the points are scanned from the start.
void CDrawTStockTrendAdd::SetOverlayData(std::vector<MinuteEntry> entries, std::vector<int32_t> averages,
                                         int reference, int high, int low) {
    // The vectors must be moved in before their addresses are taken: UpdateData keeps those
    // pointers, and changing the vectors afterwards without another update would leave them
    // dangling.
    ownEntries_ = std::move(entries);
    ownAverages_ = std::move(averages);
    const int32_t* series[] = {ownEntries_.empty() ? nullptr : &ownEntries_[0].price,
                               ownAverages_.empty() ? nullptr : ownAverages_.data()};
    UpdateData(IntradaySeriesBlock{int32_t(ownEntries_.size()), 0, reference, high, low, 2, series}, nullptr,
               GetOwnView());
}

void CDrawTStockTrendAdd::FreeDataBuffers() {
    ownEntries_.clear();
    ownAverages_.clear();
    // The empty block makes UpdateData drop its pointers into the cleared vectors.
    UpdateData(IntradaySeriesBlock{}, nullptr, nullptr);
}

void CDrawTStockTrendAdd::SetSelectedIndex(int16_t index) { g_selectedOverlay = index; }
int16_t CDrawTStockTrendAdd::GetSelectedIndex() { return g_selectedOverlay; }
bool CDrawTStockTrendAdd::IsSelected() const { return int16_t(index_) == g_selectedOverlay; }

// A click on the overlay's label selects it and asks for a repaint; returns 1 when the label was
// hit.
int CDrawTStockTrendAdd::HitTestLegend(uint32_t packed, int x, int y) {
    const ui::Rect title = Scale()->GetTitleRect();
    // The low half is the left edge and the high half the width: 0x00500010 means left 16 and
    // width 80, so the label runs from 16 to 96. The cast keeps a negative left edge negative.
    const int left = int16_t(packed & 0xFFFF), width = int16_t(packed >> 16);
    const ui::Rect label(left, title.top, left + width, title.top + 20);
    if (!label.PtInRect(ui::Point(x, y))) return 0;
    SetSelectedIndex(int16_t(index_));
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
    return 1;
}

// Draws just the price line, scaled around the overlay's own reference. In the percent modes equal
// percent moves therefore have equal heights, whatever the price level of the instrument.
void CDrawTStockTrendAdd::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!dc || !scale || divisionCount_ < 1 || dataCount_ < 1 || (TestStyle(0x4000) && TestStyle(0x800000)))
        return;
    const int first = std::max(0, GetFirstVisible());
    const int n = std::min({dataCount_ - first, visibleCount_, GetPointCount() - first});
    // The overlay's step: its own, the shared percent, or the main figure's in price mode.
    double e = valueStep_;
    if (intraday_ && intraday_->GetSharedScaleMode() && intraday_->GetSharedScaleValue()) {
        // The shared value is a share of the reference in modes 1 and 2, but a step in price units
        // in mode 0, where it is used directly if the region style asks for it.
        const uint8_t mode = *intraday_->GetSharedScaleMode();
        const double v = *intraday_->GetSharedScaleValue();
        if ((mode == 1 || mode == 2) && divisionCount_ >= 2)
            e = GetReference() * v / (divisionCount_ / 2);
        else if (mode == 0 && (intraday_->GetRegionStyle() & 0x200000))
            e = v;
    }
    const double top = std::trunc(GetReference() + (divisionCount_ / 2) * e + 0.5);
    const double bottom = std::trunc(GetReference() - (divisionCount_ / 2) * e + 0.5);
    scale->BeginDraw(dc);
    scale->SetValueRange(bottom, top, e, GetReference(), priceUnit_, decimals_, -1);
    if (n > 0 && !ownEntries_.empty() && top > bottom)
        scale->DrawPriceLine(0, GetBarSlots(), &ownEntries_[size_t(first)].price, n, top, bottom,
                             colourItem_ ? *colourItem_ : ColorProperty{39, 0x00FFFF, 0, 1, ""},
                             IsSelected() ? 1 : 0);
    scale->EndDraw();
}

// ---- the volume ----

CDrawTVolume::CDrawTVolume() : CDrawTVolume(ui::Rect(), ui::Rect(), 0) {}

// Volumes are shown as whole numbers, so the price unit is 1 and there are no decimals.
CDrawTVolume::CDrawTVolume(const ui::Rect& rect, const ui::Rect& margins, uint32_t regionStyle)
    : CDrawTechKLine(rect, margins, -1, 2) {
    Scale()->AddStyle(regionStyle | kVolumeScaleStyle);
    Scale()->SetColourItem(CGraphics::kAxisText, GetPublicData()->GetColorItem(25));
    decimals_ = 0;
    priceUnit_ = 1;
    RecalAxisScalePos();
    SetHelpKey("[分时成交量]");
}

// Tracks the largest volume as the top of a scale that starts at 0. The arrays are kept by
// pointer, as in the trend.
void CDrawTVolume::UpdateData(const IntradaySeriesBlock& block, CQXView* view) {
    pointCount_ = block.pointCount;
    if (pointCount_ == 0) {
        top_ = 0;
        valueStep_ = 0;
        volumes_ = nullptr;
        entries_ = nullptr;
        return;
    }
    volumes_ = block.series && block.seriesCount > 0 ? block.series[0] : nullptr;
    // The minute entries are accepted just when the block has exactly two series; otherwise Draw
    // passes no prices with the volumes.
    entries_ = block.series && block.seriesCount == 2
                   ? reinterpret_cast<const MinuteEntry*>(block.series[1])
                   : nullptr;
    // A block that starts at 0 measures the top afresh, so it can fall; a later part of the day
    // can merely raise it.
    double top = block.firstNew != 0 ? top_ : 0;
    if (volumes_)
        for (int i = std::max(0, block.firstNew); i < pointCount_; ++i)
            if (volumes_[i] != kNoValueInt) top = std::max<double>(top, volumes_[i]);
    // A new top changes the axis labels and so needs the whole figure; otherwise the plot is
    // enough.
    if (top != top_) {
        top_ = top;
        // The step is half a division: a top of 8000 with 4 divisions gives 1000.
        if (divisionCount_ > 0) valueStep_ = top_ / divisionCount_ / 2;
        invalid_ = rect_;
    } else {
        invalid_ = Scale()->GetScaleRect();
    }
    if (view) view->InvalidateObject(this);
}

// Repeats the step calculation for the current division count, after dropping a fractional part of
// the top.
void CDrawTVolume::RecalAxisScalePos() {
    CDrawTechKLine::RecalAxisScalePos();
    if (dataCount_ != 0 && divisionCount_ > 0) {
        top_ = std::trunc(top_);
        valueStep_ = top_ / divisionCount_ / 2;
    }
}

// Draws the volume sticks from 0 up to top_, unless an analysis object is attached, which leaves
// out both the sticks and the title.
void CDrawTVolume::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!dc || !scale || !shown_ || divisionCount_ < 1 || dataCount_ < 1 ||
        (TestStyle(0x4000) && TestStyle(0x800000)))
        return;
    scale->BeginDraw(dc);
    if (!GetAnalysisObj()) {
        const int first = std::max(0, GetFirstVisible());
        const int n = std::min({dataCount_ - first, visibleCount_, pointCount_ - first});
        scale->SetValueRange(0, top_, 0, 0, priceUnit_, decimals_, -1);
        scale->DrawGrid();
        scale->DrawFrameAndAxes();
        if (volumes_ && n > 0)
            scale->DrawVolumeSticks(0, GetBarSlots(), entries_ ? &entries_[first].price : nullptr,
                                    volumes_ + first, n, top_, 0, ItemOf(34), ItemOf(33));
    }
    // The title needs the top margin; without it, the end position is set to 0 so that no old
    // value remains.
    if ((scale->GetStyle() & kScaleTopMargin) && !GetAnalysisObj()) {
        const std::string text = tickVolume_ ? "跳动量   " : "成交量   ";
        FigureTitleItem item;
        item.text = text.c_str();
        item.colour = ItemOf(25).colour;
        titleEndX_ = scale->DrawTitleItemArray({item}) - 70;
    } else {
        titleEndX_ = 0;
    }
    scale->EndDraw();
}

// Works like the trend's method, but the record's reference field carries the top of the scale,
// and the step and deviation fields are neither read nor written.
int CDrawTVolume::AccessScaleState(int write, void* record) {
    auto* state = static_cast<FigureScaleState*>(record);
    if (!state) return 0;
    if (!write) {
        state->reference = int32_t(top_);
        return 1;
    }
    if (state->reference != kNoValueInt) top_ = state->reference;
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
    return 1;
}

// Sums up a range of minutes in the caller's record: first, last, highest and lowest price and the
// price before the range. Returns 0 and leaves the record untouched when there is no data or the
// range is empty.
int CDrawTStockTrend::GetRangeStatistics(RangeStatistics* r) const {
    if (!r || !entries_ || pointCount_ <= 0) return 0;
    const int limit = std::min(pointCount_, GetFirstVisible() + visibleCount_);
    int start = 0, end = 0;
    // Both keys at -1 select the zoom range: first 10 and second 48 give end 50 and start 40.
    // Otherwise the two date fields are used as minute indexes.
    if (r->startDate == -1 && r->endDate == -1) {
        end = int(zoom_.second + 2.0f);
        start = int(end - zoom_.first);
    } else {
        start = r->startDate;
        end = r->endDate;
    }
    if (start >= limit || end - start + 1 < 1) return 0;
    // Clipping the start comes after the test against the limit, so a range that begins before the
    // first minute is shortened rather than refused.
    start = std::max(start, 0);
    // The last minute read is inside the series.
    end = std::min(end, limit - 1);
    if (end < start) return 0;
    // The keys and spare fields belong to the caller, so they are saved across the reset of the
    // record.
    const int32_t startKey = r->startDate, endKey = r->endDate;
    const int32_t spare0 = r->spare[0], spare1 = r->spare[1];
    *r = RangeStatistics{};
    r->startDate = startKey;
    r->endDate = endKey;
    r->spare[0] = spare0;
    r->spare[1] = spare1;
    r->count = end - start + 1;
    const StockUserInfo* own = GetStock();
    if (own) r->code = own->codeInfo;
    // A range from the first minute has no earlier price, so the instrument's previous close
    // stands in, or the first price when there is no instrument.
    if (start == 0)
        r->previousClose = own ? own->prevClose : entries_[0].price;
    else
        r->previousClose = entries_[start - 1].price;
    r->open = entries_[start].price;
    // The opening price may itself be the no-value marker; the loop then replaces it with the
    // first real price it meets.
    r->highest = r->lowest = r->open;
    for (int i = start; i <= end; ++i) {
        const int32_t p = entries_[i].price;
        if (p == kNoValueInt) continue;
        if (r->highest == kNoValueInt || p > r->highest) r->highest = p;
        if (r->lowest == kNoValueInt || p < r->lowest) r->lowest = p;
    }
    r->close = entries_[end].price;
    return 1;
}
