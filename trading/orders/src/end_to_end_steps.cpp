/*
 * Appends to an input script the steps that drive the trading windows through a whole order:
 * refused inputs, a confirmed order, its deal, notice, list entry and position, then a spot
 * purchase where one is listed. Waits and actions alternate, and each wait establishes the window
 * or row that the next action uses without checking. Two shared flags, set by the first wait,
 * decide whether the steps run at all and whether the spot part does. Results go out as text
 * through say and as window images through picture.
 */
#include "trading/orders/end_to_end_steps.h"

#include <memory>

#include "trading/notice_popup.h"
#include "trading/orders/account_panels.h"
#include "trading/orders/confirm_dialog.h"
#include "trading/orders/match_flow_page.h"
#include "trading/orders/order_flow_page.h"
#include "trading/orders/order_panel.h"
#include "trading/orders/quotation_list.h"
#include "trading/shell/input_script.h"
#include "trading/shell/main_dialog.h"
#include "trading/shell/shell_session.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace trading::orders {

namespace {

constexpr const char* kInstrument = "Au(T+D)";
constexpr const char* kSpotInstrument = "Au99.99";

// Looked up afresh by each step, since the script runs later than this file's setup code. Null
// while there is no active main dialog or its order panel is not a CTradeDlg.
CTradeDlg* Panel() {
    shell::CMainDlg* main = shell::CMainDlg::Active();
    return main ? dynamic_cast<CTradeDlg*>(main->TradeForm().OrderPanelWindow()) : nullptr;
}

// The name is the tab's caption and T the class expected behind it; a mismatch gives null just
// like a missing tab, so a wait on it would not be met.
template <class T>
T* Page(const char* name) {
    shell::CMainDlg* main = shell::CMainDlg::Active();
    return main ? dynamic_cast<T*>(main->TradeForm().FindTabWindow(name)) : nullptr;
}

// Finds the dialog that Confirm runs on its own stack, which is reachable only through the list of
// top-level windows. The pointer is good only while that dialog is open, so steps fetch it again
// instead of keeping it.
CConfirmDlg* OpenConfirmation() {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (auto* dlg = dynamic_cast<CConfirmDlg*>(ui::Window::FromHandlePermanent(h)))
            if (dlg->IsWindowVisible()) return dlg;
    return nullptr;
}

// The trade notice popup while it is shown.
CTips2Dlg* ShownNotice() {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (auto* tip = dynamic_cast<CTips2Dlg*>(ui::Window::FromHandlePermanent(h)))
            if (tip->IsWindowVisible()) return tip;
    return nullptr;
}

CQuotationDlg* QuoteBoard() {
    shell::CMainDlg* main = shell::CMainDlg::Active();
    if (!main) return nullptr;
    for (ui::HWND h : ui::GetChildWindows(main->m_hWnd, true))
        if (auto* board = dynamic_cast<CQuotationDlg*>(ui::Window::FromHandlePermanent(h)))
            return board;
    return nullptr;
}

// A null board gives -1 through the loop condition, so the result of QuoteBoard can be passed in
// unchecked.
int BoardRow(CQuotationDlg* board, const std::string& code) {
    for (int row = 0; board && row < board->RowCount(); ++row)
        if (board->Cell(row, "instID") == code) return row;
    return -1;
}

// Submits what the panel holds now; the boxes of its checks are answered at once.
void SubmitNow(CTradeDlg* panel) { panel->SendMessage(ui::WM_COMMAND, kSubmitButton, 0); }

}  // namespace

void AddOrderEndToEndSteps(shell::InputScript& script, std::function<void(const std::string&)> say,
                           std::function<void(ui::HWND, const char*)> picture) {
    // Only against a server that lists the instrument; otherwise the steps pass through.
    auto skip = std::make_shared<bool>(false);
    // With skip set the condition is not evaluated at all, so the wait passes even where its
    // window never appears.
    auto when = [skip](std::function<bool()> cond) {
        return [skip, cond] { return *skip || cond(); };
    };
    // An action guarded this way may use windows without null checks: either the wait before it
    // has found them, or the action does not run.
    auto then = [skip](std::function<void()> step) {
        return [skip, step] {
            if (!*skip) step();
        };
    };
    // Stays false when the steps are skipped, because the first wait returns before looking up the
    // spot instrument.
    auto spot = std::make_shared<bool>(false);
    script
        .WaitFor([skip, spot] {
            CTradeDlg* panel = Panel();
            // Returning false keeps the script waiting until the order panel exists.
            if (!panel) return false;
            // The choice to skip is made the first time the panel is found and is not taken back,
            // so the reference data has to be loaded by then.
            if (!shell::SessionManager().Refs().FindProd(kInstrument)) {
                *skip = true;
                return true;
            }
            *spot = shell::SessionManager().Refs().FindProd(kSpotInstrument).has_value();
            // The quotation of the instrument reached the panel: its ask is the purchase price.
            if (panel->SelectedInstrument() != kInstrument) panel->SelectInstrument(kInstrument);
            // Both parts matter: the selection must have taken effect, and a price above zero
            // shows that a quotation has arrived, without which the limit order later would have
            // no price.
            return panel->SelectedInstrument() == kInstrument && panel->PriceEdit().GetValue() > 0;
        })
        // The quote board lists the instrument with its time once its quotations come in.
        .WaitFor(when([] {
            CQuotationDlg* board = QuoteBoard();
            const int row = BoardRow(board, kInstrument);
            // The row test comes first and also covers a missing board, since BoardRow gives -1
            // for null. An empty or zero time marks a row that is listed but not yet quoted.
            return row >= 0 && board->Cell(row, "quoteTime") != "00:00:00" &&
                   board->Cell(row, "quoteTime") != "";
        }))
        .Then(then([say, picture] {
            CQuotationDlg* board = QuoteBoard();
            const int row = BoardRow(board, kInstrument);
            say("board " + board->Cell(row, "instID") + " " + board->Cell(row, "last") + " " +
                board->Cell(row, "quoteTime"));
            CTradeDlg* panel = Panel();
            say("book " + panel->GetDlgItemText(kAskPriceIds[0]) + " " +
                panel->GetDlgItemText(kAskLotIds[0]) + " " + panel->GetDlgItemText(kBidPriceIds[0]) +
                " " + panel->GetDlgItemText(kBidLotIds[0]));
            picture(board->m_hWnd, "quote_board");
            // An order without a usable price or lots is refused before any confirmation.
            panel->SetDirection(true);
            panel->SetOpen(true);
            panel->LotsEdit().SetText("1", true);
            // One price for each price refusal in CheckOrderInput: empty, not a number, and not
            // above zero.
            for (const char* price : {"", "abc", "0"}) {
                panel->PriceEdit().SetText(price, false);
                // The message is sent, not posted, so each refusal is over before the next price
                // is written into the box.
                SubmitNow(panel);
            }
            panel->SetFollowMarket(true);
            // CheckOrderInput tests the lots before the price, so zero lots are refused whatever
            // price the box holds.
            panel->LotsEdit().SetText("0", true);
            SubmitNow(panel);
            // None of the four submissions may reach the confirmation; the suffix in the output
            // shows that one did.
            say(std::string("refusals-done") + (OpenConfirmation() ? " with-confirmation" : ""));
        }))
        .Then(then([say, picture] {
            CTradeDlg* panel = Panel();
            // Turned on again before the real order, since the refused inputs above wrote their
            // own text into the price and lots boxes.
            panel->SetFollowMarket(true);
            // Two lots: the exchange deals one at once, the other stays working.
            panel->LotsEdit().SetText("2", true);
            say("order-panel " + panel->SelectedInstrument() + " " + panel->ExchCode() + " " +
                panel->PriceText() + " " + panel->LotsText());
            picture(panel->m_hWnd, "order_panel");
            // Posted, because a sent message would not return until the modal confirmation closes,
            // and the step that closes it comes later in the script. The ConfirmOrder switch must
            // be on; with it off, Confirm agrees without a dialog and the next wait finds nothing.
            panel->PostMessage(ui::WM_COMMAND, kSubmitButton, 0);
        }))
        .WaitFor(when([] { return OpenConfirmation() != nullptr; }))
        .Then(then([say, picture] {
            CConfirmDlg* confirm = OpenConfirmation();
            say("confirm " + confirm->GetWindowText() + " " + confirm->GetDlgItemText(kConfirmText));
            picture(confirm->m_hWnd, "order_confirmation");
            // Ends in CConfirmDlg::OnOK. The reminder box is left unticked, so no switch is saved
            // and later orders still ask, which the spot part relies on.
            confirm->PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
        }))
        .WaitFor(when([] {
            // The page may not exist yet, so it is tested before its rows are counted.
            auto* deals = Page<CTradeForm_R0_Tab4Dlg>("成交流水");
            return deals && deals->RowCount() > 0;
        }))
        .Then(then([say] {
            // OnMatchNotice inserts at the top, so row 0 is the deal added last.
            auto* deals = Page<CTradeForm_R0_Tab4Dlg>("成交流水");
            say("deal " + deals->Cell(0, "instID") + " " + deals->Cell(0, "exchType") + " " +
                deals->Cell(0, "price") + " " + deals->Cell(0, "volume"));
            say("deal-time " + deals->Cell(0, "matchTime"));
        }))
        // The notice of the accepted order; Enter closes it.
        .WaitFor(when([] { return ShownNotice() != nullptr; }))
        .Then(then([say, picture] {
            CTips2Dlg* tip = ShownNotice();
            say("notice " + tip->GetWindowText());
            picture(tip->m_hWnd, "order_notice");
            ui::test::KeyPress(ui::VK_RETURN);
        }))
        .WaitFor(when([] { return ShownNotice() == nullptr; }))
        .Then(then([say] { say("notice-closed"); }))
        // The working rest of the order in the order list.
        .WaitFor(when([] {
            auto* flow = Page<CTradeForm_R0_Tab0Dlg>("报单流水");
            return flow && flow->RowCount() > 0;
        }))
        .Then(then([say] {
            auto* flow = Page<CTradeForm_R0_Tab0Dlg>("报单流水");
            // With two lots ordered and one dealt, the remaining amount should read 1 while the
            // order is still working.
            say("order-flow " + flow->Cell(0, "instID") + " " + flow->Cell(0, "amount") + " " +
                flow->Cell(0, "remainAmount") + " " + flow->Cell(0, "state"));
        }))
        .WaitFor(when([] {
            auto* positions = Page<CDeferPosiDlg>("持仓");
            return positions && positions->RowCount() > 0;
        }))
        .Then(then([say, picture] {
            auto* positions = Page<CDeferPosiDlg>("持仓");
            say("position " + positions->Cell(0, "prod_code") + " " +
                positions->Cell(0, "long_short") + " " + positions->Cell(0, "all_posi"));
            picture(shell::CMainDlg::Active()->m_hWnd, "after_order");
        }))
        // A spot purchase, where the exchange lists one: the panel's storage follows the deal.
        .Then(then([spot] {
            // Without a listed spot instrument this step does nothing, and the following waits and
            // steps test the same flag so that they pass straight through.
            if (!*spot) return;
            CTradeDlg* panel = Panel();
            panel->SelectInstrument(kSpotInstrument);
            panel->SetDirection(true);
            panel->SetFollowMarket(true);
            panel->LotsEdit().SetText("1", true);
            // Posted for the same reason as the first order: the confirmation it opens is answered
            // by a later step.
            panel->PostMessage(ui::WM_COMMAND, kSubmitButton, 0);
        }))
        .WaitFor(when([spot] { return !*spot || OpenConfirmation() != nullptr; }))
        .Then(then([spot] {
            if (*spot) OpenConfirmation()->PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
        }))
        .WaitFor(when([spot] {
            if (!*spot) return true;
            // Waits for both places the purchase shows up: a row on the storage page and a
            // holdings text on the panel that is no longer zero. Either one alone could be met
            // before the other has been updated.
            auto* storage = Page<CStoreDlg>("库存");
            return storage && storage->RowCount() > 0 &&
                   Panel()->GetDlgItemText(kHoldingsValue) != "0.000 千克";
        }))
        .Then(then([say, picture, spot] {
            if (!*spot) return;
            auto* storage = Page<CStoreDlg>("库存");
            CTradeDlg* panel = Panel();
            say("storage " + storage->Cell(0, "useful_amt") + " holdings " +
                panel->GetDlgItemText(kHoldingsLabel) + " " + panel->GetDlgItemText(kHoldingsValue));
            picture(panel->m_hWnd, "order_panel_spot");
            // The notice of the spot order may or may not be up by now, so it is closed only if
            // found; unlike for the first order, nothing waits for it.
            if (CTips2Dlg* tip = ShownNotice()) tip->PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
            // Puts the panel back on the instrument the script began with, for whatever steps are
            // added after these.
            panel->SelectInstrument(kInstrument);
        }));
}

}  // namespace trading::orders
