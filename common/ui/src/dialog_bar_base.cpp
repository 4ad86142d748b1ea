#include "common/ui/dialog_bar_base.h"

ui::LRESULT CDialogBarBase::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_NCPAINT) return 0;  // no frame of its own
    return ui::DialogBar::WindowProc(message, wParam, lParam);
}
