// The statistics of a stretch of a chart: over a run of K-line bars (prices, volume, amount,
// weighted average, change, amplitude, turnover) or over the day's ticks of an intraday chart
// (prices, volumes, inside and outside volume, big orders and the shares of a pie).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "ui/types.h"

struct StockDay;

enum class QuantityKind { kVolume, kAmount };
struct QuantityText {
    std::string text;
    double value = 0;  // the shown number scaled back (rounded to two decimals)
};
// A volume or amount in 万, 亿 or 千亿; `k` is the multiplier of a value held in thousands.
QuantityText FormatQuantity(int32_t v, int32_t k, QuantityKind kind);

// What the statistics know of their instrument.
struct StatisticsInstrument {
    uint16_t market = 0;
    int priceUnit = 1;  // U
    int decimals = 2;   // D
    int lotSize = 100;  // L (below 1 counts as 100)
    bool isIndex = false;
    std::optional<double> shareBase;  // tradable shares x 100 of its finance record, if any
};

// Bar statistics: the texts of 21040 to 21049 in order, the bar count text and the range.
struct BarStatistics {
    int first = 0;
    int endExclusive = 0;
    int count = 0;
    std::string countText;
    std::array<std::string, 10> texts;  // start, high, low, end, volume, amount, average, change, amplitude, turnover
};
// Bars b[0..n-1] between the range dates (start below 1: the whole series).
BarStatistics ComputeBarStatistics(const StockDay* bars, int count, int32_t startDate, int32_t endDate,
                                   const StatisticsInstrument& instrument);

// One tick of a 0x0601 answer (24 bytes: minute index, price, running volume, direction price).
struct TickRecord {
    int16_t minute = 0;
    int32_t price = 0;
    int32_t volume = 0;
    int32_t directionPrice = 0;
};
// The ticks of an answer for the request key, replacing none when it holds none; bounded by the
// answer's bytes.
std::optional<std::vector<TickRecord>> ReadTickAnswer(const uint8_t* data, size_t length, uint32_t key);
// The 36-byte tick request of an instrument.
std::vector<uint8_t> BuildTickRequest(const CodeInfo& code, uint32_t key, uint8_t sequence);

struct BigTick {
    std::string direction;  // "主买" or "主卖"
    int32_t price = 0;
    int32_t volume = 0;  // lots
    int32_t priceUnit = 1;
    std::string date;  // "%02d/%02d"
    std::string time;  // "%02d:%02d"
};

struct TickStatisticsInput {
    StatisticsInstrument instrument;
    bool hongKong = false;
    bool previousDayDate = false;  // markets that open the evening before
    int threshold = 500;           // lots of a big order
    int startHhmm = 0, endHhmm = 0;  // 0: the whole day
    int openHhmm = 0, closeHhmm = 0;
    int tradingMinutes = 0;
    int month = 1, day = 1;          // today's
    int previousMonth = 1, previousDay = 1;
    // The minute of the day of a minute index (the market's sessions); null: the fixed rule.
    int (*minuteOfDay)(uint16_t market, int index) = nullptr;
};

struct TickStatistics {
    int ticks = 0;  // counted ticks; 0: nothing is shown
    std::array<std::string, 18> texts;  // 21040 .. 21057
    std::array<int, 5> shares{};        // big buy, small buy, big sell, small sell, unknown (%)
    bool hasPie = false;                // no pie without volume
    std::vector<BigTick> bigTicks;
};
TickStatistics ComputeTickStatistics(const std::vector<TickRecord>& ticks, const TickStatisticsInput& in);

// The minute of the day of a tick's minute index by the fixed rule (09:30 .. 11:31, 13:00 ..).
int FixedTickMinuteOfDay(int index);
// Minutes of a range of minutes of the day s..t (the lunch break 11:30-13:00 left out).
int RangeMinuteCount(int s, int t);

// One slice of the pie in a rectangle; the label is left out where it would not fit.
struct PieSlice {
    int percent = 0;
    ui::COLORREF colour = 0;
    ui::Point start, end;
    bool labelled = false;
    ui::Point label;
};
// Slices of the shares over the rectangle (a share below 1 draws none); `textWidth` and
// `textHeight` measure a label.
std::vector<PieSlice> LayoutPie(const ui::Rect& rect, const std::vector<int>& percents,
                                const std::vector<ui::COLORREF>& colours, int (*textWidth)(int percent),
                                int textHeight);
