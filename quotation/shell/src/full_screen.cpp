#include "shell/full_screen.h"

#include "ui/system.h"

namespace shell {

namespace {
constexpr std::uint32_t kFrameBands = ui::WS_CAPTION | ui::WS_THICKFRAME;
}

void FullScreenState::Enter(ui::FrameWnd* frame, const std::vector<ui::ControlBar*>& bars) {
    if (m_on || !frame || !frame->GetSafeHwnd()) return;
    const ui::HWND hwnd = frame->GetSafeHwnd();
    m_placement = ui::WINDOWPLACEMENT{};
    if (!ui::GetWindowPlacement(hwnd, &m_placement)) return;
    ui::GetWindowRect(hwnd, &m_rect);
    m_on = true;
    m_style = std::uint32_t(ui::GetWindowLongPtr(hwnd, ui::GWL_STYLE));
    m_menu = ui::GetMenu(hwnd);
    m_hiddenBars.clear();
    for (ui::ControlBar* bar : bars) {
        if (!bar || !bar->GetSafeHwnd() || !bar->IsWindowVisible()) continue;
        frame->ShowControlBar(bar, false);
        m_hiddenBars.push_back(bar);
    }
    if (m_menu) ui::SetMenu(hwnd, 0);
    // A maximised window keeps its place: it is made normal before it grows over the screen.
    if (m_placement.showCmd == ui::SW_SHOWMAXIMIZED || m_placement.showCmd == ui::SW_SHOWMINIMIZED)
        ui::ShowWindow(hwnd, ui::SW_SHOWNORMAL);
    ui::SetWindowLongPtr(hwnd, ui::GWL_STYLE, std::intptr_t(m_style & ~kFrameBands));
    ui::SetWindowPos(hwnd, 0, 0, 0, ui::GetSystemMetrics(ui::SM_CXSCREEN),
                     ui::GetSystemMetrics(ui::SM_CYSCREEN), ui::SWP_NOZORDER | ui::SWP_FRAMECHANGED);
    frame->RecalcLayout();
}

void FullScreenState::Leave(ui::FrameWnd* frame) {
    if (!m_on) return;
    m_on = false;
    if (!frame || !frame->GetSafeHwnd()) return;
    const ui::HWND hwnd = frame->GetSafeHwnd();
    ui::SetWindowLongPtr(hwnd, ui::GWL_STYLE, std::intptr_t(m_style));
    ui::SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_FRAMECHANGED);
    if (m_menu && ui::IsMenu(m_menu)) ui::SetMenu(hwnd, m_menu);
    ui::SetWindowPlacement(hwnd, &m_placement);
    // A maximised frame lies where it lay (its bands may sit beyond the screen's edges).
    if (m_placement.showCmd == ui::SW_SHOWMAXIMIZED)
        ui::SetWindowPos(hwnd, 0, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(),
                         ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    for (ui::ControlBar* bar : m_hiddenBars)
        if (bar->GetSafeHwnd()) frame->ShowControlBar(bar, true);
    m_hiddenBars.clear();
    frame->RecalcLayout();
}

}  // namespace shell
