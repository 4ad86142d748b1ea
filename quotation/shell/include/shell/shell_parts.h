// What the shell calls of the subsystems that plug into it (pages and their templates, the
// formula library, the update check, the tip of the day, the local store and the data jobs).
// Each is reached through this one narrow interface, so that the shell starts and ends the same
// way whether those parts are built into the program or not; the default does nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ui {
class WinApp;
class Window;
}

namespace shell {

class UpdateCheck;

class ShellParts {
  public:
    ShellParts();
    virtual ~ShellParts();

    // ---- start-up, in InitInstance's order
    // The update check on its thread (update_check.h).
    virtual void StartUpdateCheck();
    // An update found by the check holds the trading client back.
    virtual bool IsUpdatePending();
    // False while the check still waits for the update server.
    virtual bool IsUpdateCheckDone();
    // The current style's colour and font schemes and its hot keys, over the default settings.
    virtual void ApplyStyleSchemes() {}
    // The formula library's binding object (the library loads later).
    virtual void CreateFormulaBinding();
    // The page templates, made and bound to their page ids.
    virtual void RegisterPageTemplates(ui::WinApp& /*app*/) {}
    // File New of the start: the last pages again, else the first page.
    virtual void OpenFirstPages(ui::WinApp& /*app*/) {}
    // The pages that were open when the program last ended; false when there were none.
    virtual bool RestoreLastPages() { return false; }
    virtual void ShowTipOfTheDay(std::string_view /*commandLine*/) {}

    // ---- main frame
    // An instrument code from another program: open its page. False for an unknown code.
    virtual bool OpenInstrumentPage(std::string_view /*code*/) { return false; }
    // The page commands of the menu (new, open, save as); false when the id is none of them.
    virtual bool RunPageCommand(unsigned /*id*/, ui::Window* /*owner*/) { return false; }
    // The active page's automatic page switch starts again with the period of the settings
    // (when it runs).
    virtual void RestartPageSwitch() {}
    // The page frame's current view when it is a quote page's view, else null.
    virtual ui::Window* QuoteViewOf(ui::Window* /*pageFrame*/) { return nullptr; }

    // ---- shut-down, in OnClose's order
    // The menus the pages share (the insert-content items).
    virtual void ReleaseSharedMenus() {}
    virtual void SavePages() {}
    virtual void StopWorkers() {}
    virtual void CloseLocalStore() {}
    virtual void CloseFormulaLibrary();
    virtual void ReleaseCalcContext() {}
    // The instrument tables and the shared data stores, last: the formula library's close above
    // still writes the alarms that point at instrument records.
    virtual void FreeSharedStores() {}
    // Ends the process without running static destructors (the program's default).
    virtual void EndProcess(int exitCode);

  private:
    std::unique_ptr<UpdateCheck> m_updateCheck;
};

ShellParts& GetShellParts();
// Replaces the parts (the program's own set, or a test's); null restores the default.
void SetShellParts(std::unique_ptr<ShellParts> parts);

}  // namespace shell
