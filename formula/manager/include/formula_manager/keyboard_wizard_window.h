// The keyboard wizard's popup: a caption strip ("键盘精灵") with pin and close buttons, the
// wizard list and a one-line edit below it. Every change of the edit line starts a search;
// Enter hands the chosen row to the result window.
#pragma once

#include <memory>
#include <string>

#include "common/ui/image_button.h"
#include "formula_manager/keyboard_wizard_lists.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/window.h"

// Wizard style bits.
enum WizardStyle : int {
    kWizardTimerOnly = 0x20,
    kWizardLayout = 0x200,
    kWizardPinned = 0x400,
    kWizardHideOnLeave = 0x800,
};

// The wizard's edit line: upper-case letters, at most 8 characters; Backspace on an empty line
// hides the wizard, and on a double-byte character removes the whole character.
class CInPlaceEdit : public ui::Edit {
  public:
    const std::string& entered() const { return entered_; }
    void Enter();

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::string entered_;
};

class CWndKeyboard : public ui::Window {
  public:
    CWndKeyboard();
    ~CWndKeyboard() override;

    bool CreateWizard(ui::HWND host);
    int ShowWizard(int show);
    int styleBits() const { return style_; }
    CKeyboardDataList& list() { return list_; }
    CInPlaceEdit& edit() { return edit_; }
    CTavButton& pinButton() { return pin_; }
    CTavButton& closeButton() { return close_; }
    void TogglePin();
    // Places the wizard by an anchor word (bits 1, 2, 4, 8) against a rectangle.
    void Place(const ui::Rect& rect, uint16_t anchor);
    // Text typed into the line as from the list; GBK pairs arrive as two codes.
    void TypeFromList(ui::WPARAM code);

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Layout();
    void Paint();
    void ShowPinFace();
    ui::LRESULT OnWizardKey(ui::WPARAM key, ui::HWND from);
    void OnTimer();

    int style_ = kWizardHideOnLeave;
    CKeyboardDataList list_;
    CInPlaceEdit edit_;
    CTavButton pin_;
    CTavButton close_;
    int pendingLead_ = -1;
};

// Removes the last whole character of a GBK text.
void RemoveLastCharacter(std::string* text);
