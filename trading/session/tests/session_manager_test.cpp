// The session manager against the test trading server: the request path (header, serial,
// transaction table, failures, simulation, log), the session transactions (authentication,
// login, logout, password reset), the user options and the helper operations.
#include "trading/session_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "base/path.h"
#include "base/profile.h"
#include "session_manager_doubles.h"
#include "session_test_support.h"
#include "trading/log_writer.h"
#include "trading/login_transactions.h"
#include "trading/session_helpers.h"
#include "trading/trade_messages.h"
#include "trading/user_options.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

using namespace session_test;
using trade_server::Fault;
using trade_server::FaultDesc;
using trade_server::ListText;
using trade_server::Port;
using trade_server::Reply;
using trade_server::Request;
using trade_server::TableText;
using trade_server::TradeServer;
using trading::CTraderCpMgr;

// Program paths are written with backslashes, so they are turned into the host's form before the
// file is opened.
std::string ReadNative(const std::string& winPath) {
    std::string native;
    base::NativePath(winPath, &native);
    return ReadFileBytes(native);
}

// The result of remove is not looked at, so a file that does not exist counts as removed.
void RemoveProgramFile(const std::string& name) {
    std::string native;
    base::NativePath(ProgramPath(name), &native);
    std::remove(native.c_str());
}

// Runs a real manager, transport, log and delay handler against a scripted server, with doubles
// where the shell would be. SetUp rebuilds the files, the server and the manager for each test,
// and the helpers below bring the manager as far as a test needs it.
class SessionManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body but not TearDown, which is why TearDown
        // checks server_ before it stops it.
        ASSERT_TRUE(Keys().ok) << "the openssl command is needed for the key material";
        // The tests share one program folder; what an earlier one saved there would otherwise be
        // read as this one's settings.
        for (const char* f : {"ServerData.ini", "config_user.ini", "C001.ini", "Update.ini"})
            RemoveProgramFile(f);
        // Written anew for each test, which also undoes a section or key that an earlier test
        // deleted or added.
        WriteConfig("");
        server_ = std::make_unique<TradeServer>(ServerKeys());
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        ScriptMainRoad();

        // The process id in the folder and the test's name as the third argument keep one test's
        // log apart from another's, so a search in LogText does not find foreign lines.
        log_.Configure(ProgramPath("log\\" + std::to_string(::getpid()) + "\\"), 2,
                       ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0);
        log_.Start();
        // The services are raw pointers to members of the fixture: the fixture keeps the
        // ownership, and these members have to outlive the manager.
        trading::SessionManagerServices services;
        services.comm = &comm_;
        services.log = &log_;
        services.settings = &settings_;
        services.prompts = &prompts_;
        services.hooks = &hooks_;
        services.delayHandler = &delay_;
        mgr_ = std::make_unique<CTraderCpMgr>(services);
    }

    // The transport ends while the manager still exists, then the manager goes, and the server
    // stops last. A test that has already torn down the first two may still come here: resetting
    // the empty mgr_ does nothing.
    void TearDown() override {
        comm_.Finish();
        mgr_.reset();
        if (server_) server_->Stop();
    }

    // The extra text follows directly after the [LOGIN] keys, so it can add keys to that section
    // or open one of its own.
    void WriteConfig(const std::string& extra) {
        WriteConfigIni("[LOGIN]\nnet_agent=AG1\nbank_no=B09\nnet_envionment=WAN\n" + extra);
    }

    // Sets the answers for an ordinary session. A test that needs another answer calls On again
    // for the same code, as the tests of the 8001 and 9030 replies do.
    void ScriptMainRoad() {
        // Transactions that answer with the common head only.
        for (const char* code : {"4061", "8002", "3099", "1005", "1001", "1002", "1004"})
            server_->On(code, [](const Request&) { return Reply(); });
        // The handler captures the fixture, so needChangePwd_ is read when the login arrives and a
        // test can still change it after SetUp.
        server_->On("8001", [this](const Request& r) {
            Reply reply;
            // Accepts only the session id the server currently hands out. A login that carried the
            // id of an earlier session would be refused with EXC00002.
            if (r.Param("session_id") != server_->sessionId()) {
                reply.rspCode = "EXC00002";
                reply.rspMsg = "会话无效";
                return reply;
            }
            reply.rspMsg = "登录成功";
            // Several values are picked to show up later: need_change_email comes back through
            // UserLogin's flag, branch_id in the header of later requests, and the order of the
            // two menu rows in bankTransferMenu.
            reply.Add("oper_flag", "1")
                .Add("user_id", r.Param("user_id"))
                .Add("user_name", "测试客户")
                .Add("branch_id", "B0001")
                .Add("exch_date", "20240102")
                .Add("last_exch_date", "20231229")
                .Add("version", "1.0.0")
                .Add("m_sys_stat", "2")
                .Add("need_change_pwd", needChangePwd_)
                .Add("need_change_email", "1")
                .Add("auto_entry_menu_id", "M000000")
                .Add("alm_menu_info", ListText({{"M030100", "a"}, {"M030000", "b"}}))
                .Add("alm_prod_code_list", ListText({{"Au(T+D)", "黄金延期", "1", "AU", "0.01",
                                                      "10", "0", "1", "1", "1000", "02", "G1"}}))
                .Add("alm_variety_list", ListText({{"AU", "黄金", "Au", "1", "1", "1", "g", "0"}}))
                .Add("alm_code_table_list", ListText({{"exch_code", "4041", "开多"}}));
            return reply;
        });
        server_->On("2040", [](const Request&) {
            Reply reply;
            reply.Add("alm_b_fare_list",
                      ListText({{"Au(T+D)", "x", "101", "y", "1", "", "0.001"}}));
            return reply;
        });
        // Echoes the id that was asked for and gives 900, a value unlike the defaults the tests
        // pass, so an answer can be told from a default.
        server_->On("9030", [](const Request& r) {
            Reply reply;
            reply.Add("htm_para_info",
                      TableText({{{"para_id", r.Param("para_id")}, {"para_value", "900"}}}));
            return reply;
        });
        server_->On("1020", [](const Request&) {
            Reply reply;
            reply.Add("c_acct_no", "C001").Add("f_curr_bal", "100000.00");
            return reply;
        });
        // Sends back the client's own serial number and a fixed local number, L0001, which the
        // cancel tests then refer to.
        server_->On("4041", [](const Request& r) {
            Reply reply;
            reply.Add("client_serial_no", r.Param("client_serial_no"))
                .Add("local_order_no", "L0001");
            return reply;
        });
    }

    // Loads the net settings afresh and then authenticates against the server's own port. The load
    // is checked with EXPECT, so a failure is recorded and the manager's result is still returned
    // to the caller.
    int Authenticate(const std::string& password = "secret") {
        EXPECT_EQ(mgr_->LoadNetSettings(), 0);
        return mgr_->Authenticate("C001", password, "127.0.0.1", server_->port(Port::kAuth), "1",
                                  false);
    }

    // Drops the e-mail flag, for tests that look at the result alone.
    int Login() {
        bool email = false;
        return mgr_->UserLogin(email, "1");
    }

    // The transport points exist (unconnected) without a server: for simulation.
    void OpenPointsWithoutServer() {
        // Simulated tests skip the authentication, so the points that it would otherwise lead to
        // are opened here by hand, after the settings are loaded and around the binding of the
        // codes.
        ASSERT_EQ(mgr_->LoadNetSettings(), 0);
        comm_.OpenAuthPoint("127.0.0.1", "1");
        mgr_->BindTranCodes();
        comm_.OpenTransPoints();
        comm_.OpenQueryPoint();
    }

    std::string LogText() {
        // Log lines reach the file some time after they are handed over; reading without this wait
        // could miss the last ones. It gives up after 3000 ms.
        log_.WaitUntilWritten(3000);
        return ReadNative(log_.CurrentFilePath());
    }

    // The order of the members matters: settings_ takes a reference to env_, so env_ is built
    // first, and mgr_ comes after the objects it points to, so it is destroyed before them.
    TestEnv env_;
    TestNotifier notifier_;
    TestSettings settings_{env_};
    TestPrompts prompts_;
    TestHooks hooks_;
    trading::CMyLogEx log_;
    trading::CDelayReqHandler delay_;
    trading::CCommHandler comm_;
    std::unique_ptr<TradeServer> server_;
    std::unique_ptr<CTraderCpMgr> mgr_;
    std::string needChangePwd_ = "0";
};

// ---- the main road -----------------------------------------------------------------------

TEST_F(SessionManagerTest, MainRoadAuthenticatesLogsInTradesAndLogsOut) {
    ASSERT_EQ(Authenticate(), 0);
    auto auth = server_->RequestsOf("8006");
    ASSERT_EQ(auth.size(), 1u);
    // The password travels as its MD5 text, not as typed.
    EXPECT_EQ(auth[0].Param("user_pwd"), trading::Md5Text("secret", false));
    EXPECT_EQ(auth[0].Param("net_agent"), "AG1");
    EXPECT_EQ(auth[0].Param("bank_no"), "B09");
    EXPECT_EQ(auth[0].Param("isSign"), "0");
    // The authentication changes the header: LoadNetSettings leaves "01" in kind27 and "1" in
    // kind30, and the request goes out with "03" and "2".
    EXPECT_EQ(auth[0].kind27, "03");
    EXPECT_EQ(auth[0].kind30, "2");
    EXPECT_EQ(auth[0].userId, "C001");
    EXPECT_EQ(settings_.Session().sessionId, server_->sessionId());
    EXPECT_EQ(comm_.ServerCount(), 1);

    bool email = false;
    ASSERT_EQ(mgr_->UserLogin(email, "1"), 0);
    // True because the scripted reply has need_change_email set to 1; the result 0 above means
    // that no password change is asked for.
    EXPECT_TRUE(email);
    EXPECT_TRUE(mgr_->IsLoggedIn());
    const trading::SessionValues v = settings_.Session();
    EXPECT_EQ(v.exchDate, "20240102");
    EXPECT_EQ(v.userName, "测试客户");
    EXPECT_EQ(v.bankTransferMenu, 0);  // "M030100" came first
    EXPECT_TRUE(v.serverPreOrder);
    EXPECT_EQ(mgr_->HeaderBranchId(), "B0001");
    // Reference and customer data.
    ASSERT_TRUE(mgr_->Refs().FindProd("Au(T+D)").has_value());
    EXPECT_TRUE(mgr_->Refs().FindVariety("AU").has_value());
    EXPECT_EQ(
        mgr_->Data().Read([](const trading::CSessionData& d) { return d.fareLists.branch.size(); }),
        1u);
    // The server's 900 wins over the 700 passed here as the default.
    EXPECT_EQ(mgr_->GetParaValue("BroadcastDelayActionTime", "700"), "900");
    // The login has handed the same parameter to the delay handler, which decides how long account
    // refreshes are held back.
    EXPECT_EQ(delay_.Delay(), 900u);
    EXPECT_EQ(hooks_.stopPL, 1);
    EXPECT_EQ(hooks_.autoSend, 1);
    EXPECT_EQ(settings_.optionLoads, 1);
    // The login writes the customer code into the user's own ini file.
    EXPECT_EQ(base::ProfileFile(ProgramPath("C001.ini")).GetString("Display", "cust_code"), "C001");
    // Requests after the login carry the login's branch in the header.
    auto fares = server_->RequestsOf("2040");
    ASSERT_EQ(fares.size(), 1u);
    // The header had a blank branch before the login, so B0001 can only come from the login's
    // reply.
    EXPECT_EQ(fares[0].branchId, "B0001");

    trading::Rsp1020CustInfo cust;
    trading::Req1020CustInfo custReq;
    custReq.qry_cust_info = "1";
    custReq.qry_fund = "1";
    ASSERT_EQ(mgr_->Calls().QueryCustInfo(cust, custReq, false), 0);
    // The reply fills the caller's struct and is also kept by the manager, where it is read back
    // here.
    EXPECT_EQ(mgr_->CustData().GetCustInfo().c_acct_no, "C001");

    // The push connection logs in by itself and may still be on its way when UserLogin returns. A
    // quotation pushed before that would have no receiver.
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    server_->Push("onRecvDeferQuotation",
                  {{"instID", "Au(T+D)"}, {"name", "黄金延期"}, {"last", "300.00"}});
    EXPECT_TRUE(WaitFor(
        [&] {
            auto q = mgr_->Data().FindQuotation("Au(T+D)");
            // Quotation prices are held as whole numbers at 100 to the unit, so the pushed
            // "300.00" reads as 30000.
            return q && q->last == 30000;
        },
        5000));

    EXPECT_EQ(mgr_->Calls().SendOrder("Au(T+D)", "300.00", "2", "4041", "0", false), 0);
    auto orders = server_->RequestsOf("4041");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].Param("prod_code"), "Au(T+D)");
    // The scripted code table names 4041 as the opening buy, hence the side "b" in the request.
    EXPECT_EQ(orders[0].Param("bs"), "b");
    EXPECT_EQ(orders[0].Param("entr_amount"), "2");
    // The order number base counts on from the user id and the time.
    EXPECT_EQ(orders[0].Param("client_serial_no").size(), mgr_->FormatOrderNoBase().size());

    EXPECT_EQ(mgr_->Calls().SendCancel("L0001"), 0);
    auto cancels = server_->RequestsOf("4061");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].Param("cancel_order_no"), "L0001");

    EXPECT_EQ(mgr_->Logout(), 0);
    EXPECT_FALSE(mgr_->IsLoggedIn());
    auto logout = server_->RequestsOf("8002");
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].Param("user_type"), "1");
    EXPECT_EQ(logout[0].Param("session_id"), server_->sessionId());
    // The whole road must run without a message to the user.
    EXPECT_TRUE(prompts_.Shown().empty());
}

// A trade list window: notes the local order number of each order, deal and cancel notice while
// its record is valid (the I/O thread waits meanwhile).
class TradeListProbe : public ui::Window {
  public:
    std::mutex mutex;
    std::vector<std::pair<ui::UINT, std::string>> got;
    // Turns a notice into a short key while the record can still be read: "L0001/p/2" is an order
    // with status p and 2 lots left, "L0001/4041/1" a deal of 1 lot, "L0001/2" a cancel of 2 lots.
    // The text is a copy, so it stays usable after the return. Other messages go on to the base
    // class.
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        std::string key;
        if (m == trading::kMsgDeferOrder) {
            const auto* o = ui::UnpackPtr<const trading::DeferOrderInfo>(w);
            key = o->localOrderNo + "/" + o->status + "/" + std::to_string(o->remainAmount);
        } else if (m == trading::kMsgDeferMatch) {
            const auto* d = ui::UnpackPtr<const trading::DeferMatchInfo>(w);
            key = d->localOrderNo + "/" + d->exchCode + "/" + std::to_string(d->volume);
        } else if (m == trading::kMsgDeferCancel) {
            const auto* c = ui::UnpackPtr<const trading::OrderCancelInfo>(w);
            key = c->localOrderNo + "/" + std::to_string(c->remainAmount);
        } else {
            return Window::WindowProc(m, w, l);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            got.emplace_back(m, key);
        }
        return 0;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return got.size();
    }
};

// Follows one order through the pushes and compares two results of the same events: the records in
// the session data, and the exact order of notices at a registered window. The notices need this
// thread to pump messages, so the waits pump and do not merely sleep.
TEST_F(SessionManagerTest, MainRoadOrderAndCancelComeBackAsPushes) {
    ui::test::InitHeadless();
    // The server reports orders by push and matches 1 lot of an order at once.
    server_->SetOrderPushes({true, 1});
    TradeListProbe list;
    ASSERT_TRUE(list.CreateEx(0, nullptr, "trade list", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
    // Registered before the login, so the window is known before the first order push can arrive.
    mgr_->RegisterTradeKinds(list.m_hWnd, true);
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));

    // An opening buy of 3 lots, of which the server matches 1 at once.
    ASSERT_EQ(mgr_->Calls().SendOrder("Au(T+D)", "300.00", "3", "4041", "0", false), 0);
    // One order gives three notices: the order accepted, the deal, and the order again with its
    // new remainder.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return list.Count() >= 3; }, 5000));
    auto order = mgr_->Data().Read([](const trading::CSessionData& d) {
        // An order that is missing gives an empty record, so the checks below fail with readable
        // values and the end iterator is not dereferenced.
        auto it = d.orders.deferOrders.find("L0001");
        return it == d.orders.deferOrders.end() ? trading::DeferOrderInfo() : it->second;
    });
    EXPECT_EQ(order.orderNo, "E00000001");
    EXPECT_EQ(order.instID, "Au(T+D)");
    EXPECT_EQ(order.amount, 3);
    // 3 lots ordered less 1 matched leaves 2, and the status has moved from "o" to "p".
    EXPECT_EQ(order.remainAmount, 2);
    EXPECT_EQ(order.status, "p");
    EXPECT_EQ(order.buyOrSell, "b");
    EXPECT_EQ(order.offSetFlag, "0");
    EXPECT_DOUBLE_EQ(order.price, 300.0);
    auto deals =
        mgr_->Data().Read([](const trading::CSessionData& d) { return d.orders.deferMatches; });
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals.begin()->second.matchNo, "M00000001");
    EXPECT_EQ(deals.begin()->second.exchCode, "4041");
    EXPECT_EQ(deals.begin()->second.volume, 1);

    ASSERT_EQ(mgr_->Calls().SendCancel("L0001"), 0);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return list.Count() >= 4; }, 5000));
    auto cancels =
        mgr_->Data().Read([](const trading::CSessionData& d) { return d.orders.otherCancels; });
    // Asserted first because the operator[] below would add an empty entry for a missing key.
    ASSERT_EQ(cancels.count("L0001"), 1u);
    // The cancel covers the 2 lots still open, not the 3 ordered.
    EXPECT_EQ(cancels["L0001"].remainAmount, 2);
    EXPECT_EQ(mgr_->Data().Read([](const trading::CSessionData& d) {
        return d.orders.deferOrders.at("L0001").status;
    }),
              "d");

    // A second cancel of the same order brings no second report.
    ASSERT_EQ(mgr_->Calls().SendCancel("L0001"), 0);
    // Leaves 300 ms for an unwanted second report to arrive; the full comparison below would then
    // show a fifth entry.
    ui::test::PumpUntilIdle(300);
    using Got = std::vector<std::pair<ui::UINT, std::string>>;
    EXPECT_EQ(list.got, (Got{{trading::kMsgDeferOrder, "L0001/o/3"},
                             {trading::kMsgDeferMatch, "L0001/4041/1"},
                             {trading::kMsgDeferOrder, "L0001/p/2"},
                             {trading::kMsgDeferCancel, "L0001/2"}}));
    // The handle is taken out of the registry before the window is destroyed, so no later notice
    // is addressed to a window that is gone.
    mgr_->RegisterTradeKinds(list.m_hWnd, false);
    EXPECT_EQ(mgr_->Logout(), 0);
    list.DestroyWindow();
    ui::test::PumpUntilIdle(200);  // the layer's deferred deletions
}

// Result 1 stands for a login that worked but wants a new password. CheckPassword compares with
// the password of the last authentication, so "pw1" gives 0 and "pw2" gives -1.
TEST_F(SessionManagerTest, LoginAsksToChangeThePasswordAndChecksIt) {
    needChangePwd_ = "1";
    ASSERT_EQ(Authenticate("pw1"), 0);
    EXPECT_EQ(Login(), 1);
    EXPECT_EQ(mgr_->CheckPassword("pw1"), 0);
    EXPECT_EQ(mgr_->CheckPassword("pw2"), -1);
}

// The header fields have a fixed width and are reused. The authentication writes the 8 characters
// of C0012345 and the login's reply then brings C1, so the rest of the old id has to be
// overwritten with zero bytes.
TEST_F(SessionManagerTest, ShorterReplyUserIdLeavesNoStaleBytesInTheHeader) {
    server_->On("8001", [](const Request&) {
        Reply reply;
        reply.Add("user_id", "C1").Add("branch_id", "B1");
        return reply;
    });
    ASSERT_EQ(mgr_->LoadNetSettings(), 0);
    // With false the serial is read without counting on, so the next request, the authentication,
    // must carry this value plus one.
    const uint64_t start = trading::ParseHex64(mgr_->NextSerialNo(false));
    ASSERT_EQ(
        mgr_->Authenticate("C0012345", "pw", "127.0.0.1", server_->port(Port::kAuth), "1", false),
        0);
    char first[16];
    std::snprintf(first, sizeof first, "%08llx", static_cast<unsigned long long>(start + 1));
    EXPECT_EQ(server_->RequestsOf("8006").at(0).serial, first);
    ASSERT_EQ(Login(), 0);
    // The authentication's header values stay for the session.
    EXPECT_EQ(server_->RequestsOf("8001").at(0).kind27, "03");
    const trading::tagReqHead h = mgr_->Header();
    // Compares all 10 bytes of the field. A plain C string comparison would stop at the first zero
    // and miss what is left behind it.
    EXPECT_EQ(std::string(h.user_id, 10), std::string("C1") + std::string(8, '\0'));
    EXPECT_EQ(std::string(h.branch_id, 12), std::string("B1") + std::string(10, '\0'));
    EXPECT_EQ(server_->RequestsOf("2040").at(0).userId, "C1");
}

// Without the IFYC section the push port cannot be opened. The server itself accepts the login,
// yet the manager reports -1 and stays logged out, because a session without pushes does not count
// as one.
TEST_F(SessionManagerTest, PushPortThatCannotBeOpenedFailsTheLogin) {
    base::ProfileFile(ProgramPath("Config.ini")).DeleteSection("IFYC");
    ASSERT_EQ(Authenticate(), 0);
    EXPECT_EQ(Login(), -1);
    EXPECT_FALSE(mgr_->IsLoggedIn());
    ASSERT_FALSE(prompts_.Shown().empty());
    EXPECT_EQ(prompts_.Shown().back().first, "打开广播端口失败！");
}

// Logs in, out and in again under another session. The second round must use the new session id
// and a new push connection, and nothing of the first may remain in use.
TEST_F(SessionManagerTest, ReloginReplacesThePushConnection) {
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    ASSERT_EQ(mgr_->Logout(), 0);
    // From here on the server hands out SID2, and the scripted 8001 refuses a login with any other
    // id.
    server_->SetSession("SID2", "KEY2");
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    EXPECT_EQ(settings_.Session().sessionId, "SID2");
    EXPECT_EQ(server_->RequestsOf("8001").back().Param("session_id"), "SID2");
    // The server counts push logins from its start, so the second connection makes the count 2.
    ASSERT_TRUE(server_->WaitForPushLogins(2, 5000));
    // An instrument not pushed before, so finding it proves that the new connection delivers.
    server_->Push("onRecvDeferQuotation", {{"instID", "Ag(T+D)"}, {"name", "n"}, {"last", "1.00"}});
    EXPECT_TRUE(WaitFor([&] { return mgr_->Data().FindQuotation("Ag(T+D)").has_value(); }, 5000));
    EXPECT_EQ(delay_.Delay(), 900u);
}

// ---- the delayed account refresh ----------------------------------------------------------

// The flags of a 1020 request: funds, deferred positions, storage, customer data, surplus.
std::string RefreshFlags(const Request& r) {
    // The answer reads by position: "11110" asks for everything but the surplus, "11100" leaves
    // out the customer data as well.
    std::string flags;
    for (const char* key : {"qry_fund", "qry_defer", "qry_storage", "qry_cust_info", "qry_surplus"})
        flags += r.Param(key);
    return flags;
}

int64_t MsBetween(std::chrono::steady_clock::time_point from,
                  std::chrono::steady_clock::time_point to) {
    // The cast cuts off fractions of a millisecond, so a time just under a limit reads one lower.
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The server answers `delay` for the refresh delay, 900 for every other parameter.
void AnswerRefreshDelay(TradeServer& server, std::string delay) {
    // The delay is captured by value because the handler stays with the server after this function
    // has returned.
    server.On("9030", [delay](const Request& r) {
        const std::string id = r.Param("para_id");
        Reply reply;
        reply.Add("htm_para_info",
                  TableText({{{"para_id", id},
                              {"para_value", id == "BroadcastDelayActionTime" ? delay : "900"}}}));
        return reply;
    });
}

// The login plans one refresh of the account and sends it after the delay the server gave. The
// time runs from the arrival of the delay parameter's request to that of the 1020 request, both
// taken at the server.
TEST_F(SessionManagerTest, LoginRefreshesTheWholeAccountOnceAfterTheDelay) {
    AnswerRefreshDelay(*server_, "2000");
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    ASSERT_TRUE(server_->WaitForRequestsOf("1020", 1, 8000));
    const auto paras = server_->RequestsOf("9030");
    ASSERT_FALSE(paras.empty());
    // The delay is the last parameter the login asks for, so its request marks the start of the
    // measured time.
    EXPECT_EQ(paras.back().Param("para_id"), "BroadcastDelayActionTime");
    const Request refresh = server_->RequestsOf("1020").front();
    const int64_t after = MsBetween(paras.back().received, refresh.received);
    // 50 ms less than the delay of 2000 is allowed for the two clock readings, and up to 4000 for
    // a slow machine.
    EXPECT_GE(after, 1950);
    EXPECT_LT(after, 4000);
    EXPECT_EQ(RefreshFlags(refresh), "11110");
    EXPECT_EQ(refresh.Param("qry_forward"), "0");
    EXPECT_EQ(refresh.Param("qry_large"), "1");
    EXPECT_EQ(refresh.Param("acct_no"), settings_.AccountId());
    EXPECT_TRUE(WaitFor([&] { return mgr_->CustData().GetCustInfo().c_acct_no == "C001"; }, 3000));
    // One refresh for the login, however long one waits.
    EXPECT_FALSE(server_->WaitForRequestsOf("1020", 2, 2500));
}

// A deal does not cause a query of its own: it marks what has to be refreshed, and what is marked
// within the delay goes out in one request.
TEST_F(SessionManagerTest, DealsWithinTheDelayGiveOneMergedRefresh) {
    AnswerRefreshDelay(*server_, "700");
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    // The login's own refresh has to be over first; otherwise the deals below would be merged into
    // it and the count would not reach 2.
    ASSERT_TRUE(server_->WaitForRequestsOf("1020", 1, 5000));  // the login's
    ASSERT_EQ(delay_.Delay(), 700u);

    // Taken before the first push, so the measured time cannot come out shorter than the wait
    // really was.
    const auto pushed = std::chrono::steady_clock::now();
    server_->Push("onRecvRtnSpotMatch", {{"matchNo", "M1"},
                                         {"orderNo", "E1"},
                                         {"instID", "Au99.99"},
                                         {"volume", "1"},
                                         {"buyOrSell", "b"},
                                         {"price", "300.00"}});
    server_->Push("onRecvRtnDeferMatch", {{"matchNo", "M2"},
                                          {"orderNo", "E2"},
                                          {"instID", "Au(T+D)"},
                                          {"volume", "1"},
                                          {"buyOrSell", "s"},
                                          {"offsetFlag", "0"},
                                          {"price", "300.00"}});
    ASSERT_TRUE(server_->WaitForRequestsOf("1020", 2, 5000));
    const Request merged = server_->RequestsOf("1020").back();
    // The two deals together ask for funds, deferred positions and storage, but not for the
    // customer data that the login's refresh includes.
    EXPECT_EQ(RefreshFlags(merged), "11100");
    EXPECT_GE(MsBetween(pushed, merged.received), 650);
    // Nearly three delays of 700 ms without a third request show that the two deals were merged.
    EXPECT_FALSE(server_->WaitForRequestsOf("1020", 3, 2000));

    // A new trading day asks for the whole account again.
    server_->Push("onSysInit", {{"old_exch_date", "20240102"}, {"new_exch_date", "20240103"}});
    ASSERT_TRUE(server_->WaitForRequestsOf("1020", 3, 5000));
    EXPECT_EQ(RefreshFlags(server_->RequestsOf("1020").back()), "11110");
}

// Without an authentication there is no point to send to: the login fails inside the manager and
// the server sees no request.
TEST_F(SessionManagerTest, LoginWithoutAuthenticationFails) {
    EXPECT_EQ(Login(), -1);
    EXPECT_TRUE(server_->RequestsOf("8001").empty());
}

// ---- refusals and failures ---------------------------------------------------------------

TEST_F(SessionManagerTest, AuthenticationRefusedOrDropped) {
    // Sets one refusal. The results keep the causes apart: -2 when the server refused and its
    // message was shown, 1000 when no usable answer came.
    server_->InjectFault("8006", FaultDesc{Fault::kRefuse, 1, "EXC00001", "密码错误"});
    EXPECT_EQ(Authenticate(), -2);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0], std::make_pair(std::string("密码错误"), true));
    EXPECT_TRUE(settings_.Session().sessionId.empty());

    server_->InjectFault("8006", FaultDesc{Fault::kCloseWithoutReply, 1});
    EXPECT_EQ(Authenticate(), 1000);
    // A host that does not resolve is never connected to.
    EXPECT_EQ(mgr_->Authenticate("C001", "x", "no-such-host.invalid", 1, "1", false), 1000);
    // Both faults are used up, and the same manager authenticates normally: the failures before
    // left nothing behind that blocks it.
    EXPECT_EQ(Authenticate(), 0);
}

TEST_F(SessionManagerTest, TooManySessionsAsksBeforeForcingOneOut) {
    struct Case {
        const char* online;
        const char* maximum;
        bool asks;
    };
    // The question comes when the sessions online reach the maximum: 3 of 3 asks, 2 of 3 does not.
    // A maximum of 0 sets no limit, so 5 online passes without a question.
    for (Case c : {Case{"3", "3", true}, Case{"2", "3", false}, Case{"5", "0", false}}) {
        server_->On("8006", [&](const Request&) {
            Reply reply;
            reply.Add("session_id", "S1").Add("session_key", "K1");
            reply.Add("htm_server_list", TableText({server_->OwnServerRow("A")}));
            reply.Add("htm_more_login_list", ListText({{c.online, c.maximum}}));
            return reply;
        });
        prompts_.asked.clear();
        // The user declines, so a case that asks must end with -3, while one that does not ask
        // still gives 0.
        prompts_.answer = false;
        EXPECT_EQ(Authenticate(), c.asks ? -3 : 0) << c.online << "/" << c.maximum;
        EXPECT_EQ(prompts_.asked.size(), c.asks ? 1u : 0u);
    }
}

// A refused login must leave no trace: no settings file is written and the manager is not logged
// in. The authentication stays valid, so trying again needs no new one.
TEST_F(SessionManagerTest, LoginRefusedKeepsTheSettingsFiles) {
    ASSERT_EQ(Authenticate(), 0);
    server_->InjectFault("8001", FaultDesc{Fault::kRefuse, 1, "EXC00009", "账户冻结"});
    EXPECT_EQ(Login(), -1);
    EXPECT_FALSE(mgr_->IsLoggedIn());
    ASSERT_FALSE(prompts_.Shown().empty());
    EXPECT_EQ(prompts_.Shown().back().first, "账户冻结");
    EXPECT_FALSE(base::ProfileFile(ProgramPath("config_user.ini")).Exists());
    // The session stays authenticated: the login may be tried again.
    EXPECT_EQ(Login(), 0);
}

// A dropped connection moves the manager to the next server in the list. The login is also sent
// again there; the risk query stays where it is.
TEST_F(SessionManagerTest, FailedTransportMovesToTheNextServerExceptForRiskDegree) {
    server_->SetServerList({server_->OwnServerRow("A"), server_->OwnServerRow("B")});
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(comm_.ServerCount(), 2);
    server_->InjectFault("8001", FaultDesc{Fault::kCloseWithoutReply, 1});
    EXPECT_EQ(Login(), 0);
    // The first 8001 was received and dropped, the second answered by the next server, which is
    // why the login as a whole gives 0.
    EXPECT_EQ(server_->RequestsOf("8001").size(), 2u);
    EXPECT_EQ(comm_.ServerPosition(), 1);

    server_->InjectFault("3099", FaultDesc{Fault::kCloseWithoutReply, 1});
    trading::Rsp3099RiskDegree risk;
    const int riskResult = trading::SendRequest(*mgr_, risk, trading::Req3099RiskDegree{}, "3099");
    EXPECT_NE(riskResult, 0);
    EXPECT_NE(riskResult, -2);  // a dropped reply never reads as "no connection point"
    EXPECT_EQ(risk.rsp_code, "CON00001");
    EXPECT_EQ(risk.rsp_msg, "连接服务器失败");
    // Still 1: a failed 3099 does not move the session to another server.
    EXPECT_EQ(comm_.ServerPosition(), 1);

    server_->InjectFault("9030", FaultDesc{Fault::kCloseWithoutReply, 1});
    trading::Rsp9030Para para;
    EXPECT_NE(trading::SendRequest(*mgr_, para, trading::Req9030Para{}, "9030"), 0);
    // From position 1 of 2 servers the next one is 0 again. The request itself still reports its
    // failure to the caller.
    EXPECT_EQ(comm_.ServerPosition(), 0);
    EXPECT_NE(LogText().find("9030 CON00001"), std::string::npos);
}

// The result depends on whether the server got to answer. With a dropped connection Logout gives
// -1 and the session goes on; with a refusal the answer did come, so it gives 0 and the session
// ends.
TEST_F(SessionManagerTest, LogoutThatCannotBeSentKeepsTheSession) {
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    server_->InjectFault("8002", FaultDesc{Fault::kCloseWithoutReply, 1});
    EXPECT_EQ(mgr_->Logout(), -1);
    EXPECT_TRUE(mgr_->IsLoggedIn());
    EXPECT_NE(LogText().find("请求退出失败 连接服务器失败"), std::string::npos);
    // A refused logout still went out.
    server_->InjectFault("8002", FaultDesc{Fault::kRefuse, 1});
    EXPECT_EQ(mgr_->Logout(), 0);
    EXPECT_FALSE(mgr_->IsLoggedIn());
}

// Needs the net settings but no authentication, since the customer has no valid password yet. The
// results are 0 for done, -2 for a refusal by the server and -1 when no answer came.
TEST_F(SessionManagerTest, PasswordResetRunsOnTheAuthenticationServer) {
    ASSERT_EQ(mgr_->LoadNetSettings(), 0);
    server_->On("2202", [](const Request& r) {
        Reply reply;
        if (r.Param("code_value") != "1234")
            reply.rspCode = "EXC00003", reply.rspMsg = "验证码错误";
        reply.Add("serial_no", "R1");
        return reply;
    });
    trading::Req2202ResetPwd req;
    req.code_value = "1234";
    trading::Rsp2202ResetPwd rsp;
    EXPECT_EQ(mgr_->ResetPassword("C001", "127.0.0.1", server_->port(Port::kAuth), req, rsp), 0);
    EXPECT_EQ(rsp.serial_no, "R1");
    ASSERT_EQ(server_->RequestsOf("2202").size(), 1u);
    EXPECT_EQ(server_->RequestsOf("2202")[0].port, Port::kAuth);
    req.code_value = "9";
    EXPECT_EQ(mgr_->ResetPassword("C001", "127.0.0.1", server_->port(Port::kAuth), req, rsp), -2);
    server_->InjectFault("2202", FaultDesc{Fault::kCloseWithoutReply, 1});
    EXPECT_EQ(mgr_->ResetPassword("C001", "127.0.0.1", server_->port(Port::kAuth), req, rsp), -1);
    EXPECT_EQ(prompts_.Shown().back(), std::make_pair(std::string("请求异常!"), true));
}

// With DirectMode on, the three rows from Config.ini are used and the single row of the
// authentication's reply is not.
TEST_F(SessionManagerTest, DirectModeTakesTheServerListFromTheSettings) {
    base::ProfileFile config(ProgramPath("Config.ini"));
    config.WriteString("info", "DirectMode", "1");
    config.WriteString("info", "DirectModeInfo",
                       TableText({server_->OwnServerRow("D1"), server_->OwnServerRow("D2"),
                                  server_->OwnServerRow("D3")}));
    ASSERT_EQ(Authenticate(), 0);
    EXPECT_EQ(comm_.GetServerNames(), (std::vector<std::string>{"D1", "D2", "D3"}));
}

TEST_F(SessionManagerTest, ServerHostsAreResolvedUnlessAProxyIsSet) {
    ASSERT_EQ(mgr_->LoadNetSettings(), 0);
    // Names under .invalid never resolve, so the row holds one host that can be resolved and one
    // that cannot.
    const trading::HashtableMsg table(TableText(
        {{{"server_name", "A"}, {"trans_ip", "localhost"}, {"query_ip", "no-such-host.invalid"}}}));
    mgr_->LoadDirectMode(table);
    EXPECT_EQ(comm_.GetServer(0).at("trans_ip"), "127.0.0.1");
    // A host that fails to resolve becomes empty; the rest of the row is kept.
    EXPECT_EQ(comm_.GetServer(0).at("query_ip"), "");
    trading::ProxySettings proxy;
    proxy.type = trading::ProxyType::kSocks5;
    env_.SetProxy(proxy);
    mgr_->LoadDirectMode(table);
    // Still 1: loading the list replaces the old one and does not add to it.
    EXPECT_EQ(comm_.ServerCount(), 1);
    // With a proxy set the name is kept as it was given and not looked up on this machine.
    EXPECT_EQ(comm_.GetServer(0).at("trans_ip"), "localhost");
}

// The first call loses its reply and returns the default without keeping it, the second asks again
// and gets 900, the third is served from the cache. Three calls therefore make two requests.
TEST_F(SessionManagerTest, ParameterIsCachedOnlyAfterAnAnswer) {
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    // The login has asked for parameters too; without this they would be counted below.
    server_->ClearRequests();
    server_->InjectFault("9030", FaultDesc{Fault::kCloseWithoutReply, 1});
    EXPECT_EQ(mgr_->GetParaValue("P1", "dflt"), "dflt");
    EXPECT_EQ(mgr_->GetParaValue("P1", "dflt"), "900");
    EXPECT_EQ(mgr_->GetParaValue("P1", "dflt"), "900");
    EXPECT_EQ(server_->RequestsOf("9030").size(), 2u);
}

// ---- the request path --------------------------------------------------------------------

TEST_F(SessionManagerTest, HeaderAfterLoadNetSettingsAndSerials) {
    ASSERT_EQ(mgr_->LoadNetSettings(), 0);
    const trading::tagReqHead h = mgr_->Header();
    EXPECT_EQ(std::string(h.flag18, 1), "1");
    EXPECT_EQ(std::string(h.kind27, 2), "01");
    // The length is given because the field holds a zero byte, at which a plain literal would end.
    EXPECT_EQ(std::string(h.kind30, 2), std::string("1\0", 2));
    EXPECT_EQ(std::string(h.branch_id, 12), std::string(12, ' '));
    EXPECT_EQ(std::string(h.spare62, 10), std::string(10, ' '));
    const std::string start = mgr_->NextSerialNo(false);
    ASSERT_EQ(start.size(), 8u);
    // A first digit below f leaves room to count: from at most efffffff there are at least
    // 0x10000000 steps, about 268 million, before eight hex digits overflow.
    EXPECT_NE(start[0], 'f');
    const uint64_t value = trading::ParseHex64(start);
    char next[16];
    std::snprintf(next, sizeof next, "%08llx", static_cast<unsigned long long>(value + 1));
    // With false the serial is read as it stands; with true it is raised first and then returned.
    EXPECT_EQ(mgr_->NextSerialNo(true), next);

    // Without Config.ini nothing is prepared and the header stays as it was.
    RemoveProgramFile("Config.ini");
    // The failed load must not touch the header that the earlier one prepared.
    EXPECT_EQ(mgr_->LoadNetSettings(), -1);
    EXPECT_EQ(std::string(mgr_->Header().kind27, 2), "01");

    EXPECT_EQ(trading::ParseHex64("A3F09C1"), 0xA3F09C1u);
    // One character that is not a hex digit spoils the whole text and gives all bits set, not the
    // part read before it.
    EXPECT_EQ(trading::ParseHex64("12g4"), ~uint64_t(0));
    // The text is random, so one draw proves little. Were all sixteen digits equally likely, fifty
    // draws would miss f in about 4 runs of 100.
    for (int i = 0; i < 50; ++i) EXPECT_NE(trading::RandomHexText(8)[0], 'f');
}

// A code that is not in the transaction table gives -2 before anything is sent or logged, and the
// caller's response keeps its old content. The code is written to the header all the same, as the
// checks of "12" show.
TEST_F(SessionManagerTest, CodesOutsideTheTableAreNotSentNorLogged) {
    ASSERT_EQ(Authenticate(), 0);
    trading::RspCommon rsp;
    rsp.rsp_code = "unchanged";
    EXPECT_EQ(trading::SendRequest(*mgr_, rsp, trading::Req8002Logout{}, "8030"), -2);
    EXPECT_EQ(rsp.rsp_code, "unchanged");
    // A short code is padded with zero bytes; an empty one keeps the previous code.
    EXPECT_EQ(trading::SendRequest(*mgr_, rsp, trading::Req8002Logout{}, "12"), -2);
    EXPECT_EQ(std::string(mgr_->Header().tran_code, 4), std::string("12\0\0", 4));
    EXPECT_EQ(trading::SendRequest(*mgr_, rsp, trading::Req8002Logout{}, ""), -2);
    EXPECT_EQ(std::string(mgr_->Header().tran_code, 4), std::string("12\0\0", 4));
    EXPECT_TRUE(server_->RequestsOf("8030").empty());
    EXPECT_EQ(LogText().find("8030"), std::string::npos);
}

// Four threads send ten requests each through one shared header. If the code, the serial and the
// body were not put together as one step, a body would arrive under the other code or two requests
// would share a serial.
TEST_F(SessionManagerTest, ConcurrentRequestsKeepTheirOwnCodeAndSerial) {
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    server_->ClearRequests();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i) {
                // At the same i, neighbouring threads send different codes, so a mixed-up code
                // shows as a body without its own parameter.
                if ((t + i) % 2) {
                    trading::Req9030Para req;
                    req.para_id = "P";
                    trading::Rsp9030Para rsp;
                    trading::SendRequest(*mgr_, rsp, req, "9030");
                } else {
                    trading::Req1005VarietyInfo req;
                    req.prod_code = "X";
                    trading::Rsp1005VarietyInfo rsp;
                    trading::SendRequest(*mgr_, rsp, req, "1005");
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    auto requests = server_->Requests();
    // The login's account refresh may come in between.
    std::erase_if(requests, [](const Request& r) { return r.code == "1020"; });
    ASSERT_EQ(requests.size(), 40u);
    std::set<std::string> serials;
    for (const Request& r : requests) {
        serials.insert(r.serial);
        if (r.code == "9030") {
            EXPECT_TRUE(r.Has("para_id"));
        } else {
            EXPECT_EQ(r.code, "1005");
            EXPECT_TRUE(r.Has("prod_code"));
        }
    }
    EXPECT_EQ(serials.size(), 40u);
}

// Swaps the transport points 40 times under running requests, which must neither crash nor hang.
// Single requests may fail while their point is replaced, so the test asks for at least one answer
// and not for all.
TEST_F(SessionManagerTest, PointsReplacedWhileRequestsRun) {
    server_->SetServerList({server_->OwnServerRow("A"), server_->OwnServerRow("B")});
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&] {
            while (!stop) {
                trading::Rsp9030Para rsp;
                if (trading::SendRequest(*mgr_, rsp, trading::Req9030Para{}, "9030") == 0)
                    ++answered;
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        comm_.OpenTransPoints();
        comm_.SwitchToNextServer(-1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    // The senders use the manager and the counters of this frame, so they are joined before either
    // can go.
    for (auto& t : senders) t.join();
    EXPECT_GT(answered.load(), 0);
}

// Takes the manager down while quotations keep coming. The order is the point: the manager is told
// first, then the transport is finished, and the manager is destroyed last, when no push should
// reach it.
TEST_F(SessionManagerTest, ShutdownWhilePushesArrive) {
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        for (int i = 0; !stop; ++i)
            server_->Push("onRecvDeferQuotation",
                          {{"instID", "Au(T+D)"}, {"name", "n"}, {"last", std::to_string(i)}});
    });
    // Gives the pusher time to have quotations on their way when the shutdown begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mgr_->BeginShutdown();
    comm_.Finish();
    mgr_.reset();
    // The pusher is stopped after the manager is gone, so pushes go on through the whole shutdown.
    // It uses server_, which lives until TearDown, so it is joined here.
    stop = true;
    pusher.join();
}

// With printing on, the log shows the request's parameters, but the password's digest, the session
// key and the session id must not appear in it. The user id stays readable, so a line can still be
// matched to a customer.
TEST_F(SessionManagerTest, PrintedLogMasksSecrets) {
    env_.print = true;
    ASSERT_EQ(Authenticate("secret"), 0);
    ASSERT_EQ(Login(), 0);
    const std::string text = LogText();
    EXPECT_NE(text.find("8006 "), std::string::npos);
    EXPECT_NE(text.find("user_pwd=******"), std::string::npos);
    EXPECT_NE(text.find("user_id=C001#"), std::string::npos);
    EXPECT_EQ(text.find(trading::Md5Text("secret", false)), std::string::npos);
    EXPECT_EQ(text.find(server_->sessionKey()), std::string::npos);
    EXPECT_EQ(text.find(server_->sessionId()), std::string::npos);
    EXPECT_NE(text.find("客户C001登录成功"), std::string::npos);
}

// With printing off, an exchange leaves a note that it was sent and its response code, here
// 00000000.
TEST_F(SessionManagerTest, UnprintedLogShowsSendAndResponseCode) {
    ASSERT_EQ(Authenticate(), 0);
    const std::string text = LogText();
    EXPECT_NE(text.find("8006 发送报文"), std::string::npos);
    EXPECT_NE(text.find("8006 00000000"), std::string::npos);
}

// ---- simulation --------------------------------------------------------------------------

TEST_F(SessionManagerTest, SimulatedRepliesComeFromTheDataFile) {
    // The bodies are built with the packet class itself, so the file holds the form in which a
    // real reply would be parsed.
    trading::CPairPacket body;
    body.AddParameter("htm_para_info", "");
    body.AddParameter("para_value", "77");
    trading::CPairPacket page;
    page.AddParameter("page_count", "4");
    session_test::Run("mkdir -p '" + Keys().dir + "Simulate'");
    // Sections are named by transaction code, but a 6002 query is looked up by its query id,
    // QRY01. That section has no rsp_code, so its reply must come back with 00000000.
    WriteFileBytes(Keys().dir + "Simulate/data.ini",
                   "[9030]\nrsp_code=HJ000001\nrsp_body=" + body.BodyText() +
                       "\n[QRY01]\nrsp_body=" + page.BodyText() +
                       "\n[1005]\nrsp_body=" + body.BodyText() + "\n");
    settings_.simulate = true;
    OpenPointsWithoutServer();

    trading::Rsp9030Para para;
    EXPECT_EQ(trading::SendRequest(*mgr_, para, trading::Req9030Para{}, "9030"), 0);
    EXPECT_EQ(para.rsp_code, "HJ000001");
    EXPECT_EQ(para.para_value, "77");

    trading::Req6002Query query;
    query.query_id = "QRY01";
    trading::Rsp6002Query pageRsp;
    EXPECT_EQ(trading::SendRequest(*mgr_, pageRsp, query, "6002"), 0);
    EXPECT_EQ(pageRsp.rsp_code, "00000000");
    EXPECT_EQ(pageRsp.page_count, 4);

    trading::Rsp1020CustInfo none;  // no section: success, empty body
    EXPECT_EQ(trading::SendRequest(*mgr_, none, trading::Req1020CustInfo{}, "1020"), 0);
    EXPECT_EQ(none.rsp_code, "00000000");
    EXPECT_TRUE(none.c_acct_no.empty());
    // The server is running, so an empty list proves that no simulated request went out.
    EXPECT_TRUE(server_->Requests().empty());
}

// ---- the paged query ---------------------------------------------------------------------

TEST_F(SessionManagerTest, PagedQueryCarriesExtraParametersAndRetries) {
    server_->SetServerList({server_->OwnServerRow("A"), server_->OwnServerRow("B")});
    ASSERT_EQ(Authenticate(), 0);
    ASSERT_EQ(Login(), 0);
    server_->On("6002", [](const Request& r) {
        Reply reply;
        // Puts the extra parameter into the result list, so its way to the server and back can be
        // checked in the reply.
        reply.Add("page_count", "3").Add("alm_result", ListText({{r.Param("extra_key"), "v"}}));
        return reply;
    });
    // The first query is dropped. SendQuery must send it again at the next server, which gives two
    // requests for one call and still the result 0.
    server_->InjectFault("6002", FaultDesc{Fault::kCloseWithoutReply, 1});
    trading::tagReqHead head = mgr_->Header();
    trading::Req6002Query req;
    req.query_id = "Q1";
    // The caller fills in the branch itself, and the check of the second request shows that it
    // survives the retry.
    req.login_branch_id = mgr_->HeaderBranchId();
    trading::tagRspHead rspHead;
    trading::Rsp6002Query rsp;
    ASSERT_EQ(mgr_->SendQuery(head, req, rspHead, rsp, {{"extra_key", "E1"}}, 20), 0);
    EXPECT_EQ(rsp.page_count, 3);
    EXPECT_EQ(rsp.alm_result.GetStringEx(0, 0), "E1");
    auto sent = server_->RequestsOf("6002");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].port, Port::kQuery);
    EXPECT_EQ(sent[1].Param("login_branch_id"), "B0001");
}

// ---- pure helpers ------------------------------------------------------------------------

TEST(SessionLoginHelpers, VersionComparisonStopsAtTheFirstDifferentPart) {
    struct Case {
        const char* local;
        const char* server;
        bool newer;
    };
    // Parts are compared as numbers, so 1.10.0 is newer than 1.9.0 although it sorts before it as
    // text. An extra part counts as newer, 2.0.0 is decided at its first part, and an empty
    // version on either side gives false.
    for (Case c : {Case{"1.2.3", "1.3.0", true}, Case{"1.2", "1.2.1", true},
                   Case{"1.2.3", "1.2.3", false}, Case{"2.0.0", "1.5.0", false},
                   Case{"1.9.0", "1.10.0", true}, Case{"", "1.0", false}, Case{"1.0", "", false}}) {
        EXPECT_EQ(trading::IsNewerVersion(c.local, c.server, 3), c.newer)
            << c.local << " / " << c.server;
    }
}

// The digits of the user id are followed by day, hour, minute and second in two digits each. A12B3
// keeps 123, and 02 03 04 05 makes it 12302030405. With no digits in the id the leading zero of
// the day is lost as well.
TEST(SessionLoginHelpers, OrderNoBaseSkipsLettersOfTheUserId) {
    std::tm t{};
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(trading::OrderNoBaseOf("12345", t), 1234502030405ull);
    EXPECT_EQ(trading::OrderNoBaseOf("A12B3", t), 12302030405ull);
    EXPECT_EQ(trading::OrderNoBaseOf("abc", t), 2030405ull);
}

// Checks the login notice by adding one field after another: nothing gives no text, a message
// alone is shown under its heading, the last login's data takes its place, and an existing login
// is announced before the rest.
TEST(SessionLoginHelpers, NoticesDigestsAndUpdaterEntries) {
    trading::Rsp8001Login r;
    EXPECT_EQ(trading::SameUserNoticeText(r), "");
    r.more_login_msg = "M";
    EXPECT_EQ(trading::SameUserNoticeText(r), "多点登录用户登录记录：\n M");
    r.last_login_date = "20240101";
    r.last_login_time = "101010";
    r.last_lan_ip = "10.0.0.1";
    EXPECT_EQ(trading::SameUserNoticeText(r),
              "上次登录时间：20240101 101010\n上次登录IP地址：10.0.0.1\n");
    r.exist_login = "1";
    EXPECT_EQ(trading::SameUserNoticeText(r).find("您已有一个相同的用户登陆！"), 0u);

    EXPECT_EQ(trading::Md5Text("abc", false), "900150983cd24fb0d6963f7d28e17f72");
    // The short form is the middle of the long one: characters 9 to 24 of the 32.
    EXPECT_EQ(trading::Md5Text("abc", true), "3cd24fb0d6963f7d");
    EXPECT_EQ(trading::ResolveHost(""), "");
    EXPECT_EQ(trading::ResolveHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(trading::ResolveHost("no-such-host.invalid"), "");

    std::string program;
    std::string params;
    // Split at the first space: the program before it, the rest with its own spaces as the
    // parameters.
    EXPECT_TRUE(trading::SplitUpdaterEntry("Upd.exe -a b", program, params));
    EXPECT_EQ(program, "Upd.exe");
    EXPECT_EQ(params, "-a b");
    // An entry must be a bare file name. One with a folder, a drive or ".." is refused, with
    // either kind of slash.
    for (const char* bad : {"..\\x.exe", "../x", "sub/x.exe", "C:\\x.exe", ".."})
        EXPECT_FALSE(trading::SplitUpdaterEntry(bad, program, params)) << bad;
}

// The result is 1 when the updater was started and 0 when there is no entry or it is refused. The
// program's folder is put in front of the name, and a refused entry must not reach the hook at
// all.
TEST_F(SessionManagerTest, UpdaterStartsOnlyPlainProgramNames) {
    EXPECT_EQ(mgr_->StartUpdater(), 0);
    WriteFileBytes(Keys().dir + "Update.ini", "[Update]\nOstrel=Upd.exe /s\n");
    EXPECT_EQ(mgr_->StartUpdater(), 1);
    ASSERT_EQ(hooks_.started.size(), 1u);
    EXPECT_EQ(hooks_.started[0], base::ProgramFolder() + "Upd.exe|/s");
    WriteFileBytes(Keys().dir + "Update.ini", "[Update]\nOstrel=..\\..\\evil.exe\n");
    EXPECT_EQ(mgr_->StartUpdater(), 0);
    EXPECT_EQ(hooks_.started.size(), 1u);
}

TEST_F(SessionManagerTest, ServerVersionIsSaved) {
    // No login has run in this test, so the 1.0.0 found below does not come from the scripted
    // login reply.
    mgr_->SaveServerVersion("");
    base::ProfileFile config(ProgramPath("Config.ini"));
    EXPECT_EQ(config.GetString("Info", "HJ.ver_num"), "1.0.0");
    EXPECT_EQ(config.GetString("Info", "HJ.is_down_para"), "0");
}

// ---- user options ------------------------------------------------------------------------

TEST(UserOptions, FreshFileGivesTheDefaults) {
    // The file does not exist, so what follows are the built-in values: the confirmations and tips
    // are on, the sounds are empty.
    const trading::UserOptions o = trading::ReadUserOptions(ProgramPath("no-such-user.ini"));
    EXPECT_EQ(o.ScreenTimeout, 0);
    EXPECT_TRUE(o.OrderPosition);
    EXPECT_EQ(o.UIStyle, 0);
    EXPECT_TRUE(o.ConfirmOrder && o.AlwayShowBS5 && o.ChangeBS && o.OppCovConfirm);
    EXPECT_TRUE(o.ShowDeferMode && o.ChiCang && o.CovPosiConfirm && o.PreOrderConfirm);
    EXPECT_TRUE(o.AskOFCfm && o.CreatePreOrderTip && o.TipsAskSus && o.TipsAskFail);
    EXPECT_TRUE(o.TipsOrderMatch && o.TipsCancelSus && o.TipsCancelFail);
    EXPECT_TRUE(o.ChiCnag_Click);
    EXPECT_TRUE(o.ConfirmUnorder);
    EXPECT_TRUE(o.ShowCusInfo);
    EXPECT_TRUE(o.SoundAskSus.empty() && o.SoundCancelFail.empty());
}

// Similar keys are read by different rules, which existing user files rely on. The same 2 turns
// PreOrderConfirm on and ConfirmOrder off, and ChiCnag_Click is off at 1 though on when missing. A
// style that is not a number reads as 0.
TEST(UserOptions, EachFormReadsItsOwnWay) {
    Keys();
    WriteFileBytes(Keys().dir + "opts.ini",
                   "[Display]\nScreenTimeout=15\nUIStyle=abc\nShowCusInfo=0\n"
                   "[Order]\nPreOrderConfirm=2\nConfirmOrder=2\nChiCnag_Click=1\nAskOFCfm=0\n"
                   "SoundAskSus=ding.wav\n[OrderModify]\nConfirmUnorder=0\n");
    const trading::UserOptions o = trading::ReadUserOptions(ProgramPath("opts.ini"));
    EXPECT_EQ(o.ScreenTimeout, 15);
    EXPECT_EQ(o.UIStyle, 0);
    EXPECT_FALSE(o.ShowCusInfo);
    EXPECT_TRUE(o.PreOrderConfirm);
    EXPECT_FALSE(o.ConfirmOrder);
    EXPECT_FALSE(o.ChiCnag_Click);
    EXPECT_FALSE(o.AskOFCfm);
    EXPECT_FALSE(o.ConfirmUnorder);
    EXPECT_EQ(o.SoundAskSus, "ding.wav");
}

// ---- helper operations -------------------------------------------------------------------

TEST_F(SessionManagerTest, BankTransfersAreCountedOnce) {
    // A transfer is known by its serial number: the second S1 is turned down and changes neither
    // the list nor the balance.
    EXPECT_TRUE(mgr_->AddInOutRecord("S1", "100.00", false));
    EXPECT_FALSE(mgr_->AddInOutRecord("S1", "100.00", false));
    // With false the amount is an outflow and gets a minus sign, as 100.00 does above; one that
    // already has it stays as it is. With true the amount is kept positive.
    EXPECT_TRUE(mgr_->AddInOutRecord("S2", "-5", false));
    EXPECT_TRUE(mgr_->AddInOutRecord("S3", "20", true));
    EXPECT_EQ(mgr_->FormatInOutRecords(), "S1｜-100.00｜∧S2｜-5｜∧S3｜20｜∧");
    auto figures = mgr_->Data().Read([](const trading::CSessionData& d) {
        return std::make_pair(d.localBalance, d.localAvailable);
    });
    // -100 for S1, counted once, -5 for S2 and +20 for S3 make -85.
    EXPECT_DOUBLE_EQ(figures.first, -85.0);
    EXPECT_DOUBLE_EQ(figures.second, -85.0);
    trading::SessionValues v;
    v.userId = "C001";
    // The user and the trading day are saved in front of the records, so the session needs both
    // before SaveInOutRecords.
    v.exchDate = "20240102";
    settings_.SetSession(v);
    mgr_->SaveInOutRecords();
    EXPECT_EQ(base::ProfileFile(ProgramPath("ServerData.ini")).GetString("info", "InOutRecords"),
              "C001∧20240102∧S1｜-100.00｜∧S2｜-5｜∧S3｜20｜∧");
}

TEST_F(SessionManagerTest, WindowGroupsRegisterByMarket) {
    // A made-up handle is enough, because this test looks at the registry and sends nothing to the
    // window.
    const ui::HWND w = static_cast<ui::HWND>(0x1234);
    mgr_->RegisterOrderKinds(w, true, "01");
    auto& reg = mgr_->Windows();
    for (int k : {6, 7, 46}) EXPECT_EQ(reg.Handles(k).size(), 1u) << k;
    // Kind 4 is not among the kinds of market "01", so registering for one market must leave it
    // empty.
    EXPECT_TRUE(reg.Handles(4).empty());
    mgr_->RegisterTradeKinds(w, true);
    for (int k : trading::OrderKindsOf("")) EXPECT_EQ(reg.Handles(k).size(), 1u) << k;
    EXPECT_EQ(trading::OrderKindsOf("").size(), 15u);
    for (int k : {0, 1, 2, 3, 14, 23}) EXPECT_EQ(reg.Handles(k).size(), 1u) << k;
    // Taking the window out of the deal kinds clears 0 to 3 and must leave its other kinds alone,
    // such as 14.
    mgr_->RegisterMatchKinds(w, false, "");
    for (int k : {0, 1, 2, 3}) EXPECT_TRUE(reg.Handles(k).empty()) << k;
    EXPECT_EQ(reg.Handles(14).size(), 1u);
}

// The table lists sequence 2 before sequence 1, so the right answer can only come from seq_no and
// not from the order of the rows.
TEST_F(SessionManagerTest, SubstituteVarietyTriesSequenceOneFirst) {
    WriteFileBytes(Keys().dir + "ServerData.ini",
                   "[info]\nVARIETY_SUBSTITUE=" +
                       TableText({{{"prod_code", "P"}, {"seq_no", "2"}, {"variety_id", "V2"}},
                                  {{"prod_code", "P"}, {"seq_no", "1"}, {"variety_id", "V1"}}}) +
                       "\n");
    mgr_->Refs().AddVariety({"V1", "N1", "", "", 0, 0, "", "0"});
    mgr_->Refs().AddVariety({"V2", "N2", "", "", 0, 0, "", "0"});
    EXPECT_EQ(mgr_->GetSubstituteVariety("P"), "");  // nothing in storage
    // The lookup by sequence number returns the variety's id and does not ask about storage;
    // GetSubstituteVariety does, and returns the name.
    EXPECT_EQ(mgr_->FindSubstituteVariety("P", "1"), "V1");

    trading::Rsp1020CustInfo rsp;
    rsp.hlm_stor_info =
        trading::HashtableMsg(TableText({{{"s_variety_id", "V1"}, {"s_can_use_amt", "3"}},
                                         {{"s_variety_id", "V2"}, {"s_can_use_amt", "5"}}}));
    trading::Req1020CustInfo req;
    req.qry_storage = "1";
    mgr_->CustData().SetCustInfo(rsp, req);
    // Both varieties are in storage and V2 has more, 5 against 3, yet sequence 1 wins. A product
    // without a row in the table gives an empty text.
    EXPECT_EQ(mgr_->GetSubstituteVariety("P"), "N1");
    EXPECT_EQ(mgr_->GetSubstituteVariety("Q"), "");
}

// Fixes how odd input is treated: an unknown code comes back unchanged, text that is not a number
// gives 0, and a conversion that cannot be done gives no value.
TEST(SessionHelpers, TextsAndConversions) {
    EXPECT_EQ(trading::BuySellText("s"), "卖");
    EXPECT_EQ(trading::BuySellText("b"), "买");
    EXPECT_EQ(trading::BuySellText("x"), "x");
    EXPECT_EQ(trading::YesText("1"), "是");
    EXPECT_EQ(trading::YesText("0"), "0");
    EXPECT_EQ(trading::TextToInt("ff", 16), 255);
    EXPECT_EQ(trading::TextToInt("17", 8), 15);
    // Base 3 is not supported and falls back to decimal: read in base 3, "42" would not be a
    // number at all.
    EXPECT_EQ(trading::TextToInt("42", 3), 42);
    EXPECT_EQ(trading::TextToInt("abc", 10), 0);
    EXPECT_EQ(trading::TextToUInt("4294967295", 10), 4294967295u);
    EXPECT_DOUBLE_EQ(trading::TextToDouble("2.5", 10), 2.5);
    // Scales by a power of ten and rounds to the nearest whole number: 1.235 with 2 places is
    // 123.5 and gives 124, and 1500 with -3 is 1.5 and gives 2.
    EXPECT_EQ(trading::ScaledToInt(1.235, 2), 124);
    EXPECT_EQ(trading::ScaledToInt(1500, -3), 2);
    EXPECT_EQ(trading::ScaledToInt(-2.5, 1), -25);

    trading::WideText gbk("中文", trading::WideText::kAnsi);
    ASSERT_TRUE(gbk.Wide().has_value());
    EXPECT_EQ(*gbk.Wide(), u"中文");
    trading::WideText utf8("\xE4\xB8\xAD", trading::WideText::kUtf8);
    EXPECT_EQ(*utf8.Wide(), u"中");
    // The first byte of a three-byte character without the other two. A cut text gives no value
    // and no half-read one.
    trading::WideText bad("\xE4", trading::WideText::kUtf8);
    EXPECT_FALSE(bad.Wide().has_value());
    // 7 is none of the known encodings, so even plain ASCII is not converted.
    trading::WideText none("x", 7);
    EXPECT_FALSE(none.Wide().has_value());
}

}  // namespace
