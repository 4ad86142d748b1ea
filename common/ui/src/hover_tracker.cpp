/*
 * Turns mouse move and leave messages into a hovered state and repaints the window when that state
 * flips; the owner calls Init first, then forwards both messages.
 */
#include "common/ui/hover_tracker.h"

#include "ui/input.h"
#include "ui/styles.h"
#include "ui/window.h"

void HoverTracker::Init(ui::Window* window, std::uint32_t repaint) {
    window_ = window;
    repaint_ = repaint;
    hovered_ = false;
    tracking_ = false;
}

void HoverTracker::OnMouseMove() {
    if (!window_ || !window_->GetSafeHwnd()) return;
    // A leave request is used up by the message it yields, so OnMouseLeave clears the flag and the
    // next move asks again. A failed request is also retried then.
    if (!tracking_) {
        ui::TRACKMOUSEEVENT tme;
        tme.dwFlags = ui::TME_LEAVE;
        tme.hwndTrack = window_->GetSafeHwnd();
        tracking_ = ui::TrackMouseEvent(&tme);
    }
    if (!hovered_) {
        hovered_ = true;
        Repaint();
    }
}

void HoverTracker::OnMouseLeave() {
    tracking_ = false;
    if (hovered_) {
        hovered_ = false;
        Repaint();
    }
}

void HoverTracker::Repaint() {
    if (!window_ || !window_->GetSafeHwnd()) return;
    // With both bits set the frame redraw wins, as it covers the client area too.
    if (repaint_ & kRedrawFrame)
        window_->RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_FRAME);
    else if (repaint_ & kInvalidate)
        window_->Invalidate(false);
}
