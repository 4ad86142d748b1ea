// The deal flow of one instrument in one backtest run: its deals in time order, its cash and
// position, and the counts of its buy signals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"

namespace base {
class Archive;
}
struct BacktestValues;
class TCaclOneStockResult;

// One deal: a buy (kind kDealBuy) or an exit (the exit kinds of backtest_model.h).
struct TDealFlowItem {
    int16_t kind = 0;
    int32_t date = 0;     // yyyymmdd
    double price = 0;     // yuan
    int32_t shares = 0;
    double profit = 0;    // yuan; 0 for a buy
    int32_t bars = 0;     // a buy: bars held so far; an exit: the mean of the buys' bars

    bool IsBuy() const;
    void Serialize(base::Archive& ar);
};

// The text of a deal kind: "买入", "平仓", "卖出", "止损", "止赢", "回落", "横盘", else "其它".
std::string GetDealKindText(int kind);

class TDealFlowStock {
  public:
    TDealFlowStock() = default;
    TDealFlowStock(const TDealFlowStock& other);
    TDealFlowStock& operator=(const TDealFlowStock&) = delete;

    // The six code characters as text (up to the first NUL).
    std::string GetCode() const { return key.GetCode(); }
    TDealFlowItem* LastItem() const { return items.empty() ? nullptr : items.back().get(); }
    // The instrument's statistics (into `record`, or a new zeroed one), from the flow and the
    // run's values.
    std::unique_ptr<TCaclOneStockResult> CalcResult(const BacktestValues& values) const;
    void CalcResult(const BacktestValues& values, TCaclOneStockResult* record) const;
    // The stored form, with the run's values in front.
    void Serialize(base::Archive& ar, const BacktestValues& values);

    CodeInfo key;
    std::string text;  // display text: the instrument's name, or its code
    int32_t sharesHeld = 0;
    double cash = 0;
    std::vector<std::unique_ptr<TDealFlowItem>> items;
    double firstClose = 0;
    double lastClose = 0;
    int32_t barCount = 0;
    int32_t buySignals = 0;
    int32_t targetHits = 0;
    int32_t upAfter5 = 0;
    int32_t upAfter10 = 0;
    int32_t upAfter20 = 0;
    int32_t upAfterN = 0;
    double cost = 0;     // the buys of the open position
    int32_t signals = 0;  // buy and sell signals
    double bestFloating = 0;
    double worstFloating = 0;
};

using DealFlowList = std::vector<std::unique_ptr<TDealFlowStock>>;
