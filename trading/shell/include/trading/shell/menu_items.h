// Filling a menu from a table of (text, command) items; command 0 is a separator.
#pragma once

#include <initializer_list>
#include <utility>

#include "ui/menu.h"

namespace trading::shell {

using MenuItem = std::pair<const char*, ui::UINT>;

inline void AppendMenuItems(ui::HMENU menu, std::initializer_list<MenuItem> items) {
    for (const auto& [text, id] : items) {
        if (id == 0)
            ui::AppendMenu(menu, ui::MF_SEPARATOR, 0);
        else
            ui::AppendMenu(menu, ui::MF_STRING, id, text);
    }
}

// A sub-menu of the items appended to the menu under the text.
inline void AppendSubMenu(ui::HMENU menu, const char* text, std::initializer_list<MenuItem> items) {
    ui::HMENU sub = ui::CreatePopupMenu();
    AppendMenuItems(sub, items);
    ui::AppendMenu(menu, ui::MF_POPUP, static_cast<std::uintptr_t>(sub), text);
}

}  // namespace trading::shell
