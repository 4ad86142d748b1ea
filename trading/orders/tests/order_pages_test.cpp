// The order entry's pages and dialogs on their own: rows kept from the notices, the
// confirmation's text and size and its switch, the modify sequence and the storage sale.
#include <gtest/gtest.h>

#include <chrono>


#include "base/profile.h"
#include "shell_test_support.h"
#include "trading/orders/account_panels.h"
#include "trading/orders/confirm_dialog.h"
#include "trading/orders/match_flow_page.h"
#include "trading/orders/modify_order_dialog.h"
#include "trading/orders/order_flow_page.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/input_script.h"
#include "trading/trade_messages.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace trading::orders {
namespace {

using namespace shell_test;

// Keeps the lParam of every message 2037 and still hands the message to the base class, so a test
// can check both how often a page reported to its parent and what it reported.
class Parent : public ui::Window {
  public:
    std::vector<ui::LPARAM> marks;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == 2037) marks.push_back(l);
        return ui::Window::WindowProc(m, w, l);
    }
};

class OrderPagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Folder().ok);
        ui::test::InitHeadless();
        PrepareSettings();
        shell::AppSettings().SetUserIni(kUser);
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 700, 300, 0, 0));
        // The hook answers in place of a real box, which would otherwise block the test. Its texts
        // collect in boxes_, so back() is the latest one shown.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            // The mask strips icon and default button bits, so a yes/no box with an icon still
            // counts as a question. Other boxes get IDOK.
            return (call.type & ui::MB_TYPEMASK) == ui::MB_YESNO ? answer_ : ui::IDOK;
        });
    }
    // The hook captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        host_.DestroyWindow();
    }
    Parent host_;
    std::vector<std::string> boxes_;
    // Questions are declined by default; a test that needs Yes must set this before the box
    // appears.
    int answer_ = ui::IDNO;
};

// Builds a notice for an order of 5 lots at 300; only the local number, state and remaining lots
// vary. The exchange's number derives from the local one, so "L2" gives "EL2".
OrderView Order(const std::string& local, const std::string& state, int remain) {
    OrderView o;
    o.localOrderNo = local;
    o.orderNo = "E" + local;
    o.instID = "Au(T+D)";
    o.exchCode = "4041";
    o.price = 300;
    o.amount = 5;
    o.remainAmount = remain;
    o.status = state;
    o.rspMsg = "交易成功";
    return o;
}

TEST_F(OrderPagesTest, OrderFlowKeepsWorkingOrdersOnly) {
    CTradeForm_R0_Tab0Dlg page;
    ASSERT_TRUE(page.CreateList(&host_));
    page.OnOrderNotice(Order("L1", "c", 0));  // finished when first seen
    EXPECT_EQ(page.RowCount(), 0);
    page.OnOrderNotice(Order("L2", "o", 5));
    page.OnOrderNotice(Order("L3", "o", 5));
    ASSERT_EQ(page.RowCount(), 2);
    EXPECT_EQ(page.RowKey(0), "L3");  // newest at the top
    // L3 was inserted above, so L2 is now row 1. Its notice carried 交易成功, yet the list shows 报单成功:
    // the text of a working order is not copied from the notice.
    EXPECT_EQ(page.Cell(1, "rspMsg"), "报单成功");
    // Notices can arrive out of order, and the remaining lots decide which is newer. After 3 of 5
    // remain, a notice with 5 remaining must not raise the count again.
    page.OnOrderNotice(Order("L2", "p", 3));
    page.OnOrderNotice(Order("L2", "o", 5));  // older: more lots remaining
    EXPECT_EQ(page.Cell(1, "remainAmount"), "3");
    OrderCancelInfo cancel;
    cancel.localOrderNo = "L3";
    // The local order number alone is enough to find the row; L3 goes and L2 stays.
    page.OnCancelNotice(cancel);
    ASSERT_EQ(page.RowCount(), 1);
    // A finished state also removes a row already listed, unlike L1, which never got one.
    page.OnOrderNotice(Order("L2", "c", 0));
    EXPECT_EQ(page.RowCount(), 0);
    // Nothing working: reported once, and only on change.
    page.CheckActive();
    page.CheckActive();
    EXPECT_EQ(host_.marks, std::vector<ui::LPARAM>{0});
    page.CancelAll();
    EXPECT_EQ(boxes_.back(), "当前没有报单流水！");
    page.OnOrderNotice(Order("L4", "o", 5));
    // A row exists here but none is selected, so the page asks for a selection and does not pick
    // one itself.
    page.CancelSelected();
    EXPECT_EQ(boxes_.back(), "请选择报单!");
    // The page is a local while its parent lives in the fixture, so its window is closed before
    // the object ends and before TearDown destroys the host.
    page.DestroyWindow();
}

TEST_F(OrderPagesTest, MatchFlowShowsEachDealOnce) {
    CTradeForm_R0_Tab4Dlg page;
    ASSERT_TRUE(page.CreateList(&host_));
    MatchView m{"M1", "E1", "Au(T+D)", "4041", 300, 1, "101010"};
    page.OnMatchNotice(m);
    page.OnMatchNotice(m);
    EXPECT_EQ(page.RowCount(), 1);
    // The match number is still M1. A deal is a repeat only if the order number agrees as well, so
    // M1 with E2 adds a second row.
    m.orderNo = "E2";
    page.OnMatchNotice(m);
    EXPECT_EQ(page.RowCount(), 2);
    EXPECT_EQ(page.Cell(0, "price"), "300.00");
    // The system initialisation message empties the list, so deals from before it do not linger.
    page.SendMessage(kMsgSysInit, 0, 0);
    EXPECT_EQ(page.RowCount(), 0);
    page.DestroyWindow();
}

TEST_F(OrderPagesTest, ConfirmationGrowsWithItsLinesAndKeepsTheSwitchUnlessAsked) {
    shell::AppSettings().SaveSwitch(shell::SavedSwitch::ConfirmOrder, true);
    shell::AppSettings().SaveSwitch(shell::SavedSwitch::ConfirmUnorder, true);
    int heights[2] = {0, 0};
    for (int lines : {1, 3}) {
        CConfirmDlg dlg;
        dlg.SetKind(ConfirmKind::kCancel);
        dlg.SetTitle("撤单");
        for (int i = 0; i < lines; ++i) dlg.AddCancelNo("L" + std::to_string(i));
        shell::InputScript script;
        // DoModal blocks until the dialog closes, so the script is started first and acts from
        // inside the modal loop once the window is visible.
        script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }).Then([&] {
            ui::Rect r;
            dlg.GetWindowRect(&r);
            // The comparison serves as the index: one line stores in heights[0], three lines in
            // heights[1].
            heights[lines == 3] = r.Height();
            dlg.PostMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        script.Start();
        EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    }
    // Two more lines add 26 to the height, which is 13 for each.
    EXPECT_EQ(heights[1] - heights[0], 26);
    // Kind 0: the check box asks again; No sends nothing and leaves the switch on.
    {
        CConfirmDlg dlg;
        dlg.SetKind(ConfirmKind::kOrder);
        dlg.AddOrderLine({"Au(T+D)", "4041", "300.00", "1"});
        shell::InputScript script;
        script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }).Then([&] {
            dlg.CheckDlgButton(kConfirmNoRemind, ui::BST_CHECKED);
            dlg.PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
        });
        script.Start();
        // OK was posted, but the fixture answers No to the question, so the dialog ends as
        // cancelled and no order may follow.
        EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
        EXPECT_EQ(boxes_.back(), "关闭此提示可能造成意外报单，确认下次不提示？");
        EXPECT_TRUE(ConfirmSwitchOn(ConfirmKind::kOrder));
    }
    // Kind 1: checked and OK turns its switch off at once.
    {
        CConfirmDlg dlg;
        dlg.SetKind(ConfirmKind::kCancel);
        dlg.AddCancelNo("L1");
        shell::InputScript script;
        script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }).Then([&] {
            dlg.CheckDlgButton(kConfirmNoRemind, ui::BST_CHECKED);
            dlg.PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
        });
        script.Start();
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_FALSE(ConfirmSwitchOn(ConfirmKind::kCancel));
        // Checks the stored value too: the user's ini must hold "0", not just the settings in
        // memory.
        EXPECT_EQ(base::ProfileFile(shell::AppSettings().GetUserIniPath())
                      .GetString("OrderModify", "ConfirmUnorder"),
                  "0");
    }
    // The settings outlive this test, so the switch is turned on again for the ones after it.
    shell::AppSettings().SaveSwitch(shell::SavedSwitch::ConfirmUnorder, true);
}

// The senders are plain functions that cannot capture a test's locals, so they record here. A test
// clears the list before the run it checks.
std::vector<std::string> g_calls;
// A nonzero result means the cancel failed, and the modify dialog must then stop before sending an
// order.
int FailingCancel(const std::string& no) {
    g_calls.push_back("cancel " + no);
    return 1;
}
int GoodCancel(const std::string& no) {
    g_calls.push_back("cancel " + no);
    return 0;
}
int RecordOrder(const std::string& i, const std::string& p, const std::string& l,
                const std::string& c, const std::string& instr) {
    g_calls.push_back("order " + i + " " + p + " " + l + " " + c + " " + instr);
    return 0;
}

// The session's senders of the modify dialog come back after a test.
struct RestoreModifySenders {
    // The initialisers read the current values, so the object must be created before a test
    // assigns its own. The destructor restores them even when an ASSERT leaves the test early.
    decltype(CModifyOrderDlg::sendOrder) order = CModifyOrderDlg::sendOrder;
    decltype(CModifyOrderDlg::sendCancel) cancel = CModifyOrderDlg::sendCancel;
    int wait = CModifyOrderDlg::waitMs;
    ~RestoreModifySenders() {
        CModifyOrderDlg::sendOrder = order;
        CModifyOrderDlg::sendCancel = cancel;
        CModifyOrderDlg::waitMs = wait;
    }
};

TEST_F(OrderPagesTest, ModifyCancelsFirstAndApplicationsKeepTheirPrice) {
    RestoreModifySenders restore;
    CModifyOrderDlg::sendOrder = RecordOrder;
    CModifyOrderDlg::waitMs = 0;
    // Runs one modify dialog for an order of 2 lots at 300.00, notes whether the price can be
    // edited, changes the lots to 3 and presses OK.
    auto run = [&](const std::string& code, const std::string& instr, int (*cancel)(const std::string&),
                   bool* priceEnabled) {
        CModifyOrderDlg::sendCancel = cancel;
        CModifyOrderDlg dlg;
        dlg.SetOrder("L9", code, "Au(T+D)", "300.00", "2", instr);
        shell::InputScript script;
        script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }).Then([&] {
            *priceEnabled = dlg.PriceEdit().GetEdit().IsWindowEnabled();
            dlg.LotsEdit().SetText("3", true);
            dlg.PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
        });
        script.Start();
        dlg.DoModal();
    };
    bool enabled = true;
    g_calls.clear();
    run("4041", "0", FailingCancel, &enabled);
    // With the cancel refused the old order may still be working, so a new one would double it;
    // the list must hold the cancel alone.
    EXPECT_EQ(g_calls, std::vector<std::string>{"cancel L9"});
    EXPECT_EQ(boxes_.back(), "由于撤单不成功，所以无法改单！");
    g_calls.clear();
    run("4045", "0", GoodCancel, &enabled);
    EXPECT_FALSE(enabled);
    // The order of the entries matters: cancel first, then the new order with the changed 3 lots
    // and the original price 300.00.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cancel L9", "order Au(T+D) 300.00 3 4045 0"}));
    run("4041", "4", GoodCancel, &enabled);  // a market instruction changes lots only
    EXPECT_FALSE(enabled);
}

int CancelThenQuit(const std::string& no) {
    g_calls.push_back("cancel " + no);
    ui::PostQuitMessage(7);  // the program is asked to end during the wait
    return 0;
}

TEST_F(OrderPagesTest, AQuitDuringTheWaitAfterTheCancelStillEndsTheProgram) {
    RestoreModifySenders restore;
    CModifyOrderDlg::sendOrder = RecordOrder;
    CModifyOrderDlg::sendCancel = CancelThenQuit;
    // Long enough to measure, so a wait cut short by the quit message would show in the elapsed
    // time.
    CModifyOrderDlg::waitMs = 200;
    g_calls.clear();
    CModifyOrderDlg dlg;
    dlg.SetOrder("L9", "4041", "Au(T+D)", "300.00", "2", "0");
    shell::InputScript script;
    script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }).Then([&] {
        dlg.PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    script.Start();
    const auto start = std::chrono::steady_clock::now();
    dlg.DoModal();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // The new order still goes out after the whole wait, and the quit waits for the main loop.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cancel L9", "order Au(T+D) 300.00 2 4041 0"}));
    ui::MSG msg;
    // Removing the message proves that the dialog left the quit in the queue, and also keeps it
    // from ending the message loop of a later test.
    ASSERT_TRUE(ui::PeekMessage(&msg, 0, ui::WM_QUIT, ui::WM_QUIT, ui::PM_REMOVE));
    // The exit code given to PostQuitMessage must survive the wait unchanged.
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(StorageSale, LotsFromTheAvailableAmount) {
    // Only whole lots count: 2500 / 1000 is 2.5 and gives 2, while 999 does not fill one lot and
    // gives 0.
    EXPECT_EQ(StorageSaleLots(2500, 1000), 2);
    EXPECT_EQ(StorageSaleLots(999, 1000), 0);
    // The result is -1 and not 0, so a caller can tell an unusable unit from too small an amount.
    EXPECT_EQ(StorageSaleLots(2500, 0.5), -1);  // a unit below one sells nothing
}

}  // namespace
}  // namespace trading::orders
