/*
 * Recognises index markets, finds the composite index that belongs to a market, and rewrites two
 * index codes into their listed form. The last works on a copy, so the source stays as it was.
 */
#include "regions/index_codes.h"

#include <cstring>
#include <strings.h>

#include "common/code_info.h"
#include "common/market_rules.h"

bool IsIndexCode(uint16_t market) { return IsIndexMarket(market); }

StockUserInfo* FindCompositeIndexOf(uint16_t market) {
    // The index kinds of the two composites among the index pages.
    constexpr int kShanghaiComposite = 17;
    constexpr int kShenzhenComposite = 26;
    constexpr uint16_t kShanghaiExchange = 0x1100;
    // Only the high byte matters: 0x1104 selects the Shanghai composite, and every exchange other
    // than 0x11 falls to the Shenzhen one.
    return FindIndexStock((market & 0xFF00) == kShanghaiExchange ? kShanghaiComposite : kShenzhenComposite);
}

bool TranslateIndexCode(const CodeInfo* source, CodeInfo* target) {
    if (!source || !target) return false;
    // The copy comes before the checks, so a false result with valid pointers still leaves the
    // target a full copy of the source.
    std::memcpy(target, source, sizeof(CodeInfo));
    if (!IsIndexCode(source->marketType)) return false;
    static constexpr struct {
        const char* server;
        const char* listed;
    } kListed[] = {{"1A0001", "000001"}, {"2A01", "399001"}};
    const std::string code = source->GetCode();
    for (const auto& entry : kListed) {
        // Case is ignored, so "1a0001" also becomes "000001".
        if (strcasecmp(code.c_str(), entry.server) != 0) continue;
        std::memset(target->code, 0, sizeof target->code);
        std::memcpy(target->code, entry.listed, sizeof target->code);
        return true;
    }
    return false;
}
