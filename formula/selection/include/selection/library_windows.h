// The selection module's windows as the library's open requests reach them: the selections,
// the alarm manager and the add-to-alarm dialog, the block statistics and the linkage analysis.
// The library's exports install them once and tear them down with the manager.
#pragma once

// Hands the module's windows to the library's open requests (once; later calls do nothing).
void InstallLibraryWindows();
// The library's tear-down: the alarm manager writes its files and goes, the statistics window
// closes.
void TearDownLibraryWindows();
