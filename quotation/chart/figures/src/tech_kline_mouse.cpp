// What a user does with a technical pane: clicks on its axis, title and body with the menus
// they bring up, its commands, dragging to scroll or shift the scale, the statistics of a run
// of records, the data tip of the record under the mouse, and the bar-by-bar replay.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "chart/region_base.h"
#include "common/calendar.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "ui/dc.h"
#include "ui/message_queue.h"

namespace {

// Without this option the button handlers skip the hit test on the indicator's lines.
constexpr uint64_t kOptionDragLines = 0x1000;

// The pattern of a value line with the decimals put in ("%%s:%%-10.%dlf").
std::string Pattern(const char* pattern, int decimals) {
    // The first formatting pass only puts in the number of decimals and turns each doubled percent
    // sign into a single one; with 2 decimals the result is %s:%-10.2lf, ready for the second
    // pass. The clamp keeps the precision to one digit.
    return base::FormatDynamic(pattern, std::clamp(decimals, 0, 9));
}

}  // namespace

// Periods 1 to 5 pack year since 1990, month, day, hour and minute as two decimal digits each:
// 2024-06-27 10:30 gives 3406271030. Counting from 1990 keeps such a value within the 32 bits
// GetReplayTime hands out, up to the year 2032. Periods 6 to 9 give 20240627, and any other kind
// is returned itself.
int64_t PackReplayTime(int periodKind, const ReplayDateTime& t) {
    if (periodKind >= 1 && periodKind <= 5)
        return int64_t(t.year - 1990) * 100000000 + t.month * 1000000 + t.day * 10000 + t.hour * 100 +
               t.minute;
    if (periodKind >= 6 && periodKind <= 9) return int64_t(t.year) * 10000 + t.month * 100 + t.day;
    return periodKind;
}

// Reverses PackReplayTime and must be given the same period kind, since the number does not tell
// its own layout. Other period kinds carry no time and give a default value.
ReplayDateTime UnpackReplayTime(int periodKind, int64_t packed) {
    ReplayDateTime t;
    if (periodKind >= 1 && periodKind <= 5) {
        t.year = int(packed / 100000000) + 1990;
        t.month = int(packed / 1000000 % 100);
        t.day = int(packed / 10000 % 100);
        t.hour = int(packed / 100 % 100);
        t.minute = int(packed % 100);
    } else if (periodKind >= 6 && periodKind <= 9) {
        t.year = int(packed / 10000);
        t.month = int(packed / 100 % 100);
        t.day = int(packed % 100);
    }
    return t;
}

// ---- clicks ----

int CDrawTechKLine::HandleAreaClick(int hitType, int x, int y, uint8_t* code) {
    // The areas are tried in a fixed order: value axis, extra rectangle, title, corner icons. The
    // first one hit stores its code and returns 1, which tells the button handlers that the click
    // is used up; 0 leaves it to the pane's body.
    CQXLinear* scale = Scale();
    CQXView* view = GetOwnView();
    if (!scale) return 0;
    const ui::Point p(x, y);
    const uint32_t side = (ChartOptions() & kOptionAxisRight) ? kScaleRightMargin : kScaleLeftMargin;
    if ((hitType == 1 || hitType == 2) && scale->GetSideRect(side).PtInRect(p)) {
        if (code) *code = kCodeAxisOrTitle;
        // With the wide zoom table or layout kind 3 the axis still uses up the click but brings up
        // no menu.
        if (UsesWideZoomTable() || (view && view->GetLayoutKind(nullptr) == 3)) return 1;
        if (hitType == 2 && view) view->NotifyFromFigure(hitType, x, y, this, kMenuValueAxis);
        return 1;
    }
    // The right limit is the current end of the title, not the rectangle's own right side, so the
    // area follows a title that has changed its length since it was marked.
    const ui::Rect extra = scale->GetExtraRect();
    if (!extra.IsRectNull() && x >= extra.left && y >= extra.top && y < extra.bottom &&
        x <= GetTitleEndX()) {
        if (code) *code = kCodeExtraRect;
        if (view)
            view->NotifyFromFigure(hitType, x, y, this,
                                   analysis_ && analysis_->HoldsPrices() ? kMenuPriceChart : kMenuIndicator);
        return 1;
    }
    ui::Rect title;
    GetTitleRect(&title);
    if (title.PtInRect(p)) {
        if (code) *code = kCodeAxisOrTitle;
        // The first click on a title only marks it as the scale's extra rectangle. The next click
        // at the same place is then caught by the test above and brings up the menu.
        scale->SetExtraRect(title.left, title.top, title.right, title.bottom, this, 0);
        return 1;
    }
    if (!analysis_) return 0;
    const int icon = scale->HitTestCornerIcons(x, y, figureKind_);
    if (icon == -1) return 0;
    // Icon 512 uses up the click but has to leave the caller's code as it was, so the code is
    // saved before it is overwritten.
    const uint8_t previous = code ? *code : 0;
    if (code) *code = kCodeCornerIcon;
    if (icon == 512 && code) *code = previous;
    // Icons 64 and 512 send nothing to the view, yet the click still counts as handled.
    if (icon != 64 && icon != 512 && view) view->ViewHook74(28741, icon);
    return 1;
}

int CDrawTechKLine::OnPaneLButtonDown(int hitType, int x, int y, uint8_t* code) {
    if (HandleAreaClick(hitType, x, y, code)) {
        // OnPaneRButtonUp reads this flag to choose its menu, so both button handlers set or clear
        // it on each press.
        areaClicked_ = true;
        return 1;
    }
    areaClicked_ = false;
    if (!analysis_) return 0;
    CQXView* view = GetOwnView();
    const bool freeScale = view && view->PageObjectTestStyle(0x8000);
    // A caller without a code is treated as 0xFF, so that the comparisons below need no further
    // null check.
    const uint8_t c = code ? *code : 0xFF;
    // Picking a line gives way to other uses of the same press: multi-page mode, dragging the
    // strip, and selecting a range on a freely scaled page.
    if ((ChartOptions() & kOptionDragLines) && !(view && view->IsMultiPageMode()) &&
        c != kCodeStripDrag && !(c == kCodeAllowSelection && freeScale)) {
        const int first = std::max(0, firstVisible_);
        if (analysis_->HitTestLine(this, x, y, first, GetVisibleEnd() - first, 0, 0) != -1) return 1;
    }
    return 0;
}

int CDrawTechKLine::OnPaneRButtonDown(int hitType, int x, int y, CQXView* view, uint8_t* code) {
    if (HandleAreaClick(hitType, x, y, code)) {
        areaClicked_ = true;
        return 1;
    }
    areaClicked_ = false;
    // The drawing picked before is invalidated while the pointer still refers to it, so it gets
    // repainted as no longer current. After that the first drawing that reports a non-zero handle
    // becomes the current one, in the order of the list.
    if (current_) InvalidateObject(this, view);
    current_ = nullptr;
    currentHandle_ = 0;
    for (auto& line : lines_) {
        const int handle = line->HitTest(x, y, true);
        if (handle != 0) {
            current_ = line.get();
            currentHandle_ = handle;
            InvalidateObject(this, view);
            return 1;
        }
    }
    const uint8_t c = code ? *code : 0xFF;
    // Indicator lines are tried only after the user's drawings, so a drawing lying on a line wins.
    // The code set here tells the caller that a line was picked.
    if ((ChartOptions() & kOptionDragLines) && analysis_ && c != kCodeAllowSelection && c != kCodeStripZoom) {
        const int first = std::max(0, firstVisible_);
        if (analysis_->HitTestLine(this, x, y, first, GetVisibleEnd() - first, 0, 0) != -1) {
            if (code) *code = kCodeLinePicked;
            return 1;
        }
    }
    // A press that could start a selection is reported as used by the right button.
    if (c == kCodeAllowSelection && code) {
        *code = kCodeRightConsumed;
        return 1;
    }
    return 0;
}

int CDrawTechKLine::OnPaneRButtonUp(int hitType, int x, int y, CQXView* view, uint8_t*) {
    if (!view) return 0;
    const bool overlayInstrument = TestStyle(0x40000) != 0;
    int menu;
    // The flag counts for one release only. It is cleared at once, so a later release elsewhere is
    // not taken for an area click.
    if (areaClicked_) {
        areaClicked_ = false;
        if (UsesWideZoomTable())
            menu = analysis_ && analysis_->GetComputeAllFlag() ? kMenuIndicator
                   : analysis_ && analysis_->HoldsPrices()     ? -1
                                                               : 0;
        else
            menu = overlayInstrument ? kMenuOverlayInstrument
                   : analysis_ && analysis_->HoldsPrices() ? kMenuPriceChart
                                                           : kMenuIndicator;
        // A price chart on the wide zoom table chose -1 above and brings up no menu from its
        // areas.
        if (menu < 0) return 0;
        // The point travels in one number, x in the low 16 bits and y above them: x 100 and y 50
        // give 3276900.
        return view->ViewHook74(menu, intptr_t(uint32_t(x) | (uint32_t(y) << 16))) ? 1 : 0;
    }
    // A drawing picked on the press decides the menu before the hit type is looked at, so its menu
    // appears even for hit type 0.
    if (current_)
        menu = kMenuDrawing;
    else if (hitType == 0)
        return 0;
    else if (hitType == 38)
        menu = kMenuSelection;
    else
        menu = overlayInstrument ? kMenuOverlayInstrument
               : analysis_ && analysis_->HoldsPrices() ? kMenuPriceChart
                                                       : kMenuIndicator;
    return view->NotifyFromFigure(hitType, x, y, this, menu) ? 1 : 0;
}

// Zooming and copying are handled by the pane itself. Other commands reach the indicator only
// while a line is selected, the extra rectangle is shown, or one of the top three bits of the
// formula type is set; otherwise 0 reports them as not handled.
int CDrawTechKLine::OnCommand(unsigned command, void*) {
    if (command == kCommandZoomIn) {
        SendZoomRequest(&zoom_, kZoomKeySelection);
        return 1;
    }
    if (command == kCommandCopyRange) return analysis_ ? analysis_->CopyToClipboard(this) : 0;
    CQXLinear* scale = Scale();
    if (analysis_ && scale &&
        (scale->GetSelectedLine() != -1 || (scale->GetStyle() & kScaleExtraRect) ||
         (uint32_t(analysis_->GetFormulaType()) & 0xE0000000u)))
        return analysis_->OnCommand(command, GetOwnView());
    return 0;
}

// ---- dragging ----

int CDrawTechKLine::DragScroll(int, int x1, int y1, int x2, int y2, const uint8_t* command) {
    CQXView* view = GetOwnView();
    CQXLinear* scale = Scale();
    if (!scale) return 0;
    // Without a command the code is -1, which matches none of the special cases and stands for a
    // free drag.
    const int code = command ? *command : -1;
    // The technical panes of a region have to move together to keep their bars aligned. A pane
    // without a region, or in one that lists no such pane, moves alone.
    auto panes = [&]() {
        std::vector<CDrawTechKLine*> out;
        if (CCutBase* region = GetParentCut())
            for (CQXBase* child : region->Children())
                if (auto* pane = dynamic_cast<CDrawTechKLine*>(child)) out.push_back(pane);
        if (out.empty()) out.push_back(this);
        return out;
    };
    if (code == 5 || code == 6) {
        // Each pane gets its own first visible record back, so the command acts without changing
        // the position.
        for (CDrawTechKLine* pane : panes()) pane->ScrollTo(view, pane->GetFirstVisible(), command);
        if (view) view->InvalidateObject(nullptr);
        return 1;
    }
    CDragObjManager* group = scale->FindListObjectOf(this);
    // Brings the other figures grouped on this scale to this pane's first record.
    if (code == 7 && group) {
        group->ScrollMembers(view, firstVisible_, FigureScrollCommand::FirstIndex);
        if (view) view->InvalidateObject(nullptr);
        return 1;
    }
    // Any vertical movement makes the drag a shift of the scale, so a slanting drag does not
    // scroll in time. Dragging up from 300 to 280 shifts by 20. The strip codes are left out,
    // since a strip is meant to be moved sideways.
    if (y1 != y2 && code != kCodeStripDrag && code != kCodeStripZoom) {
        if (group)
            group->ScrollMembers(view, y1 - y2,
                                 code == 9 ? FigureScrollCommand::ShiftOther : FigureScrollCommand::ShiftFree);
        if (view) view->InvalidateObject(nullptr);
        return 1;
    }
    const BarSlot* slots = GetBarSlots();
    // The positions go in by address, so the pixel difference used below is taken from the values
    // these two calls leave behind.
    const int a = PosToIndex(slots, barWidth_, &x1);
    const int b = PosToIndex(slots, barWidth_, &x2);
    if (code == 9 || code == 10 || code == 18) {
        ScrollTo(view, x1 - x2, command);
        return 1;
    }
    if (a == b || a < 0 || b < 0) return 0;
    // Keeps the record under the mouse: dragging from bar 10 to bar 30 with 200 in front moves the
    // start back to 180.
    const int first = firstVisible_ + a - b;
    // Refuses a start before record 1 or one that would pass the last visible records: with a
    // visible end of 300 the highest start is 297.
    if (first >= GetVisibleEnd() - 2 || first < 1) return 0;
    for (CDrawTechKLine* pane : panes()) pane->ScrollTo(view, first, nullptr);
    if (view) view->InvalidateObject(nullptr);
    return 1;
}

int CDrawTechKLine::CountRecordsBetween(uint32_t from, uint32_t to) const {
    if (!holder_ || !holder_->records || holder_->count <= 0) return 0;
    int nearFrom = -1, nearTo = -1;
    int a = FindDateIndex(from, &nearFrom);
    int b = FindDateIndex(to, &nearTo);
    // A date without a record of its own is replaced by the nearest one found. Both ends are
    // counted, so indices 5 and 9 give 5 records, and 0 means that an end could not be placed.
    if (a < 0) a = nearFrom;
    if (b < 0) b = nearTo;
    if (a < 0 || b < 0) return 0;
    return b - a + 1;
}

// ---- statistics ----

int CDrawTechKLine::GetRangeStatistics(RangeStatistics* r) const {
    // The structure is both question and answer: its dates choose the run, and nothing in it is
    // written until the run is known to hold a record. A return of 0 therefore leaves the caller's
    // request as it was.
    if (!r || !holder_ || !holder_->records || holder_->count <= 0) return 0;
    const int visibleEnd = std::min(GetVisibleEnd(), holder_->count);
    int start = 0, end = 0, count = 0;
    // Two dates of -1 ask for the current zoom selection, whose first member is a width in
    // records. A width of 20 and a second member of 117.5 give end 119 and start 99; the count is
    // limited to 20, so the end is set again to 118 below.
    if (r->startDate == -1 && r->endDate == -1) {
        end = int(zoom_.second + 2.0f);
        start = int(end - zoom_.first);
        if (start >= visibleEnd) return 0;
        start = std::max(start, 0);
        if (end >= visibleEnd) end = visibleEnd - 1;
        count = std::min({end - start + 1, int(zoom_.first), dataCount_});
    } else {
        if (r->endDate < r->startDate) return 0;
        int nearest = -1;
        start = FindDateIndex(uint32_t(r->startDate), &nearest);
        // A start date that has no record and no neighbour falls back to the first record.
        if (start < 0) start = std::max(0, nearest);
        end = FindDateIndex(uint32_t(r->endDate), &nearest);
        if (end < 0) end = nearest;
        // Records to the right of the visible run are left out of the statistics, even if the
        // asked end date lies further on.
        end = std::min(end, visibleEnd - 1);
        if (start >= visibleEnd) return 0;
        count = std::max(1, end - start + 1);
    }
    if (count < 1) return 0;
    end = start + count - 1;
    const StockDay* d = holder_->records;
    // The reset below wipes the whole structure, so the request's dates and the spare fields are
    // carried over it by hand.
    const int32_t startDate = r->startDate, endDate = r->endDate;
    const int32_t spare0 = r->spare[0], spare1 = r->spare[1];
    *r = RangeStatistics{};
    // Anything below 19900101, including the -1 of a zoom request, is replaced by the date of the
    // record at that end of the run.
    r->startDate = startDate < 19900101 ? int32_t(d[start].date) : startDate;
    r->endDate = endDate < 19900101 ? int32_t(d[end].date) : endDate;
    r->spare[0] = spare0;
    r->spare[1] = spare1;
    r->code = holder_->code;
    r->count = count;
    r->open = d[start].open;
    r->startTime = DateLongToTime(int(d[start].date));
    r->highest = d[start].high;
    r->lowest = d[start].low;
    r->highestTime = r->lowestTime = r->startTime;
    for (int i = start; i <= end; ++i) {
        // Missing values are skipped, and the strict comparison leaves the time of the earliest
        // record when several share the same extreme.
        if (d[i].high != kNoValueInt && d[i].high > r->highest) {
            r->highest = d[i].high;
            r->highestTime = DateLongToTime(int(d[i].date));
        }
        if (d[i].low != kNoValueInt && d[i].low < r->lowest) {
            r->lowest = d[i].low;
            r->lowestTime = DateLongToTime(int(d[i].date));
        }
        // A sum at kEmptyMaxDouble has no value yet and starts from zero with the first real one.
        // A field for which the run has no values is therefore not reported as a total of zero.
        auto add = [](double* sum, int64_t v) {
            if (v == kNoValueInt) return;
            if (*sum == kEmptyMaxDouble) *sum = 0;
            *sum += double(v);
        };
        add(&r->amount, d[i].amount);
        add(&r->volume, int64_t(d[i].volume));
        add(&r->closeSum, d[i].close);
    }
    r->close = d[end].close;
    r->endTime = DateLongToTime(int(d[end].date));
    // The record's own price28 is used first if positive, then the close of the record before the
    // run. The very first record has nothing before it and uses its own open.
    r->previousClose = d[start].price28 > 0 ? d[start].price28 : start > 0 ? d[start - 1].close : d[start].open;
    r->circulatingShares = GetPublicData()->GetDataSource().GetCirculatingShares();
    return 1;
}

// ---- the data tip ----

int CDrawTechKLine::GetPointInfo(PointInfoText* tip, int index, ui::Point point) {
    if (!tip) return 0;
    *tip = PointInfoText{};
    if (index < 0 || !analysis_ || !records_ || index >= dataCount_) return 0;
    const int first = std::max(0, firstVisible_);
    // A price chart answers for any point of the bar, but an indicator only when the mouse is on
    // one of its visible lines. The tip has already been cleared, so a return of 0 leaves it
    // empty.
    if (!analysis_->HoldsPrices() &&
        analysis_->HitTestLine(this, point.x, point.y, first, GetVisibleEnd() - first, 0x4000, 0) == -1)
        return 0;
    const std::string& name = analysis_->GetCaption().name;
    const StockDay& d = records_[index];
    const int type = analysis_->GetFormulaType();
    if (analysis_->HoldsPrices()) {
        if (UsesWideZoomTable()) return 0;
        // Prices are stored as multiples of the unit: 1234 with a unit of 100 shows 12.34. A unit
        // of zero counts as 1 to avoid dividing by it.
        const double unit = priceUnit_ ? priceUnit_ : 1;
        const std::string price = Pattern("%%s%%-10.%dlf  \r\n", decimals_);
        tip->title = name;
        std::string& b = tip->body;
        b = base::Format("日   期:  %08i \r\n", int(d.date % 100000000));
        b += base::FormatDynamic(price.c_str(), "开   盘: ", d.open / unit);
        b += base::FormatDynamic(price.c_str(), "最   高: ", d.high / unit);
        b += base::FormatDynamic(price.c_str(), "最   低: ", d.low / unit);
        b += base::FormatDynamic(price.c_str(), "收   盘: ", d.close / unit);
        b += base::Format("%s%d  \r\n", "成交量: ", int(d.volume));
        b += base::FormatDynamic(price.c_str(), "成交额(万): ", double(d.amount / 10));
        // The change is measured against the close before: from 1000 to 1050 it is 5. The first
        // record and a previous close of zero show 0 instead of dividing by it.
        const double previous = index > 0 ? records_[index - 1].close : 0;
        const double change = previous ? (d.close - previous) * 100 / previous : 0;
        b += base::Format("%s%s  \r\n", "涨跌幅: ", CGraphics::FormatNumber(2, change).c_str());
        const double shares = GetPublicData()->GetDataSource().GetCirculatingShares();
        // Volume as a percentage of the circulating shares; the text stays blank when that number
        // is missing or not positive.
        const std::string turnover =
            shares > 0 && shares != kNoValueDouble ? base::Format("%.3f%%", d.volume / shares * 100) : "";
        b += base::Format("%s%s  \r\n", "换手率: ", turnover.c_str());
        // Each line was added with its own line break, so the last break is cut off to keep the
        // tip from ending in an empty line.
        if (b.size() >= 2) b.resize(b.size() - 2);
    } else if (!(type & (2 | 4 | 8))) {
        tip->title = base::Format("%s 指标", name.c_str());
        const std::string line = Pattern("%%s:%%-10.%dlf \r\n", decimals_);
        tip->body = base::Format("日   期:  %i \r\n", int(d.date));
        for (const auto& l : analysis_->GetLines()) {
            // Lines that are not drawn, have no cells or end before this record are passed over,
            // as are missing values. A line without a name is shown under the indicator's own.
            if (!(l->style & kLineDrawn) || !l->cells || index >= l->count) continue;
            const double v = l->cells[index].value();
            if (v == kNoValueDouble) continue;
            tip->body += base::FormatDynamic(line.c_str(), l->name.empty() ? name.c_str() : l->name.c_str(), v);
        }
    } else if (type & 4) {
        tip->title = name + "交易系统";
        for (const auto& l : analysis_->GetLines()) {
            if (!l->cells || index >= l->count || l->cells[index].value() == 0 ||
                l->cells[index].value() == kNoValueDouble)
                continue;
            // Each line with a signal at this record overwrites the text, so if several have one,
            // the last in the list is shown.
            tip->body = base::EqualsNoCase(l->name, "EXITLONG") ? "多头/空头卖出" : "多头/空头买入";
        }
    } else {
        CExpression* entry = analysis_->GetFormulaEntry();
        tip->body = entry ? entry->GetDescription() : std::string();
        tip->title = name + ((type & 2) ? "条件选股" : "五彩K线");
    }
    tip->date = base::Format("%u", d.date);
    std::string value;
    // The value at the height of the mouse is added to the date only if the scale can give one for
    // that point.
    if (Scale() && Scale()->ValueTextAtY(&value, point)) tip->date += " " + value;
    return 1;
}

// ---- replay ----

void CDrawTechKLine::StartReplay() {
    replaying_ = 1;
    firstIndex_ = 0;
    start_ = 0;
    // The end of the visible run becomes the limit of the replay. It must be read before the
    // scroll to record 0, which changes what is visible.
    end_ = GetVisibleEnd();
    position_ = 0;
    const uint8_t c17 = 17;
    ScrollTo(GetOwnView(), 0, &c17);
    // The width is saved before the replay's zoom level replaces it; StopReplay finds its way back
    // from this value.
    replayWidth_ = barWidth_;
    zoomLevel_ = 6;
    SetZoomLevel(6, nullptr, nullptr, -1);
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

void CDrawTechKLine::StopReplay() {
    const uint8_t c17 = 17;
    // Puts the replay's end at the right edge again: an end of 500 with 120 visible starts at 380.
    // This has to happen before end_ is cleared below.
    ScrollTo(GetOwnView(), end_ - visibleCount_, &c17);
    // The saved width back as the level of the same width in the normal table.
    const int width = int(replayWidth_ + 0.5f);
    // The last level whose width does not exceed the saved one is kept, and level 0 serves if none
    // fits. Rounding first makes a saved 6.6 count as 7.
    int level = 0;
    for (int i = 0; i < kZoomLevelCount; ++i)
        if (GetKLineZoomWidth(i, false) <= float(width)) level = i;
    zoomLevel_ = level;
    SetZoomLevel(level, nullptr, nullptr, -1);
    replaying_ = 0;
    end_ = start_ = position_ = 0;
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

void CDrawTechKLine::StepReplay(int delta) {
    const int before = position_;
    // The position counts from start_ and is held between 0 and the length of the replay. A step
    // against either limit changes nothing and returns without a repaint.
    position_ = std::clamp(position_ + delta, 0, std::max(0, end_ - start_));
    if (position_ == before) return;
    const int v = start_ + position_;
    const uint8_t c17 = 17;
    // The window follows the replay bar only when the bar leaves it. Going back past the left edge
    // makes the bar the first one; going forward moves the window just far enough: bar 130 with
    // 120 visible starts at 10.
    if (v < firstIndex_) {
        firstIndex_ = v;
        ScrollTo(GetOwnView(), v, &c17);
    } else if (v > firstIndex_ + visibleCount_) {
        firstIndex_ = v - visibleCount_;
        ScrollTo(GetOwnView(), firstIndex_, &c17);
    } else if (analysis_ && analysis_->IsChartKind(kChartCandle) && analysis_->HoldsPrices()) {
        // Within the window nothing scrolls, so the range of a candle chart is worked out again
        // here, up to and including the bar reached. Later bars thus do not affect the scale.
        analysis_->CalcValueRange(this, firstIndex_, std::min(dataCount_, v + 1), 2);
    }
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

int64_t CDrawTechKLine::PackedRecordTime(int index) const {
    const int period = Region() ? Region()->GetPeriodKind() : kPeriodDay;
    const uint32_t date = records_[index].date;
    ReplayDateTime t;
    // Minute records keep hour and minute in the last four digits of their date, and the day has
    // to be unpacked separately. The caller must have checked the records and the index, as
    // nothing is tested here.
    if (period >= 1 && period <= 5) {
        const uint32_t ymd = UnpackMinuteDate(date);
        t = ReplayDateTime{int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100), int(date / 100 % 100),
                           int(date % 100)};
    } else {
        t = ReplayDateTime{int(date / 10000), int(date / 100 % 100), int(date % 100), 0, 0};
    }
    return PackReplayTime(period, t);
}

bool CDrawTechKLine::GetReplayTime(int index, uint32_t* packed) const {
    // Only a price chart that is not an overlaid instrument can tell the replay time. The index
    // counts from the start of the replay, not from the first record.
    if (!analysis_ || !analysis_->HoldsPrices() || TestStyle(0x40000) || !records_ || !packed) return false;
    const int i = start_ + index;
    if (i < 0 || i >= dataCount_) return false;
    *packed = uint32_t(PackedRecordTime(i));
    return true;
}

// The digits of a time text as one number ("06/27 10:30" reads 6271030); -1 without digits.
static int64_t TimeTextNumber(const std::string& text) {
    // Stays -1 until the first digit arrives, so a text reading 0 can be told from one without
    // digits.
    int64_t value = -1;
    for (const char c : text) {
        if (c < '0' || c > '9') continue;
        value = (value < 0 ? 0 : value * 10) + (c - '0');
        // Stopping here, far below the limit of 64 bits, keeps the multiplication by ten from
        // overflowing on a long run of digits.
        if (value > int64_t(1) << 40) return -1;  // not a time
    }
    return value;
}

int CDrawTechKLine::FindReplayIndex(uint32_t packed) const {
    if (IsMinuteFigure()) {
        // Minute points carry no dates of their own: their region's time texts do, month, day,
        // hour and minute, which a minute-period packed time ends with.
        const CCutBase* region = GetParentCut();
        if (!region) return -1;
        // Drops the year, which the time texts do not have: 3406271030 becomes 6271030, the number
        // read from 06/27 10:30.
        const int64_t wanted = int64_t(packed) % 100000000;
        int best = -1;
        int64_t bestDistance = 0;
        for (int i = 0; i < dataCount_; ++i) {
            const int64_t value = TimeTextNumber(region->GetTimeText(i));
            if (value < 0) continue;
            const int64_t distance = value < wanted ? wanted - value : value - wanted;
            // Strictly smaller, so the earlier of two equally near points stays. Texts without
            // digits were passed over above, and -1 is returned if none could be read.
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    if (!analysis_ || !analysis_->HoldsPrices() || !records_) return -1;
    int best = -1;
    int64_t bestDistance = 0;
    // Only records inside the replay are searched, and the answer counts from start_, the same way
    // GetReplayTime takes its index.
    for (int i = std::max(0, int(start_)); i < std::min(int(end_), dataCount_); ++i) {
        const int64_t d = PackedRecordTime(i) - int64_t(packed);
        const int64_t distance = d < 0 ? -d : d;
        // The earlier of two equally near records.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best < 0 ? -1 : best - start_;
}

// ---- formula changes ----

int CDrawTechKLine::OnSyncCursor(int flag, unsigned code, const CExpression* formula) {
    // The registered number is fetched once and kept for later calls. Both it and the number just
    // below it count as an update of compiled data.
    static const unsigned compileUpdate = ui::RegisterWindowMessage("Compile Update Data");
    const bool update = code == compileUpdate || code == compileUpdate - 1;
    CQXView* view = GetOwnView();
    CQXLinear* scale = Scale();
    // A device context exists only if the view has a window; otherwise the scale gets null here.
    // It is released when this block ends.
    if (!update && flag && view && scale) {
        std::unique_ptr<ui::ClientDC> client;
        if (view->GetSafeHwnd()) {
            client = std::make_unique<ui::ClientDC>(view->GetSafeHwnd());
            view->PrepareDC(client.get(), nullptr);
        }
        scale->RecalcMarginsDefault(client.get());
    }
    if (!analysis_) return 0;
    // Without a formula there is nothing to compute: only the caption takes the colour that
    // contrasts with the background, and an overlaid instrument keeps its own.
    if (!formula) {
        if (!TestStyle(0x40000)) analysis_->Caption().colour.colour = InverseBackgroundColour();
        return 0;
    }
    if (!holder_ || !records_) return 0;
    // An update keeps the formula already bound and just computes it again. In other cases the
    // indicator must accept the name and kind, or the pane stays as it is.
    if (!update && !analysis_->BindFormula(formula->GetName(), formula->GetKind())) return 0;
    SetDataCount(dataCount_);
    // The order from here on is fixed: the values are computed first, the range is taken from
    // them, and only then can the bounds be read and stored.
    ComputeIndicator(0, dataCount_, nullptr);
    // A freely scaled page takes its range from all records, any other page only from the visible
    // ones.
    if (view && view->PageObjectTestStyle(0x8000))
        analysis_->CalcValueRange(this, 0, dataCount_, 1);
    else
        analysis_->CalcValueRange(this, std::max(0, firstVisible_), GetVisibleEnd(), update ? 2 : 0);
    FormulaValueCell low, high;
    analysis_->GetBounds(&low, &high);
    low_ = low;
    high_ = high;
    if (view) view->InvalidateObject(this);
    return 1;
}
