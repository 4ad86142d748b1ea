// What the intraday trend region shows around its figures: the panes' division, the zoom of the
// time axis, the time texts of its points, the cross-hair and the text export of the series.
#include "regions/stock_trend.h"
#include "compact_view.h"
#include "index_cursor_line.h"
#include "index_hit_search.h"
#include "trend_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "chart/chart_view.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/draw_tip.h"
#include "figures/intraday_figures.h"
#include "figures/intraday_indicators.h"
#include "figures/linear_scale.h"
#include "regions/tech_analysis.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

namespace {

constexpr int kPaneSplitterHeight = 5;
// The time axis under the lowest pane.
constexpr uint32_t kTimeAxis = 0x88080;
// Holds all the bits of kTimeAxis and 0x20000 besides, so clearing this one also removes the plain
// axis.
constexpr uint32_t kTimeAxisTop = 0xA8080;
constexpr uint32_t kPriceAbsolute = 0x2000000;
constexpr uint64_t kChartOptionTrendAbsolute = 0x800;

// Clears before it sets, so a bit named in both masks ends up set. A null figure, one of another
// type or one without a scale is skipped, which lets callers pass any pane unchecked.
void Adjust(CQXBase* figure, uint32_t clear, uint32_t set) {
    auto* pane = dynamic_cast<CQXMinuteFigure*>(figure);
    if (!pane || !pane->Scale()) return;
    pane->Scale()->SetFlags((pane->Scale()->GetFlags() & ~clear) | set);
}

// Scales a part of the old height to the new one: total 600, part 300 of 400 gives 450. The
// product is taken in 64 bits, and an empty whole gives 0 instead of a division by zero.
int Share(int total, int part, int whole) {
    return whole > 0 ? int(int64_t(total) * part / whole) : 0;
}

}  // namespace

// Changes scale flags only and moves nothing. RecalcLayout lays the panes out again afterwards so
// that the new flags take effect; a caller from elsewhere must do the same.
void CCutStockTrend::ApplyPaneScales() {
    CQXBase* lowers[] = {ratioFigure_, buySellFigure_, holdingFigure_, blockFigure_};
    // Takes bits away from every lower figure except the chosen one; with nullptr all four lose
    // them. This keeps a figure from holding on to the axis after another pane has replaced it.
    auto others = [&](CQXBase* chosen, uint32_t clear) {
        for (CQXBase* f : lowers)
            if (f != chosen) Adjust(f, clear, 0);
    };
    switch (pane_) {
    case TrendPane::Volume: {
        // The chart option 0x800 gives the price pane its absolute scale; a compact page keeps
        // the time axis under the volume pane only.
        const bool absolute = (GetPublicData()->chartOptions & kChartOptionTrendAbsolute) != 0;
        if (IsSmall()) {
            Adjust(price_, 0, kPriceAbsolute);
            Adjust(volumeFigure_, kTimeAxis, 0x2020000);
        } else if (IsCompactView(view_)) {
            if (absolute)
                Adjust(price_, kTimeAxis, kPriceAbsolute);
            else
                Adjust(price_, kPriceAbsolute | kTimeAxis, 0);
            Adjust(volumeFigure_, kTimeAxis, 0);
            Adjust(volumeFigure_, 0, kTimeAxisTop);
        } else {
            if (absolute)
                Adjust(price_, 0, kPriceAbsolute);
            else
                Adjust(price_, kPriceAbsolute, 0);
            Adjust(volumeFigure_, 0, kTimeAxisTop);
        }
        others(nullptr, kTimeAxis);
        break;
    }
    case TrendPane::BuySell: {
        // A small page moves the plain axis bits, other pages the set with 0x20000 in it.
        const uint32_t x = IsSmall() ? kTimeAxis : kTimeAxisTop;
        Adjust(price_, 0, 0x200000);
        // The mask x may contain 0x20000, but Adjust sets after clearing, so the volume pane gives
        // up the axis bits and still ends with 0x20000.
        Adjust(volumeFigure_, x, 0x20000);
        Adjust(buySellFigure_, 0, x);
        others(buySellFigure_, x);
        break;
    }
    case TrendPane::Ratio:
        Adjust(price_, 0, 0x200000);
        Adjust(volumeFigure_, kTimeAxisTop, 0x20000);
        Adjust(ratioFigure_, 0, kTimeAxisTop);
        others(ratioFigure_, kTimeAxisTop);
        break;
    case TrendPane::Holding:
        Adjust(price_, 0, 0x200000);
        // Here the volume pane gets back 0x88000, which is the axis set without 0x80, because the
        // holding figure lies over the same area and carries the full set.
        Adjust(volumeFigure_, kTimeAxisTop, 0x88000);
        Adjust(holdingFigure_, 0x10, 0x2000440 | kTimeAxisTop);
        others(holdingFigure_, kTimeAxisTop);
        break;
    case TrendPane::Block:
        Adjust(price_, 0, 0x200000);
        Adjust(volumeFigure_, kTimeAxisTop, 0);
        Adjust(blockFigure_, kTimeAxisTop, 0x10880C0);
        others(blockFigure_, kTimeAxisTop);
        break;
    }
}

int CCutStockTrend::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    // When the base class reports the layout as handled, nothing below runs and the panes stay as
    // they are.
    if (CCutRegion::RecalcLayout(r, view, keepProportions)) return 1;
    // The old rectangles must be read before the first MoveRect, since the kept proportions are
    // worked out from them.
    const ui::Rect oldPrice = price_->GetRect();
    const ui::Rect oldVolume = volumeFigure_->GetRect();
    // With two panes lower_ is the volume figure itself and must not be counted twice.
    const int oldTotal = oldPrice.Height() + oldVolume.Height() +
                         (lower_ && lower_ != volumeFigure_ ? lower_->GetRect().Height() : 0);
    // The first layout has no old heights to keep, so an empty price pane falls back to the fixed
    // division even when the caller asks for proportions.
    const bool keep = keepProportions && !oldPrice.IsRectEmpty() && oldTotal > 0;
    rect_ = r;
    const int top = r.top, bottom = r.bottom, h = r.Height();
    CQXBase* chosen = nullptr;
    switch (pane_) {
    case TrendPane::BuySell: chosen = buySellFigure_; break;
    case TrendPane::Ratio: chosen = ratioFigure_; break;
    case TrendPane::Block: chosen = blockFigure_; break;
    case TrendPane::Holding: chosen = holdingFigure_; break;
    default: break;
    }
    int priceBottom = 0, volumeBottom = bottom;
    if (pane_ == TrendPane::Volume) {
        // A height of 600 gives the price pane 400 by default; with old heights of 450 and 150
        // kept it gets 600 * 450 / 600 = 450.
        priceBottom = top + (keep ? Share(h, oldPrice.Height(),
                                          oldPrice.Height() + oldVolume.Height())
                                  : (h / 3) * 2);
        volumeFigure_->MoveRect(ui::Rect(r.left, priceBottom + 1, r.right, bottom), nullptr);
    } else if (pane_ == TrendPane::Holding) {
        priceBottom = top + (keep ? Share(h, oldPrice.Height(), oldTotal) : (h / 3) * 2);
        // The holding line shares the volume pane.
        volumeFigure_->MoveRect(ui::Rect(r.left, priceBottom + 20, r.right, bottom), nullptr);
        holdingFigure_->MoveRect(ui::Rect(r.left, priceBottom + 3, r.right, bottom), nullptr);
    } else {
        // Three panes divide a height of 600 into 300, 150 and 150. The lowest pane runs to the
        // bottom edge instead of having its own share computed, so it absorbs the rows lost to
        // rounding.
        priceBottom = top + (keep ? Share(h, oldPrice.Height(), oldTotal) : h / 2);
        volumeBottom = priceBottom + (keep ? Share(h, oldVolume.Height(), oldTotal) : h / 4);
        volumeFigure_->MoveRect(ui::Rect(r.left, priceBottom + 1, r.right, volumeBottom), nullptr);
        chosen->MoveRect(ui::Rect(r.left, volumeBottom, r.right, bottom), nullptr);
    }
    price_->MoveRect(ui::Rect(r.left, top, r.right, priceBottom), nullptr);
    for (CQXBase* f : {static_cast<CQXBase*>(ratioFigure_), static_cast<CQXBase*>(buySellFigure_),
                       static_cast<CQXBase*>(holdingFigure_), static_cast<CQXBase*>(blockFigure_)})
        f->ShowObject(f == chosen, nullptr);
    // lower_ is the pane that the time tip and the cross-hair take as lowest. The holding line has
    // no pane of its own, so the volume figure stays the lowest there.
    lower_ = chosen && pane_ != TrendPane::Holding ? chosen : volumeFigure_;
    ApplyPaneScales();
    // Every pane is laid out again with its new scale style.
    for (CQXBase* f : {static_cast<CQXBase*>(price_), static_cast<CQXBase*>(volumeFigure_),
                       chosen})
        if (f) f->MoveRect(f->GetRect(), nullptr);
    const int right = r.right - compact_;
    if (CQXBase* upper = FindChildById(kTrendUpperSplitterId)) {
        // Links from the previous pane choice are dropped before new ones are added, or the
        // splitter would go on resizing a figure that is no longer its neighbour. In the holding
        // layout it is placed but links nothing.
        upper->ClearSplitLinks();
        if (pane_ != TrendPane::Holding) {
            upper->AddVertLinkBefore(price_);
            upper->AddVertLinkAfter(volumeFigure_);
        }
        upper->MoveRect(ui::Rect(r.left, priceBottom, right, priceBottom + kPaneSplitterHeight),
                        nullptr);
        upper->RecalcPosition();
    }
    if (CQXBase* lowerSplitter = FindChildById(kTrendLowerSplitterId)) {
        lowerSplitter->ClearSplitLinks();
        if (chosen && pane_ != TrendPane::Holding) {
            lowerSplitter->AddVertLinkBefore(volumeFigure_);
            lowerSplitter->AddVertLinkAfter(chosen);
            lowerSplitter->MoveRect(
                ui::Rect(r.left, volumeBottom, right, volumeBottom + kPaneSplitterHeight), nullptr);
            lowerSplitter->RecalcPosition();
        } else {
            // Without a third pane the lower splitter gets an empty rectangle and so takes up no
            // area.
            lowerSplitter->MoveRect(ui::Rect(), nullptr);
        }
    }
    // Overlays are drawn in the price pane's area, so they must follow after its final MoveRect.
    for (const auto& [code, overlay] : overlays_) overlay.figure->MoveRect(price_->GetRect(), nullptr);
    // The cursor's title box sits under the price pane's title, shown while the cursor is.
    ui::Rect box = r;
    if (price_->Scale()) box.top += price_->Scale()->GetMargins().top;
    box.left = 0;
    PlaceTitleBox(cursor_ >= 0, box);
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

// ---- zoom ----

int CCutStockTrend::GetTrendZoomStep() const {
    const StockUserInfo* s = GetStock();
    if (!s) return 30;
    const uint16_t market = s->codeInfo.marketType;
    const uint16_t bourse = market & 0xFF00, marketClass = market & 0xF000;
    // Only the exact bourse 0x4000 gets 120 points a step; other bourses of that class, such as
    // 0x4100, reach the final 30. The class tests below cover all their bourses.
    if (bourse == 0x4000) return 120;
    if (marketClass == 0x8000) return 240;
    if (bourse == 0x5A00 || marketClass == 0x5000) return 30;
    if (bourse == 0x6100 || bourse == 0x6200) return 30;
    if (bourse == 0x6300 || bourse == 0x6400) return 120;
    return 30;
}

// Each level takes one more step off the visible points, and a level beyond the last is refused
// rather than clamped. With capacity 240 and step 30 the levels run from 0 to 7, and level 7 shows
// 240 - 210 = 30 points.
void CCutStockTrend::ScrollZoom(int step) {
    const int s = GetTrendZoomStep();
    // Rounds up, so a remainder gets a level of its own: capacity 250 with step 30 gives 9 levels,
    // the last showing 10 points.
    const int levels = capacity_ > 0 ? (capacity_ + s - 1) / s : 1;
    // A negative zoomLevel_ means no level has been chosen yet; the first call then goes to level
    // 0 whatever the step.
    int level = zoomLevel_ < 0 ? 0 : std::max(0, zoomLevel_ + step);
    if (level > levels - 1) return;
    if (level == zoomLevel_) return;
    zoomLevel_ = level;
    visiblePoints_ = std::min(capacity_, std::max(0, capacity_ - s * level));
    // Figures that are not K-line figures have no zoom level here and are passed over.
    for (const auto& f : Figures())
        if (auto* pane = dynamic_cast<CDrawTechKLine*>(f.get()))
            pane->SetZoomLevel(level, view_, nullptr, visiblePoints_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// ---- time texts ----

int CCutStockTrend::TimeIndexOf(int index) const {
    // The minute of a point is kept in its spare field, which a tick chart needs because its
    // indexes do not count minutes. An index outside the series gives -1.
    return index >= 0 && index < int(points_.size()) ? points_[size_t(index)].spare : -1;
}

// Kind 0 is the packed form that BuildCursorTitle parses and the export writes, kind 1 the text of
// the time tip. The text is empty when there is no instrument, the index is negative or the minute
// cannot be converted.
std::string CCutStockTrend::PointTimeText(int index, int kind) const {
    if (index < 0 || !GetStock()) return std::string();
    const uint16_t market = GetStock()->codeInfo.marketType;
    char text[48];
    // The outputs are written only on success, and callers give up on false, so a half-converted
    // time is not printed.
    auto clock = [&](int minute, int* hour, int* min) {
        int64_t moment = 0;
        if (!MinuteToTimeValue(&moment, market, minute, false)) return false;
        const time_t t = time_t(moment);
        std::tm parts{};
        if (!localtime_r(&t, &parts)) return false;
        *hour = parts.tm_hour;
        *min = parts.tm_min;
        return true;
    };
    if (IsTickChart()) {
        // Answered before the range check, so numbers past the last loaded point still get their
        // text.
        if (kind == 2) return std::to_string(index);
        if (index >= count_) return std::string();
        return FormatMinuteTime(TimeIndexOf(index),
                                kind == 1 ? MinuteTimeFormat::DateTime : MinuteTimeFormat::Packed);
    }
    if (IsMultiDay()) {
        const int d = dayPoints_ - 1;
        // With fewer than two points a day the slot size is below 1, and the divisions that follow
        // would fail.
        if (d < 1) return std::string();
        // Kinds other than 0 and 1 are shifted by one slot for each full day passed: with d = 240,
        // index 500 becomes 502 and reads as day 2, minute 22 instead of 20.
        if (kind != 0 && kind != 1) index += index / d;
        const int day = index / d, minute = index % d;
        const bool today = day >= int(history_.size());
        const int date = today ? TodayDate() : history_[size_t(day)].date;
        int hour = 0, min = 0;
        if (!clock(minute, &hour, &min)) return std::string();
        const int month = date / 100 % 100, mday = date % 100;
        if (kind == 1) {
            if (today)
                std::snprintf(text, sizeof text, "%02d:%02d", hour, min);
            else
                std::snprintf(text, sizeof text, "%02d/%02d-%02d:%02d", month, mday, hour, min);
        } else if (kind == 2) {
            // For a past day the date appears only away from the day's edges: with d = 240,
            // minutes 25 to 215 give the date and the rest give an empty text.
            if (today)
                std::snprintf(text, sizeof text, "%02d:%02d", hour, min);
            else if (minute > d / 10 && minute < d - d / 10)
                std::snprintf(text, sizeof text, "%02d/%02d", month, mday);
            else
                text[0] = '\0';
        } else {
            std::snprintf(text, sizeof text, "%02d%02d%02d%02d", month, mday, hour, min);
        }
        return text;
    }
    // In these styles the kind makes no difference: the text is the plain clock of the minute.
    if (TestStyle(kTrendStyleHistory | kTrendStyleSmall)) {
        int hour = 0, min = 0;
        if (!clock(index, &hour, &min)) return std::string();
        std::snprintf(text, sizeof text, "%02d:%02d", hour, min);
        return text;
    }
    return FormatMinuteTime(index, kind == 0   ? MinuteTimeFormat::Packed
                                   : kind == 1 ? MinuteTimeFormat::DateTime
                                               : MinuteTimeFormat::Clock);
}

// ---- cross-hair ----

void CCutStockTrend::MoveCursorTo(int index, int, CQXView* view) {
    if (IsSmall() || IsHistorical()) return;
    CQXView* v = view ? view : view_;
    // Moving off the loaded points ends the cross-hair: SetInteractMode(0) resets cursor_ and
    // takes the title box away.
    if (index < 0 || index >= count_) {
        SetInteractMode(0);
        return;
    }
    cursor_ = index;
    SetInteractMode(1);
    price_->SetCursorIndex(index, v, nullptr);
    volumeFigure_->SetCursorIndex(index, v, nullptr);
    // Only the lower figure belonging to the current pane choice is told of the cursor; the hidden
    // ones keep their old state.
    if (pane_ == TrendPane::BuySell) buySellFigure_->SetCursorMinute(index, v, nullptr);
    if (pane_ == TrendPane::Ratio) ratioFigure_->SetCursorMinute(index, v, nullptr);
    if (pane_ == TrendPane::Holding) holdingFigure_->SetCursorMinute(index, v, nullptr);
    for (const auto& [code, overlay] : overlays_) overlay.figure->SetCursorIndex(index, v, nullptr);
    ShowCursorTitle(index);
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
}

// Answers only for the price and volume figures, whose values are at hand in points_ and volume_.
// It returns 0 and leaves out unwritten for other figures, an index outside the series or a bar
// without a valid x.
int CCutStockTrend::GetValuePoint(CQXBase* figure, int index, ui::Point* out) {
    if (!out || index < 0 || index >= count_) return 0;
    auto* pane = dynamic_cast<CDrawTechKLine*>(figure);
    if (!pane || !pane->Scale() || (figure != price_ && figure != volumeFigure_)) return 0;
    const float x = pane->GetBarX(index);
    if (x < 0) return 0;
    const double value = figure == price_ ? points_[size_t(index)].price : volume_[size_t(index)];
    // The rows the line was drawn at: value to offset to plot row, as the figure draws.
    *out = ui::Point(int(x), pane->Scale()->PlotY(double(pane->Scale()->ValueToOffset(value))));
    return 1;
}

// A nonzero mode only goes on to the base class. Mode 0 also drops the cursor and its title box,
// so code that sets cursor_ must not follow it with mode 0.
void CCutStockTrend::SetInteractMode(int mode) {
    CCutRegion::SetInteractMode(mode);
    if (mode) return;
    cursor_ = -1;
    PlaceTitleBox(false, ui::Rect());
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// Figures answer with the point's index plus one, so 0 or less means no point and r - 1 is the
// index used below. The raw answer is returned, or -1 when no figure lies under the mouse.
int CCutStockTrend::HitTest(int x, int y, CQXView* view, int press) {
    CQXView* v = view ? view : view_;
    auto* figure = dynamic_cast<CQXDrawObj*>(FindFigureAt(ui::Point(x, y)));
    if (!figure) return -1;
    // Remembered for the double click, line command, right button and handle cursor, which go to
    // this figure. A miss returns earlier and leaves the previous figure in place.
    hit_ = figure;
    const int r = figure->HitTest(x, y, v, press);
    if (r > 0 && r <= count_) {
        // Staying on the same point skips MoveCursorTo, so the figures and the title box are not
        // updated again for a purely vertical move.
        if (r == cursor_ + 1) {
            cursorPoint_.y = y;  // the same point: the cross-hair only moves up or down
            invalid_ = rect_;
            if (v) v->InvalidateObject(this);
        } else {
            cursorPoint_ = ui::Point(x, y);
            MoveCursorTo(r - 1, y, v);
        }
    }
    if (!IsCompactView(v) && !TestStyle(kTrendStyleSmallTitle | kTrendStyleSmall)) {
        std::string text;
        // When no point is hit the text stays empty, and ShowTipAt hides a tip whose text is
        // empty.
        if (r > 0) figure->GetPointInfoText(r - 1, &text);
        if (CDrawTip* tip = GetValueTip()) tip->SetText(text);
        int index = r - 1;
        // Away from a drawn point a K-line figure can still tell the index from the position, so
        // the time tip goes on following the mouse while the value tip is hidden.
        if (r <= 0)
            if (auto* kline = dynamic_cast<CDrawTechKLine*>(figure)) index = kline->HitTestValue(x, y, 0);
        if (CDrawTip* tip = GetTimeTip()) tip->SetText(PointTimeText(index, 1));
        PlaceCursorTips(figure, x, y, v);
    }
    return r;
}

void CCutStockTrend::MoveHandleTo(int handle, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    auto* figure = dynamic_cast<CQXDrawObj*>(FindFigureAt(ui::Point(x, y)));
    if (!figure) return;
    hit_ = figure;
    // Negative handles belong to the figure itself; the others drag the cross-hair along the
    // points.
    if (handle < 0) {
        figure->MoveHandleTo(handle, x, y, v);
        return;
    }
    int r = figure->HitTest(x, y, v, 1);
    // Positions up to a full day are accepted and then pulled back to the last loaded point: with
    // 100 points loaded, dragging to position 180 leaves the cursor on index 99. With nothing
    // loaded the index becomes -1 and MoveCursorTo ends the cross-hair.
    if (r <= 0 || r > dayPoints_) return;
    r = std::min(r, count_);
    if (r != cursor_ + 1) cursorPoint_ = ui::Point(x, y);
    MoveCursorTo(r - 1, y, v);
}

namespace {

constexpr int kTimeTipWidth = 500;  // the tip sizes itself to its text inside this
constexpr int kTimeTipFlip = 90;    // a tip near the right edge opens to the left
constexpr int kValueTipOverhang = 10;

// Shows a tip with its text at a place, or hides it without one.
void ShowTipAt(CDrawTip* tip, const ui::Rect& at, CQXView* view) {
    if (!tip) return;
    if (tip->GetText().empty()) {
        tip->ShowObject(false, view);
        return;
    }
    tip->MoveRect(at, view);
    tip->ShowObject(true, view);
}

}  // namespace

void CCutStockTrend::PlaceCursorTips(CQXDrawObj* hit, int x, int y, CQXView* view) {
    // A hidden or missing lower figure is replaced by the volume figure, the same choice that Draw
    // makes for the end of the vertical line.
    const auto* lowest = dynamic_cast<const CQXMinuteFigure*>(
        lower_ && lower_->IsVisible() ? lower_ : static_cast<CQXBase*>(volumeFigure_));
    const auto* figure = dynamic_cast<const CQXMinuteFigure*>(hit);
    // Both positions are derived from scales, so without them the tips stay where they were.
    if (!lowest || !figure || !lowest->Scale() || !figure->Scale()) return;
    // The time tip sits in the time-axis band under the lowest pane, the value tip beside the
    // value axis of the figure under the mouse.
    const ui::Rect low = lowest->GetRect();
    const ui::Rect band(low.left, lowest->Scale()->GetScaleRect().bottom + 1, low.right, low.bottom);
    // With the band ending at 800, a mouse at 750 gives 840, which is past the edge, so the tip
    // starts at 660 instead.
    const int left = x + kTimeTipFlip > band.right ? x - kTimeTipFlip : x;
    ShowTipAt(GetTimeTip(), ui::Rect(left, band.top, left + kTimeTipWidth, band.bottom), view);
    const ui::Rect plot = figure->Scale()->GetScaleRect();
    const ui::Rect r = figure->GetRect();
    // The value tip goes to the side named by the title box option, between the plot and the
    // figure's edge; on the right it may reach a little beyond that edge.
    const bool right = (GetPublicData()->chartOptions & kChartOptionTitleBoxRight) != 0;
    const ui::Rect at = right ? ui::Rect(plot.right + 1, y, r.right + kValueTipOverhang, band.bottom)
                              : ui::Rect(r.left, y, plot.left, band.bottom);
    ShowTipAt(GetValueTip(), at, view);
}

void CCutStockTrend::Draw(ui::DC* dc, const ui::Rect&) {
    // The legends are drawn whether or not there is a cursor, so this stands before the early
    // return.
    DrawTitleLegends(dc);
    if (!dc || cursor_ < 0 || !price_) return;
    const CQXBase* lowest = lower_ && lower_->IsVisible() ? lower_ : volumeFigure_;
    const ui::Rect top = price_->Scale()->GetScaleRect();
    // The vertical line runs through all the panes, from the top of the price plot to the bottom
    // of the lowest visible figure.
    const int bottom = lowest ? lowest->GetRect().bottom : top.bottom;
    index_cursor::DrawLine(dc, price_, cursor_, top.top, bottom);
    // The horizontal line follows the mouse position, not the point's value, and is drawn only
    // across the K-line figure under it.
    if (const CQXBase* under = FindFigureAt(cursorPoint_)) {
        if (auto* kline = dynamic_cast<const CDrawTechKLine*>(under); kline && kline->Scale())
            index_cursor::DrawLevel(dc, kline->Scale()->GetScaleRect(), cursorPoint_.y);
    }
}

// ---- forwarding to the hit figure ----

int CCutStockTrend::GetHandleCursor(int handle) const {
    return index_hit::HandleCursor(hit_, handle);
}

void CCutStockTrend::OnDblClkHandle(int handle, CQXView* view) {
    if (handle < 0 && hit_) hit_->OnDblClkHandle(handle, view ? view : view_);
}

int CCutStockTrend::DoLineCommand(CQXView* view, int command, int force) {
    CQXView* v = view ? view : view_;
    // A remembered figure alone decides the command, and its answer is final even when it
    // declines. Without one, the visible figures are tried in order until one accepts.
    if (hit_) return hit_->DoLineCommand(v, command, force);
    for (const auto& f : Figures())
        if (f->IsVisible() && f->DoLineCommand(v, command, force)) return 1;
    return 0;
}

int CCutStockTrend::OnRButtonDown(unsigned, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    auto take = [&](CDrawTechKLine* figure) {
        // Starts from a value other than kCodeRightConsumed, so the release is sent on only when
        // the figure itself changes the code.
        uint8_t code = kCodeAllowSelection;
        if (!figure || !figure->IsVisible() || !figure->OnPaneRButtonDown(0, x, y, v, &code)) return false;
        if (code == kCodeRightConsumed && v && v->GetSafeHwnd()) {
            // The figure's menu comes with the button's release, which it asked for.
            ui::Point device(x, y);
            // The mouse message carries device coordinates while x and y are logical, so they are
            // converted before being packed into 16 bits each. SendMessage returns only after the
            // release has been handled.
            v->LogicalToDevicePoint(&device);
            ui::SendMessage(v->GetSafeHwnd(), ui::WM_RBUTTONUP, 0,
                            ui::MAKELPARAM(uint16_t(device.x), uint16_t(device.y)));
        }
        return true;
    };
    if (hit_) return take(dynamic_cast<CDrawTechKLine*>(hit_)) ? 1 : 0;
    for (const auto& f : Figures())
        if (take(dynamic_cast<CDrawTechKLine*>(f.get()))) return 1;
    return 0;
}

void CCutStockTrend::SetScaleMode(int mode) {
    constexpr uint32_t kPercentBits = 0x20020;
    // Mode 2 only empties the price caption; the stored mode and the layout are left alone.
    if (mode == 2) {
        price_->SetCaption(std::string());
        return;
    }
    if (mode == GetMode()) return;
    SetStoredScaleMode(mode);
    // Any other nonzero mode sets both percent bits, and 0 clears them. ApplyPaneScales leaves
    // these bits of the price pane untouched, so they outlast the layout below, which is needed
    // for the new scale to be applied.
    Adjust(price_, mode ? 0 : kPercentBits, mode ? kPercentBits : 0);
    RecalcLayout(rect_, view_, 1);
}

// Returns 1 as soon as the instrument is filled in, even if the mouse is over no point;
// cursorValue then keeps the default of a fresh record.
int CCutStockTrend::GetHitDayData(int x, int y, HitDayRecord* out) const {
    if (!out) return 0;
    *out = HitDayRecord();
    const StockUserInfo* s = GetStock();
    if (!s) return 0;
    out->instrument = *s;
    if (auto* figure = dynamic_cast<CDrawTechKLine*>(FindFigureAt(ui::Point(x, y)))) {
        const int index = figure->HitTestValue(x, y, 0);
        if (index >= 0 && index < count_) {
            const int unit = std::max(1, GetStockPriceUnit(&s->codeInfo));
            out->cursorValue = double(points_[size_t(index)].price / unit);
        }
    }
    return 1;
}

// ---- export ----

int CCutStockTrend::ExportToFile(const char* path, int kind, ui::HWND window) {
    // Kind 2 is left to the base class; the other kinds write text and differ only in the tabs of
    // the header lines.
    if (kind == 2) return CCutRegion::ExportToFile(path, kind, window);
    const StockUserInfo* s = GetStock();
    if (!s || !path) {
        ui::AppMessageBox("保存失败");
        return -1;
    }
    const int unit = std::max(1, GetStockPriceUnit(&s->codeInfo));
    const int16_t decimals = int16_t(GetStockDecimals(&s->codeInfo));
    const int hand = IsIndexMarket(s->codeInfo.marketType) ? 1 : std::max(1, handSize_);
    std::string out;
    char line[256];
    if (kind == 0) {
        std::snprintf(line, sizeof line, "股票名称:%s\t股票代码:%s\r\n\r\n时间\t\t",
                      s->GetName().c_str(), s->GetCode().c_str());
    } else {
        std::snprintf(line, sizeof line, "股票名称:\t%s\t股票代码:\t%s\r\n\r\n时间\t",
                      s->GetName().c_str(), s->GetCode().c_str());
    }
    out += line;
    out += "最新价\t涨跌幅\t均价\t量\r\n";
    // Writes all the loaded points, not just those the zoom shows, and collects the text in memory
    // so that the file is opened only once it is complete.
    for (int i = 0; i < count_; ++i) {
        const int32_t price = points_[size_t(i)].price;
        out += PointTimeText(i, 0);
        out += "\t";
        out += FixedText(std::llabs(int64_t(price)), unit, decimals);
        out += "\t";
        // The change keeps its sign; a point without a price shows a plain 0.
        out += price == 0 ? FixedText(0, 1, decimals)
                          : FixedText(int64_t(price) - prevClose_, unit, decimals);
        out += "\t";
        out += FixedText(std::llabs(int64_t(average_[size_t(i)])), unit, decimals);
        out += "\t";
        out += std::to_string(volume_[size_t(i)] / hand);
        out += "\r\n";
    }
    // A full disk must not pass for a saved file: the write and the close are both checked.
    std::FILE* file = std::fopen(path, "wb");
    bool ok = file != nullptr;
    if (file) {
        ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
        // The close stands before the && so that it also runs after a failed write; the other way
        // round the file would stay open.
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok) {
        ui::AppMessageBox("保存失败");
        return -1;
    }
    return 1;
}
