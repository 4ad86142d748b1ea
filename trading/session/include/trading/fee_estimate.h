// Local estimates of what an order costs or frees (fees, goods value, margin, the margin and
// profit released by closing, the deferred-delivery trial price), and the running fund figures
// that orders, cancels and deals move between two account refreshes.
#pragma once

#include <string>

#include "trading/packet.h"

namespace trading {

class CSessionData;
class CReferenceData;
class TradeSettings;
class SystemParams;
struct ProdCodeInfo;
struct QuotationInfo;

// Columns 4 (fee mode), 5 and 6 (rate as decimal text) of a fee-rate row; all empty when no row
// matched.
struct FareRow {
    std::string mode;
    std::string column5;
    std::string rate;
};

// Two amounts for a number of lots: the branch's and the member's.
struct AmountPair {
    double first = 0.0;
    double second = 0.0;
    int lots = 0;
    // first and second, each rounded to 2 decimals, added.
    double Sum() const;
    // Sum shared out per lot, rounded up to 2 decimals, times the lots (Sum without lots).
    double SumByLot() const;
};

// An amount taken for a number of lots, to be shared out as lots are closed or cancelled.
struct SplitShare {
    double amountA = 0.0;
    double amountB = 0.0;
    double amountC = 0.0;
    int totalLots = 0;
    int lotsLeft = 0;
    // The share of n lots; true when no lots are left afterwards.
    bool Take(int n, double& share);
};

// The two fee-rate lists of transaction 2040: list 1 the branch's, list 2 the member's.
struct FareLists {
    ArrayListMsg branch;  // alm_b_fare_list
    ArrayListMsg member;  // alm_m_fare_list
};

// The amount of one fee-rate row: rate × trade amount (mode "1"), × lots × unit quantity ("2"),
// × lots ("3"); 0 for an empty rate or another mode. Rounded to 2 decimals.
double FareRowAmount(const ProdCodeInfo& instrument, double unitQuantity, double tradeAmount,
                     const FareRow& row, int lots);
AmountPair MakeAmountPair(const ProdCodeInfo& instrument, double unitQuantity, double tradeAmount,
                          int lots, const FareRow& branchRow, const FareRow& memberRow);

// The estimates and the running fund figures over the session's data.
class CTradeEstimates {
  public:
    CTradeEstimates(CSessionData& data, CReferenceData& refs, TradeSettings& settings,
                    SystemParams& params);

    // The first row of fare list 1 or 2 whose column 0 is the instrument's code and column 2 the
    // fare type.
    FareRow FindFareRow(const ProdCodeInfo& instrument, const std::string& fareType,
                        int list) const;

    double EstimateFee(const ProdCodeInfo& instrument, const std::string& exchCode, double price,
                       int lots);
    // Funds the order ties up (positive) or brings in (spot sell); with a key, the amount is
    // kept in the open splits to be released lot by lot.
    double EstimateMargin(const ProdCodeInfo& instrument, const std::string& exchCode, double price,
                          int lots, const std::string& key);
    void EstimateMatchAmounts(const ProdCodeInfo& instrument, double price, int lots,
                              double& margin, double& fee);
    // Values closing `lots` lots of one side of the instrument's forward position: the released
    // margin is added to pair.second, the profit returned in `profit`.
    void EstimateClose(const std::string& prodCode, double price, int lots, double measureUnit,
                       bool isLong, AmountPair& pair, double& profit);
    double TakeSplitShare(const std::string& key, int lots);
    double TakeCountedShare(const std::string& key);
    double DeferDeliveryTestPrice(const std::string& prodCode);

    // The first non-zero of last, lastSettle, lastClose, divided by the price scale.
    double ReferencePrice(const QuotationInfo& quotation) const;
    // The quotation's average price (2 decimals), or the trial price when it has none.
    double AveragePriceOr(const std::string& prodCode);

    // Running fund figures. Each fails (false, nothing changed) for an unknown instrument.
    bool FreezeForOrder(const std::string& prodCode, const std::string& exchCode, double price,
                        int lots, bool freeze, const std::string& key);
    bool ReleaseOnCancel(const std::string& prodCode, int lots, const std::string& key);
    double TakeOpenShare(const std::string& key, int lots);
    bool BookMatch(const std::string& prodCode, const std::string& side, double price, int lots,
                   double& amountOut, const std::string& key);

  private:
    AmountPair Pair(const ProdCodeInfo& p, const std::string& fareType, double amount, int lots,
                    double unit) const;

    CSessionData& data_;
    CReferenceData& refs_;
    TradeSettings& settings_;
    SystemParams& params_;
};

}  // namespace trading
