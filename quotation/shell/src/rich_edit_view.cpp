/*
 * Creates a rich edit control as a child window and turns on its change notifications, which such
 * a control does not send by default.
 */
#include "shell/rich_edit_view.h"

#include "ui/commctrl.h"
#include "ui/styles.h"

namespace shell {

bool CRichEditViewExt::Create(const char*, const char*, std::uint32_t style, const ui::Rect& rect,
                              ui::Window* parent, ui::UINT nID, void* lpParam) {
    if (!ui::Window::Create(ui::RICHEDIT_CLASS, "", style | ui::WS_CHILD, rect, parent, nID, lpParam))
        return false;
    // Adds to the existing mask, so events already asked for stay on.
    SetEventMask(GetEventMask() | ui::ENM_CHANGE);
    return true;
}

}  // namespace shell
