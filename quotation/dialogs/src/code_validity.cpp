/*
 * Checks the form of a security code and works out the size of its real-time record, both by the
 * category in the market type. InstallRealTimeSizes registers a wrapper that asks for the size
 * with a base of zero.
 */
#include "dialogs/code_validity.h"

#include <cstring>
#include <string>

#include "chart/data_requests.h"

namespace {

constexpr int kIndexBlock = 80;
constexpr int kStockBlock = 112;
constexpr int kHongKongBlock = 108;
constexpr int kFuturesBlock = 164;
constexpr int kSmallFuturesBlock = 112;
constexpr int kForexBlock = 24;
constexpr int kKindIndexOther = 14;

bool IsCodeCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The spot contracts whose records carry the stock layout in the futures and gold classes.
bool IsSmallRecordContract(const CodeInfo& code) {
    const char* c = code.code;
    if (code.GetCode() == "AG999") return true;
    for (const char* whole : {"AG9999", "AU9995", "AU9999", "PT9995"})
        if (std::memcmp(c, whole, 6) == 0) return true;
    // These two match by prefix, so whatever follows AU100 or AU50 in the code is accepted.
    if (std::memcmp(c, "AU100", 5) == 0 || std::memcmp(c, "AU50", 4) == 0) return true;
    // The high byte alone selects the bourse: 0x6305 masks to 0x6300 and matches.
    const uint16_t bourse = code.marketType & 0xFF00;
    return bourse == 0x6300 || bourse == 0x5100;
}

int RecordSizeOf(const CodeInfo& code) { return GetRealTimeSize(&code, 0); }

}  // namespace

bool IsValidCode(const CodeInfo& code) {
    switch (GetMarketCategory(code.marketType)) {
        case kCategoryStock:
        case kCategoryFutures:
        case kCategoryFutures2:
        case kCategoryGold:
        case kCategoryForex:
            break;
        default:
            // Categories not listed above, Hong Kong among them, are turned down before a
            // character is looked at.
            return false;
    }
    for (int i = 0; i < 6; ++i) {
        const unsigned char c = static_cast<unsigned char>(code.code[i]);
        // A zero byte may appear from the fourth position on, which lets codes of three to five
        // characters pass; the first three must be letters or digits.
        if (!IsCodeCharacter(c) && !(i >= 3 && c == 0)) return false;
    }
    return true;
}

int GetRealTimeSize(const CodeInfo* code, int base) {
    if (!code) return 0;
    switch (GetMarketCategory(code->marketType)) {
        case kCategoryStock:
            return base + (IsIndexType(code->marketType) ? kIndexBlock : kStockBlock);
        case kCategoryHongKong:
            return base + kHongKongBlock;
        case kCategoryFutures:
        case kCategoryFutures2:
        case kCategoryGold:
            return base + (IsSmallRecordContract(*code) ? kSmallFuturesBlock : kFuturesBlock);
        case kCategoryForex:
            return base + kForexBlock;
        default:
            // The base is left out here, so an unhandled category gives 0 whatever the caller
            // passed.
            return 0;
    }
}

bool IsIndexType(uint16_t market) {
    if (GetMarketCategory(market) != kCategoryStock || GetMarketBourseBits(market) == 0) return false;
    const int16_t kind = GetMarketSubTypeIndex(market);
    return kind == 0 || kind == kKindIndexOther;
}

void InstallRealTimeSizes() { SetRealTimeSizeFunction(&RecordSizeOf); }
