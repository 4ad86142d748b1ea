// The cursor texts of the technical-analysis region: the date of the cursor bar in the tip on
// the time axis and the value under the cross-hair in the tip beside the value axis.
#include "regions/tech_analysis.h"
#include "cursor_tip_layout.h"

#include <cstdio>
#include <ctime>

#include "chart/public_data.h"
#include "chart/text_format.h"
#include "figures/draw_tip.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "regions/live_bar.h"


// A date of 0 gives an empty text, which UpdateCursorTips takes as the sign to hide the time tip.
// The packed dates of the two multi-period kinds are split by digits; other dates go through
// BarDateTime and local time.
std::string CCutTechAnalysis::FormatCursorDate(uint32_t date) const {
    if (date == 0) return std::string();
    char text[48];
    // Two digits each for month, day, hour, minute and second: 312140530 becomes 03/12-14:05:30.
    if (period_ == kPeriodMulti && multiKind_ == 2) {
        std::snprintf(text, sizeof text, "%02u/%02u-%02u:%02u:%02u", date / 100000000u,
                      date / 1000000 % 100, date / 10000 % 100, date / 100 % 100, date % 100);
        return text;
    }
    // The leading digits count years from 1990, and seconds are absent: 3403121405 becomes
    // 2024/03/12-14:05.
    if (period_ == kPeriodMulti && multiKind_ == 1) {
        std::snprintf(text, sizeof text, "%04u/%02u/%02u-%02u:%02u", date / 100000000u + 1990,
                      date / 1000000 % 100, date / 10000 % 100, date / 100 % 100, date % 100);
        return text;
    }
    const std::time_t moment = std::time_t(BarDateTime(date));
    std::tm t{};
    localtime_r(&moment, &t);
    // tm_wday counts from 0 for Sunday, so the weekday text is asked for with 1 to 7.
    const std::string weekday = GetWeekdayText(t.tm_wday + 1);
    // The test relies on the order of the period constants. Multi-period bars of the remaining
    // kinds also come here and show no time of day.
    if (period_ >= kPeriodDayBars && period_ <= kPeriodMulti)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d,%s", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, weekday.c_str());
    else
        std::snprintf(text, sizeof text, "%04d/%02d/%02d/%02d:%02d,%s", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, weekday.c_str());
    return text;
}

// Run this before UpdateCursorTips, which only shows what is stored here. Both texts are cleared
// first, so each early return leaves an empty text and its tip hidden.
void CCutTechAnalysis::UpdateCursorTexts() {
    cursorDateText_.clear();
    cursorValueText_.clear();
    if (!current_ || cursor_ < 0 || size_t(cursor_) >= current_->working.size()) return;
    cursorDateText_ = FormatCursorDate(current_->working[size_t(cursor_)].date);
    if (crosshairY_ < 0 || !(GetPublicData()->chartOptions & kChartOptionCrosshair)) return;
    // The value of the pane the cross-hair's line crosses.
    for (const auto& pane : panes_) {
        // The bottom edge is excluded: where one pane ends at 200 and the next begins there, y =
        // 200 belongs to the lower one.
        if (crosshairY_ < pane->GetRect().top || crosshairY_ >= pane->GetRect().bottom) continue;
        // The pane's first member supplies the scale, the unit and the decimals for the whole
        // pane.
        CDrawTechKLine* figure = pane->MemberIds().empty() ? nullptr : FindFigure(pane->MemberIds().front());
        if (!figure) break;
        const double value = figure->PointToValue(0, crosshairY_).y;
        // A unit of zero or less counts as 1, which keeps the division valid. A value of 1234 with
        // unit 100 and 2 decimals reads 12.34.
        const int unit = figure->GetPriceUnit() > 0 ? figure->GetPriceUnit() : 1;
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", std::max<int>(0, figure->GetDecimals()), value / unit);
        cursorValueText_ = text;
        break;
    }
}

// If a tip, the main figure or bottom_ is missing, both tips stay as they were, without being
// hidden.
void CCutTechAnalysis::UpdateCursorTips() {
    CDrawTip* timeTip = GetTimeTip();
    CDrawTip* valueTip = GetValueTip();
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!timeTip || !valueTip || !main || !bottom_) return;
    const bool shown = cursor_ >= 0 && GetInteractMode() != 0;
    // The strip below the plot of bottom_, starting one pixel under it; both tips end at its lower
    // edge.
    const ui::Rect band(bottom_->GetRect().left, bottom_->Scale()->GetScaleRect().bottom + 1,
                        bottom_->GetRect().right, bottom_->GetRect().bottom);
    if (shown && !cursorDateText_.empty()) {
        int x = int(main->GetBarX(cursor_));
        // Near the right edge the tip moves to the left of the bar by the same distance that was
        // tested for room.
        if (x + kTimeTipFlip > band.right) x -= kTimeTipFlip;
        timeTip->SetText(cursorDateText_);
        timeTip->SetRect(ui::Rect(x, band.top, x + kTimeTipWidth, band.bottom));
        timeTip->ShowObject(true, nullptr);
    } else {
        timeTip->ShowObject(false, nullptr);
    }
    if (shown && !cursorValueText_.empty()) {
        // The main figure sets the tip's left and right edges even when the cross-hair is in
        // another pane; only the top follows crosshairY_.
        const ui::Rect plot = main->Scale()->GetScaleRect();
        const ui::Rect r = main->GetRect();
        const bool right = (GetPublicData()->chartOptions & kChartOptionTitleBoxRight) != 0;
        const ui::Rect at = right ? ui::Rect(plot.right + 1, crosshairY_, r.right + kValueTipOverhang,
                                             band.bottom)
                                  : ui::Rect(r.left, crosshairY_, plot.left, band.bottom);
        valueTip->SetText(cursorValueText_);
        valueTip->SetRect(at);
        valueTip->ShowObject(true, nullptr);
    } else {
        valueTip->ShowObject(false, nullptr);
    }
}
