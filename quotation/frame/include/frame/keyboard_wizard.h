// The keyboard wizard's hook: a key typed on a page opens the formula library's wizard window
// over it with the typed character, so that the user can type a code, a name or a command
// number. The wizard window itself is the library's; the page frame reaches it through one
// narrow opener that tests replace.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "formula/shared_records.h"
#include "formula_manager/host_channel.h"
#include "ui/types.h"

namespace ui {
class Window;
struct MSG;
}

// A key message as the frame received it, with the modifiers held at that moment.
struct WizardKey {
    ui::UINT message = 0;  // WM_KEYDOWN or WM_CHAR
    ui::WPARAM key = 0;    // virtual key or character
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

// Whether the key opens the wizard, and with which text: empty for a character message without
// a character, else the one character typed. Nothing for a key the wizard does not take.
std::optional<std::string> WizardTextOfKey(const WizardKey& key);

// Opens the wizard window: the library's open call of kind 0x600 (text and placement as the
// library's channel header describes them). The default goes through the
// process's binding of the formula library.
class KeyboardWizardOpener {
  public:
    virtual ~KeyboardWizardOpener() = default;
    virtual ui::HWND Open(const std::string& text, const WizardPlacement& placement) = 0;
};
void SetKeyboardWizardOpener(std::unique_ptr<KeyboardWizardOpener> opener);  // null: the default

// The wizard over the window for the key: its window handle, or 0 when the key does not open it
// or the library has no wizard. Placed on the window's screen rectangle, anchored right and
// bottom.
ui::HWND OpenKeyboardWizard(ui::Window* window, const WizardKey& key);
// The same for the key message being handled, with the keyboard's modifiers of now.
ui::HWND OpenKeyboardWizard(ui::Window* window, ui::UINT message, ui::WPARAM key);

// The wizard's choice of a page shortcut names a registered page: the pages install how such a
// page opens (its open frame activated, else its page file opened); false when it is not there.
using WizardPageOpener = std::function<bool(const std::string& name)>;
void SetWizardPageOpener(WizardPageOpener opener);  // null: the choice is dropped
bool OpenWizardPage(const std::string& name);
