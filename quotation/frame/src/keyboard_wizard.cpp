/*
 * Turns a keystroke into the wizard's opening text and opens the wizard with the window's
 * rectangle as its placement. The overload taking a raw message samples the modifier keys and
 * passes on to the one taking a WizardKey, which drops keys that WizardTextOfKey refuses. The
 * opener behind it can be replaced, with the formula library's as the default. Opening a page by
 * name goes through a separate callback and fails until one is set.
 */
#include "frame/keyboard_wizard.h"

#include <utility>

#include "shell/formula_binding.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace {

class LibraryWizardOpener : public KeyboardWizardOpener {
  public:
    ui::HWND Open(const std::string& text, const WizardPlacement& placement) override {
        OpenExpressParam param(shell::kExpressShowWizard);
        param.data = &text;
        // The block carries addresses of the caller's text and of this local copy, so both are
        // valid only until the call returns.
        WizardPlacement where = placement;
        param.object = &where;
        return ui::HWND(shell::CallOpenExpress(ui::SW_SHOW, &param));
    }
};

std::unique_ptr<KeyboardWizardOpener>& Opener() {
    static std::unique_ptr<KeyboardWizardOpener> opener = std::make_unique<LibraryWizardOpener>();
    return opener;
}

// The high bit of the key state means held down; the low bit is only the toggle state.
bool IsDown(int vk) { return (ui::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

void SetKeyboardWizardOpener(std::unique_ptr<KeyboardWizardOpener> opener) {
    // A null opener restores the default, so Opener() can be dereferenced without a check.
    Opener() = opener ? std::move(opener) : std::make_unique<LibraryWizardOpener>();
}

// No value means the key does not open the wizard; an empty string means it opens with no text.
// Keys held with Alt or Ctrl are left to other handlers.
std::optional<std::string> WizardTextOfKey(const WizardKey& key) {
    if (key.alt || key.ctrl) return std::nullopt;
    if (key.message == ui::WM_CHAR) {
        // Characters: any printable one (capitals and punctuation typed with Shift included).
        if (key.key == 0) return std::string();
        // Control characters, DEL and codes beyond one byte are refused: 0x1B gives nothing, 0x41
        // gives "A".
        if (key.key < 0x20 || key.key == 0x7F || key.key > 0xFF) return std::nullopt;
        return std::string(1, char(key.key));
    }
    // A key pressed with Shift is left out here; its character is accepted through the WM_CHAR
    // branch above.
    if (key.message != ui::WM_KEYDOWN || key.shift) return std::nullopt;
    const int vk = int(key.key);
    // The numpad codes are consecutive, so VK_NUMPAD7 lies 7 above VK_NUMPAD0 and gives "7".
    if (vk >= ui::VK_NUMPAD0 && vk <= ui::VK_NUMPAD9) return std::string(1, char('0' + vk - ui::VK_NUMPAD0));
    switch (vk) {
        case ui::VK_RETURN:
        case ui::VK_BACK:
        case ui::VK_ESCAPE:
        case ui::VK_TAB:
            return std::nullopt;
        default:
            break;
    }
    if (vk >= ui::VK_F1 && vk <= ui::VK_F24) return std::nullopt;
    // Navigation and editing keys (33-47) belong to the page.
    if (vk >= 33 && vk <= 47) return std::nullopt;
    // Virtual-key codes of digits and letters equal their ASCII capitals, so a letter key gives a
    // capital whatever the Caps Lock state.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, char(vk));
    return std::nullopt;
}

ui::HWND OpenKeyboardWizard(ui::Window* window, const WizardKey& key) {
    if (!window || !window->GetSafeHwnd()) return 0;
    const std::optional<std::string> text = WizardTextOfKey(key);
    if (!text) return 0;
    ui::Rect rect;
    window->GetWindowRect(&rect);
    WizardPlacement placement;
    placement.left = rect.left;
    placement.top = rect.top;
    placement.right = rect.right;
    placement.bottom = rect.bottom;
    placement.owner = uint32_t(window->GetSafeHwnd());
    placement.flags = WizardPlacement::kKeepRight | WizardPlacement::kKeepBottom;
    return Opener()->Open(*text, placement);
}

ui::HWND OpenKeyboardWizard(ui::Window* window, ui::UINT message, ui::WPARAM key) {
    WizardKey k;
    k.message = message;
    k.key = key;
    // Key state follows the messages the thread has taken from its queue, so this overload belongs
    // inside the handling of the key message itself.
    k.alt = IsDown(ui::VK_MENU);
    k.ctrl = IsDown(ui::VK_CONTROL);
    k.shift = IsDown(ui::VK_SHIFT);
    return OpenKeyboardWizard(window, k);
}

namespace {
WizardPageOpener& PageOpener() {
    static WizardPageOpener* opener = new WizardPageOpener;
    return *opener;
}
}  // namespace

void SetWizardPageOpener(WizardPageOpener opener) { PageOpener() = std::move(opener); }

bool OpenWizardPage(const std::string& name) {
    if (name.empty() || !PageOpener()) return false;
    return PageOpener()(name);
}
