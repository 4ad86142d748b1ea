/*
 * Lets the user try out closing a deferred position and shows the fee, profit, available money and
 * remaining positions that the 4071 request returns. The constructor lays out the controls, and
 * OnInitDialog binds and fills them before it calls OnInstrumentChange, which proposes a price and
 * shows the usable positions. OnCommand then leads either back to OnInstrumentChange or to
 * RunTrial, which reads the fields and sends the request. An optional preset supplies the first
 * instrument, close type and lots.
 */
#include "trading/orders/trial_close_dialog.h"

#include <cstdio>

#include "trading/cust_data_store.h"
#include "trading/orders/trade_codes.h"
#include "trading/session_data.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "ui/message_box.h"

namespace trading::orders {

namespace {

using shell::SessionManager;

void Box(ui::Window* w, const std::string& text) {
    ui::MessageBox(w->m_hWnd, text, "", ui::MB_OK | ui::MB_TOPMOST);
}

}  // namespace

CTradeForm_R3Dlg::CTradeForm_R3Dlg(const TrialClosePreset* preset) {
    // The preset is copied, so the caller's object need not outlive the constructor. It has to be
    // stored before the dialog starts, since OnInitDialog reads it.
    if (preset) preset_ = *preset;
    ui::DialogTemplate t =
        shell::ShellTemplate(110, "平仓试算", ui::kDialogStyle | ui::DS_CENTER, 220, 176);
    t.items = {
        ui::RText("合约代码", ui::IDC_STATIC, 8, 10, 50, 10),
        ui::ComboBoxItem(kTrialInstrument, 62, 8, 90, 100, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::RText("平仓类型", ui::IDC_STATIC, 8, 28, 50, 10),
        ui::ComboBoxItem(kTrialCloseType, 62, 26, 90, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::RText("平仓价格", ui::IDC_STATIC, 8, 46, 50, 10),
        ui::Control("", kTrialPrice, "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 62, 44, 90, 14),
        ui::RText("平仓手数", ui::IDC_STATIC, 8, 64, 50, 10),
        ui::Control("", kTrialLots, "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 62, 62, 90, 14),
        ui::LText("", kTrialPositions, 62, 80, 150, 10),
        ui::DefPushButton("试算(T)", kTrialButton, 160, 8, 52, 15),
        ui::RText("平仓手续费", ui::IDC_STATIC, 8, 98, 60, 10),
        ui::LText("", kTrialFee, 72, 98, 140, 10),
        ui::RText("平仓盈亏", ui::IDC_STATIC, 8, 112, 60, 10),
        ui::LText("", kTrialProfit, 72, 112, 140, 10),
        ui::RText("平仓后可用金额", ui::IDC_STATIC, 8, 126, 60, 10),
        ui::LText("", kTrialAvailable, 72, 126, 140, 10),
        ui::RText("多仓剩余数量", ui::IDC_STATIC, 8, 140, 60, 10),
        ui::LText("", kTrialRemainLong, 72, 140, 140, 10),
        ui::RText("空仓剩余数量", ui::IDC_STATIC, 8, 154, 60, 10),
        ui::LText("", kTrialRemainShort, 72, 154, 140, 10),
    };
    InitModalIndirect(t);
}

bool CTradeForm_R3Dlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    SetWindowText("平仓试算");
    // The controls must be bound to their members before anything below fills, selects or formats
    // through them.
    instruments_.SubclassDlgItem(kTrialInstrument, this);
    closeTypes_.SubclassDlgItem(kTrialCloseType, this);
    price_.SubclassDlgItem(kTrialPrice, this);
    lots_.SubclassDlgItem(kTrialLots, this);
    for (const ProdCodeInfo& p : SessionManager().Refs().ProdCodes())
        if (p.market_id == kMarketDefer) instruments_.InsertCodeItem(-1, p.prod_code, p.prod_code);
    instruments_.SetCurSel(0);
    // The stored code is the direction of the closing order: closing a short position buys ("b"),
    // closing a long one sells ("s").
    closeTypes_.InsertCodeItem(-1, "延期平空仓", "b");
    closeTypes_.InsertCodeItem(-1, "延期平多仓", "s");
    closeTypes_.SetCurSel(0);
    lots_.SetupInteger(shell::LimitMode::kLowerOnly, 0, 1, 0, false);
    // This two-decimal format is the starting point; OnInstrumentChange replaces it once a
    // quotation is found for the instrument.
    price_.SetupDecimal(shell::LimitMode::kBoth, 2, 0.01, 0, 0.0, 100000.0, false);
    if (preset_) {
        instruments_.SelectByCode(preset_->instrument);
        closeTypes_.SelectByCode(preset_->closeType);
        lots_.SetText(preset_->lots, true);
    } else {
        lots_.SetText("1", true);
    }
    // This has to follow the selections above, because the proposed price depends on both the
    // instrument and the close type.
    OnInstrumentChange();
    if (preset_) {
        GotoDlgCtrl(GetDlgItem(kTrialButton));
        // Returning false tells Windows that the focus has been set here; with true it would move
        // the focus to the default control and undo the line above. With a preset the fields are
        // already filled, so the button is the natural start.
        return false;
    }
    return true;
}

void CTradeForm_R3Dlg::OnInstrumentChange() {
    const std::string code = instruments_.GetSelectedCode();
    if (code.empty()) {
        SetDlgItemText(kTrialPositions, "");
        return;
    }
    const auto quote = SessionManager().Data().FindQuotation(code);
    // The format is set before the price below so that the value goes into an edit with the right
    // number of decimals. With no quotation, both format and price stay as they were.
    SetPriceEditFormat(price_, code, quote ? &*quote : nullptr);
    if (quote) {
        const bool buy = closeTypes_.GetSelectedCode() == "b";
        int32_t p = buy ? quote->ask1 : quote->bid1;
        // The first price that is not zero wins. A buy with ask1 0, last 0 and lastSettle 30100
        // proposes 30100, and lastClose is then not used. If all are zero, the proposal is 0.
        for (int32_t next : {quote->last, quote->lastSettle, quote->lastClose})
            if (p == 0) p = next;
        price_.SetValue(p / shell::AppSettings().PriceScale());
    }
    char text[96];
    CCustDataStore& store = SessionManager().CustData();
    // The flag picks the side: true asks for the long position, false for the short one.
    std::snprintf(text, sizeof text, "多仓:%d  空仓:%d", store.GetDeferCanUse(code, true),
                  store.GetDeferCanUse(code, false));
    SetDlgItemText(kTrialPositions, text);
}

// Checks the two selections, then sends the request and shows its answer. Each failed check puts
// the focus on the list that needs a choice and sends nothing.
void CTradeForm_R3Dlg::RunTrial() {
    const std::string code = instruments_.GetSelectedCode();
    if (code.empty()) {
        Box(this, "合约代码没有选中");
        GotoDlgCtrl(GetDlgItem(kTrialInstrument));
        return;
    }
    const std::string closeType = closeTypes_.GetSelectedCode();
    if (closeType.empty()) {
        Box(this, "平仓类型没有选中");
        GotoDlgCtrl(GetDlgItem(kTrialCloseType));
        return;
    }
    // The old results are cleared before the request, so that a failed trial leaves blank fields
    // and not figures that belong to earlier input.
    for (int id : {kTrialFee, kTrialProfit, kTrialAvailable, kTrialRemainLong, kTrialRemainShort})
        SetDlgItemText(id, "");
    Rsp4071TrialClose response;
    // The price goes out as the text in the edit, while the lots are converted to an integer; an
    // empty lots text would become 0.
    const int result = SessionManager().Calls().Messages().Handle4071(
        response, code, closeType, price_.GetText(), std::atoi(lots_.GetText().c_str()));
    if (result != 0) return;  // the handler showed the failure
    SetDlgItemText(kTrialFee, shell::FormatMoney(response.cov_exch_fare));
    SetDlgItemText(kTrialProfit, shell::FormatMoney(response.cov_surplus));
    SetDlgItemText(kTrialAvailable, shell::FormatMoney(response.can_use_bal));
    SetDlgItemText(kTrialRemainLong, response.remain_long);
    SetDlgItemText(kTrialRemainShort, response.remain_short);
}

bool CTradeForm_R3Dlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    if (id == kTrialInstrument && ui::HIWORD(wParam) == ui::CBN_SELCHANGE) {
        OnInstrumentChange();
        return true;
    }
    // The notification code is not looked at here, unlike for the instrument list, where only a
    // changed selection counts. Whatever is not handled goes on to the base dialog.
    if (id == kTrialButton) {
        RunTrial();
        return true;
    }
    return CBaseDialog::OnCommand(wParam, lParam);
}

}  // namespace trading::orders
