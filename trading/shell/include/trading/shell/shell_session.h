// The trading client's one session manager, made on first use over the program's settings, its
// message boxes and the login's hooks into the shell.
#pragma once

#include <functional>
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

// What the order entry lends the session and the main window. Set before the session manager is
// first used; unset members do nothing.
struct OrderEntryHooks {
    CondOrderTriggers* triggers = nullptr;
    StopPLService* stopPL = nullptr;
    std::function<void()> startAutoSend;   // after a successful login
    std::function<void()> reloadStopPL;    // after a successful login
    std::function<bool()> hasUnsentPreOrders;
    std::function<bool()> stopPLServerMode;  // stop orders kept on the server, not locally
    std::function<void()> savePreOrders;  // before the session ends
};
void SetOrderEntryHooks(OrderEntryHooks hooks);
const OrderEntryHooks& OrderEntry();

// The main window the login hands to the session (the notice target).
void SetShellMainWindow(ui::HWND hwnd);

}  // namespace trading::shell
