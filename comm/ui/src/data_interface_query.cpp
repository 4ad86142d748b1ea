// The instruments that answer a client's list query.
#include "comm/ui/data_interface_query.h"

#include <cstdio>

#include "common/stock_manager.h"

namespace commui {
namespace {

// Chooses the instruments for a client's list query. The kind bits select nothing, a list of
// markets or one market, and AddMarket appends that market's slice of its bourse table. A market
// that fails sets the status text and adds nothing, but the others still go through, so a result
// can come with a problem text; a later problem replaces an earlier one.
constexpr int32_t kKindMask = 0xF00;
constexpr uint16_t kSplitSubTypeBit = 0x40;
constexpr uint16_t kForeignFirst = 0x5100;
constexpr uint16_t kForeignLast = 0x5121;

int BourseCount() {
    int n = 0;
    ForEachBourse([&](CQXBourseInfo&) { ++n; });
    return n;
}

// The instruments of one market type from its bourse's table.
void AddMarket(uint16_t market, std::vector<const StockUserInfo*>* out, std::string* status) {
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "没有市场:%i,%i", int(int16_t(market)), BourseCount());
        *status = text;
        return;
    }
    if (bourse->GetStocks() == nullptr) {
        *status = "市场为NULL";
        return;
    }
    const MarketTypeInfo* type = nullptr;
    for (int i = 0; i < bourse->ValidTypeCount(); ++i) {
        if (bourse->image.types[i].marketType == market) type = &bourse->image.types[i];
    }
    if (type == nullptr || type->firstPos < 0) {
        *status = "开始无";
        return;
    }
    const int first = type->firstPos;
    const int end = first + type->stockCount;
    // The slice has to fit both the bourse's own count and the real size of the table. A first
    // position of 100 with 50 stocks gives an end of 150, so entries 100 to 149 are read.
    if (type->stockCount < 0 || end > bourse->GetStockCount() ||
        size_t(end) > bourse->GetStocks()->size()) {
        *status = "不能获取";
        return;
    }
    for (int i = first; i < end; ++i) out->push_back(bourse->GetStockAt(i));
}

}  // namespace

// The pointers lead into the bourse tables and are not the caller's to free.
std::vector<const StockUserInfo*> CollectQueryInstruments(const DataInterfaceQuery& query,
                                                          std::string* status) {
    status->clear();
    std::vector<const StockUserInfo*> out;
    const int32_t kind = query.kindWord & kKindMask;
    if (kind == kQueryNone2 || kind == kQueryNone3 || kind == kQueryNone7) return out;
    if (kind == kQueryMarkets) {
        // The first value that is not positive ends the list; a full array needs no end mark.
        if (query.markets[0] > 0) {
            for (int32_t m : query.markets) {
                if (m <= 0) break;
                AddMarket(uint16_t(m), &out, status);
            }
            return out;
        }
        const uint16_t m = query.market;
        // Such a combined type stands for two markets with the same low digit: 0x1142 gives 0x1102
        // and 0x1202.
        if ((m < kForeignFirst || m > kForeignLast) && (m & kSplitSubTypeBit) != 0) {
            const uint16_t sub = m & 0xF;
            AddMarket(0x1100 | sub, &out, status);
            AddMarket(0x1200 | sub, &out, status);
            return out;
        }
    }
    AddMarket(query.market, &out, status);
    return out;
}

}  // namespace commui
