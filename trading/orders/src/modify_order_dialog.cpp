/*
 * Changes a working order by cancelling it and sending a new one with the edited price and lots.
 * SetOrder stores the old order and must run before the dialog opens, because OnInitDialog fills
 * the boxes from it. OnOK then does the exchange in a fixed order: cancel, wait, send. The two
 * calls and the length of the wait are static members, shared by all instances of the dialog.
 */
#include "trading/orders/modify_order_dialog.h"

#include <chrono>
#include <thread>

#include "trading/order_codes.h"
#include "trading/orders/trade_codes.h"
#include "trading/shell/shell_session.h"
#include "ui/message_box.h"
#include "ui/loop.h"
#include "ui/message_queue.h"

namespace trading::orders {

namespace {

int DefaultCancel(const std::string& orderNo) {
    return shell::SessionManager().Calls().SendCancel(orderNo);
}
int DefaultOrder(const std::string& instrument, const std::string& price, const std::string& lots,
                 const std::string& code, const std::string& instruction) {
    return shell::SessionManager().Calls().SendOrder(instrument, price, lots, code, instruction,
                                                     true);
}

}  // namespace

// Both calls go through replaceable pointers, so other functions of the same signature can stand
// in for the session's. A result of 0 means success for either.
int (*CModifyOrderDlg::sendCancel)(const std::string&) = DefaultCancel;
int (*CModifyOrderDlg::sendOrder)(const std::string&, const std::string&, const std::string&,
                                  const std::string&, const std::string&) = DefaultOrder;
// Milliseconds between cancel and new order. At 0 the events are not pumped and the sleep returns
// at once.
int CModifyOrderDlg::waitMs = 500;

CModifyOrderDlg::CModifyOrderDlg() {
    ui::DialogTemplate t =
        shell::ShellTemplate(185, "", ui::kDialogStyle | ui::DS_CENTER, 150, 78);
    t.items = {
        ui::RText("价格", ui::IDC_STATIC, 8, 12, 30, 10),
        ui::Control("", kModifyPrice, "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 44, 9, 96, 14),
        ui::RText("手数", ui::IDC_STATIC, 8, 34, 30, 10),
        ui::Control("", kModifyLots, "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 44, 31, 96, 14),
        ui::DefPushButton("确定", ui::IDOK, 22, 56, 50, 15),
        ui::PushButton("取消", ui::IDCANCEL, 84, 56, 50, 15),
    };
    InitModalIndirect(t);
}

void CModifyOrderDlg::SetOrder(const std::string& orderNo, const std::string& exchCode,
                               const std::string& instrument, const std::string& price,
                               const std::string& lots, const std::string& instruction) {
    orderNo_ = orderNo;
    exchCode_ = exchCode;
    instrument_ = instrument;
    price_text_ = price;
    lots_text_ = lots;
    instruction_ = instruction;
    // Applications carry no price; a market instruction takes the market's.
    priceEnabled_ = !IsDeliveryExchCode(exchCode) && !IsMarketOrderInstr(instruction);
}

bool CModifyOrderDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    SetWindowText("改单");
    // The boxes must be attached to their controls before the setup and text calls below can act
    // on them.
    lots_.SubclassDlgItem(kModifyLots, this);
    price_.SubclassDlgItem(kModifyPrice, this);
    lots_.SetupInteger(shell::LimitMode::kLowerOnly, 0, 1, 0, false);
    // The quotation may be missing, in which case null is passed on. The pointer refers to this
    // local copy, so it is valid only during the call.
    const auto quote = shell::SessionManager().Data().FindQuotation(instrument_);
    // When no format can be set for the instrument, a fixed decimal one is used, so the box is set
    // up either way before its text goes in.
    if (!SetPriceEditFormat(price_, instrument_, quote ? &*quote : nullptr))
        price_.SetupDecimal(shell::LimitMode::kBoth, 2, 0.01, 0, 0.0, 100000.0, false);
    lots_.SetText(lots_text_, true);
    price_.SetText(price_text_, true);
    price_.Enable(priceEnabled_);
    return true;
}

void CModifyOrderDlg::OnOK() {
    // The cancel comes first so that old and new order are not both working. If it fails nothing
    // else is sent and the old order is left alone.
    if (sendCancel(orderNo_) != 0) {
        ui::MessageBox(m_hWnd, "由于撤单不成功，所以无法改单！", "", ui::MB_OK | ui::MB_TOPMOST);
        EndDialog(ui::IDOK);
        return;
    }
    // The wait lets the cancel report arrive; the window keeps handling its events meanwhile.
    // A quit that comes in then stays queued for the loop that ends the program, and the wait
    // runs to its end without handling more.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    if (waitMs > 0) ui::PumpUntil([] { return false; }, waitMs);
    // Makes up the rest when the pump returns early. If a quit ends it after 200 of 500 ms, this
    // sleeps the remaining 300, so the new order does not go out sooner.
    std::this_thread::sleep_until(until);
    // With the price box disabled the original text is sent, not what the box made of it when
    // formatting.
    const std::string price = priceEnabled_ ? price_.GetText() : price_text_;
    // By now the old order is cancelled and is not restored on failure; the message tells the user
    // to enter it again.
    if (sendOrder(instrument_, price, lots_.GetText(), exchCode_, instruction_) != 0)
        ui::MessageBox(m_hWnd, "改单失败！原报单已经被撤销，如需恢复，请重新在报单窗口下单！", "",
                       ui::MB_OK | ui::MB_TOPMOST);
    EndDialog(ui::IDOK);
}

}  // namespace trading::orders
