/*
 * Asks the user to confirm an order action and remembers when the user no longer wants to be
 * asked. Confirm first looks at the saved switch of the kind and agrees at once when it is off;
 * otherwise it fills a CConfirmDlg and runs it modally. OnInitDialog turns the stored lines into
 * text and stretches the window to fit, so title, kind and lines must be set before DoModal. OnOK
 * may turn the switch off, which later calls of Confirm then see through ConfirmSwitchOn.
 */
#include "trading/orders/confirm_dialog.h"

#include "trading/code_lookup.h"
#include "trading/orders/trade_codes.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/message_box.h"

namespace trading::orders {

namespace {

constexpr ui::UINT kConfirmTemplate = 186;

// Must pair each kind with the same option that ConfirmSwitchOn reads; otherwise ticking the box
// would silence a different question.
shell::SavedSwitch SwitchOf(ConfirmKind kind) {
    switch (kind) {
        case ConfirmKind::kOrder:
            return shell::SavedSwitch::ConfirmOrder;
        case ConfirmKind::kCancel:
            return shell::SavedSwitch::ConfirmUnorder;
        case ConfirmKind::kReverse:
            return shell::SavedSwitch::OppCovConfirm;
        case ConfirmKind::kClose:
            return shell::SavedSwitch::CovPosiConfirm;
        case ConfirmKind::kPreOrder:
            return shell::SavedSwitch::PreOrderConfirm;
        case ConfirmKind::kOverflow:
            break;
    }
    // kOverflow leaves the switch by its break and gets its value here.
    return shell::SavedSwitch::AskOFCfm;
}

}  // namespace

ConfirmText BuildConfirmText(ConfirmKind kind, const std::vector<std::string>& cancelNos,
                             const std::vector<ConfirmOrderLine>& orders,
                             const std::function<std::string(const std::string&)>& codeName) {
    ConfirmText out;
    // The overflow question is a fixed sentence, so the order and cancel lines are ignored for
    // this kind.
    if (kind == ConfirmKind::kOverflow) {
        out.text = "平仓/卖出库存超过当前可用量！继续报单？";
        out.lines = 1;
        return out;
    }
    for (const std::string& no : cancelNos) out.text += "撤单: 单号" + no + "\r\n";
    for (const ConfirmOrderLine& line : orders) {
        out.text += "下单: " + line.instrument + " " + codeName(line.exchCode) + " " + line.lots +
                    "手";
        if (!IsDeliveryExchCode(line.exchCode)) out.text += " 价格: " + line.price;
        out.text += "\r\n";
    }
    // Counts one line per cancel and per order, matching the line breaks added above; OnInitDialog
    // sizes the window from it. Two empty lists give 0.
    out.lines = int(cancelNos.size() + orders.size());
    return out;
}

ui::DialogTemplate CConfirmDlg::Template() {
    ui::DialogTemplate t = shell::ShellTemplate(kConfirmTemplate, "Dialog",
                                                ui::kDialogStyle | ui::DS_CENTER, 259, 39);
    t.items = {
        ui::LText("", kConfirmText, 7, 5, 245, 9),
        ui::AutoCheckBox("下次不再提醒", kConfirmNoRemind, 7, 22, 70, 10),
        ui::DefPushButton("确定", ui::IDOK, 146, 20, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 202, 20, 50, 14),
    };
    return t;
}

CConfirmDlg::CConfirmDlg() { InitModalIndirect(Template()); }

bool CConfirmDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    SetWindowText(title_);
    const ConfirmText built =
        BuildConfirmText(kind_, cancels_, orders_, [](const std::string& code) {
            return GetExchCodeName(shell::SessionManager().Refs(), code);
        });
    text_ = built.text;
    // One template line shows one line of text: the rest grows the dialog.
    const int dy = kConfirmLineHeight * (built.lines - 1);
    // GetWindowRect gives screen coordinates while MoveWindow places a child relative to the
    // dialog, hence the conversion. With three lines dy is twice kConfirmLineHeight: the text
    // grows by that much and the controls below it move down by the same amount. With no lines dy
    // is negative, and the max keeps the text height from dropping below zero.
    auto move = [&](int id, bool grow) {
        ui::Window* item = GetDlgItem(id);
        if (!item) return;
        ui::Rect r;
        item->GetWindowRect(&r);
        ScreenToClient(&r);
        if (grow)
            item->MoveWindow(r.left, r.top, r.Width(), std::max(0, r.Height() + dy));
        else
            item->MoveWindow(r.left, r.top + dy, r.Width(), r.Height());
    };
    move(kConfirmText, true);
    move(kConfirmNoRemind, false);
    move(ui::IDOK, false);
    move(ui::IDCANCEL, false);
    ui::Rect w;
    GetWindowRect(&w);
    MoveWindow(w.left, w.top, w.Width(), w.Height() + dy);
    SetDlgItemText(kConfirmText, text_);
    Invalidate();
    return true;
}

void CConfirmDlg::OnOK() {
    const bool noRemind = IsDlgButtonChecked(kConfirmNoRemind) == ui::BST_CHECKED;
    if (noRemind) {
        // Only plain orders get this second question. Answering anything but yes cancels the whole
        // confirmation, so the order is not agreed to and the switch stays on.
        if (kind_ == ConfirmKind::kOrder) {
            if (ui::MessageBox(m_hWnd, "关闭此提示可能造成意外报单，确认下次不提示？", "确认",
                               ui::MB_YESNO | ui::MB_ICONINFORMATION) != ui::IDYES) {
                EndDialog(ui::IDCANCEL);
                return;
            }
        }
        shell::AppSettings().SaveSwitch(SwitchOf(kind_), false);
    }
    EndDialog(ui::IDOK);
}

bool ConfirmSwitchOn(ConfirmKind kind) {
    const UserOptions o = shell::AppSettings().Options();
    switch (kind) {
        case ConfirmKind::kOrder:
            return o.ConfirmOrder;
        case ConfirmKind::kCancel:
            return o.ConfirmUnorder;
        case ConfirmKind::kReverse:
            return o.OppCovConfirm;
        case ConfirmKind::kClose:
            return o.CovPosiConfirm;
        case ConfirmKind::kPreOrder:
            return o.PreOrderConfirm;
        case ConfirmKind::kOverflow:
            return o.AskOFCfm;
    }
    // A value outside the enumerators is treated as switched on, so the user is asked.
    return true;
}

bool Confirm(ConfirmKind kind, const std::string& title,
             const std::vector<ConfirmOrderLine>& orders, const std::vector<std::string>& cancelNos,
             ui::Window* parent) {
    // A switched-off question counts as agreement, so callers go ahead without any dialog having
    // appeared.
    if (!ConfirmSwitchOn(kind)) return true;
    CConfirmDlg dlg;
    (void)parent;
    dlg.SetTitle(title);
    dlg.SetKind(kind);
    dlg.SetOrderLines(orders);
    for (const std::string& no : cancelNos) dlg.AddCancelNo(no);
    return dlg.DoModal() == ui::IDOK;
}

}  // namespace trading::orders
