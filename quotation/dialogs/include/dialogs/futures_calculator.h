// The futures calculator ("期货计算器"): margins, fee, amounts, net profit and its rate, the
// break-even close price and the prices of a minimum profit and a maximum stop-loss, for opening
// and closing one futures position with a fee item of the settings.
#pragma once

#include <memory>
#include <optional>

#include "common/ui/base_dialog.h"
#include "dialogs/futures_fee_settings.h"

inline constexpr ui::UINT kFuturesCalcDialogId = 10186;

enum FuturesCalcControl : int {
    kFuturesOpenPrice = 10342,
    kFuturesClosePrice = 10343,
    kFuturesQuantity = 10344,
    kFuturesItems = 10340,
    kFuturesLong = 10307,
    kFuturesShort = 10324,
    kFuturesModify = 10323,
    kFuturesAdd = 10430,
    kFuturesDelete = 10431,
    kFuturesProfitLoss = 10433,
    kFuturesClear = 5,
    kFuturesOpenMargin = 10325,
    kFuturesCloseMargin = 10326,
    kFuturesFee = 10327,
    kFuturesOpenAmount = 10328,
    kFuturesCloseAmount = 10329,
    kFuturesNetProfit = 10330,
    kFuturesProfitRate = 10331,
    kFuturesBreakEven = 10332,
    kFuturesMinimumProfitPrice = 10333,
    kFuturesMaximumLossPrice = 10334,
};

struct FuturesInputs {
    float openPrice = 0;
    float closePrice = 0;
    float quantity = 0;  // lots
    bool shortSide = false;
    float minimumProfit = 0;  // percent of the open price
    float maximumLoss = 0;
};

// Amounts in yuan. The prices have no value without lots or lot size; the rate none when the
// capital used is 0.
struct FuturesResults {
    float openMargin = 0, closeMargin = 0, fee = 0, openAmount = 0, closeAmount = 0, netProfit = 0;
    std::optional<float> profitRate;
    std::optional<float> breakEven, minimumProfitPrice, maximumLossPrice;
};

FuturesResults ComputeFuturesResults(const FuturesInputs& in, const CFSItem& item);

class CDlgFuturesCalc : public CTavBaseDialog {
  public:
    // The settings of `path` (the program's Setting\FuturesCalc.ini by default).
    explicit CDlgFuturesCalc(ui::Window* parent = nullptr, std::string path = CFSItemArray::DefaultPath());
    ~CDlgFuturesCalc() override;

    CFSItemArray& Settings() { return *settings_; }
    const FuturesResults& Results() const { return results_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;

  private:
    DECLARE_MESSAGE_MAP()
    void FillItemList();
    // False (and "计算失败") when no item is selected.
    bool Calculate();
    void ShowResults();
    void OnClear();
    void OnLong();
    void OnShort();
    void OnItemChange();
    void OnModify();
    void OnAdd();
    void OnDelete();
    void OnProfitLoss();

    std::unique_ptr<CFSItemArray> settings_;
    FuturesInputs inputs_;
    FuturesResults results_;
};
