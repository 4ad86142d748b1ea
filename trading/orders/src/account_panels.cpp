/*
 * Three list pages for an account: funds, storage and deferred positions. Each builds on
 * COrderListPage and fills its grid from the session's CustData store, either when a store message
 * arrives or after a manual query has succeeded. Clicks and menu commands then read code, side and
 * lots back out of the grid cells, so the cell texts are the pages' working state. Orders take one
 * path: build a ConfirmOrderLine, have the user confirm it, then pass it to the page's static
 * sendOrder, where 0 means success.
 */
#include "trading/orders/account_panels.h"

#include <cmath>
#include <cstdio>

#include "trading/common_helpers.h"
#include "trading/cust_data_store.h"
#include "trading/orders/trade_codes.h"
#include "trading/orders/order_windows.h"
#include "trading/orders/trial_close_dialog.h"
#include "trading/push_dispatch.h"
#include "trading/session_data.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace trading::orders {

namespace {

using shell::AppSettings;
using shell::SessionManager;

constexpr ui::UINT kMsgFundColumnsSaved = 1131;
constexpr ui::UINT kMsgStoreColumnsSaved = 1130;
constexpr ui::UINT kMsgPosiColumnsSaved = 1129;
// Both commands are posted to the main window as WM_COMMAND, so its handler has to know the same
// two numbers.
constexpr ui::UINT kMainCmdBankTransfer = 1090;
constexpr ui::UINT kMainCmdTakeDelivery = 1091;
constexpr int kButtonColumn = 40;
// The grid gives up this height plus 4: with cy = 200 it ends at 172 and the button fills 174 to
// 198, leaving 2 above and below.
constexpr int kButtonRow = 24;

std::string Money(const std::string& text) { return shell::FormatMoney(text); }

// Rounds to two decimals, so 450.126 gives "450.13"; snprintf cuts a text that would not fit the
// buffer.
std::string Fmt2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

void Box(ui::Window* w, const char* text) {
    ui::MessageBox(w->m_hWnd, text, "", ui::MB_OK | ui::MB_TOPMOST);
}

// Posting returns without waiting for the command to run. With no main window the command is
// dropped.
void PostToMain(ui::UINT command) {
    if (const ui::HWND main = SessionManager().Windows().MainWnd())
        ui::PostMessage(main, ui::WM_COMMAND, command, 0);
}

// Reads the option anew on each call, so a changed setting counts from the next click on.
bool ClickMode() { return AppSettings().Options().ChiCnag_Click; }

}  // namespace

// Default target of both sendOrder pointers, which lets an order be routed elsewhere without
// touching the pages. The result is handed back unchanged because ReversePosition decides on it
// whether to go on.
int SendPageOrder(const ConfirmOrderLine& line, bool notice) {
    return SessionManager().Calls().SendOrder(line.instrument, line.price, line.lots,
                                              line.exchCode, line.instruction, notice);
}

// Turns a stored amount into whole lots: 2500 with a unit of 1000 gives 2, and the remaining 500
// is left out. The unit is cut to an integer first, so 0.5 becomes 0 and yields -1, which also
// keeps the division from meeting a zero.
int StorageSaleLots(int available, double measureUnit) {
    const int unit = int(measureUnit);
    // -1 differs from 0, which means that the amount does not fill one lot.
    if (unit < 1) return -1;
    return int(available / unit + 0.1);
}

// ---- funds ------------------------------------------------------------------------------------

CFundDlg::CFundDlg()
    : COrderListPage({"Fund",
                      "资金",
                      {{"f_curr_bal", "当前余额", 100, 1},
                       {"f_can_use_bal", "可用资金", 100, 1},
                       {"f_exch_froz_bal", "冻结资金", 100, 1},
                       {"r_surplus", "浮动盈亏", 100, 1}},
                      {wndkind::kCustData, wndkind::kDeferPosiValue},
                      kMsgFundColumnsSaved,
                      24}) {}

// Layout places this button again through kPanelButton, so the coordinates here are only a
// starting position.
std::vector<ui::DialogItemTemplate> CFundDlg::Buttons() const {
    return {ui::PushButton("出入金", kPanelButton, 0, 136, 50, 14)};
}

void CFundDlg::Layout(int cx, int cy) {
    // The grid window may not exist yet when a size arrives, and a very low page would otherwise
    // give a negative height.
    if (grid.m_hWnd) grid.MoveWindow(0, 0, cx, std::max(0, cy - kButtonRow - 4));
    Place(kPanelButton, 0, cy - kButtonRow - 2, 80, kButtonRow);
}

// Rebuilds the single row from nothing after a manual query. FillFundRow then finds a row and adds
// no second one.
void CFundDlg::ResetFundRow() {
    grid.DeleteAllItems();
    grid.InsertItem(0, "");
    grid.SetItemTextById(0, "r_surplus", "");
    FillFundRow();
}

// All values live in row 0, which is made here if a funds message comes before any row exists.
void CFundDlg::FillFundRow() {
    if (grid.GetItemCount() == 0) grid.InsertItem(0, "");
    const FundTexts t = SessionManager().CustData().GetFundTexts();
    grid.SetItemTextById(0, "f_curr_bal", Money(t.f_curr_bal));
    grid.SetItemTextById(0, "f_can_use_bal", Money(t.f_can_use_bal));
    grid.SetItemTextById(0, "f_exch_froz_bal", Money(t.f_exch_froz_bal));
    grid.SetItemTextById(0, "r_surplus", Money(t.floatProfit));
}

void CFundDlg::AddContextMenuItems(ui::HMENU menu) {
    COrderListPage::AddContextMenuItems(menu);
    ui::AppendMenu(menu, ui::MF_STRING, kCmdRefreshAccount, "刷新资金信息");
}

bool CFundDlg::HandlesMessage(ui::UINT m) const {
    return m == kMsgFundsChanged || m == kMsgDeferPosiRevalued;
}

// HandlesMessage lets two messages through. A funds change rewrites the whole row, while a
// revaluation touches only the floating profit and leaves the balances as they are.
void CFundDlg::OnPageMessage(ui::UINT m, ui::WPARAM, ui::LPARAM) {
    if (m == kMsgFundsChanged) {
        FillFundRow();
        return;
    }
    // Without a row there is nothing to update; the next funds message creates one with its profit
    // filled in.
    if (grid.GetItemCount() > 0)
        grid.SetItemTextById(
            0, "r_surplus",
            Money(DoubleToString(SessionManager().CustData().SumFloatProfit(), true)));
}

// Handles the page's own two commands and leaves the rest to the base class.
bool CFundDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::UINT id = ui::LOWORD(wParam);
    if (id == kCmdRefreshAccount) {
        Req1020CustInfo request;
        request.qry_fund = "1";
        Rsp1020CustInfo response;
        // The response object is not read here: the row is filled from CustData. A failed query
        // leaves the old row standing, and the command still counts as handled.
        if (SessionManager().Calls().QueryCustInfo(response, request, false) == 0) ResetFundRow();
        return true;
    }
    if (id == kPanelButton) {
        PostToMain(kMainCmdBankTransfer);
        return true;
    }
    return COrderListPage::OnCommand(wParam, lParam);
}

// ---- storage ----------------------------------------------------------------------------------

PageOrderSender CStoreDlg::sendOrder = SendPageOrder;

CStoreDlg::CStoreDlg()
    : COrderListPage({"Store",
                      "库存",
                      {{"prod_code", "品种", 90, 0},
                       {"all_amt", "库存总量", 80, 1},
                       {"useful_amt", "可用库存", 80, 1},
                       {"exch_freeze", "交易冻结", 80, 1}},
                      {wndkind::kCustData},
                      kMsgStoreColumnsSaved,
                      21}) {}

std::vector<ui::DialogItemTemplate> CStoreDlg::Buttons() const {
    return {ui::PushButton("提货", kPanelButton, 0, 136, 50, 14)};
}

void CStoreDlg::Layout(int cx, int cy) {
    if (grid.m_hWnd) grid.MoveWindow(0, 0, cx, std::max(0, cy - kButtonRow - 4));
    Place(kPanelButton, 0, cy - kButtonRow - 2, 80, kButtonRow);
}

// Brings the grid in line with the store by editing rows in place rather than clearing it, so
// surviving rows are not removed and added again.
void CStoreDlg::RefillRows() {
    const std::map<std::string, StorageInfo> storage = SessionManager().CustData().GetStorageMap();
    // Runs from the bottom up, because deleting a row shifts only the rows below it, and those
    // have been checked already.
    for (int row = grid.GetItemCount() - 1; row >= 0; --row)
        if (!storage.count(grid.GetItemTextById(row, "prod_code"))) grid.DeleteItem(row);
    for (const auto& [code, s] : storage) {
        int row = -1;
        // Rows are matched by code, not by position, as grid order and map order need not agree.
        for (int i = 0; i < grid.GetItemCount() && row < 0; ++i)
            if (grid.GetItemTextById(i, "prod_code") == code) row = i;
        if (row < 0) {
            row = grid.InsertItem(0, "");
            grid.SetItemTextById(row, "prod_code", code);
        }
        grid.SetItemTextById(row, "all_amt", std::to_string(s.curr_amt));
        grid.SetItemTextById(row, "useful_amt", std::to_string(s.can_use_amt));
        // The amount is shown with its sign turned, so an entr_sell_amt of -3 reads 3.
        grid.SetItemTextById(row, "exch_freeze", std::to_string(-s.entr_sell_amt));
    }
}

// Passes the clicked code to the storage panels. It does nothing outside click mode or when no row
// is selected.
void CStoreDlg::OnRowClick(int row) {
    if (!ClickMode() || row < 0) return;
    const std::string code = grid.GetItemTextById(row, "prod_code");
    SessionManager().Windows().PostToWndList(wndkind::kStoragePanel, kMsgStoragePanel,
                                             ui::PackPtr<ui::WPARAM>(&code), 0, false);
}

// Runs on a double click. The storage panels are told of the code in either mode, but an order
// follows only in click mode and after the user agrees. True means that the order was sent with
// result 0; declining, an unknown product and a failed send all give false.
bool CStoreDlg::SellStorage(int row) {
    if (row < 0) return false;
    const std::string code = grid.GetItemTextById(row, "prod_code");
    const QuotationInfo quote = SessionManager().Data().QuotationOrEmpty(code);
    const std::string price = Fmt2(SessionManager().Estimates().ReferencePrice(quote));
    const auto prod = SessionManager().Refs().FindProd(code);
    if (!prod) return false;
    // With "2500" in the cell and a measure_unit of 1000 this gives 2 lots.
    const int lots =
        StorageSaleLots(std::atoi(grid.GetItemTextById(row, "useful_amt").c_str()), prod->measure_unit);
    SessionManager().Windows().PostToWndList(wndkind::kStoragePanel, kMsgStoragePanel,
                                             ui::PackPtr<ui::WPARAM>(&code), 0, false);
    if (lots < 0 || !ClickMode()) return false;  // a unit below one sells nothing
    // The same line is shown and sent, so a quotation that moves while the dialog is open does not
    // alter the confirmed price.
    const ConfirmOrderLine line{code, kSpotSell, price, std::to_string(lots), "0"};
    if (!Confirm(ConfirmKind::kClose, "平仓／卖出库存", {line}, {}, this)) return false;
    return sendOrder(line, false) == 0;
}

void CStoreDlg::AddContextMenuItems(ui::HMENU menu) {
    COrderListPage::AddContextMenuItems(menu);
    ui::AppendMenu(menu, ui::MF_STRING, kCmdRefreshAccount, "刷新库存信息");
}

bool CStoreDlg::HandlesMessage(ui::UINT m) const { return m == kMsgStorageLoaded; }

void CStoreDlg::OnPageMessage(ui::UINT, ui::WPARAM, ui::LPARAM) { RefillRows(); }

bool CStoreDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::UINT id = ui::LOWORD(wParam);
    if (id == kCmdRefreshAccount) {
        Req1020CustInfo request;
        request.qry_storage = "1";
        Rsp1020CustInfo response;
        // As on the fund page, rows change only after a successful query and come from the store,
        // not from the response.
        if (SessionManager().Calls().QueryCustInfo(response, request, false) == 0) RefillRows();
        return true;
    }
    if (id == kPanelButton) {
        PostToMain(kMainCmdTakeDelivery);
        return true;
    }
    return COrderListPage::OnCommand(wParam, lParam);
}

// A double click in a list view is preceded by a plain click notice, so in click mode OnRowClick
// has run before SellStorage starts.
bool CStoreDlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == shell::kListGridId) {
        if (int(hdr->code) == ui::NM_CLICK) {
            OnRowClick(SelectedRow());
            return true;
        }
        if (int(hdr->code) == ui::NM_DBLCLK) {
            SellStorage(SelectedRow());
            return true;
        }
    }
    return COrderListPage::OnNotify(wParam, lParam, result);
}

// ---- deferred positions -----------------------------------------------------------------------

PageOrderSender CDeferPosiDlg::sendOrder = SendPageOrder;

namespace {
// The leading blanks set short rows apart from long ones. The text must not contain "多", since
// RowIsLong looks for that character.
constexpr const char* kShortText = "          空";
// For these two codes a click, a close and a reversal end quietly, with no message and no order.
bool Excluded(const std::string& code) { return code == "Au(T+5)" || code == "Ag99.9"; }
}  // namespace

CDeferPosiDlg::CDeferPosiDlg()
    : COrderListPage({"DeferPosi",
                      "持仓",
                      {{"prod_code", "合约代码", 80, 0},
                       {"long_short", "多空", 60, 0},
                       {"all_posi", "总持仓", 60, 1},
                       {"yes_posi", "昨仓", 50, 1},
                       {"tod_posi", "今仓", 50, 1},
                       {"useful_posi", "可用", 50, 1},
                       {"avg_price", "持仓均价", 80, 1},
                       {"open_avg", "开仓均价", 80, 1},
                       {"posi_pl", "浮动盈亏", 90, 1},
                       {"gua_money", "保证金", 90, 1}},
                      {wndkind::kDeferPosiValue, wndkind::kCustData},
                      kMsgPosiColumnsSaved,
                      21}) {}

// One character per line needs BS_MULTILINE; without it the narrow buttons would not break the
// text.
std::vector<ui::DialogItemTemplate> CDeferPosiDlg::Buttons() const {
    return {ui::PushButton("平\n仓", kCloseButton, 272, 0, 28, 75, ui::BS_MULTILINE),
            ui::PushButton("反\n手", kReverseButton, 272, 75, 28, 75, ui::BS_MULTILINE)};
}

// The buttons stand in a column on the right, 2 away from the grid. The second takes cy - cy / 2,
// so an odd height is used up: 151 splits into 75 and 76.
void CDeferPosiDlg::Layout(int cx, int cy) {
    if (grid.m_hWnd) grid.MoveWindow(0, 0, std::max(0, cx - 42), cy);
    Place(kCloseButton, cx - kButtonColumn, 0, kButtonColumn, cy / 2);
    Place(kReverseButton, cx - kButtonColumn, cy / 2, kButtonColumn, cy - cy / 2);
}

// The side is kept nowhere but in the cell text, so whatever UpdateSide writes there must stay
// readable by this test.
bool CDeferPosiDlg::RowIsLong(int row) const {
    return grid.GetItemTextById(row, "long_short").find("多") != std::string::npos;
}

// A row is identified by code and side together, as one instrument can be held long and short at
// once. Gives -1 when that side has no row.
int CDeferPosiDlg::FindSideRow(const std::string& code, bool isLong) const {
    for (int i = 0; i < grid.GetItemCount(); ++i)
        if (grid.GetItemTextById(i, "prod_code") == code && RowIsLong(i) == isLong) return i;
    return -1;
}

// Makes the grid show one side of one position: removes its row when nothing is held, adds the row
// if it is missing, then rewrites its cells.
void CDeferPosiDlg::UpdateSide(const std::string& code, const PosiSide& side, bool isLong) {
    int row = FindSideRow(code, isLong);
    if (side.amt < 1) {
        if (row >= 0) grid.DeleteItem(row);
        return;
    }
    if (row < 0) {
        // With the short side at row 4, a new long row goes to 5. With the long side at row 4, a
        // new short row takes 4 and pushes the long one down. An instrument not yet listed goes to
        // the end.
        const int other = FindSideRow(code, !isLong);
        // Rows of one instrument stand short above long.
        const int at = other < 0 ? grid.GetItemCount() : (isLong ? other + 1 : other);
        row = grid.InsertItem(at, "");
    }
    grid.SetItemTextById(row, "prod_code", code);
    grid.SetItemTextById(row, "long_short", isLong ? "多" : kShortText);
    grid.SetItemTextById(row, "all_posi", std::to_string(side.amt));
    // Yesterday's part is what today's openings do not explain: 5 held with 2 opened today gives
    // 3. It stops at 0 if day_open exceeds the amount.
    grid.SetItemTextById(row, "yes_posi", std::to_string(std::max(0, side.amt - side.day_open)));
    grid.SetItemTextById(row, "tod_posi", std::to_string(side.day_open));
    grid.SetItemTextById(row, "useful_posi", std::to_string(side.can_use));
    grid.SetItemTextById(row, "avg_price", MoneyText(side.posi_avg_price));
    grid.SetItemTextById(row, "open_avg", MoneyText(side.open_avg_price));
    grid.SetItemTextById(row, "posi_pl", MoneyText(side.float_profit));
    grid.SetItemTextById(row, "gua_money", MoneyText(side.margin));
}

// Works in two passes: first drop the rows whose position or side is gone, then update or add the
// rest through UpdateSide.
void CDeferPosiDlg::Refill() {
    const auto map = SessionManager().CustData().GetDeferPosiMap();
    for (int row = 0; row < grid.GetItemCount();) {
        auto it = map.find(grid.GetItemTextById(row, "prod_code"));
        const bool gone = it == map.end() ||
                          (RowIsLong(row) ? it->second.longSide.amt : it->second.shortSide.amt) == 0;
        // After a deletion the next row moves into this index, so the index advances only when the
        // row stays.
        if (gone)
            grid.DeleteItem(row);
        else
            ++row;
    }
    for (const auto& [code, p] : map) {
        UpdateSide(code, p.longSide, true);
        UpdateSide(code, p.shortSide, false);
    }
}

// Writes only the profit cells, which is cheaper than Refill for frequent revaluations. A side
// without a row is passed over; Refill is what adds it.
void CDeferPosiDlg::OnPositionProfit(const DeferPosiInfo& p) {
    if (const int row = FindSideRow(p.prod_code, true); row >= 0)
        grid.SetItemTextById(row, "posi_pl", MoneyText(p.longSide.float_profit));
    if (const int row = FindSideRow(p.prod_code, false); row >= 0)
        grid.SetItemTextById(row, "posi_pl", MoneyText(p.shortSide.float_profit));
}

// Tells the position panels the code, with 1 for long and 0 for short as the second parameter.
void CDeferPosiDlg::OnRowClick(int row) {
    if (!ClickMode() || row < 0) return;
    const std::string code = grid.GetItemTextById(row, "prod_code");
    if (Excluded(code)) return;
    SessionManager().Windows().PostToWndList(wndkind::kDeferPosiPanel, kMsgDeferPosiPanel,
                                             ui::PackPtr<ui::WPARAM>(&code),
                                             RowIsLong(row) ? 1 : 0, false);
}

// Builds the order that closes a row. A long position is sold at the first bid and a short one
// bought back at the first ask. A missing quotation counts like a price of 0: the user is told,
// the result is false and the line stays untouched.
bool CDeferPosiDlg::ClosingLine(int row, ConfirmOrderLine& line) {
    const std::string code = grid.GetItemTextById(row, "prod_code");
    const std::string bs = RowIsLong(row) ? "s" : "b";
    const auto quote = SessionManager().Data().FindQuotation(code);
    const int32_t price = !quote ? 0 : (bs == "s" ? quote->bid1 : quote->ask1);
    if (price == 0) {
        Box(this, bs == "s" ? "当前市场不存在买一价，不允许此操作！"
                            : "当前市场不存在卖一价，不允许此操作！");
        return false;
    }
    // The lots come from useful_posi rather than all_posi, so the part that is not available stays
    // out of the order.
    line = {code, DeferExchCode("1", bs), Fmt2(price / AppSettings().PriceScale()),
            grid.GetItemTextById(row, "useful_posi"), "0"};
    return true;
}

// With send false this only passes the position to the panels. With send true it also needs a
// market price and the user's consent before an order goes out.
void CDeferPosiDlg::ClosePosition(int row, bool send) {
    if (row < 0) {
        Box(this, "当前没有选中项！");
        return;
    }
    const std::string code = grid.GetItemTextById(row, "prod_code");
    if (Excluded(code)) return;
    ConfirmOrderLine line;
    // Without a price the method ends here, before the panels hear of the row.
    if (send && !ClosingLine(row, line)) return;
    // The panels are told even if the user declines; only the order depends on the answer.
    const bool ok = !send || Confirm(ConfirmKind::kClose, "平仓／卖出库存", {line}, {}, this);
    SessionManager().Windows().PostToWndList(wndkind::kDeferPosiPanel, kMsgDeferPosiPanel,
                                             ui::PackPtr<ui::WPARAM>(&code),
                                             RowIsLong(row) ? 1 : 0, false);
    if (send && ok) sendOrder(line, true);
}

// Closes the selected position and opens the opposite one with the same price and lots. Both
// orders are confirmed in one dialog before either is sent.
void CDeferPosiDlg::ReversePosition() {
    const int row = grid.GetSelectionMark();
    if (row < 0) {
        Box(this, "当前没有选中项！");
        return;
    }
    if (Excluded(grid.GetItemTextById(row, "prod_code"))) return;
    ConfirmOrderLine close;
    if (!ClosingLine(row, close)) return;
    ConfirmOrderLine open = close;
    // Same direction as the close, but with "0" in place of "1": a long row is sold once to close
    // and once more to open short.
    open.exchCode = DeferExchCode("0", RowIsLong(row) ? "s" : "b");
    if (!Confirm(ConfirmKind::kReverse, "市价反手", {close, open}, {}, this)) return;
    // The opening order goes out only after the close returned 0; otherwise the user would hold
    // the old position and a new opposite one.
    if (sendOrder(close, true) != 0) {
        Box(this, "平仓失败，放弃执行反向开仓！");
        return;
    }
    sendOrder(open, false);
}

void CDeferPosiDlg::TrialClose() {
    const int row = grid.GetSelectionMark();
    if (row < 0) {
        Box(this, "当前没有选中项！");
        return;
    }
    // Uses the same side letters as ClosingLine: "s" to close a long row, "b" to close a short
    // one.
    TrialClosePreset preset{grid.GetItemTextById(row, "prod_code"), RowIsLong(row) ? "s" : "b",
                            grid.GetItemTextById(row, "useful_posi")};
    // Sent, so the preset outlives the main window's modal trial close.
    if (const ui::HWND main = SessionManager().Windows().MainWnd()) {
        ui::SendMessage(main, kMsgTrialCloseRequest, ui::PackPtr<ui::WPARAM>(&preset), 0);
        return;
    }
    // Without a main window the page runs the dialog itself. DoModal returns only when it closes,
    // so the local preset stays valid throughout.
    CTradeForm_R3Dlg dlg(&preset);
    dlg.SetPopup(true);
    dlg.DoModal();
}

void CDeferPosiDlg::AddContextMenuItems(ui::HMENU menu) {
    // Reversal needs a selected row, so it is offered only then. The trial close is always listed
    // and reports a missing selection itself.
    if (grid.GetItemCount() > 0 && grid.GetSelectionMark() >= 0)
        ui::AppendMenu(menu, ui::MF_STRING, kCmdReverse, "反手平仓");
    ui::AppendMenu(menu, ui::MF_STRING, kCmdTrialClose, "平仓试算");
    COrderListPage::AddContextMenuItems(menu);
    ui::AppendMenu(menu, ui::MF_STRING, kCmdRefreshAccount, "刷新持仓信息");
}

bool CDeferPosiDlg::HandlesMessage(ui::UINT m) const {
    return m == kMsgDeferPosiValued || m == kMsgDeferPosiLoaded;
}

void CDeferPosiDlg::OnPageMessage(ui::UINT m, ui::WPARAM w, ui::LPARAM) {
    // For this message w must carry a pointer to a DeferPosiInfo, since it is dereferenced at
    // once. The load message carries nothing that is used here and leads to a full Refill.
    if (m == kMsgDeferPosiValued)
        OnPositionProfit(*ui::UnpackPtr<DeferPosiInfo>(w));
    else
        Refill();
}

bool CDeferPosiDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case kCloseButton:
            // The button sends whatever the click mode is, unlike a double click on a row.
            ClosePosition(grid.GetSelectionMark(), true);
            return true;
        // Button and menu item share one path, so both get the same checks and the same dialog.
        case kReverseButton:
        case kCmdReverse:
            ReversePosition();
            return true;
        case kCmdTrialClose:
            TrialClose();
            return true;
        case kCmdRefreshAccount: {
            Req1020CustInfo request;
            request.qry_defer = "1";
            Rsp1020CustInfo response;
            if (SessionManager().Calls().QueryCustInfo(response, request, false) == 0) Refill();
            return true;
        }
        default:
            return COrderListPage::OnCommand(wParam, lParam);
    }
}

bool CDeferPosiDlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == shell::kListGridId) {
        if (int(hdr->code) == ui::NM_CLICK) {
            OnRowClick(SelectedRow());
            return true;
        }
        if (int(hdr->code) == ui::NM_DBLCLK) {
            const int row = SelectedRow();
            // Outside click mode a double click only fills the panels. A double click beside the
            // rows is ignored here, as ClosePosition would answer it with a message box.
            if (row >= 0) ClosePosition(row, ClickMode());
            return true;
        }
    }
    return COrderListPage::OnNotify(wParam, lParam, result);
}

}  // namespace trading::orders
