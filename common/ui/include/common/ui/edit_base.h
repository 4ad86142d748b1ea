// The edit control base of the dialogs: the parent's colours apply to it (it answers its own
// reflected colour request with no brush).
#pragma once

#include <ui/controls.h>

class CTavEdit : public ui::Edit {
  protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(ui::CREATESTRUCT* cs);
    ui::LRESULT OnReflectedCtlColor(ui::WPARAM wParam, ui::LPARAM lParam);
};
