// The hot-key control of the settings pages: an edit that takes the next key pressed with its
// modifiers and shows them as "Ctrl + F11".
#pragma once

#include <cstdint>
#include <string>

#include "ui/controls.h"

// Modifier flags of a hot key.
inline constexpr uint8_t kHotKeyShift = 1;
inline constexpr uint8_t kHotKeyControl = 2;
inline constexpr uint8_t kHotKeyAlt = 4;
inline constexpr uint8_t kHotKeyExtended = 8;

class CHotKeyEdit : public ui::Edit {
  public:
    void SetHotKey(uint8_t virtualKey, uint8_t modifiers);
    uint8_t VirtualKey() const { return m_key; }
    uint8_t Modifiers() const { return m_modifiers; }
    // (modifiers << 16) | virtual key, as the settings store it.
    int32_t Value() const { return int32_t(uint32_t(m_modifiers) << 16 | m_key); }

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void ShowKey();
    uint8_t m_key = 0;
    uint8_t m_modifiers = 0;
};

// "Ctrl + Alt + F11"; "无" without a key.
std::string HotKeyText(uint8_t virtualKey, uint8_t modifiers);
