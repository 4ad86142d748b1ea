// The whole road: the quotation client's connection manager and keeper, its binding, the built
// libLinvora.so loaded from the program folder, and two test quote servers, directly and through
// each kind of proxy. A session is connected, logged in, kept alive, rotated to the other server
// when the server drops it, and reconnected to the first when that one drops it too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/proxy_negotiation.h"
#include "common/comm_manager.h"
#include "proxy_peers.h"
#include "quote_server/quote_server.h"
#include "session_fixture.h"

using quote_server::QuoteServer;
using quote_server::Scenario;
using session_test::Bytes;
using session_test::Put;

namespace {

// The page frame's side: every record it is handed, with the packets' bytes.
class FrameDouble : public CCommDataNotify {
  public:
    int OnCommEvent(uintptr_t code, intptr_t data) override {
        if (code != 0 || data == 0) return 0;
        const auto& r = *reinterpret_cast<const CommNotifyData*>(data);
        kinds.push_back(r.kind);
        if (r.kind == kNotifyReceived && r.status == kProgressComplete) {
            packets.emplace_back(r.data, r.data + r.total);
        }
        return 0;
    }
    std::vector<uint32_t> kinds;
    std::vector<Bytes> packets;
};

// The main frame's part: "TAV Comm Data" goes to the manager with the frame's interface.
class HostWindow : public ui::Window {
  public:
    CCommDataManager* manager = nullptr;
    CCommDataNotify* frame = nullptr;
    ui::UINT message = ui::RegisterWindowMessage(kTavCommDataMessage);
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == message && manager != nullptr) return manager->OnCommNotify(frame, w, l);
        return ui::Window::WindowProc(m, w, l);
    }
};

Scenario HeartbeatScenario() {
    Scenario s;
    s.check.user = "user";
    s.check.password = "abc123";
    s.check.serverKind = 0x0102;
    s.reply = quote_server::LoginReply::kAcceptHeartbeat;
    return s;
}

bool ReceivedKeepAlive(const QuoteServer& server) {
    for (size_t i = 0; i < server.connectionCount(); ++i) {
        for (const auto& m : server.record(i).messages) {
            if (m.payload == Bytes{0x05, 0x09, 0, 0}) return true;
        }
    }
    return false;
}

class KeeperSession : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }

    void SetUp() override {
        folder_ = std::make_unique<session_test::ProgramFolder>();
        const char* bin = std::getenv("SUITE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        const std::string library = std::string(bin) + "/libLinvora.so";
        ASSERT_EQ(::access(library.c_str(), R_OK), 0) << library;
        ASSERT_EQ(::symlink(library.c_str(), (folder_->native + "/libLinvora.so").c_str()), 0);
        for (QuoteServer* s : {&a_, &b_}) {
            s->SetScenario(HeartbeatScenario());
            ASSERT_TRUE(s->Start());
        }
        AddServer("行情-A", a_.port());
        AddServer("行情-B", b_.port());
        Put(folder_->site.currentServer[0], "行情-A");
        folder_->site.autoLogin = 1;
        folder_->WriteSite();
        CommIniPath() = folder_->profile;
        ZephyStarIniPath() = folder_->win + "Setting\\ZephyStar.ini";
        ASSERT_TRUE(ReloadProcessSiteInfo());
        ASSERT_TRUE(window_.CreateMessageOnly());
        manager_ = std::make_unique<CCommDataManager>();
        window_.manager = manager_.get();
        window_.frame = &frame_;
        manager_->CreateServerConnections(window_.m_hWnd, window_.message, true, false, false,
                                          false, false, false, false, true, nullptr);
        keeper_ = manager_->GetKeeper(kServerQuote);
        ASSERT_NE(keeper_, nullptr);
        ASSERT_EQ(CApiCommunication::BoundEntries(), 10);
        SetCommProbeSwitch(false);
    }
    void TearDown() override {
        manager_->CloseAllConnections();
        ui::test::PumpUntilIdle(200);
        manager_.reset();
        window_.DestroyWindow();
        SetCommProbeSwitch(false);
        a_.Stop();
        b_.Stop();
        folder_.reset();
    }

    void AddServer(const std::string& name, uint16_t port) {
        tagConnectParam p{};
        Put(p.serverName, name);
        Put(p.address, "127.0.0.1");
        p.port = port;
        CQXConfigBase(folder_->profile).WriteServerParam(name.c_str(), p);
    }
    CommConnection* Connection() { return keeper_->connection(); }
    bool OnlineAt(const QuoteServer& server) {
        CommConnection* c = Connection();
        return c->HasHandle() && c->IsConnected() && c->param.port == server.port();
    }
    // Runs the keeper's timer a tick at a time, with the events between ticks, until `done`.
    bool Drive(const std::function<bool()>& done, int ticks = 80) {
        for (int i = 0; i < ticks; ++i) {
            if (done()) return true;
            CommThreadData::TimerProc(window_.m_hWnd, 0x113, reinterpret_cast<uintptr_t>(keeper_),
                                      0);
            if (ui::test::PumpUntil(done, 40)) return true;
        }
        return done();
    }
    std::string CurrentInFile() {
        SitePublicInfo site{};
        CQXConfigBase(folder_->profile).ReadSiteInfo(&site);
        return site.currentServer[0];
    }

    // The keeper's session is at `server` and has logged in there since it had `before`
    // connections. A lasting session must also still be up.
    bool LoggedInAt(const QuoteServer& server, size_t before, bool lasting) {
        if (Connection()->param.port != server.port()) return false;
        if (lasting && !OnlineAt(server)) return false;
        for (size_t i = before; i < server.connectionCount(); ++i) {
            if (server.record(i).login.ok) return true;
        }
        return false;
    }

    // The scenario of the issue over whatever transport the site record names.
    void RunRoad(bool lasting) {
        ASSERT_TRUE(Drive([&] { return LoggedInAt(a_, 0, lasting); })) << "no session at A";
        if (lasting) {
            // Kept alive: the keeper probes, the library sends the heartbeat, the server answers.
            SetCommProbeSwitch(true);
            ASSERT_TRUE(Drive([&] { return ReceivedKeepAlive(a_); })) << "no keep-alive";
            ASSERT_TRUE(Drive([&] {
                for (const Bytes& p : frame_.packets) {
                    if (p == Bytes{0x05, 0x09, 0, 0}) return true;
                }
                return false;
            })) << "no heartbeat answer reached the frame";
            EXPECT_TRUE(OnlineAt(a_));
            a_.DropAll();
        }
        // A drops the session (or the proxy ends it): the keeper goes on to B and records it.
        ASSERT_TRUE(Drive([&] { return LoggedInAt(b_, 0, lasting); })) << "not rotated to B";
        EXPECT_EQ(CurrentInFile(), "行情-B");
        // B drops it too: round the list again, back to A.
        const size_t before = a_.connectionCount();
        if (lasting) b_.DropAll();
        ASSERT_TRUE(Drive([&] { return LoggedInAt(a_, before, lasting); }))
            << "not reconnected to A";
        EXPECT_EQ(CurrentInFile(), "行情-A");
        // The frame heard of the closes; the library kept only the live session.
        EXPECT_NE(std::find(frame_.kinds.begin(), frame_.kinds.end(), kNotifyDisconnected),
                  frame_.kinds.end());
    }

    std::unique_ptr<session_test::ProgramFolder> folder_;
    QuoteServer a_;
    QuoteServer b_;
    HostWindow window_;
    FrameDouble frame_;
    std::unique_ptr<CCommDataManager> manager_;
    CommThreadData* keeper_ = nullptr;
};

}  // namespace

TEST_F(KeeperSession, Direct) { RunRoad(true); }

TEST_F(KeeperSession, ThroughDanteSocks4) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kDante)) {
        GTEST_SKIP() << "danted is not installed (Debian package dante-server)";
    }
    wire_test::ProxyProcess dante;
    std::string error;
    ASSERT_TRUE(wire_test::StartDante(&dante, &error)) << error;
    folder_->UseProxy(comm::ProxyType::kSocks4, dante.port(), "someone");
    RunRoad(true);
}

// Type 5: the address is resolved here.
TEST_F(KeeperSession, ThroughDanteSocks4A) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kDante)) {
        GTEST_SKIP() << "danted is not installed (Debian package dante-server)";
    }
    wire_test::ProxyProcess dante;
    std::string error;
    ASSERT_TRUE(wire_test::StartDante(&dante, &error)) << error;
    folder_->UseProxy(comm::ProxyType::kSocks4A, dante.port());
    RunRoad(true);
}

TEST_F(KeeperSession, ThroughMicrosocksSocks5WithUserAndPassword) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kMicrosocks)) {
        GTEST_SKIP() << "microsocks is not installed (Debian package microsocks)";
    }
    wire_test::ProxyProcess socks;
    std::string error;
    ASSERT_TRUE(wire_test::StartMicrosocks(&socks, "proxyuser", "proxypass", &error)) << error;
    folder_->UseProxy(comm::ProxyType::kSocks5, socks.port(), "proxyuser", "proxypass");
    RunRoad(true);
}

TEST_F(KeeperSession, ThroughTinyproxyConnect) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kTinyproxy)) {
        GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy)";
    }
    wire_test::ProxyProcess tiny;
    std::string error;
    ASSERT_TRUE(wire_test::StartTinyproxy(&tiny, "puser", "ppass", &error)) << error;
    folder_->UseProxy(comm::ProxyType::kHttpConnect, tiny.port(), "puser", "ppass");
    RunRoad(true);
}

// tinyproxy serves one request per client connection: each tunnel session logs in and is then
// ended by the proxy, which drives the rotation by itself.
TEST_F(KeeperSession, ThroughTinyproxyGetTunnel) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kTinyproxy)) {
        GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy)";
    }
    wire_test::ProxyProcess tiny;
    std::string error;
    ASSERT_TRUE(wire_test::StartTinyproxy(&tiny, "puser", "ppass", &error)) << error;
    folder_->UseProxy(comm::ProxyType::kHttpGet, tiny.port(), "puser", "ppass");
    RunRoad(false);
}

// A lasting tunnel: the test server is its own proxy, so the probes travel as tunnel requests.
TEST_F(KeeperSession, KeepAliveThroughALastingTunnel) {
    folder_->UseProxy(comm::ProxyType::kHttpGet, a_.port(), "tu", "tp");
    ASSERT_TRUE(Drive([&] { return OnlineAt(a_); }));
    SetCommProbeSwitch(true);
    ASSERT_TRUE(Drive([&] { return ReceivedKeepAlive(a_); }));
    EXPECT_EQ(a_.record(0).messages[0].kind, quote_server::Message::Kind::kTunnel);
    ASSERT_TRUE(Drive([&] {
        return !frame_.packets.empty() && frame_.packets.back() == Bytes{0x05, 0x09, 0, 0};
    }));
    EXPECT_TRUE(OnlineAt(a_));
}
