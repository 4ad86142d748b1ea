// The order-book answers 0x0602 (stocks), 0x0607 (Hong Kong) and 0x0608 (futures and gold) and
// the common push items, read into one record form. Every read is bounded by the bytes present:
// the record count is clamped to what the packet holds and unaligned fields are copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint16_t kStockOrderBookType = 0x0602;
inline constexpr uint16_t kHKOrderBookType = 0x0607;
inline constexpr uint16_t kFuturesOrderBookType = 0x0608;
inline constexpr size_t kOrderBookRequestSize = 36;
inline constexpr size_t kOrderBookRecordsOffset = 28;
inline constexpr size_t kStockOrderBookRecordSize = 96;
inline constexpr size_t kHKOrderBookRecordSize = 84;
inline constexpr size_t kFuturesOrderBookRecordSize = 58;
inline constexpr int kOrderBookLevels = 5;

enum class OrderBookKind { kStock, kHongKong, kFutures };

// One deal with the book at its moment, whatever the market's layout. Hong Kong records carry
// prices of level 1 only (the others stay 0); futures records have level 1 and their own values.
struct OrderBookRecord {
    int16_t minute = 0;
    uint16_t lot = 0;
    uint32_t cumulative = 0;
    int32_t price = 0;
    int32_t bidPrices[kOrderBookLevels] = {};
    int32_t bidVolumes[kOrderBookLevels] = {};
    int32_t askPrices[kOrderBookLevels] = {};
    int32_t askVolumes[kOrderBookLevels] = {};
    int32_t openInterest = 0;
    int32_t referenceOpenInterest = 0;
    int32_t further[4] = {};
};

struct OrderBookAnswer {
    uint16_t type = 0;
    OrderBookKind kind = OrderBookKind::kStock;
    int32_t date = 0;
    std::vector<OrderBookRecord> records;
};

// The record size of a kind.
size_t OrderBookRecordSize(OrderBookKind kind);
// The kind an answer type carries; false for another type.
bool OrderBookKindOfType(uint16_t type, OrderBookKind* kind);
// Reads an answer; false when it is no order-book answer or shorter than its fixed part. The
// count (32-bit for 0x0602, the signed low 16 bits for the others) is clamped to the records
// the packet holds; a negative count reads none.
bool DecodeOrderBookAnswer(const uint8_t* packet, size_t length, OrderBookAnswer* out);

// What one common push item tells the order book: the last deal and the book after it.
struct OrderBookPushItem {
    uint16_t minute = 0;
    uint32_t dealVolume = 0;
    int32_t price = 0;
    int32_t openInterest = 0;
    int32_t bidPrices[kOrderBookLevels] = {};
    int32_t bidVolumes[kOrderBookLevels] = {};
    int32_t askPrices[kOrderBookLevels] = {};
    int32_t askVolumes[kOrderBookLevels] = {};
    int32_t further[4] = {};
    int32_t hkStaticEntry = 0;
};
// Reads the item (code, 24-byte extra record, real-time record of `recordSize` bytes) for the
// kind; a futures-class instrument with the 112-byte stock record is read as a stock. False
// when `available` bytes do not hold the item's code, extra record and record.
bool DecodeOrderBookPushItem(const uint8_t* item, size_t available, OrderBookKind kind,
                             size_t recordSize, OrderBookPushItem* out);
