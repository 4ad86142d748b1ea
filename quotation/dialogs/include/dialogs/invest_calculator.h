// The spot investment calculator ("现货计算器"): the cost, the fees and the profit of one spot
// position, and the price after ex-rights and ex-dividend. One modeless instance for the program;
// the fee rate and the minimum fee are remembered in the application profile.
#pragma once

#include <string>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kInvestCalcDialogId = 10090;

enum InvestCalcControl : int {
    kInvestCode = 10230,
    kInvestQuantity = 10231,
    kInvestFeeRate = 10232,
    kInvestBuyPrice = 10233,
    kInvestSellPrice = 10234,
    kInvestBreakEven = 10235,
    kInvestInvested = 10236,
    kInvestBonusShares = 10237,
    kInvestDividend = 10238,
    kInvestRightsShares = 10239,
    kInvestRightsPrice = 10240,
    kInvestBasePrice = 10241,
    kInvestExRights = 10242,
    kInvestMinimumFee = 10243,
    kInvestReturned = 10043,
    kInvestTotalFees = 10044,
    kInvestProfit = 10045,
    kInvestProfitRatio = 10046,
    kInvestReset = 10301,
    kInvestSystemCalculator = 10322,
};

// What the user enters; amounts are single precision as the calculator shows them.
struct InvestInputs {
    int quantity = 0;
    std::string feeRateText = "5.5";  // per mille, as typed
    float minimumFee = 0;
    float buyPrice = 0;
    float sellPrice = 0;
    float bonusShares = 0;   // per share
    float dividend = 0;      // per share
    float rightsShares = 0;  // per share
    float rightsPrice = 0;
    float basePrice = 0;
};

// The result texts, as the read-only fields show them.
struct InvestResults {
    std::string breakEven, invested, returned, totalFees, profit, ratio, exRights;
};

// The fee rate text as a fraction ("5.5" -> 0.0055); text that is no number gives 0.
float InvestFeeRate(const std::string& text);
// One trade's fee: quantity x price x rate, at least the minimum fee (compared at five decimals).
float InvestFee(int quantity, float price, float rate, float minimumFee);
// The sell price at which buying and selling costs nothing; 0 without a quantity or at 1000‰.
float InvestBreakEvenPrice(int quantity, float buyPrice, float rate, float minimumFee);
InvestResults ComputeInvestResults(const InvestInputs& in);

class CDlgInvestCalc : public CTavBaseDialog {
  public:
    // Creates the window modeless over parent, centred on it. `slot` (may be null) is set to null
    // when the window is gone; the object deletes itself then.
    CDlgInvestCalc(ui::Window* parent, ui::Window** slot);

    const InvestInputs& Inputs() const { return inputs_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool PreTranslateMessage(ui::MSG* pMsg) override;

  private:
    DECLARE_MESSAGE_MAP()
    void Calculate();
    void OnReset();
    void OnSystemCalculator();
    void OnCodeKillFocus();
    bool ReadControls();
    ui::LRESULT OnWizardResult(ui::WPARAM wParam, ui::LPARAM lParam);

    InvestInputs inputs_;
    std::string code_;
    ui::Window** slot_ = nullptr;
    bool reading_ = false;
};
