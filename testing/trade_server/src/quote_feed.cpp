/*
 * Pushes simulated quotations to the clients of a TradeServer at a fixed pause. The constructor
 * builds an exchange model and pairs each requested instrument with the model's own. Start runs a
 * thread that calls PushRound, which quotes every pair for one common second, packs the quote with
 * QuoteFields and hands it to the server. Stop sets stop_ under mutex_, wakes the thread and joins
 * it; the mutex is free during a round, so pushing never blocks the request to stop.
 */
#include "trade_server/quote_feed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "quote_server/exchange_model.h"

namespace trade_server {

namespace {

constexpr int kExchangeUtcOffset = 8 * 3600;  // Shanghai keeps no summer time

// The compact form's field numbers (prices and weights sent in thousandths, lots and counts
// times 1000, time and date as they are).
enum Field : int {
    kLastSettle = 0,
    kLastClose = 1,
    kOpen = 2,
    kHigh = 3,
    kLow = 4,
    kLast = 5,
    // Five levels of two fields each fill 8 to 17 for the bids and 18 to 27 for the asks.
    kBid1 = 8,
    kAsk1 = 18,
    kVolume = 28,
    kHighLimit = 30,
    kLowLimit = 31,
    kPosi = 32,
    kAverage = 35,
    kSequence = 36,
    kTime = 37,
    kDate = 59,
};

// Hundredths become thousandths: 40050, a price of 400.50, is sent as 400500. A missing or
// negative price becomes 0.
uint64_t Price(int32_t hundredths) { return hundredths > 0 ? uint64_t(hundredths) * 10 : 0; }
uint64_t Count(int64_t n) { return n > 0 ? uint64_t(n) * 1000 : 0; }

// tm counts years from 1900 and months from 0, so 124, 0 and 2 give 20240102.
int32_t DateOf(const std::tm& tm) {
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

}  // namespace

ExchangeNow ExchangeClock() {
    // Shifting the time and then splitting it as UTC gives Shanghai's clock whatever the host's
    // time zone: 17:30 UTC becomes 01:30 of the next day.
    const std::time_t shifted = std::time(nullptr) + kExchangeUtcOffset;
    std::tm tm{};
    gmtime_r(&shifted, &tm);
    ExchangeNow now;
    now.date = DateOf(tm);
    now.hour = tm.tm_hour;
    now.minute = tm.tm_min;
    now.second = tm.tm_sec;
    now.previous = quote_server::ExchangeModel::PreviousTradingDay(now.date);
    return now;
}

std::string QuotationPushName(const std::string& marketId) {
    if (marketId == "00") return "onRecvSpotQuotation";
    if (marketId == "01") return "onRecvForwardQuotation";
    return "onRecvDeferQuotation";
}

std::vector<std::pair<int, uint64_t>> QuoteFields(const quote_server::SimQuote& q, int32_t lot,
                                                  int sequence, int timeOfDay, int32_t date) {
    // The previous close also stands in for the last settlement, and the limits lie 10% around it:
    // 40000 gives 44000 and 36000, sent as 440000 and 360000.
    std::vector<std::pair<int, uint64_t>> f = {
        {kLastSettle, Price(q.prevClose)},
        {kLastClose, Price(q.prevClose)},
        {kHighLimit, Price(int32_t(std::lround(q.prevClose * 1.1)))},
        {kLowLimit, Price(int32_t(std::lround(q.prevClose * 0.9)))},
    };
    // Before the first trade these fields are left out, not sent as zeros.
    if (q.last > 0) {
        f.insert(f.end(), {{kOpen, Price(q.open)},
                           {kHigh, Price(q.high)},
                           {kLow, Price(q.low)},
                           {kLast, Price(q.last)},
                           {kVolume, Count(q.volume)},
                           {kPosi, Count(q.openInterest)}});
        // Despite its name this is the traded quantity, volume times lot size. An amount of
        // 4005000 over 10 lots of 1000 gives 400.5, sent as 400500.
        const double lots = double(q.volume) * std::max(1, lot);
        if (lots > 0) f.emplace_back(kAverage, Price(int32_t(std::lround(q.amount / lots * 100))));
    }
    // Levels one to five: the price, then its lots, two field numbers a level.
    for (int k = 0; k < 5; ++k) {
        // Level two (k = 1) uses fields 10 and 11 for the bid, 20 and 21 for the ask. Empty levels
        // are sent as 0.
        f.emplace_back(kBid1 + 2 * k, Price(q.bids[k]));
        f.emplace_back(kBid1 + 2 * k + 1, Count(q.bidVolumes[k]));
        f.emplace_back(kAsk1 + 2 * k, Price(q.asks[k]));
        f.emplace_back(kAsk1 + 2 * k + 1, Count(q.askVolumes[k]));
    }
    f.insert(f.end(), {{kSequence, Count(sequence)},
                       {kTime, uint64_t(timeOfDay)},
                       {kDate, uint64_t(date)}});
    return f;
}

QuoteFeed::QuoteFeed(TradeServer& server, const std::vector<QuotedInstrument>& instruments,
                     QuoteFeedOptions options)
    : server_(server), options_(options) {
    quote_server::SimOptions market;
    market.seed = options_.seed;
    // A date of 0 in the options means today in Shanghai.
    market.date = options_.date ? options_.date : ExchangeClock().date;
    market.historyDays = 5;
    model_ = std::make_unique<quote_server::ExchangeModel>(market);
    // quoted_ keeps pointers to the model's instruments, so model_ must not be replaced
    // afterwards. An instrument whose modelCode the model lacks is dropped silently.
    for (const QuotedInstrument& i : instruments)
        for (const quote_server::SimInstrument& s : model_->instruments())
            if (s.code == i.modelCode) quoted_.push_back({i, &s});
}

// Destroying a thread that is still joinable would end the program.
QuoteFeed::~QuoteFeed() { Stop(); }

void QuoteFeed::Start() {
    // A second call while the thread runs does nothing; after Stop the feed can be started again.
    if (thread_.joinable() || options_.pushMs <= 0) return;
    stop_ = false;
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            lock.unlock();
            PushRound();
            lock.lock();
            // The condition is tested before waiting, so a stop requested during the round ends
            // the loop without another pause.
            wake_.wait_for(lock, std::chrono::milliseconds(options_.pushMs), [this] { return stop_; });
        }
    });
}

void QuoteFeed::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The join happens outside the lock, because the thread needs the mutex to leave its loop.
    if (thread_.joinable()) thread_.join();
}

int QuoteFeed::PushRound() {
    const int second = model_->NowSecond();
    // Turns seconds of the day into HHMMSS digits: 34205 gives 90000 + 3000 + 5 = 93005.
    const int timeOfDay = second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60;
    // All instruments of a round share one sequence number.
    const int sequence = ++sequence_;
    for (const Quoted& q : quoted_) {
        const quote_server::SimQuote quote = model_->QuoteAt(*q.model, second);
        server_.PushQuotation(QuotationPushName(q.instrument.marketId), q.instrument.code,
                              QuoteFields(quote, q.model->lot, sequence, timeOfDay,
                                          model_->options().date));
    }
    return int(quoted_.size());
}

}  // namespace trade_server
