// Members of Window that only pass the window's handle on to the calls on raw handles.
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/surface.h"
#include "ui/window.h"

namespace ui {

// ---- child controls by id

void Window::SetDlgItemText(int nID, const std::string& text) {
    // The ui:: prefix here and below is needed: inside a member the bare name would find Window's
    // own function first and hide the free one.
    ui::SetDlgItemText(m_hWnd, nID, text);
}
int Window::GetDlgItemText(int nID, std::string& text) const {
    text = ui::GetDlgItemText(m_hWnd, nID);
    // The length comes from the string just stored, so it counts bytes and no terminator, and an
    // empty text gives 0.
    return int(text.size());
}
std::string Window::GetDlgItemText(int nID) const { return ui::GetDlgItemText(m_hWnd, nID); }
void Window::SetDlgItemInt(int nID, UINT value, bool bSigned) {
    ui::SetDlgItemInt(m_hWnd, nID, value, bSigned);
}
UINT Window::GetDlgItemInt(int nID, bool* pTranslated, bool bSigned) const {
    return ui::GetDlgItemInt(m_hWnd, nID, pTranslated, bSigned);
}
void Window::CheckDlgButton(int nID, UINT nCheck) { ui::CheckDlgButton(m_hWnd, nID, nCheck); }
UINT Window::IsDlgButtonChecked(int nID) const { return ui::IsDlgButtonChecked(m_hWnd, nID); }
void Window::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
    ui::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
}
int Window::GetCheckedRadioButton(int nIDFirst, int nIDLast) const {
    // Both ends of the range are included and ids are tried in rising order, so the first checked
    // button wins. The GetDlgItem test skips ids that have no control, which lets a group have
    // gaps: with controls 10, 11 and 13 and only 13 checked, id 12 is passed over and 13 is
    // returned.
    for (int id = nIDFirst; id <= nIDLast; ++id) {
        if (ui::GetDlgItem(m_hWnd, id) && ui::IsDlgButtonChecked(m_hWnd, id)) return id;
    }
    // Zero means that no button is checked, and is also the answer when nIDFirst is above nIDLast.
    return 0;
}
LRESULT Window::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ui::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

// ---- scroll bars

bool Window::SetScrollInfo(int nBar, const SCROLLINFO* info, bool redraw) {
    // The free call's own result is dropped below, so these two tests alone decide what the caller
    // gets back.
    if (!info || !ui::IsWindow(m_hWnd)) return false;
    ui::SetScrollInfo(m_hWnd, nBar, info, redraw);
    return true;
}
bool Window::GetScrollInfo(int nBar, SCROLLINFO* info, UINT mask) const {
    if (!info) return false;
    // The mask argument replaces whatever fMask the caller had set; the other fields go to the
    // call as they are.
    info->fMask = mask;
    return ui::GetScrollInfo(m_hWnd, nBar, info);
}
int Window::SetScrollPos(int nBar, int pos, bool redraw) {
    return ui::SetScrollPos(m_hWnd, nBar, pos, redraw);
}
int Window::GetScrollPos(int nBar) const { return ui::GetScrollPos(m_hWnd, nBar); }
void Window::SetScrollRange(int nBar, int minPos, int maxPos, bool redraw) {
    ui::SetScrollRange(m_hWnd, nBar, minPos, maxPos, redraw);
}
void Window::GetScrollRange(int nBar, int* minPos, int* maxPos) const {
    ui::GetScrollRange(m_hWnd, nBar, minPos, maxPos);
}
void Window::ShowScrollBar(int nBar, bool show) { ui::ShowScrollBar(m_hWnd, nBar, show); }
bool Window::EnableScrollBar(int nBar, UINT arrows) {
    return ui::EnableScrollBar(m_hWnd, nBar, arrows);
}

// ---- device contexts

DC* Window::GetDC() { return ui::GetDC(m_hWnd); }
DC* Window::GetWindowDC() { return ui::GetWindowDC(m_hWnd); }
int Window::ReleaseDC(DC* dc) { return ui::ReleaseDC(m_hWnd, dc); }

}  // namespace ui
