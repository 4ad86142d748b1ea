/*
 * Folds live quotes into the last bar of a chart series. UpdateLastBar turns the quote's minute
 * into a moment, compares it with the bar's packed date and either extends the bar or starts it
 * anew, answering true for a new one. Quotes carry running totals, so most volumes and amounts are
 * differences against LiveBarState, which the caller must keep from one quote of a series to the
 * next. DecodePushedQuote reads such quotes from push bytes, and PackBarTime and BarDateTime
 * convert between moments and packed dates.
 */
#include "regions/live_bar.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "regions/bar_title_values.h"

namespace {

constexpr uint16_t kClassFutures = 0x4000;
constexpr uint16_t kClassMetalFutures = 0x5000;
constexpr uint16_t kClassGold = 0x6000;
constexpr uint16_t kClassForex = 0x8000;
constexpr uint16_t kBourseMetalExchange = 0x5100;
constexpr uint16_t kBourseForeignMetals = 0x6300;
constexpr uint16_t kBourseMetalsWithoutVolume = 0x6400;
constexpr uint16_t kBourseStocks = 0x1100;
constexpr int64_t kDay = 86400;

uint16_t ClassOf(const CodeInfo& c) { return c.marketType & 0xF000; }
uint16_t BourseOf(const CodeInfo& c) { return c.marketType & 0xFF00; }

bool IsMinuteRule(int period) { return (period >= 1 && period <= 5) || period == 10; }

int PeriodLength(int period) {
    switch (period) {
    case 2: return 5;
    case 3: return 15;
    case 4: return 30;
    case 5: return 60;
    case 10: return 180;
    default: return 1;
    }
}

std::tm LocalParts(int64_t moment) {
    const std::time_t t = std::time_t(moment);
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

int64_t DayStart(int yyyymmdd) {
    return MakeSafeTime(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 0, 0, 0, -1);
}

}  // namespace

bool HasIntegerAmount(const CodeInfo& code) {
    const uint16_t c = ClassOf(code);
    if (c == kClassFutures) return true;
    if (c == kClassMetalFutures) return BourseOf(code) != kBourseMetalExchange;
    return c == kClassGold && !IsSpotGoldContract(code) && BourseOf(code) != kBourseForeignMetals;
}

double QuoteAmount(const LiveQuote& quote, const CodeInfo& code) {
    if (HasIntegerAmount(code)) return quote.amount;
    // For the remaining markets the integer field holds the bits of a float. They are copied
    // rather than converted, since a numeric conversion would give a meaningless amount.
    float value;
    std::memcpy(&value, &quote.amount, sizeof value);
    return value;
}

// The layout depends on the period. Minute bars and multiKind 1 give years since 1990, month, day,
// hour and minute, so 2024-03-15 09:35 becomes 3403150935. Periods 6 to 9 otherwise give 20240315,
// or month to second for multiKind 2.
uint32_t PackBarTime(int64_t moment, int period, int multiKind) {
    const std::tm t = LocalParts(moment);
    char text[64];
    const int year = t.tm_year + 1900, month = t.tm_mon + 1;
    if (period >= 6 && period <= 9 && multiKind == 2)
        std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", month, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
    else if (period >= 6 && period <= 9 && multiKind != 1)
        std::snprintf(text, sizeof text, "%d%02d%02d", year, month, t.tm_mday);
    else
        std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", year - 1990, month, t.tm_mday,
                      t.tm_hour, t.tm_min);
    // Base 10 is stated because the text can begin with a zero, as for years before 2000, and base
    // 0 would read that as octal.
    return uint32_t(std::strtoul(text, nullptr, 10));
}

int64_t BarDateTime(uint32_t date) {
    // The range tells a plain date from a packed minute. The two cannot collide: minutes of 1990
    // stay below 12312360 and those of 1991 start above 101000000, on either side of the range.
    if (date >= 19000101u && date <= 21001231u)
        return MakeSafeTime(int(date / 10000), int(date / 100 % 100), int(date % 100), 0, 0, 0, -1);
    return MakeSafeTime(1990 + int(date / 100000000u), int(date / 1000000 % 100),
                        int(date / 10000 % 100), int(date / 100 % 100), int(date % 100), 0, -1);
}

bool UpdateLastBar(StockDay* bar, const LiveQuote& q, int minuteIndex, int seconds,
                   const LiveBarContext& c, LiveBarState* state) {
    if (!bar || !state) return false;
    const uint16_t market = c.code.marketType;
    if (!GetMarketBourseInfo(market)) return false;
    const int period = c.period;
    const bool minuteRule = IsMinuteRule(period);
    // The quote belongs to the bar that ends at or after its minute.
    int m = minuteIndex;
    if (minuteRule) {
        const int length = PeriodLength(period);
        // Rounds up to the end of the bar. With a length of 5, minute 7 gives 5 * (6 / 5 + 1) =
        // 10, while minute 5 stays 5 because of the subtracted 1.
        m = length * ((m - 1) / length + 1);
    }
    int dayOffset = 0;
    const int clock = MinuteIndexToTime(market, m, &dayOffset);
    int64_t v = DayStart(c.tradeDate) + int64_t(clock) * 60 + seconds + dayOffset * kDay;
    // The night session of the gold exchange belongs to the next trading date.
    if (BourseOf(c.code) == uint16_t(kBourseGoldExchange) && minuteRule && clock > 1200) v -= kDay;

    // The divisor turns shares into lots. Indices keep their volume as it is and scale the amount
    // instead; forex and gold use neither.
    double divisor = 1;
    double amountFactor = 1;
    const uint16_t cls = ClassOf(c.code);
    if (cls != kClassForex && cls != kClassGold) {
        if (IsIndexMarket(market)) {
            amountFactor = 100;
        } else if (BourseOf(c.code) == kBourseStocks && (market & 0xFF) == 10) {
            divisor = q.sharesPerHand;
        } else {
            divisor = c.handSize;
        }
    }
    // A lot size of zero counts as 1, which keeps the divisions below defined.
    if (divisor == 0) divisor = 1;

    // A date of 0 marks a bar not filled yet, which any quote starts afresh.
    bool fresh = bar->date == 0;
    bool sameDay = false;
    if (!fresh) {
        int64_t w = BarDateTime(bar->date);
        if (period >= 6 && period <= 9 && c.multiKind == 2) {
            const std::tm parts = LocalParts(w);
            w = DayStart(c.tradeDate) + parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
        }
        // A bar dated after the trading date is drawn back to it, so that the comparisons below do
        // not see the quote as older than the bar.
        if (!minuteRule) w = std::min(w, DayStart(c.tradeDate));
        const std::tm wt = LocalParts(w), vt = LocalParts(v);
        switch (period) {
        case 1: case 2: case 3: case 4: case 5: case 10: {
            // Without a start of its own the last bar starts at its date: a bar of an earlier
            // day is never continued by today's first quote.
            const int64_t start = state->lastBarStart ? state->lastBarStart : w;
            // Packing drops the seconds, and v already lies at the rounded end of its bar. Quotes
            // of minutes 6 to 10 in a five-minute chart therefore give equal values and share a
            // bar.
            fresh = PackBarTime(start, period, 0) != PackBarTime(v, period, 0);
            if (fresh || !state->lastBarStart) state->lastBarStart = v;
            break;
        }
        case 6:
            fresh = wt.tm_mday != vt.tm_mday || wt.tm_mon != vt.tm_mon;
            sameDay = !fresh;
            break;
        case 7:
            // A week goes on while the weekday has not fallen and fewer than seven days have
            // passed. Wednesday to Monday starts a new bar by the first test, Monday to the next
            // Monday by the second.
            fresh = !(vt.tm_wday >= wt.tm_wday && v - w < 7 * kDay);
            sameDay = !fresh;
            break;
        case 8:
            fresh = wt.tm_mon != vt.tm_mon || wt.tm_year != vt.tm_year;
            sameDay = !fresh;
            break;
        case 9:
            if (c.multiKind == 0) {
                sameDay = true;
            } else {
                // Custom bars are measured by elapsed time from their first quote: a multiplier of
                // 5 with minutes as the unit starts a new bar after 300 seconds.
                const int64_t unit = c.multiKind == 1 ? 60 : 1;
                const int64_t from = state->lastBarStart ? state->lastBarStart : w;
                if (!state->lastBarStart) state->lastBarStart = v;
                fresh = v - from >= int64_t(c.multiplier) * unit;
                if (fresh) state->lastBarStart = v;
            }
            break;
        default:
            fresh = true;
        }
    }
    bar->date = PackBarTime(v, period, c.multiKind);

    const double amount = QuoteAmount(q, c.code);
    const bool integerAmount = HasIntegerAmount(c.code);
    // A cumulative total that went back adds nothing.
    const uint32_t volumeDelta = q.volume > state->prevVolume ? q.volume - state->prevVolume : 0;
    // Float amounts need an earlier positive total to subtract from; without one the result is 0,
    // as the whole day's turnover would otherwise land in a single bar.
    auto amountDelta = [&]() -> double {
        if (integerAmount) return std::max(0.0, amount - state->prevAmount);
        return state->prevAmount > 0 ? std::max(0.0, (amount - state->prevAmount) * amountFactor / 1000)
                                     : 0;
    };
    if (fresh) {
        // A new daily, weekly or monthly bar takes the day's own open, high and low, so trading
        // before the first quote received is included. Shorter bars start from the last price.
        const bool dayPrices = (period >= 6 && period <= 8) || (period == 9 && c.multiKind == 0);
        bar->open = dayPrices ? q.open : q.last;
        bar->high = dayPrices ? q.high : q.last;
        bar->low = dayPrices ? q.low : q.last;
        bar->close = q.last;
        // A previous volume of 0 means there is no base yet, so the bar starts empty instead of
        // taking the day's total.
        bar->volume = state->prevVolume != 0 ? uint32_t(volumeDelta / divisor) : 0;
        bar->amount = int32_t(amountDelta());
    } else {
        bar->close = q.last;
        if (period == 6) {
            bar->high = q.high;
            bar->low = q.low;
        } else {
            bar->high = std::max(bar->high, q.last);
            bar->low = std::min(bar->low, q.last);
        }
        // A daily bar takes the running totals outright, so quotes missed in between leave no gap
        // in it. Longer and shorter bars can only add the differences.
        if (period == 6 && sameDay) {
            bar->volume = uint32_t(q.volume / divisor);
            if (integerAmount)
                bar->amount = int32_t(amount);
            else if (IsSpotGoldContract(c.code))
                bar->amount = int32_t(amount * amountFactor * 10);
            else
                bar->amount = int32_t(amount * amountFactor / (c.priceUnit > 0 ? c.priceUnit : 1));
        } else {
            bar->volume += uint32_t(volumeDelta / divisor);
            bar->amount += int32_t(amountDelta());
        }
    }
    // The base keeps the highest total seen. For totals of 1000, 900 and 1100 the last quote adds
    // 100, not the 200 it would add had the base dropped to 900.
    state->prevVolume = std::max(state->prevVolume, q.volume);
    state->prevAmount = float(amount);
    if (cls == kClassForex || BourseOf(c.code) == kBourseForeignMetals ||
        BourseOf(c.code) == kBourseMetalsWithoutVolume) {
        bar->volume = 0;
        state->prevVolume = 0;
    }
    bar->price28 = q.openInterest * 10;
    return fresh;
}

std::optional<PushedQuote> DecodePushedQuote(const uint8_t* push, size_t length, size_t entry) {
    using regions_wire::Load;
    using regions_wire::kPushEntryMinute;
    using regions_wire::kPushEntryQuote;
    using regions_wire::kPushEntrySecond;
    constexpr size_t kQuoteFields = 6;
    constexpr size_t kQuoteFieldsFull = 28;
    // The entry offset is compared with the length before the subtraction, since an unsigned
    // difference would wrap round and pass the size test.
    if (!push || entry > length || length - entry < kPushEntryQuote + 4 * kQuoteFields)
        return std::nullopt;
    const uint8_t* at = push + entry;
    const uint8_t* fields = at + kPushEntryQuote;
    PushedQuote pushed;
    pushed.minute = Load<uint16_t>(at + kPushEntryMinute);
    pushed.second = at[kPushEntrySecond];
    LiveQuote& quote = pushed.quote;
    quote.open = Load<int32_t>(fields);
    quote.high = Load<int32_t>(fields + 4);
    quote.low = Load<int32_t>(fields + 8);
    quote.last = Load<int32_t>(fields + 12);
    quote.volume = Load<uint32_t>(fields + 16);
    quote.amount = Load<int32_t>(fields + 20);
    // The lot size and open interest close the longer records.
    if (length - entry >= kPushEntryQuote + 4 * kQuoteFieldsFull) {
        quote.sharesPerHand = Load<int32_t>(fields + 4 * 26);
        quote.openInterest = Load<int32_t>(fields + 4 * 27);
    }
    return pushed;
}
