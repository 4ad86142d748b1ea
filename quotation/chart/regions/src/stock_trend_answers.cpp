// The intraday trend region's answers: today's trend, the buy and sell power, the total holding,
// one past day (historical and small trends, the days of the multi-day trend) and the tick list,
// each read only within the bytes received.
#include "regions/stock_trend.h"
#include "regions/market_index_trend.h"
#include "regions/view_messages.h"
#include "wire_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "figures/intraday_figures.h"
#include "figures/intraday_indicators.h"

namespace {

using regions_wire::Load;
using regions_wire::kPushEntryMinute;
using regions_wire::kPushEntryQuote;

constexpr size_t kAnswerHead = 20;
// The only length check before this is read is the one against kTrendAnswerPoints, so the four
// bytes from 68 have to lie below that constant.
constexpr size_t kPrevSettlement = 68;
constexpr int kPushQuoteFields = 6;  // open, high, low, last, cumulative volume, holding
constexpr size_t kQuoteRecordBytes = 112;

// Only the top four bits decide, so 0x8100 counts as well as 0x8000. Tests against 0xFF00
// elsewhere pick out a single market inside such a class.
bool IsForex(uint16_t market) { return (market & 0xF000) == 0x8000; }

// Offsets in a pushed entry, from its start: the bid and ask levels (price, volume) and the
// previous close of the two markets whose records carry it.
constexpr size_t kEntryBids = 56, kEntryAsks = 96, kEntryBookEnd = 136;
constexpr size_t kEntryPrevClose5400 = 88, kEntryPrevClose6300 = 132;
constexpr size_t kEntryIndexRate = 74;

}  // namespace

std::string DateText(int32_t date);

// Zero means the trading date is unknown, because no instrument is set or its market has no bourse
// record. TakeQuotePush checks for that zero before it compares days.
int CCutStockTrend::TodayDate() const {
    const StockUserInfo* s = GetStock();
    CQXBourseInfo* bourse = s ? GetMarketBourseInfo(s->codeInfo.marketType) : nullptr;
    return bourse ? int(bourse->image.tradeDate) : 0;
}

// Rebuilds the whole minute series from one answer. The wire carries a running volume, so each
// minute's own volume is the difference from the total so far. Price, volume, average and ratio
// are filled in one pass, then handed to the figures from minute 0. An answer too short for its
// fixed part returns false before any member is changed.
bool CCutStockTrend::TakeTrendAnswer(const uint8_t* data, size_t length, bool other) {
    if (!data || length < kTrendAnswerPoints || !GetStock()) return false;
    StockUserInfo* instrument = GetStock();
    const uint16_t market = instrument->codeInfo.marketType;
    const int stated = Load<int16_t>(data + 16);
    // The trend asked as another instrument's (0x0302) fills the series as it stands.
    if (!other) SetPointCount(dayPoints_);
    // Futures and deferred contracts show their day against the previous settlement.
    const uint16_t marketClass = market & 0xF000;
    if (!other && (marketClass == 0x4000 || marketClass == 0x5000 || marketClass == 0x6000) &&
        !IsSpotContract() && (market & 0xFF00) != 0x6300 && (market & 0xFF00) != 0x5100) {
        const int32_t settlement = Load<int32_t>(data + kPrevSettlement);
        // A zero settlement leaves the earlier values alone. Otherwise it replaces the previous
        // close both in the instrument and in this region, so the two agree, and prevSettlement_
        // keeps it for CheckRefPrice.
        if (settlement != 0) {
            instrument->prevClose = settlement;
            prevClose_ = settlement;
            prevSettlement_ = settlement;
        }
    }
    // The quote block is bounded by the bytes up to the first point, and the floor of 1 keeps a
    // zero or negative hand size from being stored.
    handSize_ = std::max(1, GetQuoteHandSize(&instrument->codeInfo, data + kTrendAnswerQuote,
                                             kTrendAnswerPoints - kTrendAnswerQuote));
    // The subtraction is unsigned and relies on the length check at the top. The division drops a
    // point that arrived only in part.
    const size_t present = (length - kTrendAnswerPoints) / kTrendPointSize;
    // The smallest of three limits wins, and a negative stated count becomes 0. With 241 stated,
    // 100 received and room for 241, n is 100.
    const int n = std::min({std::max(stated, 0), int(present), capacity_});
    const int32_t open = Load<int32_t>(data + kTrendAnswerQuote);
    today_.latest = Load<int32_t>(data + kTrendAnswerQuote + 12);
    today_.handVolume = Load<int32_t>(data + kAnswerHead + 4);
    dayHigh_ = Load<int32_t>(data + kTrendAnswerQuote + 4);
    dayLow_ = Load<int32_t>(data + kTrendAnswerQuote + 8);
    const bool forex = IsForex(market);
    const bool openAverage = forex || (market & 0xFF00) == 0x6400;
    // The totals have to start from zero, since the loop compares each cumulative volume with
    // them; a total left from the series before would look like a volume that went back.
    totalVolume_ = totalAmount_ = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* at = data + kTrendAnswerPoints + size_t(i) * kTrendPointSize;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        MinuteEntry& point = points_[size_t(i)];
        // With cumulative volumes 100, 250, 240 the second minute first gets 150. At 240 the total
        // returns to 100 and that minute's volume becomes 0, so the third minute gets 140 and the
        // total ends at 240.
        if (!other && i > 0 && cumulative < totalVolume_) {
            // A cumulative volume that went back: the previous minute is taken back.
            totalVolume_ -= volume_[size_t(i - 1)];
            totalAmount_ -= double(points_[size_t(i - 1)].price) * volume_[size_t(i - 1)];
            volume_[size_t(i - 1)] = 0;
        }
        // A price below 1 counts as no price. The first minute then takes the open, or the
        // previous close without one; a later minute repeats the point before it.
        if (price < 1) {
            point = i == 0 ? MinuteEntry{open >= 1 ? open : prevClose_, 0, 0} : points_[size_t(i - 1)];
        } else {
            point = MinuteEntry{price, 0, 0};
        }
        int32_t v = 0;
        if (cumulative != 0) {
            // For forex the number is taken as the minute's own volume, and totalVolume_ stays 0,
            // so no difference is formed and nothing is ever taken back.
            if (forex) {
                v = int32_t(cumulative);
            } else {
                v = cumulative > totalVolume_ ? int32_t(cumulative - totalVolume_) : 0;
                totalVolume_ = std::max(totalVolume_, double(cumulative));
            }
        }
        volume_[size_t(i)] = v;
        totalAmount_ += double(point.price) * v;
        // Forex and the 0x6400 market get a flat average line at the open, or at the previous
        // close while there is no open.
        if (openAverage) {
            average_[size_t(i)] = open > 0 ? open : prevClose_;
        } else if (totalVolume_ > 0) {
            average_[size_t(i)] = AverageNow();
        } else if (other) {
            average_[size_t(i)] = open > 0 ? open : prevClose_;
        } else {
            // Until the first volume arrives, the region's own trend is drawn at the open, with
            // price and average equal. Another instrument's series keeps its received price and
            // only its average takes the open.
            if (open > 0) point.price = open;
            average_[size_t(i)] = point.price;
        }
        ratio_[size_t(i)] = RatioAt(i);
    }
    count_ = n;
    reference_ = prevClose_;
    // Another instrument's series is handed over even when the reference is 0; the region's own
    // trend reaches the figures and the block pane only once a previous close is known.
    if (other) {
        HandSeriesToFigures(0, dayHigh_, dayLow_);
    } else if (reference_ != 0) {
        HandSeriesToFigures(0, dayHigh_, dayLow_);
        FeedBlockPane(0);
    }
    if (pane_ == TrendPane::Ratio && cursor_ >= 0) ratioFigure_->SetCursorMinute(cursor_, view_, nullptr);
    // A full trend answer and a tick answer both reset the zoom level before scrolling;
    // TakeDayAnswer scrolls without resetting it.
    zoomLevel_ = -1;
    ScrollZoom(0);
    return true;
}

// Reads pairs of 32-bit values, buy first and then sell, eight bytes a minute after the 20-byte
// head; 420 bytes hold 50 pairs. TakeQuotePush later overwrites single minutes of the same two
// series from the pushed order book.
bool CCutStockTrend::TakeBuySellAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kAnswerHead) return false;
    SetPointCount(dayPoints_);
    const int stated = Load<int16_t>(data + 16);
    const int present = int((length - kAnswerHead) / 8);
    const int n = std::min({std::max(stated, 0), present, dayPoints_, capacity_});
    for (int i = 0; i < n; ++i) {
        buy_[size_t(i)] = Load<int32_t>(data + kAnswerHead + size_t(i) * 8);
        sell_[size_t(i)] = Load<int32_t>(data + kAnswerHead + size_t(i) * 8 + 4);
    }
    const int32_t* series[] = {buy_.data(), sell_.data()};
    buySellFigure_->UpdateData(IntradaySeriesBlock{n, 0, 0, 0, 0, 2, series}, view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return true;
}

bool CCutStockTrend::TakeHoldingAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kAnswerHead) return false;
    SetPointCount(dayPoints_);
    const int stated = Load<int16_t>(data + 16);
    const int present = int((length - kAnswerHead) / 4);
    const int n = std::min({std::max(stated, 0), present, dayPoints_, capacity_});
    // Leading zeros take the first holding there is; a later zero repeats the one before.
    int32_t first = 0;
    // Stops at the first holding that is not zero. If all of them are zero, first stays 0 and the
    // whole series is 0.
    for (int i = 0; i < n && first == 0; ++i) first = Load<int32_t>(data + kAnswerHead + size_t(i) * 4);
    for (int i = 0; i < n; ++i) {
        const int32_t v = Load<int32_t>(data + kAnswerHead + size_t(i) * 4);
        // Received values 0, 0, 500, 0, 520 become 500, 500, 500, 500, 520, so the line never
        // drops to zero for a minute without data.
        holding_[size_t(i)] = v != 0 ? v : (i == 0 ? first : holding_[size_t(i - 1)]);
    }
    const int32_t* series[] = {holding_.data()};
    const IntradaySeriesBlock block{n, 0, 0, 0, 0, 1, series};
    holdingFigure_->UpdateData(&block, view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return true;
}

// Writes one day's points into the series from index first on, for both the single-day and the
// multi-day trend. The caller must have checked that data holds n whole points, and must set
// count_ itself. The totals restart here, so each day's average is its own, while dayHigh_ and
// dayLow_ are only widened.
void CCutStockTrend::FillDayPoints(const uint8_t* data, int n, int first, int32_t reference,
                                   bool index) {
    const uint16_t market = GetStock()->codeInfo.marketType;
    const bool forex = IsForex(market);
    const bool hongKong = (market & 0xF000) == 0x2000;
    const int32_t open = Load<int32_t>(data + kTrendDayAnswerQuote);
    totalVolume_ = totalAmount_ = 0;
    for (int i = 0; i < n && first + i < capacity_; ++i) {
        const uint8_t* at = data + kTrendDayAnswerPoints + size_t(i) * kTrendDayPointSize;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        const size_t k = size_t(first + i);
        int32_t v = 0;
        if (cumulative != 0) {
            // In this market class the wire value is the minute's own volume, so it is added to
            // the total instead of being differenced. Forex also sends single volumes but leaves
            // the total at 0, which keeps its average flat.
            if (hongKong) {
                v = int32_t(cumulative);
                totalVolume_ += cumulative;
            } else if (forex) {
                v = int32_t(cumulative);
            } else {
                v = TakeCumulative(cumulative);
            }
        }
        if (price > 0 && !(forex && price <= 0)) {
            points_[k] = MinuteEntry{price, 0, 0};
        } else {
            // The test is on i, not k: a day whose first minute has no price starts from its own
            // open or reference, and never borrows the last point of the day in the slot before.
            points_[k] = i == 0 ? MinuteEntry{open > 0 ? open : reference, 0, 0} : points_[k - 1];
        }
        volume_[k] = v;
        totalAmount_ += double(points_[k].price) * v;
        if (index) {
            float rate;
            // The four bytes after the volume hold a float here, so they are copied bit for bit.
            // The rate counts ten-thousandths above the reference: 2500 with a reference of 1000
            // gives (0.25 + 1) * 1000 = 1250. The cast cuts off any fraction.
            std::memcpy(&rate, at + 8, sizeof rate);
            average_[k] = int32_t((double(rate) / 10000.0 + 1.0) * reference);
        } else if (totalVolume_ > 0 && !forex) {
            average_[k] = AverageNow();
        } else {
            average_[k] = open > 0 ? open : reference;
        }
        dayHigh_ = std::max(dayHigh_, points_[k].price);
        // A low of 0 means that none has been seen yet; without that test the minimum would stay
        // at 0 for good.
        dayLow_ = dayLow_ == 0 ? points_[k].price : std::min(dayLow_, points_[k].price);
    }
}

// Places one day in the multi-day series. Earlier days lie in history_ by ascending date, and day
// k starts at point k * slot; today lies behind them and is kept in today_, not in history_. With
// 241 points a day the slot is 240, so after two earlier days today starts at 480. Every change to
// history_ needs the matching change in the points, or days and dates drift apart.
void CCutStockTrend::InsertHistoryDay(const uint8_t* data, size_t, int n) {
    const StockUserInfo* s = GetStock();
    if (!s || n < 1 || !GetMarketTypeInfo(s->codeInfo.marketType)) return;
    const int slot = dayPoints_ - 1;
    if (slot < 1) return;
    const int32_t date = Load<int32_t>(data + 16);
    const int32_t answered = Load<int32_t>(data + 20);
    // An answer without its own previous close falls back on the instrument's.
    const int32_t reference = answered != 0 ? answered : prevClose_;
    const bool index = Load<uint16_t>(data) == kTrendIndexDayType;
    const int loaded = int(history_.size());
    TrendDayHead head;
    head.date = date;
    head.reference = reference;
    head.points = int16_t(n);
    int position = -1;
    // A day that is already loaded is refilled in its own slot, so a repeated answer adds no
    // second copy.
    for (int k = 0; k < loaded; ++k)
        if (history_[size_t(k)].date == date) {
            history_[size_t(k)] = head;
            position = k * slot;
        }
    if (position < 0 && date >= TodayDate()) {
        // Today follows the earlier days.
        today_ = head;
        if (loaded == 0) {
            SetPointCount(dayPoints_);
            // With two earlier days of 240 points and a today of 241, 721 points are needed; a
            // capacity of 480 is therefore extended by 241. Room that is already there is reused
            // when today is answered again.
            count_ = 0;
        } else if (capacity_ < loaded * slot + dayPoints_) {
            InsertPoints(loaded * slot + dayPoints_ - capacity_, -1);
        }
        position = loaded * slot;
        FillDayPoints(data, std::min(n, dayPoints_), position, reference, index);
        count_ = std::min(capacity_, position + std::min(n, dayPoints_));
        return;
    }
    if (position < 0) {
        // Finds the first loaded day after this date, which is where the new one belongs; it stays
        // at loaded when there is none. With the 3rd and the 5th loaded, the 4th gets index 1.
        int later = loaded;
        for (int k = 0; k < loaded; ++k)
            if (history_[size_t(k)].date > date) {
                later = k;
                break;
            }
        if (loaded < daysBack_) {
            // The gap in the points and the entry in history_ open at the same index, so the later
            // days and today move back together by one slot, and count_ grows with them.
            InsertPoints(slot, later * slot);
            count_ = std::min(capacity_, count_ + slot);
            history_.insert(history_.begin() + later, head);
            position = later * slot;
        } else {
            // Full: the oldest day gives way, unless this day is older still.
            if (later == 0) return;
            // Only the earlier days move up a slot; today's points stay where they are.
            const long end = long(later) * slot;
            // Loaded days A, B, D and a new day C give later = 2. Rotating the first two slots
            // moves B to the front and A's slot behind it, and C then overwrites the points there.
            // The other six series rotate by the same amount, so that an index means the same
            // minute in all of them.
            std::rotate(points_.begin(), points_.begin() + slot, points_.begin() + end);
            for (auto* series : {&volume_, &average_, &ratio_, &buy_, &sell_, &holding_})
                std::rotate(series->begin(), series->begin() + slot, series->begin() + end);
            history_.erase(history_.begin());
            // The erase shifted every index down by one, hence later - 1 both for the entry and
            // for its slot.
            history_.insert(history_.begin() + (later - 1), head);
            position = (later - 1) * slot;
        }
    }
    // An earlier day has one point less than a full day, so the last of 241 points is left out
    // when the slot is 240.
    const int filled = std::min(n, slot);
    FillDayPoints(data, filled, position, reference, index);
    // A day that ended early carries its last point to the end of its slot.
    for (int i = std::max(filled, 1); i < slot && position + i < capacity_; ++i) {
        points_[size_t(position + i)] = points_[size_t(position + i - 1)];
        average_[size_t(position + i)] = filled > 0 ? average_[size_t(position + i - 1)] : reference;
        volume_[size_t(position + i)] = 0;
    }
}

// Takes one past day. A multi-day trend adds it to the days it holds through InsertHistoryDay; a
// small or historical trend replaces its whole series with it. Both ways fill the points through
// FillDayPoints, and the figures are updated afterwards.
bool CCutStockTrend::TakeDayAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kTrendDayAnswerPoints || !GetStock()) return false;
    const int stated = Load<int16_t>(data + kTrendDayAnswerCount);
    const int present = int((length - kTrendDayAnswerPoints) / kTrendDayPointSize);
    const int n = std::min(std::max(stated, 0), present);
    const int32_t date = Load<int32_t>(data + 16);
    handSize_ = std::max(1, GetQuoteHandSize(&GetStock()->codeInfo, data + kTrendDayAnswerQuote,
                                             kTrendDayAnswerCount - kTrendDayAnswerQuote));
    // FillDayPoints only widens the range, so both ends are cleared before it runs.
    dayHigh_ = dayLow_ = 0;
    if (IsMultiDay()) {
        InsertHistoryDay(data, length, n);
        reference_ = prevClose_;
    } else {
        today_.date = date;
        today_.points = int16_t(n);
        dateText_ = DateText(date);
        UpdateCaption();
        const int32_t answered = Load<int32_t>(data + 20);
        // The whole series is cleared because the new day may be shorter than the one shown, whose
        // tail would otherwise remain.
        std::fill(points_.begin(), points_.end(), MinuteEntry());
        std::fill(volume_.begin(), volume_.end(), 0);
        std::fill(average_.begin(), average_.end(), 0);
        const int k = std::min(n, capacity_);
        FillDayPoints(data, k, 0, answered != 0 ? answered : prevClose_,
                      Load<uint16_t>(data) == kTrendIndexDayType);
        count_ = k;
        // A historical trend is measured against the previous close of the day it shows, as long
        // as the answer gives one; the small trend keeps the instrument's current one.
        reference_ = IsHistorical() && answered > 0 ? answered : prevClose_;
    }
    // The cursor is an index into the old series, and the same index may now lie on another minute
    // or another day.
    cursor_ = -1;
    HandSeriesToFigures(0, dayHigh_, dayLow_);
    ScrollZoom(0);
    return true;
}

// Rebuilds the series with one point per tick instead of one per minute. AppendTrade continues it
// from the pushes and relies on the totals and count_ left here.
bool CCutStockTrend::TakeTickAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kTrendTickAnswerTicks || !GetStock()) return false;
    const int32_t stated = Load<int32_t>(data + kTrendTickAnswerCount);
    // The series is sized by the ticks received, never by the stated count alone.
    const int present = int((length - kTrendTickAnswerTicks) / kTrendTickSize);
    const int n = std::min(std::max(stated, 0), present);
    // An empty answer still leaves room for one point.
    ResetPoints(std::max(n, 1));
    const bool forex = IsForex(GetStock()->codeInfo.marketType);
    handSize_ = std::max(1, GetQuoteHandSize(&GetStock()->codeInfo, data + kTrendTickAnswerQuote,
                                             kTrendTickAnswerCount - kTrendTickAnswerQuote));
    totalVolume_ = totalAmount_ = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* tick = data + kTrendTickAnswerTicks + size_t(i) * kTrendTickSize;
        const int16_t minute = Load<int16_t>(tick);
        const int32_t price = Load<int32_t>(tick + 4);
        const uint32_t cumulative = Load<uint32_t>(tick + 8);
        const int32_t v = cumulative != 0 ? TakeCumulative(cumulative) : 0;
        MinuteEntry& point = points_[size_t(i)];
        // A tick with a price or a new volume is taken as it came. One with neither repeats the
        // point before it but keeps its own minute.
        if (price > 0 || v > 0) {
            // Several ticks can fall in the same minute, so the index does not tell the time; the
            // minute travels in the spare field.
            point = MinuteEntry{price, 0, minute};
        } else {
            point = i == 0 ? MinuteEntry{prevClose_, 0, minute} : points_[size_t(i - 1)];
            point.spare = minute;
        }
        volume_[size_t(i)] = v;
        totalAmount_ += double(point.price) * v;
        average_[size_t(i)] = forex || totalVolume_ <= 0 ? prevClose_ : AverageNow();
        ratio_[size_t(i)] = RatioAt(i);
    }
    count_ = n;
    reference_ = prevClose_;
    HandSeriesToFigures(0, 0, 0);
    zoomLevel_ = -1;
    ScrollZoom(0);
    return true;
}

// Fills the price and volume series from an index answer and updates those two figures directly. A
// missing first price and a missing average both fall back on the previous close in the answer, or
// on the instrument's when that is 0.
bool CCutStockTrend::TakeIndexTrendAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kIndexTrendAnswerPoints || !GetStock()) return false;
    const uint16_t market = GetStock()->codeInfo.marketType;
    const bool forex = IsForex(market);
    const int32_t answered = Load<int32_t>(data + 16);
    const int32_t fallback = answered != 0 ? answered : prevClose_;
    const int stated = Load<int16_t>(data + kIndexTrendAnswerCount);
    const int present = int((length - kIndexTrendAnswerPoints) / kTrendPointSize);
    const int n = std::min({std::max(stated, 0), present, capacity_});
    totalVolume_ = totalAmount_ = 0;
    std::fill(points_.begin(), points_.end(), MinuteEntry());
    std::fill(volume_.begin(), volume_.end(), 0);
    std::fill(average_.begin(), average_.end(), 0);
    for (int i = 0; i < n; ++i) {
        const uint8_t* at = data + kIndexTrendAnswerPoints + size_t(i) * kTrendPointSize;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        MinuteEntry& point = points_[size_t(i)];
        point = price < 1 ? (i == 0 ? MinuteEntry{fallback, 0, 0} : points_[size_t(i - 1)])
                          : MinuteEntry{price, 0, 0};
        int32_t v = 0;
        if (cumulative != 0) v = forex ? int32_t(cumulative) : TakeCumulative(cumulative);
        volume_[size_t(i)] = v;
        totalAmount_ += double(point.price) * v;
        average_[size_t(i)] = totalVolume_ > 0 && !forex ? AverageNow() : fallback;
    }
    count_ = n;
    reference_ = prevClose_;
    // This points at the price inside the first MinuteEntry, so successive prices lie a whole
    // entry apart, unlike the packed values of average_. An empty vector must not be indexed,
    // hence the null.
    const int32_t* prices = points_.empty() ? nullptr : &points_[0].price;
    const int32_t* trendSeries[] = {prices, average_.empty() ? nullptr : average_.data()};
    price_->UpdateData(IntradaySeriesBlock{count_, 0, reference_, 0, 0, 1, trendSeries},
                       &sharedValue_, view_);
    const int32_t* volumeSeries[] = {volume_.empty() ? nullptr : volume_.data(), prices};
    volumeFigure_->UpdateData(IntradaySeriesBlock{count_, 0, 0, 0, 0, 2, volumeSeries}, view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return true;
}

// Sorts the incoming data, and the order of the tests matters. Stale answers drop out first; then
// come info answers, overlays and pushes, which need not name this region's instrument in their
// head. Only after that must the code match, and last of all the request must be this region's
// own.
void CCutStockTrend::OnCommData(const CommData* data, CQXView*) {
    if (!data || !data->data || data->length < 20 || !GetStock()) return;
    const uint8_t* bytes = data->data;
    const size_t length = size_t(data->length);
    const uint16_t type = Load<uint16_t>(bytes);
    // A historical trend's day is its own whatever the pages asked since: its key and the day
    // asked name it (an earlier day's late answer does not).
    const bool ownDay = IsHistorical() && (type == kTrendDayType || type == kTrendIndexDayType) &&
                        IsMyAnswer(*data) && length >= kTrendDayAnswerPoints &&
                        Load<int32_t>(bytes + 16) == today_.date;
    if (!ownDay && !IsCurrentAnswer(data)) return;
    if (type == kInfoIndexAnswerType || type == kInfoIndexNextAnswerType) {
        TakeInfoAnswer(bytes, length);
        return;
    }
    // An answer that belongs to an overlay goes to that overlay and ends here. One that matches
    // none falls through and can still fill the region's own series below.
    if (type == kTrendOtherType && !overlays_.empty()) {
        CodeInfo code;
        std::memcpy(&code, bytes + 8, sizeof code);
        for (const auto& [text, overlay] : overlays_) {
            const StockUserInfo* other = overlay.figure->GetStock();
            if (other && other->codeInfo == code && IsMyAnswer(*data)) {
                TakeOverlayAnswer(overlay.figure.get(), bytes, length);
                return;
            }
        }
    }
    if (type == kTickPushType) {
        if (count_ > 0) TakeTickPush(bytes, length);
        return;
    }
    if (type == kPushRealTimeType) {
        // Overlays are served before the search for this region's own instrument, because the push
        // may carry theirs and not this one.
        if (!overlays_.empty()) TakeOverlayPush(*data);
        const uint8_t* entry = nullptr;
        if (FindStockRealTime(*data, &entry, GetStock(), nullptr) < 0 || !entry) return;
        // Only the bytes from the entry to the end of the push are passed on, so that every later
        // read can be checked against them.
        TakeQuotePush(entry, length - size_t(entry - bytes));
        return;
    }
    CodeInfo code;
    std::memcpy(&code, bytes + 8, sizeof code);
    if (!(code == GetStock()->codeInfo)) return;
    // The market's own trend reaches the embedded and multi-day trends of an index, whoever
    // asked for it.
    if (type == kIndexTrendType) {
        if (TestStyle(kTrendStyleMultiDay | kTrendStyleSmallTitle | kTrendStyleSmall))
            TakeIndexTrendAnswer(bytes, length);
        return;
    }
    if (!IsMyAnswer(*data)) return;
    switch (type) {
    case kTrendTickType:
        if (IsTickChart()) TakeTickAnswer(bytes, length);
        break;
    case kTrendRequestType:
        // Small and multi-day trends of an index leave this answer aside; they take the market's
        // own trend in the branch above.
        if ((IsSmall() || IsMultiDay()) && IsIndexMarket(GetStock()->codeInfo.marketType)) break;
        TakeTrendAnswer(bytes, length);
        break;
    case kTrendOtherType:
        TakeTrendAnswer(bytes, length, true);
        break;
    case kTrendBuySellType:
        TakeBuySellAnswer(bytes, length);
        break;
    case kTrendHoldingType:
        TakeHoldingAnswer(bytes, length);
        break;
    case kTrendDayType:
    case kTrendIndexDayType:
        if (IsSmall() || IsMultiDay() || IsHistorical()) TakeDayAnswer(bytes, length);
        break;
    default:
        break;
    }
}

// Brings one pushed quote into the series: a tick chart appends a trade, any other trend updates
// its minute through ApplyPush and then the buy and sell power. A push does nothing until an
// answer has filled at least one point.
void CCutStockTrend::TakeQuotePush(const uint8_t* entry, size_t available) {
    const StockUserInfo* s = GetStock();
    if (!entry || !s || available < kPushEntryQuote + 4 * kPushQuoteFields) return;
    const uint16_t market = s->codeInfo.marketType;
    if ((market & 0xF000) == 0x2000 || IsHistorical() || count_ < 1) return;
    int32_t quote[kPushQuoteFields];
    std::memcpy(quote, entry + kPushEntryQuote, sizeof quote);
    // An embedded trend of another day takes no pushes of today.
    if (IsSmall() && today_.date != 0 && TodayDate() != 0 && today_.date != TodayDate()) return;
    const int minute = Load<uint16_t>(entry + kPushEntryMinute);
    // A push without a last price keeps the latest one known.
    if (quote[3] > 0) today_.latest = quote[3];
    today_.handVolume = Load<int32_t>(entry + kPushEntryMinute + 4);
    if (IsTickChart()) {
        AppendTrade(minute, quote);
        return;
    }
    // The markets that push their previous close in the record.
    const uint16_t bourse = market & 0xFF00;
    const size_t closeAt = bourse == 0x6300 ? kEntryPrevClose6300 : bourse == 0x5400 ? kEntryPrevClose5400 : 0;
    if (closeAt && available >= closeAt + 4) {
        const int32_t close = Load<int32_t>(entry + closeAt);
        if (close > 0) prevClose_ = close;
    }
    // CheckRefPrice also moves reference_ to the previous close just read, so it has to run before
    // ApplyPush.
    ReportReference(CheckRefPrice(), 1535);
    // The indexes whose days answer with their unweighted rate keep it in their record.
    int16_t rate = 0;
    const bool rated = GetDayTrendType() == kTrendIndexDayType && available >= kEntryIndexRate + 2;
    if (rated) rate = Load<int16_t>(entry + kEntryIndexRate);
    ApplyPush(minute, quote, rated ? &rate : nullptr);
    // In the multi-day trend today takes up the last dayPoints_ points. With a capacity of 721 and
    // 241 points a day the offset is 480, so minute 10 lands on index 490.
    const int offset = IsMultiDay() ? std::max(0, capacity_ - dayPoints_) : 0;
    const int idx = minute + offset;
    if ((market & 0xF000) == 0x4000 || IsForex(market) || available < kEntryBookEnd ||
        idx < 0 || idx >= count_)
        return;
    // Five unsigned 32-bit volumes can exceed 32 bits, so they are summed in 64 and capped at
    // INT32_MAX when stored.
    int64_t buy = 0, sell = 0;
    for (size_t k = 0; k < 5; ++k) {
        buy += Load<uint32_t>(entry + kEntryBids + 8 * k + 4);
        sell += Load<uint32_t>(entry + kEntryAsks + 8 * k + 4);
    }
    buy_[size_t(idx)] = int32_t(std::min<int64_t>(buy, INT32_MAX));
    sell_[size_t(idx)] = int32_t(std::min<int64_t>(sell, INT32_MAX));
    const int32_t* power[] = {buy_.data(), sell_.data()};
    // Names the minute before the changed one as the start of the update, or 0 for the first.
    buySellFigure_->UpdateData(IntradaySeriesBlock{count_, std::max(0, idx - 1), 0, 0, 0, 2, power},
                               view_);
}

// Adds one point when the cumulative volume has grown past the total so far; a push that repeats
// the same volume, such as a mere change in the book, adds nothing.
void CCutStockTrend::AppendTrade(int minute, const int32_t* q) {
    const uint32_t cumulative = uint32_t(q[4]);
    if (double(cumulative) - totalVolume_ <= 0) return;  // no new trade
    // Room is made before the index is taken, a hundred points at a time, so that not every trade
    // enlarges the series. If there is still no room, the trade is dropped.
    if (capacity_ - count_ < 3) InsertPoints(100, -1);
    if (count_ >= capacity_) return;
    const bool forex = IsForex(GetStock()->codeInfo.marketType);
    const int i = count_++;
    int32_t v = 0;
    if (!forex && cumulative != 0) v = TakeCumulative(cumulative);
    const int32_t last = q[3];
    if (i > 0 && v <= 0 && last <= 0)
        points_[size_t(i)] = points_[size_t(i - 1)];
    else
        points_[size_t(i)] = MinuteEntry{last, 0, 0};
    // Set after the copy above, which would otherwise leave the minute of the tick before.
    points_[size_t(i)].spare = minute;
    totalAmount_ = std::max(0.0, totalAmount_ + double(points_[size_t(i)].price) * v);
    volume_[size_t(i)] = v;
    average_[size_t(i)] = totalVolume_ <= 0 || forex ? prevClose_ : AverageNow();
    ratio_[size_t(i)] = RatioAt(i);
    // The sixth field holds the bits of a float in an int32_t array, so it is copied, not
    // converted. The cast to int32_t is undefined for NaN, infinity or values out of range, so
    // those count as 0 and repeat the holding before.
    float held;
    std::memcpy(&held, &q[5], sizeof held);
    const int32_t holding = std::isfinite(held) && std::fabs(held) < 2e9f ? int32_t(held) : 0;
    holding_[size_t(i)] = holding != 0 ? holding : (i > 0 ? holding_[size_t(i - 1)] : 0);
    HandSeriesToFigures(std::max(0, i - 1), dayHigh_, dayLow_);
}

// Compares the reference line in use with the value expected and returns a log text if they
// differ, otherwise an empty one. It also changes state: reference_ is set to the previous close
// whatever the comparison found.
std::string CCutStockTrend::CheckRefPrice() {
    std::string text;
    const double settlement = prevSettlement_;
    // A settlement counts only within 20 percent of the previous close: for 1000 that is 801 to
    // 1199. Outside that, or with either value 0, the previous close itself is compared.
    const bool bySettlement = settlement > 0.8 * prevClose_ && settlement < 1.2 * prevClose_;
    const int32_t compared = bySettlement ? prevSettlement_ : prevClose_;
    if (compared != reference_) {
        char line[200];
        if (bySettlement)
            std::snprintf(line, sizeof line,
                          "该品种收到昨结有数据且不等于分时中线的数据，中线为：%d，品种昨结为:%d",
                          reference_, compared);
        else
            std::snprintf(line, sizeof line,
                          "收到昨收更新数据旧m_lRefPrice=%d，新m_pStock->m_lPrevClose=%d",
                          reference_, compared);
        text = line;
    }
    // Comes after the text, which still prints the old reference. A previous close of 0 does not
    // wipe out a known reference.
    if (prevClose_ != 0) reference_ = prevClose_;
    return text;
}

// Pushes come in again and again with the same difference, so a text equal to the last one logged
// is skipped. Only the last text is remembered: A, B, A gives three entries.
void CCutStockTrend::ReportReference(const std::string& text, int line) {
    if (text.empty() || text == lastReferenceReport_) return;
    lastReferenceReport_ = text;
    // Reference differences go to the run log only.
    AppendErrorReport("VeruRivoDav", "CutStockTrend", line, text);
}
