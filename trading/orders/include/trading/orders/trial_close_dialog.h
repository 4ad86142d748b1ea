// "平仓试算": what closing part of a deferred position would cost and leave, asked of the server
// (transaction 4071). It places no order.
#pragma once

#include <optional>
#include <string>

#include "trading/shell/base_dialog.h"
#include "trading/shell/code_combo.h"
#include "trading/shell/price_edit.h"

namespace trading::orders {

inline constexpr int kTrialInstrument = 1091;
inline constexpr int kTrialCloseType = 1092;
inline constexpr int kTrialPrice = 1330;
inline constexpr int kTrialLots = 1324;
inline constexpr int kTrialButton = 1158;
inline constexpr int kTrialPositions = 1043;
inline constexpr int kTrialFee = 1152;
inline constexpr int kTrialProfit = 1153;
inline constexpr int kTrialRemainLong = 1154;
inline constexpr int kTrialAvailable = 1155;
inline constexpr int kTrialRemainShort = 1156;

// A preset from the position panel: instrument, closing direction ("b"/"s"), lots.
struct TrialClosePreset {
    std::string instrument;
    std::string closeType;
    std::string lots;
};

class CTradeForm_R3Dlg : public shell::CBaseDialog {
  public:
    explicit CTradeForm_R3Dlg(const TrialClosePreset* preset = nullptr);
    bool OnInitDialog() override;
    void OnInstrumentChange();
    void RunTrial();
    shell::CDataComb& Instruments() { return instruments_; }
    shell::CDataComb& CloseTypes() { return closeTypes_; }
    shell::CScrollEditEx& Price() { return price_; }
    shell::CScrollEditEx& Lots() { return lots_; }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::optional<TrialClosePreset> preset_;
    shell::CDataComb instruments_;
    shell::CDataComb closeTypes_;
    shell::CScrollEditEx price_;
    shell::CScrollEditEx lots_;
};

}  // namespace trading::orders
