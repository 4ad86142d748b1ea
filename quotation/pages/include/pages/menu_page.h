// The menu page: a full-page text menu driven by the keyboard. Every popup of menu 26027 is one
// screen; its first item is the screen's header, the others its numbered entries, each opening
// a sub-screen, running a command or opening the page its command text describes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/menu.h"
#include "ui/window.h"

class CDrawList;

inline constexpr ui::UINT kMenuPageMenu = 26027;
inline constexpr ui::UINT kExitCommand = 57665;
inline constexpr const char* kMenuPageTitle = "主菜单";

// Registers menu 26027 in the module.
void RegisterMenuPageMenu(ui::ResourceModule* module);

// "columns;rows;style letters;title" of a screen's first item.
struct ScreenHeader {
    int columns = 0;
    int rows = -1;
    uint32_t style = 0;
    std::string title = "   ";
};
ScreenHeader ParseScreenHeader(const std::string& text);

// The shown part of an entry (before its last "?"); *command gets the part after it.
std::string MenuItemLabel(const std::string& text, std::string* command);

// What an entry's command text "kind;parameter" asks for.
struct MenuCommandRequest {
    int32_t kind = 0;
    int32_t parameter = 0;
    uint16_t marketWord = 0;
    // The instrument selection dialog first: 2048 instrument mode, 4096 block mode, 0 none.
    int dialogMode = 0;
    // The page frame that shows it (0: the stock page frame of the request's instrument); top:
    // the top cut page of its active page.
    int pageId = 0;
    bool top = false;
    bool requestData = true;
    // An index page: the request's instrument is the index of the kind.
    bool indexPage = false;
};
// Nothing to do (an empty text or a kind the menu does not run) answers false.
bool ParseMenuCommand(const std::string& text, MenuCommandRequest* request);

// What the menu page asks of the page frames.
class MenuPageHost {
  public:
    virtual ~MenuPageHost() = default;
    virtual bool HasActiveFrame() { return true; }
    virtual std::string WizardText() { return std::string(); }
    // WM_COMMAND to the active page frame.
    virtual void SendFrameCommand(ui::UINT /*id*/) {}
    // The default page frame (page -1) opened for a command that it gets unless the opening
    // consumed it.
    virtual void RunInDefaultPage(ui::UINT /*id*/) {}
    // The default page frame opened or activated; its active page gets the key.
    virtual void SendKeyToDefaultPage(ui::UINT /*key*/) {}
    // Runs an entry's command text (the selection dialog, the page, the request): 1 when a
    // page showed it. The program's page frames by default.
    virtual int RunMenuCommand(const std::string& text);
};

class CViewMenuPage : public ui::Window {
  public:
    explicit CViewMenuPage(MenuPageHost* host);
    ~CViewMenuPage() override;

    bool CreatePage(ui::Window* parent, const ui::Rect& rect, ui::UINT id);
    // Builds the screen of the current popup with entry `selection` selected.
    void BuildScreen(int selection);
    // Enters the selected popup or runs the selected entry; 0 without a selection.
    int RunSelected();
    // One screen back, the entry that led into it selected again; 0 at the root.
    int Back();
    bool IsAtRoot() const { return menuPath_.empty(); }
    // The page's keys after the list's: true when taken.
    bool RouteKey(ui::UINT key, bool ctrl);
    // F3, F4 and F6 go to the default page, F12 asks the frame (28912) and goes on; true
    // when the key went to the default page.
    bool OnPageKey(ui::UINT key);
    // The default page's commands (28464-28489) run there.
    static bool IsDefaultPageCommand(ui::UINT id);

    const ScreenHeader& Header() const { return header_; }
    CDrawList* List() const { return list_.get(); }
    const std::vector<int32_t>& MenuPath() const { return menuPath_; }

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    // The frame's "返回" (30020, one screen back) and 30028 are enabled only below the root.
    bool OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) override;

  private:
    void Paint();
    int TitleHeight();
    ui::HMENU CurrentMenu() const;

    MenuPageHost* host_;
    ui::HMENU rootMenu_ = 0;
    std::vector<int32_t> menuPath_;
    ScreenHeader header_;
    std::unique_ptr<CDrawList> list_;
};
