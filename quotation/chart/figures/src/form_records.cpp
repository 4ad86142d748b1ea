// Reading the quote and extra records of answer items in the layouts the data store keeps.
#include "figures/form_records.h"

#include <cstring>

#include "qdata/qx_disk.h"

namespace {

// Copies the bytes out rather than casting the pointer, because a field may sit at any alignment
// inside a record. The caller must already have checked that the whole value lies within the
// buffer.
template <typename T>
T At(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

constexpr size_t kStockLayoutShort = 108;  // Hong Kong: no value word
constexpr size_t kStockLayout = 112;
constexpr size_t kFuturesLayout = 164;
// Foreign exchange: open, high, low, last, bid and ask; no volume and no book.
constexpr size_t kForexLayout = 24;

// A level takes 8 bytes, price first and then volume: with bidsAt 24 the third bid has its price
// at 40 and its volume at 44.
void ReadBook(const uint8_t* p, size_t bidsAt, size_t asksAt, FormQuote* q) {
    for (size_t k = 0; k < 5; ++k) {
        q->bids[k] = {At<int32_t>(p, bidsAt + 8 * k), At<uint32_t>(p, bidsAt + 4 + 8 * k)};
        q->asks[k] = {At<int32_t>(p, asksAt + 8 * k), At<uint32_t>(p, asksAt + 4 + 8 * k)};
    }
}

}  // namespace

bool DecodeFormQuote(const uint8_t* p, size_t length, const CodeInfo& code, FormQuote* out) {
    const int sizeOfMarket = CQXDisk::RealTimeRecordSize(code);
    // Bytes beyond the record are ignored, so a caller may pass all that is left of a longer
    // buffer.
    if (!p || !out || sizeOfMarket <= 0 || length < size_t(sizeOfMarket)) return false;
    const size_t size = size_t(sizeOfMarket);
    if (size != kStockLayoutShort && size != kStockLayout && size != kFuturesLayout && size != kForexLayout)
        return false;
    // Collected in a local, so a layout that lacks a field leaves it at FormQuote's default and
    // nothing from an earlier *out survives.
    FormQuote q;
    q.open = At<int32_t>(p, 0);
    q.high = At<int32_t>(p, 4);
    q.low = At<int32_t>(p, 8);
    q.last = At<int32_t>(p, 12);
    if (size == kForexLayout) {
        q.bids[0].price = At<int32_t>(p, 16);
        q.asks[0].price = At<int32_t>(p, 20);
        *out = q;
        return true;
    }
    q.volume = At<uint32_t>(p, 16);
    if (size == kFuturesLayout) {
        q.turnover = At<float>(p, 28);
        q.handCode = At<uint16_t>(p, 32);
        // Bids fill bytes 84 to 123 and asks 124 to 163, ending exactly at the 164-byte record.
        ReadBook(p, 84, 124, &q);
    } else {
        q.turnover = At<float>(p, 20);
        ReadBook(p, 24, 64, &q);
        q.handCode = At<uint16_t>(p, 104);
        // The 108-byte record stops just before this word, so reading it there would pass the
        // length that was checked.
        if (size >= kStockLayout) q.navOrInterest = At<int32_t>(p, 108);
    }
    *out = q;
    return true;
}

bool DecodeFormExtra(const uint8_t* p, size_t length, FormExtra* out) {
    if (!p || !out || length < kFormExtraSize) return false;
    out->lead = At<int32_t>(p, 0);
    out->currentVolume = At<uint32_t>(p, 4);
    out->outerVolume = At<uint32_t>(p, 8);
    out->innerVolume = At<uint32_t>(p, 12);
    out->accumulatedNav = At<int32_t>(p, 16);
    out->spare = At<int32_t>(p, 20);
    return true;
}

// quote and extra are required, since the two decoders refuse null, while code may be null. extra
// is already filled if the quote then fails.
bool DecodeFormItem(const uint8_t* item, size_t length, CodeInfo* code, FormQuote* quote,
                    FormExtra* extra) {
    if (!item || length < kFormItemHeadSize) return false;
    CodeInfo c;
    std::memcpy(&c, item, sizeof c);
    if (!CQXDisk::IsValidCodeText(c)) return false;
    if (!DecodeFormExtra(item + kFormItemCodeSize, length - kFormItemCodeSize, extra)) return false;
    if (!DecodeFormQuote(item + kFormItemHeadSize, length - kFormItemHeadSize, c, quote)) return false;
    if (code) *code = c;
    return true;
}

// Returns the item's offset from the start of the answer, or -1. Items differ in length, so each
// one must be sized from its own code to reach the next.
int64_t FindFormItem(const uint8_t* answer, size_t length, const CodeInfo& code) {
    constexpr size_t kItemsAt = 20;
    if (!answer || length < kItemsAt) return -1;
    const int count = At<int16_t>(answer, 16);
    size_t at = kItemsAt;
    for (int i = 0; i < count; ++i) {
        if (length - at < kFormItemHeadSize) return -1;
        CodeInfo c;
        std::memcpy(&c, answer + at, sizeof c);
        const int record = CQXDisk::IsValidCodeText(c) ? CQXDisk::RealTimeRecordSize(c) : 0;
        // Without a known size the next item cannot be located, so the search ends. The length
        // test also keeps at within the answer, so the subtraction in the next round cannot wrap.
        if (record <= 0 || length - at - kFormItemHeadSize < size_t(record)) return -1;
        if (c == code) return int64_t(at);
        at += kFormItemHeadSize + size_t(record);
    }
    return -1;
}
