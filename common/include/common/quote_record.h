// The latest real-time quote of a stock (268 bytes: the instrument record in its first 56, the
// quote fields behind it) and the display values that report columns and the formula data source
// read from it by field number or column id; and the buffer holders of the data source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/formula_cell.h"
#include "common/stock_user_info.h"

#pragma pack(push, 1)
struct BidAskLevel {
    int32_t price;    // stored price units
    uint32_t volume;  // shares
};

// Bytes 56 to 267 of the quote record, in their stored layout.
struct StockQuoteFields {
    uint16_t minute;  // current minute index of the trading day
    uint8_t reserved58[2];
    uint32_t currentVolume;  // "现手"
    uint32_t outerVolume;    // "外盘"
    uint32_t innerVolume;    // "内盘"
    uint8_t reserved72[8];
    int32_t open;
    int32_t high;
    int32_t low;
    int32_t last;
    uint32_t volume;  // total shares
    float amount;
    BidAskLevel bids[5];
    BidAskLevel asks[5];
    int32_t lotSize;  // 0 or less: 100
    uint8_t reserved188[60];
    double shares;  // circulating shares; in ten-thousands when 10000 or less
    double earningsPerShare;
    int32_t tradingMinutes;  // minutes of the whole day
};
#pragma pack(pop)
static_assert(sizeof(StockQuoteFields) == 268 - kStockUserInfoSize);
static_assert(offsetof(StockQuoteFields, open) == 80 - 56);
static_assert(offsetof(StockQuoteFields, bids) == 104 - 56);
static_assert(offsetof(StockQuoteFields, lotSize) == 184 - 56);
static_assert(offsetof(StockQuoteFields, shares) == 248 - 56);
static_assert(offsetof(StockQuoteFields, tradingMinutes) == 264 - 56);

struct StockQuoteRecord {
    StockQuoteRecord();  // all zero, the instrument part included

    StockUserInfo stock;
    StockQuoteFields quote;
};

// The value of a field (3 to 39) or report column (10048 to 10124) of the record: prices divided
// by the price unit (0 or less taken as 1), volumes by the lot size, and the derived figures. The
// invalid value is -2147483648; the average price of a record without volume is invalid.
FormulaValueCell GetQuoteFieldValue(const StockQuoteRecord* record, int field, int priceUnit);

// A holder of (data, count). The destructor releases the data through the process-wide free
// hook (type 0) when one is installed, else with delete[], and clears both fields.
class DataBuffer {
  public:
    DataBuffer() = default;
    ~DataBuffer();
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    char* data = nullptr;
    int32_t count = 0;
};

// A DataBuffer with one more owned buffer, released the same way before the DataBuffer part.
class HookedBuffer : public DataBuffer {
  public:
    HookedBuffer() = default;
    ~HookedBuffer();

    bool HasData() const { return data != nullptr && count > 0; }

    char* owned = nullptr;
};
