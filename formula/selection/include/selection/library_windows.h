// The selection module's windows as the library's open requests reach them: the selections,
// the alarm manager and the add-to-alarm dialog, the block statistics and the linkage analysis.
// The library's wiring hands them to the open requests; its tear-down closes them.
#pragma once

#include "selection/selection_windows.h"

namespace selection {

// The selections of their own windows, with the alarm, statistics and linkage windows.
class LibraryWindows : public SelectionRequestWindows {
  public:
    void ShowBlockStatistics(ui::Window* manager) override;
    void ShowLinkageAnalysis(ui::Window* manager) override;
    void* AlarmManager(ui::Window* manager, bool show) override;
    void RunAddToAlarm(void* alarmManager, ui::HWND host) override;
};

}  // namespace selection

// The library's tear-down: the alarm manager writes its files and goes, the statistics window
// closes.
void TearDownLibraryWindows();
