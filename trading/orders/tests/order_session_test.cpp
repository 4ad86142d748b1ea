// The order windows inside the main window against the test trading server: orders through the
// panel with their confirmation, the order and deal pushes in the lists, funds, storage and
// positions after the deals, modify and cancel, a local conditional order that fires on a price
// push, and a stop loss made from the opening deal that fires and sends once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/profile.h"
#include "shell_test_support.h"
#include "trading/orders/account_panels.h"
#include "trading/orders/match_flow_page.h"
#include "trading/orders/order_entry.h"
#include "trading/orders/order_flow_page.h"
#include "trading/orders/order_panel.h"
#include "trading/orders/order_windows.h"
#include "trading/orders/pre_order_list.h"
#include "trading/orders/quotation_list.h"
#include "trading/orders/server_account_pages.h"
#include "trading/orders/server_pre_order_list.h"
#include "trading/push_dispatch.h"
#include "trading/risk_tips.h"
#include "trading/shell/trade_form.h"
#include "trading/trade_messages.h"
#include "trading/orders/stop_pl_manager.h"
#include "trading/shell/input_script.h"
#include "trading/shell/main_dialog.h"
#include "trading/shell/shell_session.h"
#include "trading/orders/modify_order_dialog.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace trading::orders {
namespace {

using namespace shell_test;
using shell::AppSettings;
using shell::CMainDlg;
using shell::InputScript;
using shell::SessionManager;

class DirectLoginMain : public CMainDlg {
  public:
    bool DoLogin() override {
        CTraderCpMgr& mgr = SessionManager();
        mgr.LoadNetSettings();
        std::vector<shell::LoginServerEntry> servers;
        shell::LoadLoginServers(AppSettings().GetConfigIni(), servers);
        if (servers.empty() ||
            mgr.Authenticate(kUser, kPassword, servers[0].host, servers[0].port, "1", false) != 0)
            return false;
        bool email = false;
        return mgr.UserLogin(email, "1") == 0;
    }
};

ui::HWND FindTopWindow(const std::string& caption) {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetWindowText(h) == caption) return h;
    return 0;
}

// Quotation fields of the compact form: prices in tenths of hundredths, lots in thousandths.
std::vector<std::pair<int, uint64_t>> Quote(int last, int bid, int ask) {
    return {{5, uint64_t(last) * 10}, {8, uint64_t(bid) * 10},  {9, 5000},
            {18, uint64_t(ask) * 10}, {19, 7000},               {30, 40000 * 10},
            {31, 20000 * 10},         {0, 29800 * 10}};
}

std::string Pictures() {
    const std::string dir = std::string(ORDERS_PICTURE_DIR) + "/";
    return dir;
}

// The order entry lends its hooks before any test makes the session manager, as Korvane does
// before it starts.
class OrderEntryEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { InstallOrderEntry(); }
};
::testing::Environment* const kOrderEntryEnvironment =
    ::testing::AddGlobalTestEnvironment(new OrderEntryEnvironment);

class OrderSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kOrderEntryEnvironment);
        ASSERT_TRUE(Folder().ok);
        ui::test::InitHeadless();
        server_ = StartServer();
        ASSERT_TRUE(server_);
        trade_server::DemoAccount account;
        account.instruments = {{"Au99.99", "黄金99.99", "00", "AU9999", 0.01, 1000},
                               {"Au(T+D)", "黄金延期", "02", "AU", 0.01, 1000}};
        server_->KeepDemoAccount(account, 1);
        WriteConfig(LoginIp(*server_), "PreOrder=1\r\nStopPL=1\r\n");
        PrepareSettings();
        // The customer's stop orders: Au(T+D) closes 1.00 below and 2.00 above the deal price,
        // at the best price of the other side.
        base::ProfileFile user(base::ProgramFolder() + std::string(kUser) + ".ini");
        user.WriteString("PreOrder", "StopPLSetting", "0^1^0^0^");
        user.WriteString("PreOrder", "InstSetting",
                         FormatInstSettings({{"Au(T+D)", InstStopPL{200, 100, 0}}}));
        user.WriteString("Order", "CreatePreOrderTip", "0");
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return (call.type & ui::MB_TYPEMASK) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        TheOrderEntry().StopAutoSend();
        if (server_) server_->Stop();
    }
    size_t Orders(const std::string& code) { return server_->RequestsOf(code).size(); }

    std::unique_ptr<trade_server::TradeServer> server_;
    std::vector<std::string> boxes_;
};

template <class T>
T* ChildOf(ui::Window& w) {
    for (ui::HWND h : ui::GetChildWindows(w.m_hWnd, true))
        if (T* found = dynamic_cast<T*>(ui::Window::FromHandlePermanent(h))) return found;
    return nullptr;
}

template <class T>
T* PageOf(DirectLoginMain& dlg, const char* name) {
    return dynamic_cast<T*>(dlg.TradeForm().FindTabWindow(name));
}

// A server conditional order of Au(T+D) at the given price, fired by the last price against
// it; the server lists tell to refresh.
bool AddServerOrder(const std::string& exchCode, double price, int lots, const std::string& compare) {
    Req4074ServerPreOrder add;
    add.oper_flag = 2;
    add.delegate_type = "0";
    add.exch_type = exchCode;
    add.prod_code = "Au(T+D)";
    add.entr_price = price;
    add.entr_amount = lots;
    add.entr_price_type = "9";
    add.trigger_condition = compare;
    add.trigger_value_type = "2";
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", price);
    add.trigger_value = value;
    RspAlmResult response;
    if (!SessionManager().Calls().SendServerPreOrder(response, add)) return false;
    SessionManager().Windows().PostToWndList(wndkind::kServerPreOrder, kMsgStopPLChanged, 0, 0,
                                             true);
    return true;
}

// Records the risk notices the main window's kind receives.
class NoticeProbe : public ui::Window {
  public:
    std::vector<RiskNotifyInfo> notices;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == kMsgRiskNotify) {
            notices.push_back(*ui::UnpackPtr<const RiskNotifyInfo>(wParam));
            return 0;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

int TabIndex(shell::CTabDlg& panel, const std::string& title) { return panel.Tabs().FindTab(title); }

// A server that keeps conditional orders: its tab inside the trading form; the order panel
// floating over the other pane and docked again; the panes swapped; the account tab following
// the instrument; the risk degree the switch chooses with the one risk notice.
TEST_F(OrderSessionTest, ServerOrderTabFloatingPanelPanesAndRiskNotice) {
    server_->SetServerPreOrders(true);
    server_->On("3099", [](const trade_server::Request&) {
        trade_server::Reply reply;
        reply.Add("risk_degree1", "0.25").Add("risk_degree2", "0.80").Add("risk_grade", "21");
        return reply;
    });
    server_->On("3064", [](const trade_server::Request&) {
        std::vector<std::string> row(12);
        row[0] = "20240102";
        row[3] = kUser;
        row[7] = "0.80";
        row[10] = "追加保证金通知";
        row[11] = "请及时追加保证金";
        trade_server::Reply reply;
        reply.Add("alm_result", trade_server::ListText({row}));
        return reply;
    });
    DirectLoginMain dlg;
    InputScript script(20);
    CTradeDlg* panel = nullptr;
    CServerPreOrderDlg* serverPage = nullptr;
    NoticeProbe probe;
    shell::CUpPanel* up = nullptr;
    auto width = [](ui::Window& w) {
        ui::Rect r;
        w.GetWindowRect(&r);
        return r.Width();
    };
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] {
            EXPECT_TRUE(AppSettings().Session().serverPreOrder);
            panel = dynamic_cast<CTradeDlg*>(dlg.TradeForm().OrderPanelWindow());
            serverPage = PageOf<CServerPreOrderDlg>(dlg, "服务器预埋单");
            ASSERT_TRUE(panel && serverPage);
            up = &dlg.TradeForm().MainPanel().Up();
            ASSERT_TRUE(AddServerOrder("4041", 298.0, 2, "1"));
        })
        .WaitFor([&] { return serverPage->RowCount() == 1; })
        .Then([&] {
            EXPECT_EQ(serverPage->Cell(0, "State"), "未触发");
            EXPECT_EQ(serverPage->Cell(0, "ExchType"), "延期开多");
            EXPECT_EQ(serverPage->Cell(0, "hand"), "2");
            // The upper-right panel brings the tab to the front by its title.
            const ui::HWND upRight = SessionManager().Windows().FindWnd(1);
            const std::string title = "服务器预埋单";
            EXPECT_EQ(ui::SendMessage(upRight, shell::kMsgSelectTab, ui::PackPtr<ui::WPARAM>(&title), 0), 1);
            EXPECT_TRUE(serverPage->IsWindowVisible());
            ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd), Pictures() + "server_order_tab.png");
            ui::test::SavePng(ui::test::RenderWindow(serverPage->m_hWnd),
                              Pictures() + "server_order_page_in_form.png");
            // The account tab follows the instrument: storage for spot, positions otherwise.
            shell::CTabDlg& downLeft = dlg.TradeForm().MainPanel().Down().DownLeft();
            panel->SelectInstrument("Au99.99");
            EXPECT_EQ(downLeft.Tabs().GetCurSel(), TabIndex(downLeft, "库存"));
            panel->SelectInstrument("Au(T+D)");
            EXPECT_EQ(downLeft.Tabs().GetCurSel(), TabIndex(downLeft, "持仓"));
            // Floating: only the other pane shows, over the whole upper panel.
            const int upWidth = width(up->Splitter());
            panel->FloatPanel();
            EXPECT_TRUE(panel->IsFloating());
            EXPECT_FALSE(up->UpLeft().IsWindowVisible());
            EXPECT_TRUE(up->UpRight().IsWindowVisible());
            EXPECT_EQ(width(up->UpRight()), upWidth);
            ui::test::SavePng(ui::test::RenderWindow(panel->m_hWnd), Pictures() + "order_panel_floating.png");
            ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd), Pictures() + "main_window_panel_floating.png");
            panel->SendMessage(ui::WM_CLOSE, 0, 0);  // its close box docks it
            EXPECT_FALSE(panel->IsFloating());
            EXPECT_TRUE(up->UpLeft().IsWindowVisible());
            EXPECT_LT(width(up->UpRight()), upWidth);
            // Switching the position swaps the panes and stores the side.
            const bool before = AppSettings().Options().OrderPosition;
            EXPECT_EQ(up->Splitter().FirstPane() == &up->UpLeft(), before);
            panel->SwitchPosition();
            EXPECT_EQ(AppSettings().Options().OrderPosition, !before);
            EXPECT_EQ(base::ProfileFile(AppSettings().GetUserIniPath()).GetString("Display", "OrderPosition", ""),
                      !before ? "1" : "0");
            EXPECT_EQ(up->Splitter().FirstPane() == &up->UpLeft(), !before);
            // Floating on the other side hides the pane now on that side.
            panel->FloatPanel();
            EXPECT_FALSE(up->UpLeft().IsWindowVisible());
            EXPECT_TRUE(up->UpRight().IsWindowVisible());
            panel->DockPanel();
            panel->SwitchPosition();
            EXPECT_EQ(AppSettings().Options().OrderPosition, before);
            // The risk degree the switch chooses, and the one notice to the notice window.
            ASSERT_TRUE(probe.Create(nullptr, "", ui::WS_CHILD, ui::Rect(0, 0, 1, 1), &dlg, 0));
            SessionManager().Windows().RegisterWnd(wndkind::kRiskNotify, probe.m_hWnd);
            SetShowFirstRiskDegree(false);
            panel->PostMessage(ui::WM_COMMAND, kRiskButton, 0);
        })
        .WaitFor([&] { return !probe.notices.empty(); })
        .Then([&] {
            EXPECT_EQ(panel->RiskCaption(), "风险度\n80%");
            EXPECT_EQ(panel->RiskButtonColours().back, ui::RGB(255, 255, 0));
            ASSERT_EQ(probe.notices.size(), 1u);
            EXPECT_EQ(probe.notices[0].notify_title, "追加保证金通知");
            EXPECT_EQ(probe.notices[0].notify_content, "请及时追加保证金");
            EXPECT_EQ(probe.notices[0].risk_idx1, "0.80");
            EXPECT_EQ(probe.notices[0].exch_date, "20240102");
            EXPECT_EQ(server_->RequestsOf("3064").size(), 1u);
            EXPECT_EQ(server_->RequestsOf("3064")[0].Param("oper_flag"), "2");
            SetShowFirstRiskDegree(true);
            SessionManager().Windows().UnregisterWnd(wndkind::kRiskNotify, probe.m_hWnd);
            // Leaving through the main window ends the process's session for good: the next
            // test logs in again on this one.
            dlg.EndDialog(ui::IDOK);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
    SetShowFirstRiskDegree(true);
    TheOrderEntry().List().Clear();
}

TEST_F(OrderSessionTest, OrdersDealsPositionsConditionalAndStopOrders) {
    DirectLoginMain dlg;
    InputScript script(20);
    CTradeDlg* panel = nullptr;
    CTradeForm_R0_Tab0Dlg* flow = nullptr;
    CTradeForm_R0_Tab4Dlg* deals = nullptr;
    CDeferPosiDlg* positions = nullptr;
    CFundDlg* funds = nullptr;
    CStoreDlg* storage = nullptr;
    CPreOrderDlg* preOrders = nullptr;
    std::unique_ptr<CServerPreOrderDlg> serverPage;
    auto wait = [](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        return [until] { return std::chrono::steady_clock::now() >= until; };
    };
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] {
            panel = dynamic_cast<CTradeDlg*>(dlg.TradeForm().OrderPanelWindow());
            flow = PageOf<CTradeForm_R0_Tab0Dlg>(dlg, "报单流水");
            deals = PageOf<CTradeForm_R0_Tab4Dlg>(dlg, "成交流水");
            positions = PageOf<CDeferPosiDlg>(dlg, "持仓");
            funds = PageOf<CFundDlg>(dlg, "资金");
            storage = PageOf<CStoreDlg>(dlg, "库存");
            preOrders = PageOf<CPreOrderDlg>(dlg, "预埋单");
            ASSERT_TRUE(panel && flow && deals && positions && funds && storage && preOrders);
            server_->PushQuotation("onRecvSpotQuotation", "Au99.99", Quote(29500, 29490, 29500));
        })
        .WaitFor([&] { return funds->Cell(0, "f_can_use_bal") == "1,000,000.00"; })
        .Then([&] {
            panel->SelectInstrument("au(t+d)");  // letter case does not matter
            EXPECT_EQ(panel->SelectedInstrument(), "Au(T+D)");
            panel->SetDirection(true);
            panel->SetOpen(true);
            EXPECT_EQ(panel->ExchCode(), "4041");
            EXPECT_EQ(panel->GetDlgItemText(kSubmitButton), "开多");
            server_->PushQuotation("onRecvDeferQuotation", "Au(T+D)", Quote(30000, 29990, 30000));
        })
        // The quotation of the instrument follows the market: the ask of a purchase, the book.
        .WaitFor([&] { return panel->PriceText() == "300.00"; })
        .WaitFor([&] { return panel->GetDlgItemText(kAskPriceIds[0]) == "300.00"; })
        .Then([&] {
            panel->LotsEdit().SetText("2", true);
            EXPECT_EQ(panel->LotsText(), "2");
            ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd), Pictures() + "main_window.png");
            ui::test::SavePng(ui::test::RenderWindow(panel->m_hWnd), Pictures() + "order_panel.png");
            panel->PostMessage(ui::WM_COMMAND, kSubmitButton, 0);
        })
        // The confirmation shows the order; OK sends it.
        .WaitFor([&] { return FindTopWindow("延期开多") != 0; })
        .Then([&] {
            const ui::HWND confirm = FindTopWindow("延期开多");
            EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(confirm, kConfirmText)),
                      "下单: Au(T+D) 延期开多 2手 价格: 300.00\r\n");
            ui::test::SavePng(ui::test::RenderWindow(confirm), Pictures() + "confirm_dialog.png");
            ui::PostMessage(confirm, ui::WM_COMMAND, ui::IDOK, 0);
        })
        // One lot is dealt at once: the order stays working with one lot, the deal is listed.
        .WaitFor([&] { return flow->RowCount() == 1 && flow->Cell(0, "remainAmount") == "1"; })
        .WaitFor([&] { return deals->RowCount() == 1; })
        .Then([&] {
            EXPECT_EQ(Orders("4041"), 1u);
            EXPECT_EQ(flow->Cell(0, "instID"), "Au(T+D)");
            EXPECT_EQ(flow->Cell(0, "exchType"), "延期开多");
            EXPECT_EQ(flow->Cell(0, "state"), "部分成交");
            EXPECT_EQ(deals->Cell(0, "exchType"), "延期开多");
            EXPECT_EQ(deals->Cell(0, "volume"), "1");
            // The opening deal made a take profit and a stop loss of one lot.
            EXPECT_EQ(TheOrderEntry().List().GetCount(), 2);
        })
        // The account refresh after the deal: the position and the frozen margin.
        .WaitFor([&] { return positions->RowCount() == 1 && funds->Cell(0, "f_exch_froz_bal") != "0.00"; })
        .Then([&] {
            EXPECT_EQ(positions->Cell(0, "long_short"), "多");
            EXPECT_EQ(positions->Cell(0, "all_posi"), "1");
            EXPECT_EQ(funds->Cell(0, "f_exch_froz_bal"), "30,000.00");
            EXPECT_EQ(funds->Cell(0, "f_can_use_bal"), "970,000.00");
            ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd), Pictures() + "after_deal.png");
            // Modify the rest: cancel, then a new order at the new price.
            flow->Grid().SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
            flow->PostMessage(ui::WM_COMMAND, kModifyButton, 0);
        })
        .WaitFor([&] { return FindTopWindow("改单") != 0; })
        .Then([&] {
            const ui::HWND modify = FindTopWindow("改单");
            ui::test::SavePng(ui::test::RenderWindow(modify), Pictures() + "modify_dialog.png");
            CModifyOrderDlg* m = dynamic_cast<CModifyOrderDlg*>(ui::Window::FromHandle(modify));
            ASSERT_TRUE(m);
            EXPECT_EQ(m->LotsEdit().GetText(), "1");
            m->PriceEdit().SetText("299.50", true);
            m->LotsEdit().SetText("2", true);
            ui::PostMessage(modify, ui::WM_COMMAND, ui::IDOK, 0);
        })
        .WaitFor([&] { return Orders("4041") == 2; })
        .Then([&] {
            EXPECT_EQ(Orders("4061"), 1u);
            EXPECT_DOUBLE_EQ(std::atof(server_->RequestsOf("4041")[1].Param("entr_price").c_str()), 299.50);
        })
        // The new order is half dealt again; cancel its rest through the list.
        .WaitFor([&] {
            return flow->RowCount() == 1 && flow->Cell(0, "remainAmount") == "1" &&
                   deals->RowCount() == 2;
        })
        .Then([&] {
            flow->Grid().SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
            flow->PostMessage(ui::WM_COMMAND, kCancelButton, 0);
        })
        .WaitFor([&] { return FindTopWindow("撤单") != 0; })
        .Then([&] { ui::PostMessage(FindTopWindow("撤单"), ui::WM_COMMAND, ui::IDOK, 0); })
        .WaitFor([&] { return flow->RowCount() == 0; })
        .Then([&] {
            EXPECT_EQ(Orders("4061"), 2u);
            // A spot purchase without the confirmation.
            AppSettings().SaveSwitch(shell::SavedSwitch::ConfirmOrder, false);
            panel->SelectInstrument("Au99.99");
            EXPECT_EQ(panel->ExchCode(), "4011");
            panel->PostMessage(ui::WM_COMMAND, kSubmitButton, 0);
        })
        .WaitFor([&] { return storage->RowCount() == 1; })
        .Then([&] {
            EXPECT_EQ(Orders("4011"), 1u);
            EXPECT_EQ(storage->Cell(0, "prod_code"), "AU9999");
            EXPECT_EQ(storage->Cell(0, "useful_amt"), "1000");
            // The panel's storage is its variety's, as the storage tab lists it.
            EXPECT_EQ(panel->GetDlgItemText(kHoldingsValue), "1.000 千克");
            // Orders that slip past a panel without a price or lots: the exchange refuses them
            // with its own texts, and nothing is dealt.
            boxes_.clear();
            EXPECT_NE(SessionManager().Calls().SendOrderWithBox("Au99.99", 0.0, 1, "4011", "0"), 0);
            EXPECT_NE(SessionManager().Calls().SendOrderWithBox("Au99.99", 295.0, 0, "4011", "0"), 0);
            EXPECT_EQ(boxes_, (std::vector<std::string>{"委托价格无效", "委托数量必须大于0"}));
            EXPECT_EQ(Orders("4011"), 3u);
            // A local conditional order: buy one more lot when the last price reaches 301.00.
            CondOrder r;
            r.kind = kCondPrice;
            r.instrument = "Au(T+D)";
            r.exchCode = "4041";
            r.lots = 1;
            r.price = 301.0;
            r.compare = kCmpGreaterEqual;
            r.triggerPriceKind = kPriceLast;
            r.triggerPrice = 301.0;
            const int32_t id = TheOrderEntry().List().Add(r);
            TheOrderEntry().List().NotifyListWindows(id, kEventAdded);
        })
        .WaitFor(wait(200))
        .Then([&] {
            EXPECT_EQ(preOrders->RowCount(), 5);  // two pairs and the conditional order
            EXPECT_EQ(Orders("4041"), 2u);  // 300.00 fires nothing
            server_->PushQuotation("onRecvDeferQuotation", "Au(T+D)", Quote(30100, 30090, 30100));
        })
        .WaitFor([&] { return Orders("4041") == 3; })
        .Then([&] {
            EXPECT_DOUBLE_EQ(std::atof(server_->RequestsOf("4041")[2].Param("entr_price").c_str()), 301.00);
            // The last price falls through the stop loss of the first deal (299.00).
            server_->PushQuotation("onRecvDeferQuotation", "Au(T+D)", Quote(29890, 29880, 29890));
        })
        // The stop losses of the deals at 300.00 (299.00) and 301.00 (300.00) fire; that of the
        // deal at 299.50 (298.50) does not.
        .WaitFor([&] { return Orders("4043") >= 2; })
        .WaitFor(wait(300))
        .Then([&] {
            server_->PushQuotation("onRecvDeferQuotation", "Au(T+D)", Quote(29890, 29880, 29890));
        })
        .WaitFor(wait(300))
        .Then([&] {
            // Each sent once, at the bid; their take profits went with them.
            EXPECT_EQ(Orders("4043"), 2u);
            for (const auto& request : server_->RequestsOf("4043")) {
                EXPECT_DOUBLE_EQ(std::atof(request.Param("entr_price").c_str()), 298.80);
                EXPECT_EQ(request.Param("entr_amount"), "1");
            }
            int unsent = 0, sent = 0;
            for (const CondOrder& r : TheOrderEntry().List().Snapshot()) {
                if (r.kind != kCondStopLoss && r.kind != kCondTakeProfit) continue;
                (r.state == kSent ? sent : unsent)++;
            }
            EXPECT_EQ(sent, 2);
            EXPECT_EQ(unsent, 2);  // the pair of the deal at 299.50
            ui::test::SavePng(ui::test::RenderWindow(preOrders->m_hWnd), Pictures() + "pre_orders.png");
            ui::test::SavePng(ui::test::RenderWindow(positions->m_hWnd), Pictures() + "positions.png");
            ui::test::SavePng(ui::test::RenderWindow(flow->m_hWnd), Pictures() + "order_flow.png");
            ui::test::SavePng(ui::test::RenderWindow(deals->m_hWnd), Pictures() + "deals.png");
            ui::test::SavePng(ui::test::RenderWindow(funds->m_hWnd), Pictures() + "funds.png");
            ui::test::SavePng(ui::test::RenderWindow(storage->m_hWnd), Pictures() + "storage.png");
            AppSettings().SaveSwitch(shell::SavedSwitch::ConfirmOrder, true);
            // A server-side conditional order made elsewhere reaches the server page.
            serverPage = std::make_unique<CServerPreOrderDlg>();
            ASSERT_TRUE(serverPage->CreateList(&dlg));
            serverPage->MoveWindow(0, 0, 700, 200);
            ASSERT_TRUE(AddServerOrder("4042", 302.0, 1, "0"));
        })
        .WaitFor([&] { return serverPage->RowCount() == 1; })
        .Then([&] {
            EXPECT_EQ(serverPage->Cell(0, "State"), "未触发");
            EXPECT_EQ(serverPage->Cell(0, "TriCondition"), "当最新价大于或等于302.00时发出");
            EXPECT_EQ(serverPage->Cell(0, "ExchType"), "延期开空");
            ui::test::SavePng(ui::test::RenderWindow(serverPage->m_hWnd), Pictures() + "server_orders.png");
            // In a narrow pane the limit text stays on its line inside the pane, shortened.
            serverPage->MoveWindow(0, 0, 560, 200);
            ui::test::PumpUntilIdle(100);
            ui::Rect limit;
            ui::GetWindowRect(ui::GetDlgItem(serverPage->m_hWnd, kServerLimit), &limit);
            ui::Rect pane;
            serverPage->GetWindowRect(&pane);
            EXPECT_LE(limit.right, pane.right);
            EXPECT_GT(limit.Width(), 0);
            ui::test::SavePng(ui::test::RenderWindow(serverPage->m_hWnd),
                              Pictures() + "server_orders_narrow.png");
            serverPage->MoveWindow(0, 0, 700, 200);
            serverPage->Grid().SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
            serverPage->SendMessage(ui::WM_COMMAND, kServerCancel, 0);
            EXPECT_EQ(boxes_.back(), "撤销成功");
            EXPECT_EQ(serverPage->Cell(0, "State"), "已撤销");
            serverPage->DestroyWindow();
            // The quote board above the form shows the pushed figures, the last rise in red.
            CQuotationDlg* quotes = ChildOf<CQuotationDlg>(dlg);
            ASSERT_TRUE(quotes);
            const int row = quotes->RowCount() > 1 && quotes->Cell(1, "instID") == "Au(T+D)" ? 1 : 0;
            EXPECT_EQ(quotes->Cell(row, "instID"), "Au(T+D)");
            EXPECT_EQ(quotes->Cell(row, "last"), "298.90");
            EXPECT_EQ(quotes->Cell(row, "highLimit"), "400.00");
            const ui::test::Image board = ui::test::RenderWindow(quotes->m_hWnd);
            ui::test::SavePng(board, Pictures() + "quotation_list.png");
            // Below its two rows the board is black like them.
            ASSERT_GT(board.height, 120);
            EXPECT_EQ(board.pixels[std::size_t(110) * board.width + 60], ui::RGB(0, 0, 0));
            // The account window of the main menu.
            dlg.PostMessage(ui::WM_COMMAND, kCmdOpenAccountTabs, 0);
        })
        .WaitFor([&] { return FindTopWindow("客户资金库存及持仓信息") != 0; })
        .Then([&] {
            const ui::HWND tabs = FindTopWindow("客户资金库存及持仓信息");
            auto* window = dynamic_cast<CCustCurrDataDlg*>(ui::Window::FromHandle(tabs));
            ASSERT_TRUE(window);
            // The server's figures as the fund page shows them.
            EXPECT_EQ(window->Page(ServerPart::kFunds).Cell(0, "f_curr_bal"),
                      funds->Cell(0, "f_curr_bal"));
            EXPECT_NE(funds->Cell(0, "f_curr_bal"), "1,000,000.00");
            EXPECT_EQ(window->Page(ServerPart::kPositions).RowCount(), 1);
            ui::test::SavePng(ui::test::RenderWindow(tabs), Pictures() + "account_window.png");
            ui::PostMessage(tabs, ui::WM_COMMAND, ui::IDCANCEL, 0);
        })
        .WaitFor([&] { return FindTopWindow("客户资金库存及持仓信息") == 0; })
        .Then([&] {
            // An opening order still working: leaving warns of the stop orders its deal would
            // no longer make, then of the unsent pre-orders.
            DeferOrderInfo open;
            open.offSetFlag = "0";
            open.buyOrSell = "s";
            open.status = "o";
            SessionManager().Data().orders.deferOrders["L-open"] = open;
            boxes_.clear();
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
    SessionManager().Data().orders.deferOrders.erase("L-open");
    const std::string stops =
        TheOrderEntry().StopPL().IsServerMode()
            ? "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成自动止损止盈条件单并存放于服务器。确认退出岚舟系统吗？"
            : "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。确认退出岚舟系统吗？";
    ASSERT_GE(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], stops);
    EXPECT_EQ(boxes_[1], "当前存在未发送的本地预埋单，关闭交易端后将保存到本交易日的下次登录，确认退出");
    // Leaving kept the pair not yet sent for the day; a new start brings it back.
    const std::string kept = base::ProfileFile(AppSettings().GetUserDataIni())
                                 .GetString("PreOrderList", "Records");
    EXPECT_EQ(ParseCondOrders(kept).size(), 2u);
    TheOrderEntry().List().Clear();
    TheOrderEntry().RestorePending();
    const std::vector<CondOrder> back = TheOrderEntry().List().Snapshot();
    ASSERT_EQ(back.size(), 2u);
    for (const CondOrder& r : back) {
        EXPECT_EQ(r.state, kNotSent);
        EXPECT_TRUE(r.kind == kCondStopLoss || r.kind == kCondTakeProfit);
    }
    TheOrderEntry().List().Clear();
}

}  // namespace
}  // namespace trading::orders
