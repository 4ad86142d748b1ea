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

namespace selection {

void LibraryWindows::ShowBlockStatistics(ui::Window* manager) { CDlgBlockAnalysis::Show(manager); }

void LibraryWindows::ShowLinkageAnalysis(ui::Window* manager) { CDlgUniteAnalysis::Open(manager); }

// The result is an untyped pointer to the alarm manager, to be handed back to RunAddToAlarm, which
// casts it to that same class.
void* LibraryWindows::AlarmManager(ui::Window* manager, bool show) {
    return CDlgAlarmMan::Ensure(manager, show);
}

void LibraryWindows::RunAddToAlarm(void* alarmManager, ui::HWND host) {
    auto* manager = static_cast<CDlgAlarmMan*>(alarmManager);
    if (manager == nullptr) return;
    // A host that is 0 or no longer a window leaves the dialog without a parent.
    ui::Window* parent = host != 0 && ui::IsWindow(host) ? ui::Window::FromHandle(host) : nullptr;
    // Declared before the dialog, so the library's resources are in force while it is built, shown
    // and destroyed.
    ui::ResourceScope resources(LibraryResources());
    CDlgAddStockToAlarm dialog(manager, parent);
    dialog.DoModal();
}

}  // namespace selection

// Ends the two windows that are reached through static functions and not through a pointer held
// here.
void TearDownLibraryWindows() {
    CDlgAlarmMan::Destroy();
    CDlgBlockAnalysis::CloseInstance();
}
