/*
 * Loads a toolbar resource and, if that succeeds, lays out the bar before its parent frame; double
 * clicks are swallowed before the base class can handle them.
 */
#include "common/ui/xp_toolbar.h"

#include "ui/messages.h"

bool CQXCJToolBar::LoadToolBar(ui::UINT resourceId) {
    m_nResourceID = resourceId;
    const bool ok = ui::ToolBar::LoadToolBar(resourceId);
    if (ok) {
        Relayout();
        if (ui::Window* frame = GetParent()) ui::RecalcFrameLayout(frame);
    }
    return ok;
}

ui::LRESULT CQXCJToolBar::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_LBUTTONDBLCLK) return 0;  // no docking toggle
    return ui::ToolBar::WindowProc(message, wParam, lParam);
}
