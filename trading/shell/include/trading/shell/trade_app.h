// The trading client program: the application object that prepares the settings, checks the
// program folder and runs the main window modally, and the test-only script of the end-to-end
// test.
#pragma once

#include <functional>
#include <string>

#include "ui/types.h"
#include "ui/win_app.h"

namespace trading::shell {

class CZQTradeFormApp : public ui::WinApp {
  public:
    CZQTradeFormApp() : ui::WinApp("黄金交易系统") {}
    bool InitInstance() override;
    // The start-up hook: program folder, paths, Config.ini switches, risk tips, proxy.
    virtual bool LoadSettings();
    const std::string& HelpFile() const { return helpFile_; }

  private:
    std::string helpFile_;
};

// Test only: logs in as `user`/`password`, locks and unlocks the screen and leaves, printing one
// line per stage to standard output; pictures of the login dialog and the main window go to
// `pictureDir` when it is not empty. Started by Korvane's "--test-script" option.
// Runs once when the application starts, before the main window (the window layer is up).
void SetStartHook(std::function<void()> hook);

void StartEndToEndScript(const std::string& user, const std::string& password,
                         const std::string& pictureDir);

class InputScript;
// Test only: steps of the order entry that the end-to-end script runs after the main window
// showed the account (an order through the panel); `say` prints a stage, `picture` saves one.
using EndToEndSteps = std::function<void(InputScript& script,
                                         std::function<void(const std::string&)> say,
                                         std::function<void(ui::HWND, const char*)> picture)>;
void SetEndToEndOrderSteps(EndToEndSteps steps);

}  // namespace trading::shell
