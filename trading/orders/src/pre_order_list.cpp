/*
 * Shows the locally held conditional orders in a grid and provides the dialog that creates them.
 * The shared list inside TheOrderEntry() owns the orders; the grid is a view whose rows are tied
 * to records by order id. CSetPreOrderDlg adds an order to that list and notifies the list
 * windows, and CPreOrderDlg then updates the affected row. Deleting, sending and clearing go from
 * the page's buttons back to the same list. A condition order marked for the server skips the
 * local list and goes out as a request instead.
 */
#include "trading/orders/pre_order_list.h"

#include <cstdio>
#include <ctime>

#include "trading/code_lookup.h"
#include "trading/log_writer.h"
#include "trading/orders/confirm_dialog.h"
#include "trading/orders/order_entry.h"
#include "trading/push_dispatch.h"
#include "trading/req_handler.h"
#include "trading/session_data.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"

namespace trading::orders {

namespace {

using shell::SessionManager;

constexpr ui::UINT kActiveTimer = 1001;
constexpr int kBlockHeight = 28;
constexpr ui::COLORREF kSentColour = 255;

std::string Fmt2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string CodeName(const std::string& code) {
    return GetExchCodeName(SessionManager().Refs(), code);
}

// Delivery codes have no price to show, so they give an empty cell. Stop-loss and take-profit
// orders show a price source plus a tick offset: an adjustTicks of 3 appends "+3T", -2 appends
// "-2T", and 0 appends nothing. Without params the source falls back to orderPriceKind with no
// offset. Other orders show their fixed price with two decimals.
std::string PriceColumn(const CondOrder& r) {
    if (IsDeliveryExchCode(r.exchCode)) return {};
    if (r.kind == kCondStopLoss || r.kind == kCondTakeProfit) {
        const int source = r.params ? r.params->priceSource : r.orderPriceKind;
        const int ticks = r.params ? r.params->adjustTicks : 0;
        std::string text = GetCondPriceKindName(source);
        if (ticks > 0) text += "+" + std::to_string(ticks) + "T";
        // The value is negated because the minus sign is already in the literal; -2 would
        // otherwise come out as "--2T".
        if (ticks < 0) text += "-" + std::to_string(-ticks) + "T";
        return text;
    }
    return Fmt2(r.price);
}

void Box(ui::Window* w, const char* text) {
    ui::MessageBox(w->m_hWnd, text, "", ui::MB_OK | ui::MB_TOPMOST);
}

PageLayout PreOrderDesc() {
    PageLayout s;
    s.columnSet = "PreOrder";
    s.optionsPage = "预埋单";
    s.columns = {{"Type", "类型", 100, 0},        {"State", "状态", 60, 0},
                 {"TriCondition", "触发条件", 180, 0}, {"ProdCode", "合约代码", 70, 0},
                 {"ExchType", "交易类型", 70, 0},  {"Price", "价格", 70, 1},
                 {"hand", "手数", 50, 1},          {"Time", "时间", 70, 0}};
    s.kinds = {wndkind::kCondOrderList};
    return s;
}

}  // namespace

CPreOrderDlg::CPreOrderDlg() : COrderListPage(PreOrderDesc()) {}

std::vector<ui::DialogItemTemplate> CPreOrderDlg::Buttons() const {
    return {ui::PushButton("删除", kPreOrderDelete, 10, 136, 45, 14),
            ui::PushButton("立即发送", kPreOrderSendNow, 60, 136, 45, 14),
            ui::PushButton("清空已发送", kPreOrderClearSent, 110, 136, 45, 14)};
}

// The bottom 30 pixels are kept for the buttons, and the grid height is held at zero or more when
// the window is shorter than that. Buttons are addressed as kPreOrderDelete + i, so the three
// command ids must stay consecutive in the order delete, send, clear. Their left edges fall at 20,
// 110 and 200.
void CPreOrderDlg::Layout(int cx, int cy) {
    if (grid.m_hWnd) grid.MoveWindow(0, 0, cx, std::max(0, cy - 30));
    for (int i = 0; i < 3; ++i) Place(kPreOrderDelete + i, 20 + 90 * i, cy - 30 + 3, 80, 24);
}

bool CPreOrderDlg::OnInitDialog() {
    COrderListPage::OnInitDialog();
    // This one-second tick drives the check for unsent orders in OnPageMessage.
    SetTimer(kActiveTimer, 1000);
    return true;
}

// Searches by order id because row numbers shift whenever a row is inserted at the top or deleted.
// Gives -1 when no row carries the id, which callers test before touching the grid.
int CPreOrderDlg::FindRow(int32_t id) const {
    for (int i = 0; i < grid.GetItemCount(); ++i)
        if (RowId(i) == id) return i;
    return -1;
}

void CPreOrderDlg::WriteRow(int row, const CondOrder& r) {
    // The id stored with the row is the link back to the order; a row without it could not be
    // found, sent or deleted.
    grid.SetItemData(row, std::uintptr_t(r.id));
    grid.SetItemTextById(row, "Type", GetCondOrderKindName(r.kind, false));
    grid.SetItemTextById(row, "State", GetCondOrderSendStateName(r.state));
    grid.SetItemTextById(row, "TriCondition", GetCondOrderDesc(r));
    grid.SetItemTextById(row, "ProdCode", r.instrument);
    grid.SetItemTextById(row, "ExchType", CodeName(r.exchCode));
    grid.SetItemTextById(row, "Price", PriceColumn(r));
    grid.SetItemTextById(row, "hand", std::to_string(r.lots));
    grid.SetItemTextById(row, "Time", r.time);
}

// The colour is chosen from the text in the State cell, not from the record, so it must run after
// that text is written. The literal here has to match what GetCondOrderSendStateName gives for a
// sent order. Rows in other states are set back to 0 explicitly, which also clears a colour left
// from before.
void CPreOrderDlg::Recolour() {
    for (int i = 0; i < grid.GetItemCount(); ++i)
        grid.SetCellColorById(i, "State",
                              grid.GetItemTextById(i, "State") == "已发送" ? kSentColour : 0);
    grid.Invalidate();
}

void CPreOrderDlg::Fill() {
    grid.DeleteAllItems();
    // Each order goes in at row 0, so the last one in the snapshot ends up on top. OnListNotice
    // inserts added orders at the same place, which keeps the order the same after a refill.
    for (const CondOrder& r : TheOrderEntry().List().Snapshot()) WriteRow(grid.InsertItem(0, ""), r);
    Recolour();
}

// Applies one change of the shared list to the grid. Removal and clearing are handled first
// because they need no record, and a removed order can no longer be looked up. The remaining
// events fetch a fresh copy and stop quietly if the order has gone in the meantime.
void CPreOrderDlg::OnListNotice(int32_t id, int event) {
    if (event == kEventRemoved) {
        if (const int row = FindRow(id); row >= 0) grid.DeleteItem(row);
        Recolour();
        return;
    }
    if (event == kEventCleared) {
        grid.DeleteAllItems();
        return;
    }
    CondOrder r;
    if (!TheOrderEntry().List().GetById(id, r)) return;
    if (event == kEventAdded) {
        // The row check keeps an order from appearing twice when Fill has already picked it up
        // before its notice arrives.
        if (FindRow(id) < 0) WriteRow(grid.InsertItem(0, ""), r);
        Recolour();
    } else if (const int row = FindRow(id); row >= 0) {
        if (event == kEventState) {
            grid.SetItemTextById(row, "State", GetCondOrderSendStateName(r.state));
            Recolour();
        } else {
            // Events other than added, removed, cleared and state end here and rewrite the trigger
            // text alone; the other cells keep what WriteRow put there.
            grid.SetItemTextById(row, "TriCondition", GetCondOrderDesc(r));
        }
    }
}

void CPreOrderDlg::DeleteSelected() {
    const int row = SelectedRow();
    if (row < 0) {
        Box(this, "当前没有选中项！");
        return;
    }
    // The id is read from the row, so the order has to be removed from the list before the row
    // itself is deleted.
    TheOrderEntry().List().RemoveById(RowId(row));
    grid.DeleteItem(row);
    Recolour();
}

void CPreOrderDlg::ClearSent() {
    // The grid is rebuilt only when RemoveSent reports a change, so clicking with nothing sent
    // leaves it untouched.
    if (TheOrderEntry().List().RemoveSent()) Fill();
}

// Sends one order by hand, for both the button and a double click. It works on a copy of the
// record, so the state test uses the list's data and not the text in the grid. The user must
// confirm before anything is logged or sent. The outcome kSendNoPrice is reported with a message
// box.
void CPreOrderDlg::SendRow(int row) {
    if (row < 0) {
        Box(this, "当前没有选中项！");
        return;
    }
    CondOrder r;
    if (!TheOrderEntry().List().GetById(RowId(row), r)) return;
    if (r.state != kNotSent) {
        Box(this, "当前项不处于未发送状态！");
        return;
    }
    const ConfirmOrderLine line{r.instrument, r.exchCode, PriceColumn(r), std::to_string(r.lots), ""};
    // Declining the confirmation leaves the order unsent in the list, and no log line is written.
    if (!Confirm(ConfirmKind::kPreOrder, CodeName(r.exchCode), {line}, {}, this)) return;
    TransactionLog().Write("手动发送预埋单.");
    if (TheOrderEntry().List().SendById(r.id) == kSendNoPrice)
        Box(this, "市场无买卖价, 无法发送报单!");
}

bool CPreOrderDlg::HandlesMessage(ui::UINT m) const {
    return m == kMsgCondOrderList || m == ui::WM_TIMER;
}

// For a list notice, w carries the order id and l the event code. For a timer message, w carries
// the timer id, and timers other than kActiveTimer are ignored.
void CPreOrderDlg::OnPageMessage(ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
    if (m == kMsgCondOrderList) {
        OnListNotice(int32_t(w), int(l));
        return;
    }
    if (w != kActiveTimer) return;
    const int active = TheOrderEntry().List().HasUnsent() ? 1 : 0;
    // The parent is told only when the answer changes, not on each tick. With unsent orders
    // present for ten seconds, one message goes out, and the next follows when the last of them is
    // sent or removed.
    if (active == lastReport_) return;
    lastReport_ = active;
    if (ui::Window* parent = GetParent())
        parent->SendMessage(kMsgActiveOrderMark,
                            ui::PackPtr<ui::WPARAM>(static_cast<ui::Window*>(this)), active);
}

bool CPreOrderDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case kPreOrderDelete:
            DeleteSelected();
            return true;
        case kPreOrderSendNow:
            SendRow(SelectedRow());
            return true;
        case kPreOrderClearSent:
            ClearSent();
            return true;
        default:
            return COrderListPage::OnCommand(wParam, lParam);
    }
}

bool CPreOrderDlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == shell::kListGridId) {
        if (int(hdr->code) == ui::NM_DBLCLK) {
            // A double click with no row selected does nothing, whereas the send button passes -1
            // to SendRow and gets the "nothing selected" message.
            if (const int row = SelectedRow(); row >= 0) SendRow(row);
            return true;
        }
        // Right clicks on the grid are consumed here and do not reach the base class.
        if (int(hdr->code) == ui::NM_RCLICK) return true;
    }
    return COrderListPage::OnNotify(wParam, lParam, result);
}

// ---- the set dialog ---------------------------------------------------------------------------

CSetPreOrderDlg::CSetPreOrderDlg(std::string instrument, std::string exchCode, std::string price,
                                 int lots)
    : instrument_(std::move(instrument)),
      exchCode_(std::move(exchCode)),
      price_(std::move(price)),
      lots_(lots) {
    // The template is laid out with the condition controls visible between the radio buttons and
    // the prompt; ShowConditionBlock later closes or reopens that gap.
    ui::DialogTemplate t = shell::ShellTemplate(
        176, "Dialog", ui::kDialogStyle | ui::DS_CENTER, 320, 114);
    t.exStyle = ui::WS_EX_TOPMOST;
    t.items = {
        ui::AutoRadioButton("预埋（本地），手动发出", kSetManual, 10, 8, 200, 10, ui::WS_GROUP),
        ui::AutoRadioButton("预埋（本地），当进入交易状态时发出", kSetAuto, 10, 22, 200, 10),
        ui::AutoRadioButton("条件（本地），当行情满足以下条件时发出", kSetCondition, 10, 36, 200, 10),
        ui::LText("当", 1287, 20, 54, 12, 10),
        ui::ComboBoxItem(kSetPriceKind, 34, 52, 60, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::ComboBoxItem(kSetCompare, 98, 52, 70, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::Control("", kSetTrigger, "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 172, 51, 80, 14),
        ui::LText("时", 1288, 256, 54, 12, 10),
        ui::AutoCheckBox("使用服务器", kSetUseServer, 230, 8, 80, 10),
        ui::LText("", kSetPrompt, 10, 74, 300, 10),
        ui::DefPushButton("确定", ui::IDOK, 190, 92, 55, 15),
        ui::PushButton("取消", ui::IDCANCEL, 255, 92, 55, 15),
    };
    InitModalIndirect(t);
}

bool CSetPreOrderDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    SetWindowText("设置触发条件");
    trigger_.SubclassDlgItem(kSetTrigger, this);
    // CheckRadioButton treats its first two ids as a range, so kSetManual, kSetAuto and
    // kSetCondition must be numbered without other controls between them.
    CheckRadioButton(kSetManual, kSetCondition, kSetManual);
    char prompt[256];
    // Delivery orders have no price, so the price condition is disabled for them and the prompt
    // leaves the price out.
    if (IsDeliveryExchCode(exchCode_)) {
        if (ui::Window* w = GetDlgItem(kSetCondition)) w->EnableWindow(false);
        std::snprintf(prompt, sizeof prompt, "%s%s%d手", instrument_.c_str(),
                      CodeName(exchCode_).c_str(), lots_);
    } else {
        std::snprintf(prompt, sizeof prompt, "%s按价格%s%s%d手", instrument_.c_str(), price_.c_str(),
                      CodeName(exchCode_).c_str(), lots_);
    }
    SetDlgItemText(kSetPrompt, prompt);
    ui::DlgItemRef<ui::ComboBox> kinds(this, kSetPriceKind);
    // The position in this box is what OnOK reads, and it indexes kPriceKinds there: 0 is the last
    // price, 1 the first ask, 2 the first bid. Reordering the strings means reordering that array.
    for (const char* k : {"最新价", "卖一价", "买一价"}) kinds->AddString(k);
    kinds->SetCurSel(0);
    ui::DlgItemRef<ui::ComboBox> compares(this, kSetCompare);
    // The selected position itself becomes the compare code, 0 for greater or equal, 1 for less or
    // equal and 2 for equal, so these strings must keep their order.
    for (const char* c : {"大于或等于", "小于或等于", "等于"}) compares->AddString(c);
    compares->SetCurSel(0);
    if (ui::Window* w = GetDlgItem(kSetUseServer))
        w->ShowWindow(shell::AppSettings().Session().serverPreOrder ? ui::SW_SHOW : ui::SW_HIDE);
    // These general limits apply when no quotation is known for the instrument; otherwise
    // SetPriceEditFormat below adjusts the field to it.
    trigger_.SetupDecimal(shell::LimitMode::kBoth, 2, 0.01, 0, 0.0, 100000.0, false);
    ShowConditionBlock(false);
    if (const auto quote = SessionManager().Data().FindQuotation(instrument_)) {
        SetPriceEditFormat(trigger_, instrument_, &*quote);
        // Quotation prices are whole hundredths, so a last price of 45012 is entered as "450.12".
        trigger_.SetText(Fmt2(quote->last / 100.0), true);
    }
    return true;
}

// Shows or hides the trigger row and moves everything below it by kBlockHeight, resizing the
// dialog to match. The early return on an unchanged state matters: picking manual and then auto
// asks twice to hide the row, and a second pass would pull the buttons up another 28 pixels.
void CSetPreOrderDlg::ShowConditionBlock(bool shown) {
    if (!GetDlgItem(1287) || blockShown_ == shown) return;
    blockShown_ = shown;
    for (int id : {1287, int(kSetPriceKind), int(kSetCompare), int(kSetTrigger), 1288})
        if (ui::Window* w = GetDlgItem(id)) w->ShowWindow(shown ? ui::SW_SHOW : ui::SW_HIDE);
    const int dy = shown ? kBlockHeight : -kBlockHeight;
    for (int id : {int(kSetPrompt), int(ui::IDOK), int(ui::IDCANCEL)}) {
        ui::Window* w = GetDlgItem(id);
        if (!w) continue;
        ui::Rect r;
        w->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates while a child window is moved in its parent's
        // client coordinates, so the rectangle is converted first. The dialog's own rectangle
        // below is used as it is.
        ScreenToClient(&r);
        w->MoveWindow(r.left, r.top + dy, r.Width(), r.Height());
    }
    ui::Rect me;
    GetWindowRect(&me);
    MoveWindow(me.left, me.top, me.Width(), me.Height() + dy);
    Invalidate();
}

// Turns the dialog's choices into an order. Manual, auto and local price conditions are added to
// the shared list, while a price condition marked for the server is sent straight away and creates
// no local record. Each failed check returns before EndDialog, so the dialog stays open with the
// user's input.
void CSetPreOrderDlg::OnOK() {
    int choice = 0;
    if (IsDlgButtonChecked(kSetManual) == ui::BST_CHECKED) choice = 1;
    if (IsDlgButtonChecked(kSetAuto) == ui::BST_CHECKED) choice = 2;
    if (IsDlgButtonChecked(kSetCondition) == ui::BST_CHECKED) choice = 3;
    if (!choice) return;
    CondOrder r;
    r.instrument = instrument_;
    r.exchCode = exchCode_;
    // atof gives 0 for text that does not start with a number, including an empty price.
    r.price = std::atof(price_.c_str());
    r.lots = lots_;
    if (choice == 1) r.kind = kCondManual;
    if (choice == 2) r.kind = kCondAuto;
    if (choice == 3) {
        ui::DlgItemRef<ui::ComboBox> kinds(this, kSetPriceKind);
        ui::DlgItemRef<ui::ComboBox> compares(this, kSetCompare);
        const int kind = kinds->GetCurSel();
        if (kind < 0) {
            ui::MessageBox(m_hWnd, "价格方式下拉框没有选中", "", ui::MB_OK);
            return;
        }
        const int compare = compares->GetCurSel();
        if (compare < 0) {
            ui::MessageBox(m_hWnd, "比较方式下拉框没有选中", "", ui::MB_OK);
            return;
        }
        static const int kPriceKinds[] = {kPriceLast, kPriceAsk1, kPriceBid1};
        // The server box counts only under the price condition choice. Manual and auto orders go
        // to the local list whether it is ticked or not.
        if (IsDlgButtonChecked(kSetUseServer) == ui::BST_CHECKED) {
            Req4074ServerPreOrder request;
            request.oper_flag = 2;
            request.delegate_type = "0";
            request.exch_type = exchCode_;
            request.prod_code = instrument_;
            request.entr_price = r.price;
            request.entr_amount = lots_;
            request.entr_price_type = "9";
            request.trigger_condition = std::to_string(compare);
            // The server gets the value of the price kind constant, not the box position, while
            // the compare code above is the position itself.
            request.trigger_value_type = std::to_string(kPriceKinds[kind]);
            request.trigger_value = trigger_.GetText();
            RspAlmResult response;
            // A failed request leaves the dialog open, and no order is stored locally in its
            // place.
            if (!SessionManager().Calls().SendServerPreOrder(response, request)) return;
            ui::MessageBox(m_hWnd, "添加服务器条件单成功！", "", ui::MB_OK);
            // Windows registered for server orders are told by a posted message, so they can react
            // to the new order.
            SessionManager().Windows().PostToWndList(wndkind::kServerPreOrder, kMsgStopPLChanged,
                                                     0, 0, true);
            EndDialog(ui::IDOK);
            return;
        }
        r.kind = kCondPrice;
        r.compare = compare;
        r.triggerPriceKind = kPriceKinds[kind];
        r.triggerPrice = trigger_.GetValue();
    }
    CondOrderList& list = TheOrderEntry().List();
    // The order must be in the list before the notice goes out, because the list page looks it up
    // by id and ignores an id it cannot find. The id is also kept in addedId_.
    addedId_ = list.Add(r);
    list.NotifyListWindows(addedId_, kEventAdded);
    EndDialog(ui::IDOK);
}

bool CSetPreOrderDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case kSetManual:
        case kSetAuto:
            ShowConditionBlock(false);
            return true;
        case kSetCondition:
            ShowConditionBlock(true);
            return true;
        case kSetUseServer:
            // Ticking the box only explains where the order will go; the box is read again in
            // OnOK, where it takes effect.
            ui::MessageBox(m_hWnd,
                           IsDlgButtonChecked(kSetUseServer) == ui::BST_CHECKED
                               ? "注意：条件单将发往服务器，由服务器触发！"
                               : "注意：条件单将保存在本机，由本机触发！",
                           "", ui::MB_OK);
            return true;
        default:
            return CBaseDialog::OnCommand(wParam, lParam);
    }
}

}  // namespace trading::orders
