/*
 * Holds the rules for putting an order together, without any window: which instructions may be
 * offered, whether the input is acceptable, and how many lots are possible. CalcMaxLots picks its
 * rule by market and exchange code and uses LotsFromFunds where money is the limit. The relief it
 * takes into account is an input, of the kind OppositeMarginRelief computes from frozen margins.
 */
#include "trading/orders/order_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "trading/order_codes.h"
#include "trading/shell/shell_helpers.h"

namespace trading::orders {

namespace {

// OfferedInstructions takes entry 0 as the plain limit order, so that one must stay first.
const OrderInstruction kInstructions[] = {
    {"0", "普通限价指令"},     {"1", "限价FOK指令"}, {"2", "限价FAK指令"},
    {"3", "市价剩余转限价指令"}, {"4", "市价FOK指令"}, {"5", "市价FAK指令"},
};

bool Positive(double v) { return !shell::IsNonPositive(v); }

}  // namespace

std::vector<OrderInstruction> OfferedInstructions(const std::string& marketId, DeferMode mode) {
    if (marketId == kMarketDefer && mode != DeferMode::kDefer) return {kInstructions[0]};
    return {std::begin(kInstructions), std::end(kInstructions)};
}

// Lengths are counted in bytes. A name of four bytes or fewer is returned whole, so the caption
// does not become empty through the cut.
std::string SubmitCaption(const std::string& exchCode, const std::string& displayName) {
    if (exchCode == kDeliveryBuy || exchCode == kDeliverySell) return displayName;
    // The names begin with two double-byte characters ("现货买入" and the like).
    return displayName.size() > 4 ? displayName.substr(4) : displayName;
}

// Returns the first complaint, or an empty string when the input is acceptable.
std::string CheckOrderInput(bool instrumentSelected, const std::string& lotsText,
                            const std::string& priceText, bool priceNeeded) {
    if (!instrumentSelected) return "请选择合约代码！";
    // An empty text, "0" and "abc" all convert to 0 and stop here. "1.5" converts to 1 and is
    // caught by the digit test that follows.
    if (std::atoi(lotsText.c_str()) == 0) return "委托手数不能为空或者0！";
    if (!shell::IsAllDigits(lotsText)) return "委托手数不是整数！";
    if (!priceNeeded) return {};
    // A limit order without a price would deal at nothing: before any quote has come in, the
    // follow-market price is still empty.
    if (priceText.empty()) return "委托价格不能为空！";
    if (!shell::IsNumberText(priceText)) return "委托价格不是有效的数字！";
    if (!Positive(std::atof(priceText.c_str()))) return "委托价格必须大于0！";
    return {};
}

bool OrderNeedsPrice(const std::string& exchCode, const std::string& instruction) {
    if (IsMarketOrderInstr(instruction)) return false;
    return exchCode != kDeliveryBuy && exchCode != kDeliverySell && exchCode != kMiddleBuy &&
           exchCode != kMiddleSell;
}

// Nets the two sides' frozen amounts when opening, separately for the m and b pairs. Buying with m
// short 50, long 20 and b short 10, long 4 gives 30 + 6 = 36. With b long at 15 the pairs
// disagree, and the larger difference, max(30, -5) = 30, is taken. The result does not go below
// zero.
double OppositeMarginRelief(bool opening, bool buy, const FrozenInfo& f) {
    if (!opening) return 0.0;
    if (buy) {
        const double x = f.m_short_froz - f.m_long_froz, y = f.b_short_froz - f.b_long_froz;
        if (f.b_long_froz < f.b_short_froz && f.m_long_froz < f.m_short_froz) return x + y;
        if (f.b_long_froz > f.b_short_froz && f.m_long_froz > f.m_short_froz) return 0.0;
        return std::max(x, y);
    }
    // The mirror image for selling: here a surplus on the long side gives the relief.
    const double x = f.m_long_froz - f.m_short_froz, y = f.b_long_froz - f.b_short_froz;
    if (f.b_long_froz > f.b_short_froz && f.m_long_froz > f.m_short_froz) return x + y;
    if (f.b_long_froz < f.b_short_froz && f.m_long_froz < f.m_short_froz) return 0.0;
    return std::max(x, y);
}

// The margin must be above zero, which callers check. Relief can pay for margin but not for fees,
// so the fee is held against the funds alone. Funds 1000, margin 300, relief 500 and fee 250 give
// min(5, 4) = 4 lots; with fee 10 it is 5.
int LotsFromFunds(double funds, double margin, double fee, double relief) {
    double result;
    if (!Positive(relief))
        result = funds / margin;
    else if (!Positive(fee))
        result = (funds + relief) / margin;
    else
        result = std::min((funds + relief) / margin, funds / fee);
    return int(std::trunc(result));
}

// Returns the most lots that can be entered. 0 means nothing can be dealt, while -1 means no
// figure could be worked out.
int CalcMaxLots(const MaxLotsInput& in) {
    const int market = GetMarketIdIndex(in.marketId);
    const std::string& code = in.exchCode;
    auto fromFunds = [&] {
        return Positive(in.margin) ? LotsFromFunds(in.funds, in.margin, in.fee, in.relief) : 0;
    };
    // A unit below one would divide by zero once cut to a whole number: no result.
    const int wholeUnit = int(in.measureUnit);
    // Rounded to the nearest whole number, whereas wholeUnit is cut: 0.6 becomes 1 here but 0
    // there. Each is tested before it is used as a divisor.
    const int adjustedUnit = int(std::lround(UnitQuantity(in.instrument, in.measureUnit)));
    if (market == 0) {
        if (code == kSpotBuy) return fromFunds();
        if (wholeUnit < 1) return -1;
        // Only full units count: a storage of 2500 with a unit of 1000 allows 2 lots.
        return in.storageOfInstrument / wholeUnit;
    }
    // Outside markets 0 and 2, and for opening in market 2, money is the only limit.
    if (market != 2 || code == kOpenLong || code == kOpenShort) return fromFunds();
    if (code == kCloseLong) return in.canUseLong;
    if (code == kCloseShort) return in.canUseShort;
    if (code == kDeliverySell) {
        if (in.canUseShort <= 0) return 0;
        if (adjustedUnit < 1) return -1;
        // Delivering needs both goods and a short position: 3500 in storage at a unit of 1000 with
        // 5 lots usable gives min(3, 5) = 3.
        return std::min(in.storageOfVariety / adjustedUnit, in.canUseShort);
    }
    if (code == kDeliveryBuy) {
        if (in.canUseLong <= 0) return 0;
        if (!Positive(in.margin)) return 0;
        const int r = LotsFromFunds(in.funds, in.margin, in.fee, in.relief);
        return r < 0 ? in.canUseLong : std::min(in.canUseLong, r);
    }
    // Negative funds can make the quotient negative, so it is raised to 0, which keeps it apart
    // from the -1 for no result.
    if (code == kMiddleBuy) return std::max(fromFunds(), 0);
    if (code == kMiddleSell) {
        if (in.hasVariety && adjustedUnit < 1) return -1;
        // Without a variety the unit may be zero, so the division is left out and the storage
        // counts as 0 lots.
        const int a = in.hasVariety ? in.storageOfVariety / adjustedUnit : 0;
        if (!Positive(in.margin)) return a;
        const int e = int(std::trunc(in.funds / in.margin));
        return e >= 0 && e < a ? e : a;
    }
    // An exchange code of market 2 that none of the branches knows gives no result.
    return -1;
}

}  // namespace trading::orders
