// The order entry panel: instrument with its five-level book, price limits and holdings; mode,
// direction, open/close, price, lots and instruction; the maximum lots and the risk degree; and
// the submission with its checks and confirmations. It lives in the upper-left tab panel and can
// float as a window of its own.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "trading/notices.h"
#include "trading/orders/confirm_dialog.h"
#include "trading/orders/order_assembly.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/code_combo.h"
#include "trading/shell/owner_buttons.h"
#include "trading/shell/price_edit.h"

namespace trading::orders {

enum OrderPanelControl : int {
    kInstrumentCombo = 1018,
    kModeDefer = 1051,
    kModeDelivery = 1052,
    kModeMiddle = 1053,
    kBuyRadio = 1054,
    kSellRadio = 1055,
    kOpenRadio = 1056,
    kCloseRadio = 1057,
    kDirectionCombo = 1005,
    kOffsetCombo = 1012,
    kOffsetCheck = 1010,
    kLotsEdit = 1324,
    kMaxLots = 1029,
    kPriceEdit = 1313,
    kFollowSwitch = 1013,
    kUpperLimit = 1019,
    kLowerLimit = 1032,
    kHoldingsLabel = 1025,
    kHoldingsValue = 1030,
    kInstructionLabel = 1384,
    kInstructionCombo = 1385,
    kSubmitButton = 1017,
    kPreOrderButton = 1038,
    kRiskButton = 1271,
    kAccountStrip = 1311,
    kFundsText = 1028,
    kSortButton = 1042,
    kModeLabel = 1027,
};
// The five ask and five bid price buttons and lot labels, level 1 first.
inline constexpr int kAskPriceIds[5] = {1065, 1041, 1046, 1050, 1061};
inline constexpr int kBidPriceIds[5] = {1066, 1043, 1047, 1058, 1062};
inline constexpr int kAskLotIds[5] = {1063, 1039, 1044, 1048, 1059};
inline constexpr int kBidLotIds[5] = {1064, 1040, 1045, 1049, 1060};

inline constexpr ui::UINT kMsgFloatPanel = 1140;
inline constexpr ui::UINT kMsgShowDeferModeChanged = 1141;

// The risk button's colours for a grade: background and the inverted text.
struct RiskColours {
    ui::COLORREF back;
    ui::COLORREF text;
};
RiskColours RiskGradeColours(const std::string& grade);

class CTradeDlg : public shell::CBaseDialog {
  public:
    CTradeDlg();
    ~CTradeDlg() override;
    bool CreatePanel(ui::Window* parent);
    static ui::DialogTemplate Template();

    // The host's instrument: selected when a combo item matches it without letter case.
    void SelectInstrument(const std::string& code);
    void FloatPanel();
    void DockPanel();
    // Command 1114 after the question: the panes of the main splitter swap sides and the side
    // is stored.
    void SwitchPosition();
    bool IsFloating() const { return floating_; }

    // What the choices make now.
    std::string SelectedInstrument() const;
    std::string ExchCode() const;
    std::string Instruction() const;
    std::string PriceText() const;
    std::string LotsText() const;
    // The message of the first input check that fails, or empty.
    std::string InputError() const;
    shell::CScrollEditEx& LotsEdit() { return lots_; }
    shell::CScrollEditEx& PriceEdit() { return price_; }
    void CalcMaxLots();
    // The submission; false when nothing was sent.
    bool SubmitOrder();
    void ShowRiskDegree(const std::string& degree, const std::string& grade);
    const std::string& RiskCaption() const { return riskCaption_; }
    RiskColours RiskButtonColours() const { return riskColours_; }

    // Runs the instrument change as a selection in the combo does.
    void OnInstrumentChange();
    void OnQuotation(const std::string& instrument);
    void OnClosePosition(const std::string& instrument, bool isLong);
    void OnSellStorage(const std::string& instrument);
    void SetDirection(bool buy);
    void SetOpen(bool open);
    void SetMode(DeferMode mode);
    void SetFollowMarket(bool on);
    bool FollowMarket() const;

    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The order send; tests replace it (the session's SendOrder with notices by default).
    static int (*sendOrder)(const ConfirmOrderLine& line);

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}

  private:
    void FillInstruments();
    void ApplyDefaultPrice();
    double DefaultPrice() const;
    void ShowBook();
    void ShowHoldings();
    void UpdateSubmitCaption();
    void FillInstructions();
    void OnInstructionChange();
    void ShowModeRow(bool shown);
    void Register(bool add);
    void StartRiskQuery();
    void TakeBookPrice(int id);
    void OpenPreOrder();
    DeferMode Mode() const;
    bool Buy() const;
    bool Open() const;

    shell::CDataComb instruments_;
    shell::CDataComb instructions_;
    shell::CScrollEditEx lots_;
    shell::CScrollEditEx price_;
    shell::CGuiColorButton bookButtons_[10];
    shell::CGuiColorButton riskButton_;
    ui::Font riskFont_;
    bool floating_ = false;
    ui::HWND savedParent_ = 0;
    bool modeRowShown_ = true;
    std::atomic<bool> riskRunning_{false};
    bool warningOpen_ = false;
    bool registered_ = false;
    bool holdingsWide_ = false;
    std::string riskCaption_;
    RiskColours riskColours_{ui::RGB(255, 255, 255), ui::RGB(0, 0, 0)};
    std::thread riskThread_;
};

}  // namespace trading::orders
