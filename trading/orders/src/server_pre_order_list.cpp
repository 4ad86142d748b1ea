/*
 * Shows the pre-orders held on the server in a grid and lets the user refresh, filter and cancel
 * them. Refresh sends a query, turns a reply row of strings into display cells through
 * ServerOrderRow and fills the grid; CancelSelected sends a cancel request and queries again. Two
 * timers drive the page: the customer's interval repeats the query while the shared
 * serverPreOrderChanged flag is set, and a one-second tick scans the grid and tells the parent
 * when untriggered orders appear or vanish. The interval and the auto-refresh switch are kept in
 * the user's profile.
 */
#include "trading/orders/server_pre_order_list.h"

#include <algorithm>
#include <cstdio>

#include "base/profile.h"
#include "trading/code_lookup.h"
#include "trading/log_writer.h"
#include "trading/orders/trade_codes.h"
#include "trading/push_dispatch.h"
#include "trading/req_handler.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"

namespace trading::orders {

namespace {

using shell::AppSettings;
using shell::SessionManager;

constexpr ui::UINT kIntervalTimer = 1;
constexpr ui::UINT kActiveTimer = 1002;
constexpr const char* kSection = "ServerPreOrder";
// Left edge of the limit text, just right of the interval box, which Layout ends at 382 + 60 =
// 442.
constexpr int kServerLimitLeft = 460;
// Gap kept to the right of the limit text. A pane 700 wide leaves 700 - 460 - 4 = 236 for the
// text; one 800 wide gives it the full 300.
constexpr int kServerLimitMargin = 4;

PageLayout ServerDesc() {
    PageLayout s;
    s.columnSet = "SerPreOrder";
    s.optionsPage = "服务器预埋单";
    // The first value is the column id. Refresh fills cells by these same ids, so a rename here
    // has to be made there too.
    s.columns = {{"Type", "类型", 100, 0},          {"State", "状态", 60, 0},
                 {"TriCondition", "触发条件", 200, 0}, {"ProdCode", "合约代码", 70, 0},
                 {"ExchType", "交易类型", 70, 0},    {"Price", "价格", 80, 1},
                 {"hand", "手数", 50, 1},            {"serial_no", "序号", 70, 0},
                 {"src_match_no", "关联成交单号", 90, 0}, {"send_status", "发送状态", 70, 0},
                 {"rsp_msg", "信息", 100, 0},        {"seq_no", "流水号", 70, 0},
                 {"order_no", "报单号", 80, 0}};
    s.kinds = {wndkind::kServerPreOrder};
    return s;
}

// A reply row may be shorter than the index asked for. The missing field then reads as empty text,
// which atoi and atof turn into 0.
std::string At(const std::vector<std::string>& row, size_t i) {
    return i < row.size() ? row[i] : std::string();
}

std::string StateText(const std::string& code) {
    if (code == "0") return "未触发";
    if (code == "1") return "已触发";
    if (code == "2") return "已撤销";
    if (code == "3") return "已失效";
    return {};
}

// Goes back from the displayed text to the code, because CheckActive has only the grid text to
// work from. The wordings in StateText must therefore stay distinct. Text that matches none of
// them gives an empty code.
std::string StateCode(const std::string& text) {
    for (const char* code : {"0", "1", "2", "3"})
        if (StateText(code) == text) return code;
    return {};
}

}  // namespace

// Turns one reply row, addressed by field position, into display text. A tick of 0 leaves the tick
// offset out of the trigger price.
ServerOrderCells ServerOrderRow(const std::vector<std::string>& row, double tick,
                                const std::string& codeName) {
    ServerOrderCells c;
    c.type = GetCondOrderKindName(std::atoi(At(row, 3).c_str()), true);
    c.state = StateText(At(row, 15));
    // Field 12 is the base price and field 13 a signed offset in ticks. With "250.00", "-5" and a
    // tick of 0.01 the trigger is 249.95.
    const double trigger = std::atof(At(row, 12).c_str()) + std::atof(At(row, 13).c_str()) * tick;
    c.condition = GetCondTriggerText(kCondPrice, std::atoi(At(row, 11).c_str()),
                                     std::atoi(At(row, 10).c_str()), trigger);
    c.prodCode = At(row, 6);
    c.exchType = codeName;
    // A "9" in field 9 means that the price is the number in field 7. Otherwise the cell names a
    // price kind and adds the tick offset from field 14.
    if (At(row, 9) == "9") {
        c.price = At(row, 7);
    } else {
        c.price = GetCondPriceKindName(std::atoi(At(row, 9).c_str()));
        const int ticks = std::atoi(At(row, 14).c_str());
        if (ticks > 0) c.price += "+" + std::to_string(ticks) + "T";
        // The value is negated because the minus sign is already in the text: -2 gives "-2T", 3
        // gives "+3T", and 0 adds no suffix.
        if (ticks < 0) c.price += "-" + std::to_string(-ticks) + "T";
    }
    c.hand = At(row, 8);
    c.serialNo = At(row, 0);
    c.srcMatchNo = At(row, 4);
    const std::string send = At(row, 26);
    c.sendStatus = send == "0" ? "未发送" : send == "1" ? "发送中" : send == "2" ? "已发送" : "";
    c.rspMsg = At(row, 27);
    // Shorter rows leave both cells blank. A row of exactly 29 fields fills seqNo, and At gives an
    // empty orderNo.
    if (row.size() > 28) {
        c.seqNo = At(row, 28);
        c.orderNo = At(row, 29);
    }
    return c;
}

CServerPreOrderDlg::CServerPreOrderDlg() : COrderListPage(ServerDesc()) {}

std::vector<ui::DialogItemTemplate> CServerPreOrderDlg::Buttons() const {
    return {ui::PushButton("撤销", kServerCancel, 10, 136, 45, 14),
            ui::PushButton("刷新", kServerRefresh, 60, 136, 45, 14),
            ui::ComboBoxItem(kServerFilter, 110, 136, 45, 80, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
            ui::AutoCheckBox("自动刷新(秒)", kServerAutoRefresh, 160, 137, 55, 12),
            ui::EditText(kServerInterval, 216, 136, 30, 13, ui::ES_NUMBER),
            // One line that ends in "..." where the pane is too narrow for it.
            ui::LText("", kServerLimit, 250, 138, 150, 12, ui::SS_LEFTNOWORDWRAP | ui::SS_ENDELLIPSIS)};
}

void CServerPreOrderDlg::Layout(int cx, int cy) {
    // The bottom 30 pixels belong to the controls. The clamp keeps the grid height at 0 instead of
    // negative when the pane is lower than that.
    if (grid.m_hWnd) grid.MoveWindow(0, 0, cx, std::max(0, cy - 30));
    Place(kServerCancel, 20, cy - 30, 80, 24);
    Place(kServerRefresh, 110, cy - 30, 80, 24);
    Place(kServerFilter, 200, cy - 28, 80, 24);
    Place(kServerAutoRefresh, 290, cy - 28, 90, 24);
    Place(kServerInterval, 382, cy - 28, 60, 24);
    // Up to 300 pixels, never past the pane's right edge.
    Place(kServerLimit, kServerLimitLeft, cy - 26, std::min(300, cx - kServerLimitLeft - kServerLimitMargin), 24);
}

bool CServerPreOrderDlg::OnInitDialog() {
    // Setting the interval text below raises EN_CHANGE. The flag makes OnIntervalChanged ignore
    // it, so that opening the page does not write the profile.
    settingUp_ = true;
    COrderListPage::OnInitDialog();
    filter_.SubclassDlgItem(kServerFilter, this);
    // The second value is the code Refresh sends as trigger_status, in the numbering of StateText.
    for (const auto& [name, code] : std::vector<std::pair<const char*, const char*>>{
             {"全部", ""}, {"未触发", "0"}, {"已触发", "1"}, {"已撤销", "2"}, {"已失效", "3"}})
        filter_.InsertCodeItem(-1, name, code);
    filter_.SetCurSel(0);
    char limit[128];
    std::snprintf(limit, sizeof limit, "您的服务器预报单数量最多为%s条",
                  SessionManager().GetParaValue("MaxEntrAmount", "0").c_str());
    limitFont_.Attach(ui::CreatePointFont(120, "Arial"));
    if (ui::Window* w = GetDlgItem(kServerLimit)) {
        w->SetFont(limitFont_.handle());
        w->SetWindowText(limit);
    }
    base::ProfileFile user(AppSettings().GetUserIniPath());
    // A stored interval below the minimum is raised to it, so a hand-edited profile cannot make
    // the page query faster than the edit box allows.
    interval_ = std::max(kMinRefreshSeconds, user.GetInt(kSection, "Interval", 30));
    SetDlgItemText(kServerInterval, std::to_string(interval_));
    autoRefresh_ = user.GetInt(kSection, "AutoRefresh", 1) != 0;
    CheckDlgButton(kServerAutoRefresh, autoRefresh_ ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    GetDlgItem(kServerInterval)->EnableWindow(autoRefresh_);
    if (autoRefresh_) SetTimer(kIntervalTimer, ui::UINT(interval_) * 1000);
    // Runs whether or not auto refresh is on, because it reads the grid and sends nothing to the
    // server.
    SetTimer(kActiveTimer, 1000);
    settingUp_ = false;
    return true;
}

void CServerPreOrderDlg::Refresh() {
    // The grid is cleared before the request, so a failed call leaves it empty instead of showing
    // old rows.
    grid.DeleteAllItems();
    Req4074ServerPreOrder request;
    request.oper_flag = 1;
    request.start_date = request.end_date = AppSettings().Session().exchDate;
    // The check on the window handle allows a refresh before the filter box is attached;
    // trigger_status then keeps its default.
    if (filter_.m_hWnd && filter_.GetCurSel() >= 0) request.trigger_status = filter_.GetSelectedCode();
    TransactionLog().Write("请求刷新服务器预埋单");
    RspAlmResult response;
    if (!SessionManager().Calls().SendServerPreOrder(response, request)) return;
    const ArrayListMsg& list = response.alm_result;
    // An empty reply clears the flag, and interval ticks then stop querying until the flag is set
    // again or a refresh comes from elsewhere.
    SessionManager().Data().serverPreOrderChanged.store(list.size() > 0);
    // Walks backwards and inserts at row 0, which keeps the reply's order: for A, B, C the inserts
    // are C, B, A. Testing before the decrement lets the unsigned index stop at 0 without
    // wrapping.
    for (size_t i = list.size(); i-- > 0;) {
        std::vector<std::string> row;
        const size_t fields = list.GetValue(i).SizeEx2();
        for (size_t f = 0; f < fields; ++f) row.push_back(list.GetStringEx(i, f));
        // An unknown product gets a tick of 0, so its row still appears, with the base price as
        // its trigger.
        const auto prod = SessionManager().Refs().FindProd(At(row, 6));
        const ServerOrderCells c =
            ServerOrderRow(row, prod ? prod->tick : 0.0,
                           GetExchCodeName(SessionManager().Refs(), At(row, 5)));
        const int r = grid.InsertItem(0, "");
        grid.SetItemTextById(r, "Type", c.type);
        grid.SetItemTextById(r, "State", c.state);
        grid.SetItemTextById(r, "TriCondition", c.condition);
        grid.SetItemTextById(r, "ProdCode", c.prodCode);
        grid.SetItemTextById(r, "ExchType", c.exchType);
        grid.SetItemTextById(r, "Price", c.price);
        grid.SetItemTextById(r, "hand", c.hand);
        grid.SetItemTextById(r, "serial_no", c.serialNo);
        grid.SetItemTextById(r, "src_match_no", c.srcMatchNo);
        grid.SetItemTextById(r, "send_status", c.sendStatus);
        grid.SetItemTextById(r, "rsp_msg", c.rspMsg);
        grid.SetItemTextById(r, "seq_no", c.seqNo);
        grid.SetItemTextById(r, "order_no", c.orderNo);
    }
}

// The order is identified by the serial number shown in the row.
void CServerPreOrderDlg::CancelSelected() {
    const int row = SelectedRow();
    if (row < 0) {
        ui::MessageBox(m_hWnd, "当前没有选中项！", "", ui::MB_OK | ui::MB_TOPMOST);
        return;
    }
    Req4074ServerPreOrder request;
    request.oper_flag = 4;
    request.serial_no = grid.GetItemTextById(row, "serial_no");
    RspAlmResult response;
    if (SessionManager().Calls().SendServerPreOrder(response, request))
        ui::MessageBox(m_hWnd, "撤销成功", "", ui::MB_OK);
    // Queries again even when the cancel failed, since the order's state on the server may differ
    // from the row on screen.
    Refresh();
}

void CServerPreOrderDlg::OnIntervalChanged() {
    if (settingUp_) return;
    const int value = std::atoi(GetDlgItemText(kServerInterval).c_str());
    // A rejected value leaves interval_, the running timer and the profile as they were.
    if (value < kMinRefreshSeconds) {
        ui::MessageBox(m_hWnd, "刷新间隔时间太短", "", ui::MB_OK);
        return;
    }
    interval_ = value;
    // Setting a timer under an id already in use replaces it, so the new period starts now. An
    // interval of 30 becomes 30000 milliseconds.
    if (autoRefresh_) SetTimer(kIntervalTimer, ui::UINT(interval_) * 1000);
    base::ProfileFile(AppSettings().GetUserIniPath()).WriteInt(kSection, "Interval", interval_);
}

// Switching off keeps interval_, so switching on again resumes with the same period.
void CServerPreOrderDlg::OnAutoRefreshSwitched() {
    autoRefresh_ = IsDlgButtonChecked(kServerAutoRefresh) == ui::BST_CHECKED;
    GetDlgItem(kServerInterval)->EnableWindow(autoRefresh_);
    KillTimer(kIntervalTimer);
    if (autoRefresh_) SetTimer(kIntervalTimer, ui::UINT(interval_) * 1000);
    base::ProfileFile(AppSettings().GetUserIniPath())
        .WriteInt(kSection, "AutoRefresh", autoRefresh_ ? 1 : 0);
}

void CServerPreOrderDlg::CheckActive() {
    int active = 0;
    for (int i = 0; i < grid.GetItemCount() && !active; ++i)
        if (StateCode(grid.GetItemTextById(i, "State")) == "0") active = 1;
    // The parent hears of changes only, not of each one-second tick. The message carries this
    // window's pointer, so the parent can tell which page reported.
    if (active == lastReport_) return;
    lastReport_ = active;
    if (ui::Window* parent = GetParent())
        parent->SendMessage(kMsgActiveOrderMark,
                            ui::PackPtr<ui::WPARAM>(static_cast<ui::Window*>(this)), active);
}

// Must list the messages that OnPageMessage acts on.
bool CServerPreOrderDlg::HandlesMessage(ui::UINT m) const {
    return m == kMsgStopPLChanged || m == ui::WM_TIMER;
}

void CServerPreOrderDlg::OnPageMessage(ui::UINT m, ui::WPARAM w, ui::LPARAM) {
    // Refreshes without looking at the changed flag, which an earlier empty reply may have
    // cleared.
    if (m == kMsgStopPLChanged) {
        Refresh();
        return;
    }
    // The list is asked for on the customer's interval only; the second timer checks the rows.
    if (w == kIntervalTimer && SessionManager().Data().serverPreOrderChanged.load()) Refresh();
    if (w == kActiveTimer) CheckActive();
}

bool CServerPreOrderDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    if (id == kServerRefresh) {
        Refresh();
        return true;
    }
    if (id == kServerCancel) {
        CancelSelected();
        return true;
    }
    // Other notifications from the same control go on to the base class.
    if (id == kServerInterval && ui::HIWORD(wParam) == ui::EN_CHANGE) {
        OnIntervalChanged();
        return true;
    }
    if (id == kServerAutoRefresh && ui::HIWORD(wParam) == ui::BN_CLICKED) {
        OnAutoRefreshSwitched();
        return true;
    }
    return COrderListPage::OnCommand(wParam, lParam);
}

ui::LRESULT CServerPreOrderDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_DESTROY) KillTimer(kActiveTimer);
    return COrderListPage::WindowProc(message, wParam, lParam);
}

}  // namespace trading::orders
