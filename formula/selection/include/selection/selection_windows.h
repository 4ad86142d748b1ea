// The stock-selection windows that the library's open requests reach (kinds 0x900 and 0xA00).
#pragma once

#include "formula_manager/request_windows.h"

namespace selection {

// Routes the library's open requests for the condition, indicator and intelligent selections to
// their own windows and does nothing for the others, with null as the alarm manager.
// LibraryWindows derives from it and overrides the alarm, statistics and linkage requests;
// backtest and trading-system requests stay empty.
class SelectionRequestWindows : public RequestWindows {
  public:
    void RunConditionSelection(ui::Window* manager, int mode, int historyDepth, void** running,
                               ui::HWND report) override;
    void RunIndicatorSelection(ui::Window* manager, void** running) override;
    void RunIntelligentSelection(ui::Window* manager, void** running) override;
    void RunBacktestSheet(ui::Window*) override {}
    void RunTradingSystemSelection(ui::Window*) override {}
    void ShowBlockStatistics(ui::Window*) override {}
    void ShowLinkageAnalysis(ui::Window*) override {}
    void* AlarmManager(ui::Window*, bool) override { return nullptr; }
    void RunAddToAlarm(void*, ui::HWND) override {}
};

}  // namespace selection
