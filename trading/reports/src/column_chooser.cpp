/*
 * Lets the user choose which columns a report shows and in what order, as a list of ticked rows.
 * LoadColumns fills the list from the column file, the buttons reorder or tick rows, and Save
 * writes the ticked indexes back and tells the open windows. Each row carries its column's index
 * in the file as item data, so rows can move without losing their identity. While filling_ is set,
 * OnNotify ignores tick changes made by the code itself.
 */
#include "trading/reports/column_chooser.h"

#include <algorithm>

#include "base/profile.h"
#include "trading/reports/report_helpers.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"

namespace trading::reports {

ui::DialogTemplate CHJSetColumnDlg::PageTemplate() const {
    ui::DialogTemplate t =
        shell::ShellTemplate(147, "", ui::WS_CHILD | ui::DS_CONTROL, 193, 231);
    t.items = {
        ui::Control("", kColumnList, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_NOCOLUMNHEADER | ui::LVS_SINGLESEL |
                        ui::LVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP | ui::WS_VSCROLL,
                    6, 6, 120, 218),
        ui::PushButton("上移", kMoveUp, 136, 20, 50, 15),
        ui::PushButton("下移", kMoveDown, 136, 42, 50, 15),
        ui::PushButton("全部选择", kSelectAll, 136, 78, 50, 15),
        ui::PushButton("全部不选", kSelectNone, 136, 100, 50, 15),
        ui::PushButton("恢复默认", kRestoreDefault, 136, 136, 50, 15),
        ui::DefPushButton("保存", kSaveColumns, 136, 190, 50, 15, 0, ui::WS_VISIBLE),
        ui::PushButton("取消", ui::IDCANCEL, 136, 208, 50, 15, 0, ui::WS_VISIBLE),
    };
    return t;
}

std::string CHJSetColumnDlg::ColumnFile() const {
    return shell::AppSettings().GetQueryConfigPath(configName_);
}

bool CHJSetColumnDlg::OnInitDialog() {
    shell::CModelessBaseDlg::OnInitDialog();
    list_.SubclassDlgItem(kColumnList, this);
    // The checkbox style has to be on before LoadColumns ticks any row, and the column must exist
    // before rows are added.
    list_.SetExtendedStyle(ui::LVS_EX_CHECKBOXES | ui::LVS_EX_FULLROWSELECT);
    ui::Rect r;
    list_.GetClientRect(&r);
    list_.InsertColumn(0, "", ui::LVCFMT_LEFT, std::max(60, r.Width() - 4));
    LoadColumns(false);
    return true;
}

void CHJSetColumnDlg::InsertEntry(int position, const std::string& title, int index,
                                  bool ticked) {
    list_.InsertItem(position, title.c_str());
    list_.SetItemData(position, std::uintptr_t(index));
    list_.SetCheck(position, ticked);
}

// Lists the chosen columns first, ticked and in their stored order, then the rest unticked in file
// order. With names A, B, C, D and a choice of 2, 0, 2, 9 the rows are C and A ticked, then B and
// D.
void CHJSetColumnDlg::LoadColumns(bool defaults) {
    filling_ = true;
    mandatory_.clear();
    const QueryColumnFile file = ReadQueryColumnFile(ColumnFile());
    // Left alone when defaults are loaded, so Save still compares with the stored user choice and
    // writes the defaults if they differ.
    if (!defaults) savedText_ = file.userText;
    const std::vector<int>& choice = defaults ? file.defaults : file.user;
    std::vector<bool> listed(file.names.size(), false);
    int position = 0;
    for (int k : choice) {
        // A stored index that names no column, or one named twice, is left out.
        if (k < 0 || size_t(k) >= file.names.size() || listed[size_t(k)]) continue;
        listed[size_t(k)] = true;
        InsertEntry(position++, file.names[size_t(k)], k, true);
    }
    for (size_t k = 0; k < file.names.size(); ++k)
        if (!listed[k]) InsertEntry(position++, file.names[k], int(k), false);
    mandatory_ = file.showFlags;
    filling_ = false;
}

// Takes a column index from the file, not a row number. A column without a flag counts as
// optional.
bool CHJSetColumnDlg::Mandatory(int index) const {
    return index >= 0 && size_t(index) < mandatory_.size() && mandatory_[size_t(index)] == "1";
}

// Joins the indexes of the ticked rows from top to bottom, with the separator after each one, the
// last included. C and A from the rows above give 2, separator, 0, separator; no ticks give an
// empty string.
std::string CHJSetColumnDlg::CurrentText() const {
    std::string text;
    for (int i = 0; i < list_.GetItemCount(); ++i)
        if (list_.GetCheck(i)) text += std::to_string(list_.GetItemData(i)) + "\xA1\xC4";
    return text;
}

void CHJSetColumnDlg::Save() {
    const std::string current = CurrentText();
    // An unchanged choice is neither written nor announced.
    if (current == savedText_) return;
    savedText_ = current;
    base::WriteProfileString("Info", "UserColumnIndexs", current.c_str(), ColumnFile());
    const ui::UINT message = NotifyMessage();
    if (message == 0) return;
    // Sent after the file is written, so a window that reads it again on this message finds the
    // new choice. SendMessage waits for each window in turn.
    for (ui::HWND h : shell::SessionManager().Windows().Handles(56))
        ui::SendMessage(h, message, 0, 0);
}

// At least one column must be ticked, except on the page whose message is kWindVanePageMessage,
// which may have none.
bool CHJSetColumnDlg::CheckSettings() {
    if (NotifyMessage() == kWindVanePageMessage) return true;
    for (int i = 0; i < list_.GetItemCount(); ++i)
        if (list_.GetCheck(i)) return true;
    Box(m_hWnd, "请至少选中一项！");
    return false;
}

int CHJSetColumnDlg::Selection() const { return list_.GetNextItem(-1, ui::LVNI_SELECTED); }

// Needs i from 1 to the last row. Deleting row i - 1 moves row i up with its title, and the
// deleted one is put back below it: A, B with i = 1 becomes B, A. Tick and index are read
// beforehand, as deletion loses them.
void CHJSetColumnDlg::SwapWithPrevious(int i) {
    filling_ = true;
    const bool tickI = list_.GetCheck(i), tickP = list_.GetCheck(i - 1);
    const std::uintptr_t dataI = list_.GetItemData(i), dataP = list_.GetItemData(i - 1);
    const std::string titleP = list_.GetItemText(i - 1, 0);
    list_.DeleteItem(i - 1);
    list_.InsertItem(i, titleP.c_str());
    list_.SetCheck(i - 1, tickI);
    list_.SetItemData(i - 1, dataI);
    list_.SetCheck(i, tickP);
    list_.SetItemData(i, dataP);
    filling_ = false;
}

void CHJSetColumnDlg::MoveUp() {
    const int sel = Selection();
    if (sel < 0) {
        Box(m_hWnd, "当前没有选中项！");
        return;
    }
    if (sel == 0) return;
    SwapWithPrevious(sel);
    list_.SetItemState(sel - 1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    SetModified();
}

void CHJSetColumnDlg::MoveDown() {
    const int sel = Selection();
    if (sel < 0) {
        Box(m_hWnd, "当前没有选中项！");
        return;
    }
    if (sel + 1 >= list_.GetItemCount()) return;
    SwapWithPrevious(sel + 1);
    // Here the selected row is the one that was deleted and inserted again, so the selection must
    // be set anew for repeated clicks to keep moving the same column.
    list_.SetItemState(sel + 1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    SetModified();
}

void CHJSetColumnDlg::SelectAll() {
    filling_ = true;
    for (int i = 0; i < list_.GetItemCount(); ++i) list_.SetCheck(i, true);
    filling_ = false;
    SetModified();
}

// Mandatory rows keep the tick state they have, and the message comes once at the end instead of
// once per row.
void CHJSetColumnDlg::SelectNone() {
    filling_ = true;
    int kept = 0;
    for (int i = 0; i < list_.GetItemCount(); ++i) {
        if (Mandatory(int(list_.GetItemData(i))))
            ++kept;
        else
            list_.SetCheck(i, false);
    }
    filling_ = false;
    SetModified();
    if (kept > 0) Box(m_hWnd, "当中有必须显示的列！");
}

// The list must be emptied first, as LoadColumns only inserts rows. The file stays as it is until
// Save.
void CHJSetColumnDlg::RestoreDefault() {
    list_.DeleteAllItems();
    LoadColumns(true);
    SetModified();
}

bool CHJSetColumnDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case kMoveUp: MoveUp(); return true;
        case kMoveDown: MoveDown(); return true;
        case kSelectAll: SelectAll(); return true;
        case kSelectNone: SelectNone(); return true;
        case kRestoreDefault: RestoreDefault(); return true;
        case kSaveColumns: Save(); return true;
        default: break;
    }
    return shell::CModelessBaseDlg::OnCommand(wParam, lParam);
}

bool CHJSetColumnDlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = ui::UnpackPtr<ui::NMHDR>(lParam);
    if (hdr && hdr->idFrom == kColumnList && hdr->code == ui::LVN_ITEMCHANGED && !filling_) {
        const auto* change = ui::UnpackPtr<ui::NMLISTVIEW>(lParam);
        // The tick is kept in the state image bits, so comparing old and new there filters out
        // mere selection changes.
        if ((change->uOldState ^ change->uNewState) & ui::LVIS_STATEIMAGEMASK) {
            const int i = change->iItem;
            if (i >= 0 && !list_.GetCheck(i) && Mandatory(int(list_.GetItemData(i)))) {
                Box(m_hWnd, "该项是必选项，不能去掉");
                // The notification comes after the tick has gone, so it is put back here; filling_
                // keeps that from entering this branch again.
                filling_ = true;
                list_.SetCheck(i, true);
                filling_ = false;
            }
            SetModified();
        }
    }
    return shell::CModelessBaseDlg::OnNotify(wParam, lParam, result);
}

}  // namespace trading::reports
