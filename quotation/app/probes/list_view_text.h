// Test only: what a list view of another module shows, read through its messages.
#pragma once

#include <string>

#include "ui/commctrl.h"
#include "ui/message_queue.h"

inline std::string ListViewText(ui::HWND list, int row, int column) {
    char buffer[256] = {};
    ui::LVITEM item;
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = int(sizeof buffer);
    ui::SendMessage(list, ui::LVM_GETITEMTEXT, ui::WPARAM(row), ui::PackPtr(&item));
    return buffer;
}

inline int ListViewRows(ui::HWND list) { return int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0)); }
