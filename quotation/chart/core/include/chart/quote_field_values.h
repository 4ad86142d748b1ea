// The numeric value of one quote-table column for one instrument, from its real-time quote,
// its extra real-time record, its instrument record and, for share and finance columns, its
// finance record. The star field places its stars with it.
#pragma once

#include <cstdint>

class StockUserInfo;

// What the column values read of the page frame's real-time records (prices scaled by the
// price unit; volumes unsigned).
struct RealTimeQuoteFields {
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t latest = 0;
    uint32_t totalVolume = 0;
    float amount = 0;
    struct Level {
        int32_t price = 0;
        uint32_t volume = 0;
    };
    Level bids[5];
    Level asks[5];
    int32_t handField = 0;
};
struct RealTimeExtFields {
    uint32_t currentVolume = 0;
    uint32_t outerVolume = 0;
    uint32_t innerVolume = 0;
};

// 0 for a column id that has no value here and for missing input; a zero divisor gives 0.
double GetStockColumnValue(const RealTimeQuoteFields* quote, const RealTimeExtFields* ext,
                           const StockUserInfo* stock, int priceUnit, int decimals, int column);
