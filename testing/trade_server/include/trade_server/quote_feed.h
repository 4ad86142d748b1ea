// The quotations of the demonstration exchange: the instruments of the account are quoted from
// the walks of the exchange simulator's market (the same seeded model the test quote server
// runs) and pushed to every logged-in push connection at an interval, in the compact form, as
// the exchange does during its sessions.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "trade_server/trade_server.h"

namespace quote_server {
class ExchangeModel;
struct SimInstrument;
struct SimQuote;
}  // namespace quote_server

namespace trade_server {

struct QuoteFeedOptions {
    int pushMs = 1000;
    uint64_t seed = 1;
    // The trading date (yyyymmdd); 0: today at the exchange.
    int32_t date = 0;
};

// The exchange's local date and time of day now: Shanghai time (UTC+8 all year), whatever zone
// the machine runs in.
struct ExchangeNow {
    int32_t date = 0;      // yyyymmdd
    int32_t previous = 0;  // the weekday before, yyyymmdd
    int hour = 0, minute = 0, second = 0;
};
ExchangeNow ExchangeClock();

// The push name of a market id ("00" spot, "01" forward, "02" deferred).
std::string QuotationPushName(const std::string& marketId);

// The compact fields of one quote (prices of the model in hundredths): previous settlement and
// close, open, high, low, last, five bid and ask levels, volume, limits of 10% about the previous
// close, open interest, average, sequence, time (hhmmss) and date.
std::vector<std::pair<int, uint64_t>> QuoteFields(const quote_server::SimQuote& quote,
                                                  int32_t lot, int sequence, int timeOfDay,
                                                  int32_t date);

// An instrument of the exchange and the instrument of the simulator's market whose walk quotes
// it.
struct QuotedInstrument {
    std::string code;
    std::string marketId;  // "00" spot, "01" forward, "02" deferred
    std::string modelCode;
};

class QuoteFeed {
  public:
    // Instruments whose model code the market does not list are not quoted.
    QuoteFeed(TradeServer& server, const std::vector<QuotedInstrument>& instruments,
              QuoteFeedOptions options = {});
    ~QuoteFeed();
    QuoteFeed(const QuoteFeed&) = delete;
    QuoteFeed& operator=(const QuoteFeed&) = delete;

    void Start();
    void Stop();
    // Pushes one round now: every quoted instrument once; the number of instruments pushed.
    int PushRound();

  private:
    struct Quoted {
        QuotedInstrument instrument;
        const quote_server::SimInstrument* model = nullptr;
    };

    TradeServer& server_;
    QuoteFeedOptions options_;
    std::unique_ptr<quote_server::ExchangeModel> model_;
    std::vector<Quoted> quoted_;
    std::atomic<int> sequence_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace trade_server
