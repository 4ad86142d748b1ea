// The trading-system selection "交易优选": backtests every ticked trading-system formula one
// after the other and lists how the best parameter combination of each did.
#pragma once

#include <memory>

#include "common/ui/base_dialog.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"
#include "ui/ctl_listview.h"
#include "ui/ctl_progress.h"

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
    void ChooseOwnInstruments();
    // Stops a running selection and waits for its calculation thread.
    void StopAndWait();

    std::unique_ptr<CExchCalcSelect> engine_;
    ui::ListCtrl list_;
    ui::ProgressCtrl progress_;
    ui::ComboBox target_, period_;
    ui::DateTimeCtrl from_, to_;
};

// Runs the selection modally over `parent` (the formula manager).
void RunTradingSystemSelection(ui::Window* parent);
