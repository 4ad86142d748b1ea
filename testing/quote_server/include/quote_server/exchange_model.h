// The market of the exchange simulator: a seeded list of instruments (spot and deferred gold and
// silver contracts of the gold exchange, an index, metal futures and foreign metals) and, for
// each, seeded random walks from which every quote, trend point, tick and bar is taken. Each
// trading day of an instrument is one walk of minute prices; the day bars, minute bars and ticks
// are cut from those walks, so that all answers about one instrument agree with each other. The
// same seed, date and clock give the same bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "quote_server/quote_server.h"

namespace quote_server {

// How a real-time record of the instrument is laid out on the wire.
enum class RecordLayout {
    kIndex,    // 80 bytes: open, high, low, last, volume, amount (float), rising, falling, count
    kStock,    // 112 bytes: open, high, low, last, volume, amount (float), 5 bids, 5 asks, lot
    kFutures,  // 164 bytes: open, high, low, last, volume, open interest, previous settlement,
               // ..., 5 bids from 84, 5 asks from 124
};

struct SimInstrument {
    uint16_t market = 0;
    std::string code;  // at most six characters
    std::string name;  // GBK
    RecordLayout layout = RecordLayout::kStock;
    int32_t basePrice = 0;  // stored price units
    int32_t tick = 1;       // price step of the order book
    int32_t lot = 1;        // units per lot
    int32_t prevClose = 0;  // close of the day before the trading date
    int32_t avgVolume = 0;  // five-day average volume
    int32_t openInterest = 0;
    size_t subType = 0;  // index into its market's sub-types
    size_t marketIndex = 0;
    uint64_t key = 0;  // the 8-byte code as a number
};

// One bar as the history answers and the local bar files carry it.
struct SimBar {
    uint32_t date = 0;  // yyyymmdd, or (year - 1990) x 100000000 + mmddhhmm for minute bars
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    int32_t amount = 0;
    uint32_t volume = 0;
};

// One minute of a trading day.
struct SimMinute {
    int32_t price = 0;
    int32_t high = 0;
    int32_t low = 0;
    uint32_t volume = 0;  // of the minute
    uint32_t cumulative = 0;
    uint32_t buyVolume = 0;
    uint32_t sellVolume = 0;
    int32_t openInterest = 0;
    float amount = 0;  // cumulative
};

// The quote of an instrument at one moment.
struct SimQuote {
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t last = 0;  // 0: not traded yet today
    uint32_t volume = 0;
    float amount = 0;
    int32_t bids[5] = {};
    uint32_t bidVolumes[5] = {};
    int32_t asks[5] = {};
    uint32_t askVolumes[5] = {};
    int32_t openInterest = 0;
    int32_t prevClose = 0;
    uint32_t currentVolume = 0;
    uint32_t outerVolume = 0;
    uint32_t innerVolume = 0;
    int minuteIndex = -1;  // trading-minute slot, -1 before the open
    int second = 0;
    int16_t rising = 0;  // indices: instruments up, down and listed
    int16_t falling = 0;
    int16_t listed = 0;
};

// One tick: minute slot, second, price, cumulative volume, bid, ask, volume of the deal.
struct SimTick {
    int16_t minute = 0;
    uint8_t second = 0;
    int32_t price = 0;
    uint32_t cumulative = 0;
    int32_t bid = 0;
    int32_t ask = 0;
    uint32_t volume = 0;
};

struct SimOptions {
    uint64_t seed = 1;
    // Instruments in all: the core list and as many generated forward contracts as needed; a
    // number below the core list gives the core list.
    int instruments = 0;
    int32_t date = 20260105;  // the trading date, yyyymmdd
    // Seconds since midnight of the simulated clock at start; -1: the wall clock's when it lies
    // in a session of the gold exchange, else 10:00.
    int startSecond = -1;
    bool liveClock = true;  // the simulated clock runs with the wall clock
    int historyDays = 250;  // day bars before the trading date
};

class ExchangeModel {
  public:
    explicit ExchangeModel(const SimOptions& options);

    const SimOptions& options() const { return options_; }
    // The markets of the initialisation answer, instruments in position order.
    const std::vector<InitMarket>& markets() const { return markets_; }
    const std::vector<SimInstrument>& instruments() const { return instruments_; }
    const SimInstrument* Find(const uint8_t code[8]) const;
    const InitSubType& SubTypeOf(const SimInstrument& instrument) const;
    // The instruments of a market selector: its bourse (market & 0xFF00) and, when the selector
    // names a sub-type, that sub-type only.
    std::vector<const SimInstrument*> Select(uint16_t selector) const;

    // Trading minutes of the instrument's day (slots) and the slot of a second of the day: -1
    // before the first open, the last slot of a session during the break after it.
    int SlotCount(const SimInstrument& instrument) const;
    int SlotAt(const SimInstrument& instrument, int secondOfDay) const;
    // Minutes since midnight of a slot.
    int MinuteOfSlot(const SimInstrument& instrument, int slot) const;

    // The simulated clock: seconds since midnight now.
    int NowSecond() const;

    // The whole day of the instrument on `date` (the trading date or an earlier trading day).
    std::vector<SimMinute> Day(const SimInstrument& instrument, int32_t date) const;
    // The quote on the trading date at a second of the day.
    SimQuote QuoteAt(const SimInstrument& instrument, int secondOfDay) const;
    // The day's minutes up to and with the slot of that second (the last one partly done).
    std::vector<SimMinute> TrendAt(const SimInstrument& instrument, int secondOfDay) const;
    // The ticks of a day: one per traded minute; on the trading date up to the second.
    std::vector<SimTick> TicksOf(const SimInstrument& instrument, int32_t date,
                                 int secondOfDay) const;
    // Bars oldest first, the trading date's (partial) bar last: kind 0x0010 day bars (the history
    // days), 0x0030 five-minute bars (the last 10 days), 0x00C0 one-minute bars (the last 2).
    std::vector<SimBar> Bars(const SimInstrument& instrument, uint16_t kind, int secondOfDay) const;

    // The open of a day (the trading date or a history day); 0 for another date.
    int32_t DayOpen(const SimInstrument& instrument, int32_t date) const;
    // The close of the trading day before `date`.
    int32_t PreviousClose(const SimInstrument& instrument, int32_t date) const;

    // The trading days before the trading date, oldest first.
    const std::vector<int32_t>& HistoryDates() const { return historyDates_; }
    // Weekdays only.
    static int32_t PreviousTradingDay(int32_t date);

  private:
    void BuildInstruments();
    // The walk's starting price of a day, before rounding; 0 for another date.
    double DayStart(const SimInstrument& instrument, int32_t date) const;
    const std::vector<int32_t>& Closes(const SimInstrument& instrument) const;
    std::vector<SimMinute> MakeDay(const SimInstrument& instrument, int32_t date) const;

    SimOptions options_;
    std::vector<InitMarket> markets_;
    std::vector<SimInstrument> instruments_;
    std::map<uint64_t, size_t> byKey_;
    std::vector<int32_t> historyDates_;
    std::chrono::steady_clock::time_point started_;
    int startSecond_ = 0;

    mutable std::recursive_mutex mutex_;
    // Per instrument: the close of every history day (index as HistoryDates()) and the minutes
    // of the trading date, made on first use.
    mutable std::map<size_t, std::vector<int32_t>> closes_;
    mutable std::map<size_t, std::vector<SimMinute>> today_;
};

// The 8-byte code of an instrument.
void PutCode(uint8_t out[8], uint16_t market, const std::string& code);
uint64_t CodeKey(uint16_t market, const std::string& code);

}  // namespace quote_server
