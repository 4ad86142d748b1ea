#include "shell/new_tab_dialog.h"

#include "base/text.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/window.h"

namespace shell {

CNewTabDlg::CNewTabDlg(ui::Window* parent) : CTavBaseDialog(kNewTabDialogId, parent) {}

bool CNewTabDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (!m_caption.empty()) SetWindowText(m_caption);
    SendDlgItemMessage(kNewTabNameId, ui::EM_LIMITTEXT, kNewTabNameMax, 0);
    SetDlgItemText(kNewTabNameId, m_strName);
    if (ui::HWND edit = ui::GetDlgItem(m_hWnd, kNewTabNameId)) {
        ui::SetFocus(edit);
        ui::SendMessage(edit, ui::EM_SETSEL, 0, -1);
    }
    return false;  // the focus is set
}

void CNewTabDlg::OnOK() {
    const std::string name = base::TrimText(GetDlgItemText(kNewTabNameId));
    if (name.empty()) {
        ui::MessageBox(m_hWnd, "请输入名称。", "提示", ui::MB_OK | ui::MB_ICONINFORMATION);
        if (ui::HWND edit = ui::GetDlgItem(m_hWnd, kNewTabNameId)) ui::SetFocus(edit);
        return;
    }
    m_strName = name;
    CTavBaseDialog::OnOK();
}

void RegisterNewTabDialog(ui::ResourceModule* module) {
    if (!module) return;
    ui::DialogTemplate t;
    t.id = kNewTabDialogId;
    t.caption = "新建";
    t.cx = 186;
    t.cy = 52;
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    t.items = {ui::LText("名称：", ui::IDC_STATIC, 8, 12, 26, 8),
               ui::EditText(kNewTabNameId, 36, 10, 142, 13, ui::ES_AUTOHSCROLL),
               ui::DefPushButton("确定", ui::IDOK, 74, 31, 50, 14),
               ui::PushButton("取消", ui::IDCANCEL, 128, 31, 50, 14)};
    ui::AddDialogTemplate(module, std::move(t));
}

}  // namespace shell
