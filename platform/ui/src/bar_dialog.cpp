// The dialog bar: a bar whose controls come from a dialog template; no frame of its own.
#include <algorithm>

#include "bar_internal.h"
#include "dlg_internal.h"
#include "ui/dialog.h"
#include "ui/gdi.h"
#include "ui/message_queue.h"

namespace ui {

DialogBar::DialogBar() { m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0; }

DialogBar::~DialogBar() = default;

// Looks the template up by id and leaves the rest to CreateIndirect; an unknown id fails before
// any window is made.
bool DialogBar::Create(Window* parent, UINT nIDTemplate, std::uint32_t style, UINT nID) {
    const DialogTemplate* tmpl = FindDialogTemplate(nIDTemplate);
    if (!tmpl) return false;
    return CreateIndirect(parent, *tmpl, style, nID);
}

bool DialogBar::CreateIndirect(Window* parent, const DialogTemplate& tmpl, std::uint32_t style,
                               UINT nID) {
    // A second call on a live bar fails here, before the font and default size it is using are
    // overwritten.
    if (IsWindow()) return false;
    m_font = tmpl.fontFace.empty()
                 ? HFONT(GetStockObject(SYSTEM_FONT))
                 : dlg::CachedFont(tmpl.fontFace, tmpl.pointSize, tmpl.weight, tmpl.italic);
    // Template coordinates count quarters of the base width and eighths of the base height. With
    // base units of 8 by 16, an item at 10, 10 lands at pixel 20, 20; integer division drops any
    // fraction.
    const Size units = tmpl.fontFace.empty() ? dlg::SystemBaseUnits() : GetFontBaseUnits(m_font);
    auto px = [&](int v) { return v * units.cx / 4; };
    auto py = [&](int v) { return v * units.cy / 8; };
    // Set before the window exists, so a layout during creation already gets the template's size
    // from CalcFixedLayout.
    m_sizeDefault = Size(px(tmpl.cx), py(tmpl.cy));
    if (!CreateBar(nullptr, style | WS_CLIPCHILDREN, parent, nID, WS_EX_CONTROLPARENT)) {
        return false;
    }
    // Creating controls runs their code, which may destroy the bar; the copied handle lets the
    // later tests still ask about this same window.
    const HWND self = m_hWnd;
    SetFont(m_font, false);
    for (const DialogItemTemplate& it : tmpl.items) {
        const HWND h = CreateWindowEx(it.exStyle, it.className.c_str(), it.text.c_str(),
                                      it.style | WS_CHILD, px(it.x), py(it.y), px(it.cx), py(it.cy),
                                      self, std::uintptr_t(std::uint32_t(it.id)));
        // Tested before the control's own handle: once the bar is gone, neither skipping the item
        // nor calling DestroyWindow makes sense.
        if (!ui::IsWindow(self)) return false;
        if (!h) {
            // With DS_NOFAILCREATE a control that can't be created is left out; without it one
            // failure takes down the whole bar.
            if (tmpl.style & DS_NOFAILCREATE) continue;
            DestroyWindow();
            return false;
        }
        ui::SendMessage(h, WM_SETFONT, WPARAM(m_font), 0);
    }
    // Sent once all the controls exist, so a derived class can fill them in its handler. That
    // handler may also destroy the bar, hence the test in the return.
    SendMessage(WM_INITDIALOG, 0, 0);
    return ui::IsWindow(self);
}

Size DialogBar::CalcFixedLayout(bool stretch, bool horz) {
    if (stretch) {
        // 32767 asks for all the room there is along the docked side; the other extent stays as
        // the template gave it.
        return horz ? Size(32767, m_sizeDefault.cy) : Size(m_sizeDefault.cx, 32767);
    }
    return m_sizeDefault;
}

void DialogBar::UpdateItems(CmdTarget* target, bool disableIfNoHandler) {
    UpdateChildControls(target, disableIfNoHandler);
}

bool DialogBar::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg || !IsWindow()) return false;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        // The frame's accelerators come before the bar's dialog keys.
        if (Window* frame = GetCommandTarget()) {
            // The test against this keeps a bar that is its own command target from calling itself
            // without end.
            if (frame != this && frame->PreTranslateMessage(pMsg)) return true;
        }
        return ui::IsDialogMessage(m_hWnd, pMsg);
    }
    return false;
}

LRESULT DialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return 1;
    return ControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace ui
