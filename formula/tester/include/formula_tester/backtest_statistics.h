// The statistics of a backtest run: one record per instrument, the run's summary, the run
// entry that keeps them with the parameter values and the deal flows, and the result lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "formula_tester/deal_flow.h"

namespace base {
class Archive;
}
namespace ui {
class ImageList;
class ListCtrl;
}

// Criteria of FindBestRun and of the result columns.
enum RunCriterion : int {
    kCriterionRunIndex = 0,
    kCriterionProfitRate = 1,
    kCriterionAnnualReturn = 2,
    kCriterionWinRate = 3,
    kCriterionTrades = 4,
    kCriterionSuccessRate = 5,
};

// The statistics of one instrument, or (as a summary) of a whole run. Money in yuan, rates in
// percent. The archive form is the fields in order with nothing between them.
class TCaclOneStockResult {
  public:
    TCaclOneStockResult() = default;
    TCaclOneStockResult(const TCaclOneStockResult& other);
    TCaclOneStockResult& operator=(const TCaclOneStockResult&) = delete;

    // Merges another record (sums, weighted win rate, extremes, the date span).
    void Add(const TCaclOneStockResult& other);
    // Rebuilds a summary from its list.
    int Finish(bool singleInstrument);
    double GetCriterion(int criterion) const;
    // Zeroes the own fields; the list stays.
    void ZeroFields();
    // The record alone, or with its list (a summary).
    void SerializeRecord(base::Archive& ar);
    void SerializeWithList(base::Archive& ar);
    // The code characters, or for a summary the count in the first integer.
    std::string GetCode() const { return key.GetCode(); }
    int32_t MergedCount() const;

    CodeInfo key;  // a summary: the first 4 bytes count the merged records, the code is zero
    double netProfit = 0;
    double netProfitRate = 0;
    double grossProfit = 0;
    double grossLoss = 0;
    int32_t trades = 0;
    double winRate = 0;
    double tradesPerYear = 0;
    int32_t winningTrades = 0;
    int32_t losingTrades = 0;
    double largestProfit = 0;
    double largestLoss = 0;
    int32_t mostWinsInRow = 0;
    int32_t mostLossesInRow = 0;
    double averageBars = 0;
    double averageBarsWinners = 0;
    double averageBarsLosers = 0;
    double bestFloating = 0;
    double worstFloating = 0;
    double capital = 0;
    double effectiveInvestment = 0;
    double annualReturn = 0;
    double effectiveAnnualReturn = 0;
    double buyHoldReturn = 0;
    double buyHoldAnnualReturn = 0;
    double tradedAmount = 0;
    double fees = 0;
    int32_t beginDate = 0;
    int32_t endDate = 0;
    int32_t bars = 0;
    double averagePosition = 0;
    double largestPosition = 0;
    double averageShares = 0;
    double largestShares = 0;
    double successRate = 0;
    double buySignals = 0;
    double upAfter5 = 0;
    double upAfter10 = 0;
    double upAfter20 = 0;
    double upAfterN = 0;

    // A summary's per-instrument records, in the order of the flows.
    std::vector<std::unique_ptr<TCaclOneStockResult>> list;

  private:
    void SetMergedCount(int32_t n);
    void CopyFields(const TCaclOneStockResult& other);
};

// One run of a calculation.
class TExchCaclResult {
  public:
    TExchCaclResult() : summary(std::make_unique<TCaclOneStockResult>()) {}
    // A deep copy: parameters, summary with its list, flows.
    TExchCaclResult(const TExchCaclResult& other);
    TExchCaclResult& operator=(const TExchCaclResult&) = delete;

    // The run index for criterion 0, else the summary's value.
    double GetCriterion(int criterion) const;
    // "(5,10.5,20)", or "无参数" without parameter values.
    std::string GetLabel() const;

    int64_t runIndex = 0;
    void* owner = nullptr;
    std::vector<double> params;
    std::unique_ptr<TCaclOneStockResult> summary;
    DealFlowList flows;
};

// The label of parameter values: each "%.2f" without trailing zeros and point, in
// parentheses and joined by ","; empty for no values.
std::string FormatParamLabel(const std::vector<double>& values);

// The engine's image list for the result lists (image 0 losing or selling, 1 winning or
// buying), made on first use.
ui::ImageList* GetResultImageList();

// Result lists.
// Instruments of a run: the summary row ("全市场") then one row per instrument.
void FillResultList(ui::ListCtrl* list, const TCaclOneStockResult* summary,
                    ui::ImageList* images = nullptr);
// The columns of a run list: "参数", "利润率", "年回报", "胜率", "交易数", "成功率".
void SetupRunListColumns(ui::ListCtrl* list);
// Appends one row for a run (its label and its summary's values); item data the run index.
void AppendRunRow(ui::ListCtrl* list, const TExchCaclResult& run);
// The deals of one flow (index in range) or of all flows in date order.
void FillDealList(ui::ListCtrl* list, const DealFlowList& flows, int flowIndex,
                  ui::ImageList* images = nullptr);
