/*
 * Keeps the rebar from painting itself: paint requests are validated so they do not repeat,
 * erasing is declined, and other messages reach the base class.
 */
#include "common/ui/rebar.h"

#include "ui/dc.h"
#include "ui/messages.h"

ui::LRESULT CTavReBar::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT: {
            ui::PAINTSTRUCT ps;
            ui::BeginPaintRegion(m_hWnd, &ps);  // validates; nothing is drawn
            ui::EndPaintRegion(m_hWnd, &ps);
            return 0;
        }
        case ui::WM_ERASEBKGND:
            return 0;
        default:
            return ui::ReBar::WindowProc(message, wParam, lParam);
    }
}
