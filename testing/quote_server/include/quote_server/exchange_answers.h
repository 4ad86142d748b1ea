// The answers of the exchange simulator, written from the wire the client decodes: every answer
// starts with the 20-byte head whose first 16 bytes echo the request (flags byte 0), then the
// layout of its type. Requests whose instrument is unknown, that are too short for their head
// and codes, or of a type the simulator does not serve, get no answer.
#pragma once

#include <cstdint>
#include <vector>

#include "quote_server/exchange_model.h"
#include "quote_server/quote_server.h"

namespace quote_server {

// Request and answer types the simulator knows.
inline constexpr uint16_t kTypeQuotes = 0x0201;
inline constexpr uint16_t kTypeFieldTable = 0x0202;
inline constexpr uint16_t kTypeSortedReport = 0x0203;
inline constexpr uint16_t kTypeTrend = 0x0301;
inline constexpr uint16_t kTypeTrendOther = 0x0302;
inline constexpr uint16_t kTypeBuySell = 0x0303;
inline constexpr uint16_t kTypeTrendDay = 0x0304;
inline constexpr uint16_t kTypeTickChart = 0x0305;
inline constexpr uint16_t kTypeHistory = 0x0402;
inline constexpr uint16_t kTypeTicks = 0x0601;
inline constexpr uint16_t kTypeLastTicks = 0x0603;
inline constexpr uint16_t kTypePastTicks = 0x0604;
inline constexpr uint16_t kTypeLimitPrices = 0x0207;
inline constexpr uint16_t kTypeStockOrderBook = 0x0602;
inline constexpr uint16_t kTypeSideValues = 0x0606;
inline constexpr uint16_t kTypeFuturesOrderBook = 0x0608;
inline constexpr uint16_t kTypeFuturesAverages = 0x060A;
inline constexpr uint16_t kTypeOpenInterest = 0x060B;
inline constexpr uint16_t kTypeIndexFirst = 0x0702;
inline constexpr uint16_t kTypeIndexLast = 0x0706;
inline constexpr uint16_t kTypeCommonPush = 0x0A01;
inline constexpr uint16_t kTypeAlarmPush = 0x0A03;      // the quote alarm's: the common push's layout
inline constexpr uint16_t kTypeBrokerQueues = 0x0805;   // the queues a broker's seats stand in
inline constexpr uint16_t kTypeFeedback = 0x0C14;       // a user's feedback text: taken, not answered
inline constexpr uint16_t kTypeBarUpload = 0x0403;      // bars sent by the maintenance dialog: taken
inline constexpr uint16_t kTypeIndexPush = 0x0A02;
inline constexpr uint16_t kTypeTickPush = 0x0A06;
inline constexpr uint16_t kTypeDeferredPush = 0x0A0A;
inline constexpr uint16_t kTypeBatch = 0x8FFE;

inline constexpr size_t kHeadSize = 20;
inline constexpr size_t kExtSize = 24;
inline constexpr size_t kTickSize = 24;

// The instruments whose pushes a connection asked for.
struct Subscription {
    std::vector<const SimInstrument*> instruments;
    std::vector<const SimInstrument*> alarmInstruments;  // 0x0A03
    bool indexBar = false;  // the index push 0x0A02 of the status bar
};

// The length of an instrument's real-time record: 80 index, 112 stock layout, 164 futures.
size_t RecordSize(RecordLayout layout);
// The real-time record and the 24-byte extra record (minute slot and second, current volume,
// outer and inner volume, net value, status) of a quote.
Bytes RealTimeRecord(const SimInstrument& instrument, const SimQuote& quote);
Bytes ExtraRecord(const SimQuote& quote);

class ExchangeAnswers {
  public:
    explicit ExchangeAnswers(const ExchangeModel& model) : model_(model) {}

    // The answers to one request payload at the simulated second of the day; a 0x8FFE batch
    // gives the answers of its parts in order. Push subscriptions (0x0A01 with codes; without
    // codes they end) go into `subscription`.
    std::vector<Bytes> Answer(const Bytes& request, int second, Subscription* subscription) const;
    // The pushes of a subscription: one 0x0A01 with a record per instrument and one 0x0A06 with
    // each instrument's latest tick, the index push when it was asked for, and one 0x0A03 with
    // a record per alarm instrument.
    std::vector<Bytes> Pushes(const Subscription& subscription, int second) const;

  private:
    void AnswerOne(const uint8_t* request, size_t length, int second, Subscription* subscription,
                   std::vector<Bytes>* out) const;
    Bytes Quotes(const uint8_t* request, size_t length, int second) const;
    Bytes FieldTable(const uint8_t* request, size_t length, int second) const;
    Bytes SortedReport(const uint8_t* request, size_t length, int second) const;
    Bytes Trend(const uint8_t* request, size_t length, int second) const;
    Bytes BuySell(const uint8_t* request, size_t length, int second) const;
    Bytes OpenInterest(const uint8_t* request, size_t length, int second) const;
    // The day bars' averages of 10, 20 and 50 days and the highs and lows of a month and of 52
    // weeks, after the reference price at 28.
    Bytes FuturesAverages(const uint8_t* request, size_t length, int second) const;
    Bytes TrendDay(const uint8_t* request, size_t length, int second) const;
    Bytes TickChart(const uint8_t* request, size_t length, int second) const;
    Bytes Ticks(const uint8_t* request, size_t length, int second) const;
    // The latest deals with the book at each: 96-byte stock records (0x0602) or 58-byte
    // futures records (0x0608), as many as the request's row count (at 30, 1 to 50).
    Bytes OrderBook(const uint8_t* request, size_t length, int second) const;
    // 68 bytes: volume, amount, last price, deal count (one per traded minute), the 10-, 20-
    // and 50-day means of the closes and the month's and year's highs and lows.
    Bytes SideValues(const uint8_t* request, size_t length, int second) const;
    // 36 bytes: the code, then the limit prices 10% above and below the previous close (floats).
    Bytes LimitPrices(const uint8_t* request, size_t length) const;
    Bytes IndexTrend(const uint8_t* request, size_t length, int second) const;
    Bytes History(const uint8_t* request, size_t length, int second) const;
    // 84 bytes: count 2, then two 32-byte index records (code, last, volume, amount, rising and
    // falling counts); a slot without an index stays zero.
    Bytes IndexPush(int second) const;
    // Per seat asked (4 characters each after the head): the seat, its item count and items of
    // 12 bytes (code, side, levels, places, 0), made from the seat's number so that the same
    // seat always stands in the same queues.
    Bytes BrokerQueues(const uint8_t* request, size_t length) const;
    // The items of the quote answers and the common push: code, extra record, real-time record.
    void AppendItem(Bytes* out, const SimInstrument& instrument, int second) const;
    // The instrument a request is about: the code at 20, else the code of the head.
    const SimInstrument* SubjectOf(const uint8_t* request, size_t length) const;
    const SimInstrument* InstrumentAt(const uint8_t* request, size_t length, size_t offset) const;

    const ExchangeModel& model_;
};

}  // namespace quote_server
