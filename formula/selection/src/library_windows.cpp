// The module's windows behind the library's open requests.
#include "selection/library_windows.h"

#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/request_windows.h"
#include "selection/alarm_manager.h"
#include "selection/alarm_set_dialogs.h"
#include "selection/block_statistics.h"
#include "selection/linkage_analysis.h"
#include "ui/resources.h"
#include "ui/window.h"

namespace {

class SelectionWindows : public RequestWindows {
  public:
    // The condition, indicator and intelligent selections, the backtest sheet and the
    // trading-system selection belong to their own modules.
    void RunConditionSelection(ui::Window*, int, int, void**, ui::HWND) override {}
    void RunIndicatorSelection(ui::Window*, void**) override {}
    void RunIntelligentSelection(ui::Window*, void**) override {}
    void RunBacktestSheet(ui::Window*) override {}
    void RunTradingSystemSelection(ui::Window*) override {}

    void ShowBlockStatistics(ui::Window* manager) override { CDlgBlockAnalysis::Show(manager); }
    void ShowLinkageAnalysis(ui::Window* manager) override { CDlgUniteAnalysis::Open(manager); }
    void* AlarmManager(ui::Window* manager, bool show) override {
        return CDlgAlarmMan::Ensure(manager, show);
    }
    void RunAddToAlarm(void* alarmManager, ui::HWND host) override {
        auto* manager = static_cast<CDlgAlarmMan*>(alarmManager);
        if (manager == nullptr) return;
        ui::Window* parent = host != 0 && ui::IsWindow(host) ? ui::Window::FromHandle(host) : nullptr;
        ui::ResourceScope resources(LibraryResources());
        CDlgAddStockToAlarm dialog(manager, parent);
        dialog.DoModal();
    }
};

}  // namespace

void InstallSelectionWindows() {
    static SelectionWindows windows;
    if (GetRequestWindows() == nullptr) SetRequestWindows(&windows);
}

void TearDownSelectionWindows() {
    CDlgAlarmMan::Destroy();
    CDlgBlockAnalysis::CloseInstance();
}
