// The system proxy as the environment names it: the setting page ticks the proxy switch from it,
// and a session of a site record that follows the system's settings goes through the proxy.
#include <stdlib.h>

#include "comm/ui/proxy_settings.h"
#include "comm_ui_fixture.h"
#include "testing/proxy_peers.h"

namespace commui {
namespace {

using namespace ui;

class SystemProxyTest : public CommUiTest {
  protected:
    void SetUp() override {
        CommUiTest::SetUp();
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    }
    void TearDown() override {
        unsetenv("http_proxy");
        CommUiTest::TearDown();
    }
};

TEST_F(SystemProxyTest, ReadsTheHttpProxyOfTheEnvironment) {
    ProxyParam proxy;
    proxy.user = "kept";
    EXPECT_FALSE(ReadSystemProxy(&proxy, 0xFFFF));
    setenv("http_proxy", "http://10.0.0.1:8080", 1);
    ASSERT_TRUE(ReadSystemProxy(&proxy, 0xFFFF));
    EXPECT_EQ(proxy.host, "10.0.0.1");
    EXPECT_EQ(proxy.port, 8080);
    EXPECT_EQ(proxy.type, comm::ProxyType::kHttpConnect);
    EXPECT_EQ(proxy.user, "kept");
    int noNet = 1;
    std::string entry = "old";
    EXPECT_FALSE(ReadAutodialEntry(&noNet, &entry));
    EXPECT_EQ(entry, "");
}

TEST_F(SystemProxyTest, ASessionFollowingTheSystemSettingsGoesThroughTinyproxy) {
    if (!test_peers::ProxyProcess::Installed(test_peers::kTinyproxy)) GTEST_SKIP() << "no tinyproxy";
    test_peers::ProxyProcess tinyproxy;
    std::string error;
    ASSERT_TRUE(test_peers::StartTinyproxy(&tinyproxy, "", "", &error)) << error;
    quote_server::QuoteServer server;
    StartQuoteServer(server, quote_server::LoginReply::kAccept);
    Window notify;
    ASSERT_TRUE(notify.CreateMessageOnly());
    CommSite().useBrowserSettings = 1;
    WriteCommSite();
    CQXCommunication& comm = CQXCommunication::Instance();
    auto connect = [&] {
        tagConnectParam record = ServerRecord("行情-测试", "127.0.0.1", server.port());
        record.notifyWindow = notify.m_hWnd;
        record.serverKind = 0x0102;
        TavHandle h = 0;
        EXPECT_EQ(comm.Connect(&record, false, nullptr, nullptr, 0, &h), 1);
        return h;
    };
    // Through the proxy the environment names.
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(tinyproxy.port())).c_str(), 1);
    TavHandle h = connect();
    EXPECT_TRUE(test::PumpUntil([&] { return comm.IsConnect(h) == 1; }, 5000));
    comm.Disconnect(h);
    // A proxy that is not there: the same server is not reached.
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(test_peers::FreePort())).c_str(), 1);
    h = connect();
    test::PumpUntilIdle(500);
    EXPECT_NE(comm.IsConnect(h), 1);
    comm.Disconnect(h);
    server.Stop();
}

}  // namespace
}  // namespace commui
