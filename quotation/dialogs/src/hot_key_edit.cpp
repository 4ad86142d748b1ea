/*
 * An edit box that records a key combination instead of typed text. A key press becomes a virtual
 * key code with modifier flags, which are stored and shown as text such as "Ctrl + Shift + F5".
 * Key code 0 stands for no key.
 */
#include "dialogs/hot_key_edit.h"

#include "base/text.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"

std::string HotKeyText(uint8_t vk, uint8_t modifiers) {
    if (!vk) return "无";
    std::string text;
    if (modifiers & kHotKeyControl) text += "Ctrl + ";
    if (modifiers & kHotKeyShift) text += "Shift + ";
    if (modifiers & kHotKeyAlt) text += "Alt + ";
    if (vk >= ui::VK_F1 && vk <= ui::VK_F1 + 23) return text + base::Format("F%d", vk - ui::VK_F1 + 1);
    // Virtual key codes of digits and letters equal the ASCII codes of '0' to '9' and 'A' to 'Z',
    // so the code itself is the character.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return text + char(vk);
    switch (vk) {
        case ui::VK_SPACE: return text + "Space";
        case ui::VK_HOME: return text + "Home";
        case ui::VK_END: return text + "End";
        case ui::VK_INSERT: return text + "Insert";
        case ui::VK_DELETE: return text + "Delete";
        case ui::VK_PRIOR: return text + "Page Up";
        case ui::VK_NEXT: return text + "Page Down";
        default: return text + base::Format("#%d", int(vk));
    }
}

void CHotKeyEdit::SetHotKey(uint8_t vk, uint8_t modifiers) {
    m_key = vk;
    m_modifiers = modifiers;
    ShowKey();
}

void CHotKeyEdit::ShowKey() {
    if (GetSafeHwnd()) SetWindowText(HotKeyText(m_key, m_modifiers));
}

ui::LRESULT CHotKeyEdit::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_GETDLGCODE:
            // Without this the dialog would keep keys such as Enter and the arrows for itself.
            return ui::DLGC_WANTALLKEYS | ui::DLGC_WANTCHARS;
        case ui::WM_KEYDOWN:
        case ui::WM_SYSKEYDOWN: {
            const int vk = int(wParam);
            if (vk == ui::VK_TAB) return Edit::WindowProc(message, wParam, lParam);
            // A modifier pressed alone changes nothing; it counts once another key goes down with
            // it.
            if (vk == ui::VK_CONTROL || vk == ui::VK_SHIFT || vk == ui::VK_MENU) return 0;
            // Backspace clears the entry, and only with Ctrl held is it recorded as a key.
            if (vk == ui::VK_BACK && !(ui::GetKeyState(ui::VK_CONTROL) < 0)) {
                SetHotKey(0, 0);
                return 0;
            }
            uint8_t modifiers = 0;
            if (ui::GetKeyState(ui::VK_CONTROL) < 0) modifiers |= kHotKeyControl;
            if (ui::GetKeyState(ui::VK_SHIFT) < 0) modifiers |= kHotKeyShift;
            if (ui::GetKeyState(ui::VK_MENU) < 0) modifiers |= kHotKeyAlt;
            SetHotKey(uint8_t(vk), modifiers);
            return 0;
        }
        // Characters are swallowed, or the edit box would type them into the displayed text.
        case ui::WM_CHAR:
        case ui::WM_SYSCHAR:
        case ui::WM_KEYUP:
        case ui::WM_SYSKEYUP:
            return 0;
        default:
            return Edit::WindowProc(message, wParam, lParam);
    }
}
