// "评测结果": the modeless window that shows one run of a backtest: summary, details, deals,
// settings and tips, one row per instrument when several were tested, and "保存结果".
#pragma once

#include <cstdint>

#include "common/ui/base_dialog.h"
#include "common/ui/tab_ctrl_base.h"
#include "formula_tester/backtest_report.h"
#include "ui/ctl_listview.h"

class CExchCalcMain;

class CDlgSingleExchCalcResult : public CTavBaseDialog {
  public:
    enum : ui::UINT {
        kTemplateId = 7120,
        kIdTabs = 7038,
        kIdSave = 7056,
        kIdClose = 7087,
        kIdDeals = 7088,
        kIdInstruments = 7089,
        kIdResultView = 50004,
    };
    // The five tabs in order.
    enum Page : int { kPageSummary = 0, kPageDetails, kPageDeals, kPageSettings, kPageNotice };

    // Creates the window at once, modeless over `parent`; *ownerSlot is cleared when the window
    // is gone.
    CDlgSingleExchCalcResult(ui::Window* parent, CDlgSingleExchCalcResult** ownerSlot);
    ~CDlgSingleExchCalcResult() override;

    // Takes the engine (the current one for null) and sets up the lists and the view; -1
    // without an engine.
    int Attach(CExchCalcMain* engine, int64_t run);
    // Shows a run of the engine; nothing when the run is not there.
    void ShowRun(int64_t runIndex);
    void SelectPage(Page page);
    // Selects the instrument row (0: all instruments) and shows the current tab for it.
    void SelectInstrumentRow(int row);
    // Lays the controls out for the current tab and the instrument count.
    void Layout();

    CRichEditCtrlResult& ResultView() { return view_; }
    ui::ListCtrl& DealList() { return deals_; }
    ui::ListCtrl& InstrumentList() { return instruments_; }
    CTavTabCtrl& Tabs() { return tabs_; }
    int64_t CurrentRun() const { return run_; }

    bool OnInitDialog() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    void OnCancel() override;
    void OnOK() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void ShowCurrentTab();
    void Hide();

    CRichEditCtrlResult view_;
    CTavTabCtrl tabs_;
    ui::ListCtrl deals_;
    ui::ListCtrl instruments_;
    CExchCalcMain* engine_ = nullptr;
    int64_t run_ = -1;
    CDlgSingleExchCalcResult** ownerSlot_ = nullptr;
    ui::Rect dealsTemplateRect_;
    int instrumentsHeight_ = 0;
};

// Registers the window's template in the library's resources (once).
void RegisterBacktestResultTemplate();
