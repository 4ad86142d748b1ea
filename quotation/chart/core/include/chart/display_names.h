// Display names of markets, sub-markets and market-wide blocks, display codes, the field masks
// of a quote request, packed dates, row marks and the shut-down of the shared data stores.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class StockUserInfo;

// The bourse word's sub-market `index` name, trimmed; "" without a host or such a sub-market.
std::string GetSubMarketName(uint16_t bourse, int index);
// The name of a market or block entry's market word ("所有A股" for 0x1141).
std::string GetMarketBlockName(uint16_t marketWord);
// The code shown for an instrument ("Au99.99" for "AU9999"); "" for no record.
std::string GetStockDisplayCode(const StockUserInfo* stock);
inline int16_t GetMarketType(uint16_t marketWord) {
    return static_cast<int16_t>(marketWord & 0xFF00);
}

// The field masks a quote request needs for the columns; true when either word is not 0.
struct FieldRequestMasks {
    uint32_t fields = 0;  // prices and volumes
    uint32_t extra = 0;   // 2 current, 4 outer, 8 inner volume
};
bool GetFieldRequestMasks(FieldRequestMasks* masks, std::initializer_list<int> columns);

// A packed date or time as local seconds, or -1 when it is no valid date. Packed words are
// unsigned 32-bit: (year - 1990) * 10^8 + MMDDhhmm, yyyymmdd, or MMDDhhmm of this year.
int64_t DecodePackedTime(uint32_t packed);

// "~", "`" or "^" by n mod 3 (sign kept).
char GetCycleMarkChar(int n);

// Frees the bourse tables, the local data store, the finance and ex-rights maps and the broker
// table, once, when the page frames shut down.
void FreeSharedDataStores();
