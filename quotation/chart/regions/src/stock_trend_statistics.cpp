// The intraday trend region's statistics of a run of points: the stretch the price pane shows
// or the one between two times, with its prices, their minutes and the traded totals.
#include "regions/stock_trend.h"

#include <algorithm>
#include <ctime>

#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/tech_kline.h"

namespace {

// Masks the market code so that a whole class (0x8000 to 0x8FFF) or one bourse (0x6300 to 0x63FF)
// matches; 0x6100 passes neither test and keeps its totals.
bool TotalsUnknown(uint16_t market) {
    // Foreign exchange trades no volume; the 0x6300 sub-market reports none per minute.
    return (market & 0xF000) == 0x8000 || (market & 0xFF00) == 0x6300;
}

}  // namespace

// Splits the index into a day and a minute of that day, turns the minute into a clock time and
// joins it to the day's date. On failure it returns 0 and leaves date and hhmm untouched, so
// callers must give them a starting value.
int64_t CCutStockTrend::PointMoment(int index, int* date, int* hhmm) const {
    const StockUserInfo* s = GetStock();
    if (!s || index < 0) return 0;
    // Days side by side take dayPoints_ - 1 slots each. With dayPoints_ 241, index 500 falls on
    // day 500 / 240 = 2, minute 20. A zero d means a single day and also guards the division.
    const int d = IsMultiDay() ? dayPoints_ - 1 : 0;
    const int day = d > 0 ? index / d : int(history_.size());
    const int minute = IsTickChart() ? TimeIndexOf(index) : d > 0 ? index % d : index;
    int64_t moment = 0;
    if (!MinuteToTimeValue(&moment, s->codeInfo.marketType, minute, false)) return 0;
    const time_t t = time_t(moment);
    std::tm parts{};
    if (!localtime_r(&t, &parts)) return 0;
    // A day past the end of history_ is today. A date below 19900101 counts as unset and gives way
    // to the date of the converted moment.
    int shownDate = day < int(history_.size()) ? history_[size_t(day)].date : TodayDate();
    if (shownDate < 19900101) shownDate = (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
    if (date) *date = shownDate;
    if (hhmm) *hhmm = parts.tm_hour * 100 + parts.tm_min;
    return MakeSafeTime(shownDate / 10000, shownDate / 100 % 100, shownDate % 100, parts.tm_hour,
                        parts.tm_min, 0, -1);
}

int CCutStockTrend::PointOfTime(int date, int hhmm) const {
    const StockUserInfo* s = GetStock();
    // The -1 for a missing time becomes 0 in FillRangeStatistics, so a range without a start time
    // begins at the first point.
    if (!s || hhmm < 0) return -1;
    const int minute = TimeToMinuteIndex(s->codeInfo.marketType, hhmm);
    if (!IsMultiDay()) return minute;
    // In the days side by side the minute lies in the slot of its day.
    const int d = dayPoints_ - 1;
    for (size_t day = 0; day < history_.size(); ++day)
        if (history_[day].date == date) return int(day) * d + minute;
    // A date that history_ does not hold falls into the slot after the stored days, the one
    // PointMoment reads as today.
    return int(history_.size()) * d + minute;
}

// The record is both request and answer: its dates and spare clocks choose the run, and it is
// overwritten only on success. A false return leaves it as the caller filled it.
bool CCutStockTrend::FillRangeStatistics(RangeStatistics* r) const {
    const StockUserInfo* s = GetStock();
    if (!r || !s || !price_ || count_ <= 0) return false;
    int first = 0, last = 0;
    if (r->spare[0] < 0 && r->spare[1] < 0) {
        // No times given: the points the price pane shows.
        first = std::max(0, price_->GetFirstVisible());
        const int visible = visiblePoints_ > 0 ? visiblePoints_ : capacity_;
        // The run ends at the window, the capacity or the loaded points, whichever comes first:
        // from 60 with 120 visible, capacity 240 and 150 loaded, min(179, 239, 149) gives 149.
        last = std::min({first + visible - 1, capacity_ - 1, count_ - 1});
    } else {
        first = std::max(0, PointOfTime(r->startDate, r->spare[0]));
        last = std::min(count_ - 1, PointOfTime(r->endDate, r->spare[1] < 0 ? 2359 : r->spare[1]));
    }
    if (first > last || first >= count_) return false;

    const int unit = std::max(1, GetStockPriceUnit(&s->codeInfo));
    RangeStatistics out;
    out.code = s->codeInfo;
    out.count = last - first + 1;
    // The run is measured against the point just before it; only a run from the very first point
    // uses the day's previous close.
    out.previousClose = first > 0 ? points_[size_t(first - 1)].price : prevClose_;
    out.open = points_[size_t(first)].price;
    out.close = points_[size_t(last)].price;
    // The first point may have no price, so the loop replaces a kNoValueInt extreme with the first
    // real price it meets.
    int high = first, low = first;
    double volume = 0, amount = 0, closes = 0;
    for (int i = first; i <= last; ++i) {
        const int32_t p = points_[size_t(i)].price;
        if (p == kNoValueInt) continue;
        if (points_[size_t(high)].price == kNoValueInt || p > points_[size_t(high)].price) high = i;
        if (points_[size_t(low)].price == kNoValueInt || p < points_[size_t(low)].price) low = i;
        volume += volume_[size_t(i)];
        // Prices are integers scaled by unit: 1050 with unit 100 and volume 200 adds 10.5 * 200 =
        // 2100, stored below as 2.1.
        amount += double(p) / unit * volume_[size_t(i)];
        closes += p;
    }
    out.highest = points_[size_t(high)].price;
    out.lowest = points_[size_t(low)].price;
    int startDate = 0, endDate = 0, startClock = 0, endClock = 0;
    out.startTime = PointMoment(first, &startDate, &startClock);
    out.endTime = PointMoment(last, &endDate, &endClock);
    out.highestTime = PointMoment(high, nullptr, nullptr);
    out.lowestTime = PointMoment(low, nullptr, nullptr);
    out.startDate = startDate;
    out.endDate = endDate;
    out.spare[0] = startClock;
    out.spare[1] = endClock;
    out.closeSum = closes;
    if (TotalsUnknown(s->codeInfo.marketType)) {
        out.volume = out.amount = 0;
    } else {
        out.volume = volume;
        out.amount = amount / 1000;  // kept in thousands, as the bars keep it
    }
    *r = out;
    return true;
}
