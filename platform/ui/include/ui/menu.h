// Menus: a model with handles, independent of the toolkit (build, edit, search, then show),
// menu templates per resource module, menu bars of top-level windows, pop-up tracking, the
// update-command pass over a menu, and accelerator tables.
//
// Item texts are GBK with '&' mnemonics and "\t" before the accelerator text. Items are found
// by command id (searching sub-menus too) or by position (MF_BYPOSITION).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/message_map.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/types.h"
#include "ui/window.h"

namespace ui {

using HMENU = std::uintptr_t;   // 0 is none
using HACCEL = std::uintptr_t;  // 0 is none

// Item flags (append, insert, modify) and states.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MFT_RADIOCHECK = 0x0200;       // shown as a radio mark (CheckMenuRadioItem)
constexpr UINT kMenuStateError = 0xFFFFFFFF;  // GetMenuState of an item that is not there

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// GetMenuDefaultItem flags.
constexpr UINT GMDI_USEDISABLED = 0x0001;
constexpr UINT GMDI_GOINTOPOPUPS = 0x0002;

// ---------------------------------------------------------------------------------------------
// The model

HMENU CreateMenu();       // a menu bar
HMENU CreatePopupMenu();  // a drop-down or shortcut menu
// Destroys the menu and its sub-menus.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);

// `idOrPopup` is the command id, or the sub-menu's handle with MF_POPUP (the menu then owns it).
// With MF_OWNERDRAW, `itemData` is the item's value for WM_MEASUREITEM and WM_DRAWITEM.
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrPopup, const std::string& text = {},
                std::uintptr_t itemData = 0);
bool InsertMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup,
                const std::string& text = {}, std::uintptr_t itemData = 0);
bool ModifyMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup,
                const std::string& text = {}, std::uintptr_t itemData = 0);
// Delete destroys an item's sub-menu; Remove only takes it out (the caller keeps it).
bool DeleteMenu(HMENU menu, UINT position, UINT flags);
bool RemoveMenu(HMENU menu, UINT position, UINT flags);

int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// The command id at a position; -1 (as UINT) for a sub-menu or a bad position, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// MF_* state bits (for a sub-menu, the item count in the high byte with MF_POPUP); kMenuStateError
// when the item is not there.
UINT GetMenuState(HMENU menu, UINT position, UINT flags);
// The text (GBK); empty when the item is not there.
std::string GetMenuString(HMENU menu, UINT position, UINT flags);
std::uintptr_t GetMenuItemData(HMENU menu, UINT position, UINT flags);

// Answer the previous state (MF_CHECKED / the enable bits), or kMenuStateError.
UINT CheckMenuItem(HMENU menu, UINT position, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT position, UINT flags);
// Checks `check` with a radio mark and clears the marks of first..last (ids or positions).
bool CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
bool SetMenuDefaultItem(HMENU menu, UINT item, bool byPosition);   // item -1: none
UINT GetMenuDefaultItem(HMENU menu, bool byPosition, UINT flags);  // -1 (as UINT) when none

// ---------------------------------------------------------------------------------------------
// Templates

struct MenuTemplateItem {
    std::string text;  // GBK; empty with MF_SEPARATOR
    UINT id = 0;
    UINT flags = MF_STRING;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, ...; MF_POPUP with `popup`
    std::vector<MenuTemplateItem> popup;
};
struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuTemplateItem> items;  // a bar's top-level items, usually pop-ups
};
MenuTemplateItem MenuItem(const std::string& text, UINT id, UINT flags = MF_STRING);
MenuTemplateItem MenuSeparator();
MenuTemplateItem Popup(const std::string& text, std::vector<MenuTemplateItem> items,
                       UINT flags = 0);

void AddMenuTemplate(ResourceModule* module, MenuTemplate tmpl);
// A menu bar made from the template of the current resource module (or `module`); 0 when
// missing. Its first pop-up is what a shortcut menu usually takes (GetSubMenu(m, 0)).
HMENU LoadMenu(HINSTANCE module, UINT id);
HMENU LoadMenuIndirect(const MenuTemplate& tmpl);

// ---------------------------------------------------------------------------------------------
// Menu bars and pop-ups

// The bar of a top-level window (0 removes it; the old one is not destroyed). Shown in a band
// above the client area; commands go to the window as WM_COMMAND (code 0).
bool SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Shows the bar again after its items changed.
bool DrawMenuBar(HWND hwnd);
// While an MDI child is maximised it has no caption: its restore and close buttons sit at the
// right end of the frame's bar and post it WM_SYSCOMMAND SC_RESTORE / SC_CLOSE. 0 removes them;
// false when hwnd has no bar. The MDI frame keeps this in step itself.
bool SetMenuBarChildButtons(HWND hwnd, HWND child);
HWND GetMenuBarChildButtons(HWND hwnd);
// The window's system menu (Close, and what the owner adds); revert makes it anew.
HMENU GetSystemMenu(HWND hwnd, bool revert);
// False when the system menu's Close item is grayed or disabled.
bool IsSystemCloseEnabled(HWND hwnd);

// Shows a shortcut menu at a screen point and tracks it. WM_INITMENUPOPUP goes to the owner
// before each pop-up opens (unless TPM_NONOTIFY). With TPM_RETURNCMD the chosen command is the
// answer (0 none); otherwise WM_COMMAND is posted to the owner and the answer is nonzero when
// something was chosen.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const Rect* exclude = nullptr);
// True while a pop-up menu or a bar's menu of this process is open.
bool IsMenuTracking();
bool EndMenu();

// The update pass before a pop-up shows: each item's update handler is asked through `target`
// (its OnCmdMsg route); items without an update handler are disabled when neither the target
// nor its route has a command handler and `disableIfNoHandler` is set. Sub-menus are walked when
// `recursive`.
void UpdateMenuCmdUI(Window* target, HMENU menu, bool disableIfNoHandler, bool recursive = false);

// The CmdUI of a menu item: applies Enable, SetCheck, SetRadio and SetText to the item.
class MenuCmdUI : public CmdUI {
  public:
    MenuCmdUI(HMENU menu, UINT index);
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetRadio(bool on = true) override;
    void SetText(const std::string& text) override;
    HMENU m_hMenu;
};

// ---------------------------------------------------------------------------------------------
// A menu object (a thin owner of a handle) whose owner-drawn items can be measured and drawn by
// overriding MeasureItem and DrawItem: the owner window's default processing of WM_MEASUREITEM
// and WM_DRAWITEM for ODT_MENU reaches them.

class Menu {
  public:
    Menu() = default;
    virtual ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    HMENU m_hMenu = 0;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    // The object attached to the handle, or a temporary one kept while the handle lives.
    static Menu* FromHandle(HMENU menu);
    static Menu* FromHandlePermanent(HMENU menu);
    bool Attach(HMENU menu);
    HMENU Detach();

    bool CreateMenu();
    bool CreatePopupMenu();
    bool LoadMenu(UINT id);
    bool LoadMenuIndirect(const MenuTemplate& tmpl);
    bool DestroyMenu();

    bool AppendMenu(UINT flags, std::uintptr_t idOrPopup = 0, const std::string& text = {});
    bool InsertMenu(UINT position, UINT flags, std::uintptr_t idOrPopup = 0,
                    const std::string& text = {});
    bool ModifyMenu(UINT position, UINT flags, std::uintptr_t idOrPopup = 0,
                    const std::string& text = {});
    bool DeleteMenu(UINT position, UINT flags);
    bool RemoveMenu(UINT position, UINT flags);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuString(UINT id, std::string& text, UINT flags) const;
    Menu* GetSubMenu(int position) const;
    UINT CheckMenuItem(UINT id, UINT check);
    bool CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    UINT EnableMenuItem(UINT id, UINT enable);
    bool SetDefaultItem(UINT item, bool byPosition = false);
    UINT GetDefaultItem(UINT flags, bool byPosition = false) const;
    int TrackPopupMenu(UINT flags, int x, int y, Window* owner, const Rect* exclude = nullptr);

    // Owner-drawn items: the size in lpMIS (itemWidth, itemHeight) and the drawing in lpDIS.
    virtual void MeasureItem(MEASUREITEMSTRUCT* lpMIS);
    virtual void DrawItem(DRAWITEMSTRUCT* lpDIS);

  private:
    bool temporary_ = false;
    friend struct MenuAccess;
};

// ---------------------------------------------------------------------------------------------
// Accelerators

constexpr std::uint8_t FVIRTKEY = 0x01;
constexpr std::uint8_t FNOINVERT = 0x02;
constexpr std::uint8_t FSHIFT = 0x04;
constexpr std::uint8_t FCONTROL = 0x08;
constexpr std::uint8_t FALT = 0x10;

// One entry: with FVIRTKEY a virtual key and the modifiers that must be down (the others must
// be up); without it a character code.
struct ACCEL {
    std::uint8_t fVirt = 0;
    std::uint16_t key = 0;
    std::uint16_t cmd = 0;
};
struct AcceleratorTemplate {
    UINT id = 0;
    std::vector<ACCEL> entries;
};
void AddAcceleratorTemplate(ResourceModule* module, AcceleratorTemplate tmpl);
HACCEL LoadAccelerators(HINSTANCE module, UINT id);  // current module when null
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// A key message that matches an entry sends WM_COMMAND(cmd | 1 << 16, 0) to hwnd and answers
// true (the message is consumed). When hwnd's menu bar holds the command, the menu's pop-up gets
// WM_INITMENUPOPUP first and a grayed or disabled item sends nothing.
bool TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// ---------------------------------------------------------------------------------------------
// Tests

namespace test {
struct MenuTrackCall {
    HMENU menu = 0;
    UINT flags = 0;
    Point screen;
    HWND owner = 0;
};
// Answers every TrackPopupMenu instead of the user: the command to choose (0 dismisses the
// menu). The layer sends WM_INITMENUPOPUP to the owner for the menu first, and for each sub-menu
// on the way to the chosen item (as a user opening them would), and a grayed or disabled item
// chooses nothing. Null removes the hook.
void SetMenuTrackHook(std::function<UINT(const MenuTrackCall&)> hook);
}  // namespace test

}  // namespace ui

// void OnInitMenuPopup(ui::Menu* popup, UINT index, bool sysMenu)
#define ON_WM_INITMENUPOPUP()                                                  \
    UI_WM(::ui::WM_INITMENUPOPUP,                                              \
          self->OnInitMenuPopup(::ui::Menu::FromHandle(::ui::HMENU(c.wParam)), \
                                ::ui::UINT(::ui::LOWORD(c.lParam)), ::ui::HIWORD(c.lParam) != 0))
