// The screen lock: a topmost window over the application until the login password is typed
// again (checked locally against the session's digest) or the customer leaves.
#pragma once

#include "trading/shell/base_dialog.h"
#include "trading/shell/soft_keyboard.h"

namespace trading::shell {

enum LockControl : int {
    kLockPrompt = 1343,
    kLockPassword = 1043,
    kLockKeyboard = 1225,
    kLockMinimise = 1344,
};

class CUnlockListener {
  public:
    virtual ~CUnlockListener() = default;
    virtual void OnUnlock() = 0;
    virtual void OnUnlockReserved() {}
};

class CUnlock : public CBaseDialog {
  public:
    // Creates the window over `parent` (modeless) and shows it maximised.
    bool Open(ui::Window* parent);
    void SetListener(CUnlockListener* listener) { listener_ = listener; }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    void OnLeave();
    void OnMinimise();
    void OnKeyboard() { keyboard_.Toggle(this, kLockPassword); }
    void OnSize(ui::UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnPaint();
    ui::LRESULT OnKeyboardClosed(ui::WPARAM, ui::LPARAM);
    void PostNcDestroy() override { delete this; }

  private:
    CUnlockListener* listener_ = nullptr;
    CFilterEdit password_;
    KeyboardSlot keyboard_;
};

}  // namespace trading::shell
