// The backtest sheet "系统测试平台": the wizard that runs a backtest from the formula choice to
// its results, with a tab strip to jump between pages, a progress bar while it calculates and
// the result window of a run.
#pragma once

#include <memory>

#include "common/ui/progress_bar.h"
#include "formula_tester/exch_tab_strip.h"
#include "formula_tester/wizard_frame.h"
#include "ui/ctl_progress.h"

class CExchCalcMain;
class CDlgSingleExchCalcResult;

class CSheetExchMain : public CTavNewWizDialog {
  public:
    explicit CSheetExchMain(ui::Window* parent);
    ~CSheetExchMain() override;

    bool OnInitDialog() override;
    void OnWizardFinish() override;  // Execute
    void OnWizardBack() override;
    void OnWizardNext() override;
    void OnCancel() override;
    bool PreTranslateMessage(ui::MSG* msg) override;

    // The result window shows a run; made on first use.
    bool ShowSingleResult(int64_t runIndex);
    // The tab strip's callback: 0 when the page changed, 1 for nothing done, -1 refused.
    static int OnTabClicked(void* user, int index, int pageId);
    int JumpToPage(int index);
    void SetRunningState(bool running);
    void SyncTab();
    bool RemoveUnionPage();

    CExchCalcMain& engine() { return *engine_; }
    CTabCtrlExch& tabs() { return tabs_; }
    ui::ProgressCtrl& progress() { return progress_; }
    CDlgSingleExchCalcResult* resultDialog() const { return result_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::LRESULT OnCompileData(ui::WPARAM code, ui::LPARAM value);
    void OnCalculationFinished();
    void ShowFailure(int code);
    // Stops a running calculation and waits for its thread, handling the messages it sends.
    void StopAndWait();
    void CloseSheet();

    std::unique_ptr<CExchCalcMain> engine_;
    ui::ProgressCtrl progress_;
    CTabCtrlExch tabs_;
    std::unique_ptr<CDlgSingleExchCalcResult> resultOwner_;
    CDlgSingleExchCalcResult* result_ = nullptr;
};

// Runs the sheet modally over `parent` (the formula manager).
void RunBacktestSheet(ui::Window* parent);
