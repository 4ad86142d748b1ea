// Three small windows: the trade state of the configured instruments by market, the details of
// a risk notice, and the deferred delivery quotation that follows the server's pushes.
#pragma once

#include <string>
#include <vector>

#include "trading/notices.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/list_grid.h"

namespace trading::reports {

inline constexpr int kDeliveryQuoteWindowKind = 32;

// The risk degree as the notice shows it: cut to two decimals, times 100, "%.0f%%".
std::string RiskDegreeText(const std::string& index);

class CHJProdStateDlg : public shell::CBaseDialog {
  public:
    explicit CHJProdStateDlg(ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    shell::CGuiGridCtrl& Grid(int market) { return grids_[market]; }

  protected:
    bool OnInitDialog() override;

  private:
    ui::DialogTemplate Template() const;
    shell::CGuiGridCtrl grids_[3];
};

class CHJRiskNotifyDlg : public shell::CBaseDialog {
  public:
    explicit CHJRiskNotifyDlg(ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    void SetNotice(const RiskNotifyInfo& notice) { notice_ = notice; }

  protected:
    bool OnInitDialog() override;

  private:
    ui::DialogTemplate Template() const;
    RiskNotifyInfo notice_;
};

class CHJYQSHCHJSHHQDlg : public shell::CBaseDialog {
  public:
    explicit CHJYQSHCHJSHHQDlg(ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    shell::CGuiGridCtrl& List() { return list_; }

  protected:
    bool OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void PostNcDestroy() override;

  private:
    ui::DialogTemplate Template() const;
    void SetRow(const DeliveryQuoteInfo& quote, int row, bool insert);
    shell::CGuiGridCtrl list_;
    bool registered_ = false;
};

}  // namespace trading::reports
