/*
 * Drives CCommHandler against trade servers that run inside the test process. The fixture writes a
 * fresh configuration, starts one server and loads the handler; each test then adds server rows,
 * opens connection points and checks what the servers recorded. Covered are moving through the
 * server list, retries, reconnecting the push channel, reporting of missing configuration and the
 * lifetime of a point that is replaced in mid-send. The log test reads the transaction log, which
 * is shared by the whole process.
 */
#include "trading/comm_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "session_test_support.h"
#include "testing/gbk_print.h"
#include "trading/log_writer.h"

namespace trading {
namespace {

using trade_server::Fault;
using trade_server::FaultDesc;
using trade_server::Port;
using trade_server::TradeServer;

CTradePacket Request(const std::string& code, const std::string& sessionId = "") {
    tagReqHead head;
    // The header is a plain struct, so fields that are not set below are zero bytes and not
    // leftovers from the stack.
    std::memset(&head, 0, sizeof head);
    WriteHeadField(head.tran_code, code);
    WriteHeadField(head.serial_no, "00000001");
    CTradePacket p;
    p.SetHeader(head);
    // Without a session id the parameter is left out altogether, not sent empty.
    if (!sessionId.empty()) p.AddParameter("session_id", sessionId);
    return p;
}

// The transaction log of the process, written into a folder of the tests.
std::string TransactionLogText() {
    // A static initializer runs once per process, so the log is configured and started on the
    // first call only. The folder is removed first, which keeps text of an earlier run from
    // satisfying a search.
    static bool started = [] {
        std::string dir = session_test::Keys().dir + "txlog";
        session_test::Run("rm -rf '" + dir + "'");
        TransactionLog().Configure(base::WinPath(dir) + "\\", 1, "", 0);
        TransactionLog().Start();
        return true;
    }();
    (void)started;
    // Entries are written in the background; reading without this wait could miss the latest ones.
    TransactionLog().WaitUntilWritten(5000);
    std::string native;
    base::NativePath(TransactionLog().CurrentFilePath(), &native);
    return session_test::ReadFileBytes(native);
}

class CommHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session_test::Keys().ok);
        // Written before every test because one test below replaces Config.ini with a shortened
        // one.
        session_test::WriteConfigIni();
        server_ = std::make_unique<TradeServer>(session_test::ServerKeys());
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        env_.Set(server_->sessionId(), "10000001");
        ASSERT_EQ(handler_.LoadConfig(session_test::ProgramPath("Config.ini")), 0);
    }
    // Numbering continues from the present count: AddServers(1) and then AddServers(2) give S0, S1
    // and S2. All rows lead to the same server_, so tests that must tell servers apart start a
    // second one.
    void AddServers(int n) {
        int first = handler_.ServerCount();
        for (int i = first; i < first + n; ++i) {
            handler_.AddServer(server_->OwnServerRow("S" + std::to_string(i)));
        }
    }

    session_test::TestEnv env_;
    session_test::TestNotifier notifier_;
    std::unique_ptr<TradeServer> server_;
    // Declared last and therefore destroyed first, while the server, the notifier and the
    // environment still exist.
    CCommHandler handler_;
};

TEST_F(CommHandlerTest, SwitchToNextServerMovesWithinTheList) {
    AddServers(1);
    EXPECT_EQ(handler_.NextServerIndex(), 0);
    handler_.SwitchToNextServer(-1);
    EXPECT_EQ(handler_.ServerPosition(), 0);  // one server: nothing moves
    AddServers(2);
    // Each case first moves to from and then applies n. -1 means the next server with wrap-around,
    // so 2 goes to 0 and 1 goes to 2; 7 lies outside the three rows and leaves the position at 2.
    struct {
        int from;
        int n;
        int to;
    } cases[] = {{2, -1, 0}, {2, 7, 2}, {0, 1, 1}, {1, -1, 2}};
    for (const auto& c : cases) {
        handler_.SwitchToNextServer(c.from);
        handler_.SwitchToNextServer(c.n);
        EXPECT_EQ(handler_.ServerPosition(), c.to) << c.from << " " << c.n;
    }
    // A position outside the list gives an empty row.
    EXPECT_EQ(handler_.GetServer(9).size(), 0u);
    EXPECT_EQ(handler_.GetServerNames(), (std::vector<std::string>{"S0", "S1", "S2"}));
    handler_.ClearServers();
    EXPECT_EQ(handler_.NextServerIndex(), -1);
}

TEST_F(CommHandlerTest, ServerChangesAreLogged) {
    AddServers(2);
    handler_.LogServerInfo();
    // While print is set, the entry for a switch also carries the server's address; the two
    // switches below produce one entry of each kind.
    env_.print = true;
    handler_.SwitchToNextServer(1);
    env_.print = false;
    handler_.SwitchToNextServer(0);
    std::string log = TransactionLogText();
    std::string port = std::to_string(server_->port(Port::kPush));
    EXPECT_NE(log.find("服务器信息：broadcast_ip:127.0.0.1ˇbroadcast_port:" + port + "ˇ"),
              std::string::npos)
        << testing_support::Readable(log);
    EXPECT_NE(log.find("｜，当前服务器位置：0"), std::string::npos);
    EXPECT_NE(log.find("切换到下一个服务器，服务器位置：1，[127.0.0.1:" + port + "]"),
              std::string::npos);
    // The line break directly after the position shows that no address follows when print is off.
    EXPECT_NE(log.find("切换到下一个服务器，服务器位置：0\r\n"), std::string::npos);
}

TEST_F(CommHandlerTest, PointsFollowTheCurrentServer) {
    TradeServer other(session_test::ServerKeys());
    std::string error;
    ASSERT_TRUE(other.Start(&error));
    // The second server gets the same session id and key, so requests made for the first one work
    // there too.
    other.SetSession(server_->sessionId(), server_->sessionKey());
    handler_.AddServer(server_->OwnServerRow("A"));
    handler_.AddServer(other.OwnServerRow("B"));
    ASSERT_EQ(handler_.OpenTransPoints(), 0);
    ASSERT_EQ(handler_.OpenQueryPoint(), 0);
    ASSERT_EQ(handler_.OpenRiskPoint(), 0);
    for (int slot : {kTransPoint, kDefaultTransPoint}) {
        CTradePacket req = Request("8001", server_->sessionId());
        CTradePacket rsp;
        EXPECT_EQ(handler_.GetPoint(slot)->Send(req, rsp, 5), 0);
    }
    // One request came through each of the two slots, and both went to the first server.
    EXPECT_EQ(server_->RequestsOf("8001").size(), 2u);
    // The test does not open the points again after this switch; the transaction and query points
    // must reach the second server all the same.
    handler_.SwitchToNextServer(-1);
    CTradePacket req = Request("8001", server_->sessionId());
    CTradePacket rsp;
    EXPECT_EQ(handler_.GetTransPoint()->Send(req, rsp, 5), 0);
    EXPECT_EQ(other.RequestsOf("8001").size(), 1u);
    EXPECT_EQ(handler_.GetPoint(kQueryPoint)->Send(req, rsp, 5), 0);
    EXPECT_EQ(other.Requests().back().port, Port::kQuery);
}

TEST_F(CommHandlerTest, SendWithRetryTriesFreshPointsOnTheCurrentServer) {
    CTradePacket req = Request("8001", server_->sessionId());
    CTradePacket rsp;
    AddServers(1);
    // With a single server listed, the call gives up before sending, as the empty request list
    // confirms.
    EXPECT_EQ(handler_.SendWithRetry(kTransPoint, req, rsp, 5), -1);  // nothing tried
    EXPECT_TRUE(server_->Requests().empty());
    AddServers(2);
    // The first attempt is cut off without a reply and the second one succeeds, which makes two
    // requests in all. The position stays at 0, so the retry did not move to another server.
    server_->InjectFault("8001", FaultDesc{Fault::kCloseWithoutReply});
    EXPECT_EQ(handler_.SendWithRetry(kTransPoint, req, rsp, 5), 0);
    EXPECT_EQ(rsp.GetRspCode(), "00000000");
    EXPECT_EQ(server_->RequestsOf("8001").size(), 2u);
    EXPECT_EQ(handler_.ServerPosition(), 0);
    // The default transaction slot is refused even though three servers are listed.
    EXPECT_EQ(handler_.SendWithRetry(kDefaultTransPoint, req, rsp, 5), -1);
}

TEST_F(CommHandlerTest, ARowWithoutAPortGivesPointsThatFail) {
    trade_server::Row row = server_->OwnServerRow("A");
    row.erase("trans_port");
    handler_.AddServer(row);
    // Opening succeeds without the port; the failure only appears when something is sent.
    ASSERT_EQ(handler_.OpenTransPoints(), 0);
    CTradePacket req = Request("8001");
    CTradePacket rsp;
    EXPECT_NE(handler_.GetPoint(kTransPoint)->Send(req, rsp, 1), 0);
}

TEST_F(CommHandlerTest, MissingSectionsAndFilesAreReported) {
    CCommHandler bare;
    EXPECT_EQ(bare.LoadConfig(session_test::ProgramPath("nosuch.ini")), -1);
    EXPECT_EQ(bare.OpenTransPoints(), -1);
    EXPECT_EQ(bare.OpenInterfaceYCEx(), -1);
    // This file has the IFB2C section but no logger section. LoadConfig reports that with -1 yet
    // keeps what it read, so the transaction points open, while the query point, whose settings
    // are missing, does not.
    session_test::WriteFileBytes(session_test::Keys().dir + "nolog.ini", "[IFB2C]\nSessionID=1\n");
    EXPECT_EQ(bare.LoadConfig(session_test::ProgramPath("nolog.ini")), -1);
    EXPECT_EQ(bare.OpenTransPoints(), 0);  // the file itself was loaded
    EXPECT_EQ(bare.OpenQueryPoint(), -1);
}

TEST_F(CommHandlerTest, ConnectServerRebuildsEverythingForThatServer) {
    TradeServer other(session_test::ServerKeys());
    std::string error;
    ASSERT_TRUE(other.Start(&error));
    other.SetSession(server_->sessionId(), server_->sessionKey());
    handler_.AddServer(server_->OwnServerRow("A"));
    handler_.AddServer(other.OwnServerRow("B"));
    // Two rows have positions 0 and 1, so 2 is refused.
    EXPECT_FALSE(handler_.ConnectServer(2));
    ASSERT_TRUE(handler_.ConnectServer(1));
    EXPECT_EQ(notifier_.binds.load(), 1);
    EXPECT_EQ(handler_.ServerPosition(), 1);
    // The push login happens in the background, so the test waits for the server to see it.
    ASSERT_TRUE(other.WaitForPushLogins(1, 5000));
    CTradePacket req = Request("8001", server_->sessionId());
    CTradePacket rsp;
    EXPECT_EQ(handler_.GetPoint(kTransPoint)->Send(req, rsp, 5), 0);
    EXPECT_EQ(other.RequestsOf("8001").size(), 1u);
    // The same position again still rebuilds the push connection.
    ASSERT_TRUE(handler_.ConnectServer(1));
    // The count is cumulative: the second login proves that a new connection was made.
    EXPECT_TRUE(other.WaitForPushLogins(2, 5000));
    // Without a push section the push port cannot be opened.
    session_test::WriteFileBytes(session_test::Keys().dir + "Config.ini",
                                 "[logger]\nlevel=0\n[IFB2C]\nSessionID=1\n");
    // Only the file has changed since the last successful call, so the failure also shows that
    // ConnectServer reads Config.ini again.
    EXPECT_FALSE(handler_.ConnectServer(0));
    EXPECT_EQ(notifier_.pushFailures.load(), 1);
}

TEST_F(CommHandlerTest, APointReplacedDuringASendStaysAliveUntilTheSendEnds) {
    AddServers(3);
    ASSERT_EQ(handler_.OpenTransPoints(), 0);
    FaultDesc hold{Fault::kTimeout};
    // The server holds the request for 600 ms, which leaves time to replace the point while the
    // send is waiting.
    hold.holdMs = 600;
    server_->InjectFault("8001", hold);
    std::atomic<int> result{1};
    std::thread sender([&] {
        // The thread keeps its own shared_ptr; this reference is what keeps the point alive once
        // the handler has dropped it.
        std::shared_ptr<CConnectPointSync> point = handler_.GetPoint(kTransPoint);
        CTradePacket req = Request("8001", server_->sessionId());
        CTradePacket rsp;
        result = point->Send(req, rsp, 5);
    });
    // Without this wait the points could be replaced before the send had begun, and the test would
    // prove nothing.
    ASSERT_TRUE(server_->WaitForRequests(1, 3000));
    handler_.SwitchToNextServer(-1);
    handler_.OpenTransPoints();
    handler_.Finish();  // every point released while the send is still waiting
    // The thread uses result and server_ by reference, so it has to end before the test does.
    sender.join();
    EXPECT_NE(result.load(), 0);
    EXPECT_EQ(handler_.GetPoint(kTransPoint), nullptr);
}

}  // namespace
}  // namespace trading
