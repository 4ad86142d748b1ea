/*
 * Gives the skinned scroll bar the usual position, range and enable calls. Position and range both
 * go through SetScrollInfo, which turns them into one message to the control and does nothing
 * while there is no window.
 */
#include "shell/skin_scroll_bar.h"

#include "ui/messages.h"

namespace shell {

CTavSkinScrollBarEx::CTavSkinScrollBarEx() = default;
CTavSkinScrollBarEx::~CTavSkinScrollBarEx() = default;

void CTavSkinScrollBarEx::OnLButtonDownNotify(ui::UINT, ui::Point) {}

int CTavSkinScrollBarEx::SetScrollPos(int pos, bool redraw) {
    // Read before the change, because the caller gets the old position back.
    const int before = GetInfo().nPos;
    ui::SCROLLINFO info{};
    info.cbSize = sizeof info;
    // The mask limits the change to the position; range and page stay as they are.
    info.fMask = ui::SIF_POS;
    info.nPos = pos;
    SetScrollInfo(&info, redraw);
    return before;
}

void CTavSkinScrollBarEx::SetScrollRange(int minPos, int maxPos, bool redraw) {
    ui::SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = ui::SIF_RANGE;
    info.nMin = minPos;
    info.nMax = maxPos;
    SetScrollInfo(&info, redraw);
}

void CTavSkinScrollBarEx::ShowScrollBar(bool show) {
    if (m_hWnd) ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

bool CTavSkinScrollBarEx::SetScrollInfo(ui::SCROLLINFO* info, bool redraw) {
    if (!m_hWnd || !info) return false;
    SendMessage(ui::SBM_SETSCROLLINFO, redraw ? 1 : 0, ui::PackPtr(info));
    return true;
}

bool CTavSkinScrollBarEx::EnableScrollBar(ui::UINT arrows) {
    if (!m_hWnd) return false;
    // The bar is enabled or disabled as a whole: a request to disable just one arrow leaves it
    // enabled.
    EnableWindow(arrows != ui::ESB_DISABLE_BOTH);
    return true;
}

ui::LRESULT CTavSkinScrollBarEx::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The base class handles the press first; the hook then runs without affecting the returned
    // result.
    const ui::LRESULT result = CScrollBarEx::WindowProc(message, wParam, lParam);
    if (message == ui::WM_LBUTTONDOWN)
        OnLButtonDownNotify(ui::UINT(wParam), ui::Point(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)));
    return result;
}

}  // namespace shell
