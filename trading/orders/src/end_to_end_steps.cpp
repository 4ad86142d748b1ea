#include "trading/orders/end_to_end_steps.h"

#include <memory>

#include "trading/orders/account_panels.h"
#include "trading/orders/confirm_dialog.h"
#include "trading/orders/match_flow_page.h"
#include "trading/orders/order_panel.h"
#include "trading/shell/input_script.h"
#include "trading/shell/main_dialog.h"
#include "trading/shell/shell_session.h"
#include "ui/messages.h"

namespace trading::orders {

namespace {

constexpr const char* kInstrument = "Au(T+D)";

CTradeDlg* Panel() {
    shell::CMainDlg* main = shell::CMainDlg::Active();
    return main ? dynamic_cast<CTradeDlg*>(main->TradeForm().OrderPanelWindow()) : nullptr;
}

template <class T>
T* Page(const char* name) {
    shell::CMainDlg* main = shell::CMainDlg::Active();
    return main ? dynamic_cast<T*>(main->TradeForm().FindTabWindow(name)) : nullptr;
}

CConfirmDlg* OpenConfirmation() {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (auto* dlg = dynamic_cast<CConfirmDlg*>(ui::Window::FromHandlePermanent(h)))
            if (dlg->IsWindowVisible()) return dlg;
    return nullptr;
}

}  // namespace

void AddOrderEndToEndSteps(shell::InputScript& script, std::function<void(const std::string&)> say,
                           std::function<void(ui::HWND, const char*)> picture) {
    // Only against a server that lists the instrument; otherwise the steps pass through.
    auto skip = std::make_shared<bool>(false);
    auto when = [skip](std::function<bool()> cond) {
        return [skip, cond] { return *skip || cond(); };
    };
    auto then = [skip](std::function<void()> step) {
        return [skip, step] {
            if (!*skip) step();
        };
    };
    script
        .WaitFor([skip] {
            CTradeDlg* panel = Panel();
            if (!panel) return false;
            if (!shell::SessionManager().Refs().FindProd(kInstrument)) {
                *skip = true;
                return true;
            }
            // The quotation of the instrument reached the panel: its ask is the purchase price.
            if (panel->SelectedInstrument() != kInstrument) panel->SelectInstrument(kInstrument);
            return panel->SelectedInstrument() == kInstrument && panel->PriceEdit().GetValue() > 0;
        })
        .Then(then([say, picture] {
            CTradeDlg* panel = Panel();
            panel->SetDirection(true);
            panel->SetOpen(true);
            panel->LotsEdit().SetText("1", true);
            say("order-panel " + panel->SelectedInstrument() + " " + panel->ExchCode() + " " +
                panel->PriceText() + " " + panel->LotsText());
            picture(panel->m_hWnd, "order_panel");
            panel->PostMessage(ui::WM_COMMAND, kSubmitButton, 0);
        }))
        .WaitFor(when([] { return OpenConfirmation() != nullptr; }))
        .Then(then([say, picture] {
            CConfirmDlg* confirm = OpenConfirmation();
            say("confirm " + confirm->GetWindowText() + " " + confirm->GetDlgItemText(kConfirmText));
            picture(confirm->m_hWnd, "order_confirmation");
            confirm->PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
        }))
        .WaitFor(when([] {
            auto* deals = Page<CTradeForm_R0_Tab4Dlg>("成交流水");
            return deals && deals->RowCount() > 0;
        }))
        .Then(then([say] {
            auto* deals = Page<CTradeForm_R0_Tab4Dlg>("成交流水");
            say("deal " + deals->Cell(0, "instID") + " " + deals->Cell(0, "exchType") + " " +
                deals->Cell(0, "price") + " " + deals->Cell(0, "volume"));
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
        }));
}

}  // namespace trading::orders
