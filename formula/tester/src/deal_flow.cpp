/*
 * Turns the list of simulated deals of one instrument into its result figures, and writes that
 * list to an archive or reads it back. The calculation walks the deals once in stored order,
 * gathering buys until a closing deal ends the position, then derives rates and averages from the
 * totals. The order therefore matters: wins and losses in a row and position sizes depend on it.
 * Divisors that could be zero are replaced by 1, so an empty list gives zeros for the trade
 * figures rather than a division by zero.
 */
#include "formula_tester/deal_flow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/archive.h"
#include "formula_tester/backtest_model.h"
#include "formula_tester/backtest_statistics.h"

namespace {

// Counts that divide are taken as 1 when they are 0.
double NonZero(double v) { return v == 0 ? 1.0 : v; }

// Years of a run: bars / 250 in single precision, 1 when nearly 0.
double Years(int32_t bars) {
    // 500 bars give 2.0 years. A single bar gives 0.004, still above the limit, so among counts
    // from 0 up only 0 bars is taken as one year.
    const float years = float(bars) / 250.0f;
    return std::fabs(years) < 0.001f ? 1.0 : double(years);
}

}  // namespace

// CalcResult treats any other kind as a closing deal, so a new kind of buy has to be recognised
// here.
bool TDealFlowItem::IsBuy() const { return kind == kDealBuy; }

// The fields must be written and read in the same order. A new field also changes the item size
// that TDealFlowStock::Serialize uses to check the count.
void TDealFlowItem::Serialize(base::Archive& ar) {
    if (ar.IsStoring())
        ar << kind << date << price << shares << profit << bars;
    else
        ar >> kind >> date >> price >> shares >> profit >> bars;
}

// Two kinds share one text, so a kind cannot be recovered from it.
std::string GetDealKindText(int kind) {
    switch (kind) {
        case kExitAfterBars:
        case kExitEndOfData: return "平仓";
        case kExitSellSignal: return "卖出";
        case kExitLossStop: return "止损";
        case kExitProfitTarget: return "止赢";
        case kExitFallBack: return "回落";
        case kExitSideways: return "横盘";
        case kDealBuy: return "买入";
        default: return "其它";
    }
}

// Written by hand because the items are held by unique_ptr and each needs its own copy. A member
// added to the class must be added to this list too, or copies will not carry it over.
TDealFlowStock::TDealFlowStock(const TDealFlowStock& other)
    : key(other.key),
      text(other.text),
      sharesHeld(other.sharesHeld),
      cash(other.cash),
      firstClose(other.firstClose),
      lastClose(other.lastClose),
      barCount(other.barCount),
      buySignals(other.buySignals),
      targetHits(other.targetHits),
      upAfter5(other.upAfter5),
      upAfter10(other.upAfter10),
      upAfter20(other.upAfter20),
      upAfterN(other.upAfterN),
      cost(other.cost),
      signals(other.signals),
      bestFloating(other.bestFloating),
      worstFloating(other.worstFloating) {
    items.reserve(other.items.size());
    for (const auto& item : other.items) items.push_back(std::make_unique<TDealFlowItem>(*item));
}

std::unique_ptr<TCaclOneStockResult> TDealFlowStock::CalcResult(const BacktestValues& values) const {
    auto record = std::make_unique<TCaclOneStockResult>();
    CalcResult(values, record.get());
    return record;
}

// Accumulated fields of the record are reset first, so one record can be filled again. A null
// record is ignored.
void TDealFlowStock::CalcResult(const BacktestValues& values, TCaclOneStockResult* r) const {
    if (!r) return;
    double openInvestment = 0, countedInvestment = 0, openBuys = 0;
    double largestPosition = 0, sharesSum = 0, largestShares = 0;
    double barsSum = 0, barsWinners = 0, barsLosers = 0;
    int32_t winRun = 0, lossRun = 0;
    int lastOutcome = 0;  // 1 a win, -1 a loss, 0 none yet
    r->trades = r->winningTrades = r->losingTrades = 0;
    r->grossProfit = r->grossLoss = r->largestProfit = r->largestLoss = 0;
    r->mostWinsInRow = r->mostLossesInRow = 0;
    r->tradedAmount = r->fees = 0;
    for (const auto& item : items) {
        const double amount = item->price * item->shares;
        r->tradedAmount += amount;
        r->fees += amount * values.feeRate;
        // Several buys may come before one close: buys of 1000 and 500 make an open investment of
        // 1500.
        if (item->IsBuy()) {
            openInvestment += amount;
            countedInvestment += amount;
            openBuys += amount;
            continue;
        }
        // When forced closes do not count, the buys behind this one are taken out of the average
        // position and no trade is recorded. Its amount and fee were already added above.
        if (item->kind == kExitEndOfData && values.countForcedCloses == 0) {
            countedInvestment -= openBuys;
            openBuys = 0;
            continue;
        }
        // A closing deal ends the whole position, whatever number of buys built it, so the sums
        // start again from 0.
        openBuys = 0;
        largestPosition = std::max(largestPosition, openInvestment);
        openInvestment = 0;
        sharesSum += item->shares;
        largestShares = std::max(largestShares, double(item->shares));
        r->trades += 1;
        barsSum += item->bars;
        const double p = item->profit;
        // A profit of exactly 0 goes to the losing side and ends a run of wins.
        if (p > 0) {
            r->grossProfit += p;
            r->winningTrades += 1;
            r->largestProfit = std::max(r->largestProfit, p);
            barsWinners += item->bars;
            // A run is recorded when the outcome flips. For win, win, loss, win the loss stores 2
            // wins and starts a loss run of 1; the last win stores that 1 and starts a new win
            // run.
            if (lastOutcome == -1) {
                r->mostLossesInRow = std::max(r->mostLossesInRow, lossRun);
                winRun = 1;
            } else {
                winRun = lastOutcome == 1 ? winRun + 1 : 1;
            }
            lastOutcome = 1;
        } else {
            r->grossLoss += p;
            r->losingTrades += 1;
            r->largestLoss = std::min(r->largestLoss, p);
            barsLosers += item->bars;
            if (lastOutcome == 1) {
                r->mostWinsInRow = std::max(r->mostWinsInRow, winRun);
                lossRun = 1;
            } else {
                lossRun = lastOutcome == -1 ? lossRun + 1 : 1;
            }
            lastOutcome = -1;
        }
    }
    // The run still open at the last deal has had no flip to record it.
    if (lastOutcome == 1) r->mostWinsInRow = std::max(r->mostWinsInRow, winRun);
    if (lastOutcome == -1) r->mostLossesInRow = std::max(r->mostLossesInRow, lossRun);

    const double trades = NonZero(r->trades);
    const double years = Years(barCount);
    const double capital = NonZero(values.initialCapital);
    r->key = key;
    // The gross loss is a sum of values that are zero or negative, so adding it subtracts the
    // losses.
    r->netProfit = r->grossProfit + r->grossLoss;
    // With a largest position of 10000 and a fee rate of 0.01 this is 10100, the base for the
    // profit rate.
    r->effectiveInvestment = (1 + values.feeRate) * largestPosition;
    const double effective = NonZero(r->effectiveInvestment);
    r->netProfitRate = r->netProfit * 100 / effective;
    r->winRate = r->winningTrades * 100.0 / trades;
    r->tradesPerYear = r->trades / years;
    r->averageBars = barsSum / trades;
    r->averageBarsWinners = barsWinners / NonZero(r->winningTrades);
    r->averageBarsLosers = barsLosers / NonZero(r->losingTrades);
    r->bestFloating = bestFloating;
    r->worstFloating = worstFloating;
    r->capital = values.initialCapital;
    // Yearly figures are plain divisions without compounding: 20 percent over 500 bars becomes 10.
    r->annualReturn = r->netProfitRate / years;
    r->effectiveAnnualReturn = (cash - values.initialCapital) * 100 / (years * effective);
    r->buyHoldReturn = (lastClose - firstClose) * 100 / NonZero(firstClose);
    r->buyHoldAnnualReturn = r->buyHoldReturn / years;
    r->beginDate = values.beginDate;
    r->endDate = values.endDate;
    r->bars = barCount;
    // Counted buys of 3000 over 2 trades with a capital of 10000 give 15 percent.
    r->averagePosition = (countedInvestment / trades) * 100 / capital;
    r->largestPosition = largestPosition * 100 / capital;
    r->averageShares = sharesSum / trades;
    r->largestShares = largestShares;
    // The signal figures are percentages of buy signals, not of trades.
    const double signalCount = NonZero(buySignals);
    r->successRate = targetHits * 100.0 / signalCount;
    r->buySignals = buySignals;
    r->upAfter5 = upAfter5 * 100.0 / signalCount;
    r->upAfter10 = upAfter10 * 100.0 / signalCount;
    r->upAfter20 = upAfter20 * 100.0 / signalCount;
    r->upAfterN = upAfterN * 100.0 / signalCount;
}

void TDealFlowStock::Serialize(base::Archive& ar, const BacktestValues& values) {
    if (ar.IsStoring()) {
        ar << values.flowItemCount << values.initialCapital << values.countForcedCloses
           << values.sharedCash;
        ar << std::string(key.code, sizeof key.code) << key.marketType << text << sharesHeld << cash
           << firstClose << lastClose << barCount << buySignals << targetHits << upAfter5
           << upAfter10 << upAfter20 << upAfterN << cost << signals << bestFloating
           << worstFloating;
        ar << int32_t(items.size());
        for (const auto& item : items) item->Serialize(ar);
        return;
    }
    // Reading takes the stored run values in place of the caller's.
    BacktestValues stored;
    // These are read to move the archive past them; the local copy is dropped on return and the
    // values passed in stay unchanged.
    ar >> stored.flowItemCount >> stored.initialCapital >> stored.countForcedCloses >>
        stored.sharedCash;
    std::string code;
    ar >> code >> key.marketType >> text >> sharesHeld >> cash >> firstClose >> lastClose >>
        barCount >> buySignals >> targetHits >> upAfter5 >> upAfter10 >> upAfter20 >> upAfterN >>
        cost >> signals >> bestFloating >> worstFloating;
    // A short code is padded with zeros and a long one is cut, so the array need not end in a
    // zero.
    std::memset(key.code, 0, sizeof key.code);
    std::memcpy(key.code, code.data(), std::min(code.size(), sizeof key.code));
    int32_t n = 0;
    ar >> n;
    // Tested before the cast below, which would turn -1 into a huge unsigned count.
    if (n < 0) throw base::ArchiveException(base::kArchiveBadSchema);
    ar.CheckCount(uint64_t(n), 30);  // an item is 30 bytes
    // The old items go only once the count has been accepted, though the fields above have already
    // been replaced by then.
    items.clear();
    items.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<TDealFlowItem>();
        item->Serialize(ar);
        items.push_back(std::move(item));
    }
}
