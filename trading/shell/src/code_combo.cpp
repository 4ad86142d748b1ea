/*
 * Ties a code string to the entries of a combo box and fits the drop-down list to its longest
 * entry. The strings live in codes_ and the items hold bare pointers to them, so FreeItemCodes
 * clears those pointers before it empties codes_, both on a reset and when the window is
 * destroyed. Lookups by selection or by code read through the same pointers.
 */
#include "trading/shell/code_combo.h"

#include <algorithm>

#include "ui/dc.h"
#include "ui/system.h"

namespace trading::shell {

int CDataComb::InsertCodeItem(int index, const std::string& name, const std::string& code) {
    const int at = InsertString(index, name.c_str());
    if (at >= 0) {
        // Held through unique_ptr, so the address stored in the item stays valid when codes_
        // grows.
        codes_.push_back(std::make_unique<std::string>(code));
        SetItemDataPtr(at, codes_.back().get());
    }
    return at;
}

std::string CDataComb::GetSelectedCode() const {
    const int sel = GetCurSel();
    if (sel < 0) return {};
    const auto* code = static_cast<const std::string*>(GetItemDataPtr(sel));
    return code ? *code : std::string();
}

bool CDataComb::SelectByCode(const std::string& code) {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const auto* c = static_cast<const std::string*>(GetItemDataPtr(i));
        // The first match wins; without one the selection stays as it was.
        if (c && *c == code) {
            SetCurSel(i);
            return true;
        }
    }
    return false;
}

int CDataComb::FreeItemCodes() {
    const int n = m_hWnd ? GetCount() : 0;
    for (int i = 0; i < n; ++i) SetItemDataPtr(i, nullptr);
    codes_.clear();
    return n;
}

void CDataComb::ResetItems() {
    FreeItemCodes();
    if (m_hWnd) ResetContent();
}

void CDataComb::FitDropWidth() {
    if (!m_hWnd) return;
    ui::Rect own;
    GetWindowRect(&own);
    const int boxWidth = own.Width();
    int width = boxWidth;
    const int n = GetCount();
    if (n > 0) {
        const int current = GetDroppedWidth();
        ui::ClientDC dc(m_hWnd);
        const ui::HGDIOBJ old = dc.SelectObject(GetFont());
        int widest = 0;
        for (int i = 0; i < n; ++i) widest = std::max(widest, dc.GetTextExtent(GetLBText(i)).cx);
        dc.SelectObject(old);
        // Leaves room for a scroll bar and 10 pixels of margin. With a box of 100, a list of 200
        // and 80 needed, the list shrinks to 100, not below the box.
        const int needed = widest + ui::GetSystemMetrics(ui::SM_CXVSCROLL) + 10;
        width = current;
        if (current < needed)
            width = needed;
        else if (needed < current)
            width = needed < boxWidth ? boxWidth : needed;
    }
    SetDroppedWidth(width);
}

bool CDataComb::OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                              ui::LRESULT* result) {
    // Measured at each opening, so entries added since the last one count.
    if (message == ui::WM_COMMAND && ui::HIWORD(wParam) == ui::CBN_DROPDOWN) FitDropWidth();
    return ui::ComboBox::OnChildNotify(message, wParam, lParam, result);
}

ui::LRESULT CDataComb::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Done before the base class handles the message, while the items can still be reached.
    if (message == ui::WM_DESTROY) FreeItemCodes();
    return ui::ComboBox::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
