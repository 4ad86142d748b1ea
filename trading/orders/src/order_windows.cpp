/*
 * Connects the shell to the order windows by handing it functions that build them on demand, so
 * the shell can open these windows without naming their classes. InstallOrderWindowMakers
 * registers everything: builders for the order panel, list pages and quotation list, the
 * stop-order options page, and handlers for the trial close and account windows. The builders
 * return an owned window, or null when creation fails. The command and notice handlers instead run
 * a modal dialog on the stack and return once it closes.
 */
#include "trading/orders/order_windows.h"

#include "trading/orders/account_panels.h"
#include "trading/orders/match_flow_page.h"
#include "trading/orders/order_flow_page.h"
#include "trading/orders/order_panel.h"
#include "trading/orders/pre_order_list.h"
#include "trading/orders/stop_pl_settings.h"
#include "trading/shell/options_dialog.h"
#include "trading/shell/window_hooks.h"
#include "trading/orders/quotation_list.h"
#include "trading/orders/server_account_pages.h"
#include "trading/orders/trial_close_dialog.h"
#include "trading/orders/server_pre_order_list.h"
#include "trading/shell/trade_form.h"

namespace trading::orders {

namespace {

template <class Page>
std::unique_ptr<ui::Window> Make(ui::Window* parent) {
    // The page is owned here until CreateList succeeds, so a failed creation destroys the object
    // and the caller sees only null.
    auto page = std::make_unique<Page>();
    if (!page->CreateList(parent)) return nullptr;
    return page;
}

}  // namespace

// The name is compared as exact text and doubles as the key for the page, so a renamed caption
// must change here as well. An unknown name gives null, the same result as a failed creation.
std::unique_ptr<ui::Window> MakeTradeListPage(const std::string& name, ui::Window* parent) {
    if (name == "报单流水") return Make<CTradeForm_R0_Tab0Dlg>(parent);
    if (name == "成交流水") return Make<CTradeForm_R0_Tab4Dlg>(parent);
    if (name == "资金") return Make<CFundDlg>(parent);
    if (name == "库存") return Make<CStoreDlg>(parent);
    if (name == "持仓") return Make<CDeferPosiDlg>(parent);
    if (name == "预埋单") return Make<CPreOrderDlg>(parent);
    if (name == "服务器预埋单") return Make<CServerPreOrderDlg>(parent);
    return nullptr;
}

std::unique_ptr<ui::Window> MakeOrderPanel(ui::Window* parent) {
    auto panel = std::make_unique<CTradeDlg>();
    if (!panel->CreatePanel(parent)) return nullptr;
    return panel;
}

std::unique_ptr<ui::Window> MakeQuotationList(ui::Window* parent) {
    auto list = std::make_unique<CQuotationDlg>();
    if (!list->CreateList(parent)) return nullptr;
    return list;
}

// The option page makers are read, changed in one member and written back, while the trade window
// makers are built from scratch with the three members set here.
void InstallOrderWindowMakers() {
    shell::TradeWindowMakers makers;
    makers.orderPanel = MakeOrderPanel;
    makers.listPage = MakeTradeListPage;
    makers.quotationList = MakeQuotationList;
    // The options window's stop-order page; the column-set page stays whoever's it is.
    shell::OptionPageMakers pages = shell::CurrentOptionPageMakers();
    pages.stopPLPage = [](ui::Window* parent) -> shell::CModelessBaseDlg* {
        return new CStopPLSettingDlg(parent);
    };
    shell::SetOptionPageMakers(std::move(pages));
    // The main window's trial close (menu and position page) and account window.
    shell::SetCommandWindow(kCmdOpenTrialClose, [](ui::Window*) {
        CTradeForm_R3Dlg dlg;
        dlg.SetPopup(true);
        dlg.DoModal();
    });
    // DoModal blocks until the user closes the dialog, so the sender gets its result of 1 only
    // after that.
    shell::SetNoticeWindow(kMsgTrialCloseRequest, [](ui::Window*, ui::WPARAM wParam, ui::LPARAM) {
        // The request is the sender's and outlives this synchronous handling.
        CTradeForm_R3Dlg dlg(ui::UnpackPtr<TrialClosePreset>(wParam));
        dlg.SetPopup(true);
        dlg.DoModal();
        return ui::LRESULT(1);
    });
    shell::SetCommandWindow(kCmdOpenAccountTabs, [](ui::Window* main) {
        CCustCurrDataDlg dlg(main);
        dlg.DoModal();
    });
    shell::SetTradeWindowMakers(std::move(makers));
}

}  // namespace trading::orders
