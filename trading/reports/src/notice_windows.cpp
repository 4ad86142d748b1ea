/*
 * Three dialogs that display data without changing it: the trading state of configured instruments
 * by market, one risk notice, and a table of delivery quotes. The first two are filled once, in
 * OnInitDialog. The quote table also registers its window with the session and then follows
 * messages, each of which carries an index into the stored quotes. WM_DESTROY ends that
 * registration.
 */
#include "trading/reports/notice_windows.h"

#include <cstdio>
#include <cstdlib>

#include "trading/code_lookup.h"
#include "trading/reports/report_helpers.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"

namespace trading::reports {

namespace {
ui::DialogItemTemplate GridItem(int id, int x, int y, int cx, int cy) {
    return ui::Control("", id, ui::WC_LISTVIEW,
                       ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_OWNERDRAWFIXED | ui::WS_BORDER,
                       x, y, cx, cy);
}
}  // namespace

// The percentage is worked out from the FormatMoney text, not from the raw value, so rounding done
// there carries over. If that text is "0.86", the result is "86%". No decimals are shown, unlike
// in ForcedRiskText.
std::string RiskDegreeText(const std::string& index) {
    const float value = float(std::strtod(shell::FormatMoney(index).c_str(), nullptr)) * 100.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", double(value));
    return text;
}

// ---- instrument state -----------------------------------------------------------------------

CHJProdStateDlg::CHJProdStateDlg(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

bool CHJProdStateDlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

ui::DialogTemplate CHJProdStateDlg::Template() const {
    ui::DialogTemplate t = shell::ShellTemplate(175, "合约品种详细行情",
                                                ui::kDialogStyle | ui::DS_CENTER, 214, 170);
    // Grid 1280 has to exist even at its size of 10 by 10, because OnInitDialog attaches all three
    // grids and may add rows to each.
    t.items = {
        ui::GroupBox("现货市场", ui::IDC_STATIC, 6, 4, 98, 140),
        GridItem(1279, 12, 16, 86, 122),
        ui::GroupBox("远期（T+5）市场", 1282, 0, 0, 10, 10, 0, ui::WS_VISIBLE),
        ui::Control("", 1280, ui::WC_LISTVIEW, ui::LVS_REPORT | ui::LVS_OWNERDRAWFIXED, 0, 0, 10,
                    10, 0, ui::WS_VISIBLE),
        ui::GroupBox("延期（T+D）市场", ui::IDC_STATIC, 110, 4, 98, 140),
        GridItem(1281, 116, 16, 86, 122),
        ui::PushButton("关闭", ui::IDCANCEL, 158, 150, 50, 15),
    };
    return t;
}

bool CHJProdStateDlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    SetWindowText("合约品种详细行情");
    // The order has to match the index worked out from the market id below: "00" goes to 1279,
    // "01" to 1280 and "02" to 1281.
    const int ids[3] = {1279, 1280, 1281};
    for (int m = 0; m < 3; ++m) {
        grids_[m].SubclassDlgItem(ui::UINT(ids[m]), this);
        grids_[m].InsertColumn(0, "合约名称", ui::LVCFMT_CENTER, 70);
        grids_[m].InsertColumn(1, "交易状态", ui::LVCFMT_CENTER, 70);
        shell::SetListCtrlStyle(grids_[m], 24);
    }
    const QueryColumnFile file =
        ReadQueryColumnFile(shell::AppSettings().GetQueryConfigPath("InsID"));
    CTraderCpMgr& mgr = shell::SessionManager();
    for (int k : file.defaults) {
        // The defaults are positions in the file's own id list and may be out of range, so they
        // are checked before use. The negative test comes first because the cast would turn -1
        // into a huge number.
        if (k < 0 || size_t(k) >= file.ids.size()) continue;
        const std::string& code = file.ids[size_t(k)];
        const auto prod = mgr.Refs().FindProd(code);
        const std::string market = prod ? prod->market_id : std::string();
        // An instrument missing from the reference data has an empty market and gets -1, like one
        // of another market, and is left out.
        const int index = market == "00" ? 0 : market == "01" ? 1 : market == "02" ? 2 : -1;
        if (index < 0) continue;
        const std::string state = GetInstStatName(mgr.Refs(), GetInstTradeState(mgr.Data(), code));
        // A state without its code entry shows nothing rather than the code.
        const std::string text =
            mgr.Refs().FindCodeDesc(CodeListIndex("b_inst_stat"), GetInstTradeState(mgr.Data(), code))
                ? state
                : std::string();
        // Each row is inserted at the top, so the next line can always address row 0. It also
        // means that a grid shows its instruments in reverse order of the defaults: A then B ends
        // up with B above A.
        grids_[index].InsertItem(0, code.c_str());
        grids_[index].SetItemText(0, 1, text.c_str());
    }
    return true;
}

// ---- risk notice ----------------------------------------------------------------------------

CHJRiskNotifyDlg::CHJRiskNotifyDlg(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

bool CHJRiskNotifyDlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

ui::DialogTemplate CHJRiskNotifyDlg::Template() const {
    ui::DialogTemplate t =
        shell::ShellTemplate(133, "风险通知", ui::kDialogStyle | ui::DS_CENTER, 240, 196);
    const char* labels[] = {"风险通知标题", "相关交易编码", "客户风险度", "追保金额", "交易日期"};
    const int ids[] = {1106, 1108, 1109, 1110, 1111};
    // Rows are 18 units apart. The last edit box, at i = 4, covers 80 to 93 and so ends above the
    // content box, which starts at 98.
    for (int i = 0; i < 5; ++i) {
        t.items.push_back(ui::RText(labels[i], ui::IDC_STATIC, 6, 10 + i * 18, 56, 10));
        t.items.push_back(ui::EditText(ids[i], 66, 8 + i * 18, 166, 13, ui::ES_READONLY));
    }
    t.items.push_back(ui::RText("风险通知内容", ui::IDC_STATIC, 6, 100, 56, 10));
    t.items.push_back(ui::EditText(1107, 66, 98, 166, 72,
                                   ui::ES_READONLY | ui::ES_MULTILINE | ui::WS_VSCROLL));
    t.items.push_back(ui::PushButton("关闭", ui::IDCANCEL, 182, 176, 50, 15));
    return t;
}

// Copies notice_ into the controls once, so the notice has to be set before the dialog opens.
bool CHJRiskNotifyDlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    SetDlgItemText(1106, notice_.notify_title);
    SetDlgItemText(1108, notice_.acct_no);
    SetDlgItemText(1107, notice_.notify_content);
    // The first index unless the user chose the second.
    SetDlgItemText(1109, RiskDegreeText(notice_.risk_idx1));
    SetDlgItemText(1110, shell::FormatMoney(notice_.call_margin));
    // The first eight characters are taken as the date and the rest is dropped. Shorter or empty
    // text does not throw, because position 0 is valid for it.
    SetDlgItemText(1111, shell::FormatDateText(notice_.exch_date.substr(0, 8)));
    return true;
}

// ---- deferred delivery quotation ------------------------------------------------------------

CHJYQSHCHJSHHQDlg::CHJYQSHCHJSHHQDlg(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

bool CHJYQSHCHJSHHQDlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

ui::DialogTemplate CHJYQSHCHJSHHQDlg::Template() const {
    ui::DialogTemplate t = shell::ShellTemplate(173, "延期市场交收行情",
                                                ui::kDialogStyle | ui::DS_CENTER, 360, 170);
    t.items = {GridItem(1045, 6, 6, 348, 140), ui::PushButton("关闭", ui::IDCANCEL, 304, 150, 50, 15)};
    return t;
}

bool CHJYQSHCHJSHHQDlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(1045, this);
    // The first column has no title and holds the row number. The other six match the order of the
    // texts in SetRow, shifted by one.
    static const std::pair<const char*, int> kColumns[] = {
        {"", 20}, {"合约代码", 75}, {"合约名称", 100}, {"收金数量", 80},
        {"交金数量", 80}, {"中立仓收金", 80}, {"中立仓交金", 80}};
    int i = 0;
    for (const auto& [title, width] : kColumns) list_.InsertColumn(i++, title, ui::LVCFMT_LEFT, width);
    shell::SetListCtrlStyle(list_, 24);
    CTraderCpMgr& mgr = shell::SessionManager();
    // Registering comes before the quotes are read, so that a change between the two steps can
    // still be announced to this window. registered_ records that WM_DESTROY has something to
    // undo.
    mgr.Windows().RegisterWnd(kDeliveryQuoteWindowKind, m_hWnd);
    registered_ = true;
    const std::vector<DeliveryQuoteInfo> quotes = mgr.Data().DeliveryQuotes();
    int row = 0;
    for (const ProdCodeInfo& p : mgr.Refs().ProdCodes()) {
        if (p.market_id != "02") continue;
        // An instrument without a stored quote still gets a row, with its code and the default
        // quantities, so a later update finds that row instead of appending one.
        DeliveryQuoteInfo quote;
        quote.instID = p.prod_code;
        for (const DeliveryQuoteInfo& q : quotes)
            if (q.instID == p.prod_code) {
                quote = q;
                break;
            }
        SetRow(quote, row++, true);
    }
    return true;
}

// Writes one quote into a row. With insert the row is created and numbered from 1; without it the
// row must already exist and keeps its number. Column 1 receives the instrument code, by which
// WindowProc finds the row again.
void CHJYQSHCHJSHHQDlg::SetRow(const DeliveryQuoteInfo& q, int row, bool insert) {
    if (insert) list_.InsertItem(row, std::to_string(row + 1).c_str());
    const std::string texts[] = {q.instID, GetProdName(shell::SessionManager().Refs(), q.instID),
                                 std::to_string(q.bidLot), std::to_string(q.askLot),
                                 std::to_string(q.midBidLot), std::to_string(q.midAskLot)};
    for (int c = 0; c < 6; ++c) list_.SetItemText(row, c + 1, texts[c].c_str());
}

ui::LRESULT CHJYQSHCHJSHHQDlg::WindowProc(ui::UINT message, ui::WPARAM wParam,
                                          ui::LPARAM lParam) {
    if (message == kMsgDeliveryQuotation) {
        const std::vector<DeliveryQuoteInfo> quotes = shell::SessionManager().Data().DeliveryQuotes();
        // The quotes are read afresh for each message, and an index past their end is dropped.
        // wParam is unsigned, so one comparison is enough.
        if (wParam >= quotes.size()) return 0;
        const DeliveryQuoteInfo& q = quotes[wParam];
        // Rows follow the instrument order and not the quote order, so the row is searched by code
        // and the index in wParam cannot be used for it.
        for (int r = 0; r < list_.GetItemCount(); ++r)
            if (list_.GetItemText(r, 1) == q.instID) {
                SetRow(q, r, false);
                return 0;
            }
        // A quote for an instrument that has no row yet is appended. GetItemCount is the position
        // just after the last row, and SetRow numbers it one higher.
        SetRow(q, list_.GetItemCount(), true);
        return 0;
    }
    // The registration is removed while m_hWnd is still valid, before the base class handles the
    // message. A window destroyed before it was registered skips this, and clearing the flag keeps
    // it from running twice.
    if (message == ui::WM_DESTROY && registered_) {
        shell::SessionManager().Windows().UnregisterWnd(kDeliveryQuoteWindowKind, m_hWnd);
        registered_ = false;
    }
    return shell::CBaseDialog::WindowProc(message, wParam, lParam);
}

void CHJYQSHCHJSHHQDlg::PostNcDestroy() { shell::CBaseDialog::PostNcDestroy(); }

}  // namespace trading::reports
