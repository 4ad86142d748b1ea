/*
 * Gives option pages their shared life cycle: a child dialog is built from an in-memory template,
 * filled by LoadSettings, and reports the user's edits to its parent window with
 * kMsgOptionChanged.
 */
#include "trading/shell/option_page_base.h"

#include "ui/commctrl.h"
#include "ui/message_queue.h"

namespace trading::shell {

CModelessBaseDlg::CModelessBaseDlg(ui::UINT templateId, ui::Window* parent)
    : ui::Dialog(templateId, parent), templateId_(templateId) {}

void CModelessBaseDlg::SetModified() {
    changed = true;
    if (const ui::HWND parent = ui::GetParent(m_hWnd))
        ui::SendMessage(parent, kMsgOptionChanged, 0, 0);
}

bool CModelessBaseDlg::CreatePage(ui::Window* parent) {
    return CreateIndirect(PageTemplate(), parent);
}

ui::DialogTemplate CModelessBaseDlg::PageTemplate() const {
    return ShellTemplate(templateId_, "", ui::WS_CHILD | ui::DS_CONTROL, 290, 210);
}

bool CModelessBaseDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // Filling controls can raise the same notifications as user edits; OnCommand ignores them
    // while this flag is set, so a fresh page does not count as changed.
    loading_ = true;
    LoadSettings();
    loading_ = false;
    return true;
}

bool CModelessBaseDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    const int code = ui::HIWORD(wParam);
    // A nonzero lParam means a control sent the command, not a menu or accelerator.
    if (!loading_ && lParam != 0 && id != ui::IDOK && id != ui::IDCANCEL &&
        (code == ui::BN_CLICKED || code == ui::EN_CHANGE || code == ui::CBN_SELCHANGE))
        SetModified();
    return ui::Dialog::OnCommand(wParam, lParam);
}

}  // namespace trading::shell
