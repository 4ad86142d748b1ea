/*
 * Chooses the Chinese title of a quotation page from a command id, a naming style and, for two of
 * the commands, the market of the code. The style flags are first reduced to one of three naming
 * forms; four commands then pick a fixed text, while the technical and trend commands branch on
 * the market word. An empty string means that no name applies: an index, the no-name style or an
 * unknown command.
 */
#include "pages/chart_page_names.h"

#include "common/code_info.h"

namespace {

// Has no value for the no-name style, because that style returns before a Naming is needed.
enum class Naming { kLarge, kPage, kPlain };

// Market families of a market word.
constexpr uint16_t kClassStock = 0x1000;
// These values fill the top four bits and are compared after masking with 0xF000. A market word of
// 0x2300 gives 0x2000 here, and its 0x300 part then selects the index name in HongKong.
constexpr uint16_t kClassHongKong = 0x2000;
constexpr uint16_t kClassFuturesA = 0x4000;
constexpr uint16_t kClassFuturesB = 0x5000;
constexpr uint16_t kClassGold = 0x6000;
constexpr uint16_t kClassForex = 0x8000;
constexpr int kWarrantKindIndex = 3;
constexpr uint16_t kHongKongIndexExchange = 0x300;

// The Hong Kong names: warrants, the index exchange, the rest.
const char* HongKong(const CodeInfo& c, const char* warrant, const char* other) {
    // The warrant test comes first, so a code that meets both conditions gets the warrant name.
    if (GetMarketSubType(c.marketType) == kWarrantKindIndex) return warrant;
    if ((c.marketType & 0xF00) == kHongKongIndexExchange) return "港股指数";
    return other;
}

// The code may be null, so the null test has to stay ahead of the switch. Futures, gold and
// unlisted families share the default texts.
std::string TechnicalName(const CodeInfo* c, Naming naming) {
    if (naming == Naming::kLarge) return "技术分析图";
    const bool page = naming == Naming::kPage;
    if (!c) return page ? "期货技术页" : "期货技术";
    switch (c->marketType & 0xF000) {
        case kClassHongKong:
            return page ? HongKong(*c, "股证技术页", "港股技术页") : "港股技术";
        case kClassStock:
            return page ? "股票技术页" : "股票技术";
        case kClassForex:
            return page ? "外汇技术页" : "外汇技术";
        default:
            return page ? "期货技术页" : "期货技术";
    }
}

// A null code gets the same text as the default case of its style: stock for the large and plain
// forms, futures for the page form. That is why the futures families need no case of their own in
// the page switch.
std::string TrendName(const CodeInfo* c, Naming naming) {
    const uint16_t cls = c ? (c->marketType & 0xF000) : 0;
    if (naming == Naming::kLarge) {
        if (!c) return "股票大利市";
        switch (cls) {
            case kClassHongKong:
                return HongKong(*c, "股证大利市", "港股大利市");
            case kClassFuturesA:
            case kClassFuturesB:
                return "期货大利市";
            case kClassForex:
                return "外汇大利市";
            case kClassGold:
                return "黄金大利市";
            default:
                return "股票大利市";
        }
    }
    if (naming == Naming::kPage) {
        if (!c) return "期货分时页";
        switch (cls) {
            case kClassHongKong:
                return HongKong(*c, "股证分时页", "港股分时页");
            case kClassStock:
                return "股票分时页";
            case kClassForex:
                return "外汇分时页";
            case kClassGold:
                return "黄金分时页";
            default:
                return "期货分时页";
        }
    }
    if (!c) return "股票分时";
    switch (cls) {
        case kClassHongKong:
            return HongKong(*c, "股证实时", "港股实时");
        case kClassFuturesA:
        case kClassFuturesB:
            return "期货分时";
        case kClassForex:
            return "外汇分时";
        case kClassGold:
            return "黄金分时";
        default:
            return "股票分时";
    }
}

}  // namespace

// The flags are tested in the order large, page, none, so the earliest match wins when several
// bits are set; no bit at all gives the plain form.
std::string PageNameForCommand(const CodeInfo* code, int command, int32_t styleFlags,
                               bool isIndex) {
    if (isIndex) return std::string();
    Naming naming;
    if (styleFlags & kNamingStyleLarge)
        naming = Naming::kLarge;
    else if (styleFlags & kNamingStylePage)
        naming = Naming::kPage;
    else if (styleFlags & kNamingStyleNone)
        return std::string();
    else
        naming = Naming::kPlain;
    auto pick = [naming](const char* large, const char* page, const char* plain) {
        return std::string(naming == Naming::kLarge  ? large
                           : naming == Naming::kPage ? page
                                                     : plain);
    };
    switch (command) {
        case 26201:
            return pick("报价图", "报价页", "报价");
        case 28402:
            return pick("成交明细图", "成交明细页", "成交明细");
        case 28407:
            return pick("分价图", "分价页", "分价");
        case 30025:
            return pick("个股资料图", "个股资料页", "资料");
        case 30023:
            return TechnicalName(code, naming);
        case 30024:
            return TrendName(code, naming);
        default:
            return std::string();
    }
}
