// The library's wiring: which module's windows answer the open requests of TavOpenExpress
// (formula_manager/request_windows.h). Built into libZelcor.so only, where the selection and
// tester modules are linked.
#include "formula_manager/request_windows.h"
#include "formula_tester/backtest_sheet.h"
#include "formula_tester/exch_optimize_dialog.h"
#include "selection/library_windows.h"

namespace {

// The selection module's windows (selections, alarms, block statistics, linkage analysis) and
// the trading-system tester's.
class LibraryRequestWindows final : public selection::LibraryWindows {
  public:
    void RunBacktestSheet(ui::Window* manager) override { ::RunBacktestSheet(manager); }
    void RunTradingSystemSelection(ui::Window* manager) override {
        ::RunTradingSystemSelection(manager);
    }
};

}  // namespace

void InstallLibraryPieces() {
    static LibraryRequestWindows windows;
    SetRequestWindows(&windows);
}
