// The 8-byte instrument key that every request, answer, file and window of the quotation client
// uses, and the rules that read its market type word. All rule results are signed 16-bit values,
// so a word with the top bit set (the category 0x8000, the bourse 0xF000) is negative.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "the instrument records are read from little-endian bytes as they stand");

class StockUserInfo;

// Market categories and bourses that the tables and rules treat specially.
inline constexpr int16_t kCategoryStock = 0x1000;
inline constexpr int16_t kCategoryHongKong = 0x2000;
inline constexpr int16_t kCategoryFutures = 0x4000;
inline constexpr int16_t kCategoryFutures2 = 0x5000;
inline constexpr int16_t kCategoryGold = 0x6000;
inline constexpr int16_t kCategoryForex = static_cast<int16_t>(0x8000);
inline constexpr int16_t kBourseShanghai = 0x1100;
inline constexpr int16_t kBourseShenzhen = 0x1200;
inline constexpr int16_t kBourseBlock = 0x1400;
inline constexpr int16_t kBourseFutures5100 = 0x5100;
inline constexpr int16_t kBourseGoldExchange = 0x6100;
inline constexpr int16_t kBourseFormerName = static_cast<int16_t>(0xF000);

inline int16_t GetMarketCategory(uint16_t market) { return static_cast<int16_t>(market & 0xF000); }
inline int16_t GetMarketBourse(uint16_t market) { return static_cast<int16_t>(market & 0xFF00); }
inline int16_t GetMarketBourseBits(uint16_t market) {
    return static_cast<int16_t>(market & 0x0F00);
}
inline int16_t GetMarketLowNibble(uint16_t market) { return static_cast<int16_t>(market & 0x000F); }
// Bourse 0x5100 uses the whole low byte as its sub-type.
inline int16_t GetMarketSubType(uint16_t market) {
    return GetMarketBourse(market) == kBourseFutures5100 ? static_cast<int16_t>(market & 0x00FF)
                                                         : GetMarketLowNibble(market);
}
// Index of the sub-type's entry inside its bourse record.
inline int16_t GetMarketSubTypeIndex(uint16_t market) { return GetMarketSubType(market); }
inline bool IsSameMarketCategory(uint16_t a, uint16_t b) {
    return GetMarketCategory(a) == GetMarketCategory(b);
}
inline bool IsSameMarketBourse(uint16_t a, uint16_t b) {
    return GetMarketBourse(a) == GetMarketBourse(b);
}
inline bool IsIndexMarket(uint16_t market) {
    const int16_t sub = GetMarketSubType(market);
    return GetMarketCategory(market) == kCategoryStock && GetMarketBourseBits(market) != 0 &&
           (sub == 0 || sub == 14);
}
inline bool IsWarrantMarket(uint16_t market) {
    return GetMarketCategory(market) == kCategoryStock && GetMarketSubType(market) == 9;
}

#pragma pack(push, 1)
struct CodeInfo {
    uint16_t marketType = 0;
    char code[6] = {};  // left-aligned, NUL-padded, not terminated when six characters long

    CodeInfo() = default;
    // Takes at most six bytes of `text`.
    CodeInfo(uint16_t market, const char* text);

    // The code as text: at most six characters, up to the first NUL.
    std::string GetCode() const;
    bool IsSubType(int n) const { return GetMarketSubType(marketType) == n; }
    bool IsEmpty() const;

    // Byte-wise comparison of the 8 bytes with the record's key, like a memory comparison. Without
    // a record, Compare gives 1 (never equal) and CompareOrEqual gives 0.
    int Compare(const StockUserInfo* record) const;
    int CompareOrEqual(const StockUserInfo* record) const;

    // The instrument of this key, or the default instrument; never null.
    StockUserInfo* FindStock() const;

    bool operator==(const CodeInfo& other) const {
        return std::memcmp(this, &other, sizeof(CodeInfo)) == 0;
    }
    // The 8 bytes as one number (a hash key).
    uint64_t AsKey() const {
        uint64_t v;
        std::memcpy(&v, this, sizeof v);
        return v;
    }
};
#pragma pack(pop)
static_assert(sizeof(CodeInfo) == 8);
