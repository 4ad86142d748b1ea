// The instrument list a client of the data interface asks for: the query record it hands over and
// the instruments of the window's tables that answer it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class StockUserInfo;

namespace commui {

#pragma pack(push, 1)
// The query record: the kind in bits 8 to 11 of the word at 4, the market type at 8 and a list of
// market types from 48 that ends at its first value that is not positive.
struct DataInterfaceQuery {
    int32_t reserved0;
    int32_t kindWord;  // 4
    uint16_t market;   // 8
    uint8_t reserved10[38];
    int32_t markets[12];  // 48
};
#pragma pack(pop)
static_assert(sizeof(DataInterfaceQuery) == 96);

enum QueryKind : int32_t {
    kQueryMarkets = 0x100,
    kQueryNone2 = 0x200,
    kQueryNone3 = 0x300,
    kQueryNone7 = 0x700,
};

// The instruments of the query, in order. `status` receives the text the window shows when a
// market cannot be read (empty otherwise).
std::vector<const StockUserInfo*> CollectQueryInstruments(const DataInterfaceQuery& query,
                                                          std::string* status);

}  // namespace commui
