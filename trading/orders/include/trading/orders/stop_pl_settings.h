// The options page "止盈止损": the four general settings of the automatic stop orders and the
// instruments with their take-profit, stop-loss and trailing ticks, edited in a small dialog.
// Saving writes both settings to the customer's file and makes the manager reload them.
#pragma once

#include <string>
#include <vector>

#include "trading/orders/stop_pl_manager.h"
#include "trading/shell/list_grid.h"
#include "trading/shell/numeric_edit.h"
#include "trading/shell/option_page_base.h"
#include "trading/shell/price_edit.h"

namespace trading::orders {

inline constexpr int kStopBasePrice = 1308;
inline constexpr int kStopOrderPrice = 1309;
inline constexpr int kStopAdjust = 1311;
inline constexpr int kStopUseServer = 1331;
inline constexpr int kStopAdd = 1310;
inline constexpr int kStopModify = 1065;
inline constexpr int kStopDelete = 1039;
inline constexpr int kStopList = 1045;

// The general settings' stored text "%d^%d^%s^%d^" ("0" for an empty adjust text).
std::string FormatStopPLSetting(int baseKind, int orderKind, const std::string& adjust, bool server);

// One instrument's four texts: instrument, stop loss, take profit, trailing.
struct InstStopTexts {
    std::string instrument, stopLoss, takeProfit, trailing;
};

class CModifyInstStopPLDlg : public shell::CBaseDialog {
  public:
    // Add mode lists the chosen deferred instruments not yet in `listed`.
    CModifyInstStopPLDlg(bool add, bool serverMode, std::vector<std::string> listed,
                         InstStopTexts row);
    bool OnInitDialog() override;
    const InstStopTexts& Result() const { return result_; }
    shell::CScrollEditEx& Edit(int which) { return edits_[which]; }

  protected:
    void OnOK() override;

  private:
    bool add_, server_;
    std::vector<std::string> listed_;
    InstStopTexts result_;
    shell::CScrollEditEx edits_[3];
};

class CStopPLSettingDlg : public shell::CModelessBaseDlg {
  public:
    explicit CStopPLSettingDlg(ui::Window* parent);
    ui::DialogTemplate PageTemplate() const override;
    bool OnInitDialog() override;
    void SaveSettings() override;
    void AddRow(const InstStopTexts& row);
    int RowCount() const { return list_.GetItemCount(); }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    InstStopTexts Row(int row) const;
    std::vector<std::string> Listed() const;
    shell::CGuiGridCtrl list_;
    shell::CScrollEdit adjust_;
};

}  // namespace trading::orders
