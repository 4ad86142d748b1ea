/*
 * Holds the process-wide session manager and connects it to the shell's message boxes, main window
 * and order entry callbacks. The shell registers its window and hooks through the setters, and the
 * first SessionManager call builds the manager from them.
 */
#include "trading/shell/shell_session.h"

#include <memory>

#include "base/process.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/wind_vane.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace trading::shell {

namespace {

ui::HWND g_mainWindow = 0;

OrderEntryHooks& Hooks() {
    static OrderEntryHooks hooks;
    return hooks;
}

class ShellHooks : public LoginHooks {
  public:
    void ReloadStopPL() override {
        // The hook is looked up at each call, so one registered after the manager was built still
        // takes effect; an empty one is skipped.
        if (Hooks().reloadStopPL) Hooks().reloadStopPL();
    }
    void StartAutoSend() override {
        if (Hooks().startAutoSend) Hooks().startAutoSend();
    }
    ui::HWND MainWindow() override { return g_mainWindow; }
    bool StartProgram(const std::string& path, const std::string& parameters) override {
        // The quotes keep a path with spaces together as one argument, and a positive result
        // counts as started.
        return base::StartProgram("\"" + path + "\" " + parameters, true) > 0;
    }
};

}  // namespace

void ShellPrompts::ShowMessage(const std::string& text, bool topmost) {
    ui::MessageBox(0, text, "",
                   ui::MB_OK | ui::MB_ICONINFORMATION | (topmost ? ui::MB_TOPMOST : 0));
}

bool ShellPrompts::AskYesNo(const std::string& text, const std::string& title) {
    // Any answer other than Yes, including a box that could not be shown, counts as no.
    return ui::MessageBox(0, text, title, ui::MB_YESNO | ui::MB_ICONWARNING) == ui::IDYES;
}

void SetShellMainWindow(ui::HWND hwnd) { g_mainWindow = hwnd; }

void SetOrderEntryHooks(OrderEntryHooks hooks) { Hooks() = std::move(hooks); }
const OrderEntryHooks& OrderEntry() { return Hooks(); }

CTraderCpMgr& SessionManager() {
    static ShellPrompts prompts;
    static ShellHooks hooks;
    static CTraderCpMgr* manager = [] {
        InstallSessionEnvironment(&AppSettings());
        SessionManagerServices services;
        services.settings = &AppSettings();
        services.prompts = &prompts;
        services.hooks = &hooks;
        services.vanes = &ShellWindVaneWindows();
        // These two are read once, when the manager is built, so SetOrderEntryHooks must run
        // before the first SessionManager call for them to be picked up.
        services.triggers = Hooks().triggers;
        services.stopPL = Hooks().stopPL;
        // Lives to the end of the process: the push threads may still call it while it ends.
        return new CTraderCpMgr(services);
    }();
    return *manager;
}

}  // namespace trading::shell
