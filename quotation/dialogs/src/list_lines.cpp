#include "dialogs/list_lines.h"

#include <string>

bool MoveListLine(ui::ListBox& list, bool up) {
    const int sel = list.GetCurSel(), count = list.GetCount();
    if (sel < 0 || (up && sel == 0) || (!up && sel == count - 1)) return false;
    const int other = up ? sel - 1 : sel + 1;
    const std::string selText = list.GetText(sel), otherText = list.GetText(other);
    const std::uintptr_t selData = list.GetItemData(sel), otherData = list.GetItemData(other);
    // Each line is put back at its own place with the other's text and data.
    list.DeleteString(ui::UINT(sel));
    list.InsertString(sel, otherText.c_str());
    list.SetItemData(sel, otherData);
    list.DeleteString(ui::UINT(other));
    list.InsertString(other, selText.c_str());
    list.SetItemData(other, selData);
    list.SetCurSel(other);
    return true;
}
