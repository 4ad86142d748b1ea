// The trading-system selection "交易优选": backtests every ticked trading-system formula one
// after the other and lists how the best parameter combination of each did.
#pragma once

#include <memory>
#include <vector>

#include "common/stock_user_info.h"
#include "common/ui/base_dialog.h"
#include "common/ui/progress_bar.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"
#include "ui/ctl_listview.h"

class CExchCalcSelect;

class CDlgExchOptimize : public CTavBaseDialog {
  public:
    explicit CDlgExchOptimize(ui::Window* parent);
    ~CDlgExchOptimize() override;

    bool OnInitDialog() override;
    void OnCancel() override;

    void ToggleStart();
    CExchCalcSelect& engine() { return *engine_; }
    ui::ListCtrl& list() { return list_; }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void EnableDates();
    // "缺省测试策略": the extra instrument alone (the first chosen one, else the host's current).
    void UseDefaultInstrument();
    void ChooseOwnInstruments();
    // Stops a running selection and waits for its calculation thread.
    void StopAndWait();

    // The chosen instruments outlive the engine, which writes them to the settings file.
    std::vector<StockUserInfo> chosen_;
    StockUserInfo* extra_ = nullptr;
    StockUserInfo extraCopy_;
    std::unique_ptr<CExchCalcSelect> engine_;
    ui::ListCtrl list_;
    CTavProgressCtrl progress_;
    ui::ComboBox target_, period_;
    ui::DateTimeCtrl from_, to_;
};

// Runs the selection modally over `parent` (the formula manager).
void RunTradingSystemSelection(ui::Window* parent);
