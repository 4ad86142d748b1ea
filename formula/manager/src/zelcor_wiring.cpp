// The library's wiring: which module's windows answer the open requests of TavOpenExpress
// (formula_manager/request_windows.h). Built into libZelcor.so only, where the selection and
// tester modules are linked.
#include "formula_manager/request_windows.h"
#include "formula_tester/backtest_sheet.h"
#include "formula_tester/exch_optimize_dialog.h"

namespace {

class LibraryRequestWindows final : public RequestWindows {
  public:
    // The trading-system tester.
    void RunBacktestSheet(ui::Window* manager) override { ::RunBacktestSheet(manager); }
    void RunTradingSystemSelection(ui::Window* manager) override {
        ::RunTradingSystemSelection(manager);
    }

    // Windows still to come from their modules; until then these requests open nothing.
    void RunConditionSelection(ui::Window*, int, int, void**, ui::HWND) override {}
    void RunIndicatorSelection(ui::Window*, void**) override {}
    void RunIntelligentSelection(ui::Window*, void**) override {}
    void ShowBlockStatistics(ui::Window*) override {}
    void ShowLinkageAnalysis(ui::Window*) override {}
    void* AlarmManager(ui::Window*, bool) override { return nullptr; }
    void RunAddToAlarm(void*, ui::HWND) override {}
};

}  // namespace

void InstallLibraryPieces() {
    static LibraryRequestWindows windows;
    SetRequestWindows(&windows);
}
