/*
 * Estimates fees, margins and closing profit from fare rows and keeps local running fund figures.
 * An estimate computes a trade amount, finds a branch and a member fare row, turns them into an
 * AmountPair and sums it. EstimateMargin can also store a SplitShare under the order's key, from
 * which cancels and matches later take the part for their lots. FreezeForOrder, ReleaseOnCancel
 * and BookMatch apply such shares to the local funds. They hold the data lock while calling
 * helpers that acquire it again, so it must be re-entrant.
 */
#include "trading/fee_estimate.h"

#include <algorithm>
#include <cstdint>

#include "base/numbers.h"
#include "trading/common_helpers.h"
#include "trading/order_codes.h"
#include "trading/reference_data.h"
#include "trading/session_data.h"
#include "trading/session_services.h"

namespace trading {

// ---- amount blocks -------------------------------------------------------------------------

double AmountPair::Sum() const { return RoundDecimal(first, 2) + RoundDecimal(second, 2); }

// Rounds the amount per lot and multiplies back, so the total is a multiple of a two-decimal lot
// amount: 10.00 over 3 lots becomes 9.99 or 10.02, depending on the rounding direction. Without
// lots the plain sum is returned.
double AmountPair::SumByLot() const {
    const double s = Sum();
    if (lots > 0) return RoundDecimal(s / lots, 2, true) * lots;
    return s;
}

// Computes the part of three amounts that belongs to n of totalLots: with 4 lots, amountA 1000 and
// amountC 10, one lot gets 250 + 2.5 = 252.50. The share is based on totalLots, not lotsLeft, so
// earlier takes do not change it. Returns true once no lots are left.
bool SplitShare::Take(int n, double& share) {
    if (totalLots < 1) {
        share = 0.0;
        return lotsLeft < 1;
    }
    lotsLeft -= n;
    // The parts keep 4 decimals and only the total is cut to 2, so that cent errors of the parts
    // do not add up.
    const double c = RoundDecimal(n * amountA / totalLots, 4);
    const double e = RoundDecimal(amountB * n / totalLots, 4);
    const double f = RoundDecimal(RoundDecimal(n * amountC / totalLots, 4) + e + c, 4);
    share = RoundDecimal(f, 2);
    return lotsLeft < 1;
}

// The row's mode picks what the rate applies to: "1" the trade amount, "2" the quantity, "3" the
// lots. A rate of 0.0008 on 50000 in mode "1" gives 40.00. An empty rate or another mode gives 0.
double FareRowAmount(const ProdCodeInfo&, double unitQuantity, double tradeAmount,
                     const FareRow& row, int lots) {
    if (row.rate.empty()) return 0.0;
    const double rate = base::AtoF(row.rate);
    double value = 0.0;
    if (row.mode == "1") {
        value = rate * tradeAmount;
    } else if (row.mode == "2") {
        value = rate * lots * unitQuantity;
    } else if (row.mode == "3") {
        value = rate * lots;
    }
    // The tiny addition lifts values that binary storage puts just below a half cent, so that they
    // round up.
    return RoundDecimal(value + 0.00000001, 2);
}

AmountPair MakeAmountPair(const ProdCodeInfo& instrument, double unitQuantity, double tradeAmount,
                          int lots, const FareRow& branchRow, const FareRow& memberRow) {
    AmountPair pair;
    pair.first = FareRowAmount(instrument, unitQuantity, tradeAmount, branchRow, lots);
    pair.second = FareRowAmount(instrument, unitQuantity, tradeAmount, memberRow, lots);
    pair.lots = lots;
    return pair;
}

// ---- estimates -----------------------------------------------------------------------------

CTradeEstimates::CTradeEstimates(CSessionData& data, CReferenceData& refs, TradeSettings& settings,
                                 SystemParams& params)
    : data_(data), refs_(refs), settings_(settings), params_(params) {}

// List 1 is the branch list, any other value the member list. The first row with the product in
// column 0 and the fare type in column 2 wins. Without a match the row is empty, which
// FareRowAmount counts as 0.
FareRow CTradeEstimates::FindFareRow(const ProdCodeInfo& instrument, const std::string& fareType,
                                     int list) const {
    CSessionData::Lock lock = data_.Acquire();
    const ArrayListMsg& rows = list == 1 ? data_.fareLists.branch : data_.fareLists.member;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows.GetStringEx(i, 0) == instrument.prod_code && rows.GetStringEx(i, 2) == fareType) {
            return {rows.GetStringEx(i, 4), rows.GetStringEx(i, 5), rows.GetStringEx(i, 6)};
        }
    }
    return {};
}

AmountPair CTradeEstimates::Pair(const ProdCodeInfo& p, const std::string& fareType, double amount,
                                 int lots, double unit) const {
    return MakeAmountPair(p, unit, amount, lots, FindFareRow(p, fareType, 1),
                          FindFareRow(p, fareType, 2));
}

double CTradeEstimates::EstimateFee(const ProdCodeInfo& p, const std::string& code, double price,
                                    int n) {
    const double u = UnitQuantity(p.prod_code, p.measure_unit);
    const double a = RoundDecimal(u * n * price, 2);
    auto sbl = [&](const char* type) { return Pair(p, type, a, n, u).SumByLot(); };
    if (p.market_id == "00") {
        if (code == "4011") return sbl("101") + (p.prod_code == "Pt99.95" ? sbl("106") : 0.0);
        return sbl("102");
    }
    if (p.market_id == "02") {
        if (code == "4041" || code == "4042") return sbl("103");
        if (code == "4043" || code == "4044") return sbl("104");
        return 0.0;
    }
    return sbl("103");
}

// Computes the amount that FreezeForOrder moves between available and frozen funds. Branches that
// set keep also fill the split so that its parts add up to result, which lets later takes return
// the frozen amount lot by lot.
double CTradeEstimates::EstimateMargin(const ProdCodeInfo& p, const std::string& code, double price,
                                       int n, const std::string& key) {
    const double u = UnitQuantity(p.prod_code, p.measure_unit);
    const double a = RoundDecimal(u * n * price, 2);
    auto sbl = [&](const char* type) { return Pair(p, type, a, n, u).SumByLot(); };
    bool keep = false;
    SplitShare split{0.0, 0.0, 0.0, n, n};
    double result = 0.0;
    if (p.market_id == "00") {
        if (code == "4011") {
            const double s106 = p.prod_code == "Pt99.95" ? sbl("106") : 0.0;
            const double s101 = sbl("101");
            result = a + s101 + s106;
            split.amountA = a;
            split.amountB = s106;
            split.amountC = s101;
            keep = true;
        } else {
            result = a - sbl("102");
        }
    } else if (p.market_id == "02") {
        if (code == "4041" || code == "4042") {
            const double m = sbl("105");
            const double f = sbl("103");
            result = m + f;
            split.amountA = m;
            split.amountC = f;
            keep = true;
        } else if (code == "4043" || code == "4044") {
            result = sbl("105") - sbl("104");
        } else if (code == "4045") {
            // Closing n lots of the long side sets margin free, which EstimateClose adds to
            // released and which lowers the result. The profit is not used here.
            AmountPair released;
            double profit = 0.0;
            EstimateClose(p.prod_code, price, n, p.measure_unit, true, released, profit);
            result = sbl("108") - released.SumByLot();
            split.amountA = result;
            keep = true;
        } else if (code == "4047") {
            result = sbl("108") + sbl("105");
            split.amountA = result;
            keep = true;
        } else if (code == "4048") {
            result = sbl("105");
            split.amountA = result;
            keep = true;
        }
    } else {
        const double m = sbl("105");
        const double f = sbl("103");
        result = m + f;
        split.amountA = m;
        split.amountC = f;
        keep = true;
    }
    // An empty key asks for the figure alone. Otherwise the split replaces one already stored
    // under the key, and counting restarts at n lots.
    if (keep && !key.empty()) {
        CSessionData::Lock lock = data_.Acquire();
        data_.openSplits[key] = split;
    }
    return result;
}

// Unlike EstimateMargin, this uses the unrounded amount and the plain Sum, so match figures can
// differ slightly from those estimated for the order.
void CTradeEstimates::EstimateMatchAmounts(const ProdCodeInfo& p, double price, int n,
                                           double& margin, double& fee) {
    const double u = UnitQuantity(p.prod_code, p.measure_unit);
    const double amount = u * n * price;
    margin = Pair(p, "105", amount, n, u).Sum();
    fee = Pair(p, "103", amount, n, u).Sum();
}

// Closes up to prev_amt lots at carriedPrice first, then goes through the fills in stored order.
// With n 5, prev_amt 3 and fills of 1 and 4 lots, it takes 3, then 1, then 1. Lots beyond what the
// side holds add nothing. Margin is added to what pair.second already contains, while profit is
// reset here.
void CTradeEstimates::EstimateClose(const std::string& code, double price, int n, double measure,
                                    bool isLong, AmountPair& pair, double& profit) {
    profit = 0.0;
    CSessionData::Lock lock = data_.Acquire();
    auto it = data_.forwardPositions.find(code);
    if (it == data_.forwardPositions.end()) return;
    const PosiSide& side = isLong ? it->second.longSide : it->second.shortSide;
    const double u = UnitQuantity(code, measure);
    auto gain = [&](double p) { return isLong ? price - p : p - price; };
    // A zero lot count in a divisor contributes no margin rather than dividing by zero.
    auto share = [](int lots, double total, int of) { return of != 0 ? lots * total / of : 0.0; };

    const int k = std::max(0, std::min(n, side.prev_amt));
    int rest = n - k;
    if (k > 0) {
        pair.second += share(k, side.marginTotal, side.marginLots);
        profit += k * u * gain(side.carriedPrice);
    }
    for (const PosiFill& fill : side.fills) {
        if (rest <= 0) break;
        if (rest <= fill.lots) {
            pair.second += share(rest, fill.margin, fill.openLots);
            profit += rest * u * gain(fill.price);
            break;
        }
        if (fill.lots > 0) {
            pair.second += share(fill.lots, fill.margin, fill.openLots);
            profit += fill.lots * u * gain(fill.price);
            rest -= fill.lots;
        }
    }
}

double CTradeEstimates::TakeSplitShare(const std::string& key, int lots) {
    if (key.empty()) return 0.0;
    CSessionData::Lock lock = data_.Acquire();
    auto it = data_.openSplits.find(key);
    if (it == data_.openSplits.end()) return 0.0;
    double share = 0.0;
    it->second.Take(lots, share);
    return share;
}

double CTradeEstimates::TakeCountedShare(const std::string& key) {
    CSessionData::Lock lock = data_.Acquire();
    auto it = data_.openCounts.find(key);
    if (it == data_.openCounts.end()) return 0.0;
    return TakeSplitShare(key, it->second);
}

// Raises a base price by a rate: lastSettle 40000 with a scale of 100 and a rate of 0.07 gives
// 400.00, then 428.00.
double CTradeEstimates::DeferDeliveryTestPrice(const std::string& code) {
    // The parameters may need a request: asked before the data lock is taken.
    const std::string base = params_.GetParaValue("DeferDeliveryTestPriceBasePrice", "lastSettle");
    const std::string rateText = params_.GetParaValue("DeferDeliveryTestPriceUpRate", "0.07");
    const QuotationInfo q = data_.QuotationOrEmpty(code);
    int32_t v = q.lastSettle;
    if (base == "average") {
        v = q.average;
    } else if (base == "lastClose") {
        v = q.lastClose;
    }
    // A chosen price of 0 means none is known yet, so lastClose takes its place.
    if (v == 0) v = q.lastClose;
    const double p = RoundDecimal(static_cast<uint32_t>(v) / settings_.PriceScale(), 2);
    return RoundDecimal((base::AtoF(rateText) + 1.0) * p, 2);
}

double CTradeEstimates::ReferencePrice(const QuotationInfo& q) const {
    int32_t v = q.last;
    if (v == 0) v = q.lastSettle;
    if (v == 0) v = q.lastClose;
    return static_cast<uint32_t>(v) / settings_.PriceScale();
}

double CTradeEstimates::AveragePriceOr(const std::string& code) {
    const QuotationInfo q = data_.QuotationOrEmpty(code);
    if (q.average != 0) return RoundDecimal(q.average / settings_.PriceScale(), 2);
    return DeferDeliveryTestPrice(code);
}

// ---- running fund figures ------------------------------------------------------------------

bool CTradeEstimates::FreezeForOrder(const std::string& code, const std::string& exchCode,
                                     double price, int lots, bool freeze, const std::string& key) {
    const std::optional<ProdCodeInfo> p = refs_.FindProd(code);
    if (!p) return false;
    // Held from the estimate to the update, so other holders of the lock do not see a stored split
    // without its fund changes.
    CSessionData::Lock lock = data_.Acquire();
    const double c = EstimateMargin(*p, exchCode, price, lots, key) - TakeCountedShare(key);
    // What leaves one figure enters the other, so their sum is unchanged: freezing 2520 turns
    // 10000 and 0 into 7480 and 2520.
    if (freeze) {
        data_.localAvailable -= c;
        data_.localFrozen += c;
    } else {
        data_.localAvailable += c;
        data_.localFrozen -= c;
    }
    return true;
}

// Returns the stored share for the cancelled lots instead of a new estimate, so a price change
// since the order does not alter the amount.
bool CTradeEstimates::ReleaseOnCancel(const std::string& code, int lots, const std::string& key) {
    if (!refs_.FindProd(code)) return false;
    CSessionData::Lock lock = data_.Acquire();
    const double x = TakeSplitShare(key, lots);
    data_.localAvailable += x;
    data_.localFrozen -= x;
    return true;
}

// A match can arrive before the order's split is stored. Its lots are then added up in openCounts,
// where TakeCountedShare looks for them, and the share is 0 for now.
double CTradeEstimates::TakeOpenShare(const std::string& key, int lots) {
    CSessionData::Lock lock = data_.Acquire();
    auto it = data_.openSplits.find(key);
    if (it != data_.openSplits.end()) {
        double share = 0.0;
        it->second.Take(lots, share);
        return share;
    }
    data_.openCounts[key] += lots;
    return 0.0;
}

// Replaces the frozen share a by the match's margin f and fee b. With a 2520, f 2500 and b 18, the
// balance falls by 18, frozen falls by 2520 and available rises by 2. amountOut receives the
// margin.
bool CTradeEstimates::BookMatch(const std::string& code, const std::string&, double price, int lots,
                                double& amountOut, const std::string& key) {
    const std::optional<ProdCodeInfo> p = refs_.FindProd(code);
    if (!p) return false;
    double f = 0.0;
    double b = 0.0;
    EstimateMatchAmounts(*p, price, lots, f, b);
    amountOut = f;
    CSessionData::Lock lock = data_.Acquire();
    const double a = TakeOpenShare(key, lots);
    data_.localBalance -= b;
    data_.localAvailable -= b + f - a;
    data_.localFrozen -= a;
    return true;
}

}  // namespace trading
