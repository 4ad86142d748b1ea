// How a technical pane paints itself: the value range handed to its scale with the region's
// fill factors, the grid and axes, user drawings, the indicator's lines or bars, the title
// line with the values at the cursor, and the time grid lines; and the drawing services the
// indicator objects call back on their pane.
#include <algorithm>
#include <cmath>

#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/cost_distribution.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"

namespace {

// Returns a copy, and a default property when the shared data has no item for the id, so the
// callers below can use the result without a null check.
ColorProperty ItemOf(int16_t id) {
    ColorProperty* item = GetPublicData()->GetColorItem(id);
    return item ? *item : ColorProperty();
}

}  // namespace

void CDrawTechKLine::Draw(ui::DC* dc, const ui::Rect& clip) { DrawPane(dc, clip, false); }

void CDrawTechKLine::DrawReplay(ui::DC* dc, const ui::Rect& clip) { DrawPane(dc, clip, true); }

// Draw and DrawReplay share this path and differ only in the run of records handed to the
// indicator. The value range goes to the scale before the grid and axes are painted, because those
// are laid out from it.
void CDrawTechKLine::DrawPane(ui::DC* dc, const ui::Rect& clip, bool replay) {
    CQXLinear* scale = Scale();
    if (!dc || !scale) return;
    // Both ways out of this branch return, so a cost distribution pane gets no value range, grid,
    // drawings or title from the code below.
    if (figureKind_ & kFigureCostDistribution) {
        // The moving cost distribution shows only beside a day chart.
        if (Region() && Region()->GetPeriodKind() == kPeriodDay) {
            scale->BeginDraw(dc);
            DrawCornerIcons(dc, clip);
            scale->DrawCostDistribution(GetCostDistributionResult(), GetMoveCostColors(), rect_);
            scale->EndDraw();
            return;
        }
        ui::Rect r = rect_;
        ScopedSelect font(dc, GetPublicData()->GetFont(2013));
        const ui::COLORREF old = dc->SetTextColor(InverseBackgroundColour());
        dc->SetBkMode(ui::TRANSPARENT);
        // DT_CALCRECT writes the measured size back into the rectangle, so it works on a copy. The
        // real one then moves down by half of the spare height: a pane 200 high with text 32 high
        // starts 84 lower.
        ui::Rect measure = r;
        const std::string notice = "移动成本分布\r只能在日线图上显示";
        const int h = dc->DrawText(notice, &measure, ui::DT_CENTER | ui::DT_CALCRECT);
        r.top += (r.Height() - h) / 2;
        dc->DrawText(notice, &r, ui::DT_CENTER);
        dc->SetTextColor(old);
        return;
    }
    scale->BeginDraw(dc);
    double low = GetLowValue().value(), high = GetHighValue().value();
    // A flipped pane carries its larger value as the low end. The range below then turns negative,
    // and the fill arithmetic still widens outwards: 20 and 10 with both factors at 0.5 become 30
    // and 0.
    if (figureKind_ & kFigureFlipped) std::swap(low, high);
    low_ = low;
    high_ = high;
    if (analysis_) {
        const double range = high - low;
        const float bottomFactor = Region() ? Region()->GetBottomFillFactor() : 1.0f;
        const float topFactor = Region() ? Region()->GetTopFillFactor() : 1.0f;
        // Each factor is the share of the span that the data fills, counted from the opposite end.
        // With values from 10 to 20 and both factors at 0.8, range / 0.8 is 12.5, so the ends move
        // to 7.5 and 22.5. A factor of 1 leaves its end where it is.
        const double low2 = low + range - range / bottomFactor;
        const double high2 = high - (range - range / topFactor);
        // True when another figure is the region's main pane and occupies exactly the same plot
        // rectangle, which means this figure is painted over it. It must then take the widened
        // range, or its values would not line up with the main pane's room at top and bottom.
        const bool mainRect = Region() && Region()->GetMainPane() &&
                              static_cast<CQXMinuteFigure*>(Region()->GetMainPane()) != this &&
                              dynamic_cast<CQXMinuteFigure*>(Region()->GetMainPane()) &&
                              dynamic_cast<CQXMinuteFigure*>(Region()->GetMainPane())->PlotRect() == plot_;
        if (analysis_->HoldsPrices()) {
            scale->SetValueRange(low2, high2, valueStep_, GetReferencePrice(), priceUnit_, decimals_, 1);
        } else if ((analysis_->GetFormulaType() & (2 | 4 | 8)) || mainRect) {
            scale->SetValueRange(low2, high2, valueStep_, 0, 1, decimals_, 1);
        } else {
            // An indicator in a rectangle of its own uses the full height, so the fill factors are
            // left out here. Only price charts pass a reference price and a price unit; the others
            // pass 0 and 1.
            scale->SetValueRange(low, high, valueStep_, 0, 1, decimals_, 1);
        }
    } else {
        scale->SetValueRange(0, 0, 0, 0, 1, decimals_, 1);
    }
    // An overlay lies on a pane that has its own grid, frame and icons, so it adds only its
    // indicator and title. The order matters as well: the grid goes down first and the user's
    // drawings end up on top of it.
    if (!IsOverlayFigure()) {
        if (ChartOptions() & kOptionTimeGrid) DrawTimeGridLines(dc);
        scale->DrawGrid();
        scale->DrawFrameAndAxes();
        scale->DrawCornerIcons(figureKind_);
        DrawLineObjects(dc, clip);
    }
    // The scale's drawing is closed before the indicator paints, because the services it calls
    // back, such as DrawBars and DrawBodyLines, each open and close a drawing on the same scale.
    scale->EndDraw();
    if (analysis_) {
        if (replay) {
            // The replay shows the run from its first index to the bar it stands on.
            const int first = std::max(0, firstIndex_);
            const int last = std::min(dataCount_ - 1, start_ + position_);
            // The last index is included, so the run from 40 to 99 is passed as 60 records.
            if (last >= first) analysis_->Draw(dc, clip, this, first, last - first + 1);
        } else if (analysis_->GetDrawFlag()) {
            // The count is cut to the records that remain: with 100 records, the first visible at
            // 80 and room for 50, only 20 are drawn.
            analysis_->Draw(dc, clip, this, std::max(0, firstVisible_),
                            std::min(dataCount_ - std::max(0, firstVisible_), visibleCount_));
        }
        DrawTitleLine(dc, 0);
    }
}

void CDrawTechKLine::GetTitleRect(ui::Rect* out) const {
    if (!out || !Scale()) return;
    *out = Scale()->GetTitleRect();
    // Titles of figures on one scale stand in a row. This one begins where the title before it
    // ended, and its right end is the one stored by the last DrawTitleLine, so the rectangle is
    // current only after a title has been painted.
    if (CQXMinuteFigure* before = Scale()->FindNextVisibleObject(this, false))
        out->left = before->GetTitleEndX();
    out->left += titleOffset_;
    out->right = titleEndX_;
}

void CDrawTechKLine::DrawTitleLine(ui::DC* dc, int flag) {
    if (!analysis_ || !IsVisible() || !dc) return;
    CQXLinear* scale = Scale();
    scale->BeginDraw(dc);
    // A title is erased only if one was painted for a different cursor position. The fill has to
    // come before titleEndX_ is replaced below, since GetTitleRect still needs the old end to
    // cover the whole old text.
    if (previousCursor_ != -1 && previousCursor_ != cursor_) {
        ui::Rect r;
        GetTitleRect(&r);
        if (r.right > r.left) dc->FillSolidRect(r, GetPublicData()->GetColor(kColorBackground));
    }
    scale->EndDraw();
    // With no cursor the title shows the values of the last record.
    const int index = cursor_ >= 0 ? cursor_ : dataCount_ - 1;
    // The returned end position also serves the next figure on the scale, which reads it through
    // GetTitleEndX to place its own title.
    titleEndX_ = analysis_->DrawTitle(dc, this, index, priceUnit_, decimals_, 0, 1, flag);
    previousCursor_ = cursor_;
}

void CDrawTechKLine::DrawTimeGridLines(ui::DC*) {
    TechRegionServices* region = Region();
    CQXLinear* scale = Scale();
    if (!region || !scale) return;
    const ui::Rect s = scale->GetScaleRect();
    const ColorProperty grid = ItemOf(88);
    int lastX = 0;
    bool first = true;
    int index = std::max(0, firstVisible_);
    const int end = GetVisibleEnd();
    while (index < end) {
        std::string label;
        const int mark = region->FindNextTimeMark(index, &label);
        // The region answers with a negative index when it has no further mark, and a mark beyond
        // the visible run ends the walk too.
        if (mark < 0 || mark >= end) break;
        const float x = GetBarX(mark);
        if (x < 0) break;
        const int ix = int(x);
        // Lines keep at least 20 pixels apart, and the first stays 20 away from x = 0. Marks at
        // 25, 40 and 50 give lines at 25 and 50, because 40 is only 15 from the line before it.
        if (first ? ix >= 20 : ix - lastX >= 20) {
            scale->DrawLine(ix, s.top, ix, s.bottom, 3, &grid);
            lastX = ix;
            first = false;
        }
        // The search resumes after the mark just handled. The step is at least one record; without
        // that minimum a bar narrower than one pixel would find the same mark again and the loop
        // would not end.
        index = mark + std::max(1, int(barWidth_));
    }
}

void CDrawTechKLine::DrawCornerIcons(ui::DC* dc, const ui::Rect&) {
    CPublicData* data = GetPublicData();
    if (!data->imageList || !Scale()) return;
    const int right = Scale()->GetScaleRect().right;
    const int images[] = {27, 59, 58, 57};
    // The icons are set from right to left in 16 pixel steps, so image 27 sits in the corner and
    // 57 is the leftmost.
    for (int i = 0; i < 4; ++i)
        DrawIconItem(*data, data->imageList.get(), dc, images[i], right - 16 * (i + 1), 0, 1, ui::Rect());
}

void CDrawTechKLine::DrawBars(ui::DC* dc, int chartKind, uint32_t style, int end) {
    CQXLinear* scale = Scale();
    if (!scale || !records_ || visibleCount_ <= 0) return;
    // The figure's own style decides the top bit of the drawing style, whatever the caller passed
    // in. DrawSnapshot relies on this when it sets the style for the time of its drawing.
    if (TestStyle(0x8000000))
        style |= 0x80000000u;
    else
        style &= ~0x80000000u;
    CPublicData* data = GetPublicData();
    DayBarColours colours{data->GetColorItem(41), data->GetColorItem(42), data->GetColorItem(43),
                          data->GetColorItem(44)};
    const int first = std::max(0, firstVisible_);
    // The end is exclusive, and the smallest of the three limits wins: first 80, end 95, 100
    // records and 50 visible give 15 bars.
    const int count = std::min({dataCount_ - first, visibleCount_, end - first});
    if (count < 1) return;
    scale->BeginDraw(dc);
    scale->DrawDayBars(style, chartKind, GetBarSlots(), visibleCount_, records_, first, count,
                       int(bodyWidth_), colours);
    scale->EndDraw();
}

void CDrawTechKLine::DrawBodyLines(ui::DC* dc, const CLineProperty& line, const ColorProperty& colour,
                                   int first, int count, int lineNumber) {
    CQXLinear* scale = Scale();
    if (!scale) return;
    scale->BeginDraw(dc);
    scale->DrawFormulaLine(line.style, GetBarSlots(), visibleCount_, line, first, count,
                           std::max(0, int(bodyWidth_)), colour, ItemOf(41), ItemOf(42),
                           ItemOf(43), ItemOf(44), lineNumber, 0);
    scale->EndDraw();
}

int CDrawTechKLine::HitTestBarValues(const CLineProperty& line, int x, int y, uint32_t flags,
                                     int lineIndex) {
    if (firstVisible_ < 0 || !Scale()) return -1;
    return Scale()->HitTestFormulaLine(flags, GetBarSlots(), visibleCount_, line, firstVisible_,
                                       std::min(dataCount_ - firstVisible_, visibleCount_),
                                       int(bodyWidth_), x, y, lineIndex, records_);
}

int CDrawTechKLine::HitTestBarShapes(uint32_t flags, int x, int y, int offset) {
    if (!records_ || offset < 0 || !Scale()) return -1;
    const int n = std::min(dataCount_ - offset, visibleCount_);
    // The scale gets the records from the offset on, so its answer counts from there. Adding the
    // offset back turns hit 5 at offset 120 into record 125.
    const int hit = Scale()->HitTestDayBars(flags | 0x80, GetBarSlots(), n, records_ + offset,
                                            int(bodyWidth_), x, y);
    return hit < 0 ? -1 : hit + offset;
}

void CDrawTechKLine::DrawSnapshot(ui::DC* dc, int index, const ui::Rect& rect) {
    CQXLinear* scale = Scale();
    if (!scale || !dc) return;
    // Everything the snapshot changes in the layout is saved here and put back at the end. A
    // return added in between would leave the pane frozen in the snapshot's rectangle and zoom.
    const Margins margins = scale->GetMargins();
    const int first = firstVisible_;
    const float bar = barWidth_, body = bodyWidth_;
    const ui::Rect plot = plot_;
    frozen_ = 1;
    scale->SetMargins(Margins{});
    AddStyle(0x8000000);
    plot_ = rect;
    SetZoomLevel(8, nullptr, nullptr, -1);
    // Centres the wanted record. The visible count must be read after the zoom change: with 41
    // visible and index 100 the run starts at 80, leaving 20 records on each side. Near the start
    // of the data it stops at 0.
    firstVisible_ = std::max(0, index - (visibleCount_ - 1) / 2);
    const int shown = std::min(dataCount_ - firstVisible_, visibleCount_);
    if (analysis_) {
        const uint8_t c17 = 17;
        ScrollTo(GetOwnView(), firstVisible_, &c17);
    }
    scale->BeginDraw(dc);
    double low = GetLowValue().value(), high = GetHighValue().value();
    if (figureKind_ & kFigureFlipped) std::swap(low, high);
    low_ = low;
    high_ = high;
    if (analysis_ && analysis_->HoldsPrices()) {
        // A price snapshot takes its range from the extreme points the indicator holds and falls
        // back to the pane's low and high where a point is missing. The fill factors of DrawPane
        // are not applied here.
        const CDoublePoint* lo = analysis_->GetLowestPoint();
        const CDoublePoint* hi = analysis_->GetHighestPoint();
        scale->SetValueRange(lo ? lo->y : low, hi ? hi->y : high, valueStep_, GetReferencePrice(),
                             priceUnit_, decimals_, 1);
    } else if (analysis_) {
        scale->SetValueRange(low, high, valueStep_, 0, 1, decimals_, 1);
    } else {
        scale->SetValueRange(0, 0, 0, 0, 1, decimals_, 1);
    }
    scale->EndDraw();
    if (analysis_ && shown > 0) analysis_->Draw(dc, rect, this, firstVisible_, shown);
    {
        ui::Pen pen(ui::PS_DOT, 1, 0x00FFFF);
        ScopedSelect select(dc, pen.GetSafeHandle());
        // On the record's own bar: its slot in the snapshot's layout (bars are a bar width apart,
        // not a body width).
        const int slot = index - firstVisible_;
        const BarSlot* slots = GetBarSlots();
        const int x = slots && slot >= 0 && slot < shown && AllFloatsValid(slots[slot].x)
                          ? int(slots[slot].x)
                          : rect.left + int((slot + 1) * bodyWidth_ + bodyWidth_ / 2);
        dc->MoveTo(x, rect.top);
        dc->LineTo(x, rect.bottom);
    }
    frozen_ = 0;
    RemoveStyle(0x8000000);
    scale->SetMargins(margins);
    firstVisible_ = first;
    barWidth_ = bar;
    bodyWidth_ = body;
    plot_ = plot;
    // The axis positions and the scroll are worked out again only after the saved fields are back,
    // so that they follow the pane's normal layout.
    RecalAxisScalePos();
    if (analysis_) {
        const uint8_t c17 = 17;
        ScrollTo(GetOwnView(), firstVisible_, &c17);
    }
}
