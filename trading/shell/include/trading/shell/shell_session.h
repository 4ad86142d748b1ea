// The trading client's one session manager, made on first use over the program's settings, its
// message boxes and the login's hooks into the shell.
#pragma once

#include <string>

#include "trading/session_manager.h"

namespace trading::shell {

CTraderCpMgr& SessionManager();

// The message boxes of the session: topmost boxes for server texts, a yes/no warning.
class ShellPrompts : public SessionPrompts {
  public:
    void ShowMessage(const std::string& text, bool topmost) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;
};

// The main window the login hands to the session (the notice target).
void SetShellMainWindow(ui::HWND hwnd);

}  // namespace trading::shell
