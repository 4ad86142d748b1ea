/*
 * Reports a row picked in a list view to the parent window. The item-changed notice is filtered
 * down to new selections and then ReportChoice sends one message with the row's kind and text.
 * SelectQuietly raises the same suppress flag that the filter reads, so a selection made through
 * it is not reported.
 */
#include "dialogs/choice_list.h"

#include "base/text.h"
#include "ui/commctrl.h"
#include "ui/message_map.h"

BEGIN_MESSAGE_MAP(CChoiceListCtrl, CTavListCtrlBase)
ON_NOTIFY_REFLECT(ui::LVN_ITEMCHANGED, OnItemChangedChoice)
END_MESSAGE_MAP()

void CChoiceListCtrl::OnItemChangedChoice(ui::NMHDR* nm, ui::LRESULT* result) {
    *result = 0;
    const auto* lv = reinterpret_cast<const ui::NMLISTVIEW*>(nm);
    if (!m_bReportChoice || m_bSuppressSelect || lv->iItem < 0) return;
    // Only the step from unselected to selected counts; focus changes and deselections raise the
    // same notice.
    const bool nowSelected = (lv->uNewState & ui::LVIS_SELECTED) && !(lv->uOldState & ui::LVIS_SELECTED);
    if (nowSelected) ReportChoice(lv->iItem);
}

void CChoiceListCtrl::ReportChoice(int row) {
    ui::Window* parent = GetParent();
    if (!parent || row < 0 || row >= GetItemCount()) return;
    // The message carries this member's address, so the text stays readable until the next report
    // replaces it.
    reportedText_ = GetItemText(row, 0);
    ui::WPARAM wParam = m_nItemKind;
    // The low 16 bits of the row's data fill the high word: data 5 adds 0x50000.
    if (m_nItemKind == kListKindText) wParam |= ui::WPARAM(uint16_t(GetItemData(row))) << 16;
    parent->SendMessage(kListActivateMessage, wParam, ui::PackPtr(&reportedText_));
}

int CChoiceListCtrl::AppendRow(const std::string& text, int image, std::uintptr_t data) {
    const int row = InsertItem(GetItemCount(), text.c_str(), image);
    if (row >= 0 && data) SetItemData(row, data);
    return row;
}

int CChoiceListCtrl::FindRowNoCase(const std::string& text) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (base::EqualsNoCase(GetItemText(i, 0), text)) return i;
    return -1;
}

void CChoiceListCtrl::SelectQuietly(int row) {
    if (row < 0 || row >= GetItemCount()) return;
    // Restoring the old value, not false, lets calls nest inside an already suppressed stretch.
    const bool before = m_bSuppressSelect;
    m_bSuppressSelect = true;
    SetSelectionMark(row);
    SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    EnsureVisible(row, false);
    m_bSuppressSelect = before;
}

std::vector<int> CChoiceListCtrl::SelectedRows() const {
    std::vector<int> rows;
    for (int i = GetNextItem(-1, ui::LVNI_SELECTED); i >= 0; i = GetNextItem(i, ui::LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

std::string CChoiceListCtrl::MarkedText() const {
    const int row = GetSelectionMark();
    return row >= 0 && row < GetItemCount() ? GetItemText(row, 0) : std::string();
}

void CChoiceListCtrl::DropMarkImages() { SetImageList(nullptr, ui::LVSIL_SMALL); }
