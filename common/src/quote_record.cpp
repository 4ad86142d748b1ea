/*
 * Turns a raw quote record into display values. GetQuoteFieldValue first maps a report column id
 * to a field number, then picks or computes the value from the live quote and from the stock's
 * static data, scaled by price unit and lot size. A figure that lacks its inputs comes back as
 * kInvalidNumber, which callers must tell from a real zero. The buffers at the end share one
 * release routine, which goes through the shared free hook when one is set.
 */
#include "common/quote_record.h"

#include <cstring>

#include "common/finance_data.h"
#include "common/formula_shared_objects.h"

namespace {

// Report column ids -> field numbers; any other number stands for itself.
int FieldOfColumn(int id) {
    // Column 10053 becomes field 5, while 5 itself is not listed and passes through. An unknown
    // number also passes through and ends in the default case of the switch.
    static const int kColumns[][2] = {
        {10059, 3},  {10048, 4},  {10053, 5},  {10054, 6},  {10049, 7},  {10051, 8},
        {10052, 9},  {10067, 10}, {10069, 11}, {10050, 12}, {10070, 13}, {10057, 14},
        {10071, 15}, {10072, 16}, {10060, 17}, {10062, 18}, {10064, 19}, {10061, 20},
        {10063, 21}, {10065, 22}, {10066, 23}, {10122, 37}, {10123, 38}, {10124, 39},
    };
    for (const auto& column : kColumns) {
        if (column[0] == id) return column[1];
    }
    return id;
}

// The hook is asked for at release time, so the memory must match the hook in force then; without
// a hook it must come from new char[]. Nulling the pointer makes a second call do nothing.
void ReleaseThroughHook(char*& p) {
    if (p == nullptr) return;
    if (FormulaFreeProc free = GetSharedFreeHook()) {
        free(p, 0);
    } else {
        delete[] p;
    }
    p = nullptr;
}

}  // namespace

// Zero bytes are the "no data yet" state: volume 0 gives no average price and lotSize 0 falls back
// to 100. The fill needs StockQuoteFields to stay plain data.
StockQuoteRecord::StockQuoteRecord() { std::memset(&quote, 0, sizeof quote); }

FormulaValueCell GetQuoteFieldValue(const StockQuoteRecord* record, int field, int priceUnit) {
    if (record == nullptr) return kInvalidNumber;
    const StockQuoteFields& q = record->quote;
    const double unit = priceUnit > 0 ? priceUnit : 1;
    const uint32_t lot = q.lotSize > 0 ? static_cast<uint32_t>(q.lotSize) : 100u;
    // Widened to 64 bits so that differences from it, as in fields 12 and 14, are not formed in 32
    // bits.
    const int64_t prevClose = record->stock.prevClose;
    auto price = [&](int32_t p) { return p / unit; };
    // Integer division drops the odd part of a lot: 250 shares at 100 a lot give 2.
    auto lots = [&](uint32_t v) { return static_cast<double>(v / lot); };

    uint64_t bidSum = 0;
    uint64_t askSum = 0;
    for (int i = 0; i < 5; ++i) {
        bidSum += q.bids[i].volume;
        askSum += q.asks[i].volume;
    }

    switch (FieldOfColumn(field)) {
        case 3:
            return price(record->stock.prevClose);
        case 4:
            return price(q.open);
        case 5:
            return price(q.high);
        case 6:
            return price(q.low);
        case 7:
            return price(q.last);
        case 8:
            return lots(q.volume);
        case 9:
            return lots(q.currentVolume);
        case 10:
            return q.amount / 10000.0;
        case 11:
            // No trade, no average price.
            if (q.volume == 0) return kInvalidNumber;
            return q.amount / static_cast<double>(q.volume);
        case 12:
            return (q.last - prevClose) / unit;
        case 13:
            if (prevClose == 0) return kInvalidNumber;
            return (static_cast<double>(q.high) - q.low) * 100.0 / static_cast<double>(prevClose);
        case 14:
            if (prevClose == 0 || q.last == 0) return kInvalidNumber;
            return (q.last - prevClose) * 100.0 / static_cast<double>(prevClose);
        case 15: {
            if (bidSum + askSum == 0 || bidSum == askSum) return kInvalidNumber;
            const int64_t diff = static_cast<int64_t>(bidSum) - static_cast<int64_t>(askSum);
            // Scaling by 10000 before the integer division keeps two decimals, cut and not
            // rounded: bids 2 and asks 1 give 10000 / 3 = 3333, so 33.33.
            const int64_t ratio = diff * 10000 / static_cast<int64_t>(bidSum + askSum);
            return ratio / 100.0;
        }
        case 16: {
            const int64_t diff = static_cast<int64_t>(bidSum) - static_cast<int64_t>(askSum);
            return static_cast<double>(diff / static_cast<int64_t>(lot));
        }
        case 17: {
            if (record->stock.avgVolume == 0) return kInvalidNumber;
            // The factor 100 keeps two decimals, and minute + 1 avoids a zero divisor in minute 0.
            // Volume 15000, 240 trading minutes, average 24000 and minute 119 give 360000000 /
            // 2880000 = 125, so 1.25.
            const int64_t numerator = static_cast<int64_t>(q.volume) * 100 * q.tradingMinutes;
            const int64_t denominator = static_cast<int64_t>(record->stock.avgVolume) *
                                        (static_cast<int64_t>(q.minute) + 1);
            return static_cast<double>(numerator / denominator) / 100.0;
        }
        case 18:
        case 25:
            return lots(q.bids[0].volume);
        case 19:
        case 31:
            return lots(q.asks[0].volume);
        case 20:
        case 28:
            return price(q.bids[0].price);
        case 21:
        case 34:
            return price(q.asks[0].price);
        case 22:
            return lots(q.innerVolume);
        case 23:
            return lots(q.outerVolume);
        case 26:
            return lots(q.bids[1].volume);
        case 27:
            return lots(q.bids[2].volume);
        case 29:
            return price(q.bids[1].price);
        case 30:
            return price(q.bids[2].price);
        case 32:
            return lots(q.asks[1].volume);
        case 33:
            return lots(q.asks[2].volume);
        case 35:
            return price(q.asks[1].price);
        case 36:
            return price(q.asks[2].price);
        case 37:
            if (q.shares > 10000) return q.volume / q.shares;
            if (q.shares > 0) return q.volume / q.shares / 10000.0;
            // Without a share figure the result is a plain 0, unlike the other ratios here, which
            // report kInvalidNumber.
            return 0.0;
        case 38:
            return static_cast<double>(record->stock.avgVolume / static_cast<int32_t>(lot));
        case 39: {
            const double product = q.earningsPerShare * unit;
            if (product == 0 || q.last == 0) return kInvalidNumber;
            return q.last / product;
        }
        default:
            return kInvalidNumber;
    }
}

DataBuffer::~DataBuffer() {
    ReleaseThroughHook(data);
    count = 0;
}

HookedBuffer::~HookedBuffer() { ReleaseThroughHook(owned); }
