// The forced-liquidation query: the liquidations of the account over a date range from the
// risk server (3069), sixteen fixed columns, no paging.
#pragma once

#include <string>

#include "trading/shell/base_dialog.h"
#include "trading/shell/list_grid.h"
#include "trading/trans_records.h"
#include "ui/ctl_datetime.h"

namespace trading {
#define TRF_REQ3069(X)                                                                    \
    X(int, oper_flag) X(RecText, acct_no) X(RecText, instid) X(RecText, gene_type)        \
    X(RecText, begin_date) X(RecText, end_date) X(RecList, order_status_set)
TRADING_REQUEST(Req3069ForcedLiquidation, TRF_REQ3069)
}  // namespace trading

namespace trading::reports {

// The risk degree column: the value times 100, plus 0.0001, "%.2f" and "%".
std::string ForcedRiskText(const std::string& value);

class CTradeForm_R17Dlg : public shell::CBaseDialog {
  public:
    explicit CTradeForm_R17Dlg(ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    void OnQuery();
    void OnExport();
    shell::CGuiGridCtrl& Grid() { return grid_; }
    ui::ComboBox& Instruments() { return instruments_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::DialogTemplate Template() const;
    shell::CGuiGridCtrl grid_;
    ui::ComboBox instruments_;
    ui::DateTimeCtrl start_, end_;
};

}  // namespace trading::reports
