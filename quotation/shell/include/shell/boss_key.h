// The boss key: one global hot key that hides the program's windows at once and shows them
// again. Its combination is a display setting (the system parameter page edits it).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace shell {

using ui::HWND;
using ui::UINT;

inline constexpr int kBossKeyHotKeyId = 99998;
// Display settings the boss key reads.
inline constexpr int kBossKeySetting = 26228;        // hot-key control value: flags << 16 | key
inline constexpr int kBossKeyNoticeSetting = 26213;  // "1": tell how the windows come back
inline constexpr int kTipMaxLinesSetting = 26175;
inline constexpr int kTipDelaySetting = 26176;
inline constexpr int kPageSwitchSetting = 26165;

// A combination as the window system's hot keys take it: MOD_ flags and a virtual key.
struct HotKeyCombination {
    UINT modifiers = 0;
    UINT vk = 0;
    bool operator==(const HotKeyCombination&) const = default;
};

// The combination of the setting's text (the hot-key control's flags in bits 16-23: 1 Shift,
// 2 Ctrl, 4 Alt; the virtual key in the low 16 bits). A missing, empty or unreadable value and
// F11 alone give Ctrl+F11.
HotKeyCombination BossKeyFromSetting(const std::optional<std::string>& value);
// "Ctrl+Alt+F11" and the like, for the notice.
std::string HotKeyText(const HotKeyCombination& key);

// What the boss key needs of the window system: the global hot key and the notice shown when
// the windows are hidden. Tests put a double in its place.
class BossKeyPlatform {
  public:
    virtual ~BossKeyPlatform() = default;
    virtual bool RegisterHotKey(HWND window, int id, const HotKeyCombination& key);
    virtual bool UnregisterHotKey(HWND window, int id);
    // A message box that closes itself after a few seconds.
    virtual void ShowHiddenNotice(const std::string& text);
};
BossKeyPlatform& GetBossKeyPlatform();
// Null restores the window system's own.
void SetBossKeyPlatform(std::unique_ptr<BossKeyPlatform> platform);

// The main frame's boss key: its registration and the windows it hid.
class BossKey {
  public:
    // Registers the setting's combination for the window (the one registered before goes
    // first); false when the window system offers no hot key or another program holds it.
    bool Register(HWND frame);
    void Unregister();
    bool IsRegistered() const { return registered_; }
    const HotKeyCombination& Combination() const { return key_; }

    // A press: hides the visible top-level windows of the program (the frame among them) and
    // answers true when it hid them; the next press shows the same windows again.
    bool Toggle();
    bool IsHiding() const { return !hidden_.empty(); }

  private:
    HWND frame_ = 0;
    bool registered_ = false;
    HotKeyCombination key_{};
    std::vector<HWND> hidden_;
    bool frameWasZoomed_ = false;
};

}  // namespace shell
