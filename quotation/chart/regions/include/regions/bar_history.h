// The bars of a technical-analysis region as the quote service delivers them: bar dates (day
// dates yyyymmdd and packed minute dates, all compared as unsigned), the period table, the
// history request (0x0402) and its answers (0x0400, 0x0402, 0x0409), and the merge of received
// bars into an instrument's raw bars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/finance_data.h"
#include "qdata/local_files.h"

class CQXDisk;

// ---- wire constants ----
inline constexpr uint16_t kHistoryAnswerType = 0x0400;
inline constexpr uint16_t kHistoryRequestType = 0x0402;
inline constexpr uint16_t kHistoryTotalAnswerType = 0x0409;
inline constexpr uint16_t kReconnectAnswerType = 0x0206;
inline constexpr uint16_t kReceivedCountAnswerType = 0x020C;
inline constexpr size_t kHistoryRequestSize = 44;
inline constexpr size_t kHistoryHeadSize = 20;
// The request body that names a bar file: multiplier to base kind and the code.
inline constexpr size_t kHistoryBodySize = 20;
inline constexpr size_t kWireBarSize = 32;
// A bar that came from the local store.
inline constexpr uint16_t kBarFromLocalStore = 0x800;

// ---- bar dates ----
// yyyymmdd with year 1900..2100 and a real day of the Gregorian calendar.
bool IsValidDayDate(uint32_t date);
// (year - 1990) x 100000000 + mmddhhmm with a valid date, hour <= 23 and minute <= 59.
bool IsValidMinuteDate(uint32_t date);
bool IsValidBarDate(uint32_t date);
uint32_t PackMinuteDate(int year, int month, int day, int hour, int minute);
// Date 0 or any price not above 0.
bool IsEmptyBar(const StockDay& bar);
// The index of the bar with that date, else the nearest one in time (equal distances: the later
// one); -1 without bars.
int FindBarByDate(const std::vector<StockDay>& bars, uint32_t date);
// Seconds between two bar dates (day dates at midnight), as a distance.
int64_t BarDateDistance(uint32_t a, uint32_t b);

// ---- the history request ----
struct HistoryRequestBody {
    int16_t multiplier = 0;
    int16_t held = 0;       // bars the local store already has; the server skips them
    int32_t received = 0;   // bars received so far; -1 after a reconnection
    int16_t count = 0;      // bars asked for
    uint16_t baseKind = 0;
    CodeInfo code;
};
// ---- periods ----
enum BarPeriod : int {
    kPeriod1Min = 1,
    kPeriod5Min = 2,
    kPeriod15Min = 3,
    kPeriod30Min = 4,
    kPeriod60Min = 5,
    kPeriodDayBars = 6,
    kPeriodWeek = 7,
    kPeriodMonth = 8,
    kPeriodMulti = 9,
    kPeriod180Min = 10,
};
// The label of a period as the region shows it ("日线" for an unknown id); the table of
// periods with their base bars and multipliers is GetPeriodTypeInfo.
std::string GetPeriodName(int period);
// The base bars and multiplier of a period id 1..10 (the multi-period from the settings); none
// for another id.
struct PeriodEntry {
    int16_t multiplier = 1;
    uint16_t baseKind = 0;
    int multiKind = 0;  // multi-period: 0 days, 1 minutes, 2 seconds
};
std::optional<PeriodEntry> LookupPeriod(int period);
// The stored form of bars (local bar files).
std::vector<StoredStockDay> ToStoredBars(const std::vector<StockDay>& bars);
// Rewrites the local bar file the request body names (its multiplier, base kind and code) with
// the bars; false when it could not (the run log says why).
bool SaveBarsToBarFile(const HistoryRequestBody& body, const std::vector<StockDay>& bars);
// Every bar of the bar file the body names, marked as local bars; none without a store or file.
std::vector<StockDay> ReadBarsFromBarFile(CQXDisk* disk, const HistoryRequestBody& body);
// Bars of the request's period joined from base bars (oldest first); a copy when the period
// needs no joining or the server already serves it.
std::vector<StockDay> JoinPeriodBars(const std::vector<StockDay>& base,
                                     const HistoryRequestBody& body);
bool IsMinutePeriod(int period);
// Whether a local answer serves the period: the 15, 30 and 60 minute bars only when the server
// serves the standard series of the multiplier.
bool TakesLocalAnswer(int period, int multiplier);  // 1..5 (the 180-minute bars merge as day bars)

// The count a primary request asks for: fewer than 30 bars ask for 80, times the multiplier,
// and at most 32000 (the field is 16 bits).
int16_t HistoryRequestCount(int bars, int multiplier);
// The further bars asked for when the user scrolls past the oldest bar.
int ExtraHistoryCount(int period, int received, int multiDays);
std::vector<uint8_t> BuildHistoryPacket(const HistoryRequestBody& body, uint8_t sequence,
                                        uint32_t requester);

// ---- answers ----
struct HistoryAnswer {
    uint16_t type = 0;
    CodeInfo code;
    int32_t total = 0;  // 0x0409 only
    std::vector<StockDay> bars;
};
// A history answer read from the bytes received; none when it is no history answer or too short
// for its head. The count is clamped to the whole records present.
std::optional<HistoryAnswer> DecodeHistoryAnswer(const uint8_t* data, size_t length);

// Received bars made ready for merging: local bars get the local flag; server bars of markets
// without volumes lose it, and minute bars of the night market (0x6100) are dated on the day
// the session opened (after 20:00 one day back; 13:30 is the morning close 11:30).
void PrepareReceivedBars(std::vector<StockDay>* bars, uint16_t market, bool local, int period,
                         int tradeDate);

enum class MergeRule { Minute, Day };
// Merges received bars into raw bars. Minute bars: the received range replaces what the raw
// bars hold in it, the result is sorted and of equal dates the later wins unless it is a local
// bar. Day bars: of equal dates the first stays; the first answer is kept as received. Invalid
// and empty bars never enter. False (raw unchanged) when nothing remains.
bool MergeBars(std::vector<StockDay>* raw, const std::vector<StockDay>& received, MergeRule rule);

// Bars merged by direction: a bar whose close moves the other way than the last move starts a
// new bar; the others (and bars of unchanged close) fold into the bar before (high and low
// widen, amount and volume add up). A merged bar has the date and close of its last bar and
// the open of its first.
std::vector<StockDay> MergeBarsByDirection(const std::vector<StockDay>& bars);
// Prices shown inverted (an exchange rate the other way round): unit x unit / price, the high
// and the low trading places.
void InvertPrices(std::vector<StockDay>* bars, int unit);
