// The menu model's records, shared by the model, tracking, menu bars and accelerators.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/menu.h"

class QMenu;
class QWidget;

namespace ui::menu {

struct Item {
    UINT flags = 0;  // MF_* type and state bits, MFT_RADIOCHECK, MF_DEFAULT
    UINT id = 0;
    HMENU sub = 0;
    std::string text;
    std::uintptr_t data = 0;
};

struct Data {
    bool bar = false;
    std::vector<Item> items;
    Menu* object = nullptr;           // attached object
    std::unique_ptr<Menu> temporary;  // FromHandle's wrapper
    HWND systemOf = 0;                // the window whose system menu this is
};

// The registry lock guards every Data; callers copy what they need and unlock before sending
// messages.
std::mutex& Lock();
// The record of a live handle, or null (call with the lock held).
Data* Get(HMENU menu);
// Finds an item by command id (searching sub-menus depth first) or by position. On success
// *owner is the menu that holds it and *index its position (lock held).
bool Locate(HMENU menu, UINT position, UINT flags, HMENU* owner, int* index);
// The path of sub-menus from `menu` to the item with command `id`: each step (sub-menu, its
// position in its parent). False when the item is not there.
bool PathTo(HMENU menu, UINT id, std::vector<std::pair<HMENU, int>>* path);

// A snapshot of a menu's items for showing it.
std::vector<Item> Snapshot(HMENU menu);

// Fills a toolkit menu with the items of `menu`; sub-menus fill themselves when they open, after
// WM_INITMENUPOPUP to `owner` (unless notify is false). `chosen` receives the chosen command.
void FillQMenu(QMenu* qm, HMENU menu, HWND owner, bool notify,
               const std::function<void(UINT)>& chosen);

// The toolkit bar of a top-level window and one of the maximised child's buttons on it
// (SC_RESTORE, SC_CLOSE), for pictures and input of the test driver; null when none.
QWidget* MenuBarWidget(HWND hwnd);
QWidget* MenuBarChildButton(HWND hwnd, UINT command);

}  // namespace ui::menu
