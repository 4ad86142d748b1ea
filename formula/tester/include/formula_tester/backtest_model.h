// The settings of a trading-system backtest: five section records (formula, model, buy rules,
// exit rules, optimisation ranges) with their archive forms, and the backtest values shared by
// the whole library (fee rate, capital, period dates).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "formula/select_condition.h"

namespace base {
class Archive;
}
class CExpression;
class CMapVariabile;
class StockUserInfo;
class TExchCaclResult;

// The kind byte of a section record.
enum class ExchHeadKind : uint8_t {
    kFormula = 1,
    kModel = 2,
    kBuy = 3,
    kSell = 4,
    kOptimize = 5,
};

// The base of the five sections. The kind is fixed by each record's constructor.
class TExchHead {
  public:
    explicit TExchHead(ExchHeadKind kind) : kind_(kind) {}
    virtual ~TExchHead() = default;
    TExchHead(const TExchHead&) = default;
    TExchHead& operator=(const TExchHead&) = default;

    // Reads or writes the record's archive form; a short or damaged stream throws
    // base::ArchiveException.
    virtual void Serialize(base::Archive& ar) = 0;
    ExchHeadKind GetKind() const { return kind_; }

  private:
    ExchHeadKind kind_;
};

// Analysis period codes of a backtest (the formula engine's period numbers).
inline constexpr int32_t kBacktestDayPeriod = 6;

// The formula being backtested.
class TExchExp final : public TExchHead {
  public:
    TExchExp() : TExchHead(ExchHeadKind::kFormula) {}
    // The kind byte only: the stored settings keep the formula by name (SerializeFormula).
    void Serialize(base::Archive& ar) override;

    CExpression* formula = nullptr;  // not owned: the formula table's
    int32_t periodCode = kBacktestDayPeriod;
    int32_t exactExRights = 1;  // "精确除权"
};

// Turns a stored instrument key into the host's record; null drops the entry.
using InstrumentLoader = std::function<StockUserInfo*(const CodeInfo& key)>;

// The backtest model: instruments, capital and the whole-market limits.
class TExchModel final : public TExchHead {
  public:
    TExchModel() : TExchHead(ExchHeadKind::kModel) {}
    TExchModel(const TExchModel& other);
    TExchModel& operator=(const TExchModel& other);

    // Writes the fee rate of the backtest values; reading sets it.
    void Serialize(base::Archive& ar) override;
    bool IsSingleInstrument() const { return singleInstrument != 0; }

    int32_t singleInstrument = 1;  // 1 "单股票测试", 0 "全市场测试"
    int16_t maxHeld = 30;          // "限制最多同时持有"
    int32_t buyAll = 1;            // "全部买入"
    int16_t maxBuysPerBar = 10;    // "最多同时买入"
    int32_t randomChoice = 1;      // "随机买入" (1) or "按指标数值排序" (0); stored only
    int32_t descending = 0;        // "从大到小" (1) or "从小到大" (0); stored only
    SingleSelCondition selection;  // stored only
    double capital = 100000.0;     // "每只股票投入资金"
    InstrumentLoader loader;       // used while reading; not copied into the archive
    std::vector<StockUserInfo*> instruments;  // the host's records
};

// Operators of the buy condition.
enum BuyOperator : uint8_t {
    kBuyAbove = 0,         // "大于"
    kBuyBelow = 1,         // "小于"
    kBuyEqual = 2,         // "等于"
    kBuyBetween = 3,       // "介于"
    kBuyCrossUp = 4,       // "上穿"
    kBuyCrossDown = 5,     // "下破"
    kBuyStayThenUp = 6,    // "维持" … "周期后上穿"
    kBuyStayThenDown = 7,  // "保持" … "周期后下破"
    kBuyCondition = 8,     // a selection formula: the line is the signal
    kBuySystem = 9,        // a trading system: ENTERLONG buys, EXITLONG sells
    kBuyColour = 10,       // a coloured-candle formula: the line is the signal
};

// How the first buy of a position spends.
enum InitialBuyMode : int16_t {
    kBuyAllCash = 0,       // "使用全部资金买入"
    kBuyCashPercent = 1,   // "使用%.f%%资金买入"
    kBuyFixedAmount = 2,   // "投入%.2f元购买"
    kBuyFixedShares = 3,   // "买入%.f股"
};

// How a later buy signal of an open position buys.
enum AddBuyMode : int16_t {
    kAddNothing = 0,   // "不再买入"
    kAddSame = 1,      // "与上一信号等同买入"
    kAddLess = 2,      // "较前一信号减少%.2f%%买入"
    kAddMore = 3,      // "较前一信号增加%.2f%%买入"
};

// The line name of a trading-system formula's buy signal and its sell signal.
inline constexpr const char* kEnterLongLine = "ENTERLONG";
inline constexpr const char* kExitLongLine = "EXITLONG";
// The line name that asks for the formula's first output line.
inline constexpr const char* kFirstLineName = "第1条指标线";

struct BuyCondition {
    uint8_t op = kBuyAbove;
    std::string operand1 = "5";
    std::string operand2 = "5";
};

// The backtest period, the buy condition and the buy amounts.
class TExchBuy final : public TExchHead {
  public:
    TExchBuy() : TExchHead(ExchHeadKind::kBuy) {}
    // Writes the begin and end dates of the backtest values; reading sets them.
    void Serialize(base::Archive& ar) override;
    // Operator 0 and both operands "5"; the line name becomes the last output line's name (an
    // unnamed line puts `defaultLine` back). Nothing without a formula.
    void ResetForFormula(CExpression* formula, const std::string& defaultLine);

    int32_t periodLength = 0;        // calendar days; the capacity of every line buffer
    int32_t excludeForcedClose = 0;  // 1 "不计强制平仓"
    std::string lineName;
    BuyCondition condition;
    int16_t initialMode = kBuyAllCash;
    float initialAmount = 30.0f;
    int16_t addMode = kAddNothing;
    float addPercent = 50.0f;
    int32_t ignoreSignals = 0;
    int16_t ignoreCount = 10;
};

// Exit kinds of a deal (the buy is kDealBuy).
enum DealKind : int16_t {
    kExitAfterBars = 1,
    kExitSellSignal = 3,
    kExitLossStop = 4,
    kExitProfitTarget = 5,
    kExitFallBack = 6,
    kExitSideways = 7,
    kExitEndOfData = 8,
    kDealBuy = 100,
};

// The exit rules; every exit sells the whole position at the bar's close.
class TExchSell final : public TExchHead {
  public:
    TExchSell() : TExchHead(ExchHeadKind::kSell) {}
    void Serialize(base::Archive& ar) override;

    int32_t closeAfterOn = 1;   // "买入%.f周期平仓"
    int32_t profitTargetOn = 0; // "利润达到%.f%%止赢"
    int32_t lossStopOn = 0;     // "亏损达到%.f%%止损"
    int32_t fallBackOn = 0;     // "%d周期内回落亏损达到%d%%平仓"
    int32_t sidewaysOn = 0;     // "%d周期内横盘，振幅低于%d%%平仓"
    float periods = 20.0f;      // N: bars after the buy; the target period of the signal counts
    float targetPercent = 10.0f;
    float lossPercent = 4.0f;
    int16_t fallBackPercent = 4;
    int16_t sidewaysPercent = 4;
    int16_t fallBackBars = 10;
    int16_t sidewaysBars = 20;
};

// One parameter's range of values.
struct ParamRange {
    static constexpr size_t kNameSize = 64;
    char name[kNameSize] = {};  // NUL-terminated, at most 63 bytes
    double minimum = 0;
    double maximum = 0;
    double step = 0;

    // Cuts at a character boundary to 63 bytes.
    void SetName(const std::string& text);
    std::string GetName() const;
    // trunc((maximum - minimum) / step) + 1 (a step of 0 counts as 1); at least 1.
    int64_t ValueCount() const;
    // minimum + k * step, capped at the maximum; the minimum for k < 0.
    double ValueAt(int64_t k) const;
};

// The parameter ranges of an optimisation.
class TExchOptimize final : public TExchHead {
  public:
    // Stored records hold at most this many ranges.
    static constexpr int32_t kMaxCapacity = 64;

    TExchOptimize() : TExchHead(ExchHeadKind::kOptimize) {}
    // Reading refuses (as damaged) a count above the capacity or a capacity above 64.
    void Serialize(base::Archive& ar) override;

    bool IsValid() const;
    // Frees, then n ranges and n selection characters, count 0; false for n < 1.
    bool Allocate(int32_t n);
    void Free();
    int32_t GetCount() const { return count_; }
    int32_t GetCapacity() const { return int32_t(ranges_.size()); }
    void SetCount(int32_t count);
    ParamRange* GetRange(int32_t i);
    const ParamRange* GetRange(int32_t i) const;
    // 'y' optimised, 'n' keeps its value.
    void Select(int32_t i, bool selected);
    bool IsSelected(int32_t i) const;
    int32_t SelectedCount() const;
    // The range index of the k-th selected range, or -1.
    int32_t SelectedIndex(int32_t k) const;
    // The product of the selected ranges' value counts, in 64 bits and saturating; 0 for an
    // invalid record or when nothing is selected.
    int64_t CombinationCount() const;
    // One range per parameter of the table; with `select` every range is optimised and wide
    // ranges are narrowed around the current value. No table frees the record (true); false
    // when a parameter is missing.
    bool InitFromParameters(CMapVariabile* params, bool select);
    bool InitFromFormula(CExpression* formula, bool select);
    // Writes the values of combination `index` into `values` (one per formula parameter);
    // false for an invalid record or index, or too few values.
    bool ApplyCombination(int64_t index, std::vector<double>* values) const;
    bool ApplyCombination(int64_t index, TExchCaclResult* run) const;

  private:
    int32_t count_ = 0;
    std::vector<ParamRange> ranges_;
    std::vector<char> selection_;
};

// The backtest values shared by the library: what the pages set and the archive forms carry.
// A calculation copies them when it starts, so a run never sees them change.
struct BacktestValues {
    double feeRate = 0.0035;      // "手续费率", paid on both sides
    double initialCapital = 0;    // the accepted model's capital
    double sharedCash = 0;        // the whole-market model's pool
    int32_t beginDate = 0;        // yyyymmdd
    int32_t endDate = 0;          // yyyymmdd
    int32_t countForcedCloses = 0;  // 1 when trades closed at the end of the data count
    int32_t flowItemCount = 0;    // the item count of the last flow touched
};
// The process-wide set (the UI thread's).
BacktestValues& GetBacktestValues();

class CNumericValue;
// A formula's parameters in declaration order (the parameter table's order, or its map order
// when it keeps none).
struct FormulaParam {
    std::string name;
    CNumericValue* value = nullptr;
};
std::vector<FormulaParam> GetFormulaParams(CExpression* formula);
std::vector<FormulaParam> GetTableParams(CMapVariabile* params);
// The names of a formula's output lines in order (empty for an unnamed line).
std::vector<std::string> GetOutputLineNames(CExpression* formula);
