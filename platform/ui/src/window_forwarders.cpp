// Members of Window that only pass the window's handle on to the calls on raw handles.
#include "core.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/loop.h"
#include "ui/surface.h"
#include "ui/window.h"

namespace ui {

using namespace core;

bool Window::DestroyWindow() { return m_hWnd && ui::DestroyWindow(m_hWnd); }
int Window::RunModalLoop(UINT dwFlags) { return ui::RunModalLoop(m_hWnd, dwFlags); }
LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ui::SendMessage(m_hWnd, message, wParam, lParam);
}
bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ui::PostMessage(m_hWnd, message, wParam, lParam);
}
std::uint32_t Window::GetStyle() const { return GetWindowStyle(m_hWnd); }
std::uint32_t Window::GetExStyle() const { return GetWindowExStyle(m_hWnd); }
bool Window::ModifyStyle(std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    return ui::ModifyStyle(m_hWnd, remove, add, nFlags);
}
bool Window::ModifyStyleEx(std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    return ui::ModifyStyleEx(m_hWnd, remove, add, nFlags);
}
std::string Window::GetClassName() const { return ui::GetClassName(m_hWnd); }
Window* Window::GetParent() const { return FromHandle(ui::GetParent(m_hWnd)); }
Window* Window::SetParent(Window* newParent) {
    return FromHandle(ui::SetParent(m_hWnd, newParent ? newParent->m_hWnd : 0));
}
Window* Window::GetOwner() const { return FromHandle(ui::GetOwner(m_hWnd)); }
Window* Window::GetTopLevelParent() const { return FromHandle(GetAncestor(m_hWnd, GA_ROOT)); }
Window* Window::GetDlgItem(int nID) const { return FromHandle(ui::GetDlgItem(m_hWnd, nID)); }
int Window::GetDlgCtrlID() const { return ui::GetDlgCtrlID(m_hWnd); }
int Window::SetDlgCtrlID(int nID) { return int(SetWindowLongPtr(m_hWnd, GWL_ID, nID)); }
Window* Window::GetWindow(UINT nCmd) const { return FromHandle(ui::GetWindow(m_hWnd, nCmd)); }
bool Window::IsChild(const Window* wnd) const { return wnd && ui::IsChild(m_hWnd, wnd->m_hWnd); }
void Window::GetWindowRect(Rect* rect) const { ui::GetWindowRect(m_hWnd, rect); }
void Window::GetClientRect(Rect* rect) const { ui::GetClientRect(m_hWnd, rect); }
void Window::ClientToScreen(Point* pt) const { ui::ClientToScreen(m_hWnd, pt); }
void Window::ClientToScreen(Rect* rect) const {
    Point a = rect->TopLeft(), b = rect->BottomRight();
    ui::ClientToScreen(m_hWnd, &a);
    ui::ClientToScreen(m_hWnd, &b);
    *rect = Rect(a.x, a.y, b.x, b.y);
}
void Window::ScreenToClient(Point* pt) const { ui::ScreenToClient(m_hWnd, pt); }
void Window::ScreenToClient(Rect* rect) const {
    Point a = rect->TopLeft(), b = rect->BottomRight();
    ui::ScreenToClient(m_hWnd, &a);
    ui::ScreenToClient(m_hWnd, &b);
    *rect = Rect(a.x, a.y, b.x, b.y);
}
void Window::MoveWindow(int x, int y, int cx, int cy, bool repaint) {
    ui::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
}
void Window::MoveWindow(const Rect& r, bool repaint) {
    ui::MoveWindow(m_hWnd, r.left, r.top, r.Width(), r.Height(), repaint);
}
bool Window::SetWindowPos(const Window* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ui::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : 0, x, y, cx, cy, flags);
}
bool Window::GetWindowPlacement(WINDOWPLACEMENT* wp) const {
    return ui::GetWindowPlacement(m_hWnd, wp);
}
bool Window::SetWindowPlacement(const WINDOWPLACEMENT* wp) {
    return ui::SetWindowPlacement(m_hWnd, wp);
}
void Window::BringWindowToTop() { ui::BringWindowToTop(m_hWnd); }
bool Window::ShowWindow(int nCmdShow) { return ui::ShowWindow(m_hWnd, nCmdShow); }
bool Window::IsWindowVisible() const { return ui::IsWindowVisible(m_hWnd); }
bool Window::IsIconic() const { return ui::IsIconic(m_hWnd); }
bool Window::IsZoomed() const { return ui::IsZoomed(m_hWnd); }
bool Window::EnableWindow(bool enable) { return ui::EnableWindow(m_hWnd, enable); }
bool Window::IsWindowEnabled() const { return ui::IsWindowEnabled(m_hWnd); }
Window* Window::SetFocus() { return FromHandle(ui::SetFocus(m_hWnd)); }
Window* Window::GetFocus() { return FromHandle(ui::GetFocus()); }
Window* Window::SetCapture() { return FromHandle(ui::SetCapture(m_hWnd)); }
Window* Window::GetCapture() { return FromHandle(ui::GetCapture()); }
Window* Window::SetActiveWindow() { return FromHandle(ui::SetActiveWindow(m_hWnd)); }
void Window::SetWindowText(const std::string& text) { ui::SetWindowText(m_hWnd, text); }
int Window::GetWindowText(char* buffer, int maxCount) const {
    return ui::GetWindowText(m_hWnd, buffer, maxCount);
}
void Window::GetWindowText(std::string& text) const { text = ui::GetWindowText(m_hWnd); }
std::string Window::GetWindowText() const { return ui::GetWindowText(m_hWnd); }
int Window::GetWindowTextLength() const { return ui::GetWindowTextLength(m_hWnd); }
void Window::SetFont(HFONT font, bool redraw) {
    SendMessage(WM_SETFONT, WPARAM(font), redraw ? 1 : 0);
}
HFONT Window::GetFont() const { return HFONT(SendMessage(WM_GETFONT)); }
void Window::Invalidate(bool erase) { ui::InvalidateRect(m_hWnd, nullptr, erase); }
void Window::InvalidateRect(const Rect* rect, bool erase) {
    ui::InvalidateRect(m_hWnd, rect, erase);
}
void Window::ValidateRect(const Rect* rect) { ui::ValidateRect(m_hWnd, rect); }
void Window::UpdateWindow() { ui::UpdateWindow(m_hWnd); }
bool Window::RedrawWindow(const Rect* rect, UINT flags) {
    return ui::RedrawWindow(m_hWnd, rect, flags);
}
bool Window::GetUpdateRect(Rect* rect, bool erase) {
    return ui::GetUpdateRect(m_hWnd, rect, erase);
}
void Window::SetRedraw(bool redraw) { SendMessage(WM_SETREDRAW, redraw ? 1 : 0); }
void Window::ScrollWindow(int dx, int dy, const Rect* scrollRect, const Rect* clipRect) {
    ui::ScrollWindowEx(m_hWnd, dx, dy, scrollRect, clipRect, nullptr,
                       SW_INVALIDATE | SW_ERASE | (scrollRect ? 0 : SW_SCROLLCHILDREN));
}
std::uintptr_t Window::SetTimer(std::uintptr_t nIDEvent, UINT elapse, TIMERPROC proc) {
    return ui::SetTimer(m_hWnd, nIDEvent, elapse, proc);
}
bool Window::KillTimer(std::uintptr_t nIDEvent) { return ui::KillTimer(m_hWnd, nIDEvent); }
bool Window::IsWindow() const { return ui::IsWindow(m_hWnd); }

// ---- child controls by id

void Window::SetDlgItemText(int nID, const std::string& text) {
    ui::SetDlgItemText(m_hWnd, nID, text);
}
int Window::GetDlgItemText(int nID, std::string& text) const {
    text = ui::GetDlgItemText(m_hWnd, nID);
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
    for (int id = nIDFirst; id <= nIDLast; ++id) {
        if (ui::GetDlgItem(m_hWnd, id) && ui::IsDlgButtonChecked(m_hWnd, id)) return id;
    }
    return 0;
}
LRESULT Window::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ui::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

// ---- scroll bars

bool Window::SetScrollInfo(int nBar, const SCROLLINFO* info, bool redraw) {
    if (!info || !ui::IsWindow(m_hWnd)) return false;
    ui::SetScrollInfo(m_hWnd, nBar, info, redraw);
    return true;
}
bool Window::GetScrollInfo(int nBar, SCROLLINFO* info, UINT mask) const {
    if (!info) return false;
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
