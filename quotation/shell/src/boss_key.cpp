/*
 * Turns a stored setting into a global hot key and uses it to hide or bring back the visible
 * top-level windows. Register reads the setting through BossKeyFromSetting and claims the
 * combination through the replaceable platform object, which Unregister also uses. Toggle
 * remembers the windows it hides, and that list doubles as the state: while it is not empty, the
 * next call restores instead of hiding.
 */
#include "shell/boss_key.h"

#include <algorithm>
#include <charconv>

#include "chart/public_data.h"
#include "common/run_log.h"
#include "common/ui/timed_message_box.h"
#include "ui/hot_key.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace shell {

namespace {

constexpr HotKeyCombination kDefaultBossKey{ui::MOD_CONTROL, ui::UINT(ui::VK_F11)};
constexpr int kNoticeMs = 5000;
constexpr int kNoticeTimeoutAnswer = 6;  // the box answers "yes" when its time runs out

std::unique_ptr<BossKeyPlatform>& Platform() {
    // The holder is allocated once and never deleted, so it stays usable while other static
    // objects are being destroyed.
    static auto* platform = new std::unique_ptr<BossKeyPlatform>(std::make_unique<BossKeyPlatform>());
    return *platform;
}

}  // namespace

HotKeyCombination BossKeyFromSetting(const std::optional<std::string>& value) {
    if (!value || value->empty()) return kDefaultBossKey;
    unsigned number = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, number);
    // The whole text must be one decimal number: blanks, a sign, trailing characters or an
    // overflow give the default key.
    if (error != std::errc() || stop != end) return kDefaultBossKey;
    // Bits 16 to 23 hold the modifier flags and the low 16 bits the key. For example, 131194 is
    // 0x2007A: flags 2 (control) and key 0x7A, so Ctrl+F11.
    const unsigned flags = (number >> 16) & 0xFF;
    const UINT vk = number & 0xFFFF;
    if (vk == 0) return kDefaultBossKey;
    // The control's flags in the order the hot keys of the window system take them.
    UINT modifiers = 0;
    if (flags & ui::HOTKEYF_SHIFT) modifiers |= ui::MOD_SHIFT;
    if (flags & ui::HOTKEYF_CONTROL) modifiers |= ui::MOD_CONTROL;
    if (flags & ui::HOTKEYF_ALT) modifiers |= ui::MOD_ALT;
    // F11 alone is the pages' own key (full screen): the boss key takes Ctrl with it.
    if (modifiers == 0 && vk == UINT(ui::VK_F11)) return kDefaultBossKey;
    return {modifiers, vk};
}

std::string HotKeyText(const HotKeyCombination& key) {
    std::string text;
    if (key.modifiers & ui::MOD_CONTROL) text += "Ctrl+";
    if (key.modifiers & ui::MOD_ALT) text += "Alt+";
    if (key.modifiers & ui::MOD_SHIFT) text += "Shift+";
    const UINT vk = key.vk;
    // Letter and digit key codes equal their character codes. F-keys count from VK_F1, so 122
    // gives 122 - 112 + 1, "F11".
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        text += char(vk);
    else if (vk >= UINT(ui::VK_F1) && vk <= UINT(ui::VK_F24))
        text += "F" + std::to_string(vk - ui::VK_F1 + 1);
    else
        text += "键" + std::to_string(vk);
    return text;
}

bool BossKeyPlatform::RegisterHotKey(HWND window, int id, const HotKeyCombination& key) {
    return ui::RegisterHotKey(window, id, key.modifiers, key.vk);
}

bool BossKeyPlatform::UnregisterHotKey(HWND window, int id) { return ui::UnregisterHotKey(window, id); }

void BossKeyPlatform::ShowHiddenNotice(const std::string& text) {
    TimedMessageBox(ui::MB_ICONQUESTION, text, "提示", kNoticeMs, kNoticeTimeoutAnswer,
                    "\n(%i 秒后自动关闭)");
}

BossKeyPlatform& GetBossKeyPlatform() { return *Platform(); }

// A replacement destroys the previous object, so references from GetBossKeyPlatform must not be
// kept across this call.
void SetBossKeyPlatform(std::unique_ptr<BossKeyPlatform> platform) {
    Platform() = platform ? std::move(platform) : std::make_unique<BossKeyPlatform>();
}

bool BossKey::Register(HWND frame) {
    // The old key must go first, while frame_ still names the window it was registered for.
    Unregister();
    std::optional<std::string> value;
    if (CPublicData* data = GetPublicData())
        if (TavSettingProperty* setting = data->GetSetting(kBossKeySetting)) value = setting->value;
    key_ = BossKeyFromSetting(value);
    frame_ = frame;
    registered_ = GetBossKeyPlatform().RegisterHotKey(frame, kBossKeyHotKeyId, key_);
    if (!registered_)
        AppendRunLogLine("boss key " + HotKeyText(key_) +
                         " not registered: no global hot keys here or another program holds it");
    return registered_;
}

void BossKey::Unregister() {
    if (registered_) GetBossKeyPlatform().UnregisterHotKey(frame_, kBossKeyHotKeyId);
    registered_ = false;
}

bool BossKey::Toggle() {
    if (!hidden_.empty()) {
        // The frame first, as it was; then the others above it.
        for (HWND window : hidden_) {
            // A window may have been destroyed while hidden.
            if (!ui::IsWindow(window)) continue;
            if (window == frame_)
                ui::ShowWindow(window, frameWasZoomed_ ? ui::SW_SHOWMAXIMIZED : ui::SW_SHOW);
        }
        // SW_SHOWNA shows without activating, leaving the foreground to the frame below.
        for (HWND window : hidden_)
            if (window != frame_ && ui::IsWindow(window)) ui::ShowWindow(window, ui::SW_SHOWNA);
        hidden_.clear();
        if (ui::IsWindow(frame_)) ui::SetForegroundWindow(frame_);
        return false;
    }
    frameWasZoomed_ = ui::IsZoomed(frame_);
    // The list is taken before anything is hidden, so windows that were already invisible are not
    // shown on restoring.
    for (HWND window : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(window)) hidden_.push_back(window);
    if (std::find(hidden_.begin(), hidden_.end(), frame_) == hidden_.end()) {
        // A frame already out of sight has nothing to hide; the press shows nothing either.
        hidden_.clear();
        return false;
    }
    for (HWND window : hidden_) ui::ShowWindow(window, ui::SW_HIDE);
    return true;
}

}  // namespace shell
