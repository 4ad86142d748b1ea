/*
 * Checks where SendQuotePacket takes a packet: to a server, to the local store, to both or
 * nowhere. The fixture installs fake routes that note each call in the fixture's vectors and
 * answer as the test sets them. The routes, the ready flag and the sending switch are
 * process-wide, so SetUp sets all three and TearDown puts them back for the next test.
 */
#include "frame/quote_sender.h"

#include <gtest/gtest.h>

#include <thread>

#include "frame_fixture.h"
#include "shell/process_values.h"

using frametest::Packet;

namespace {

// Records where each packet went; the server accepts or refuses as told.
class FakeRoutes : public QuoteRoutes {
  public:
    struct Sent {
        int kind;
        bool checkState;
    };
    std::vector<Sent>* server;
    std::vector<int>* local;  // dispatch flags
    int serverResult = 1;
    bool storeOpen = true;
    bool connected = true;

    FakeRoutes(std::vector<Sent>* s, std::vector<int>* l) : server(s), local(l) {}
    int SendToServer(int kind, const uint8_t*, int, bool checkState) override {
        server->push_back({kind, checkState});
        return serverResult;
    }
    bool AnyServerConnected() override { return connected; }
    bool LocalStoreOpen() override { return storeOpen; }
    int SendToLocalStore(const uint8_t*, int, int dispatchFlag) override {
        local->push_back(dispatchFlag);
        // Differs from the server's 1, so the result of a send tells which side answered.
        return 7;
    }
    int ServerUpDispatchFlag() override { return 3; }
};

class QuoteSender : public ::testing::Test {
  protected:
    void SetUp() override {
        auto routes = std::make_unique<FakeRoutes>(&server, &local);
        // The raw pointer is taken before the move, since the test still has to change the fake's
        // answers after handing over ownership.
        fake = routes.get();
        SetQuoteRoutes(std::move(routes));
        SetQuoteServiceReady(true);
        shell::EnableRequestSending(true);
    }
    void TearDown() override {
        SetQuoteRoutes(nullptr);
        SetQuoteServiceReady(false);
        shell::EnableRequestSending(true);
    }
    int Send(const std::vector<uint8_t>& p, uint32_t flags, int kind) {
        return SendQuotePacket(p.data(), int(p.size()), flags, kind);
    }
    std::vector<FakeRoutes::Sent> server;
    std::vector<int> local;
    FakeRoutes* fake = nullptr;
};

TEST_F(QuoteSender, NothingLeavesWhileTheServiceIsNotReadyOrSendingIsOff) {
    auto p = Packet(0x0201, 28);
    SetQuoteServiceReady(false);
    EXPECT_EQ(Send(p, 0, 1), 0);
    SetQuoteServiceReady(true);
    shell::EnableRequestSending(false);
    EXPECT_EQ(Send(p, 0, 1), 0);
    shell::EnableRequestSending(true);
    int fromWorker = -1;
    // Both switches are on again here, so the refusal comes from the calling thread alone. The
    // join makes fromWorker safe to read.
    std::thread([&] { fromWorker = Send(p, 0, 1); }).join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_TRUE(server.empty());
    EXPECT_TRUE(local.empty());
}

TEST_F(QuoteSender, KindZeroIsTakenFromTheHead) {
    auto stamped = Packet(0x0201, 28);
    // The kind sits in the upper six bits of head byte 3, so 5 is stored as 20.
    stamped[3] = uint8_t(5 << 2);
    auto container = Packet(0x8FFE, 28);
    auto negative = Packet(0x0201, 28);
    // Read as a signed byte, 0xF0 is -16, and shifted right by two it gives -4.
    negative[3] = 0xF0;  // a stamped kind of -4
    EXPECT_EQ(Send(stamped, 0, 0), 1);
    EXPECT_EQ(Send(container, 0, 0), 1);
    EXPECT_EQ(Send(negative, 0, 0), 0);
    EXPECT_EQ(Send(stamped, 0, 4), 1);  // a given kind is kept
    // Four sends but three records: the negative kind never reached the routes. The container,
    // which carries no stamp, went out as kind 1.
    ASSERT_EQ(server.size(), 3u);
    EXPECT_EQ(server[0].kind, 5);
    EXPECT_EQ(server[1].kind, 1);
    EXPECT_EQ(server[2].kind, 4);
}

TEST_F(QuoteSender, LocalStoreTakesWhatNoServerTookOrWhatIsAskedOfIt) {
    auto p = Packet(0x0402, 28);
    // Sent to the server: the local store only with the flag.
    EXPECT_EQ(Send(p, 0, 1), 1);
    EXPECT_TRUE(local.empty());
    // Both sides get the packet, but the result is the server's 1 and not the store's 7. The store
    // is given the flag for a server that is up, 3.
    EXPECT_EQ(Send(p, kQuoteAlsoLocal | kQuoteCheckState, 1), 1);
    EXPECT_TRUE(server.back().checkState);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local.back(), 3);
    // Local only: the server is not asked.
    server.clear();
    EXPECT_EQ(Send(p, kQuoteLocalOnly, 1), 7);
    EXPECT_TRUE(server.empty());
    // The server refused and none is up: the store answers with its off-line flag.
    fake->serverResult = 0;
    fake->connected = false;
    EXPECT_EQ(Send(p, 0, 1), 7);
    EXPECT_EQ(local.back(), 1);
    // No store either: nothing sent.
    fake->storeOpen = false;
    EXPECT_EQ(Send(p, 0, 1), 0);
}

TEST_F(QuoteSender, DefaultRoutesWithoutAnyConnectionSendNothing) {
    // Null brings back the default routes. The fake belonged to the replaced ones, so it is not
    // used from here on.
    SetQuoteRoutes(nullptr);
    auto p = Packet(0x0201, 28);
    EXPECT_EQ(Send(p, 0, 1), 0);
    EXPECT_EQ(Send(p, kQuoteLocalOnly, 1), 0);
}

}  // namespace
