// The technical-analysis region's last bar following the live quote.
#include "regions/tech_analysis.h"

#include "common/market_rules.h"
#include "common/stock_manager.h"

namespace {

constexpr uint16_t kBaseDayBars = 16;
constexpr uint16_t kBaseFiveMinuteBars = 48;

}  // namespace

// The period itself is returned only for a plain, unjoined one; otherwise the base kind decides. A
// multiplier of 3 over a base kind of 48 gives five-minute bars, and an unlisted kind gives
// one-minute bars.
int CCutTechAnalysis::RawBarPeriod() const {
    // Joined periods keep their base bars: the quote goes into the last base bar.
    if (body_.multiplier <= 1 && period_ != kPeriodMulti) return period_;
    if (body_.baseKind == kBaseDayBars) return kPeriodDayBars;
    if (body_.baseKind == kBaseFiveMinuteBars) return kPeriod5Min;
    return kPeriod1Min;
}

void CCutTechAnalysis::ApplyQuote(const LiveQuote& q, int minuteIndex, int seconds) {
    AnalisysObjData* m = instruments_.empty() ? nullptr : instruments_[0].get();
    const StockUserInfo* instrument = GetStock();
    if (!m || !instrument) return;
    const uint16_t market = instrument->codeInfo.marketType;
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (!bourse) return;
    // The first push only notes the day's totals the next ones count from.
    if (m->prevVolume == 0 && (market & 0xF000) != kMarketClassForeignExchange) {
        // A zero previous volume marks that no totals are noted yet, so this push changes no bar.
        m->prevVolume = q.volume;
        m->prevAmount = float(QuoteAmount(q, instrument->codeInfo));
        return;
    }
    LiveBarContext context;
    context.period = RawBarPeriod();
    context.multiKind = context.period == kPeriodMulti ? multiKind_ : 0;
    context.multiplier = body_.multiplier;
    context.code = instrument->codeInfo;
    context.tradeDate = bourse->image.tradeDate;
    context.priceUnit = priceUnit_;
    context.handSize = GetStockHandSize(&instrument->codeInfo, 0);
    // The running totals and bar start go in as a copy and are written back after the update, so
    // the next quote continues from them.
    LiveBarState state{m->prevVolume, m->prevAmount, lastBarStart_};
    // The update works on a copy of the last bar, or on a default one when there are none.
    StockDay bar = m->raw.empty() ? StockDay() : m->raw.back();
    bar.flags = 0;
    bar.chain = nullptr;
    const bool fresh = UpdateLastBar(&bar, q, minuteIndex, seconds, context, &state);
    m->prevVolume = state.prevVolume;
    m->prevAmount = state.prevAmount;
    lastBarStart_ = state.lastBarStart;
    // A fresh bar is appended and an updated one overwrites the last; an empty list must append,
    // since it has no last bar to replace.
    if (fresh || m->raw.empty())
        m->raw.push_back(bar);
    else
        m->raw.back() = bar;
    followEnd_ = 0;
    HandDataToFigures(m);
    followEnd_ = 1;
}
