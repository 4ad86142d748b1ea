/*
 * Turns raw order book packets into plain records, keeping no state between calls. The type of an
 * answer selects one of three layouts, which are read into the common OrderBookRecord; a push item
 * is read by kind into OrderBookPushItem. Both decoders check lengths before reading records, fill
 * a local object and hand it over at the end, so the caller's output is untouched on failure.
 * Fields that a layout lacks keep their defaults.
 */
#include "panels/order_book_records.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies bytes because fields need not be aligned, such as the 32-bit figure at 2 in a futures
// record. It has no bounds check, so callers must have tested the length.
template <typename T>
T At(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

constexpr size_t kPushItemHead = 32;  // code and the extra record
constexpr size_t kStockRecordSize = 112;
constexpr size_t kHKRecordSize = 108;
constexpr size_t kFuturesRecordSize = 164;

// Price and volume alternate: level k has its bid at 16 + 8k and its ask at 56 + 8k, so the 40
// bytes between the two starts hold five pairs.
void ReadStockRecord(const uint8_t* r, OrderBookRecord* out) {
    out->minute = At<int16_t>(r, 0);
    out->lot = At<uint16_t>(r, 2);
    out->cumulative = At<uint32_t>(r, 4);
    out->price = At<int32_t>(r, 8);
    for (int k = 0; k < kOrderBookLevels; ++k) {
        out->bidPrices[k] = At<int32_t>(r, 16 + 8 * size_t(k));
        out->bidVolumes[k] = At<int32_t>(r, 20 + 8 * size_t(k));
        out->askPrices[k] = At<int32_t>(r, 56 + 8 * size_t(k));
        out->askVolumes[k] = At<int32_t>(r, 60 + 8 * size_t(k));
    }
}

// Prices exist for the first level alone, while volumes cover the levels in two arrays; FillLevels
// derives the other prices.
void ReadHKRecord(const uint8_t* r, OrderBookRecord* out) {
    out->minute = At<int16_t>(r, 0);
    out->lot = At<uint16_t>(r, 2);
    out->cumulative = At<uint32_t>(r, 4);
    out->price = At<int32_t>(r, 8);
    out->bidPrices[0] = At<int32_t>(r, 16);
    out->askPrices[0] = At<int32_t>(r, 20);
    for (int k = 0; k < kOrderBookLevels; ++k) {
        out->bidVolumes[k] = At<int32_t>(r, 24 + 4 * size_t(k));
        out->askVolumes[k] = At<int32_t>(r, 44 + 4 * size_t(k));
    }
}

// The cumulative figure sits at 2, as no lot is read from this layout, and just one level of bid
// and ask is taken.
void ReadFuturesRecord(const uint8_t* r, OrderBookRecord* out) {
    out->minute = At<int16_t>(r, 0);
    out->cumulative = At<uint32_t>(r, 2);
    out->price = At<int32_t>(r, 6);
    out->openInterest = At<int32_t>(r, 18);
    out->bidPrices[0] = At<int32_t>(r, 22);
    out->bidVolumes[0] = At<int32_t>(r, 26);
    out->askPrices[0] = At<int32_t>(r, 30);
    out->askVolumes[0] = At<int32_t>(r, 34);
    out->referenceOpenInterest = At<int32_t>(r, 38);
    for (int k = 0; k < 4; ++k) out->further[k] = At<int32_t>(r, 42 + 4 * size_t(k));
}

}  // namespace

size_t OrderBookRecordSize(OrderBookKind kind) {
    switch (kind) {
        case OrderBookKind::kStock: return kStockOrderBookRecordSize;
        case OrderBookKind::kHongKong: return kHKOrderBookRecordSize;
        case OrderBookKind::kFutures: return kFuturesOrderBookRecordSize;
    }
    return kStockOrderBookRecordSize;
}

bool OrderBookKindOfType(uint16_t type, OrderBookKind* kind) {
    switch (type) {
        case kStockOrderBookType: *kind = OrderBookKind::kStock; return true;
        case kHKOrderBookType: *kind = OrderBookKind::kHongKong; return true;
        case kFuturesOrderBookType: *kind = OrderBookKind::kFutures; return true;
        default: return false;
    }
}

bool DecodeOrderBookAnswer(const uint8_t* packet, size_t length, OrderBookAnswer* out) {
    if (!packet || !out || length < kOrderBookRecordsOffset) return false;
    OrderBookAnswer answer;
    answer.type = At<uint16_t>(packet, 0);
    if (!OrderBookKindOfType(answer.type, &answer.kind)) return false;
    answer.date = At<int32_t>(packet, 20);
    // The count field is 32 bits wide for stocks and 16 for the other kinds; both are signed.
    const int64_t count = answer.kind == OrderBookKind::kStock ? int64_t(At<int32_t>(packet, 24))
                                                               : int64_t(At<int16_t>(packet, 24));
    const size_t size = OrderBookRecordSize(answer.kind);
    const size_t held = (length - kOrderBookRecordsOffset) / size;
    // The smaller of the announced and the present records is read: a count of 50 with bytes for
    // 30 gives 30, and a negative count gives none. A partial record at the end is ignored.
    const size_t n = count <= 0 ? 0 : std::min(held, size_t(count));
    answer.records.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = packet + kOrderBookRecordsOffset + i * size;
        switch (answer.kind) {
            case OrderBookKind::kStock: ReadStockRecord(r, &answer.records[i]); break;
            case OrderBookKind::kHongKong: ReadHKRecord(r, &answer.records[i]); break;
            case OrderBookKind::kFutures: ReadFuturesRecord(r, &answer.records[i]); break;
        }
    }
    *out = std::move(answer);
    return true;
}

// Offsets here count from the start of the item, so a quote record field lies 32 bytes further on:
// the price at 44 is at 12 of the record. The minute and the deal's own volume come from the part
// before the record.
bool DecodeOrderBookPushItem(const uint8_t* item, size_t available, OrderBookKind kind,
                             size_t recordSize, OrderBookPushItem* out) {
    if (!item || !out) return false;
    // A futures record too short for its own layout is read with the stock layout instead.
    if (kind == OrderBookKind::kFutures && recordSize < kFuturesRecordSize) kind = OrderBookKind::kStock;
    const size_t needed = kind == OrderBookKind::kStock      ? kStockRecordSize
                          : kind == OrderBookKind::kHongKong ? kHKRecordSize
                                                             : kFuturesRecordSize;
    // Both the stated record size and the bytes at hand must suffice; a stock item needs 32 + 112
    // = 144 bytes.
    if (recordSize < needed || available < kPushItemHead + needed) return false;
    OrderBookPushItem p;
    p.minute = At<uint16_t>(item, 8);
    p.dealVolume = At<uint32_t>(item, 12);
    p.price = At<int32_t>(item, 44);
    switch (kind) {
        case OrderBookKind::kStock:
            for (int k = 0; k < kOrderBookLevels; ++k) {
                p.bidPrices[k] = At<int32_t>(item, 56 + 8 * size_t(k));
                p.bidVolumes[k] = At<int32_t>(item, 60 + 8 * size_t(k));
                p.askPrices[k] = At<int32_t>(item, 96 + 8 * size_t(k));
                p.askVolumes[k] = At<int32_t>(item, 100 + 8 * size_t(k));
            }
            break;
        case OrderBookKind::kHongKong:
            p.bidPrices[0] = At<int32_t>(item, 56);
            p.askPrices[0] = At<int32_t>(item, 60);
            for (int k = 0; k < kOrderBookLevels; ++k) {
                p.bidVolumes[k] = At<int32_t>(item, 68 + 4 * size_t(k));
                p.askVolumes[k] = At<int32_t>(item, 88 + 4 * size_t(k));
            }
            p.hkStaticEntry = At<int32_t>(item, 136);
            break;
        case OrderBookKind::kFutures:
            p.openInterest = At<int32_t>(item, 52);
            for (int k = 0; k < 4; ++k) p.further[k] = At<int32_t>(item, 92 + 4 * size_t(k));
            p.bidPrices[0] = At<int32_t>(item, 116);
            p.bidVolumes[0] = At<int32_t>(item, 120);
            p.askPrices[0] = At<int32_t>(item, 156);
            p.askVolumes[0] = At<int32_t>(item, 160);
            break;
    }
    *out = p;
    return true;
}
