/*
 * Displays the customer's funds, storage and positions as the server reports them, each as a page
 * of one shared class, and gathers the three pages in a modal tab window. The ServerPart given at
 * construction selects a page's columns, the message it reacts to and the part of the account it
 * asks for. Redisplay always reads the session's CustData store, whether it was triggered by a
 * message or by the refresh command. Static column tables link each grid column to the reply field
 * that fills it.
 */
#include "trading/orders/server_account_pages.h"

#include "trading/code_lookup.h"
#include "trading/common_helpers.h"
#include "trading/cust_data_store.h"
#include "trading/orders/account_panels.h"
#include "trading/push_dispatch.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"

namespace trading::orders {

namespace {

using shell::SessionManager;

// id names the grid column and field the value in the server's reply; they often differ, as with
// all_amt and s_curr_amt. The money flag selects both the formatting in Shown and the last value
// of the column definition.
struct Column {
    const char* id;
    const char* field;
    const char* title;
    bool money;
};

// Each field name here needs an entry in the map built by Redisplay, because the lookup uses at(),
// which throws for a missing key.
const Column kFundColumns[] = {
    {"r_surplus", "r_surplus", "浮动盈亏", true},       {"f_curr_bal", "f_curr_bal", "当前余额", true},
    {"f_can_use_bal", "f_can_use_bal", "可用资金", true}, {"f_can_get_bal", "f_can_get_bal", "可提资金", true},
    {"f_exch_froz_bal", "f_exch_froz_bal", "交易冻结", true},
    {"f_posi_margin", "f_posi_margin", "持仓保证金", true},
    {"f_base_margin", "f_base_margin", "基础保证金", true},
    {"f_take_margin", "f_take_margin", "提货保证金", true},
    {"f_stor_margin", "f_stor_margin", "库存保证金", true},
    {"f_pt_reserve", "f_pt_reserve", "准备金", true},    {"f_ag_margin", "f_ag_margin", "白银保证金", true},
};
// The first column reads a variety id, which Redisplay replaces with its name.
const Column kStorageColumns[] = {
    {"prod_code", "s_variety_id", "品种", false},     {"all_amt", "s_curr_amt", "库存总量", false},
    {"useful_amt", "s_can_use_amt", "可用库存", false}, {"can_get_amt", "s_can_get_amt", "可提库存", false},
    {"today_in", "s_day_deposit", "当日存入", false},  {"today_out", "s_day_draw", "当日提出", false},
    {"exch_freeze", "s_entr_sell_amt", "交易冻结", false},
    {"app_freeze_amt", "s_app_froz_amt", "申请冻结", false},
    {"unit_cost", "s_unit_cost", "单位成本", true},
};
// Field names are matched as text against the reply, so spellings such as td_day_deli_long_forz
// must be kept exactly, even though other columns use froz.
const Column kPositionColumns[] = {
    {"prod_code", "td_prod_code", "合约代码", false},   {"long_amt", "td_long_amt", "多仓", false},
    {"short_amt", "td_short_amt", "空仓", false},      {"can_use_long", "td_can_use_long", "可用多仓", false},
    {"can_use_short", "td_can_use_short", "可用空仓", false},
    {"day_open_long", "td_day_open_long", "今开多", false},
    {"day_open_short", "td_day_open_short", "今开空", false},
    {"day_cov_long", "td_day_cov_long", "今平多", false},
    {"day_cov_short", "td_day_cov_short", "今平空", false},
    {"day_deli_long", "td_day_deli_long", "今交收多", false},
    {"day_deli_short", "td_day_deli_short", "今交收空", false},
    {"day_cov_long_froz", "td_day_cov_long_froz", "平多冻结", false},
    {"day_cov_short_froz", "td_day_cov_short_froz", "平空冻结", false},
    {"day_deli_long_forz", "td_day_deli_long_forz", "交收多冻结", false},
    {"day_deli_short_forz", "td_day_deli_short_forz", "交收空冻结", false},
    {"long_open_avg_price", "td_long_open_avg_price", "多开均价", true},
    {"short_open_avg_price", "td_short_open_avg_price", "空开均价", true},
    {"long_posi_avg_price", "td_long_posi_avg_price", "多持均价", true},
    {"short_posi_avg_price", "td_short_posi_avg_price", "空持均价", true},
    {"long_margin", "td_long_margin", "多仓保证金", true},
    {"short_margin", "td_short_margin", "空仓保证金", true},
    {"last_settle_price", "td_last_settle_price", "昨结算价", true},
};

// The array is taken by reference so that its length N is known and the loop covers the whole
// table.
template <size_t N>
std::vector<ColumnDef> Defs(const Column (&columns)[N]) {
    std::vector<ColumnDef> out;
    for (const Column& c : columns) out.push_back({c.id, c.title, 80, c.money ? 1 : 0});
    return out;
}

// The three pages share one window kind but have their own column set, options page and reload
// message, so each can be configured separately.
PageLayout SpecOf(ServerPart part) {
    PageLayout s;
    s.kinds = {wndkind::kCustData};
    s.rowHeight = 24;
    switch (part) {
        case ServerPart::kFunds:
            s.columnSet = "FundInfo";
            s.optionsPage = "资金-服务器";
            s.columns = Defs(kFundColumns);
            s.reloadMessage = 1135;
            break;
        case ServerPart::kStorage:
            s.columnSet = "Store2";
            s.optionsPage = "库存-服务器";
            s.columns = Defs(kStorageColumns);
            s.reloadMessage = 1134;
            break;
        case ServerPart::kPositions:
            s.columnSet = "DeferPosi2";
            s.optionsPage = "持仓-服务器";
            s.columns = Defs(kPositionColumns);
            s.reloadMessage = 1133;
            break;
    }
    return s;
}

std::string Shown(const Column& c, const std::string& value) {
    return c.money ? shell::FormatMoney(value) : value;
}

}  // namespace

// The base class is built first, before part_ has a value, so the layout is worked out from the
// argument.
CServerAccountPage::CServerAccountPage(ServerPart part) : COrderListPage(SpecOf(part)), part_(part) {}

// Works on a copy of the stored reply. Funds are a single record, so their one row is created once
// and then overwritten; storage and positions can gain or lose records, so their rows are rebuilt
// each time.
void CServerAccountPage::Redisplay() {
    const Rsp1020CustInfo reply = SessionManager().CustData().GetCustInfo();
    if (part_ == ServerPart::kFunds) {
        // The cells below are written to row 0, which must exist even on the first call.
        if (grid.GetItemCount() == 0) grid.InsertItem(0, "");
        const std::map<std::string, std::string> fields = {
            {"r_surplus", reply.r_surplus},         {"f_curr_bal", reply.f_curr_bal},
            {"f_can_use_bal", reply.f_can_use_bal}, {"f_can_get_bal", reply.f_can_get_bal},
            {"f_exch_froz_bal", reply.f_exch_froz_bal}, {"f_posi_margin", reply.f_posi_margin},
            {"f_base_margin", reply.f_base_margin}, {"f_take_margin", reply.f_take_margin},
            {"f_stor_margin", reply.f_stor_margin}, {"f_pt_reserve", reply.f_pt_reserve},
            {"f_ag_margin", reply.f_ag_margin}};
        for (const Column& c : kFundColumns) {
            std::string value = fields.at(c.field);
            // Without the server's figure, the one the client computes from the positions.
            if (std::string(c.id) == "r_surplus" && value.empty())
                value = DoubleToString(SessionManager().CustData().SumFloatProfit(), true);
            // The value reaches the cell through Shown, so a computed profit gets the same money
            // format as a figure from the server.
            grid.SetItemTextById(0, c.id, Shown(c, value));
        }
        return;
    }
    // An empty table therefore leaves an empty grid, and no rows from an earlier reply remain.
    grid.DeleteAllItems();
    const bool storage = part_ == ServerPart::kStorage;
    // Storage and positions arrive as separate tables in the same reply; the column table used in
    // the loop has to belong to the one chosen here.
    const HashtableMsg& table = storage ? reply.hlm_stor_info : reply.htm_td_info;
    for (size_t i = 0; i < table.size(); ++i) {
        const int row = grid.InsertItem(int(i), "");
        if (storage) {
            for (const Column& c : kStorageColumns) {
                std::string value = table.GetString(i, c.field);
                if (std::string(c.id) == "prod_code")
                    value = GetVarietyName(SessionManager().Refs(), value);
                grid.SetItemTextById(row, c.id, Shown(c, value));
            }
        } else {
            for (const Column& c : kPositionColumns)
                grid.SetItemTextById(row, c.id, Shown(c, table.GetString(i, c.field)));
        }
    }
}

// Asks the server only for the part this page shows. The response object is not read here;
// Redisplay takes the figures from the CustData store. A nonzero result leaves the grid as it was.
void CServerAccountPage::RefreshFromServer() {
    Req1020CustInfo request;
    // The funds page also shows floating profit, so it sets the surplus flag along with the fund
    // flag.
    if (part_ == ServerPart::kFunds) request.qry_fund = request.qry_surplus = "1";
    if (part_ == ServerPart::kStorage) request.qry_storage = "1";
    if (part_ == ServerPart::kPositions) request.qry_defer = "1";
    Rsp1020CustInfo response;
    if (SessionManager().Calls().QueryCustInfo(response, request, false) == 0) Redisplay();
}

// The refresh entry is added before the base class adds its own, which puts it at the top of the
// menu. OnCommand handles the id used here.
void CServerAccountPage::AddContextMenuItems(ui::HMENU menu) {
    const char* text = part_ == ServerPart::kFunds     ? "刷新资金信息"
                       : part_ == ServerPart::kStorage ? "刷新库存信息"
                                                       : "刷新持仓信息";
    ui::AppendMenu(menu, ui::MF_STRING, kCmdRefreshAccount, text);
    COrderListPage::AddContextMenuItems(menu);
}

// Since all three pages are registered under the same window kind, this test keeps a page from
// redrawing when another part of the account has changed.
bool CServerAccountPage::HandlesMessage(ui::UINT m) const {
    if (part_ == ServerPart::kFunds) return m == kMsgFundsChanged;
    if (part_ == ServerPart::kStorage) return m == kMsgStorageLoaded;
    return m == kMsgDeferPosiLoaded;
}

// The message serves only as a signal, and its parameters are not used.
void CServerAccountPage::OnPageMessage(ui::UINT, ui::WPARAM, ui::LPARAM) { Redisplay(); }

bool CServerAccountPage::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == kCmdRefreshAccount) {
        RefreshFromServer();
        return true;
    }
    return COrderListPage::OnCommand(wParam, lParam);
}

// ---- the account window -----------------------------------------------------------------------

CCustCurrDataDlg::CCustCurrDataDlg(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(shell::ShellTemplate(184, "客户资金库存及持仓信息",
                                           ui::kDialogStyle | ui::DS_CENTER, 420, 200),
                      parent);
}

// The pages are created before the base class runs its own setup, because BuildTabs hands their
// pointers to the tab control and they must exist by then.
bool CCustCurrDataDlg::OnInitDialog() {
    funds_ = std::make_unique<CServerAccountPage>(ServerPart::kFunds);
    storage_ = std::make_unique<CServerAccountPage>(ServerPart::kStorage);
    positions_ = std::make_unique<CServerAccountPage>(ServerPart::kPositions);
    for (CServerAccountPage* p : {positions_.get(), storage_.get(), funds_.get()}) p->CreateList(this);
    shell::CTabDlg::OnInitDialog();
    SetWindowText("客户资金库存及持仓信息");
    Relayout();  // a modal window gets no first size notice of its own
    return true;
}

void CCustCurrDataDlg::BuildTabs(bool relayout) {
    // The tabs receive plain pointers while the unique_ptr members keep ownership, so the pages
    // must live as long as the tabs use them. The order here sets the tab order and is independent
    // of the creation order in OnInitDialog.
    SetTabs({{funds_.get(), "资金"}, {storage_.get(), "库存"}, {positions_.get(), "持仓"}}, relayout);
}

// Valid only after OnInitDialog has made the pages, as the pointers are dereferenced without a
// check. A part that is neither funds nor storage gives the positions page.
CServerAccountPage& CCustCurrDataDlg::Page(ServerPart part) {
    return part == ServerPart::kFunds ? *funds_ : part == ServerPart::kStorage ? *storage_ : *positions_;
}

}  // namespace trading::orders
