// The last bar of a K-line kept up by the live quote between two history loads: whether a
// quote opens a new bar or goes into the last one by the rules of the bar period (minutes,
// day, week, month, multi-period), and the bar's prices, volume and amount from the quote's
// cumulative totals.
#pragma once

#include <cstdint>
#include <optional>

#include "common/code_info.h"
#include "common/finance_data.h"

// The fields of a pushed quote that a bar takes.
struct LiveQuote {
    int32_t open = 0, high = 0, low = 0, last = 0;
    uint32_t volume = 0;   // cumulative
    int32_t amount = 0;    // cumulative; the bits of a float for most markets
    int32_t sharesPerHand = 0;
    int32_t openInterest = 0;  // in tens
};

// The quote of one entry of a 0x0A01 push that starts at `entry` bytes into the push: its minute
// and second, the six price and volume fields, and the lot size and open interest of the longer
// record when the push holds them. None when the push ends before the six fields.
struct PushedQuote {
    LiveQuote quote;
    int minute = 0;
    int second = 0;
};
std::optional<PushedQuote> DecodePushedQuote(const uint8_t* push, size_t length, size_t entry);

// What the bar rules need of the region.
struct LiveBarContext {
    int period = 6;      // 1..10
    int multiKind = 0;   // multi-period: 0 days, 1 minutes, 2 seconds
    int multiplier = 1;  // multi-period count
    CodeInfo code;
    int tradeDate = 0;   // yyyymmdd of the market
    int priceUnit = 1000;
    int handSize = 0;    // shares per hand; 0 counts as 1
};

// The running totals of the pushes, kept per instrument.
struct LiveBarState {
    uint32_t prevVolume = 0;
    float prevAmount = 0;
    int64_t lastBarStart = 0;  // seconds; 0 unset
};

// The cumulative amount of a quote as a number: an integer for futures and deferred gold, a
// float for the others.
bool HasIntegerAmount(const CodeInfo& code);
double QuoteAmount(const LiveQuote& quote, const CodeInfo& code);

// The date number a bar of the period carries for a moment (seconds since 1970, local time).
uint32_t PackBarTime(int64_t moment, int period, int multiKind);
// The moment a bar date stands for (day dates at midnight).
int64_t BarDateTime(uint32_t date);

// Updates the bar (a copy of the last bar, or an empty bar) from the quote at the minute index
// and seconds; true when the quote opens a new bar. False without market information.
bool UpdateLastBar(StockDay* bar, const LiveQuote& quote, int minuteIndex, int seconds,
                   const LiveBarContext& context, LiveBarState* state);
