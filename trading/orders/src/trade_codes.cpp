/*
 * Turns the codes an order carries into exchange codes, display texts and price formats.
 * OrderExchCode is the general way in: it maps the market id to an index, then passes the
 * direction to the helper for that market. The conditional order texts look small integers up in
 * fixed tables, and CompareCondPrice decides how a quote stands to a trigger. The functions keep
 * no state between calls; the two ini loaders read their list anew each time.
 */
#include "trading/orders/trade_codes.h"

#include <cmath>
#include <cstdio>

#include "base/profile.h"
#include "trading/shell/list_grid.h"
#include "trading/shell/price_edit.h"

namespace trading::orders {

namespace {

constexpr double kPriceMaximum = 100000.0;
constexpr double kCondPriceTolerance = 0.005;

std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

std::string SpotExchCode(const std::string& direction) {
    // Whatever is not "b", an empty direction included, counts as a sell. The forward, delivery
    // and middle helpers below follow the same rule.
    return direction == "b" ? kSpotBuy : kSpotSell;
}
std::string ForwardExchCode(const std::string& direction) {
    return direction == "b" ? kForwardBuy : kForwardSell;
}
std::string DeliveryExchCode(const std::string& direction) {
    return direction == "b" ? kDeliveryBuy : kDeliverySell;
}
std::string MiddleExchCode(const std::string& direction) {
    return direction == "b" ? kMiddleBuy : kMiddleSell;
}
std::string DeliveryAppExchCode(const std::string& appKind, const std::string& direction) {
    return appKind == "0" ? DeliveryExchCode(direction) : MiddleExchCode(direction);
}

// The mode matters only for the deferred market, and openClose only when that mode is neither
// delivery nor middle. An unknown market id gives an empty code, so a caller has to handle that
// result.
std::string OrderExchCode(const std::string& marketId, DeferMode mode,
                          const std::string& openClose, const std::string& direction) {
    switch (GetMarketIdIndex(marketId)) {
        case 0:
            return SpotExchCode(direction);
        case 1:
            return ForwardExchCode(direction);
        case 2:
            if (mode == DeferMode::kDelivery) return DeliveryExchCode(direction);
            if (mode == DeferMode::kMiddle) return MiddleExchCode(direction);
            return DeferExchCode(openClose, direction);
        default:
            return {};
    }
}

int GetMarketIdIndex(const std::string& marketId) {
    if (marketId == kMarketSpot) return 0;
    if (marketId == kMarketForward) return 1;
    if (marketId == kMarketDefer) return 2;
    return 3;
}

bool IsDeliveryExchCode(const std::string& code) {
    return code == kDeliveryBuy || code == kDeliverySell || code == kMiddleBuy ||
           code == kMiddleSell;
}

bool IsDeferInstName(const std::string& name) {
    return name == "Au(T+D)" || name == "Ag(T+D)" || name == "Au(T+N1)" || name == "Au(T+N2)";
}

bool IsDeferMarketInst(const CReferenceData& refs, const std::string& code) {
    // A code that the reference data does not hold counts as not deferred, unlike IsDeferInstName,
    // which needs no reference data but knows just its four fixed names.
    const auto prod = refs.FindProd(code);
    return prod && prod->market_id == kMarketDefer;
}

std::string GetOrderKindText(const std::string& localOrderNo, const std::string& state) {
    if (state == "2") return "失败报单";
    // The last character but one marks a forced close: "1280" matches, "1208" does not. The size
    // check keeps the unsigned index from wrapping on shorter numbers. State "2" has already won
    // by this point.
    if (localOrderNo.size() >= 2 && localOrderNo[localOrderNo.size() - 2] == '8')
        return "强平报单";
    return "正常报单";
}

std::string GetCondOrderKindName(int kind, bool onServer, bool fullWidth) {
    static const char* const names[] = {"条件单", "止损单", "止盈单", "手动预埋单", "自动预埋单"};
    // A kind outside 0 to 4 leaves the name empty, so the result is the place suffix alone.
    std::string name = kind >= 0 && kind <= 4 ? names[kind] : "";
    if (fullWidth) return name + (onServer ? "（服务器）" : "（本地）");
    return name + (onServer ? "(服务器)" : "(本地)");
}

std::string GetCondOrderSendStateName(int state) {
    if (state == 1) return "已发送";
    if (state == 2) return "发送失败";
    return "未发送";
}

std::string GetCondPriceKindName(int kind) {
    static const char* const names[] = {"买一价", "卖一价", "最新价"};
    return kind >= 0 && kind <= 2 ? names[kind] : "";
}

std::string GetCondCompareName(int op) {
    static const char* const names[] = {"大于或等于", "小于或等于", "等于", "小于", "大于"};
    return op >= 0 && op <= 4 ? names[op] : "";
}

// The result says how second stands to first, so pass the trigger first and the quote second. For
// 10.00 and 10.01 the gap exceeds 0.005 and gives kCmpGreater; for 10.004 and 10.00 it does not,
// which counts as equal.
int CompareCondPrice(double first, double second) {
    if (second - first > kCondPriceTolerance) return kCmpGreater;
    if (first - second > kCondPriceTolerance) return kCmpLess;
    return kCmpEqual;
}

std::string GetCondTriggerText(int kind, int priceKind, int compare, double triggerPrice) {
    // Manual and automatic orders have no price condition, so the other three arguments are
    // ignored for them.
    if (kind == kCondManual) return "手动";
    if (kind == kCondAuto) return "自动";
    return "当" + GetCondPriceKindName(priceKind) + GetCondCompareName(compare) +
           Format("%.2f", triggerPrice) + "时发出";
}

bool IsWholePriceInst(const std::string& instrument) {
    return instrument == "Ag99.9" || instrument == "Ag(T+D)";
}

std::string FormatInstPrice(const std::string& instrument, double price) {
    return Format(IsWholePriceInst(instrument) ? "%.0f" : "%.2f", price);
}

bool SetPriceEditFormat(shell::CScrollEditEx& edit, const std::string& instrument,
                        const QuotationInfo* quotation) {
    // Without a quotation the edit keeps its earlier format. The quotation is only tested for
    // presence; the format itself follows from the instrument name.
    if (!quotation) return false;
    if (IsWholePriceInst(instrument))
        edit.SetupInteger(shell::LimitMode::kBoth, 0, 0.0, kPriceMaximum, false);
    else
        edit.SetupDecimal(shell::LimitMode::kBoth, 2, 0.01, 0, 0.0, kPriceMaximum, false);
    return true;
}

std::vector<std::string> LoadAllNames(const std::string& iniPath) {
    return shell::SplitListItems(base::ProfileFile(iniPath).GetString("Info", "AllNames"));
}

std::vector<std::string> LoadAllTypes(const std::string& iniPath) {
    return shell::SplitListItems(base::ProfileFile(iniPath).GetString("Info", "AllTypes"));
}

}  // namespace trading::orders
