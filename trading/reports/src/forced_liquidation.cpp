/*
 * Asks the server for forced liquidation orders by instrument and date range, lists them and
 * exports the list. OnInitDialog attaches the controls, creates the columns and sets the pickers,
 * and must run before a query. OnQuery checks the dates, sends one request, checks the reply and
 * turns each record into a row. One column table drives both headers and cells, so they stay in
 * the same order. The export reads the list as shown, not the reply.
 */
#include "trading/reports/forced_liquidation.h"

#include <cstdio>
#include <cstdlib>

#include "trading/reports/list_export.h"
#include "trading/reports/report_helpers.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "ui/commctrl.h"

namespace trading::reports {

namespace {

// Picks the conversion that Convert applies to a raw reply field before it goes into a cell.
enum class Shown { kText, kBuySell, kMoney, kState, kRisk };
struct Column {
    const char* title;
    int field;
    Shown shown;
};
// The number is the position of the field in a reply record, not in the list. The positions have
// gaps: the seventh column reads field 11.
constexpr Column kColumns[] = {
    {"合约代码", 4, Shown::kText},          {"强平类型", 5, Shown::kBuySell},
    {"委托价格", 6, Shown::kMoney},         {"委托数量", 7, Shown::kText},
    {"强平单号", 8, Shown::kText},          {"强平状态", 9, Shown::kState},
    {"成交均价", 11, Shown::kMoney},        {"成交数量", 12, Shown::kText},
    {"委托时间", 15, Shown::kText},         {"撤销时间", 16, Shown::kText},
    {"强平批次号", 19, Shown::kText},       {"当时可用资金(风控)", 20, Shown::kMoney},
    {"当时浮动盈亏", 21, Shown::kMoney},    {"当时风险度", 22, Shown::kRisk},
    {"当时总保证金", 26, Shown::kMoney},    {"当时合约价格", 27, Shown::kText},
};

std::string Convert(Shown shown, const std::string& v) {
    switch (shown) {
        // A code other than "s" or "b" is shown as received, so an unknown side stays visible.
        case Shown::kBuySell: return v == "s" ? "卖" : v == "b" ? "买" : v;
        case Shown::kMoney: return shell::FormatMoney(v);
        case Shown::kState: return CodeName("fc_order_state", v);
        case Shown::kRisk: return ForcedRiskText(v);
        default: return v;
    }
}

}  // namespace

// Turns a ratio into a percentage with two decimals: "0.8567" gives "85.67%". The 0.0001 lifts a
// result that floating point holds just below a half, so "0.12345" gives "12.35%". Text without a
// number counts as 0 and gives "0.00%".
std::string ForcedRiskText(const std::string& value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", std::strtod(value.c_str(), nullptr) * 100 + 0.0001);
    return std::string(text) + "%";
}

CTradeForm_R17Dlg::CTradeForm_R17Dlg(ui::Window* parent) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

bool CTradeForm_R17Dlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

ui::DialogTemplate CTradeForm_R17Dlg::Template() const {
    ui::DialogTemplate t = shell::ShellTemplate(115, "强平单查询",
                                                ui::kDialogStyle | ui::DS_CENTER, 560, 240);
    t.items = {
        ui::RText("合约代码", ui::IDC_STATIC, 4, 10, 36, 10),
        ui::ComboBoxItem(1091, 42, 8, 64, 120, ui::CBS_DROPDOWNLIST | ui::CBS_SORT | ui::WS_VSCROLL),
        ui::RText("开始日期", ui::IDC_STATIC, 112, 10, 36, 10),
        ui::Control("", 1086, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT, 150, 8, 66, 13),
        ui::RText("结束日期", ui::IDC_STATIC, 222, 10, 36, 10),
        ui::Control("", 1088, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT, 260, 8, 66, 13),
        ui::DefPushButton("查询(Q)", 1089, 334, 7, 46, 15),
        // The query lists can be exported like the paged ones.
        ui::PushButton("输出到Excel", 1146, 386, 7, 60, 15),
        ui::Control("", 1045, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_OWNERDRAWFIXED | ui::WS_BORDER,
                    5, 28, 550, 206),
    };
    return t;
}

bool CTradeForm_R17Dlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    grid_.SubclassDlgItem(1045, this);
    instruments_.SubclassDlgItem(1091, this);
    start_.SubclassDlgItem(1086, this);
    end_.SubclassDlgItem(1088, this);
    shell::SetListCtrlStyle(grid_, 24);
    int i = 0;
    for (const Column& c : kColumns) grid_.InsertColumn(i++, c.title, ui::LVCFMT_LEFT, 80);
    for (const ProdCodeInfo& p : shell::SessionManager().Refs().ProdCodes())
        if (p.market_id == "02") instruments_.AddString(p.prod_code.c_str());
    // The blank entry means no instrument filter. The combo box sorts its entries, so it comes
    // first although it is added last.
    instruments_.AddString("");
    // Both pickers start on the session's exchange date, not the computer's date, so the first
    // query covers that one day.
    const std::string date = shell::AppSettings().Session().exchDate;
    SetPickerDate(start_, date);
    SetPickerDate(end_, date);
    SetWindowText("强平单查询");
    return true;
}

void CTradeForm_R17Dlg::OnQuery() {
    const std::string start = DateCtrlToText(start_), end = DateCtrlToText(end_);
    // This compares text, so it relies on DateCtrlToText writing year, month and day in that order
    // with fixed widths. Equal dates pass.
    if (start > end) {
        Box(m_hWnd, "开始时间不能大于结束时间");
        return;
    }
    // Old rows go before the request is sent, so a failed or empty query leaves no rows of an
    // earlier one. A refused date range returns above and keeps them.
    grid_.DeleteAllItems();
    Req3069ForcedLiquidation request;
    request.oper_flag = 1;
    request.acct_no = shell::AppSettings().UserId();
    // Without a selection GetCurSel gives -1, which is sent as an empty instrument, just like the
    // blank entry.
    const int sel = instruments_.GetCurSel();
    request.instid = sel < 0 ? std::string() : instruments_.GetLBText(sel);
    request.begin_date = start;
    request.end_date = end;
    CTraderCpMgr& mgr = shell::SessionManager();
    CTradePacket requestPacket, replyPacket;
    EncodeRequest(request, requestPacket);
    // The risk server takes this one request with the kind "12" in its header.
    if (mgr.SendPacketOfKind(requestPacket, replyPacket, "3069", 0, false, "12") != 0) {
        Box(m_hWnd, kNoConnectionText);
        return;
    }
    RspAlmResult reply;
    reply.rsp_code = replyPacket.GetRspCode();
    DecodeResponse(reply, replyPacket);
    // This test comes after decoding because it needs the message text, and before the size test
    // so that a refusal is not reported as an empty result.
    if (!mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true)) return;
    if (reply.alm_result.size() == 0) {
        Box(m_hWnd, kEmptyResultText);
        return;
    }
    for (size_t r = 0; r < reply.alm_result.size(); ++r) {
        const ArrayListMsg row = reply.alm_result.GetValue(r);
        int j = 0;
        for (const Column& c : kColumns) {
            // c.field selects from the record while j counts list columns. Column 0 has to be
            // inserted first, since that creates the row the other texts go into.
            const std::string text = Convert(c.shown, row.GetStringEx(size_t(c.field)));
            if (j == 0)
                grid_.InsertItem(int(r), text.c_str());
            else
                grid_.SetItemText(int(r), j, text.c_str());
            ++j;
        }
    }
}

void CTradeForm_R17Dlg::OnExport() {
    // One 0 for each of the 16 columns, which the export takes as left aligned. It also takes
    // missing entries as 0.
    ExportListToWorkbook(grid_, "强平单查询", "强平单查询", std::vector<int>(16, 0),
                         shell::AppSettings().GetAppDir() + "Trade\\报表.xlsx", "sheet1");
}

bool CTradeForm_R17Dlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (ui::LOWORD(wParam)) {
        case 1089: OnQuery(); return true;
        case 1146: OnExport(); return true;
        default: break;
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

ui::LRESULT CTradeForm_R17Dlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::LRESULT r = shell::CBaseDialog::WindowProc(message, wParam, lParam);
    // WM_SIZE can arrive before OnInitDialog has attached the grid, hence the handle test. A
    // client area of 600 by 400 gives a grid of 586 by 353, with 40 left above for the filter row
    // and 7 on the other sides.
    if (message == ui::WM_SIZE && grid_.m_hWnd)
        grid_.MoveWindow(7, 40, ui::LOWORD(std::uintptr_t(lParam)) - 14,
                         ui::HIWORD(std::uintptr_t(lParam)) - 47);
    return r;
}

}  // namespace trading::reports
