/*
 * Lets the user edit the settings for automatic stop-loss and take-profit orders, with a page for
 * the general choices and a small dialog for one instrument's distances. The page fills itself
 * from the CStopPLMgr held by the order entry, and the dialog returns its texts through Result for
 * the page to put in its list. Edits stay in the controls and raise the modified flag until
 * SaveSettings writes two profile values and makes the manager load them again. Both values must
 * keep the format that the manager parses.
 */
#include "trading/orders/stop_pl_settings.h"

#include "base/profile.h"
#include "trading/common_helpers.h"
#include "trading/log_writer.h"
#include "trading/orders/order_entry.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"

namespace trading::orders {

namespace {

using shell::AppSettings;

constexpr ui::UINT kStopPLPageTemplate = 188;
// Names, widths and formats are parallel arrays of four, in the column order that AddRow and Row
// use.
constexpr const char* kColumns[] = {"品种/合约代码", "止损调整价位", "止盈调整价位", "追踪止损调整价位"};
constexpr int kWidths[] = {85, 83, 83, 108};
constexpr int kFormats[] = {ui::LVCFMT_LEFT, ui::LVCFMT_RIGHT, ui::LVCFMT_RIGHT, ui::LVCFMT_RIGHT};
// In the order stop loss, take profit, trailing. The text arrays in OnInitDialog and OnOK follow
// the same order, so a change here must be made in both.
constexpr int kEditIds[] = {1311, 1312, 1313};

}  // namespace

// The manager reads this back by position and drops empty parts. A blank adjustment is therefore
// written as 0; otherwise three values would remain and the manager would ignore them. Kinds 1 and
// 0 with "2" and server mode give "1^0^2^1^".
std::string FormatStopPLSetting(int baseKind, int orderKind, const std::string& adjust, bool server) {
    return std::to_string(baseKind) + "^" + std::to_string(orderKind) + "^" +
           (adjust.empty() ? "0" : adjust) + "^" + (server ? "1" : "0") + "^";
}

// ---- the instrument dialog --------------------------------------------------------------------

CModifyInstStopPLDlg::CModifyInstStopPLDlg(bool add, bool serverMode, std::vector<std::string> listed,
                                           InstStopTexts row)
    : add_(add), server_(serverMode), listed_(std::move(listed)), result_(std::move(row)) {
    ui::DialogTemplate t =
        shell::ShellTemplate(189, "Dialog", ui::kDialogStyle | ui::DS_CENTER, 195, 105);
    t.items = {
        ui::RText("合约", ui::IDC_STATIC, 10, 10, 70, 10),
        ui::ComboBoxItem(1018, 84, 8, 100, 100, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::RText("止损调整价位", ui::IDC_STATIC, 10, 28, 70, 10),
        ui::Control("", kEditIds[0], "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 84, 26, 100, 13),
        ui::RText("止盈调整价位", ui::IDC_STATIC, 10, 46, 70, 10),
        ui::Control("", kEditIds[1], "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 84, 44, 100, 13),
        ui::RText("追踪止损调整价位", ui::IDC_STATIC, 10, 64, 70, 10),
        ui::Control("", kEditIds[2], "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 84, 62, 100, 13),
        ui::DefPushButton("确定", ui::IDOK, 40, 84, 50, 15),
        ui::PushButton("取消", ui::IDCANCEL, 104, 84, 50, 15),
    };
    InitModalIndirect(t);
}

bool CModifyInstStopPLDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    SetWindowText(add_ ? "添加品种止盈止损" : "修改品种止盈止损");
    SetDlgItemText(ui::IDOK, add_ ? "添加" : "修改");
    for (int i = 0; i < 3; ++i) edits_[i].SubclassDlgItem(kEditIds[i], this);
    // Server orders carry no trailing distance, so the box is locked in that mode. It is still
    // filled below, which keeps a stored distance through an edit.
    edits_[2].Enable(!server_);
    ui::DlgItemRef<ui::ComboBox> combo(this, 1018);
    if (add_) {
        std::vector<std::string> names;
        // The user's own instrument list comes first. The full product list is used when that one
        // gives no names.
        ReadUserColumns(AppSettings().GetQueryConfigPath("InsID"), "UserColumnIndexs", true, names);
        if (names.empty())
            for (const ProdCodeInfo& p : shell::SessionManager().Refs().ProdCodes())
                names.push_back(p.prod_code);
        // Offers names that are not yet in the page's list and belong to the deferred market,
        // which keeps an instrument from being added twice.
        for (const std::string& n : names)
            if (std::find(listed_.begin(), listed_.end(), n) == listed_.end() &&
                IsDeferMarketInst(shell::SessionManager().Refs(), n))
                combo->AddString(n.c_str());
        result_ = {"", "0", "0", "0"};
    } else {
        // A single entry in a disabled box shows the instrument but does not let it change, so the
        // edit stays tied to its row.
        combo->AddString(result_.instrument.c_str());
        combo->EnableWindow(false);
    }
    // With no names to offer, nothing can be selected. OnOK then returns an empty instrument,
    // which the page refuses to add.
    combo->SetCurSel(0);
    const std::string texts[3] = {result_.stopLoss, result_.takeProfit, result_.trailing};
    for (int i = 0; i < 3; ++i) {
        // Sets a lower limit of 0 and no upper one, so distances are entered without a sign; the
        // manager derives the direction from the side of the deal.
        edits_[i].SetupInteger(shell::LimitMode::kLowerOnly, 0, 1.0, 0.0, false);
        edits_[i].SetText(texts[i], false);
    }
    return true;
}

void CModifyInstStopPLDlg::OnOK() {
    // When modifying, the instrument given to the constructor is kept.
    if (add_) {
        ui::DlgItemRef<ui::ComboBox> combo(this, 1018);
        const int sel = combo->GetCurSel();
        result_.instrument = sel < 0 ? std::string() : combo->GetLBText(sel);
    }
    // Pointers into result_ let one loop store the three texts in the order of the edit boxes.
    std::string* out[3] = {&result_.stopLoss, &result_.takeProfit, &result_.trailing};
    for (int i = 0; i < 3; ++i) {
        *out[i] = edits_[i].GetText();
        // A blank box counts as not set. Storing "0" keeps the summary below and the saved table
        // uniform.
        if (out[i]->empty()) *out[i] = "0";
    }
    static const char* const names[] = {"止损", "止盈", "追踪止损"};
    std::string text = "品种" + result_.instrument + "\r\n";
    bool any = false;
    // The summary names the distances that are not "0". With 10, 0 and 5 it lists the stop loss
    // and the trailing stop; with three zeros no message appears and the dialog just closes.
    for (int i = 0; i < 3; ++i)
        if (*out[i] != "0") {
            any = true;
            text += std::string("设置了") + names[i] + "，调整价位为" + *out[i] + "\r\n";
        }
    if (any) ui::MessageBox(m_hWnd, text, "", ui::MB_OK);
    EndDialog(ui::IDOK);
}

// ---- the page ---------------------------------------------------------------------------------

CStopPLSettingDlg::CStopPLSettingDlg(ui::Window* parent)
    : shell::CModelessBaseDlg(kStopPLPageTemplate, parent) {}

// The ids given here are the ones OnInitDialog attaches to and OnCommand switches on, so the three
// have to change together.
ui::DialogTemplate CStopPLSettingDlg::PageTemplate() const {
    ui::DialogTemplate t =
        shell::ShellTemplate(kStopPLPageTemplate, "", ui::WS_CHILD | ui::DS_CONTROL, 300, 230);
    t.items = {
        ui::LText("以下指定品种或合约开仓委托成交时，将以", 1375, 6, 6, 150, 10),
        ui::ComboBoxItem(kStopBasePrice, 158, 4, 60, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::LText("调整", 1377, 222, 6, 20, 10),
        ui::LText("", 1378, 6, 22, 290, 10),
        ui::ComboBoxItem(kStopOrderPrice, 6, 36, 60, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::LText("调整", ui::IDC_STATIC, 70, 38, 20, 10),
        ui::Control("", kStopAdjust, "ScrollEdit", ui::WS_TABSTOP | ui::WS_BORDER, 92, 36, 40, 13),
        ui::LText("个价位", ui::IDC_STATIC, 136, 38, 30, 10),
        ui::AutoCheckBox("平仓前先撤销原平仓挂单", 1048, 6, 54, 150, 10, 0, ui::WS_VISIBLE),
        ui::AutoCheckBox("使用服务器条件单止损止盈（若选择此项，追踪止损设置将失效）", kStopUseServer,
                         6, 54, 290, 10),
        ui::LText("注：以上设置对所有止盈止损的品种有效", ui::IDC_STATIC, 6, 68, 290, 10),
        ui::LText("调整价位提示：1个调整价位对应该品种的价格最小变动单位。如，白银延期的\r\n"
                  "1个调整价位为1元，黄金延期的1个调整价位为0.01元。",
                  ui::IDC_STATIC, 6, 80, 290, 20),
        ui::Control("", kStopList, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_OWNERDRAWFIXED | ui::LVS_SINGLESEL |
                        ui::LVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP,
                    6, 104, 240, 120),
        ui::PushButton("增加", kStopAdd, 250, 104, 44, 14),
        ui::PushButton("修改", kStopModify, 250, 122, 44, 14),
        ui::PushButton("删除", kStopDelete, 250, 140, 44, 14),
        ui::LText("每笔开仓成交价", 1376, 158, 18, 60, 10, 0, ui::WS_VISIBLE),
        ui::LText("最新价", 1379, 70, 50, 40, 10, 0, ui::WS_VISIBLE),
    };
    return t;
}

bool CStopPLSettingDlg::OnInitDialog() {
    shell::CModelessBaseDlg::OnInitDialog();
    ui::DlgItemRef<ui::ComboBox> base(this, kStopBasePrice);
    // The position in the box is the stored kind: 0 for the price of the deal, 1 for the average
    // price of the position. The order price box works the same way, so new entries must not be
    // put in front.
    base->AddString("每笔开仓价");
    base->AddString("持仓均价");
    ui::DlgItemRef<ui::ComboBox> order(this, kStopOrderPrice);
    order->AddString("最新价");
    order->AddString("买卖价");
    SetDlgItemText(1378, "指定个价位作为触发价自动生成平仓条件单，平仓报单价为：");
    list_.SubclassDlgItem(kStopList, this);
    shell::SetListCtrlStyle(list_, 24);
    shell::InsertListColumns(list_, 4, kColumns, kFormats, kWidths);
    adjust_.SubclassDlgItem(kStopAdjust, this);
    adjust_.SetIntegerRange(shell::LimitMode::kLowerOnly, 0, 0, true);
    // Shows what the manager has loaded, not the profile directly, so the page starts from the
    // values in force.
    const CStopPLMgr& mgr = TheOrderEntry().StopPL();
    base->SetCurSel(mgr.GetBasePriceKind() ? 1 : 0);
    order->SetCurSel(mgr.GetOrderPriceKind() ? 1 : 0);
    adjust_.SetText(std::to_string(mgr.GetOrderAdjustTicks()));
    const bool serverFlag = AppSettings().Session().serverPreOrder;
    // Ticked only if the session offers server orders and the mode is on. Without that right the
    // box is hidden and unticked, so a save from such a session stores local mode.
    CheckDlgButton(kStopUseServer, serverFlag && mgr.IsServerMode() ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    if (!serverFlag) GetDlgItem(kStopUseServer)->ShowWindow(ui::SW_HIDE);
    for (const auto& [code, s] : mgr.InstSettings())
        AddRow({code, std::to_string(s.stopLoss), std::to_string(s.stopProfit), std::to_string(s.trailing)});
    // Comes last, so that filling the controls does not count as a change by the user.
    SetModifiedFlag(false);
    return true;
}

// Appends at the end. The order of rows matters, because SaveSettings writes them as they stand.
void CStopPLSettingDlg::AddRow(const InstStopTexts& r) {
    const int row = list_.InsertItem(list_.GetItemCount(), r.instrument.c_str());
    list_.SetItemText(row, 1, r.stopLoss.c_str());
    list_.SetItemText(row, 2, r.takeProfit.c_str());
    list_.SetItemText(row, 3, r.trailing.c_str());
}

// The reverse of AddRow, with the columns in the same order.
InstStopTexts CStopPLSettingDlg::Row(int row) const {
    return {list_.GetItemText(row, 0), list_.GetItemText(row, 1), list_.GetItemText(row, 2),
            list_.GetItemText(row, 3)};
}

// Gives the add dialog the names it has to leave out.
std::vector<std::string> CStopPLSettingDlg::Listed() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_.GetItemCount(); ++i) out.push_back(list_.GetItemText(i, 0));
    return out;
}

void CStopPLSettingDlg::SaveSettings() {
    // Tested before the modified flag, so a user without the right gets the message even with
    // nothing changed. The flag stays as it was and the edits remain on the page.
    if (!AppSettings().Administrator()) {
        ui::MessageBox(m_hWnd, "当前系统登录用户不是管理员，没有权限修改配置，无法保存.", "", ui::MB_OK);
        return;
    }
    if (!IsModified()) return;
    // Having no selection counts as kind 0, the same as the first entry.
    const int baseKind = ui::DlgItemRef<ui::ComboBox>(this, kStopBasePrice)->GetCurSel() == 1 ? 1 : 0;
    const int orderKind = ui::DlgItemRef<ui::ComboBox>(this, kStopOrderPrice)->GetCurSel() == 1 ? 1 : 0;
    const std::string adjust = adjust_.GetText();
    const bool server = IsDlgButtonChecked(kStopUseServer) == ui::BST_CHECKED;
    base::ProfileFile user(AppSettings().GetUserIniPath());
    // Must use the section and key that CStopPLMgr::LoadSettings reads.
    user.WriteString("PreOrder", "StopPLSetting", FormatStopPLSetting(baseKind, orderKind, adjust, server));
    TransactionLog().Write(std::string("止盈止损触发设置：采用（") + (server ? "服务器" : "本地") +
                           "）止盈止损，触发基准价：（" + (baseKind ? "持仓均价" : "成交价格") +
                           "），报单信息：（" + (orderKind ? "买卖价" : "最新价") + "）调整（" +
                           adjust + "）个价位");
    // Rows in list order: a map would reorder them, so the text is made here.
    std::string text = FormatInstSettings({});
    // The text starts as the header with its mark, and the rows and the closing mark follow. With
    // an empty list the header alone is saved, which the manager reads as no instruments.
    if (list_.GetItemCount() > 0) {
        for (int i = 0; i < list_.GetItemCount(); ++i) {
            const InstStopTexts r = Row(i);
            for (const std::string& v : {r.instrument, r.stopLoss, r.takeProfit, r.trailing}) text += v + "ˇ";
            text += "｜";
        }
        text += "∧";
    }
    user.WriteString("PreOrder", "InstSetting", text);
    TransactionLog().Write("止盈止损品种设置：" + text);
    // Has to follow both writes, since the manager reads the file again. Deals handled from here
    // on use the new values.
    TheOrderEntry().StopPL().LoadSettings();
    SetModifiedFlag(false);
}

bool CStopPLSettingDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    const int code = ui::HIWORD(wParam);
    // Read from the box, not from the saved mode, so the dialogs follow a choice that is not saved
    // yet. An automatic check box has already toggled when its click arrives, so this is the new
    // state.
    const bool server = IsDlgButtonChecked(kStopUseServer) == ui::BST_CHECKED;
    switch (id) {
        case kStopAdd: {
            CModifyInstStopPLDlg dlg(true, server, Listed(), {});
            // Besides Cancel, this turns away an empty instrument, which the dialog returns when
            // there was nothing left to choose.
            if (dlg.DoModal() == ui::IDOK && !dlg.Result().instrument.empty()) {
                AddRow(dlg.Result());
                SetModified();
            }
            return true;
        }
        case kStopModify:
        case kStopDelete: {
            // The list allows a single selection, so the first selected row is the one meant. A
            // result below 0 means that no row is selected.
            const int row = list_.GetNextItem(-1, ui::LVNI_SELECTED);
            if (row < 0) {
                ui::MessageBox(m_hWnd, "当前没有选中项！", "", ui::MB_OK);
                return true;
            }
            if (id == kStopDelete) {
                // Removes the row from the list only; the stored table changes at the next save.
                if (ui::MessageBox(m_hWnd, "确定删除？", "提示", ui::MB_YESNO | ui::MB_ICONINFORMATION) ==
                    ui::IDYES) {
                    list_.DeleteItem(row);
                    SetModified();
                }
                return true;
            }
            // The list of names stays empty because the dialog uses it only when adding.
            CModifyInstStopPLDlg dlg(false, server, {}, Row(row));
            if (dlg.DoModal() == ui::IDOK) {
                // Column 0 is left alone, since the dialog does not let the instrument change.
                list_.SetItemText(row, 1, dlg.Result().stopLoss.c_str());
                list_.SetItemText(row, 2, dlg.Result().takeProfit.c_str());
                list_.SetItemText(row, 3, dlg.Result().trailing.c_str());
                SetModified();
            }
            return true;
        }
        case kStopUseServer:
            // Tells the user where the orders will be kept and triggered. The choice takes effect
            // with the save, not with the click.
            ui::MessageBox(m_hWnd,
                           server ? "注意：止盈止损单将发往服务器，由服务器触发！\r\n 【追踪止损调整价位】字段将无效！"
                                  : "注意：止盈止损单将保存在本机，由本机触发！",
                           "", ui::MB_OK);
            SetModified();
            return true;
        case kStopBasePrice:
        case kStopOrderPrice:
            // Other notifications, such as the list dropping down, are taken as handled but do not
            // mark the page as changed.
            if (code == ui::CBN_SELCHANGE) SetModified();
            return true;
        case 1048:
            SetModified();
            return true;
        default:
            return shell::CModelessBaseDlg::OnCommand(wParam, lParam);
    }
}

ui::LRESULT CStopPLSettingDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The adjustment box reports edits through this message instead of a command, so the modified
    // flag is raised here. Without it a change to that box alone would be skipped by SaveSettings.
    if (message == shell::kFilterEditChangedMessage) {
        SetModified();
        return 1;
    }
    return shell::CModelessBaseDlg::WindowProc(message, wParam, lParam);
}

}  // namespace trading::orders
