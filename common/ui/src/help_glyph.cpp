/*
 * Puts a small help mark in the top right corner of a window that has both the context help and
 * the system menu style. Update creates, moves, shows or hides the mark as a child window, and has
 * to be called again when the owner's size or styles change. WindowProc paints it from an image
 * list shared by the process and turns a click into the message that a title bar help button
 * gives.
 */
#include "common/ui/help_glyph.h"

#include <ui/dc.h>
#include <ui/input.h>
#include <ui/system.h>

#include <memory>

#include "common/ui/dialog_pictures.h"

namespace {
constexpr const char* kGlyphClass = "TavHelpGlyph";
constexpr int kMargin = 2;
constexpr ui::COLORREF kGlyphMask = 0x808000;
}  // namespace

bool WantsHelpGlyph(ui::HWND hwnd) {
    return (ui::GetWindowExStyle(hwnd) & ui::WS_EX_CONTEXTHELP) &&
           (ui::GetWindowStyle(hwnd) & ui::WS_SYSMENU);
}

ui::ImageList* GetHelpGlyphImages() {
    // Loading is tried once. After a failure the result stays null for the life of the process, so
    // callers check it.
    static std::unique_ptr<ui::ImageList> images = [] {
        auto list = std::make_unique<ui::ImageList>();
        if (!list->Create(kBmpHelpGlyph, CHelpGlyph::kSize, 0, kGlyphMask)) list.reset();
        return list;
    }();
    return images.get();
}

void CHelpGlyph::Update(ui::Window* owner) {
    if (!owner || !owner->m_hWnd) return;
    if (!WantsHelpGlyph(owner->m_hWnd) || !GetHelpGlyphImages()) {
        // The window is hidden and kept, so a later call can show it again without creating it.
        if (m_hWnd) ShowWindow(ui::SW_HIDE);
        return;
    }
    ui::Rect client;
    owner->GetClientRect(&client);
    // In a client area 300 wide the mark ends at x = 298 and starts at y = 2.
    const ui::Rect where(client.right - kSize - kMargin, kMargin, client.right - kMargin,
                         kMargin + kSize);
    if (!m_hWnd) {
        // The class is registered once for the process, and the result is remembered for later
        // glyphs.
        static const bool registered = [] {
            ui::WindowClass wc;
            wc.name = kGlyphClass;
            wc.cursor = ui::LoadSystemCursor(ui::IDC_HELP);
            return ui::RegisterClass(wc);
        }();
        if (!registered || !Create(kGlyphClass, "", ui::WS_CHILD | ui::WS_VISIBLE, where, owner,
                                   0xFFFF))
            return;
    } else {
        ui::Rect now;
        GetWindowRect(&now);
        // The window rectangle is in screen coordinates and must be converted before it can be
        // compared with the wanted place.
        owner->ScreenToClient(&now);
        if (now != where) MoveWindow(where);
    }
    // Above the dialog's own controls.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE | ui::SWP_SHOWWINDOW);
}

ui::LRESULT CHelpGlyph::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT: {
            ui::PaintDC dc(m_hWnd);
            ui::Rect r;
            GetClientRect(&r);
            dc.FillSolidRect(r, ui::GetSysColor(ui::COLOR_BTNFACE));
            if (ui::ImageList* images = GetHelpGlyphImages())
                images->Draw(&dc, 0, ui::Point(0, 0), ui::ILD_TRANSPARENT);
            return 0;
        }
        case ui::WM_ERASEBKGND:
            // Reports the background as erased, since WM_PAINT fills the whole client area;
            // erasing first would flicker.
            return 1;
        case ui::WM_LBUTTONDOWN: {
            ui::Point pt(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam));
            // Non-client messages carry screen coordinates. The 16-bit casts keep negative ones
            // intact: -5 travels as 0xFFFB and is read back as -5.
            ClientToScreen(&pt);
            if (ui::Window* owner = GetParent())
                owner->SendMessage(ui::WM_NCLBUTTONDOWN, ui::HTHELP,
                                   ui::MAKELPARAM(std::uint16_t(pt.x), std::uint16_t(pt.y)));
            return 0;
        }
        default:
            return ui::Window::WindowProc(message, wParam, lParam);
    }
}
