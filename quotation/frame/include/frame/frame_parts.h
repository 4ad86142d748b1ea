// The page frame's share of the shell's parts: the start opens its first page frame in the main
// frame and starts the quote service with it; at the end the workers stop and the local store
// closes. The page templates and the saved pages plug in here when they come.
#pragma once

#include "shell/shell_parts.h"

class FrameShellParts : public shell::ShellParts {
  public:
    void OpenFirstPages(ui::WinApp& app) override;
    bool OpenInstrumentPage(std::string_view code) override;
    void CloseLocalStore() override;
    void FreeSharedStores() override;
};
