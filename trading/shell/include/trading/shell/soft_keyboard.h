// The soft keyboard: a small topmost window of shuffled keys that types into one edit box of the
// dialog that opened it, so that a password can be entered without the physical keyboard.
#pragma once

#include <array>

#include "ui/dialog.h"

namespace trading::shell {

// Sent to the opener when the keyboard closes itself; wParam the keyboard's window.
inline constexpr ui::UINT kKeyboardClosedMessage = 2029;

inline constexpr int kFirstDigitKey = 1227;   // ten digit keys
inline constexpr int kFirstLetterKey = 1237;  // 26 letter keys
inline constexpr int kBackspaceKey = 1263;
inline constexpr int kShiftKey = 1264;
inline constexpr int kCloseKey = 1265;
inline constexpr int kConfirmKey = 1266;

// A permutation of 0..n-1 drawn by rejection from a generator seeded with `seed`.
template <size_t N>
std::array<int, N> ShuffledSlots(unsigned seed);

class CKeyBoard : public ui::Dialog {
  public:
    explicit CKeyBoard(ui::HWND target) : target_(target) {}
    // Creates the window over `opener` below the target and shows it; the object deletes itself
    // when its window is gone.
    bool Open(ui::Window* opener);
    void SetTarget(ui::HWND target) { target_ = target; }
    void Close();

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override;
    void OnCancel() override { Close(); }
    void OnOK() override {}
    void OnKey(ui::UINT id);
    void PostNcDestroy() override { delete this; }

  private:
    ui::HWND target_;
    ui::HWND opener_ = 0;
};

// A dialog's one keyboard (toggle kind: the button opens it, or closes the open one).
class KeyboardSlot {
  public:
    // Opens a keyboard for the edit `editId` of `dialog`, or closes the open one.
    void Toggle(ui::Window* dialog, int editId);
    // Opens one, or retargets the open one to the edit.
    void Retarget(ui::Window* dialog, int editId);
    void Close();
    // The keyboard closed itself (message 2029).
    void Forget() { keyboard_ = 0; }
    bool IsOpen() const { return keyboard_ != 0; }
    ui::HWND Window() const { return keyboard_; }

  private:
    ui::HWND keyboard_ = 0;
};

}  // namespace trading::shell
