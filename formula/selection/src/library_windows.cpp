// The module's windows behind the library's open requests.
#include "selection/library_windows.h"

#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/request_windows.h"
#include "selection/alarm_manager.h"
#include "selection/alarm_set_dialogs.h"
#include "selection/block_statistics.h"
#include "selection/linkage_analysis.h"
#include "selection/selection_windows.h"
#include "ui/resources.h"
#include "ui/window.h"

namespace {

// The selections of their own windows, with the alarm, statistics and linkage windows.
class LibraryWindows : public selection::SelectionRequestWindows {
  public:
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

void InstallLibraryWindows() {
    static LibraryWindows windows;
    if (GetRequestWindows() == nullptr) SetRequestWindows(&windows);
}

void TearDownLibraryWindows() {
    CDlgAlarmMan::Destroy();
    CDlgBlockAnalysis::CloseInstance();
}
