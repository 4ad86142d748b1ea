// The pages' share of the program's parts: the eight page templates at start-up, File New (the
// last pages again, else the report page), the last pages written at the end; and the quote tables'
// hooks (the chart page of a chosen instrument, the code for the trading window), which the
// program's root installs.
#pragma once

#include "frame/frame_parts.h"

class PagesShellParts : public FrameShellParts {
  public:
    void RegisterPageTemplates(ui::WinApp& app) override;
    void OpenFirstPages(ui::WinApp& app) override;
    bool RestoreLastPages() override;
    void SavePages() override;
    bool RunPageCommand(unsigned id, ui::Window* owner) override;
    ui::Window* QuoteViewOf(ui::Window* pageFrame) override;
    void RestartPageSwitch() override;
    void ReleaseSharedMenus() override;
};

// The tables' hooks: Enter on a row opens (or finds) the instrument's page; the current row's
// code goes to the docked trading window.
void InstallTableHooks();
