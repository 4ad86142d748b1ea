// Global hot keys: a key combination that reaches one window of ours whichever program has the
// keyboard. Only where the toolkit runs on X11 (a key grab on the root window); elsewhere (the
// offscreen platform, other window systems) registering fails and nothing is grabbed.
#pragma once

#include "ui/keys.h"
#include "ui/types.h"

namespace ui {

// Posted to the registering window: wParam the hot key's id, lParam MAKELPARAM(MOD_ flags,
// virtual key).
inline constexpr UINT WM_HOTKEY = 0x0312;

// Whether this process can register global hot keys at all.
bool CanRegisterHotKeys();

// Grabs the combination (MOD_ALT / MOD_CONTROL / MOD_SHIFT, a virtual key) for the window under
// the id. False when hot keys are not available, the window is not ours, the id is already
// registered for the window, the key has no key on this keyboard or another program holds it.
bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
// Releases it; false when the window has no hot key of that id.
bool UnregisterHotKey(HWND hwnd, int id);

}  // namespace ui
