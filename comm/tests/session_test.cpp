// Sessions of the library against the test quote server and real proxies: what the host is told,
// what goes on the wire, and how sessions end.
#include "comm/session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "base/clock.h"
#include "base/file.h"
#include "base/live_objects.h"
#include "base/profile.h"
#include "comm/communication.h"
#include "comm/compressed_envelope.h"
#include "comm/frame_parser.h"
#include "comm/login_answer.h"
#include "common/stock_manager.h"
#include "proxy_peers.h"
#include "quote_server/quote_server.h"
#include "session_fixture.h"

using quote_server::LoginReply;
using quote_server::Message;
using quote_server::Push;
using quote_server::QuoteServer;
using quote_server::Scenario;
using session_test::Bytes;
using session_test::Event;
using session_test::PumpUntil;

namespace {

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A fixed seed gives the same bytes on each run, so a failure can be repeated. Use it where the
// data must not shrink when packed.
Bytes RandomBytes(size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
}

// User and password must equal the common login that ProgramFolder writes into the site record,
// and the server kind must equal the one in Record(); changing one side alone makes each login
// fail.
Scenario DefaultScenario() {
    Scenario s;
    s.check.user = "user";
    s.check.password = "abc123";
    s.check.serverKind = 0x0102;
    s.check.flags = 0;
    return s;
}

// Sets up one library object, one notify window, one scripted server and a temporary program
// folder for each test. Notifications arrive only while messages are pumped, so a test acts, waits
// with one of the helpers and then reads window.events for what the host was told and
// server.record() for what went over the wire.
class SessionTest : public ::testing::Test {
  protected:
    // Runs once per suite, and so once more for ProxySessionTest, which inherits it.
    static void SetUpTestSuite() { ui::test::InitHeadless(); }

    // The program folder is switched before the library object exists, so nothing made later reads
    // the settings of a real installation.
    void SetUp() override {
        folder = std::make_unique<session_test::ProgramFolder>();
        ASSERT_TRUE(window.CreateMessageOnly());
        comm = std::make_unique<CQXCommunication>();
        server.SetScenario(DefaultScenario());
        ASSERT_TRUE(server.Start());
    }
    // The library object goes first, while the window can still take what its sessions post, and
    // the pump then empties the queue. The folder goes last because its destructor restores the
    // old program folder and deletes the files. GoogleTest calls this even when SetUp failed, so
    // comm may still be null here.
    void TearDown() override {
        comm.reset();
        ui::test::PumpUntilIdle(200);
        window.DestroyWindow();
        server.Stop();
        folder.reset();
    }

    // The record starts zeroed, so the handle slot and the cookie fields are unset until a test
    // fills them in. The address is always that of the quote server; a proxy comes only from the
    // site record.
    tagConnectParam Record(uint16_t port, uint16_t flags = kFlagDefault,
                           const std::string& address = "127.0.0.1") {
        tagConnectParam r{};
        session_test::Put(r.serverName, "行情-测试");
        session_test::Put(r.address, address);
        r.port = port;
        r.flags = flags;
        r.notifyWindow = window.m_hWnd;
        r.serverKind = 0x0102;
        return r;
    }
    // An answer of 1 means only that the attempt was started; whether the session comes online is
    // learned later from the notifications.
    TavHandle Open(tagConnectParam r) {
        TavHandle h = 0;
        EXPECT_EQ(comm->Connect(&r, false, nullptr, nullptr, 0, &h), 1);
        EXPECT_NE(h, 0u);
        return h;
    }
    // Also returns true when a session was closed, so that a failed login ends the wait early.
    // Callers must therefore check IsConnect afterwards, and must clear old events first, because
    // an earlier close would end the wait at once.
    bool WaitOnline(TavHandle h) {
        return PumpUntil(
            [&] { return comm->IsConnect(h) == 1 || window.Has(kNotifyDisconnected); });
    }
    // Counts the records since events was last cleared, not since this call; pass a higher count
    // or clear the list to wait for a further one.
    bool WaitFor(uint32_t kind, size_t count = 1, int timeoutMs = 5000) {
        return PumpUntil([&] { return window.Of(kind).size() >= count; }, timeoutMs);
    }
    std::string LastError() {
        char buffer[256] = {};
        comm->GetLastError(buffer, sizeof buffer);
        return buffer;
    }
    // Connects and logs in; fails the test when the session does not come online.
    TavHandle Online(uint16_t flags = kFlagDefault) {
        // EXPECT is used because ASSERT cannot return from a function with a result. After a
        // failure the test goes on with a handle that is not online.
        TavHandle h = Open(Record(server.port(), flags));
        EXPECT_TRUE(WaitOnline(h));
        EXPECT_EQ(comm->IsConnect(h), 1) << Describe();
        return h;
    }
    std::string Describe() {
        std::string out;
        for (const Event& e : window.events) {
            out += e.raw ? "raw " : std::to_string(e.kind) + "/" + std::to_string(e.status) + " ";
            if (e.hasText) out += "(" + e.text + ") ";
        }
        return out;
    }
    // The sub-codes of the records of one kind, in order.
    std::vector<int32_t> SubCodes(uint32_t kind) const {
        std::vector<int32_t> out;
        for (const Event& e : window.Of(kind)) out.push_back(e.status);
        return out;
    }

    std::unique_ptr<session_test::ProgramFolder> folder;
    session_test::Recorder window;
    std::unique_ptr<CQXCommunication> comm;
    QuoteServer server;
};

}  // namespace

TEST_F(SessionTest, DirectSessionFromConnectToRelease) {
    const TavHandle h = Online();
    // Kind 1 first, then the login answer; nothing was reported as sent or received while the
    // session was still logging in.
    ASSERT_GE(window.events.size(), 2u);
    // The order is part of the contract with the host: connecting first, then the login answer
    // with its bytes.
    EXPECT_EQ(window.Kinds()[0], kNotifyConnecting);
    EXPECT_EQ(window.Kinds()[1], kNotifyLoginAnswer);
    EXPECT_EQ(window.events[1].session, h);
    EXPECT_GE(window.events[1].bytes.size(), kMinLoginAnswerSize);
    EXPECT_EQ(comm->GetConnectStatus(h, 0), kSessionOnline);
    quote_server::ConnectionRecord record = server.record(0);
    EXPECT_TRUE(record.login.ok) << record.login.failure;
    EXPECT_EQ(record.login.user, "user");  // the site record's common login

    const Bytes request(100, 'q');
    EXPECT_EQ(comm->SendData(h, request.data(), static_cast<int>(request.size())), 1);
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() == 1; }));
    EXPECT_EQ(window.Packets()[0], request);
    // The frame adds 8 bytes, and 108 bytes fit into one chunk of 1,024, so no part record (2)
    // stands between the header (1) and the completion (4).
    EXPECT_EQ(SubCodes(kNotifySent), (std::vector<int32_t>{1, 4}));
    // A packet after the login answer: a new frame while a buffer exists, its header, the packet.
    EXPECT_EQ(SubCodes(kNotifyReceived), (std::vector<int32_t>{16, 1, 4}));

    // The server goes away: kind 8 with status 1, the session stays until it is released.
    server.DropAll();
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 1);
    EXPECT_EQ(comm->IsConnect(h), 0);
    EXPECT_EQ(comm->GetConnectStatus(h, 0), kSessionClosed);
    // The closed session still has a valid handle, so the error speaks of the lost connection and
    // not of a bad handle.
    EXPECT_EQ(comm->SendData(h, "x", 1), 0);
    EXPECT_EQ(LastError(), kDisconnectedText);
    // SendFile with 0 is how these tests release a session. It answers 0 although it worked; the
    // proof is that the handle is unknown afterwards, with status -1 and the bad handle text.
    EXPECT_EQ(comm->SendFile(h, 0), 0);
    EXPECT_EQ(comm->GetConnectStatus(h, 0), -1);
    EXPECT_EQ(comm->IsConnect(h), 0);
    EXPECT_EQ(LastError(), kBadHandleText);
    // Handles are never reused.
    const TavHandle next = Open(Record(server.port()));
    EXPECT_GT(next, h);
}

TEST_F(SessionTest, HandlesThatAreNotLiveAndEarlyRefusals) {
    EXPECT_EQ(comm->IsConnect(0), 0);
    EXPECT_EQ(LastError(), kBadHandleText);
    EXPECT_EQ(comm->SendData(12345, "x", 1), 0);
    EXPECT_EQ(comm->GetConnectStatus(0, 0), -1);
    EXPECT_EQ(comm->ReadRecvData(0, nullptr, 0), 0);
    EXPECT_EQ(comm->SendFile(0, 0), 0);
    EXPECT_EQ(comm->Disconnect(77), 0);

    char buffer[4] = {'a', 'b', 'c', 'd'};
    // With room for one byte only the terminating zero is written and the next byte stays as it
    // was. The result tells whether there is an error text: 1 here, 0 at the end of the test after
    // the text was emptied.
    EXPECT_EQ(comm->GetLastError(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'b');

    // Port 0 or no address: refused at once; the slot and the last error stay as they were.
    TavHandle slot = 55;
    // The record carries a 32-bit key in place of a pointer; Connect finds the slot through the
    // live object registered under it.
    const uint32_t key = base::RegisterLiveObject(&slot, kHandleSlotKind);
    tagConnectParam r = Record(0);
    r.handleSlot = key;
    EXPECT_EQ(comm->Connect(&r, false, nullptr, nullptr, 0), 0);
    r = Record(server.port(), kFlagDefault, "");
    // Record() returns a fresh zeroed record, so the key has to be set again each time.
    r.handleSlot = key;
    EXPECT_EQ(comm->Connect(&r, false, nullptr, nullptr, 0), 0);
    EXPECT_EQ(slot, 55u);
    EXPECT_EQ(LastError(), kBadHandleText);
    // A good record writes the handle through the host's slot key.
    r = Record(server.port());
    r.handleSlot = key;
    EXPECT_EQ(comm->Connect(&r, false, nullptr, nullptr, 0), 1);
    EXPECT_NE(slot, 55u);
    EXPECT_NE(comm->Find(slot), nullptr);
    // The slot is a local variable, so its key must be withdrawn before the variable goes away.
    base::RevokeLiveObject(key);

    comm->SetLastError("");
    EXPECT_EQ(comm->GetLastError(buffer, sizeof buffer), 0);
}

TEST_F(SessionTest, UnreachableServerReportsAndCloses) {
    const TavHandle h = Open(Record(wire_test::FreePort()));
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    EXPECT_EQ(window.Kinds(),
              (std::vector<uint32_t>{kNotifyConnecting, kNotifyError, kNotifyDisconnected}));
    // Status 0 goes with a connection that could not be made; the tests of refused logins expect 1
    // with the refusing side's text.
    EXPECT_EQ(window.Of(kNotifyError)[0].status, 0);
    EXPECT_EQ(window.Of(kNotifyError)[0].text, kSiteConnectFailedText);
    EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 0);
    EXPECT_EQ(comm->GetConnectStatus(h, 0), kSessionClosed);
}

TEST_F(SessionTest, APeerThatNeverAnswersTheLoginFailsAfterTheNegotiationTimeOut) {
    // A listener that takes connections (the kernel completes them) but never reads or answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in addr{};
    // Port 0 is left in the address so that the kernel picks a free one, which getsockname reads
    // back below for the connection record.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // Must be set before the session is opened. 300 ms stays far below the 5 seconds the test
    // waits, so a missing close is told apart from a slow one.
    comm->SetNegotiationTimeoutMs(300);
    const TavHandle h = Open(Record(ntohs(addr.sin_port)));
    ASSERT_TRUE(WaitFor(kNotifyDisconnected, 1, 5000)) << Describe();
    // The host sees the same sequence as for an unreachable server, although the TCP connection
    // did stand.
    EXPECT_EQ(window.Kinds(),
              (std::vector<uint32_t>{kNotifyConnecting, kNotifyError, kNotifyDisconnected}));
    EXPECT_EQ(window.Of(kNotifyError)[0].text, kSiteConnectFailedText);
    EXPECT_EQ(comm->GetConnectStatus(h, 0), kSessionClosed);
    ::close(silent);
}

TEST_F(SessionTest, RefusedLoginsReportTheServersTextAndClose) {
    // One byte of a valid packed answer is inverted, which keeps its length; the kBroken case
    // sends it, and the session must report it with its own text since the server gave none.
    Bytes unexpandable = quote_server::PackEnvelope(quote_server::LoginAnswer(0x0102, false));
    unexpandable[14] ^= 0xFF;
    struct Case {
        const char* what;
        LoginReply reply;
        std::string text;
        std::string expected;
        bool hostRejects;
    };
    const Case cases[] = {
        {"error code with a text", LoginReply::kRefuse, "用户名或密码错误", "用户名或密码错误",
         false},
        {"answer type 0x0104", LoginReply::kRefuse0104, "服务器正忙", "服务器正忙", false},
        {"envelope that does not expand", LoginReply::kBroken, "", kBadLoginAnswerText, false},
        {"the host rejects the answer", LoginReply::kAccept, "", kBadLoginAnswerText, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the close of the previous round would satisfy WaitFor at once.
        window.events.clear();
        Scenario s = DefaultScenario();
        s.reply = c.reply;
        s.refuseText = c.text;
        s.brokenAnswer = unexpandable;
        server.SetScenario(s);
        // The host answers a notification through the return value: -1 to the login answer rejects
        // it. The lambda refers to the loop's case, so it is replaced in each round.
        window.onRecord = [&](const CommNotifyData& r) -> ui::LRESULT {
            return c.hostRejects && r.kind == kNotifyLoginAnswer ? -1 : 0;
        };
        const TavHandle h = Open(Record(server.port()));
        ASSERT_TRUE(WaitFor(kNotifyDisconnected)) << Describe();
        ASSERT_EQ(window.Of(kNotifyError).size(), 1u) << Describe();
        EXPECT_EQ(window.Of(kNotifyError)[0].status, 1);
        EXPECT_EQ(window.Of(kNotifyError)[0].text, c.expected);
        EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 0);
        EXPECT_EQ(comm->IsConnect(h), 0);
        // Releases the closed session, so that no handle is left over from one round to the next.
        comm->SendFile(h, 0);
    }
}

TEST_F(SessionTest, PacketsAreFramedAndPackedAboveTheThreshold) {
    Scenario s = DefaultScenario();
    s.echo = false;
    server.SetScenario(s);
    const TavHandle h = Online();
    Bytes compressible(149, 'a');
    const Bytes at148(148, 'b');
    // 148 bytes is the longest packet sent plain, and 149 the shortest that is tried for packing.
    EXPECT_EQ(comm->SendData(h, at148.data(), 148), 1);
    EXPECT_EQ(comm->SendData(h, compressible.data(), 149), 1);
    const Bytes random = RandomBytes(400);
    EXPECT_EQ(comm->SendData(h, random.data(), 400), 1);
    // The login is the server's message 0, so the three packets are messages 1 to 3 and four must
    // have arrived.
    ASSERT_TRUE(server.WaitFor([](const auto& r) { return r[0].messages.size() >= 4; }));
    const auto messages = server.record(0).messages;
    EXPECT_FALSE(messages[1].wasEnvelope);
    EXPECT_EQ(messages[1].payload, at148);
    EXPECT_TRUE(messages[2].wasEnvelope);
    EXPECT_EQ(messages[2].payload, compressible);
    // Packing is kept only when it saves something: 400 random bytes are over the threshold, yet
    // go out plain.
    EXPECT_FALSE(messages[3].wasEnvelope);  // zlib cannot shrink it

    // Never packed with flag 0x2000.
    const TavHandle raw = Online(kFlagDefault | kFlagNoCompress);
    EXPECT_EQ(comm->SendData(raw, compressible.data(), 149), 1);
    // The first session is still open, so this one is connection 1. The size is checked first
    // because the record does not exist until the server has accepted it.
    ASSERT_TRUE(
        server.WaitFor([](const auto& r) { return r.size() > 1 && r[1].messages.size() >= 2; }));
    EXPECT_FALSE(server.record(1).messages[1].wasEnvelope);
}

TEST_F(SessionTest, LargeItemsGoOutInChunksOf1024) {
    Scenario s = DefaultScenario();
    s.echo = false;
    server.SetScenario(s);
    // Without the no-compress flag this run of equal bytes would be packed to far less than one
    // chunk, and there would be no parts to see.
    const TavHandle h = Online(kFlagDefault | kFlagNoCompress);
    window.events.clear();
    const Bytes payload(2992, 'c');  // 3,000 bytes framed
    EXPECT_EQ(comm->SendData(h, payload.data(), static_cast<int>(payload.size())), 1);
    ASSERT_TRUE(PumpUntil([&] { return SubCodes(kNotifySent).size() >= 4; }));
    // 3,000 bytes go out as 1,024 + 1,024 + 952: the header record, two part records, then the
    // completion, which stands for the last chunk.
    EXPECT_EQ(SubCodes(kNotifySent), (std::vector<int32_t>{1, 2, 2, 4}));
    const auto sent = window.Of(kNotifySent);
    EXPECT_EQ(sent[0].total, 3000u);
    EXPECT_EQ(sent[1].done, 1024u);
    EXPECT_EQ(sent[2].done, 2048u);
    EXPECT_EQ(sent[3].done, 3000u);
    // 0 marks a direct connection; through the tunnel the same field holds the proxy type.
    EXPECT_EQ(sent[3].transport, 0);
    ASSERT_TRUE(server.WaitFor([](const auto& r) { return r[0].messages.size() >= 2; }));
    EXPECT_EQ(server.record(0).messages[1].payload, payload);
}

// Items written back to back keep a record per chunk and their order, also when the host queues
// a packet from inside a progress record and when the socket cannot take a large item at once.
TEST_F(SessionTest, BackToBackItemsKeepTheirChunkRecords) {
    Scenario s = DefaultScenario();
    s.echo = false;
    server.SetScenario(s);
    const TavHandle h = Online(kFlagDefault | kFlagNoCompress);
    window.events.clear();
    const Bytes first(2992, 'a');  // 3,000 bytes framed
    const Bytes second(1016, 'b');  // exactly one chunk
    const Bytes fromRecord(100, 'c');
    const Bytes large(4 << 20, 'd');  // more than the socket takes at once
    // Limits the extra packet to one; otherwise each of the thousands of part records of the large
    // item would queue another.
    bool queued = false;
    window.onRecord = [&](const CommNotifyData& r) -> ui::LRESULT {
        if (r.kind == kNotifySent && r.status == kProgressPart && !queued) {
            queued = true;
            comm->SendData(h, fromRecord.data(), static_cast<int>(fromRecord.size()));
        }
        return 0;
    };
    // Items leave in the order they were queued, so the packet from the record can come before the
    // second item only if the first item's part record is reported while its own SendData call is
    // still running.
    for (const Bytes* b : {&first, &second, &large}) {
        EXPECT_EQ(comm->SendData(h, b->data(), static_cast<int>(b->size())), 1);
    }
    // The records count the framed length, 8 bytes more than the payload: 4,194,312 here.
    const uint32_t largeFramed = static_cast<uint32_t>(large.size() + 8);
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto sent = window.Of(kNotifySent);
            return !sent.empty() && sent.back().total == largeFramed &&
                   sent.back().status == kProgressComplete;
        },
        20000));
    // The login and the four packets.
    ASSERT_TRUE(server.WaitFor([](const auto& r) { return r[0].messages.size() >= 5; }));
    // The packet queued from inside the first item's record follows that item.
    const auto messages = server.record(0).messages;
    EXPECT_EQ(messages[1].payload, first);
    EXPECT_EQ(messages[2].payload, fromRecord);
    EXPECT_EQ(messages[3].payload, second);
    EXPECT_EQ(messages[4].payload, large);

    // Every item: queued (1), then its chunks in order, none longer than 1,024 bytes, ending
    // complete (4) at its length.
    std::map<uint32_t, std::vector<Event>> byItem;
    // Records do not name their item, so they are grouped by total length. This works because the
    // four framed lengths differ: 3,000, 1,024, 108 and 4,194,312. Give a new item in this test a
    // length of its own.
    for (const Event& e : window.Of(kNotifySent)) byItem[e.total].push_back(e);
    ASSERT_EQ(byItem.size(), 4u);
    for (const auto& [total, records] : byItem) {
        SCOPED_TRACE(total);
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records.front().status, kProgressHeader);
        EXPECT_EQ(records.back().status, kProgressComplete);
        EXPECT_EQ(records.back().done, total);
        // Each record must move done forward by 1 to 1,024 bytes, so that no chunk is reported
        // twice or merged with the next. For the first item the steps are 1,024, 1,024 and 952.
        uint32_t done = 0;
        for (size_t i = 1; i < records.size(); ++i) {
            EXPECT_GT(records[i].done, done);
            EXPECT_LE(records[i].done - done, kSendChunk);
            if (i + 1 < records.size()) {
                EXPECT_EQ(records[i].status, kProgressPart);
            }
            done = records[i].done;
        }
    }
    EXPECT_EQ(byItem[3000u].size(), 4u);  // 1, 2, 2, 4 as one chunk per write would give
    // An item of exactly 1,024 bytes completes with its only chunk: no part record before it and
    // no empty chunk after it.
    EXPECT_EQ(byItem[1024u].size(), 2u);

    // A later, smaller packet goes out in the buffer of a finished large one: its own bytes only.
    window.onRecord = nullptr;
    const Bytes smaller(300000, 'e');
    EXPECT_EQ(comm->SendData(h, smaller.data(), static_cast<int>(smaller.size())), 1);
    ASSERT_TRUE(PumpUntil([&] {
        // Until the new packet is queued the last record is still the large item's, so the total,
        // 300,008, is compared as well as the status.
        const auto sent = window.Of(kNotifySent);
        return sent.back().total == smaller.size() + 8 && sent.back().status == kProgressComplete;
    }));
    ASSERT_TRUE(server.WaitFor([](const auto& r) { return r[0].messages.size() >= 6; }));
    EXPECT_EQ(server.record(0).messages[5].payload, smaller);
}

TEST_F(SessionTest, ReceivePathProgressJunkEmptyFramesAndExpansion) {
    Scenario s = DefaultScenario();
    const Bytes split = RandomBytes(5000);
    const Bytes text(20000, 'k');
    // The first push is cut after 1,000 and another 2,000 bytes. The second puts pieces of the
    // frame's opening "2010" right before real frames, as "2 junk 201", so a search that skips too
    // much after a false start would lose a packet. The third is an envelope that must be
    // expanded.
    s.pushes = {
        Push{quote_server::Frame(split), {1000, 2000}, 80},
        Push{Cat({B("xy2"), B("20"), quote_server::Frame({}), B("2 junk 201"),
                  quote_server::Frame(comm::Bytes{0x05, 0x09, 0x00, 0x00})}),
             {}},
        Push{quote_server::Frame(quote_server::PackEnvelope(text)), {}},
    };
    server.SetScenario(s);
    Online(kFlagDefault | kFlagExpand);
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() >= 4; })) << Describe();
    const auto packets = window.Packets();
    EXPECT_EQ(packets[0], split);
    // An empty frame is still a packet, and the host gets it with no bytes.
    EXPECT_TRUE(packets[1].empty());
    EXPECT_EQ(packets[2], (Bytes{0x05, 0x09, 0x00, 0x00}));  // the heartbeat answer, delivered
    EXPECT_EQ(packets[3], text);                             // expanded with flag 0x4000

    // The first push came in three reads: header and part on the first, part on the second, the
    // packet on the third.
    std::vector<int32_t> first;
    // Stops at the first completion, because the later pushes add records of their own.
    for (const Event& e : window.Of(kNotifyReceived)) {
        first.push_back(e.status);
        if (e.status == kProgressComplete) break;
    }
    EXPECT_EQ(first, (std::vector<int32_t>{16, 1, 2, 2, 4}));
    const auto received = window.Of(kNotifyReceived);
    EXPECT_EQ(received[1].total, 5000u);
    // The 8 header bytes do not count as progress: the first read of 1,000 bytes gives 992 and the
    // second brings it to 2,992. The last 2,008 bytes complete the 5,000.
    EXPECT_EQ(received[2].done, 992u);
    EXPECT_EQ(received[3].done, 2992u);
}

TEST_F(SessionTest, KeepAliveFollowsTheHeartbeat) {
    // Without the heartbeat the keep-alive is four zero bytes.
    TavHandle h = Online();
    // No data with length -1 asks for a keep-alive; the session itself chooses what to send.
    EXPECT_EQ(comm->SendData(h, nullptr, -1), 1);
    ASSERT_TRUE(server.WaitFor([](const auto& r) { return r[0].messages.size() >= 2; }));
    EXPECT_EQ(server.record(0).messages[1].payload, (Bytes{0, 0, 0, 0}));

    Scenario s = DefaultScenario();
    s.reply = LoginReply::kAcceptHeartbeat;
    server.SetScenario(s);
    // The clock must be fixed before the login, since the login answer sets the time of the last
    // sign of life from which the 50 seconds run.
    base::TestClock clock(1700000000000);
    h = Online();
    CSession* session = comm->Find(h);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->exSession()->heartbeat());
    // The login answer is the last thing heard; at exactly 50 seconds the probe still goes out.
    clock.SetWallMs(1700000050000);
    EXPECT_EQ(comm->SendData(h, nullptr, -1), 1);
    // The answer has to be received before the clock moves on, because its arrival sets the last
    // sign of life to 1700000050000. The next step to 1700000101000 is then 51,000 ms later, past
    // the limit.
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() == 1; }));
    EXPECT_EQ(window.Packets()[0], (Bytes{0x05, 0x09, 0, 0}));
    ASSERT_EQ(server.record(1).messages.size(), 2u);
    // Its answer was the last sign of life: 51 seconds after it the session counts as dead.
    clock.SetWallMs(1700000101000);
    EXPECT_EQ(comm->SendData(h, nullptr, -1), 0);
    EXPECT_EQ(LastError(), kGeneralErrorText);
    // The keep-alive is refused before anything is queued, so no probe is left behind.
    EXPECT_EQ(session->exSession()->queuedItems(), 0u);
    EXPECT_EQ(comm->IsConnect(h), 1);  // the session itself stays open
}

TEST_F(SessionTest, KeepAliveWithItemsQueuedSendsNothing) {
    // A server that reads nothing after the login: the socket fills and items stay queued.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The script runs on the server's side and may outlast the test body, so it holds the flag
    // through its own shared pointer. It gives up by itself after 500 waits of 10 ms, about 5
    // seconds.
    server.SetScript([release](quote_server::Connection& c) {
        quote_server::LoginResult login;
        c.ExpectLogin(DefaultScenario().check, true, &login);
        c.SendLoginAnswer(DefaultScenario(), login.serverKind);
        for (int i = 0; i < 500 && !*release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const TavHandle h = Online(kFlagDefault | kFlagNoCompress);
    const Bytes big = RandomBytes(8 << 20);
    EXPECT_EQ(comm->SendData(h, big.data(), static_cast<int>(big.size())), 1);
    CExSession* ex = comm->Find(h)->exSession();
    // Gives the session time to write until the socket is full; what is left of the 8 MB must then
    // still be queued as one item.
    ui::test::PumpUntilIdle(300);
    ASSERT_EQ(ex->queuedItems(), 1u);
    // The answer is 1 although nothing is added: data waiting to go out already keeps the
    // connection alive.
    EXPECT_EQ(comm->SendData(h, nullptr, -1), 1);
    EXPECT_EQ(ex->queuedItems(), 1u);
    *release = true;
}

TEST_F(SessionTest, NoResultFlagQueuesButAnswersZero) {
    const TavHandle h = Online(kFlagDefault | kFlagNoSendResult);
    // With this flag 0 and the general error do not mean a failed send: the packet is queued, and
    // the echo below proves that it went out.
    EXPECT_EQ(comm->SendData(h, "hello", 5), 0);
    EXPECT_EQ(LastError(), kGeneralErrorText);
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() == 1; }));
    EXPECT_EQ(window.Packets()[0], B("hello"));
}

TEST_F(SessionTest, DisconnectInsideANotificationIsDeferred) {
    // The lambda reads the handle by reference. That works because the login answer arrives only
    // while messages are pumped, after Open has stored the handle.
    TavHandle h = 0;
    int inside = -1;
    window.onRecord = [&](const CommNotifyData& r) -> ui::LRESULT {
        if (r.kind == kNotifyLoginAnswer) inside = comm->Disconnect(h);
        return 0;
    };
    h = Open(Record(server.port()));
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    // The call inside the notification is accepted at once, while the close itself follows after
    // the notification has returned.
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 0);
    // Closed, but its handle stays valid until the host deletes it.
    EXPECT_EQ(comm->GetConnectStatus(h, 0), kSessionClosed);
    // Disconnect on a session that is already closed answers 0 and deletes the handle, which is
    // why the status is -1 afterwards.
    EXPECT_EQ(comm->Disconnect(h), 0);
    EXPECT_EQ(comm->GetConnectStatus(h, 0), -1);
}

TEST_F(SessionTest, ReleaseInsideANotificationWaitsForItsEnd) {
    Scenario s = DefaultScenario();
    // Both packets are sent in one push, so the second is likely to be in the receive buffer
    // already when the host releases the session during the first.
    s.pushes = {Push{Cat({quote_server::Frame(B("one")), quote_server::Frame(B("two"))}), {}}};
    server.SetScenario(s);
    TavHandle h = 0;
    window.onRecord = [&](const CommNotifyData& r) -> ui::LRESULT {
        if (r.kind == kNotifyReceived && r.status == kProgressComplete) comm->SendFile(h, 0);
        return 0;
    };
    h = Open(Record(server.port()));
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    // The session cannot be destroyed while its own notification is on the stack; pumping lets the
    // deferred release finish before the handle count is read.
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(comm->GetConnectStatus(h, 0), -1);
    EXPECT_EQ(comm->liveCount(), 0u);
    EXPECT_EQ(window.Packets().size(), 1u);  // nothing delivered after the release
}

TEST_F(SessionTest, ShortLoginAndProbe) {
    Online(kFlagDefault | kFlagShortLogin);
    EXPECT_TRUE(server.record(0).login.shortLogin);
    EXPECT_TRUE(server.record(0).login.ok) << server.record(0).login.failure;

    // A reachability probe closes as soon as the connection stands.
    window.events.clear();
    const TavHandle probe = Open(Record(server.port(), kFlagDefault | kFlagProbe));
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    // No login answer and no error: the probe stops before the login, so reaching the server is
    // all it tells.
    EXPECT_EQ(window.Kinds(), (std::vector<uint32_t>{kNotifyConnecting, kNotifyDisconnected}));
    EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 0);
    EXPECT_EQ(comm->GetConnectStatus(probe, 0), kSessionClosed);
}

TEST_F(SessionTest, CookieLoginGoesFirstWhenTheSwitchIsOn) {
    comm->SetCookieSwitch(true);
    Scenario s = DefaultScenario();
    s.expectedCookie = B("host-cookie");
    s.cookieReplyText = "errno=0\n";
    server.SetScenario(s);
    Bytes cookie = B("host-cookie");
    // The record holds a key for the cookie's bytes, not for the vector, so the vector must
    // neither grow nor go away until the key is revoked.
    const uint32_t key = base::RegisterLiveObject(cookie.data(), kCookieSourceKind);
    tagConnectParam r = Record(server.port());
    r.cookieLength = static_cast<int16_t>(cookie.size());
    r.cookiePointer = key;
    TavHandle h = 0;
    ASSERT_EQ(comm->Connect(&r, false, nullptr, nullptr, 0, &h), 1);
    ASSERT_TRUE(WaitOnline(h));
    EXPECT_EQ(comm->IsConnect(h), 1) << Describe();
    EXPECT_TRUE(server.record(0).cookieOk);
    EXPECT_TRUE(server.record(0).login.ok);

    // A refused cookie ends the session with an error instead of leaving it logging in.
    s.cookieReplyText = "errno=5\n";
    server.SetScenario(s);
    window.events.clear();
    // The same record is used again: Connect leaves its cookie fields usable for another session.
    ASSERT_EQ(comm->Connect(&r, false, nullptr, nullptr, 0, &h), 1);
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    EXPECT_EQ(window.Of(kNotifyError).size(), 1u);
    EXPECT_EQ(window.Of(kNotifyError)[0].status, 1);

    // No cookie at all: closed right after connecting.
    window.events.clear();
    // The length alone decides: the key is still set, but 0 bytes count as no cookie.
    r.cookieLength = 0;
    ASSERT_EQ(comm->Connect(&r, false, nullptr, nullptr, 0, &h), 1);
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 1);
    base::RevokeLiveObject(key);
}

TEST_F(SessionTest, ExternalHostRawSessionsUseTheirOwnMessages) {
    server.SetScript([](quote_server::Connection& c) {
        Bytes got;
        quote_server::Message m;
        // Raw bytes arrive as junk messages, one per byte the server does not know (it looks one
        // byte ahead, so the last byte, "!", stays unread).
        while (c.ReadMessage(&m, 2000)) {
            got.insert(got.end(), m.wire.begin(), m.wire.end());
            if (got.size() >= 5) break;
        }
        c.Send(Cat({B("back:"), got}));
        // Keeps the connection open for a moment, so that the host can read the data before the
        // close arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    // A raw session skips the login, so the initial data are the first bytes on the wire.
    tagConnectParam r = Record(server.port(), kFlagRaw | kFlagExternalHost | kFlagSendInitialData);
    const Bytes initial = B("hello!");
    TavHandle h = 0;
    ASSERT_EQ(
        comm->Connect(&r, false, nullptr, initial.data(), static_cast<int>(initial.size()), &h), 1);
    const ui::UINT msg = window.message;
    // For an external host the first parameter tells the event as an offset from the registered
    // message: +0 online, +1 data received, +3 closed.
    auto raw = [&](ui::WPARAM first) {
        std::vector<Event> out;
        for (const Event& e : window.events) {
            if (e.raw && e.first == first) out.push_back(e);
        }
        return out;
    };
    ASSERT_TRUE(PumpUntil([&] { return !raw(msg + 1).empty(); })) << Describe();
    EXPECT_EQ(raw(msg).size(), 1u);  // online without a login
    char buffer[64] = {};
    // The data message carries only the byte count in its second parameter; the host must fetch
    // the bytes itself, here 10 for "back:hello".
    const int n = comm->ReadRecvData(h, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), "back:hello");
    EXPECT_EQ(raw(msg + 1)[0].second, n);
    EXPECT_FALSE(window.Has(kNotifyReceived));  // no records for the data
    // Closed by the server: the raw message, then the usual kind 8.
    ASSERT_TRUE(PumpUntil([&] { return window.Has(kNotifyDisconnected); }));
    EXPECT_EQ(raw(msg + 3).size(), 1u);
}

TEST_F(SessionTest, CommunicationLogMasksLoginsAndIsSharedBySessions) {
    const std::string logFile = folder->win + "comm.log";
    // The log settings are written before the first session is opened, so that it already finds
    // them.
    base::WriteProfileString("行情站点信息", "写通信", "2", folder->profile);
    base::WriteProfileString("行情站点信息", "写通信文件", logFile.c_str(), folder->profile);
    TavHandle h = Online();
    comm->SendData(h, "request-one", 11);
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() == 1; }));
    h = Online();
    comm->SendData(h, "request-two", 11);
    // The events were not cleared, so the echo of the first session counts too.
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() == 2; }));

    std::string log;
    ASSERT_TRUE(base::ReadWholeFile(logFile, &log));
    // Both sessions' entries are there: the second did not empty the file.
    EXPECT_NE(log.find("request-one"), std::string::npos);
    EXPECT_NE(log.find("request-two"), std::string::npos);
    EXPECT_EQ(log.rfind("S: ", 0), 0u);
    EXPECT_NE(log.find("R: "), std::string::npos);
    // Neither the login token nor the user name may appear in the log, although both sessions sent
    // them in their logins.
    EXPECT_EQ(log.find(quote_server::LoginToken("abc123", "quimbersolt")), std::string::npos);
    EXPECT_EQ(log.find("user"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 8), std::string(8, '\xFF'));
}

TEST_F(SessionTest, InitialisationRequestIsAnsweredWithMarketBlocks) {
    Scenario s = DefaultScenario();
    s.initMarkets = quote_server::SampleMarkets(20240305);
    server.SetScenario(s);
    const TavHandle h = Online();
    // 20 bytes, zero but for the first two, are what the test server takes as an initialisation
    // request; it answers with the scenario's markets instead of an echo.
    Bytes request(20, 0);
    request[0] = 0x01;
    request[1] = 0x01;
    ASSERT_EQ(comm->SendData(h, request.data(), 20), 1);
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() == 1; }));
    const Bytes answer = window.Packets()[0];

    // The instrument manager builds its tables from it.
    bool complete = false;
    const auto blocks =
        SplitInitAnswer(reinterpret_cast<const char*>(answer.data()), answer.size(), &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].marketType, 0x6100);
    // The code tables are shared by the whole process, so they are emptied before they are built
    // and again at the end, to keep the tests independent of each other.
    FreeAllBourses();
    for (const InitBlockView& b : blocks) {
        EXPECT_EQ(BuildCodeTables(b.data, b.size, b.stockCount, nullptr, nullptr, true), 1);
    }
    StockUserInfo* pufa = FindStockByCode("600000", 0x1101, kFindByCode | kFindNoDefault, false);
    ASSERT_NE(pufa, nullptr);
    EXPECT_EQ(pufa->GetName(), "浦发银行");
    EXPECT_EQ(pufa->prevClose, 10500);
    StockUserInfo* gold = FindStockByCode("AU9999", 0x6101, kFindByCode | kFindNoDefault, false);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->avgVolume, 1200);
    FreeAllBourses();
}

// --- through proxies ---

class ProxySessionTest : public SessionTest {
  protected:
    // Connects through the proxy of the site record and checks an echo.
    void ExpectEcho(const char* what, const std::string& address = "127.0.0.1") {
        // UseProxy has to be called first, since the proxy is taken from the site record and not
        // from the connection record. A failed ASSERT leaves only this helper, not the calling
        // test.
        SCOPED_TRACE(what);
        window.events.clear();
        TavHandle h = Open(Record(server.port(), kFlagDefault, address));
        ASSERT_TRUE(WaitOnline(h));
        ASSERT_EQ(comm->IsConnect(h), 1) << Describe();
        // 300 bytes are over the packing threshold, so the proxy also has to pass on a packed
        // envelope unchanged.
        const Bytes request(300, 'e');
        ASSERT_EQ(comm->SendData(h, request.data(), 300), 1);
        ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() == 1; })) << Describe();
        EXPECT_EQ(window.Packets()[0], request);
        // Its close is posted: wait for it so that it does not count for the next session.
        comm->Disconnect(h);
        EXPECT_TRUE(PumpUntil([&] {
            // Compares the handle, because a close of another session may be in the list as well.
            for (const Event& e : window.Of(kNotifyDisconnected)) {
                if (e.session == h) return true;
            }
            return false;
        }));
    }
};

TEST_F(ProxySessionTest, ThroughDante) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kDante)) {
        GTEST_SKIP() << "danted is not installed (Debian package dante-server)";
    }
    wire_test::ProxyProcess dante;
    std::string error;
    ASSERT_TRUE(wire_test::StartDante(&dante, &error)) << error;
    folder->UseProxy(comm::ProxyType::kSocks4, dante.port(), "someone");
    ExpectEcho("SOCKS4");
    folder->UseProxy(comm::ProxyType::kSocks4A, dante.port());
    // The name is resolved on this side, so the proxy is given an address; the SOCKS5 case below
    // hands it the name.
    ExpectEcho("type 5 resolves the name here", "localhost");
    folder->UseProxy(comm::ProxyType::kSocks5, dante.port());
    ExpectEcho("SOCKS5 to a name", "localhost");
}

TEST_F(ProxySessionTest, ThroughMicrosocksWithUserAndPassword) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kMicrosocks)) {
        GTEST_SKIP() << "microsocks is not installed (Debian package microsocks)";
    }
    wire_test::ProxyProcess socks;
    std::string error;
    ASSERT_TRUE(wire_test::StartMicrosocks(&socks, "proxyuser", "proxypass", &error)) << error;
    folder->UseProxy(comm::ProxyType::kSocks5, socks.port(), "proxyuser", "proxypass");
    ExpectEcho("SOCKS5 with user and password");

    // A refused sub-negotiation ends in an error and a closed session.
    folder->UseProxy(comm::ProxyType::kSocks5, socks.port(), "proxyuser", "wrong");
    window.events.clear();
    Open(Record(server.port()));
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    ASSERT_EQ(window.Of(kNotifyError).size(), 1u);
    EXPECT_EQ(window.Of(kNotifyError)[0].status, 1);
    EXPECT_EQ(window.Of(kNotifyError)[0].text.rfind(kProxyRefusedText, 0), 0u);
}

TEST_F(ProxySessionTest, ThroughTinyproxy) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kTinyproxy)) {
        GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy)";
    }
    wire_test::ProxyProcess tiny;
    std::string error;
    ASSERT_TRUE(wire_test::StartTinyproxy(&tiny, "puser", "ppass", &error)) << error;
    folder->UseProxy(comm::ProxyType::kHttpConnect, tiny.port(), "puser", "ppass");
    ExpectEcho("CONNECT with Basic authorisation");

    // Refused: closed (kind 8, status 0) and tried again on port 443 (kind 1) without an error;
    // refused there too: the error, then the close. (Kind 8 is posted, the others are sent, so
    // the first close may be seen after the second start.)
    folder->UseProxy(comm::ProxyType::kHttpConnect, tiny.port(), "puser", "wrong");
    window.events.clear();
    Open(Record(server.port()));
    // Two closes are expected, one for the attempt on the server's port and one for the attempt on
    // 443; after the first alone the error would not be there yet.
    ASSERT_TRUE(WaitFor(kNotifyDisconnected, 2)) << Describe();
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(window.Of(kNotifyConnecting).size(), 2u) << Describe();
    ASSERT_EQ(window.Of(kNotifyError).size(), 1u) << Describe();
    EXPECT_EQ(window.Of(kNotifyError)[0].status, 1);
    EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 0);
    EXPECT_EQ(window.Of(kNotifyDisconnected)[1].status, 0);
    const std::vector<uint32_t> kinds = window.Kinds();
    const auto secondStart = std::find(std::find(kinds.begin(), kinds.end(), kNotifyConnecting) + 1,
                                       kinds.end(), kNotifyConnecting);
    // The error must come after the second start, since the first refusal is not reported. If
    // there were no second start the search would return the end and this check would fail.
    EXPECT_LT(secondStart, std::find(kinds.begin(), kinds.end(), kNotifyError));
    EXPECT_EQ(window.Of(kNotifyError)[0].text.rfind(std::string(kProxyRefusedText) + "原因：", 0),
              0u);

    // The GET tunnel: the login answer comes back as an HTTP body; tinyproxy then closes.
    folder->UseProxy(comm::ProxyType::kHttpGet, tiny.port(), "puser", "ppass");
    window.events.clear();
    TavHandle h = Open(Record(server.port()));
    ASSERT_TRUE(WaitFor(kNotifyLoginAnswer)) << Describe();
    ASSERT_TRUE(WaitFor(kNotifyDisconnected));
    // Status 1, because the connection was online and was then closed from the other side, unlike
    // the refused attempts above.
    EXPECT_EQ(window.Of(kNotifyDisconnected)[0].status, 1);
    comm->SendFile(h, 0);
}

// The tunnel over one lasting connection: the test server is its own proxy.
TEST_F(ProxySessionTest, TunnelCarriesRequestsAndKeepAlives) {
    Scenario s = DefaultScenario();
    s.reply = LoginReply::kAcceptHeartbeat;
    server.SetScenario(s);
    folder->UseProxy(comm::ProxyType::kHttpGet, server.port(), "tu", "tp");
    // "quote.example" need not resolve: the tunnel connects to the proxy's address and names the
    // target only in the request's URL.
    TavHandle h = Open(Record(server.port(), kFlagDefault, "quote.example"));
    ASSERT_TRUE(WaitOnline(h));
    ASSERT_EQ(comm->IsConnect(h), 1) << Describe();
    const Bytes packed(5000, 'p');
    EXPECT_EQ(comm->SendData(h, packed.data(), 5000), 1);
    EXPECT_EQ(comm->SendData(h, nullptr, -1), 1);
    // The echo of the packet, then the heartbeat answer; the keep-alive is a probe here because
    // the login answer switched the heartbeat on.
    ASSERT_TRUE(PumpUntil([&] { return window.Packets().size() >= 2; })) << Describe();
    EXPECT_EQ(window.Packets()[0], packed);
    EXPECT_EQ(window.Packets()[1], (Bytes{0x05, 0x09, 0, 0}));
    EXPECT_EQ(window.Of(kNotifySent)[0].transport, static_cast<int32_t>(comm::ProxyType::kHttpGet));
    const auto messages = server.record(0).messages;
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].kind, Message::Kind::kTunnel);
    // The packing threshold applies in the tunnel too: the 5,000 equal bytes are packed before
    // they are encoded into the URL.
    EXPECT_TRUE(messages[1].wasEnvelope);
    EXPECT_EQ(messages[1].requestLine.rfind(
                  "GET http://quote.example:" + std::to_string(server.port()) + "/pobrk.dll?", 0),
              0u);
}
