// One run of a backtest: the host computes the formula over each instrument's bars of the
// period; the run walks the bars, checks the buy condition and the exit rules on each bar,
// buys and sells at the bar's close and records every deal in the instrument's deal flow.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "base/text.h"
#include "common/run_log.h"
#include "common/stock_user_info.h"
#include "formula/backtest_request.h"
#include "formula/expression.h"
#include "formula_tester/backtest_engine.h"

namespace {

// HasValue compares with this marker exactly, so a cell has to be passed on unchanged; after
// arithmetic it would pass for a real number.
constexpr double kNoValue = FormulaValueCell::kNoValue;
constexpr int32_t kFirstTradingDate = 19700101;
constexpr int32_t kLastTradingDate = 22000101;
constexpr int32_t kLotShares = 100;

void Report(int line, const std::string& text) {
    AppendErrorReport("RazuruzUdoRav", "ExchCalcMain", line, text);
}

// Both limits are exclusive. A bar outside them is neither bought nor sold on, and SetPriceRange
// ignores its close.
bool TradingDate(const StockDay& bar) {
    const int32_t date = int32_t(bar.date);
    return date > kFirstTradingDate && date < kLastTradingDate;
}

bool HasValue(double v) { return v != kNoValue; }

// The value of an operand on a bar: its line's cell, or the number its text starts with.
double OperandValue(const std::string& text, const FormulaValueCell* cells, int bar) {
    // A line operand without cells gives kNoValue, which makes the comparisons in IsBuy fail
    // instead of comparing with a made-up number.
    if (IsLineOperand(text)) return cells ? cells[bar].value() : kNoValue;
    // Text that does not start with a number gives 0, which counts as a real value in the
    // comparisons.
    return std::atof(text.c_str());
}

// A request with copies of the host's bars and lines, so that the next request cannot change
// what a run still reads.
struct InstrumentData {
    StockUserInfo* stock = nullptr;
    TDealFlowStock* flow = nullptr;
    TCaclTemp request;
    BacktestLineBuffers lines;
    std::vector<StockDay> bars;
    int32_t priceUnit = 1;

    // Fetch sets count[0] to the number of bars it copied, so this is also the size of bars.
    int32_t BarCount() const { return lines.count[0]; }
};

}  // namespace

// The run's operations on the engine's state.
class BacktestRun {
  public:
    // Progress is spread over all runs: with runCount 4 and runIndex 1 this run covers 25 to 50
    // percent. A runCount below 1 is taken as 1, which avoids a division by zero.
    BacktestRun(CExchCalcMain& engine, int64_t runIndex, int64_t runCount)
        : e_(engine), v_(engine.runValues_) {
        const double runs = double(std::max<int64_t>(runCount, 1));
        share_ = 100.0 / runs;
        base_ = double(runIndex) * share_;
    }

    // Fills the request from the sections and allocates its buffers; 0, 100 or 104.
    int Prepare(TCaclTemp* request, BacktestLineBuffers* lines) {
        if (!e_.exp_.formula) {
            Report(__LINE__, "传入数据不正确");
            return kExchNoData;
        }
        const TExchBuy& buy = e_.buy_;
        request->beginDate = v_.beginDate;
        request->endDate = v_.endDate;
        request->capacity = buy.periodLength;
        request->periodCode = e_.exp_.periodCode;
        request->exactExRights = e_.exp_.exactExRights;
        request->formula = e_.exp_.formula;
        // The first line is asked for with an empty name; other names are passed on as they are.
        request->lineName = buy.lineName == kFirstLineName ? std::string() : buy.lineName;
        request->operand1 = buy.condition.operand1;
        request->operand2 = buy.condition.operand2;
        // The buffers get the same length as request->capacity, the limit that IsBuy and
        // GetSellType check before they index a line.
        if (!lines->Allocate(buy.periodLength)) return kExchNoMemory;
        request->lines = lines;
        return 0;
    }

    // Asks the host for one instrument's bars and lines and keeps copies. False when the
    // instrument has no data.
    bool Fetch(TCaclTemp* request, InstrumentData* out) {
        const int answer = e_.host_ ? e_.host_->ComputeLines(request) : kBacktestCopyFailed;
        const BacktestLineBuffers& lines = *request->lines;
        // Without a host the answer is a failure too. At least one bar is required, because the
        // callers later read the last bar at index count - 1.
        if (answer != kBacktestLinesFilled || lines.count[0] < 1 || !request->bars) return false;
        const int32_t n = std::min(lines.count[0], lines.capacity);
        out->bars.assign(request->bars, request->bars + n);
        // An allocation failure leaves this method as an exception, unlike missing data, which
        // returns false and merely skips the instrument.
        if (!out->lines.Allocate(lines.capacity)) throw std::bad_alloc();
        for (int k = 0; k < BacktestLineBuffers::kLineCount; ++k) {
            out->lines.count[k] = std::min(lines.count[k], lines.capacity);
            // The whole capacity is copied, not just the filled count, because IsBuy checks its
            // index against the capacity and not against the counts of the operand lines.
            std::copy(lines.cells[k], lines.cells[k] + lines.capacity, out->lines.cells[k]);
        }
        out->lines.count[0] = n;
        out->request = *request;
        // The copied request still points at the host's bars and the shared buffers, so both
        // pointers are moved to the copies. From here on the request points into *out, which
        // therefore must not be moved or copied.
        out->request.bars = out->bars.data();
        out->request.lines = &out->lines;
        return true;
    }

    bool Stopped() const { return IsCalcState(kCalcStopRequested) != 0; }

    // Bars hold whole-number prices: a close of 1234 with a priceUnit of 100 is 12.34. The bar
    // index must be below BarCount and priceUnit must not be 0.
    double Close(const InstrumentData& d, int bar) const {
        return double(d.bars[size_t(bar)].close) / d.priceUnit;
    }

    // ---- money ----
    double AvailableCash(const TDealFlowStock* flow) const {
        // In a market run the flow is ignored and all instruments draw on one pot, which is why
        // CalcWholeMarket can pass nullptr.
        if (!e_.model_.IsSingleInstrument()) return v_.sharedCash;
        return flow ? flow->cash : 0;
    }
    double GetUsableMoney(const TDealFlowStock* flow) const {
        // Holds back the fee of the coming buy. With cash 10000 and a rate of 0.001, 9990 is
        // usable, and spending it takes 9990 * 1.001 = 9999.99, so the cash does not go below
        // zero.
        return (1 - v_.feeRate) * AvailableCash(flow);
    }
    // how 1: a buy; 2: set; anything else: a sale.
    void ChangeMoney(double amount, int how, TDealFlowStock* flow) {
        auto change = [&](double& cash) {
            if (how == 1)
                cash -= amount * (1 + v_.feeRate);
            else if (how == 2)
                cash = amount;
            else
                cash += amount * (1 - v_.feeRate);
        };
        // In a market run the deal changes both balances, but AvailableCash then reads the shared
        // one. A single-instrument run leaves the shared cash alone.
        if (flow) change(flow->cash);
        if (!e_.model_.IsSingleInstrument()) change(v_.sharedCash);
    }

    // ---- flow state ----
    static int GetHeldBars(const TDealFlowStock* flow) {
        // Gives the bars of the newest buy, so adding to a position restarts the count for the
        // exit rules. Without an open position the result is -1; without a flow it is 0.
        if (!flow) return 0;
        const TDealFlowItem* last = flow->LastItem();
        return last && last->IsBuy() ? last->bars : -1;
    }
    static double GetLastPrice(const TDealFlowStock* flow) {
        // The price of the last deal, whether buy or sale, and not an average over the position.
        // GetSellType tests for the -1 that stands for no deals yet.
        if (!flow) return 0;
        const TDealFlowItem* last = flow->LastItem();
        return last ? last->price : -1;
    }

    // Walks back from the newest deal to the last sale, which covers just the buys of the open
    // position. It has to run before the bar's own deals, so that a buy is first aged on the
    // following bar.
    void UpdateHolding(TDealFlowStock* flow, const InstrumentData& d, int bar) {
        const StockDay& b = d.bars[size_t(bar)];
        for (auto it = flow->items.rbegin(); it != flow->items.rend() && (*it)->IsBuy(); ++it) {
            TDealFlowItem& item = **it;
            item.bars += 1;
            // The extremes are kept per buy and not for the position as a whole: 200 shares bought
            // at 10 with a high of 10.50 give a floating profit of 100.
            flow->bestFloating = std::max(flow->bestFloating, item.shares * (double(b.high) / d.priceUnit - item.price));
            flow->worstFloating = std::min(flow->worstFloating, item.shares * (double(b.low) / d.priceUnit - item.price));
        }
    }

    void SetPriceRange(TDealFlowStock* flow, const InstrumentData& d) {
        const int n = d.BarCount();
        if (n < 1) return;
        if (TradingDate(d.bars.front())) flow->firstClose = Close(d, 0);
        // barCount and lastClose are set together and stay untouched when the last bar has no
        // usable date; the first bar is judged separately.
        if (TradingDate(d.bars[size_t(n - 1)])) {
            flow->barCount = n;
            flow->lastClose = Close(d, n - 1);
        }
    }

    // Looks at later bars to rate the signal, whether or not it leads to a deal. The counters feed
    // the statistics and must not influence buying, since they use prices that are not yet known
    // on bar j.
    void CountBuySignal(TDealFlowStock* flow, const InstrumentData& d, int j) {
        const int n = d.BarCount();
        flow->buySignals += 1;
        const int32_t s = d.bars[size_t(j)].close;
        auto upAfter = [&](int k, int32_t* counter) {
            // A signal too close to the end has no bar to compare with and counts as not risen,
            // although it is already in buySignals.
            if (j + k < n && d.bars[size_t(j + k)].close > s) *counter += 1;
        };
        upAfter(5, &flow->upAfter5);
        upAfter(10, &flow->upAfter10);
        upAfter(20, &flow->upAfter20);
        const TExchSell& sell = e_.sell_;
        // The strict comparison keeps the index inside the bars even for a fraction: with n = 10,
        // j = 5 and periods = 4.5, 10 > 9.5 holds and bar 9 is read.
        if (double(n) > j + double(sell.periods)) {
            const int32_t b = d.bars[size_t(j + int(std::trunc(sell.periods)))].close;
            if (b > s) {
                flow->upAfterN += 1;
                // The rise is measured against the later price, as in the profit target of
                // GetSellType: from 1000 to 1100 is 100 / 1100, about 9.1 percent and not 10.
                if (double(b - s) * 100 / b > sell.targetPercent) flow->targetHits += 1;
            }
        }
    }

    // Turns the buy settings into a number of shares, rounds it down to whole lots and books the
    // deal at the close. Returns 1 if a deal was recorded and 0 if nothing was bought, which
    // CalcWholeMarket uses to decide whether a position is open.
    int BuyStock(TDealFlowStock* flow, const InstrumentData& d, int j, bool first) {
        const StockDay& bar = d.bars[size_t(j)];
        if (!TradingDate(bar) || !flow) return 0;
        const TExchModel& model = e_.model_;
        const TExchBuy& buy = e_.buy_;
        int64_t divisor = 1;
        if (!model.IsSingleInstrument()) {
            // In a market run the initial buy is split by the smaller of the per-bar limit and the
            // instrument count: a limit of 10 with 3 instruments divides by 3. The divisor is kept
            // at 1 or more.
            divisor = model.maxBuysPerBar;
            const int64_t count = int64_t(model.instruments.size());
            if (count > 0 && count < divisor) divisor = count;
            if (divisor < 1) divisor = 1;
        }
        const double c = GetUsableMoney(flow);
        double f = double(bar.close) / d.priceUnit;
        // The price is a divisor below, so a close at or near zero is replaced by 1.
        if (f <= 0.0001) f = 1;
        const double h = c / f;
        double shares = 0;
        const TDealFlowItem* last = flow->LastItem();
        // An addition is sized from the last buy. When an earlier signal bought nothing, the last
        // deal is no buy, and the initial sizing below applies even though first is false.
        if (!first && last && last->IsBuy()) {
            double m = last->shares * last->price;
            // Reads m by reference, so the percentage has to be applied before the call. A last
            // buy of 1000 shares at 10 makes m 10000, which is 800 shares at 12.50; with too
            // little cash the usable money sets the number.
            auto same = [&] { return c > m ? m / f : h; };
            switch (buy.addMode) {
                case kAddNothing: shares = 0; break;
                case kAddSame: shares = same(); break;
                case kAddLess: m *= 1 - buy.addPercent / 100.0; shares = same(); break;
                case kAddMore: m *= 1 + buy.addPercent / 100.0; shares = same(); break;
                default: shares = m / f; break;
            }
        } else {
            const double a = buy.initialAmount;
            switch (buy.initialMode) {
                case kBuyAllCash: shares = double(int64_t(h) / divisor); break;
                // With 100000 usable, 50 percent, a divisor of 2 and a price of 10 this gives 2500
                // shares.
                case kBuyCashPercent: shares = c * a / 100 / double(divisor) / f; break;
                // The cash is compared with the full amount before the division, so a buy can be
                // refused although its divided part would be affordable.
                case kBuyFixedAmount: shares = c < a ? 0 : a / double(divisor) / f; break;
                case kBuyFixedShares: shares = c < f * a ? 0 : a / double(divisor); break;
                default: shares = 0; break;
            }
        }
        // Rounds down to whole lots: 1999 shares become 19 lots or 1900 shares, and anything below
        // 100 shares buys nothing.
        const int64_t lots = int64_t(std::trunc(shares)) / kLotShares;
        if (lots <= 0) return 0;
        const int32_t bought = int32_t(std::min<int64_t>(lots * kLotShares, INT32_MAX / 2));
        auto item = std::make_unique<TDealFlowItem>();
        item->kind = kDealBuy;
        item->date = int32_t(bar.date);
        item->price = f;
        item->shares = bought;
        flow->items.push_back(std::move(item));
        ChangeMoney(f * bought, 1, flow);
        flow->sharesHeld += bought;
        // The cost is kept without fees; SellStock adds the buying fee when it works out the
        // profit.
        flow->cost += f * bought;
        // An addition leaves the held list alone, because the instrument entered it with the first
        // buy.
        if (first) e_.AddHeld(flow->key);
        return 1;
    }

    // Closes the whole position at the bar's close; there are no partial sales. With no shares
    // held it returns 0 and changes nothing, so callers may try a sale after a buy that came to
    // nothing.
    int SellStock(TDealFlowStock* flow, const InstrumentData& d, int j, int kind) {
        const StockDay& bar = d.bars[size_t(j)];
        if (!TradingDate(bar) || !flow || flow->sharesHeld == 0) return 0;
        const double e = double(bar.close) / d.priceUnit;
        const int32_t shares = flow->sharesHeld;
        // The bars of the trade: the mean over the buys of the position being closed.
        int64_t barsSum = 0, buys = 0;
        // This must come before the sale is appended, since the walk stops at the first deal that
        // is not a buy.
        for (auto it = flow->items.rbegin(); it != flow->items.rend() && (*it)->IsBuy(); ++it) {
            barsSum += (*it)->bars;
            ++buys;
        }
        auto item = std::make_unique<TDealFlowItem>();
        item->kind = int16_t(kind);
        item->date = int32_t(bar.date);
        item->price = e;
        item->shares = shares;
        // Both fees are charged here: a cost of 10000, proceeds of 11000 and a rate of 0.001 give
        // 10989 - 10010 = 979. The cost must not be reset before this line.
        item->profit = e * shares * (1 - v_.feeRate) - (1 + v_.feeRate) * flow->cost;
        // Whole-number mean: buys held 5 and 2 bars give 3.
        item->bars = int32_t(barsSum / (buys == 0 ? 1 : buys));
        flow->items.push_back(std::move(item));
        v_.flowItemCount = int32_t(flow->items.size());
        flow->sharesHeld = 0;
        ChangeMoney(e * shares, 0, flow);
        flow->cost = 0;
        e_.RemoveHeld(flow->key);
        return 1;
    }

    // ---- progress ----
    void Progress(double percent) {
        // The host is notified just when the whole percentage changes, not on each bar. The last
        // value lives in the engine and so carries over from run to run.
        const int p = int(percent);
        if (p == e_.lastPercent_) return;
        e_.lastPercent_ = p;
        e_.Notify(kExchProgress, ui::LPARAM(p));
    }

    // buyAll lifts the limit per bar but not the limit on held instruments. Once that is reached,
    // an instrument already held can still be added to while a new one is refused.
    int CanBuyInMarket(const CodeInfo& key, int buys) const {
        const TExchModel& model = e_.model_;
        if (!model.buyAll && buys >= model.maxBuysPerBar) return 0;
        if (int(e_.held_.size()) < model.maxHeld) return 1;
        return e_.IsHeld(key) ? 1 : 0;
    }

    // CalcStatistics reports a stop and a failure alike as false, so the stop state is asked for
    // to tell them apart.
    int Statistics() {
        if (e_.CalcStatistics()) return 0;
        return Stopped() ? kExchStopped : kExchStatisticsFailed;
    }

    // Both members refer to the engine's own state, so the engine must outlive the run.
    CExchCalcMain& e_;
    BacktestValues& v_;
    double share_ = 100;
    double base_ = 0;
};

// ---- the buy and exit checks ----

int CExchCalcMain::IsBuy(const TCaclTemp& request, int a) const {
    // An exception is reported and answered with 0, so a bar that cannot be judged gives no buy
    // signal.
    try {
        const BacktestLineBuffers* lines = request.lines;
        if (!lines || a < 0 || a >= request.capacity || a >= lines->capacity) return 0;
        const FormulaValueCell* c0 = lines->cells[0];
        const double x = c0[a].value();
        if (!HasValue(x)) return 0;
        const double m = OperandValue(request.operand1, lines->cells[1], a);
        const double v = OperandValue(request.operand2, lines->cells[2], a);
        switch (buy_.condition.op) {
            case kBuyAbove: return HasValue(m) && x > m;
            case kBuyBelow: return HasValue(m) && x < m;
            case kBuyEqual: return HasValue(m) && std::fabs(x - m) < 0.0001;
            case kBuyBetween: return HasValue(m) && HasValue(v) && x > m && x < v;
            // Both values of the line are compared with the operand of the current bar: 9 then 11
            // crosses 10. If the operand is itself a line, its previous cell is not consulted.
            case kBuyCrossUp:
                return HasValue(m) && a >= 1 && HasValue(c0[a - 1].value()) && x > m && c0[a - 1].value() < m;
            case kBuyCrossDown:
                return HasValue(m) && a >= 1 && HasValue(c0[a - 1].value()) && x < m && m < c0[a - 1].value();
            case kBuyStayThenUp:
            case kBuyStayThenDown: {
                // Here operand 1 is a number of bars and operand 2 the level. Requiring a >= m
                // keeps the look-back below from reaching before bar 0.
                if (!HasValue(m) || !HasValue(v) || a < m) return 0;
                const bool up = buy_.condition.op == kBuyStayThenUp;
                if (up ? !(x >= v) : !(x <= v)) return 0;
                // With m = 3 and the upward case, bars a-1 and a-2 must be below the level and bar
                // a at or above it, so the current bar is one of the three.
                for (int i = 1; i < int(std::trunc(m)); ++i) {
                    const double y = c0[a - i].value();
                    if (!HasValue(y) || (up ? !(y < v) : !(y > v))) return 0;
                }
                return 1;
            }
            case kBuyCondition:
            case kBuySystem:
            // The value is truncated first, so 0.5 is no signal while 1 or -1 is.
            case kBuyColour: return std::trunc(x) != 0;
            default: return 1;
        }
    } catch (const std::exception& ex) {
        Report(__LINE__, base::Format("CExchCalcMain::IsBuy other Exception: %s", ex.what()));
        return 0;
    }
}

// Returns the first exit rule that applies, so the order of the tests decides which kind is
// recorded; -1 means no exit. It does not require an open position, so callers must check that
// themselves. priceUnit_ has to be set to the instrument's unit before the call.
int CExchCalcMain::GetSellType(const TCaclTemp& request, int a) {
    try {
        const BacktestLineBuffers* lines = request.lines;
        if (!lines || !request.bars || a < 0 || a >= request.capacity || a >= lines->count[0]) return -1;
        TDealFlowStock* flow = request.key ? GetFlowFormCode(*request.key) : nullptr;
        const StockDay* bars = request.bars;
        const double unit = priceUnit_ < 1 ? 1 : priceUnit_;
        // For this kind of formula the second line carries the sell signal, and it takes
        // precedence over the exit rules below.
        if (exp_.formula && exp_.formula->GetKind() == 4) {
            const double s = lines->cells[1][a].value();
            if (HasValue(s) && std::trunc(s) != 0) return kExitSellSignal;
        }
        const int held = BacktestRun::GetHeldBars(flow);
        if (sell_.closeAfterOn && double(sell_.periods) <= held) return kExitAfterBars;
        const double c = bars[a].close / unit;
        if (sell_.profitTargetOn) {
            const double b = BacktestRun::GetLastPrice(flow);
            // The gain is taken relative to the current price: bought at 10 and now 12.50 is 20
            // percent, not 25. The loss stop uses the same base, so a fall from 10 to 8 counts as
            // 25 percent.
            if (b != -1 && c != 0 && (c - b) / c > sell_.targetPercent * 0.01) return kExitProfitTarget;
        }
        if (sell_.lossStopOn) {
            const double b = BacktestRun::GetLastPrice(flow);
            if (b != -1 && c != 0 && (c - b) / c < -(sell_.lossPercent * 0.01)) return kExitLossStop;
        }
        const int h = held;
        if (h != -1) {
            // Highest close over the last h bars including this one, in raw units: h = 3 covers a,
            // a-1 and a-2. For h = 0 it gives -1, which the hi > 0 tests below turn into no exit.
            auto highest = [&]() -> double {
                if (h == 0) return -1;
                int32_t hi = bars[a].close;
                for (int i = 1; i < h && a - i >= 0; ++i) hi = std::max(hi, bars[a - i].close);
                return hi;
            };
            // The rule applies while the holding is no older than fallBackBars. Raw prices suffice
            // because the unit cancels out: a high of 1200 and a close of 1080 is a fall of 10
            // percent.
            if (sell_.fallBackOn && a - h >= 0 && h <= sell_.fallBackBars) {
                const double hi = highest();
                if (hi > 0 && (bars[a].close - hi) / hi <= -(sell_.fallBackPercent * 0.01)) return kExitFallBack;
            }
            // Tested on one bar of the holding, when its age equals sidewaysBars. A high of 10.20
            // against a last price of 10 is about 2 percent, so a limit of 3 percent closes the
            // position.
            if (sell_.sidewaysOn && h == sell_.sidewaysBars) {
                const double hi = highest();
                const double b = BacktestRun::GetLastPrice(flow);
                if (hi > 0 && std::fabs((hi / unit - b) / (hi / unit)) < sell_.sidewaysPercent * 0.01)
                    return kExitSideways;
            }
        }
        return -1;
    } catch (const std::exception& ex) {
        Report(__LINE__, base::Format(" other Exception: %s", ex.what()));
        return -1;
    }
}

// Finds the instrument's flow in the current run or creates it with the full starting capital.
// Flows are held by pointer, so the returned address stays valid when later flows are appended.
// Callers must expect nullptr.
TDealFlowStock* CExchCalcMain::GetFlowFormCode(const CodeInfo& key) {
    try {
        TExchCaclResult* run = FindRun(-1);
        if (!run) return nullptr;
        // Flows are keyed by the whole key: the same code in two markets is two instruments.
        for (const auto& flow : run->flows)
            if (std::memcmp(&flow->key, &key, sizeof key) == 0) return flow.get();
        auto flow = std::make_unique<TDealFlowStock>();
        flow->key = key;
        const StockUserInfo* stock = host_ ? host_->LoadInstrument(key) : nullptr;
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end.
        const std::string name = stock ? std::string(stock->name, strnlen(stock->name, sizeof stock->name)) : "";
        flow->text = name.empty() ? key.GetCode() : name;
        flow->cash = model_.capital;
        runValues_.flowItemCount = 0;
        run->flows.push_back(std::move(flow));
        return run->flows.back().get();
    } catch (const std::exception& ex) {
        Report(__LINE__, base::Format("CExchCalcMain::GetFlowFormCode other Exception: %s", ex.what()));
        return nullptr;
    }
}

// ---- the single-instrument backtest ----

int CExchCalcMain::CalcSingleStocks(int64_t runIndex, int64_t runCount) {
    BacktestRun run(*this, runIndex, runCount);
    TCaclTemp request;
    BacktestLineBuffers lines;
    if (const int r = run.Prepare(&request, &lines); r != 0) return r;
    const int n = GetInstrumentCount();
    const TExchBuy& buy = buy_;
    for (int i = 0; i < n; ++i) {
        if (run.Stopped()) return kExchStopped;
        StockUserInfo* stock = model_.instruments[size_t(i)];
        if (!stock) continue;
        TDealFlowStock* flow = GetFlowFormCode(stock->codeInfo);
        if (!flow) continue;
        request.key = &stock->codeInfo;
        InstrumentData d;
        const bool has = run.Fetch(&request, &d);
        // A stop may arrive while the host computes, so it is checked before the answer is used.
        if (run.Stopped()) return kExchStopped;
        if (!has) continue;
        d.request.key = &flow->key;
        d.priceUnit = host_ ? std::max(1, host_->PriceUnit(stock->codeInfo.marketType)) : 1;
        // GetSellType reads the unit from this member and not from d, so it has to follow the
        // instrument.
        priceUnit_ = d.priceUnit;
        bool holding = false;
        int counter = 0;
        int32_t signals = 0;
        run.SetPriceRange(flow, d);
        const int bars = d.BarCount();
        for (int j = 0; j < bars; ++j) {
            if (run.Stopped()) return kExchStopped;
            // Ageing comes first, then the buy, then the exit check. The exit rules therefore see
            // a buy made on this very bar.
            run.UpdateHolding(flow, d, j);
            if (IsBuy(d.request, j)) {
                if (run.Stopped()) return kExchStopped;
                ++signals;
                run.CountBuySignal(flow, d, j);
                // Asks for the price of one lot. A signal without that money is still counted but
                // changes neither counter nor holding.
                if (run.GetUsableMoney(flow) >= run.Close(d, j) * 100) {
                    if (counter == 0) {
                        counter = 1;
                        run.BuyStock(flow, d, j, true);
                    } else {
                        ++counter;
                        // counter numbers the buy signals since the last exit signal. With
                        // ignoreSignals on and ignoreCount 3, the second is skipped while the
                        // third and later ones add to the position.
                        if (!buy.ignoreSignals || counter >= buy.ignoreCount) run.BuyStock(flow, d, j, false);
                    }
                    holding = true;
                }
            }
            const int k = GetSellType(d.request, j);
            if (k > 0) {
                if (run.Stopped()) return kExchStopped;
                ++signals;
                // An exit signal restarts the count even when nothing is held, so the next
                // affordable signal is treated as a first buy.
                counter = 0;
                if (holding) {
                    run.SellStock(flow, d, j, k);
                    holding = false;
                }
            }
            const double perInstrument = run.share_ / n;
            run.Progress(run.base_ + i * perInstrument + std::trunc(j * perInstrument / bars));
        }
        if (run.Stopped()) return kExchStopped;
        // A position still open is closed at the last bar, so that its result reaches the
        // statistics.
        if (holding) run.SellStock(flow, d, bars - 1, kExitEndOfData);
        flow->signals = signals;
        run.Progress(run.base_ + (i + 1) * run.share_ / n);
    }
    return run.Statistics();
}

// ---- the whole-market model ----

int CExchCalcMain::CalcWholeMarket(int64_t runIndex, int64_t runCount) {
    BacktestRun run(*this, runIndex, runCount);
    TCaclTemp request;
    BacktestLineBuffers lines;
    if (const int r = run.Prepare(&request, &lines); r != 0) return r;
    held_.clear();
    const int n = GetInstrumentCount();
    // Each InstrumentData is held by pointer because its request points into it; growing the
    // vector must not move it.
    std::vector<std::unique_ptr<InstrumentData>> kept;
    for (int i = 0; i < n; ++i) {
        if (run.Stopped()) return kExchStopped;
        StockUserInfo* stock = model_.instruments[size_t(i)];
        if (!stock) continue;
        request.key = &stock->codeInfo;
        auto d = std::make_unique<InstrumentData>();
        const bool has = run.Fetch(&request, d.get());
        TDealFlowStock* flow = GetFlowFormCode(stock->codeInfo);
        if (has && flow) {
            d->stock = stock;
            d->flow = flow;
            d->request.key = &flow->key;
            d->priceUnit = host_ ? std::max(1, host_->PriceUnit(stock->codeInfo.marketType)) : 1;
            run.SetPriceRange(flow, *d);
            kept.push_back(std::move(d));
        }
        // Loading takes the first 30 percent of the run's share, and the walk over the dates takes
        // the rest.
        run.Progress(run.base_ + 0.3 * i * run.share_ / n);
    }
    if (kept.empty()) return kExchNoData;

    // The instruments step together by date: bar j of one instrument meets the bars of the
    // others of the same date, whatever their first dates are.
    std::vector<int32_t> dates;
    for (const auto& d : kept)
        for (int j = 0; j < d->BarCount(); ++j) dates.push_back(int32_t(d->bars[size_t(j)].date));
    std::sort(dates.begin(), dates.end());
    // unique removes neighbours only, so it needs the sorted order. Dates 1, 2, 4 and 2, 3 become
    // the steps 1, 2, 3, 4.
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());

    const size_t m = kept.size();
    // position is 0 without a holding and otherwise counts the buy signals of the open position;
    // cursor is the next bar of each instrument not yet stepped over.
    std::vector<int> action(m, 0), position(m, 0), signals(m, 0), cursor(m, 0);
    // Negative, so it cannot be confused with the exit kinds, which are positive here.
    constexpr int kActionBuy = -100;
    const TExchBuy& buy = buy_;
    for (size_t step = 0; step < dates.size(); ++step) {
        const int32_t date = dates[step];
        // Gives -1 when the instrument has no bar on this date; its cursor then waits. This relies
        // on strictly ascending dates within an instrument.
        auto barOf = [&](size_t k) -> int {
            const InstrumentData& d = *kept[k];
            const int j = cursor[k];
            return j < d.BarCount() && int32_t(d.bars[size_t(j)].date) == date ? j : -1;
        };
        // The first pass only decides. Nothing is traded until all instruments are judged, so the
        // decisions of a date rest on the same shared cash.
        for (size_t k = 0; k < m; ++k) {
            if (run.Stopped()) return kExchStopped;
            action[k] = 0;
            const int j = barOf(k);
            if (j < 0) continue;
            InstrumentData& d = *kept[k];
            priceUnit_ = d.priceUnit;
            run.UpdateHolding(d.flow, d, j);
            const int x = GetSellType(d.request, j);
            if (x > 0) {
                ++signals[k];
                action[k] = x;
            }
            if (IsBuy(d.request, j)) {
                ++signals[k];
                run.CountBuySignal(d.flow, d, j);
                // Replaces an exit found on the same bar, so a buy signal wins. The test asks for
                // the price of one share; BuyStock settles whether a full lot is possible.
                if (run.GetUsableMoney(nullptr) >= run.Close(d, j)) action[k] = kActionBuy;
            }
        }
        // The second pass trades in instrument order: earlier buys leave less cash for later ones,
        // and earlier sales free cash and places.
        int buys = 0;
        for (size_t k = 0; k < m; ++k) {
            if (run.Stopped()) return kExchStopped;
            const int j = barOf(k);
            if (j < 0) continue;
            InstrumentData& d = *kept[k];
            priceUnit_ = d.priceUnit;
            if (action[k] == kActionBuy) {
                if (run.CanBuyInMarket(d.flow->key, buys)) {
                    if (position[k] == 0) {
                        // The position opens only if shares were really bought, while the attempt
                        // uses up one of the bar's buys either way.
                        if (run.BuyStock(d.flow, d, j, true)) position[k] = 1;
                        ++buys;
                    } else {
                        // Buy signals of an open position are counted as in the
                        // single-instrument backtest, so the ignore count can be reached.
                        ++position[k];
                        if (!buy.ignoreSignals || position[k] >= buy.ignoreCount) {
                            run.BuyStock(d.flow, d, j, false);
                            ++buys;
                        }
                    }
                }
            } else if (action[k] > 0 && position[k] != 0) {
                run.SellStock(d.flow, d, j, action[k]);
                position[k] = 0;
            }
            // The cursor moves after both passes have used the bar, and just for instruments that
            // had one on this date.
            ++cursor[k];
        }
        run.Progress(run.base_ + run.share_ * (0.3 + 0.7 * double(step + 1) / double(dates.size())));
    }
    for (size_t k = 0; k < m; ++k) {
        InstrumentData& d = *kept[k];
        d.flow->signals = signals[k];
        priceUnit_ = d.priceUnit;
        // What is still held is sold at the instrument's own last bar, which may lie before the
        // last step.
        if (d.flow->sharesHeld > 0) run.SellStock(d.flow, d, d.BarCount() - 1, kExitEndOfData);
    }
    return run.Statistics();
}
