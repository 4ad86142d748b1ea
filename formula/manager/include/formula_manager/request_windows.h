// The windows of the stock selection, backtest, block statistics, linkage and alarm modules
// that the library's open requests (TavOpenExpress) reach. Those modules hand theirs to the
// library when it starts; without them each request opens nothing and answers null.
#pragma once

#include "ui/types.h"

namespace ui {
class Window;
}

class RequestWindows {
  public:
    virtual ~RequestWindows() = default;
    // The condition selection, modal over the manager: mode 0 (0x900) or 1, the history
    // selection (0xA00). `running` (may be null) holds the dialog while it runs and null
    // afterwards; `report` is the window it reports to (0: the library's host window).
    virtual void RunConditionSelection(ui::Window* manager, int mode, int historyDepth,
                                       void** running, ui::HWND report) = 0;
    // The indicator selection (0x920) and the intelligent selection (0x930), modal; `running`
    // as above.
    virtual void RunIndicatorSelection(ui::Window* manager, void** running) = 0;
    virtual void RunIntelligentSelection(ui::Window* manager, void** running) = 0;
    // The backtest sheet (0x950), modal. An exception out of it is written to the run log.
    virtual void RunBacktestSheet(ui::Window* manager) = 0;
    // The trading-system selection "交易优选" (0x960), modal.
    virtual void RunTradingSystemSelection(ui::Window* manager) = 0;
    // The block statistics (0xB00): one modeless instance, made on first use, then shown.
    virtual void ShowBlockStatistics(ui::Window* manager) = 0;
    // The linkage analysis (0xC00): a new modeless instance on every request, shown.
    virtual void ShowLinkageAnalysis(ui::Window* manager) = 0;
    // The alarm manager (0xE00): one modeless instance, made on first use; shown normally when
    // `show`. The manager object, or null when it could not be made.
    virtual void* AlarmManager(ui::Window* manager, bool show) = 0;
    // Adding the host's current instrument to an alarm (0x1000 group), modal, once the host
    // said it has one.
    virtual void RunAddToAlarm(void* alarmManager, ui::HWND host) = 0;
};

// The modules' windows; null takes them away again.
void SetRequestWindows(RequestWindows* windows);
RequestWindows* GetRequestWindows();
