/*
 * Finds a frame's tool bars by type, tells whether one is visible, and passes the right-hand bar
 * its view type and market.
 */
#include "frame/frame_toolbars.h"

#include "ui/window.h"

FrameToolBar* FindFrameToolBar(const FrameToolBarMap& bars, int type) {
    const auto found = bars.find(type);
    return found == bars.end() ? nullptr : found->second;
}

bool IsFrameToolBarShown(FrameToolBar* bar) {
    if (!bar) return false;
    ui::Window* window = bar->GetWindow();
    return window && window->GetSafeHwnd() && ui::IsWindowVisible(window->GetSafeHwnd()) &&
           bar->DockedExtent() > 1;
}

bool TellRightToolBar(const FrameToolBarMap& bars, int viewType, uint16_t market) {
    FrameToolBar* bar = FindFrameToolBar(bars, kRightToolBarType);
    if (!bar) return false;
    bar->SetViewType(viewType);
    bar->SetMarket(market);
    return true;
}
