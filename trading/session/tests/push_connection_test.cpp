/*
 * Runs a CCommHandler against a TradeServer started by the fixture and checks the push connection
 * from login to shut-down. OpenOn hands the handler its server rows and opens it; pushes sent by
 * the server then come back through the OnPush of the registered receivers. They arrive on the
 * handler's I/O thread, so the tests poll with WaitFor and the receivers lock or use atomics.
 * Receivers and proxy settings have to be in place before OpenOn, and Finish has to end the I/O
 * before a receiver goes away. Failures are provoked with dead ports, stopped servers and refusing
 * proxies.
 */
#include "trading/push_connection.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/sync.h"
#include "session_test_support.h"
#include "testing/gbk_print.h"
#include "trading/comm_handler.h"
#include "trading/net_monitor.h"

namespace trading {
namespace {

using trade_server::Port;
using trade_server::TradeServer;

// Collects the pushes handed to it.
class Receiver : public CPacketReceiver {
  public:
    // Runs on the I/O thread while the test thread polls Names, hence the lock. A packet that is
    // not a CBroadcastPacket makes the cast give null and is recorded as "?", so it still counts
    // in the list.
    int OnPush(CPacket& packet) override {
        auto* push = dynamic_cast<CBroadcastPacket*>(&packet);
        std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back(push ? push->GetCmdID() : "?");
        // Only the address is kept, to compare what two receivers were given. Nothing here
        // prolongs the packet's life, so do not dereference it after OnPush has returned.
        last_ = &packet;
        return 0;
    }
    // Returns a copy made under the lock, so a test can compare it while further pushes come in.
    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> lock(mutex_);
        return names_;
    }
    CPacket* Last() {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> names_;
    CPacket* last_ = nullptr;
};

class PushConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session_test::Keys().ok);
        session_test::WriteConfigIni();
        TimerManager().SetTickMs(20);  // a heartbeat period of 320 ms
        // The login values are kept from the first start and outlive a handler. Without the reset
        // a test would log in with the user of the test before it.
        CProcessInterfaceYC::ResetLoginValuesForTest();
        env_.Set("SID20240102", "10000001");
        server_ = std::make_unique<TradeServer>(session_test::ServerKeys());
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        ASSERT_EQ(handler_.LoadConfig(session_test::ProgramPath("Config.ini")), 0);
        handler_.RegisterReceiver(&receiver_);
    }
    // Finish comes first because it waits for the I/O thread; after it no push can be on its way
    // to receiver_. Tests that call Finish themselves get it a second time here, so it must bear
    // repeated calls. The tick is set back because TimerManager is shared with other tests.
    void TearDown() override {
        handler_.Finish();
        handler_.UnregisterReceiver(&receiver_);
        TimerManager().SetTickMs(1000);
    }
    // Replaces the server list and opens the connection. With position 0 the current server is
    // left as it is; a larger value moves to that row, counted from 0. The ASSERT leaves only this
    // helper, so the calling test runs on after a failure.
    void OpenOn(const std::vector<trade_server::Row>& rows, int position = 0) {
        handler_.ClearServers();
        for (const auto& row : rows) handler_.AddServer(row);
        if (position > 0) handler_.SwitchToNextServer(position);
        ASSERT_EQ(handler_.OpenInterfaceYCEx(), 0);
    }
    // The pointer is borrowed from the push point. After Finish there is no push point and the
    // result is null, so fetch it again rather than keep it.
    CProcessInterfaceYC* Protocol() {
        auto point = handler_.GetPushPoint();
        return point ? point->process() : nullptr;
    }
    // The server seeing a login does not mean that the client has handled the answer, so tests
    // that need the logged-in state wait here as well. Protocol is asked anew on each poll, and
    // null counts as not yet.
    bool WaitLoggedIn() {
        return session_test::WaitFor(
            [&] {
                CProcessInterfaceYC* p = Protocol();
                return p && p->IsLoggedIn();
            },
            5000);
    }

    session_test::TestEnv env_;
    session_test::TestNotifier notifier_;
    std::unique_ptr<TradeServer> server_;
    CCommHandler handler_;
    // Declared after handler_ and therefore destroyed before it, which is why TearDown has to
    // unregister it explicitly.
    Receiver receiver_;
};

TEST_F(PushConnectionTest, LogsInAndHandsEveryPushToTheReceivers) {
    Receiver second;
    handler_.RegisterReceiver(&second);
    handler_.RegisterReceiver(&second);  // registered once
    OpenOn({server_->OwnServerRow("A")});
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    trade_server::PushMessage login = server_->PushReceived().at(0);
    ASSERT_EQ(login.params.size(), 5u);
    EXPECT_EQ(login.params[0].first, "user_key");
    EXPECT_LE(login.Param("user_key").size(), 9u);
    EXPECT_EQ(login.Param("user_key").find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(login.Param("user_type"), "2");
    EXPECT_EQ(login.Param("user_id"), "10000001");
    EXPECT_EQ(login.Param("again_flag"), "0");
    EXPECT_EQ(login.Param("is_zip"), "1");
    ASSERT_TRUE(WaitLoggedIn());

    server_->Push("onNewBourseBulletin", {{"title", "通知"}});
    server_->PushQuotation("onRecvSpotQuotation", "Au99.99", {{5, 999}});
    // Receivers are served in registration order and second came last, so once it holds both
    // pushes receiver_ holds them too and needs no wait of its own.
    ASSERT_TRUE(session_test::WaitFor([&] { return second.Names().size() == 2; }, 3000));
    EXPECT_EQ(receiver_.Names(),
              (std::vector<std::string>{"onNewBourseBulletin", "onRecvSpotQuotation"}));
    EXPECT_EQ(second.Names(), receiver_.Names());
    EXPECT_EQ(second.Last(), receiver_.Last());  // the same packet, in registration order
    // Going by the drop and Finish tests below, 1 is reported when the line comes up and 2 when it
    // goes down. One entry means one connect and no drop so far.
    EXPECT_EQ(notifier_.States(), std::vector<int>{1});
    // A local is destroyed before TearDown runs, so it must leave the handler's list here.
    handler_.UnregisterReceiver(&second);

    // The window thread may send on the push point too.
    CBroadcastPacket mine("ReqSomething");
    EXPECT_EQ(handler_.GetPushPoint()->SendPacket(mine), 0);
    EXPECT_TRUE(server_->WaitForPushReceived("ReqSomething", 1, 3000));

    const std::string name = "A1接口客户端连接";
    auto state = NetworkMonitor().Get("1.1.3.2.1.6." + name);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->value, "1");
    ASSERT_TRUE(NetworkMonitor().Refresh("1.1.3.2.1.7." + name));
    EXPECT_NE(NetworkMonitor().Get("1.1.3.2.1.7." + name)->value, "0");  // bytes received
    EXPECT_EQ(NetworkMonitor().Get("1.1.3.2.1.3." + name)->value,
              std::to_string(server_->port(Port::kPush)));
}

// Calls Forward directly, with no connection open, so delivery happens on this thread and needs no
// wait. Point 5 is refused even with a valid push, and point 4 refuses a packet that is no push.
// The single name at the end shows that neither refusal reached the receiver.
TEST_F(PushConnectionTest, ForwardRefusesForeignPointsAndPackets) {
    CBroadcastPacket push("onSysInit");
    int id = 5;
    EXPECT_EQ(handler_.Forward(push, &id), -1);
    CTradePacket notPush;
    id = 4;
    EXPECT_EQ(handler_.Forward(notPush, &id), -1);
    EXPECT_EQ(handler_.Forward(push, &id), 0);
    EXPECT_EQ(receiver_.Names(), std::vector<std::string>{"onSysInit"});
}

TEST_F(PushConnectionTest, ARefusedLoginIsOnlyLogged) {
    server_->SetPushLoginCode("00000");
    OpenOn({server_->OwnServerRow("A")});
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    // The push still arrives after the refusal, so the connection stays in use. Waiting for it
    // also keeps the IsLoggedIn check from running before the client has received anything.
    server_->Push("onSysInit", {});
    ASSERT_TRUE(session_test::WaitFor([&] { return receiver_.Names().size() == 1; }, 3000));
    EXPECT_FALSE(Protocol()->IsLoggedIn());
}

TEST_F(PushConnectionTest, HeartbeatOnlyWhenTheLineIsIdle) {
    // Both tick settings give a period of 16 ticks: 16 * 20 = 320 ms and 16 * 50 = 800 ms. The
    // loop below lasts at least 12 * 100 = 1200 ms, longer than one period, so a heartbeat would
    // show up if incoming packets did not count as traffic.
    TimerManager().SetTickMs(50);  // a period of 800 ms: room for a busy machine
    OpenOn({server_->OwnServerRow("A")});
    ASSERT_TRUE(WaitLoggedIn());
    // A packet every 100 ms, well inside the period: no heartbeat.
    for (int i = 0; i < 12; ++i) {
        server_->Push("onSysStatChange", {});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(server_->CountPushReceived("ConnectTest"), 0u);
    // Silence: the first tick sends nothing, a later one "ConnectTest".
    ASSERT_TRUE(server_->WaitForPushReceived("ConnectTest", 1, 5000));
    // The server's own "ConnectTest" is answered at once.
    server_->SendConnectTest();
    EXPECT_TRUE(server_->WaitForPushReceived("ConnectTestRsp", 1, 1000));
}

TEST_F(PushConnectionTest, ReconnectsAndLogsInAgainAfterADrop) {
    OpenOn({server_->OwnServerRow("A")});
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    ASSERT_TRUE(WaitLoggedIn());
    env_.Set("SID20240102", "other");  // the push login keeps the values of its first start
    server_->DropPushConnections();
    ASSERT_TRUE(server_->WaitForPushLogins(2, 5000));
    auto received = server_->PushReceived();
    EXPECT_EQ(received.back().Param("user_id"), "10000001");
    // The server can see the second login before the notifier has its third entry, hence a
    // separate wait. The expected order is up, down, up.
    ASSERT_TRUE(session_test::WaitFor([&] { return notifier_.States().size() >= 3; }, 3000));
    EXPECT_EQ(notifier_.States(), (std::vector<int>{1, 2, 1}));
}

TEST_F(PushConnectionTest, AddressListStartsAtTheCurrentServerAndGoesOnInOrder) {
    // A second server of its own, so a login counted by c can only have come through row C. Rows A
    // and B both derive from server_.
    TradeServer c(session_test::ServerKeys());
    std::string error;
    ASSERT_TRUE(c.Start(&error));
    trade_server::Row dead = server_->OwnServerRow("A");
    // Nothing is expected to listen on a port just reported free, so connecting to row A fails.
    dead["broadcast_port"] = std::to_string(session_test::FreePort());
    trade_server::Row b = server_->OwnServerRow("B");
    trade_server::Row rowC = c.OwnServerRow("C");
    OpenOn({dead, b, rowC}, 1);
    std::vector<std::string> ports;
    handler_.GetPushPoint()->Comm()->Section()->GetProperty("port", ports);
    // The current server goes first and the others keep their list order. With B current the
    // result is B, A, C, not the rotation B, C, A.
    EXPECT_EQ(ports, (std::vector<std::string>{b["broadcast_port"], dead["broadcast_port"],
                                               rowC["broadcast_port"]}));
    ASSERT_TRUE(server_->WaitForPushLogins(1, 5000));
    server_->Stop();  // B goes away: A does not answer, C does
    ASSERT_TRUE(c.WaitForPushLogins(1, 8000));
}

// One proxy set-up. The beginning of name selects the program to start, and the whole name becomes
// the test's name, so it must be unique and consist of letters, digits and underscores.
struct ProxyCase {
    const char* name;
    ProxyType type;
    const char* user;
    const char* password;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class PushThroughProxyTest : public PushConnectionTest,
                             public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(PushThroughProxyTest, TunnelsToTheCurrentBroadcastAddress) {
    const ProxyCase& pc = GetParam();
    session_test::ProxyProcess proxy;
    std::string error;
    std::string kind = pc.name;
    bool started = false;
    // rfind with position 0 is a starts-with test, so "tinyproxy_auth" takes this branch too. A
    // name with neither known prefix falls through to Dante, which is started without credentials.
    if (kind.rfind("tinyproxy", 0) == 0) {
        // GTEST_SKIP returns from the test body, so a machine without the program skips the case
        // instead of failing it.
        if (!session_test::ProxyProcess::Installed(session_test::kTinyproxy)) GTEST_SKIP();
        started = session_test::StartTinyproxy(&proxy, pc.user, pc.password, &error);
    } else if (kind.rfind("microsocks", 0) == 0) {
        if (!session_test::ProxyProcess::Installed(session_test::kMicrosocks)) GTEST_SKIP();
        started = session_test::StartMicrosocks(&proxy, pc.user, pc.password, &error);
    } else {
        if (!session_test::ProxyProcess::Installed(session_test::kDante)) GTEST_SKIP();
        started = session_test::StartDante(&proxy, &error);
    }
    ASSERT_TRUE(started) << error;
    env_.SetProxy({pc.type, "127.0.0.1", proxy.port(), pc.user, pc.password});
    OpenOn({server_->OwnServerRow("A")});
    EXPECT_EQ(env_.PushTargetThroughProxy(),
              (std::pair<std::string, int>{"127.0.0.1", server_->port(Port::kPush)}));
    std::string ip;
    handler_.GetPushPoint()->Comm()->Section()->GetProperty("ip", ip);
    EXPECT_EQ(ip, "127.0.0.1");
    ASSERT_TRUE(server_->WaitForPushLogins(1, 8000)) << pc.name;
    ASSERT_TRUE(WaitLoggedIn());
    server_->Push("onRiskNotify", {{"risk", "1"}});
    EXPECT_TRUE(session_test::WaitFor([&] { return receiver_.Names().size() == 1; }, 3000));
}

INSTANTIATE_TEST_SUITE_P(
    Proxies, PushThroughProxyTest,
    ::testing::Values(ProxyCase{"tinyproxy", ProxyType::kHttp, "", ""},
                      ProxyCase{"tinyproxy_auth", ProxyType::kHttp, "trader", "s3cret"},
                      ProxyCase{"microsocks", ProxyType::kSocks5, "", ""},
                      ProxyCase{"microsocks_auth", ProxyType::kSocks5, "trader", "s3cret"},
                      ProxyCase{"dante_socks4", ProxyType::kSocks4, "", ""},
                      ProxyCase{"dante_socks5", ProxyType::kSocks5, "", ""}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

TEST_F(PushConnectionTest, ARefusingProxyKeepsTheConnectionFromLoggingIn) {
    // answer is what the proxy replies, and expectSent is how the bytes sent by the client must
    // begin.
    struct Case {
        ProxyType type;
        std::string answer;
        bool http;
        std::string user;
        std::string expectSent;
    };
    uint16_t port = server_->port(Port::kPush);
    std::string b64 = base::Base64Encode("trader:s3cret");
    std::string target = "127.0.0.1:" + std::to_string(port);
    // A SOCKS4 connect request: version, command, port with the high byte first, address, then an
    // empty user name closed by a zero. Port 8080, 0x1F90, would give the bytes 0x1F and 0x90.
    std::string socks4 = {
        4, 1, static_cast<char>(port >> 8), static_cast<char>(port & 0xFF), 127, 0, 0, 1, 0};
    // The strings with zero bytes need an explicit length, since a plain literal would end at the
    // first zero and the SOCKS4 answer would be empty. In SOCKS5 the client offers two methods,
    // password (2) before none (0), and 0xFF accepts neither.
    Case cases[] = {
        {ProxyType::kHttp, "HTTP/1.1 403 Forbidden\r\n\r\n", true, "trader",
         "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\nAuthorization: Basic " + b64 +
             "\r\nProxy-Authorization: Basic " + b64 + "\r\n\r\n"},
        {ProxyType::kSocks4, std::string("\x00\x5B\x00\x00\x00\x00\x00\x00", 8), false, "", socks4},
        {ProxyType::kSocks5, "\x05\xFF", false, "trader", std::string("\x05\x02\x02\x00", 4)},
    };
    for (const Case& c : cases) {
        session_test::RefusingProxy proxy(c.answer, c.http);
        env_.SetProxy({c.type, "127.0.0.1", proxy.port(), c.user, "s3cret"});
        CProcessInterfaceYC::ResetLoginValuesForTest();
        OpenOn({server_->OwnServerRow("A")});
        ASSERT_TRUE(session_test::WaitFor([&] { return proxy.accepted() >= 2; }, 5000))
            << "the client tries again";
        // Finish ends the retries before the bytes are read. As received can hold more than one
        // attempt, only its beginning is compared.
        handler_.Finish();
        std::string sent = proxy.received();
        EXPECT_EQ(sent.substr(0, c.expectSent.size()), c.expectSent)
            << testing_support::Readable(sent);
        // The client must not fall back to a direct connection when the proxy refuses.
        EXPECT_EQ(server_->PushConnectionsAccepted(), 0u);
        // The handler is used again after Finish, so the configuration is loaded before the next
        // round opens it.
        ASSERT_EQ(handler_.LoadConfig(session_test::ProgramPath("Config.ini")), 0);
    }
}

TEST_F(PushConnectionTest, SendingBeforeTheConnectionIsUpFails) {
    trade_server::Row dead = server_->OwnServerRow("A");
    dead["broadcast_port"] = std::to_string(session_test::FreePort());
    OpenOn({dead});
    CBroadcastPacket packet("ReqSomething");
    // The push point exists as soon as the interface is opened, but a send without a connection
    // returns -1 at once instead of waiting for one.
    EXPECT_EQ(handler_.GetPushPoint()->SendPacket(packet), -1);
}

// A push handler that waits for the window thread, as a sent window message does.
std::mutex g_uiMutex;
// Tasks for the thread that runs the wait pump, guarded by g_uiMutex.
std::vector<std::function<void()>> g_uiQueue;
// Takes the whole queue under the lock and runs the tasks after releasing it, so a task or the I/O
// thread can queue more meanwhile without blocking.
void ServeUiQueue() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(g_uiMutex);
        tasks.swap(g_uiQueue);
    }
    for (auto& t : tasks) t();
}

class SendingReceiver : public CPacketReceiver {
  public:
    int OnPush(CPacket&) override {
        // Shared with the queued task, so the event lives until Set has returned even if OnPush
        // has already woken up and left.
        auto done = std::make_shared<base::Event>(true, false);
        {
            std::lock_guard<std::mutex> lock(g_uiMutex);
            g_uiQueue.push_back([this, done] {
                // Counted before Set, so the count is up to date once the waiting thread goes on.
                ++handled;
                done->Set();
            });
        }
        // Set only after the task is queued: a test that sees entered knows there is work for the
        // pump. The wake-up then gets a waiting window thread to run it.
        entered = true;
        base::WakeUiWaits();
        done->Wait();
        return 0;
    }
    std::atomic<bool> entered{false};
    std::atomic<int> handled{0};
};

TEST_F(PushConnectionTest, FinishWhileAPushWaitsForTheWindowThreadDoesNotDeadlock) {
    SendingReceiver sender;
    handler_.RegisterReceiver(&sender);
    // The pump is global, so the previous one is put back at the end for later tests.
    const base::WaitPump previousPump = base::GetWaitPump();
    base::SetWaitPump(&ServeUiQueue);
    OpenOn({server_->OwnServerRow("A")});
    ASSERT_TRUE(WaitLoggedIn());
    server_->Push("onForceLogout", {});
    ASSERT_TRUE(session_test::WaitFor([&] { return sender.entered.load(); }, 3000));
    handler_.Finish();  // waits for the I/O thread, which waits for this thread
    // The push that was waiting has been served during Finish, not dropped.
    EXPECT_EQ(sender.handled.load(), 1);
    base::SetWaitPump(previousPump);
    handler_.UnregisterReceiver(&sender);
}

TEST_F(PushConnectionTest, FinishTellsTheWindowsAndStopsReconnecting) {
    OpenOn({server_->OwnServerRow("A")});
    ASSERT_TRUE(WaitLoggedIn());
    handler_.Finish();
    EXPECT_EQ(notifier_.States(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(session_test::WaitFor([&] { return server_->PushConnections() == 0; }, 3000));
    // Leaves time for an unwanted reconnect to show; the accepted count must still be 1
    // afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(server_->PushConnectionsAccepted(), 1u);
    EXPECT_EQ(handler_.GetPushPoint(), nullptr);
}

}  // namespace
}  // namespace trading
