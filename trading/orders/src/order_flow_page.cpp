/*
 * Shows the session's open orders as grid rows and lets the user cancel or modify them. Order
 * messages of five kinds are turned into one OrderView and go through OnOrderNotice, which adds,
 * updates or removes a row; cancel messages go to OnCancelNotice. RefillRows replays the session's
 * stores through the same two methods, so a rebuilt list follows the same rules as a live one.
 * Each grid item carries a row id that leads to its RowData in rows_, and the two must be changed
 * together. A timer tells the parent window when the page starts or stops having active orders.
 */
#include "trading/orders/order_flow_page.h"

#include <cstdio>

#include "trading/code_lookup.h"
#include "trading/order_codes.h"
#include "trading/orders/confirm_dialog.h"
#include "trading/orders/modify_order_dialog.h"
#include "trading/orders/trade_codes.h"
#include "trading/push_dispatch.h"
#include "trading/req_handler.h"
#include "trading/session_context.h"
#include "trading/session_data.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"

namespace trading::orders {

namespace {

using shell::SessionManager;

constexpr ui::UINT kActiveTimer = 1000;
constexpr ui::UINT kMsgOrderColumnsSaved = 1128;
constexpr int kButtonColumn = 40;

PageLayout OrderFlowDesc() {
    PageLayout s;
    s.columnSet = "EntrFlow";
    s.optionsPage = "报单流水";
    s.columns = {{"localOrderNo", "本地报单号", 80, 0}, {"orderNo", "报单号", 80, 0},
                 {"orderType", "报单类型", 70, 0},     {"instID", "合约代码", 60, 0},
                 {"exchType", "交易类型", 70, 0},      {"price", "委托价格", 70, 1},
                 {"amount", "委托数量", 60, 1},        {"remainAmount", "未成交数量", 70, 1},
                 {"state", "报单状态", 60, 0},         {"applyTime", "委托时间", 60, 0},
                 {"rspMsg", "操作信息", 80, 0},        {"order_type", "报单指令", 120, 0}};
    // Both loops include their end value and rely on the kinds between the two names being
    // numbered without a gap. A kind added inside such a range is registered too.
    for (int k = wndkind::kRtnSpotOrder; k <= wndkind::kRspMiddleAppCancel; ++k)
        s.kinds.push_back(k);
    s.kinds.push_back(wndkind::kSysInit);
    for (int k = wndkind::kReqSpotOrder; k <= wndkind::kReqMiddleAppOrder; ++k) s.kinds.push_back(k);
    s.reloadMessage = kMsgOrderColumnsSaved;
    s.rowHeight = 21;
    return s;
}

std::string Fmt2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

int DefaultSendCancel(const std::string& localOrderNo) {
    return SessionManager().Calls().SendCancel(localOrderNo);
}

}  // namespace

// A replaceable function pointer: Cancel sends through it, so another sender can be put in without
// touching the page.
int (*CTradeForm_R0_Tab0Dlg::sendCancel)(const std::string&) = DefaultSendCancel;

// The fields are filled by position, so the order must match OrderView. The false after the price
// says that this is no application and that its price is to be shown.
OrderView ViewOf(const SpotOrderInfo& o) {
    return {o.localOrderNo, o.orderNo,   o.instID,      SpotExchCode(o.buyOrSell),
            o.price,        false,       o.amount,      o.remainAmount,
            o.status,       o.applyTime, o.RspMsg,      o.orderType};
}
OrderView ViewOf(const ForwardOrderInfo& o) {
    return {o.localOrderNo, o.orderNo,   o.instID,      ForwardExchCode(o.buyOrSell),
            o.price,        false,       o.amount,      o.remainAmount,
            o.status,       o.applyTime, o.RspMsg,      o.orderType};
}
OrderView ViewOf(const DeferOrderInfo& o) {
    return {o.localOrderNo, o.orderNo,   o.instID,      DeferExchCode(o.offSetFlag, o.buyOrSell),
            o.price,        false,       o.amount,      o.remainAmount,
            o.status,       o.applyTime, o.RspMsg,      o.orderType};
}
// Applications carry no price: 0.0 is only a filler, and the true after it makes WriteRow show "-"
// instead. The middle flag picks the table that turns buyOrSell into an exchange code.
OrderView ViewOfApplication(const AppOrderInfo& o, bool middle) {
    return {o.localOrderID,
            o.orderNo,
            o.instID,
            middle ? MiddleExchCode(o.buyOrSell) : DeliveryExchCode(o.buyOrSell),
            0.0,
            true,
            o.amount,
            o.remainAmount,
            o.status,
            o.applyTime,
            o.RspMsg,
            o.orderType};
}

bool FindSessionOrder(const std::string& key, OrderView& out) {
    const CSessionData& data = SessionManager().Data();
    // The stores are searched in a fixed order and the first one holding the key wins. The order
    // is copied into out while Read runs, so the caller keeps no reference into the session. When
    // nothing is found, out stays as it was.
    return data.Read([&](const CSessionData& d) {
        const OrderStores& s = d.orders;
        if (auto it = s.spotOrders.find(key); it != s.spotOrders.end()) out = ViewOf(it->second);
        else if (auto f = s.forwardOrders.find(key); f != s.forwardOrders.end()) out = ViewOf(f->second);
        else if (auto t = s.deferOrders.find(key); t != s.deferOrders.end()) out = ViewOf(t->second);
        else if (auto a = s.deliveryAppOrders.find(key); a != s.deliveryAppOrders.end())
            out = ViewOfApplication(a->second, false);
        else if (auto m = s.middleAppOrders.find(key); m != s.middleAppOrders.end())
            out = ViewOfApplication(m->second, true);
        else
            return false;
        return true;
    });
}

CTradeForm_R0_Tab0Dlg::CTradeForm_R0_Tab0Dlg() : COrderListPage(OrderFlowDesc()) {}

std::vector<ui::DialogItemTemplate> CTradeForm_R0_Tab0Dlg::Buttons() const {
    return {ui::PushButton("撤单", kCancelButton, 272, 0, 28, 50, ui::BS_MULTILINE),
            ui::PushButton("全撤", kCancelAllButton, 272, 50, 28, 50, ui::BS_MULTILINE),
            ui::PushButton("改单", kModifyButton, 272, 100, 28, 50, ui::BS_MULTILINE)};
}

void CTradeForm_R0_Tab0Dlg::Layout(int cx, int cy) {
    // The grid ends 42 pixels from the right edge, which leaves a gap of 2 beside the button
    // column of 40.
    if (grid.m_hWnd) grid.MoveWindow(0, 0, std::max(0, cx - 42), cy);
    const int third = cy / 3;
    Place(kCancelButton, cx - kButtonColumn, 0, kButtonColumn, third);
    Place(kCancelAllButton, cx - kButtonColumn, third, kButtonColumn, third);
    // The last button takes what the division leaves over: with cy = 100 the heights are 33, 33
    // and 34.
    Place(kModifyButton, cx - kButtonColumn, 2 * third, kButtonColumn, cy - 2 * third);
}

bool CTradeForm_R0_Tab0Dlg::OnInitDialog() {
    COrderListPage::OnInitDialog();
    SetTimer(kActiveTimer, 1000);  // the refresh interval: one second
    return true;
}

std::string CTradeForm_R0_Tab0Dlg::RowKey(int row) const {
    // The item data is an id and not an index, so it still fits after rows above were added or
    // removed. An item without an entry yields an empty key.
    auto it = rows_.find(grid.GetItemData(row));
    return it == rows_.end() ? std::string() : it->second.localOrderNo;
}

int CTradeForm_R0_Tab0Dlg::FindRow(const std::string& key) const {
    for (int i = 0; i < grid.GetItemCount(); ++i)
        if (RowKey(i) == key) return i;
    return -1;
}

void CTradeForm_R0_Tab0Dlg::DeleteRow(int row) {
    // The id has to be read before the item is deleted; in the other order the entry in rows_
    // could no longer be found through this row.
    rows_.erase(grid.GetItemData(row));
    grid.DeleteItem(row);
}

// Writes the changing columns on each call and the fixed ones, such as instrument and amount, only
// for a fresh row. The price text is also kept in RowData, where ModifySelected picks it up.
void CTradeForm_R0_Tab0Dlg::WriteRow(int row, const OrderView& o, bool fresh) {
    const CReferenceData& refs = SessionManager().Refs();
    RowData& data = rows_[grid.GetItemData(row)];
    grid.SetItemTextById(row, "orderType", GetOrderKindText(o.localOrderNo, o.status));
    grid.SetItemTextById(row, "remainAmount", std::to_string(o.remainAmount));
    grid.SetItemTextById(row, "state", GetEntrStatName(refs, o.status));
    grid.SetItemTextById(row, "applyTime", o.applyTime);
    if (!o.application) {
        data.price = Fmt2(o.price);
        grid.SetItemTextById(row, "price", data.price);
    }
    // A report without an order number must not wipe out the number already shown.
    if (!o.orderNo.empty()) grid.SetItemTextById(row, "orderNo", o.orderNo);
    // On an update, a response text of three bytes or fewer is ignored and the earlier text stays.
    // A fresh row takes the text whatever its length.
    if (fresh || o.rspMsg.size() > 3)
        grid.SetItemTextById(row, "rspMsg", o.rspMsg == "交易成功" ? "报单成功" : o.rspMsg);
    if (!fresh) return;
    grid.SetItemTextById(row, "localOrderNo", o.localOrderNo);
    grid.SetItemTextById(row, "instID", o.instID);
    grid.SetItemTextById(row, "exchType", GetExchCodeName(refs, o.exchCode));
    if (o.application) {
        data.price = "-";
        grid.SetItemTextById(row, "price", "-");
    }
    grid.SetItemTextById(row, "amount", std::to_string(o.amount));
    grid.SetItemTextById(row, "order_type",
                         CurrentSession().codeTables().GetCodeDesc("b_order_type", o.instruction));
}

// An unknown order gets a row unless it is already finished, a known one that has finished loses
// its row, and any other is updated in place.
void CTradeForm_R0_Tab0Dlg::OnOrderNotice(const OrderView& o) {
    const int row = FindRow(o.localOrderNo);
    const bool finished = IsOrderFinished(o.status, o.remainAmount);
    if (row < 0) {
        if (finished) return;
        // New orders go in at the top. The index returned by the grid is used from here on, not
        // the 0 that was asked for.
        const int at = grid.InsertItem(0, "");
        const std::uintptr_t id = nextRowId_++;
        grid.SetItemData(at, id);
        rows_[id] = {o.localOrderNo, o.exchCode, ""};
        WriteRow(at, o, true);
        return;
    }
    if (finished) {
        // RowKey gives an empty key for a row without an entry, so a report with an empty number
        // could match such a row. The check keeps that match from deleting it.
        if (!o.localOrderNo.empty()) DeleteRow(row);
        return;
    }
    // A report older than the row (more lots remaining) does not overwrite it.
    if (std::atoi(grid.GetItemTextById(row, "remainAmount").c_str()) >= o.remainAmount ||
        grid.GetColumnIndex("remainAmount") < 0)
        WriteRow(row, o, false);
}

void CTradeForm_R0_Tab0Dlg::OnCancelNotice(const OrderCancelInfo& c) {
    // Runs from the bottom up, because deleting a row shifts the ones below it.
    for (int row = grid.GetItemCount() - 1; row >= 0; --row)
        if (RowKey(row) == c.localOrderNo) DeleteRow(row);
}

void CTradeForm_R0_Tab0Dlg::RefillRows() {
    rows_.clear();
    grid.DeleteAllItems();
    std::vector<OrderView> orders;
    std::vector<std::string> cancelled;
    // Only copies are made inside Read; the grid is filled after it has returned.
    SessionManager().Data().Read([&](const CSessionData& d) {
        const OrderStores& s = d.orders;
        for (const auto& [k, o] : s.spotOrders) orders.push_back(ViewOf(o));
        for (const auto& [k, o] : s.forwardOrders) orders.push_back(ViewOf(o));
        for (const auto& [k, o] : s.deferOrders) orders.push_back(ViewOf(o));
        for (const auto& [k, o] : s.deliveryAppOrders) orders.push_back(ViewOfApplication(o, false));
        for (const auto& [k, o] : s.middleAppOrders) orders.push_back(ViewOfApplication(o, true));
        for (const auto& [k, c] : s.spotForwardCancels) cancelled.push_back(c.localOrderNo);
        for (const auto& [k, c] : s.otherCancels) cancelled.push_back(c.localOrderNo);
        return 0;
    });
    for (const OrderView& o : orders) OnOrderNotice(o);
    // The cancels come last: a cancelled order may still be in its store, and its row has to exist
    // before it can be removed.
    for (const std::string& key : cancelled) {
        OrderCancelInfo c;
        c.localOrderNo = key;
        OnCancelNotice(c);
    }
}

void CTradeForm_R0_Tab0Dlg::CheckActive() {
    int active = 0;
    // Stops at the first active order, since the parent is told only whether there is one, not how
    // many.
    for (int i = 0; i < grid.GetItemCount() && !active; ++i) {
        OrderView o;
        if (FindSessionOrder(RowKey(i), o) && !IsOrderFinished(o.status, o.remainAmount))
            active = 1;
    }
    // The timer fires each second, but the parent hears only of a change from the last report.
    if (active == lastReport_) return;
    lastReport_ = active;
    if (ui::Window* parent = GetParent())
        parent->SendMessage(kMsgActiveOrderMark,
                            ui::PackPtr<ui::WPARAM>(static_cast<ui::Window*>(this)), active);
}

void CTradeForm_R0_Tab0Dlg::Cancel(const std::vector<std::string>& keys) {
    // One question covers the whole list of keys. Refusing it sends nothing; otherwise each order
    // gets its own cancel request.
    if (ConfirmSwitchOn(ConfirmKind::kCancel) &&
        !Confirm(ConfirmKind::kCancel, "撤单", {}, keys, this))
        return;
    for (const std::string& key : keys) sendCancel(key);
}

void CTradeForm_R0_Tab0Dlg::CancelSelected() {
    if (grid.GetItemCount() == 0) {
        ui::MessageBox(m_hWnd, "当前没有报单流水！", "", ui::MB_OK | ui::MB_TOPMOST);
        return;
    }
    const int row = SelectedRow();
    if (row < 0) {
        ui::MessageBox(m_hWnd, "请选择报单!", "", ui::MB_OK | ui::MB_TOPMOST);
        return;
    }
    Cancel({RowKey(row)});
}

void CTradeForm_R0_Tab0Dlg::CancelAll() {
    if (grid.GetItemCount() == 0) {
        ui::MessageBox(m_hWnd, "当前没有报单流水！", "", ui::MB_OK | ui::MB_TOPMOST);
        return;
    }
    // The keys are gathered before the question is asked, so rows that come or go meanwhile do not
    // change what is cancelled.
    std::vector<std::string> keys;
    for (int i = 0; i < grid.GetItemCount(); ++i) keys.push_back(RowKey(i));
    Cancel(keys);
}

void CTradeForm_R0_Tab0Dlg::ModifySelected() {
    const int row = SelectedRow();
    if (row < 0) {
        ui::MessageBox(m_hWnd, "当前没有选中项！", "", ui::MB_OK | ui::MB_TOPMOST);
        return;
    }
    OrderView o;
    // The remaining lots and the instruction come from the session's current order, while price
    // and exchange code come from the row. An order no longer in the stores ends the command
    // without a message.
    if (!FindSessionOrder(RowKey(row), o)) return;
    const RowData& data = rows_[grid.GetItemData(row)];
    CModifyOrderDlg dlg;
    dlg.SetOrder(o.localOrderNo,
                 GetExchCodeByName(SessionManager().Refs(),
                                   GetExchCodeName(SessionManager().Refs(), data.exchCode)),
                 o.instID, data.price, std::to_string(o.remainAmount), o.instruction);
    dlg.DoModal();
}

// Removes rows only and leaves the session's stores as they are. It runs from the bottom up so
// that deletions do not shift rows still to be checked.
void CTradeForm_R0_Tab0Dlg::ClearFailed() {
    for (int row = grid.GetItemCount() - 1; row >= 0; --row) {
        OrderView o;
        if (FindSessionOrder(RowKey(row), o) && o.status == "2") DeleteRow(row);
    }
}

void CTradeForm_R0_Tab0Dlg::AddContextMenuItems(ui::HMENU menu) {
    ui::AppendMenu(menu, ui::MF_STRING, kCmdModifyOrder, "改单");
    ui::AppendMenu(menu, ui::MF_STRING, kCmdClearFailed, "清除全部无效单");
    COrderListPage::AddContextMenuItems(menu);
}

// Must agree with OnPageMessage, whose default branch unpacks an OrderCancelInfo. A message
// accepted here without a case of its own there would be read as a cancel.
bool CTradeForm_R0_Tab0Dlg::HandlesMessage(ui::UINT m) const {
    return (m >= kMsgSpotOrder && m <= kMsgMiddleAppOrder) || m == kMsgSpotForwardCancel ||
           m == kMsgDeferCancel || m == kMsgDeliveryAppCancel || m == kMsgMiddleAppCancel ||
           m == kMsgSysInit || m == ui::WM_TIMER;
}

void CTradeForm_R0_Tab0Dlg::OnPageMessage(ui::UINT m, ui::WPARAM w, ui::LPARAM) {
    switch (m) {
        case kMsgSpotOrder:
            OnOrderNotice(ViewOf(*ui::UnpackPtr<SpotOrderInfo>(w)));
            break;
        case kMsgForwardOrder:
            OnOrderNotice(ViewOf(*ui::UnpackPtr<ForwardOrderInfo>(w)));
            break;
        case kMsgDeferOrder:
            OnOrderNotice(ViewOf(*ui::UnpackPtr<DeferOrderInfo>(w)));
            break;
        case kMsgDeliveryAppOrder:
            OnOrderNotice(ViewOfApplication(*ui::UnpackPtr<AppOrderInfo>(w), false));
            break;
        case kMsgMiddleAppOrder:
            OnOrderNotice(ViewOfApplication(*ui::UnpackPtr<AppOrderInfo>(w), true));
            break;
        case kMsgSysInit:
            rows_.clear();
            grid.DeleteAllItems();
            break;
        case ui::WM_TIMER:
            if (w == kActiveTimer) CheckActive();
            break;
        default:  // the cancels
            OnCancelNotice(*ui::UnpackPtr<OrderCancelInfo>(w));
            break;
    }
}

bool CTradeForm_R0_Tab0Dlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case kCancelButton:
            CancelSelected();
            return true;
        case kCancelAllButton:
            CancelAll();
            return true;
        case kModifyButton:
        case kCmdModifyOrder:
            ModifySelected();
            return true;
        case kCmdClearFailed:
            ClearFailed();
            return true;
        default:
            return COrderListPage::OnCommand(wParam, lParam);
    }
}

bool CTradeForm_R0_Tab0Dlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == shell::kListGridId && int(hdr->code) == ui::NM_DBLCLK) {
        // A double click below the rows has no selection and is swallowed, so it does not bring up
        // the message about choosing an order.
        if (SelectedRow() >= 0) CancelSelected();
        return true;
    }
    return COrderListPage::OnNotify(wParam, lParam, result);
}

}  // namespace trading::orders
